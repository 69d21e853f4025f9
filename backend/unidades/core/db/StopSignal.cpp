#include "core/db/StopSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <fcntl.h>
#include <ibase.h>
#include <unistd.h>

namespace {

int g_wake[2] = {-1, -1};

// Runs in the client library's signal handler: only a write to the pipe.
int refuseSignalShutdown(const int reason, const int, void *)
{
    if (reason != fb_shutrsn_signal || g_wake[1] < 0)
        return 0;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
    return 1;
}

} // namespace

void qv::quitOnStopSignal()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_wake[0] >= 0 || ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_wake[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char buffer[16];
        while (::read(g_wake[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    ISC_STATUS_ARRAY status;
    fb_shutdown_callback(status, refuseSignalShutdown, fb_shut_confirmation, nullptr);
}
