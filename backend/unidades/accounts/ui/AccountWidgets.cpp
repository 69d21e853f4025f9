/*
 * Builds the date boxes, amounts and grids of the accounts windows; a blank date is stored as the
 * box's minimum.
 */
#include "accounts/ui/AccountWidgets.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QTableView>
#include <QLocale>

namespace qv::acct::ui {

QDateEdit *blankableDate(const char *name)
{
    auto *d = new QDateEdit;
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setMinimumDate(QDate(1900, 1, 1));
    // Qt shows this text at the minimum date, and an empty one would switch that off, hence the
    // space. 01/01/1900 therefore cannot be a real date.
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
    // The fixed English locale keeps separators independent of the system: -5 gives "$-5.00".
    return QStringLiteral("$") + QLocale(QLocale::English).toString(amount.toDouble(), 'f', 2);
}

QTableView *rowGrid(const char *name, QAbstractItemModel *model)
{
    auto *v = new QTableView;
    v->setObjectName(QLatin1String(name));
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

} // namespace qv::acct::ui
