#pragma once
// Widgets the sale dialogs share: the amount boxes (a number box of
// core/ui/NumberBoxes.h for an amount of up to twelve whole digits and four
// decimals, read as Currency; empty reads 0) and the function keys that press a
// button.

#include "core/money/Currency.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"

#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace qv::ui {

inline QLineEdit *amountEdit(const char *name)
{
    auto *e = named(new QLineEdit, name);
    makeNumberBox(e, amountBounds());
    e->setAlignment(Qt::AlignRight);
    return e;
}

// A text the box refuses reads 0: the window says why (numbersAccepted) before it acts.
inline Currency amountOf(const QLineEdit *e)
{
    return readingOf(e).value.value_or(Currency());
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
