#pragma once
// The grid both document pickers show over memFolios: a tick, folio, date,
// amounts, tenders and client, with the sums of the amounts below it.

#include "accounts/notes/NotePickers.h"
#include "core/ui/RowTableModel.h"

class QBoxLayout;
class QLabel;
class QTableView;

namespace qv::acct::ui {

enum class FolioColumn { Tick, Folio, Fecha, Subtotal, Iva, Total, FormaPago, Cliente, Count };
using FolioModel = qv::ui::RowTableModel<FolioRow, FolioColumn>;

FolioModel *folioModel(const QString &tickCaption, QObject *parent);
QTableView *folioGrid(FolioModel *model, bool showFolio);
// The grid and the sums below it, added to `root`.
QTableView *addFolioGrid(QBoxLayout *root, FolioModel *model, bool showFolio, QLabel *&sums);
// "Subtotal: $1,234.50   IVA: ...   Total: ..." of every row.
QString folioSums(const std::vector<FolioRow> &rows);
// Keeps `label` on the sums of the model's rows.
void showSums(FolioModel *model, QLabel *label);
void toggleRow(FolioModel *model, int row);
void tickAll(FolioModel *model, bool on);

} // namespace qv::acct::ui
