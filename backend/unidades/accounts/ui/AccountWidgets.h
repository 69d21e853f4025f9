#pragma once
// Small widgets the accounts windows share.

#include "core/money/Currency.h"

#include <QString>

class QAbstractItemModel;
class QDateEdit;
class QTableView;

namespace qv::acct::ui {

// A date box that can be empty: its minimum date shows blank and means no date.
QDateEdit *blankableDate(const char *name);
bool isBlank(const QDateEdit *box);
void clearDate(QDateEdit *box);

// "$1,234.50".
QString moneyText(Currency amount);

// A read-only grid over `model` that selects one whole row.
QTableView *rowGrid(const char *name, QAbstractItemModel *model);

} // namespace qv::acct::ui
