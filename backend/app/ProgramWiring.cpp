#include "ProgramWiring.h"

#include "core/ui/WidgetUiPort.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace qv::app {

namespace {

// With no window manager (a till in kiosk mode) nothing gives the activation
// back when a dialog closes, and the window below stops taking its keys: the
// editor's F6, the till's function keys. The window on top gets it back.
class ActivationKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Hide || !o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        if (!w->isWindow() || !w->parentWidget())
            return false;
        QPointer<QWidget> below = w->parentWidget()->window();
        QTimer::singleShot(0, this, [below] {
            if (QApplication::activeWindow())
                return;
            QWidget *next = QApplication::activeModalWidget();
            if (!next)
                next = below;
            if (next && next->isVisible())
                next->activateWindow();
        });
        return false;
    }
};

void keepTheActivation()
{
    static QPointer<ActivationKeeper> keeper;
    if (!keeper && qApp)
        qApp->installEventFilter(keeper = new ActivationKeeper(qApp));
}

} // namespace

void installProgramWiring()
{
    // The services reach the screen only through the UI port.
    qv::installWidgetUiPort();
    keepTheActivation();
    installCoreWiring();
    installSalesWiring();
    installInvoicingWiring();
    installAccountsWiring();
    installProductsWiring();
    installCloudWiring();
    installCashierWiring();
    installInventoryWiring();
    installMainWiring();
}

} // namespace qv::app
