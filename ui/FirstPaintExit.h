// For the start-up benchmark: once the first paint of the program is done (and
// the flush after it is done), print the peak memory in KiB as "shown N" and end at once.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace tavrel::ui {

class FirstPaintExit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            QTimer::singleShot(0, [] {
                struct rusage usage {};
                getrusage(RUSAGE_SELF, &usage);
                std::printf("shown %ld\n", usage.ru_maxrss);
                std::fflush(stdout);
                _exit(0);
            });
        }
        return false;
    }

private:
    bool reported_ = false;
};

} // namespace tavrel::ui
