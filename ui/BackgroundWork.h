// Work that may take more than a moment (reading a file of codes) runs off the window's
// thread: the window keeps painting, and after a moment a progress line with Cancel shows.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tavrel::ui {

// Runs `work` on a worker thread and waits for it while the window's events go on; the
// result, or std::nullopt when the user cancelled (the work's result is then dropped when it
// ends). `work` must own everything it touches.
template <typename Result>
std::optional<Result> runInBackground(QWidget* parent, const QString& label,
                                      std::function<Result()> work);

// The waiting itself, for any work: true when it finished, false when cancelled.
bool waitInBackground(QWidget* parent, const QString& label, std::function<void()> work);

template <typename Result>
std::optional<Result> runInBackground(QWidget* parent, const QString& label,
                                      std::function<Result()> work)
{
    // Shared with the worker, which may outlive this call when the user cancels.
    auto result = std::make_shared<std::optional<Result>>();
    if (!waitInBackground(parent, label, [result, work = std::move(work)] { *result = work(); }))
        return std::nullopt;
    return std::move(*result);
}

} // namespace tavrel::ui
