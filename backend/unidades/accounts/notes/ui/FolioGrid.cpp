/*
 * Builds the grid and the sums label shared by the two pickers, and the tick operations on their
 * rows. A tick is stored in b_procesar of the row itself, so copying the model's rows carries the
 * selection along. Double clicks and the select-all box both write through the model's check
 * state, which ends in the same setter.
 */
#include "accounts/notes/ui/FolioGrid.h"

#include "accounts/ui/AccountWidgets.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace qv::acct::ui {

// The columns must stand in the order of FolioColumn, because the code below addresses them by
// that enum. The tick column has no text: its setter writes b_procesar as 1 or 0, and its last
// function reads it back for the check mark. The model belongs to parent.
FolioModel *folioModel(const QString &tickCaption, QObject *parent)
{
    using R = FolioRow;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return new FolioModel({{{tickCaption, [](const R &) { return QVariant(); }, Qt::AlignCenter,
                             [](R &r, const QVariant &v) { r.b_procesar = v.toBool() ? 1 : 0; return true; },
                             [](const R &r) { return r.b_procesar == 1; }},
                            {QStringLiteral("Folio"), [](const R &r) { return QVariant(r.Folio); }, right},
                            {QStringLiteral("Fecha"), [](const R &r) { return QVariant(r.fecha.toString(QStringLiteral("dd/MM/yyyy"))); }},
                            {QStringLiteral("Subtotal"), [](const R &r) { return QVariant(moneyText(r.subtotal)); }, right},
                            {QStringLiteral("IVA"), [](const R &r) { return QVariant(moneyText(r.iva)); }, right},
                            {QStringLiteral("Total"), [](const R &r) { return QVariant(moneyText(r.monto)); }, right},
                            {QStringLiteral("Forma de pago"), [](const R &r) { return QVariant(r.Forma_pago); }},
                            {QStringLiteral("Cliente"), [](const R &r) { return QVariant(r.cliente.simplified()); }}}},
                          parent);
}

QTableView *folioGrid(FolioModel *model, bool showFolio)
{
    auto *grid = new QTableView;
    grid->setObjectName(QStringLiteral("tvNotas"));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // The column is hidden and not left out, so the positions in FolioColumn hold for both
    // windows.
    grid->setColumnHidden(int(FolioColumn::Folio), !showFolio);
    return grid;
}

// The caller's label pointer is assigned through sums. The grid takes all the spare height and the
// label sits under it.
QTableView *addFolioGrid(QBoxLayout *root, FolioModel *model, bool showFolio, QLabel *&sums)
{
    QTableView *grid = folioGrid(model, showFolio);
    root->addWidget(grid, 1);
    sums = new QLabel;
    sums->setObjectName(QStringLiteral("lbSumas"));
    sums->setAlignment(Qt::AlignRight);
    showSums(model, sums);
    root->addWidget(sums);
    return grid;
}

// Adds up every row, ticked or not. Rows of 100 + 16 = 116 and 50 + 8 = 58 give 150, 24 and 174;
// an empty list gives zeros.
QString folioSums(const std::vector<FolioRow> &rows)
{
    Currency sub, iva, total;
    for (const FolioRow &r : rows) {
        sub = sub + r.subtotal;
        iva = iva + r.iva;
        total = total + r.monto;
    }
    return QStringLiteral("Subtotal: %1   IVA: %2   Total: %3").arg(moneyText(sub), moneyText(iva), moneyText(total));
}

// Refreshes the label when the model is reset or gains rows. Ticking changes no sum, so data
// changes are not followed. The label is the context of both connections, so they end when it is
// destroyed.
void showSums(FolioModel *model, QLabel *label)
{
    auto update = [model, label] { label->setText(folioSums(model->rows())); };
    QObject::connect(model, &QAbstractItemModel::modelReset, label, update);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, label, update);
    update();
}

// Callers pass the row of the current index, which is -1 when there is none; the range check turns
// that into no action.
void toggleRow(FolioModel *model, int row)
{
    if (row < 0 || row >= model->rowCount())
        return;
    const bool on = model->row(row).b_procesar == 1;
    model->setData(model->index(row, int(FolioColumn::Tick)), on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void tickAll(FolioModel *model, bool on)
{
    for (int i = 0; i < model->rowCount(); ++i)
        model->setData(model->index(i, int(FolioColumn::Tick)), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

} // namespace qv::acct::ui
