/*
 * Lists clients in a paged grid and launches the dialogs that act on the current row; with Tag 3
 * or 4 it also hands a chosen client back to its caller. The constructor only builds widgets and
 * connections. The first showEvent applies access rights and Tag, then calls reopen, which loads
 * the rows, so the caller has to set Tag, FIDCliente and the comments panel's Tag property before
 * showing the dialog. The button handlers take their client from current(), and those that change
 * data call reopen again with the id to focus. m_search survives between reopens, so a filter
 * stays in force after an edit or a delete.
 */
#include "accounts/clients/frm_ClientAdmin.h"

#include "core/db/EngineError.h"
#include "accounts/clients/frm_AdminProductosRelacion.h"
#include "accounts/clients/frm_ClientEditor.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_styles.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/balances/frm_Editorsaldos.h"
#include "sales/pickers/ui/PickerWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <climits>

using qv::acct::ClientRow;
using qv::ui::button;
using qv::ui::named;

namespace {

void error(const QString &text)
{
    TSpanishDialog::MessageDlg(text, mtError, mbOK);
}

// simplified() trims the text and turns each inner run of whitespace, line breaks included, into
// one space, so an address stored on two lines, "Calle 5" and "Centro", reads "Calle 5 Centro" in
// its grid row. Only the display changes; the model's rows keep the stored text.
QVariant cell(const QString &text)
{
    return QVariant(text.simplified());
}

} // namespace

TfrmClientAdmin::TfrmClientAdmin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmClientAdmin"));
    setWindowTitle(QStringLiteral("Administrador de clientes"));
    using R = ClientRow;
    // These entries must stay in the order of the Column enum, because the grid code addresses
    // columns by int(Column::X). Moving one here without moving it there would hide or size the
    // wrong column.
    m_model = new Model({{{QStringLiteral("ID"), [](const R &r) { return QVariant(r.id); }},
                          {QStringLiteral("Nombre"), [](const R &r) { return cell(r.name); }},
                          {QStringLiteral("Rfc"), [](const R &r) { return cell(r.rfc); }},
                          {QStringLiteral("Dirección"), [](const R &r) { return cell(r.address); }},
                          {QStringLiteral("Curp"), [](const R &r) { return cell(r.curp); }},
                          {QStringLiteral("Teléfono"), [](const R &r) { return cell(r.phone1); }},
                          {QStringLiteral("Correo"), [](const R &r) { return cell(r.email); }},
                          {QStringLiteral("Dirección adicional"), [](const R &r) { return cell(r.addressAdditional); }},
                          {QStringLiteral("Dependencia"), [](const R &r) { return cell(r.nameDep); }},
                          {QStringLiteral("Cargo"), [](const R &r) { return cell(r.namePosition); }},
                          {QStringLiteral("Cargo contacto"), [](const R &r) { return cell(r.nameContactPosition); }},
                          {QStringLiteral("Contacto"), [](const R &r) { return cell(r.nameContact); }},
                          {QStringLiteral("Celular"), [](const R &r) { return cell(r.phone2); }},
                          {QStringLiteral("Teléfono 3"), [](const R &r) { return cell(r.phone3); }},
                          {QStringLiteral("Default"), [](const R &r) { return QVariant(r.bMain); }}}},
                        this);

    auto *root = new QVBoxLayout(this);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Texto a buscar F3 : ")));
    edSearch = named(new QLineEdit, "edSearch");
    searchRow->addWidget(edSearch, 1);
    cmdBuscar = button("cmdBuscar", QStringLiteral("Buscar"));
    searchRow->addWidget(cmdBuscar);
    root->addLayout(searchRow);

    auto *tools = new QHBoxLayout;
    cmdAdd = button("cmdAdd", QStringLiteral("Agregar"));
    cmdEdit = button("cmdEdit", QStringLiteral("Modificar"));
    cmdDelete = button("cmdDelete", QStringLiteral("Eliminar"));
    cmdRelacionados = button("cmdRelacionados", QStringLiteral("Relacionados"));
    cmdSaldos = button("cmdSaldos", QStringLiteral("SAF/ANTP"));
    cmdSaldos->setToolTip(QStringLiteral("Saldo a favor y anticipos"));
    for (QPushButton *b : {cmdAdd, cmdEdit, cmdDelete, cmdRelacionados, cmdSaldos})
        tools->addWidget(b);
    tools->addStretch();
    root->addLayout(tools);

    tvClients = named(new QTableView, "tvClients");
    tvClients->setModel(m_model);
    tvClients->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvClients->setSelectionMode(QAbstractItemView::SingleSelection);
    tvClients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClients->verticalHeader()->hide();
    tvClients->horizontalHeader()->setStretchLastSection(true);
    // These columns start hidden, which leaves name, RFC, address, CURP, phone and e-mail on view.
    // Their rows still carry the full data, and the id is read from the row rather than from its
    // cell.
    for (Column c : {Column::Id, Column::DireccionAdicional, Column::Dependencia, Column::Cargo, Column::CargoContacto,
                     Column::Contacto, Column::Celular, Column::Telefono3, Column::Default})
        tvClients->setColumnHidden(int(c), true);
    tvClients->setColumnWidth(int(Column::Nombre), 280);
    root->addWidget(tvClients, 1);

    pncomentarios = named(new QWidget, "pncomentarios");
    auto *comments = new QVBoxLayout(pncomentarios);
    comments->setContentsMargins(0, 0, 0, 0);
    comments->addWidget(new QLabel(QStringLiteral("Comentarios")));
    memComentar = named(new QPlainTextEdit, "memComentar");
    memComentar->setMaximumHeight(80);
    comments->addWidget(memComentar);
    // Stays hidden until showEvent reads the panel's Tag property.
    pncomentarios->hide();
    root->addWidget(pncomentarios);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    cmdSelect = button("cmdSelect", QStringLiteral("Seleccionar F4"));
    cmdCancel = button("cmdCancel", QStringLiteral("Cancelar F5"));
    cmdClose = button("cmdClose", QStringLiteral("Cerrar"));
    bottom->addWidget(cmdSelect);
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdClose);
    root->addLayout(bottom);

    connect(cmdBuscar, &QPushButton::clicked, this, &TfrmClientAdmin::cmdBuscarClick);
    // Enter in the search box runs the search through this signal; keyPressEvent then swallows the
    // same key so that it does not also reach the dialog's default button handling.
    connect(edSearch, &QLineEdit::returnPressed, this, &TfrmClientAdmin::cmdBuscarClick);
    connect(cmdAdd, &QPushButton::clicked, this, &TfrmClientAdmin::cmdAddClick);
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmClientAdmin::cmdEditClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmClientAdmin::cmdDeleteClick);
    connect(cmdRelacionados, &QPushButton::clicked, this, &TfrmClientAdmin::cmdRelacionadosClick);
    connect(cmdSaldos, &QPushButton::clicked, this, &TfrmClientAdmin::cmdSaldosClick);
    connect(cmdSelect, &QPushButton::clicked, this, &TfrmClientAdmin::cmdSelectClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvClients, &QTableView::doubleClicked, this, &TfrmClientAdmin::gridDoubleClicked);
    resize(920, 600);
}

// The layout is saved only if the dialog was shown, since before that the saved layout has not
// been restored and the constructor's widths would overwrite it. The grid still exists here,
// because child widgets are destroyed after this body has run.
TfrmClientAdmin::~TfrmClientAdmin()
{
    if (m_shown && dmStyles)
        qv::ui::saveGridLayout(tvClients, QLatin1String(LayoutKey));
}

// The setup runs on the first show only. Showing the same object again keeps its rows, its search
// and the button visibility decided the first time.
void TfrmClientAdmin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // A property that was never set reads as 0, so the panel stays hidden unless the caller asked
    // for it.
    pncomentarios->setVisible(pncomentarios->property("Tag").toInt() == 100);
    cmdAdd->setVisible(dmData->VerifyAccess(qv::acct::AccessAdd));
    cmdEdit->setVisible(dmData->VerifyAccess(qv::acct::AccessModify));
    cmdDelete->setVisible(dmData->VerifyAccess(qv::acct::AccessDelete));
    bool related = false;
    try {
        // isHidden() reports the explicit setVisible choice made just above, whether or not the
        // dialog is on screen yet. The button therefore needs both the right to modify and the
        // setting; if reading the setting fails, related stays false and the button is hidden.
        related = !cmdEdit->isHidden() && dmData->use_cat_prods_clientes();
    } catch (const qv::DbError &) {
    }
    cmdRelacionados->setVisible(related);
    const bool picking = Tag == 3 || Tag == 4;
    cmdSelect->setVisible(picking);
    cmdCancel->setVisible(picking);
    if (dmStyles)
        qv::ui::restoreGridLayout(tvClients, QLatin1String(LayoutKey));
    // A client preset by the caller wins; otherwise the default client is focused. If that query
    // fails, a focus of 0 simply makes reopen select the first row.
    int focus = FIDCliente;
    try {
        if (focus <= 0)
            focus = qv::acct::defaultClientId(dmData->dbQXV2());
    } catch (const qv::DbError &) {
    }
    reopen(focus);
}

// F4 and F5 act only while their buttons are shown, that is in picker mode, and are swallowed
// otherwise. Keys not listed go to QDialog, so Escape still closes the dialog.
void TfrmClientAdmin::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F3: edSearch->setFocus(); return;
    case Qt::Key_F4:
        if (!cmdSelect->isHidden())
            cmdSelectClick();
        return;
    case Qt::Key_F5:
        if (!cmdCancel->isHidden())
            reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // Enter belongs to the search box
    default: QDialog::keyPressEvent(e);
    }
}

void TfrmClientAdmin::reopen(int focusId)
{
    const QSqlDatabase db = dmData->dbQXV2();
    const QString search = m_search;
    try {
        // The model keeps this function and calls it again as more rows are needed, after reopen
        // has returned, so db and search are captured by value. Each page continues from the id of
        // the last row held; the first one has no such row and starts from INT_MIN.
        m_model->loadPaged(
            [db, search](const ClientRow *last) {
                return qv::acct::clientPage(db, search, last ? last->id : INT_MIN, PageSize);
            },
            PageSize);
    } catch (const qv::DbError &err) {
        // Empties the grid so that rows of the previous search do not remain under a failed one;
        // current() then returns null.
        m_model->load({});
        error(qv::engineMessage(err, QStringLiteral("TfrmClientAdmin::reopen")));
        return;
    }
    int row = 0;
    if (focusId != 0) {
        auto find = [&] {
            for (int i = 0; i < m_model->rowCount(); ++i)
                if (m_model->rows()[size_t(i)].id == focusId)
                    return i;
            return -1;
        };
        int found = find();
        // Relies on rows arriving in ascending id order. With ids 1, 2, 3 and so on, pages of 200
        // and focusId 450, the last id held goes 200, 400, 600 and the client is found at row 449.
        // If 450 is not in the list, the loop still stops at 600, because 600 is not below 450,
        // and row 0 is used.
        while (found < 0 && m_model->rowCount() > 0 && m_model->rows().back().id < focusId
               && m_model->canFetchMore(QModelIndex())) {
            m_model->fetchMore(QModelIndex());
            found = find();
        }
        row = found < 0 ? 0 : found;
    }
    if (m_model->rowCount() > 0) {
        tvClients->selectRow(row);
        // current() reads the current index, so it has to be set along with the selection. The
        // name column is used because the id column is hidden by default.
        tvClients->setCurrentIndex(m_model->index(row, int(Column::Nombre)));
        tvClients->scrollTo(tvClients->currentIndex());
    }
}

// Returns null for an empty list, and the first row when the grid has no current index. The
// pointer refers to the model's own storage, so it must not be used after a reopen.
const ClientRow *TfrmClientAdmin::current() const
{
    if (m_model->rowCount() == 0)
        return nullptr;
    const QModelIndex i = tvClients->currentIndex();
    const int row = i.isValid() ? i.row() : 0;
    return &m_model->rows()[size_t(row)];
}

void TfrmClientAdmin::cmdBuscarClick()
{
    // The text moves into m_search before the box is cleared, so later reopens still filter by it.
    // Searching with an empty box lists the clients without a search text.
    m_search = edSearch->text();
    edSearch->clear();
    reopen(0);
    if (m_model->rowCount() > 0)
        tvClients->setFocus();
    else
        edSearch->setFocus();
}

void TfrmClientAdmin::cmdSelectClick()
{
    const ClientRow *r = current();
    if (!r) {
        error(QStringLiteral("No hay clientes en la base de datos. "));
        return;
    }
    // The results are stored before accept(), because the caller reads them as soon as exec()
    // returns. The comment is left empty when its panel is not in use.
    FstrName = r->name.trimmed();
    FIDCliente = r->id;
    FstrComentario = pncomentarios->isHidden() ? QString() : memComentar->toPlainText();
    accept();
}

// Only Tag 3 selects on double click. Any other Tag, 4 included, opens the editor, provided that
// the modify button is shown and the right is still granted.
void TfrmClientAdmin::gridDoubleClicked()
{
    if (Tag == 3)
        cmdSelectClick();
    else if (!cmdEdit->isHidden() && dmData->VerifyAccess(qv::acct::AccessModify))
        cmdEditClick();
}

void TfrmClientAdmin::cmdAddClick()
{
    if (!dmData->VerifyAccess(qv::acct::AccessAdd))
        return;
    TfrmClientEditor editor(this);
    editor.Tag = 0;
    if (editor.exec() != QDialog::Accepted)
        return;
    // The search is dropped because the new client might not match it, and reopen could then not
    // find the id that the editor left in FIDCliente.
    m_search.clear();
    reopen(editor.FIDCliente);
}

void TfrmClientAdmin::cmdEditClick()
{
    if (!dmData->VerifyAccess(qv::acct::AccessModify))
        return;
    const ClientRow *r = current();
    if (!r) {
        error(QStringLiteral("No hay clientes registrados en la base de datos."));
        return;
    }
    TfrmClientEditor editor(this);
    editor.Tag = 1;
    editor.FIDCliente = r->id;
    const int id = r->id;
    if (editor.exec() != QDialog::Accepted)
        return;
    // Here the search is kept. If the edited client no longer matches it, the first row is
    // selected instead.
    reopen(id);
}

void TfrmClientAdmin::cmdDeleteClick()
{
    if (!dmData->VerifyAccess(qv::acct::AccessDelete))
        return;
    const ClientRow *r = current();
    if (!r) {
        error(QStringLiteral("No hay clientes en la base de datos. "));
        return;
    }
    // The id is copied because r points into the model's rows, which the later reopen replaces.
    const int id = r->id;
    try {
        // The refusal is looked up before the confirmation, so the user is not asked about a
        // client that cannot be deleted. An empty text means that no objection was found.
        const QString refusal = qv::acct::deleteRefusal(dmData->dbQXV2(), id);
        if (!refusal.isEmpty()) {
            TSpanishDialog::MessageDlg(refusal, mtInformation, mbOK);
            return;
        }
    } catch (const qv::DbError &err) {
        error(qv::engineMessage(err, QStringLiteral("TfrmClientAdmin::cmdDeleteClick")));
        return;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar al cliente seleccionado?"),
                                   mtConfirmation, mbYes | mbNo)
        != mrYes)
        return;
    QString why;
    if (!qv::acct::deleteClientRow(*dmData, id, &why)) {
        error(qv::shownText(why, QStringLiteral("Eliminar cliente")));
        return;
    }
    // Reloads before the message, so the deleted client is already gone from the grid behind it.
    reopen(0);
    TSpanishDialog::MessageDlg(QStringLiteral("El cliente fue eliminado de la base de datos."), mtInformation, mbOK);
}

void TfrmClientAdmin::cmdRelacionadosClick()
{
    const ClientRow *r = current();
    if (!r) {
        error(QStringLiteral("No hay clientes registrados en la base de datos."));
        return;
    }
    TfrmAdminProductosRelacion list(this);
    // Both fields are set before exec(), since the dialog works on the client it is given when
    // shown. The name is trimmed because the model holds it as stored.
    list.FIDCliente = r->id;
    list.FStrCliente = r->name.trimmed();
    list.exec();
}

void TfrmClientAdmin::cmdSaldosClick()
{
    const ClientRow *r = current();
    if (!r) {
        error(QStringLiteral("No hay clientes registrados en la base de datos."));
        return;
    }
    // Opened for the current client with a default FTotal. The client list is not reloaded
    // afterwards.
    TfrmEditorsaldos balances(this);
    balances.Tag = 1;
    balances.FIDCliente = r->id;
    balances.FstrCliente = r->name.trimmed();
    balances.FTotal = qv::Currency();
    balances.exec();
}
