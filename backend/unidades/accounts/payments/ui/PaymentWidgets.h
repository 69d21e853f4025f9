#pragma once
// What the payment windows share: their boxes, grids, tender lists, the staged
// tax grid and the pickers they open.

#include "accounts/payments/CreditPayment.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/RowTableModel.h"

#include <QString>
#include <vector>

class QAbstractItemModel;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QTableView;
class QTimeEdit;
class QWidget;

namespace qv::acct::pay::ui {

void say(const QString &text, TMsgDlgType kind = mtInformation);
QDoubleSpinBox *moneyBox(const char *name);
QDateEdit *dateBox(const char *name);
QTimeEdit *timeBox(const char *name);
// A read-only grid of whole rows, one selected at a time.
QTableView *grid(const char *name, QAbstractItemModel *model);
// The focused row, the first when none is focused; -1 on an empty grid.
int currentRow(const QTableView *grid);
// "clave - name" of each tender, keyed on its id.
void fillTenders(QComboBox *box, const std::vector<Tender> &tenders);

// The staged tax lines of a document: "Base", "Impuesto", "Factor", "Tasa/Cuota", "Importe".
enum class TaxColumn { Base, Impuesto, Factor, Tasa, Importe, Count };
using TaxModel = qv::ui::RowTableModel<StagedTax, TaxColumn>;
TaxModel::Columns taxColumns();

// TfrmAdduuid: the trimmed UUID of the complement to replace; false when cancelled.
bool pickReplacedUuid(QWidget *parent, QString &uuid);

} // namespace qv::acct::pay::ui
