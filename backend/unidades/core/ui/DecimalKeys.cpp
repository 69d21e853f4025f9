/*
 * An application-wide event filter that replaces a typed point or comma with the mark of the box's
 * own locale before a plain QDoubleSpinBox sees it.
 */
#include "core/ui/DecimalKeys.h"

#include "core/ui/NumberBoxes.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>

namespace qv::ui {

namespace {

class DecimalKeyFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *box = qobject_cast<QDoubleSpinBox *>(o);
        // A number box reads the point and the comma itself, and "1,234.50" needs both as typed.
        if (!box || qobject_cast<NumberSpinBox *>(o))
            return false;
        auto *key = static_cast<QKeyEvent *>(e);
        const QString typed = key->text();
        if (typed != QLatin1String(".") && typed != QLatin1String(","))
            return false;
        const QString mark = box->locale().decimalPoint();
        // This also ends the recursion: the event sent below passes through this same filter. With
        // a comma locale, "." is resent as ",", which equals the mark and goes on to the box.
        if (typed == mark)
            return false;
        QKeyEvent asMark(QEvent::KeyPress, mark == QLatin1String(",") ? Qt::Key_Comma : Qt::Key_Period,
                         key->modifiers(), mark, key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(box, &asMark);
        return true;
    }
};

} // namespace

void installDecimalKeys(QCoreApplication &app)
{
    // The application is the filter's parent and so deletes it.
    app.installEventFilter(new DecimalKeyFilter(&app));
}

} // namespace qv::ui
