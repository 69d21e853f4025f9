// Loaded into a program with LD_PRELOAD by the start-up benchmark: when the
// top-level window named by QV_PROBE_WINDOW (its objectName) is first painted,
// writes "shown" to the standard output and ends the program: with a stop signal
// when QV_PROBE_STOP is "signal" (as a system shutdown does; qvdesk ends on it even
// inside its login), else by quitting its event loop.

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

class Probe : public QObject {
public:
    Probe(QString window, bool bySignal) : m_window(std::move(window)), m_bySignal(bySignal) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w->objectName() == m_window) {
                m_done = true;
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                if (m_bySignal)
                    ::kill(::getpid(), SIGTERM);
                else
                    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    QString m_window;
    bool m_bySignal;
    bool m_done = false;
};

void startProbe()
{
    const QString window = qEnvironmentVariable("QV_PROBE_WINDOW");
    if (!window.isEmpty())
        qApp->installEventFilter(new Probe(window, qEnvironmentVariable("QV_PROBE_STOP") == QLatin1String("signal")));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
