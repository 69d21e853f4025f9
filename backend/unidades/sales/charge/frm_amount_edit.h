#pragma once
// The amount boxes of the sale dialogs: a line edit that takes a positive decimal
// with up to four decimals, read as Currency (empty reads 0).

#include "core/money/Currency.h"
#include "core/ui/FormWidgets.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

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

} // namespace qv::ui
