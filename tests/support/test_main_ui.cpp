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
#include <QLayout>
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
    return RUN_ALL_TESTS();
}
