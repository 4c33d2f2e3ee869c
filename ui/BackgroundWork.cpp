#include "ui/BackgroundWork.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <new>
#include <stdexcept>

namespace tavrel::ui {

namespace {

constexpr int kShowAfterMs = 400; // work shorter than this shows nothing

} // namespace

std::string failureOf(const std::exception_ptr& thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
        return "not enough memory to finish";
    } catch (const std::length_error&) {
        return "not enough memory to finish (more than can be held)";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "it failed for an unknown reason";
    }
}

WorkEnd waitInBackground(QWidget* parent, const QString& label, std::function<void()> work,
                         std::string& failure)
{
    // The worker's own failure, caught where it happens: QtConcurrent would keep it in the
    // future, where a finished watcher looks like work that merely gave nothing.
    auto thrown = std::make_shared<std::exception_ptr>();
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([thrown, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            *thrown = std::current_exception();
        }
    }));

    QProgressDialog progress(label, QStringLiteral("Cancel"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("progressLine"));
    progress.setWindowModality(Qt::WindowModal); // the window paints but takes no edits
    progress.setMinimumDuration(kShowAfterMs);
    progress.setValue(0); // starts the clock after which it shows
    bool cancelled = false;
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A cancelled worker runs on to its end in the pool; its result is dropped.
    if (cancelled || !watcher.isFinished())
        return WorkEnd::Cancelled;
    if (*thrown) {
        failure = failureOf(*thrown);
        return WorkEnd::Failed;
    }
    return WorkEnd::Finished;
}

} // namespace tavrel::ui
