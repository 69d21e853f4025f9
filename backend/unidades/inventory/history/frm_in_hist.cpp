/*
 * Shows inventory entries in a two-level tree, each entry with its lines beneath it, and opens the
 * print, receiving and payment windows for the focused one. An accepted filter is stored in
 * m_filter, and reopen runs it, rebuilds the tree and the totals, and sets the focus. Each row
 * carries the position of its entry in m_entries, which is how focusedEntry gets from a tree row
 * back to its data. The vector and the tree must therefore be refilled together. The child windows
 * are followed by another reopen, so the list shows what they changed.
 */
#include "inventory/history/frm_in_hist.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"
#include "core/print/CostFields.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "inventory/entries/EntryPrint.h"
#include "inventory/pending/frm_EditorEntradapendiente.h"
#include "inventory/supplierpay/frm_HitorialpagosProv.h"
#include "inventory/supplierpay/frm_pagosaproveedor.h"
#include "inventory/ui/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <functional>
#include <map>

using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;

namespace {

// Holds a position in m_entries, not an entry id. It is stored on the first cell of a row, in
// entry rows and in the rows beneath them.
constexpr int EntryIndexRole = Qt::UserRole + 1;

// A column of one level of the tree: its caption and the cell of a row.
template <typename Row> struct TreeColumn
{
    QString caption;
    std::function<QString(const Row &)> text;
    // When set, the cell is a check box and text is not called, so such a column may leave text
    // empty.
    std::function<bool(const Row &)> checked = {};
    bool right = false;
};

// An invalid date gives an empty string, so a missing date shows as a blank cell.
QString day(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}
// Always two decimals with a point, whatever the locale: 2.5 gives "2.50".
QString number(double v)
{
    return QString::number(v, 'f', 2);
}

// Builds one tree row, a cell per column in the order of the list. The items have no owner until
// the caller appends them to the model.
template <typename Row> QList<QStandardItem *> cells(const std::vector<TreeColumn<Row>> &columns, const Row &row)
{
    QList<QStandardItem *> items;
    for (const TreeColumn<Row> &c : columns) {
        auto *item = new QStandardItem;
        item->setEditable(false);
        if (c.checked) {
            item->setCheckable(true);
            item->setCheckState(c.checked(row) ? Qt::Checked : Qt::Unchecked);
            // Without this flag the box is still drawn with its state, but a click cannot change
            // it.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        } else {
            item->setText(c.text(row));
        }
        if (c.right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    return items;
}

// What the entries show by the modules and rights of this terminal.
std::vector<TreeColumn<inv::EntryRow>> entryColumns(bool pendingGoods, bool costs)
{
    using R = inv::EntryRow;
    // Caption and cell reader sit in one element, so headings and cells stay aligned when columns
    // are added or left out.
    std::vector<TreeColumn<R>> c = {
        {QStringLiteral("Factura"), [](const R &r) { return r.billNo; }},
        {QStringLiteral("Proveedor"), [](const R &r) { return r.supplier; }},
        {QStringLiteral("Tipo"), [](const R &r) { return r.reason; }},
        {QStringLiteral("Fecha"), [](const R &r) { return day(r.movement); }},
        {QStringLiteral("Usuario"), [](const R &r) { return r.user; }},
        {QStringLiteral("Fecha de captura"), [](const R &r) { return day(r.created); }},
    };
    if (pendingGoods)
        c.push_back({QStringLiteral("Pendiente de entrada"), {}, [](const R &r) { return r.pending; }});
    // Amounts, state and limit date go together: without the right to see costs none of these
    // columns is built.
    if (costs) {
        c.push_back({QStringLiteral("Total"), [](const R &r) { return qv::formatMaskMoney(r.total); }, {}, true});
        c.push_back({QStringLiteral("Pagado"), [](const R &r) { return qv::formatMaskMoney(r.paid); }, {}, true});
        c.push_back({QStringLiteral("Saldo"), [](const R &r) { return qv::formatMaskMoney(r.balance); }, {}, true});
        c.push_back({QStringLiteral("Estatus"), [](const R &r) { return r.state; }});
        c.push_back({QStringLiteral("Fecha límite"), [](const R &r) { return r.limit; }});
    }
    return c;
}

// The columns of the lower level, built from the same two flags as entryColumns. The lists differ
// in length and meaning, so a given column number holds different data in an entry and in its
// lines.
std::vector<TreeColumn<inv::EntryLineRow>> lineColumns(bool pendingGoods, bool costs)
{
    using L = inv::EntryLineRow;
    std::vector<TreeColumn<L>> c;
    if (pendingGoods) {
        c.push_back({QStringLiteral("Pendiente  de entrada"), {}, [](const L &l) { return l.pending; }});
        c.push_back({QStringLiteral("Cantidad pendiente"), [](const L &l) { return number(l.pendingQty); }, {}, true});
    }
    c.push_back({QStringLiteral("Descripción"), [](const L &l) { return l.desc; }});
    c.push_back({QStringLiteral("Cantidad"), [](const L &l) { return number(l.qty); }, {}, true});
    if (costs) {
        c.push_back({QStringLiteral("Descuento"), [](const L &l) { return number(l.discount); }, {}, true});
        c.push_back({QStringLiteral("Precio "), [](const L &l) { return qv::formatMaskMoney(l.priceOrig); }, {}, true});
    }
    // These columns do not depend on the flags, and come after the optional ones.
    for (TreeColumn<L> col : std::vector<TreeColumn<L>>{
             {QStringLiteral("Código"), [](const L &l) { return l.code; }},
             {QStringLiteral("Código Proveedor"), [](const L &l) { return l.codeEx; }},
             {QStringLiteral("Código de barras"), [](const L &l) { return l.barcode; }},
             {QStringLiteral("Clave SAT"), [](const L &l) { return l.claveSat; }},
             {QStringLiteral("Existencia actual"), [](const L &l) { return number(l.stock); }, {}, true},
             {QStringLiteral("Antes de entrada"), [](const L &l) { return number(l.before); }, {}, true},
             {QStringLiteral("Depues de entrada"), [](const L &l) { return number(l.after); }, {}, true}})
        c.push_back(col);
    return c;
}

} // namespace

// Builds the widgets and connections only; suppliers, dates and the empty list are set in
// showEvent. The tree stays empty until the user filters.
TfrmInHist::TfrmInHist(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInHist"));
    setWindowTitle(QStringLiteral("Historial de entradas"));
    auto *root = new QVBoxLayout(this);
    auto *filters = new QGridLayout;
    chFecha = named(new QCheckBox(QStringLiteral("Seleccionar fecha")), "chFecha");
    dtDate1 = inv::ui::blankableDate("dtDate1");
    dtDate2 = inv::ui::blankableDate("dtDate2");
    cbTipoFecha = named(new QComboBox, "cbTipoFecha");
    cbTipoFecha->addItems({QStringLiteral("Captura"), QStringLiteral("Entrada")});
    chProveedor = named(new QCheckBox(QStringLiteral("Seleccionar proveedor")), "chProveedor");
    lucbProveedor = named(new QComboBox, "lucbProveedor");
    lucbProveedor->setMinimumWidth(260);
    chEstatus = named(new QCheckBox(QStringLiteral("Seleccionar estatus")), "chEstatus");
    cbEstatus = named(new QComboBox, "cbEstatus");
    cbEstatus->addItems({QStringLiteral("Todos"), QStringLiteral("Pagado"), QStringLiteral("Pendiente")});
    filters->addWidget(chFecha, 0, 0);
    filters->addWidget(dtDate1, 0, 1);
    filters->addWidget(dtDate2, 0, 2);
    filters->addWidget(new QLabel(QStringLiteral("Tipo de fecha")), 0, 3);
    filters->addWidget(cbTipoFecha, 0, 4);
    filters->addWidget(chProveedor, 1, 0);
    filters->addWidget(lucbProveedor, 1, 1, 1, 2);
    filters->addWidget(chEstatus, 1, 3);
    filters->addWidget(cbEstatus, 1, 4);
    cmdFiltrar = button("cmdFiltrar", QStringLiteral("Filtrar registros"));
    filters->addWidget(cmdFiltrar, 0, 5, 2, 1);
    filters->setColumnStretch(6, 1);
    root->addLayout(filters);
    for (const auto &filter : {std::pair{chFecha, std::vector<QWidget *>{dtDate1, dtDate2, cbTipoFecha}},
                               std::pair{chProveedor, std::vector<QWidget *>{lucbProveedor}},
                               std::pair{chEstatus, std::vector<QWidget *>{cbEstatus}}}) {
        // Copied because the temporary list is gone after the loop, while the lambda below keeps
        // its own copy for each later toggle.
        const std::vector<QWidget *> boxes = filter.second;
        for (QWidget *b : boxes)
            b->setEnabled(false);
        connect(filter.first, &QCheckBox::toggled, this, [boxes](bool on) {
            for (QWidget *b : boxes)
                b->setEnabled(on);
        });
    }
    // Dates are asked even with their filter off, so they stay editable.
    dtDate1->setEnabled(true);
    dtDate2->setEnabled(true);

    edBuscar = named(new QLineEdit, "edBuscar");
    root->addWidget(edBuscar);
    sqlIn = new QStandardItemModel(this);
    m_search = inv::ui::searchPanel(edBuscar, sqlIn, this);
    tvIn = named(new QTreeView, "tvIn");
    // The view works on the proxy, so its indexes and row numbers are those of the proxy, not of
    // sqlIn. Entries are found through EntryIndexRole for that reason.
    tvIn->setModel(m_search);
    tvIn->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvIn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvIn->setAlternatingRowColors(true);
    tvIn->setUniformRowHeights(true);
    root->addWidget(tvIn, 1);
    auto *footer = new QHBoxLayout;
    lbTotal = named(new QLabel, "lbTotal");
    lbPagado = named(new QLabel, "lbPagado");
    lbSaldo = named(new QLabel, "lbSaldo");
    footer->addStretch();
    for (auto [caption, label] :
         {std::pair{"Total:", lbTotal}, std::pair{"Pagado:", lbPagado}, std::pair{"Saldo:", lbSaldo}}) {
        footer->addWidget(new QLabel(QString::fromUtf8(caption)));
        footer->addWidget(label);
    }
    root->addLayout(footer);
    cmdImprimir = button("cmdImprimir", QStringLiteral("Imprimir"));
    cmdEntradaFisica = button("cmdEntradaFisica", QStringLiteral("Entrada Física"));
    cmdAgregarPago = button("cmdAgregarPago", QStringLiteral("Agregar pago"));
    cmdHistorialPagos = button("cmdHistorialPagos", QStringLiteral("Historial pagos"));
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cerrar"));
    inv::ui::addButtonRow(root, {cmdImprimir, cmdEntradaFisica, cmdAgregarPago, cmdHistorialPagos, cmdCerrar});
    connect(cmdFiltrar, &QPushButton::clicked, this, &TfrmInHist::cmdFiltrarClick);
    connect(cmdImprimir, &QPushButton::clicked, this, &TfrmInHist::cmdImprimirClick);
    connect(cmdEntradaFisica, &QPushButton::clicked, this, &TfrmInHist::cmdEntradaFisicaClick);
    connect(cmdAgregarPago, &QPushButton::clicked, this, &TfrmInHist::cmdAgregarPagoClick);
    connect(cmdHistorialPagos, &QPushButton::clicked, this, &TfrmInHist::cmdHistorialPagosClick);
    connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::accept);
    // Has to come after setModel, which gives the view a new selection model.
    connect(tvIn->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmInHist::focusChanged);
    resize(1000, 660);
}

// Starts over on showing: today in both dates, a fresh supplier list, no entries and FBrefresh
// off, so the caller reads only what happened since then.
void TfrmInHist::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FBrefresh = false;
    dtDate1->setDate(QDate::currentDate());
    dtDate2->setDate(QDate::currentDate());
    cmdEntradaFisica->setVisible(dmData->FB_TALO_VEX);
    lucbProveedor->clear();
    // A database error leaves the supplier list short or empty, and the window still opens.
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id, rfc, name from cat_provs order by name"));
        while (q.next())
            lucbProveedor->addItem((qv::dbText(q.value(1)) + QStringLiteral(" - ") + qv::dbText(q.value(2))).toUpper(),
                                   q.value(0).toInt());
    } catch (const qv::DbError &) {
    }
    // A combo box selects its first item when filled. Clearing that makes the user choose,
    // otherwise cmdFiltrarClick sends supplier 0 and the check asks for one.
    lucbProveedor->setCurrentIndex(-1);
    // Keeps reopen from querying until a filter has been accepted.
    m_opened = false;
    m_entries.clear();
    sqlIn->clear();
    // With nothing listed, this hides the payment button.
    focusChanged();
}

// Gathers the boxes into a filter and runs it only if checkEntryFilter finds nothing missing.
void TfrmInHist::cmdFiltrarClick()
{
    inv::EntryFilter f;
    f.from = inv::ui::dateOf(dtDate1);
    f.to = inv::ui::dateOf(dtDate2);
    f.byDate = chFecha->isChecked();
    f.byCaptureDate = cbTipoFecha->currentIndex() == 0;
    f.bySupplier = chProveedor->isChecked();
    f.supplier = lucbProveedor->currentIndex() >= 0 ? lucbProveedor->currentData().toInt() : 0;
    f.byState = chEstatus->isChecked();
    // The position in the list is the state itself (0, 1, 2), so the order of the items in
    // cbEstatus must not change.
    f.state = cbEstatus->currentIndex();
    const inv::FilterCheck check = inv::checkEntryFilter(f);
    if (!check.message.isEmpty()) {
        TSpanishDialog::MessageDlg(check.message, mtError, mbOK);
        if (check.field == inv::FilterField::StartDate)
            dtDate1->setFocus();
        // m_filter is left as it was, so the tree on screen still matches the last accepted
        // filter.
        return;
    }
    // Later reloads use this copy, not the boxes, which the user may have changed since without
    // filtering again.
    m_filter = f;
    m_opened = true;
    reopen();
}

// Runs the stored filter again and rebuilds the tree from nothing. A focusId above 0 puts the
// focus back on that entry; 0 means the first row. It replaces m_entries, so pointers from
// focusedEntry are no longer valid after it.
void TfrmInHist::reopen(int focusId)
{
    if (!m_opened)
        return;
    std::vector<inv::EntryLineRow> lines;
    try {
        m_entries = inv::entryHistory(dmData->dbQXV2(), m_filter);
        // The entries come ordered by id, so front and back are the ends of the span. An empty
        // list has neither, hence the test.
        if (!m_entries.empty())
            lines = inv::entryHistoryLines(dmData->dbQXV2(), m_entries.front().id, m_entries.back().id);
    } catch (const qv::DbError &e) {
        // If reading the lines fails, the entries already read are dropped too, so the tree is
        // empty instead of showing entries that seem to have no lines. The error goes to the log.
        m_entries.clear();
        TdmData::Bitacora(QStringLiteral("Historial de entradas: %1").arg(QString::fromUtf8(e.what())));
    }
    // Read on each reload and handed to both column lists, so the two levels agree on what may be
    // shown.
    const bool pendingGoods = dmData->FB_TALO_VEX, costs = qv::print::costDataShown(*dmData);
    const auto master = entryColumns(pendingGoods, costs);
    const auto detail = lineColumns(pendingGoods, costs);
    sqlIn->clear();
    // Both levels share one model, so it takes the longer list. With both flags on there are 12
    // entry columns and 13 line columns, giving 13; with both off, 6 and 9 give 9.
    sqlIn->setColumnCount(int(std::max(master.size(), detail.size())));
    QStringList captions;
    for (const auto &c : master)
        captions << c.caption;
    sqlIn->setHorizontalHeaderLabels(captions);
    QStringList lineCaptions;
    for (const auto &c : detail)
        lineCaptions << c.caption;

    std::map<int, QStandardItem *> parents;
    qv::Currency total, paid, balance;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const inv::EntryRow &r = m_entries[i];
        QList<QStandardItem *> row = cells(master, r);
        // The position stays right however the proxy orders or hides rows, because it travels with
        // the item.
        row.front()->setData(int(i), EntryIndexRole);
        sqlIn->appendRow(row);
        // Children hang from the first cell of the entry's row, so that item is the one kept for
        // each id.
        parents[r.id] = row.front();
        // Sums every entry the filter returned. Text typed later in edBuscar does not change the
        // totals, which are set only in this method.
        total += r.total;
        paid += r.paid;
        balance += r.balance;
    }
    for (const inv::EntryLineRow &l : lines) {
        const auto parent = parents.find(l.entry);
        if (parent == parents.end())
            continue; // a line of an entry the filter left out
        QStandardItem *entry = parent->second;
        // True at the entry's first line only, so an entry without lines gets no heading row.
        if (entry->rowCount() == 0) {
            // The first child names the lines' columns.
            QList<QStandardItem *> head;
            for (const QString &c : lineCaptions) {
                auto *h = new QStandardItem(c);
                h->setEditable(false);
                QFont bold = h->font();
                bold.setBold(true);
                h->setFont(bold);
                // The heading row carries the entry's position too, so focusing it still finds the
                // entry.
                h->setData(entry->data(EntryIndexRole), EntryIndexRole);
                head << h;
            }
            entry->appendRow(head);
        }
        QList<QStandardItem *> row = cells(detail, l);
        // Lets the buttons work from a line as they do from its entry.
        row.front()->setData(entry->data(EntryIndexRole), EntryIndexRole);
        entry->appendRow(row);
    }
    lbTotal->setText(qv::formatMaskMoney(total));
    lbPagado->setText(qv::formatMaskMoney(paid));
    lbSaldo->setText(qv::formatMaskMoney(balance));
    // Lines show under their entry at once; widths fit both levels.
    tvIn->expandAll();
    for (int c = 0; c < sqlIn->columnCount(); ++c)
        tvIn->resizeColumnToContents(c);
    // The first row is the fallback. An entry that was pending and is now paid may drop out of a
    // "Pendiente" filter; its id is then not found and the focus stays on the first row.
    QModelIndex focus = m_search->index(0, 0);
    for (int r = 0; r < m_search->rowCount(); ++r) {
        const QModelIndex at = m_search->index(r, 0);
        const int i = at.data(EntryIndexRole).toInt();
        if (focusId > 0 && i < int(m_entries.size()) && m_entries[std::size_t(i)].id == focusId)
            focus = at;
    }
    if (focus.isValid())
        tvIn->setCurrentIndex(focus);
    // Called directly because the view may not signal a change, for instance when the list is
    // empty.
    focusChanged();
}

// The pointer refers into m_entries and lasts only until the next reload or showing. Copy what is
// needed before calling reopen.
const inv::EntryRow *TfrmInHist::focusedEntry() const
{
    const QModelIndex at = tvIn->currentIndex();
    if (!at.isValid())
        return nullptr;
    // The focus may be on any cell, but the position is read from column 0, which has it in all
    // rows. The range test below covers a row whose entry is no longer in the vector.
    const QVariant i = at.siblingAtColumn(0).data(EntryIndexRole);
    if (!i.isValid() || i.toInt() < 0 || i.toInt() >= int(m_entries.size()))
        return nullptr;
    return &m_entries[std::size_t(i.toInt())];
}

// Payments can be added only to a pending entry (state 2), so the button is hidden for the others
// and when nothing is focused.
void TfrmInHist::focusChanged()
{
    const inv::EntryRow *e = focusedEntry();
    cmdAgregarPago->setVisible(e && e->stateId == 2);
}

void TfrmInHist::cmdImprimirClick()
{
    const inv::EntryRow *e = focusedEntry();
    if (!e) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(inv::NoEntries), mtError, mbOK);
        return;
    }
    inv::print_entrada(e->id);
}

void TfrmInHist::cmdEntradaFisicaClick()
{
    const inv::EntryRow *e = focusedEntry();
    if (!e) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(inv::NoListRows), mtError, mbOK);
        return;
    }
    // Copied because reopen replaces the vector that e points into.
    const int id = e->id;
    TfrmEditorEntradapendiente editor(this);
    editor.FIDIn = id;
    if (editor.exec() != QDialog::Accepted)
        return;
    // Reached only when the editor was accepted: the list is read again with the same entry
    // focused, and FBrefresh tells the caller that stock was touched. Cancelling leaves both
    // alone.
    reopen(id);
    FBrefresh = true;
}

void TfrmInHist::cmdAgregarPagoClick()
{
    const inv::EntryRow *e = focusedEntry();
    if (!e)
        return;
    const int id = e->id;
    Tfrmpagosaproveedor pay(this);
    pay.FIDIn = id;
    pay.FProvID = e->supplierId;
    // The amount handed over is what is still owed, not the entry's total: for an entry of 500
    // with a balance of 300, it is 300.
    pay.FTotal = e->balance;
    if (pay.exec() == QDialog::Accepted)
        reopen(id);
}

void TfrmInHist::cmdHistorialPagosClick()
{
    const inv::EntryRow *e = focusedEntry();
    if (!e)
        return;
    const int id = e->id;
    TfrmHitorialpagosProv history(this);
    history.FID = id;
    history.exec();
    // Reloads however the window was closed, since its result is not looked at; paid amounts,
    // balance and state are read again.
    reopen(id);
}
