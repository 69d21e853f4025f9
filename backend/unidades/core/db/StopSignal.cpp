#include "core/db/StopSignal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_wake[2] = {-1, -1};

// Notes that a quit reached the application: quit() does nothing until the
// main loop runs, and the login and the wizard run before it in loops of
// their own.
class QuitSeen : public QObject
{
public:
    using QObject::QObject;
    bool seen = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
            seen = true;
        return false;
    }
};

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
    auto *quitSeen = new QuitSeen(app);
    app->installEventFilter(quitSeen);
    // In the main loop the windows close as the user's close does; before it,
    // the start's own windows (the login, its messages) end as if refused.
    const auto stop = [quitSeen] {
        quitSeen->seen = false;
        QCoreApplication::quit();
        if (!quitSeen->seen)
            QCoreApplication::exit(0);
    };
    auto *notifier = new QSocketNotifier(g_wake[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [app, stop] {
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
            QObject::connect(again, &QTimer::timeout, app, stop);
            again->start();
        }
        stop();
    });
    keepStopSignals();
}
