#include "ui/BackgroundWork.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

namespace tavrel::ui {

namespace {

constexpr int kShowAfterMs = 400; // work shorter than this shows nothing

} // namespace

bool waitInBackground(QWidget* parent, const QString& label, std::function<void()> work)
{
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(std::move(work)));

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
    return !cancelled && watcher.isFinished();
}

} // namespace tavrel::ui
