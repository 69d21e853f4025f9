// Test entry of the window tests: a widget application on the offscreen platform
// with the real UI port, so windows, previews and printers are the program's own;
// each test's MessageRecorder still answers the message boxes. Number boxes take
// a point or a comma as the decimal mark, as in the program.
//
// Every window a test shows is also measured: the smallest till screen is
// 1024 x 768, so a window shown larger than that, or whose layout cannot shrink
// to it, fails the test that showed it.

#include "core/ui/DecimalKeys.h"
#include "core/ui/WidgetUiPort.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLayout>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;

class WindowSizeWatch : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            if (w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                measure(w);
        }
        return false;
    }

private:
    static void measure(QWidget *w)
    {
        // A maximised or full-screen window takes the screen it is on, whatever its size.
        if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            return;
        QSize s = w->size();
        if (w->layout())
            s = s.expandedTo(w->layout()->totalMinimumSize());
        if (s.width() > ScreenWidth || s.height() > ScreenHeight) {
            const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                           : w->objectName();
            ADD_FAILURE() << "window larger than " << ScreenWidth << "x" << ScreenHeight << ": " << qPrintable(name)
                          << " (" << s.width() << "x" << s.height() << ")";
        }
    }
};

// A test may end the program, as a refused user switch does: the application
// is told to quit and every event loop started after returns at once, so each
// later window test would fail. The quit is taken back after the test that
// asked for it: the application's own loop, entered and left, clears it.
class ProgramEndReset : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (!quitPending())
            return;
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

private:
    static bool quitPending()
    {
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
        return probe.exec() != 1;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    qv::installWidgetUiPort();
    qv::ui::installDecimalKeys(app); // as the program's application does
    WindowSizeWatch watch;
    app.installEventFilter(&watch);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramEndReset);
    return RUN_ALL_TESTS();
}
