/*
 * Shows the parked records in one dialog that serves three callers, with Tag deciding which
 * buttons and fields are visible. Tag must be set before exec, because the first showEvent reads
 * it to arrange the window and load the rows. Rows go from waitingRows into the model and through
 * a filtering proxy to the table, so a table row has to be mapped back before it is used on the
 * model. Choosing or creating a record fills the F fields and accepts, and the functions at the
 * end copy them out. Printing, charging and deleting act on the current row and keep the window
 * open.
 */
#include "cashier/waiting/frm_ListaEspera.h"

#include "cashier/accounts/AccountCharge.h"
#include "cashier/accounts/frm_cobrar.h"
#include "cashier/floor/ui/CardGrid.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace wt = qv::waiting;
using qv::ui::button;
using Row = wt::Row;

namespace {

// The entries follow the order of the Column enum, since its values are used as header section
// numbers. Pagado gives an empty value as its text and hands over the flag through a separate
// function.
TfrmListaEspera::Model::Columns columns()
{
    return {{
        {QStringLiteral("Folio"), [](const Row &r) { return r.id; }, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Cliente"), [](const Row &r) { return r.name; }},
        {QStringLiteral("Fecha"), [](const Row &r) { return r.fecha; }},
        {QStringLiteral("Usuario"), [](const Row &r) { return r.usuario; }},
        {QStringLiteral("Pagado"), [](const Row &) { return QVariant(); }, Qt::AlignCenter, {},
         [](const Row &r) { return r.pagado; }},
    }};
}

} // namespace

TfrmListaEspera::TfrmListaEspera(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListaEspera"));
    setWindowTitle(QStringLiteral("Lista de espera"));
    resize(900, 600);
    auto *l = new QVBoxLayout(this);
    QLabel *heading = qv::plan::ui::heading(QStringLiteral("Lista de registros."));
    heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->addWidget(heading);
    edFind = qv::ui::named(new QLineEdit, "edFind");
    edFind->setPlaceholderText(QStringLiteral("Buscar..."));
    l->addWidget(edFind);
    auto *mid = new QHBoxLayout;
    qryTickets = new Model(columns(), this);
    found = new QSortFilterProxyModel(this);
    found->setSourceModel(qryTickets);
    // Minus one makes the proxy search all columns, so a text can match the folio or the user as
    // well as the client.
    found->setFilterKeyColumn(-1);
    found->setFilterCaseSensitivity(Qt::CaseInsensitive);
    tvTickets = qv::ui::named(new QTableView, "tvTickets");
    tvTickets->setModel(found);
    tvTickets->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvTickets->setSelectionMode(QAbstractItemView::SingleSelection);
    tvTickets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvTickets->horizontalHeader()->setSectionResizeMode(int(Column::Cliente), QHeaderView::Stretch);
    mid->addWidget(tvTickets, 1);
    auto *side = new QVBoxLayout;
    cmdPrint = button("cmdPrint", QStringLiteral("Imprimir"));
    cmdCobrar = button("cmdCobrar", QStringLiteral("Cobrar"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar"));
    cmdClose = button("cmdClose", QStringLiteral("Cerrar"));
    for (QPushButton *b : {cmdPrint, cmdCobrar, cmdCancelar, cmdClose}) {
        b->setMinimumSize(140, 48);
        side->addWidget(b);
    }
    side->addStretch();
    mid->addLayout(side);
    l->addLayout(mid, 1);
    pnBottom = qv::ui::named(new QWidget, "pnBottom");
    auto *bl = new QHBoxLayout(pnBottom);
    edCodebar = qv::ui::named(new QLineEdit, "edCodebar");
    cxButton1 = button("cxButton1", QStringLiteral("Nuevo registro"));
    cxButton2 = button("cxButton2", QStringLiteral("Aplicar sobre registro"));
    bl->addWidget(edCodebar, 1);
    bl->addWidget(cxButton1);
    bl->addWidget(cxButton2);
    l->addWidget(pnBottom);

    // The text is matched literally, so characters such as "." or "(" in a listed name need no
    // escaping.
    connect(edFind, &QLineEdit::textChanged, found, &QSortFilterProxyModel::setFilterFixedString);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmListaEspera::newClick);
    connect(cxButton2, &QPushButton::clicked, this, &TfrmListaEspera::chooseClick);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmListaEspera::printClick);
    connect(cmdCobrar, &QPushButton::clicked, this, &TfrmListaEspera::chargeClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &TfrmListaEspera::deleteClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(edCodebar, &QLineEdit::returnPressed, this, &TfrmListaEspera::scan);
    connect(tvTickets, &QTableView::doubleClicked, this, [this] {
        // The scan field is visible for the cashier alone, so a double click picks a record there
        // and does nothing for the other two callers.
        if (edCodebar->isVisibleTo(this))
            chooseClick();
    });
    edCodebar->installEventFilter(this);
}

void TfrmListaEspera::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The setup runs on the first show. A later show of the same window keeps its rows, filter and
    // selection.
    if (m_shown)
        return;
    m_shown = true;
    const bool finished = Tag == wt::Finished;
    cmdCobrar->setVisible(finished && dmData->VerifyAccess(0x4000));
    // Stays false when the permission query fails, so the delete button is then hidden.
    bool mayDelete = false;
    try {
        mayDelete = dmData->Habilitar_eliminarcuenta();
    } catch (const qv::DbError &) {
    }
    cmdCancelar->setVisible(finished && mayDelete);
    pnBottom->setVisible(!finished);
    cxButton1->setVisible(Tag != wt::FromCashier);
    load();
    // Has to follow load, which fills the model whose rows are counted here.
    cxButton2->setEnabled(qryTickets->rowCount() > 0);
    edCodebar->setVisible(Tag == wt::FromCashier);
    if (Tag == wt::FromCashier) {
        cxButton2->setText(QStringLiteral("Seleccionar pedido"));
        edCodebar->setFocus();
    }
}

// Colours the scan field while it has the focus. The event is passed on to the base class, so the
// field still handles it.
bool TfrmListaEspera::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edCodebar && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        edCodebar->setStyleSheet(event->type() == QEvent::FocusIn ? QStringLiteral("background-color: #FFFF9D;")
                                                                   : QStringLiteral("background-color: white;"));
    return QDialog::eventFilter(watched, event);
}

// After a DbError rows is still empty, and loading it clears the table instead of leaving old
// records on view. The first row that passes the filter is then selected, if there is one.
void TfrmListaEspera::load()
{
    std::vector<Row> rows;
    try {
        rows = wt::waitingRows(dmData->dbQXV2(), Tag == wt::Finished);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    qryTickets->load(std::move(rows));
    if (found->rowCount() > 0)
        tvTickets->selectRow(0);
}

// Returns a copy, so the callers can go on using the record after load has replaced the rows.
std::optional<Row> TfrmListaEspera::current() const
{
    const QModelIndex i = tvTickets->currentIndex();
    if (found->rowCount() == 0)
        return std::nullopt;
    // Without a current index the first visible row is taken. The row number belongs to the proxy:
    // if the filter leaves just model row 7, the table shows it as row 0 and mapToSource turns 0
    // back into 7.
    const int proxyRow = i.isValid() ? i.row() : 0;
    return qryTickets->row(found->mapToSource(found->index(proxyRow, 0)).row());
}

// Searches the rows that pass the filter; an id that is filtered out leaves the selection as it
// was.
void TfrmListaEspera::focusId(int id)
{
    for (int r = 0; r < found->rowCount(); ++r)
        if (qryTickets->row(found->mapToSource(found->index(r, 0)).row()).id == id) {
            tvTickets->selectRow(r);
            return;
        }
}

void TfrmListaEspera::chooseClick()
{
    const auto r = current();
    if (!r)
        return;
    FID = r->id;
    FName = r->name;
    FTipo = 1;
    // The delivery date comes from dateE, not from the date shown in the Fecha column.
    FdtEntrega = r->dateE;
    accept();
}

// FID 0 with FTipo 0 tells the editor to start a new record; accepting is what separates this from
// a cancel.
void TfrmListaEspera::newClick()
{
    FID = 0;
    FTipo = 0;
    accept();
}

void TfrmListaEspera::scan()
{
    const QString text = edCodebar->text();
    if (text.trimmed().isEmpty())
        return;
    const auto id = wt::scannedId(text);
    // Reloading lets the scan find a ticket parked since the window opened. The find text is
    // cleared as well, because focusId cannot select a row that the filter hides.
    load();
    edFind->clear();
    if (id)
        for (int r = 0; r < qryTickets->rowCount(); ++r)
            if (qryTickets->row(r).id == *id) {
                // The selection must come first, since chooseClick takes its record from
                // current(). Scanning "25#X" with record 25 in the list thus closes the window
                // with FID 25.
                focusId(*id);
                chooseClick();
                return;
            }
    // Reached both by a code without a whole number and by an id that is not in the list. The
    // window stays open for the next scan.
    TSpanishDialog::MessageDlg(QString::fromUtf8(wt::NoEncontrado), mtInformation, mbOK);
}

void TfrmListaEspera::printClick()
{
    if (const auto r = current())
        dmDatalocal->printDocument_espera(r->id, false, false, false, 0);
}

void TfrmListaEspera::chargeClick()
{
    const auto r = current();
    if (!r)
        return;
    // The rows are read again when the charge window returns true, as the record may have changed
    // or left the list.
    if (qv::accounts::openChargeWindow(this, qv::accounts::DeliverOrder, r->id, r->name, 0, r->idUser, r->idCliente))
        load();
}

void TfrmListaEspera::deleteClick()
{
    const auto r = current();
    if (!r)
        return;
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Desea eliminar el registro ") + r->name + QStringLiteral("?"),
                                   mtConfirmation, mbYes | mbNo)
        != mrYes)
        return;
    // The listed name goes along for the audit row. On false the table keeps its rows and
    // selection.
    if (wt::deleteWaiting(r->id, r->name))
        load();
}

// On a cancel, choice is left untouched and the result is false, so the caller must test the
// result before reading it.
bool wt::pickWaitingRecord(QWidget *parent, qv::WaitingChoice &choice)
{
    TfrmListaEspera w(parent);
    w.Tag = FromEditor;
    if (w.exec() != QDialog::Accepted)
        return false;
    choice.tipo = w.FTipo;
    choice.id = w.FID;
    choice.name = w.FName;
    choice.dtEntrega = w.FdtEntrega;
    return true;
}

void wt::showFinished(QWidget *parent)
{
    TfrmListaEspera w(parent);
    w.Tag = Finished;
    w.exec();
}

// A cancel gives 0, so the caller can treat 0 as no record.
int wt::pickForCashier(QWidget *parent)
{
    TfrmListaEspera w(parent);
    w.Tag = FromCashier;
    return w.exec() == QDialog::Accepted ? w.FID : 0;
}
