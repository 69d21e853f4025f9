// A user at the keyboard, for the scripted run of the real qvdesk: loaded into
// the program with LD_PRELOAD by the tests only, it starts when the application
// object exists and QV_DRIVER_LOG names its log. It looks at the visible windows
// every few milliseconds, as a person looks at the screen, and acts on them by
// objectName: it walks the set-up wizard as a one-till installation, logs in
// with the administrator it created, and closes the main window once it shows
// (or, with QV_DRIVER_SIGNAL_AT=login or main, sends the program a stop signal
// there instead, as a system shutdown does).
// Every page, message and step reached is a line of the log; the test reads it.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

class Driver {
public:
    Driver()
        : m_log(qEnvironmentVariable("QV_DRIVER_LOG")), m_user(qEnvironmentVariable("QV_DRIVER_USER")),
          m_password(qEnvironmentVariable("QV_DRIVER_PASSWORD"))
    {
        m_clock.start();
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }

private:
    void note(const QString &line)
    {
        QFile f(m_log);
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write(line.toUtf8() + '\n');
    }

    static QWidget *visible(const char *name)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String(name))
                return w;
        return nullptr;
    }

    static void click(QWidget *window, const char *name)
    {
        if (auto *b = window->findChild<QAbstractButton *>(name); b && b->isVisible() && b->isEnabled())
            QTest::mouseClick(b, Qt::LeftButton);
    }

    static void type(QWidget *window, const char *name, const QString &text)
    {
        if (auto *e = window->findChild<QLineEdit *>(name)) {
            e->clear();
            QTest::keyClicks(e, text);
        }
    }

    void tick()
    {
        if (m_busy)
            return;
        m_busy = true;
        step();
        m_busy = false;
    }

    void step()
    {
        if (m_clock.elapsed() > 150000) {
            note(QStringLiteral("timeout"));
            ::_exit(3);
        }
        // The wizard's wait window: a step is running in the wizard.
        if (visible("frmSplashWizard"))
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                note(QStringLiteral("message: ") + box->text());
                if (QAbstractButton *b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0))
                    QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        if (QWidget *m = visible("frmmessageWizard")) {
            const auto *text = m->findChild<QLabel *>("lbMessage");
            note(QStringLiteral("wizard message: ") + (text ? text->text() : QString()));
            for (const char *b : {"btnCerrar", "btnVerificar", "btnCerrarDb"})
                click(m, b);
            return;
        }
        if (QWidget *wizard = visible("frmwizard")) {
            const QString page = wizard->findChild<QStackedWidget *>("cxPageControl1")->currentWidget()->objectName();
            if (page != m_page)
                note(QStringLiteral("page ") + page);
            m_page = page;
            if (page == QLatin1String("tsWelcome"))
                click(wizard, "cmdComenzar");
            else if (page == QLatin1String("tsClients"))
                click(wizard, "btnMonocaja");
            else if (page == QLatin1String("tsDataComp")) {
                type(wizard, "edCompanyName", QStringLiteral("Tienda de prueba"));
                type(wizard, "edAdminUser", m_user);
                type(wizard, "edAdminPwd", m_password);
                type(wizard, "edAdminPwd2", m_password);
                click(wizard, "cmdWizNext");
            } else if (page == QLatin1String("tsWizEnd"))
                click(wizard, "cmdWizCancelOk");
            else
                click(wizard, "cmdWizNext");
            return;
        }
        if (QWidget *login = visible("frmpassword")) {
            if (m_loginTries++ > 0) {
                note(QStringLiteral("login refused"));
                ::_exit(4);
            }
            note(QStringLiteral("login"));
            if (qEnvironmentVariable("QV_DRIVER_SIGNAL_AT") == QLatin1String("login")) {
                m_timer.stop();
                ::kill(::getpid(), SIGTERM);
                return;
            }
            // The wait window was for the start; the user now has the login to read.
            if (visible("frmSplash"))
                note(QStringLiteral("wait window beside the login"));
            type(login, "eduser", m_user);
            type(login, "edPwd", m_password);
            click(login, "cmdOk");
            return;
        }
        if (QWidget *main = visible("frmMain")) {
            note(QStringLiteral("main window"));
            m_timer.stop();
            if (qEnvironmentVariable("QV_DRIVER_SIGNAL_AT") == QLatin1String("main"))
                ::kill(::getpid(), SIGTERM);
            else
                main->close();
        }
    }

    QString m_log, m_user, m_password, m_page;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_loginTries = 0;
    bool m_busy = false;
};

void startDriver()
{
    // Started from the first event loop: the application object is still being built here.
    if (!qEnvironmentVariableIsEmpty("QV_DRIVER_LOG"))
        QMetaObject::invokeMethod(qApp, [] { new Driver; }, Qt::QueuedConnection); // lives as long as the program
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
