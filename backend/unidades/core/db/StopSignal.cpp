#include "core/db/StopSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_wake[2] = {-1, -1};

// Only what is safe in a signal handler: a byte into the pipe.
void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
}

} // namespace

void qv::keepStopSignals()
{
    if (g_wake[1] < 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void qv::quitOnStopSignal()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_wake[0] >= 0 || ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_wake[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [app] {
        char buffer[16];
        while (::read(g_wake[0], buffer, sizeof buffer) > 0) {
        }
        // A quit ends only the loops running now: the main loop may start after
        // a window of the start ends its own, so the quit is asked again until
        // the program has ended.
        static QTimer *again = nullptr;
        if (!again) {
            again = new QTimer(app);
            again->setInterval(100);
            QObject::connect(again, &QTimer::timeout, app, &QCoreApplication::quit);
            again->start();
        }
        QCoreApplication::quit();
    });
    keepStopSignals();
}
