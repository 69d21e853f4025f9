#pragma once
// Widgets the sale dialogs share: the amount boxes (a line edit that takes a
// positive decimal with up to four decimals, read as Currency; empty reads 0)
// and the function keys that press a button.

#include "core/money/Currency.h"
#include "core/ui/FormWidgets.h"

#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShortcut>

namespace qv::ui {

inline QLineEdit *amountEdit(const char *name)
{
    auto *e = named(new QLineEdit, name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}(\\.\\d{0,4})?")), e));
    e->setAlignment(Qt::AlignRight);
    return e;
}

inline Currency amountOf(const QLineEdit *e)
{
    return Currency::fromString(e->text().trimmed()).value_or(Currency());
}

// Four decimals without the trailing zeros past the second ("100.00", "12.345").
inline QString amountText(Currency value)
{
    QString t = value.toString(4);
    while (t.endsWith(QLatin1Char('0')) && t.indexOf(QLatin1Char('.')) < t.size() - 3)
        t.chop(1);
    return t;
}

inline void setAmount(QLineEdit *e, Currency value)
{
    e->setText(amountText(value));
}

// `key` anywhere in the dialog presses `button`; with onlyWhenShown, only while the
// button shows in the dialog (a hidden panel's button does nothing).
inline void bindKey(QDialog *dlg, Qt::Key key, QPushButton *button, bool onlyWhenShown = false)
{
    auto *s = new QShortcut(QKeySequence(key), dlg);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, button, [dlg, button, onlyWhenShown] {
        if (!onlyWhenShown || (button->isVisibleTo(dlg) && button->isEnabled()))
            button->click();
    });
}

} // namespace qv::ui
