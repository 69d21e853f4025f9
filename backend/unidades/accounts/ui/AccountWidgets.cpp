#include "accounts/ui/AccountWidgets.h"

#include <QDateEdit>
#include <QLocale>

namespace qv::acct::ui {

QDateEdit *blankableDate(const char *name)
{
    auto *d = new QDateEdit;
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setMinimumDate(QDate(1900, 1, 1));
    d->setSpecialValueText(QStringLiteral(" "));
    return d;
}

bool isBlank(const QDateEdit *box)
{
    return box->date() == box->minimumDate();
}

void clearDate(QDateEdit *box)
{
    box->setDate(box->minimumDate());
}

QString moneyText(Currency amount)
{
    return QStringLiteral("$") + QLocale(QLocale::English).toString(amount.toDouble(), 'f', 2);
}

} // namespace qv::acct::ui
