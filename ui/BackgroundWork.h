// Work that may take more than a moment (reading a file of codes) runs off the window's
// thread: the window keeps painting, and after a moment a progress line with Cancel shows.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace tavrel::ui {

// How a piece of work ended: with its result, cancelled by the user, or failed (it threw:
// memory exhausted, say), with the reason. A failure is never a cancel.
template <typename Result>
struct BackgroundOutcome {
    std::optional<Result> result; // set when the work finished
    bool cancelled = false;
    std::string failure; // why the work failed; empty when it did not
};

// Runs `work` on a worker thread and waits for it while the window's events go on. When the
// user cancels, the work's result is dropped when it ends. `work` must own everything it
// touches.
template <typename Result>
BackgroundOutcome<Result> runInBackground(QWidget* parent, const QString& label,
                                          std::function<Result()> work);

// The waiting itself, for any work: how it ended, and in `failure` why it failed.
enum class WorkEnd { Finished, Cancelled, Failed };
WorkEnd waitInBackground(QWidget* parent, const QString& label, std::function<void()> work,
                         std::string& failure);

// Why work that threw failed, in words: "not enough memory" for an exhausted memory.
std::string failureOf(const std::exception_ptr& thrown);

template <typename Result>
BackgroundOutcome<Result> runInBackground(QWidget* parent, const QString& label,
                                          std::function<Result()> work)
{
    // Shared with the worker, which may outlive this call when the user cancels.
    auto result = std::make_shared<std::optional<Result>>();
    BackgroundOutcome<Result> outcome;
    const WorkEnd end = waitInBackground(
        parent, label, [result, work = std::move(work)] { *result = work(); }, outcome.failure);
    outcome.cancelled = end == WorkEnd::Cancelled;
    if (end == WorkEnd::Finished)
        outcome.result = std::move(*result);
    return outcome;
}

} // namespace tavrel::ui
