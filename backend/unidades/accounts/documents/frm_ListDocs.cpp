/*
 * Runs the window that lists the company's sales documents and, when Tag is 1, its electronic
 * invoices, and starts printing, cancellation, returns, payment or selection for the row in focus.
 * Each page has a memory table, a captioned model over it and the last query run. Filters build a
 * query, reload() runs it into the table, and the model's reset then hides the uncaptioned
 * columns. Actions read the focused row, ask a rule function for a refusal text, call the hook
 * that does the work and rerun the stored query with the focus on the same id. Tag must be set
 * before the window is shown, because showEvent() sets up the pages and loads today's documents
 * from it.
 */
#include "accounts/documents/frm_ListDocs.h"

#include "core/db/EngineError.h"
#include "accounts/documents/frm_docEgresosrelacionados.h"
#include "accounts/documents/SalesDocumentRows.h"
#include "accounts/documents/frm_filterconvert.h"
#include "accounts/documents/ui/DocumentWindows.h"
#include "accounts/ui/AccountWidgets.h"
#include "cancel/Cancelacion.h"
#include "cancel/frm_cancelacion.h"
#include "cfdi/ComplementoPago.h"
#include "core/db/MemoryTable.h"
#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/frm_confirmcancel.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/frm_splash.h"
#include "mail/CorreoCfdi.h"
#include "products/list/ListModel.h"
#include "sales/pickers/ui/PickerWidgets.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

using namespace qv::acct;
using qv::Currency;
using qv::ui::button;
using qv::ui::named;

namespace {

// Keys of the saved column layouts. showEvent() restores and done() saves under the same key, so
// changing one here drops the layouts users have stored.
const QString DocsLayout = QStringLiteral("frmMain\\views\\tvDocsConvert.View");
const QString BillsLayout = QStringLiteral("frmMain\\views\\tvBillConvert.View");

// Returns the dialog's result, which callers in void methods discard by writing return
// void(say(...)).
int say(const QString &text, TMsgDlgType type = mtWarning)
{
    return TSpanishDialog::MessageDlg(text, type, mbOK);
}

// Any answer other than Yes, closing the box included, counts as a refusal.
bool ask(const QString &text)
{
    return TSpanishDialog::MessageDlg(text, mtConfirmation, mbYes | mbNo) == mrYes;
}

using Captions = QList<std::pair<const char *, const char *>>;

// This list both heads the columns and decides which ones are visible: a field that is not listed
// gets hidden. ID, ID_CLASS, ID_STATUS and B_TIPOXML are left out, yet focused() still reads them
// from the table, so the query must keep returning them. Names are written in upper case because
// showCaptioned() compares them that way.
const Captions &docCaptions()
{
    static const Captions c = {{"CLASE_DOC", "Tipo"},        {"ESTATUS_DOC", "Estatus"},
                               {"FOLIO", "Folio"},           {"TIPO_PAGO", "Tipo de pago"},
                               {"RFC", "Rfc"},               {"CLIENTE", "Cliente"},
                               {"DOC_DATE", "Emisión"},      {"DOC_TIME", "Hora"},
                               {"DOC_PAYMENT", "F. Pago"},   {"AMOUNT_SUB", "SubTotal"},
                               {"AMOUNT_TAX", "Iva"},        {"AMOUNT_TOTAL", "Total"},
                               {"AMOUNT_PAYMENT", "Pagado"}, {"AMOUNT_SALDO", "Saldo por pagar"},
                               {"USUARIO", "Usuario"},       {"B_TIMBRADO", "Timbrado"},
                               {"APLICO_DESC", "Aplicó descuento"}, {"UID_FACTURA", "UID"},
                               {"TIPO_XML", "Tipo XML"},     {"FOLIO_FACTURA", "Folio Factura"},
                               {"DEVOLUCIONES", "Devoluciones"}, {"FOLIO_TMP", "Folio TMP"},
                               {"STRCUENTA", "Cuenta TMP"}};
    return c;
}

const Captions &billCaptions()
{
    static const Captions c = {{"NO_FOLIO", "Folio"},         {"DATE_", "Fecha"},
                               {"TIME_", "Hora"},             {"AMOUNT_SUB", "SubTotal"},
                               {"AMOUNT_TAX", "Iva"},         {"AMOUNT_TOTAL", "Total"},
                               {"ESTATUS", "Estatus"},        {"CLIENTE", "Cliente"},
                               {"USUARIO", "Usuario"},        {"FORMAPAGO", "Forma de pago"},
                               {"ESTATUS_PAGO", "Estatus de pago"}, {"MONTO_PAGADO", "Monto pagado"},
                               {"SALDO_PAGAR", "Saldo x pagar"}, {"STR_CLAVE_CANCEL", "Clv. Cancelar"},
                               {"STR_MSG_CANCEL", "Msg. Cancelar"}};
    return c;
}

// The columns a grid shows: those with a caption, and the invoice's UUID under its field name.
void showCaptioned(QTableView *view, qv::MemoryTable *rows, const Captions &captions, const char *also = nullptr)
{
    // Hidden state belongs to a column position, not to a field, so it is set both ways for each
    // column after a reset. A position hidden by an earlier query would otherwise stay hidden when
    // another field lands there.
    for (int c = 0; c < rows->columnCount(); ++c) {
        const QString field = rows->fields().value(c).toUpper();
        bool shown = also && field == QLatin1String(also);
        for (const auto &[name, caption] : captions)
            shown = shown || field == QLatin1String(name);
        view->setColumnHidden(c, !shown);
    }
}


} // namespace

TfrmListDocs::TfrmListDocs(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListDocs"));
    setWindowTitle(QStringLiteral("Lista de documentos"));
    // Without the system frame there is no title bar, so the window draws its own title and the
    // three window buttons below.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    m_docs = new qv::MemoryTable(this);
    m_bills = new qv::MemoryTable(this);
    m_docsModel = new qv::products::CaptionedList(m_docs, this);
    m_docsModel->setCaptions(docCaptions());
    m_billsModel = new qv::products::CaptionedList(m_bills, this);
    m_billsModel->setCaptions(billCaptions());

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Lista de documentos"));
    title->setStyleSheet(QStringLiteral("font-weight: bold"));
    top->addWidget(title);
    top->addStretch();
    cmdMin = button("cmdMin", QStringLiteral("Minimizar"));
    cmdMax = button("cmdMax", QStringLiteral("Maximizar"));
    cmdClose = button("cmdClose", QStringLiteral("Cerrar"));
    top->addWidget(cmdMin);
    top->addWidget(cmdMax);
    top->addWidget(cmdClose);
    root->addLayout(top);

    auto *actions = new QHBoxLayout;
    cmdFilter = button("cmdFilter", QStringLiteral("Filtrar"));
    cmdPrint = button("cmdPrint", QStringLiteral("Imprimir"));
    cmdCancel = button("cmdCancel", QStringLiteral("Cancelar"));
    cmdDevolucion = button("cmdDevolucion", QStringLiteral("Devolución"));
    cmdPagar = button("cmdPagar", QStringLiteral("Pagar"));
    cmdFolioTmp = button("cmdFolioTmp", QStringLiteral("Folio TMP"));
    for (QPushButton *b : {cmdFilter, cmdPrint, cmdCancel, cmdDevolucion, cmdPagar, cmdFolioTmp})
        actions->addWidget(b);
    actions->addStretch();
    root->addLayout(actions);

    pcDocs = named(new QTabWidget, "pcDocs");
    tsDocsIn = named(new QWidget, "tsDocsIn");
    auto *l0 = new QVBoxLayout(tsDocsIn);
    // The grid shows the captioned model, while the actions read m_docs by the same row number.
    // That works only while the model keeps the table's row order, so sorting or filtering in the
    // view would need an index mapping in focusedRow().
    tvDocsConvert = ui::rowGrid("tvDocsConvert", m_docsModel);
    tvDocsConvert->horizontalHeader()->setStretchLastSection(false);
    l0->addWidget(tvDocsConvert);
    lbFooter = named(new QLabel, "lbFooter");
    lbFooter->setAlignment(Qt::AlignRight);
    l0->addWidget(lbFooter);
    // The order of addTab() fixes the page numbers: 0 is documents and 1 is invoices.
    // onDocuments(), pageChanged() and showEvent() rely on it.
    pcDocs->addTab(tsDocsIn, QStringLiteral("Documentos varios "));
    tsBills = named(new QWidget, "tsBills");
    auto *l1 = new QVBoxLayout(tsBills);
    tvBillConvert = ui::rowGrid("tvBillConvert", m_billsModel);
    tvBillConvert->horizontalHeader()->setStretchLastSection(false);
    l1->addWidget(tvBillConvert);
    pcDocs->addTab(tsBills, QStringLiteral("Facturas electronicas "));
    root->addWidget(pcDocs, 1);

    pnSelect = named(new QWidget, "pnSelect");
    auto *sel = new QHBoxLayout(pnSelect);
    sel->setContentsMargins(0, 0, 0, 0);
    sel->addStretch();
    cmdSelect = button("cmdSelect", QStringLiteral("Seleccionar"));
    sel->addWidget(cmdSelect);
    root->addWidget(pnSelect);

    // Tied to the reset rather than to the query methods, so each way of refilling the table also
    // refreshes the visible columns and the footer.
    connect(m_docsModel, &QAbstractItemModel::modelReset, this, [this] {
        showCaptioned(tvDocsConvert, m_docs, docCaptions());
        updateFooter();
    });
    // UID has no caption for invoices, so it is named here to stay visible under its own field
    // name.
    connect(m_billsModel, &QAbstractItemModel::modelReset, this,
            [this] { showCaptioned(tvBillConvert, m_bills, billCaptions(), "UID"); });
    connect(pcDocs, &QTabWidget::currentChanged, this, &TfrmListDocs::pageChanged);
    connect(cmdFilter, &QPushButton::clicked, this, &TfrmListDocs::cmdFilterClick);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmListDocs::cmdPrintClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmListDocs::cmdCancelClick);
    connect(cmdDevolucion, &QPushButton::clicked, this, &TfrmListDocs::cmdDevolucionClick);
    connect(cmdPagar, &QPushButton::clicked, this, &TfrmListDocs::cmdPagarClick);
    connect(cmdFolioTmp, &QPushButton::clicked, this, &TfrmListDocs::tvDocsConvertFOLIO_TMPPropertiesButtonClick);
    connect(cmdSelect, &QPushButton::clicked, this, &TfrmListDocs::cmdSelectClick);
    // A double click stands for "Seleccionar" only where that panel is offered, so with Tag 1 it
    // does nothing. isHidden() tests the explicit hide made in showEvent().
    connect(tvDocsConvert, &QTableView::doubleClicked, this, [this] {
        if (!pnSelect->isHidden() && !cmdSelect->isHidden())
            cmdSelectClick();
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdMax, &QPushButton::clicked, this, [this] {
        if (!isMaximized())
            showMaximized();
    });
    // Only leaves the maximized state. In a window of normal size the button has no effect.
    connect(cmdMin, &QPushButton::clicked, this, [this] {
        if (isMaximized())
            showNormal();
    });
    // The member hides the function of the same name, hence the full qualification. Callers may
    // replace the member before a return is started.
    editReturn = qv::acct::editReturn;
    // A parent of 1920x1080 gives 1024x768, and one of 800x600 gives 800x600. Without a parent the
    // size is 1000x700.
    resize(parent ? parent->size().boundedTo(QSize(1024, 768)) : QSize(1000, 700));
}

TfrmListDocs::~TfrmListDocs() = default;

// Puts the window back to its starting state each time it is shown: empty tables, page 0 and
// today's documents. The invoice page stays empty until its filter is applied.
void TfrmListDocs::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    m_docs->clear();
    m_bills->clear();
    m_docsOpen = m_billsOpen = false;
    pcDocs->setTabVisible(1, Tag == 1);
    cmdPrint->setVisible(Tag == 1);
    pnSelect->setVisible(Tag != 1);
    // Payment is done by a hook, so the button is enabled only when one is installed.
    cmdPagar->setEnabled(bool(accountsSeams().creditPayment));
    qv::ui::restoreGridLayout(tvDocsConvert, DocsLayout);
    qv::ui::restoreGridLayout(tvBillConvert, BillsLayout);
    pcDocs->setCurrentIndex(0);
    // setCurrentIndex(0) emits no signal when page 0 is already current, so the button visibility
    // is set by a direct call.
    pageChanged(0);
    ConvertFilter today;
    // The same day at both ends of the range limits the first list to one day.
    today.byDate = true;
    today.from = today.to = QDate::currentDate();
    consultar_documentos(today);
}

// accept() and reject() both end here, so the layouts are saved however the window closes. The
// tables are emptied before the caller gets control back, which is why cmdSelectClick() copies
// what the caller needs into public fields first.
void TfrmListDocs::done(int r)
{
    qv::ui::saveGridLayout(tvDocsConvert, DocsLayout);
    qv::ui::saveGridLayout(tvBillConvert, BillsLayout);
    m_docs->clear();
    m_bills->clear();
    QDialog::done(r);
}

// Returns and payments apply to sales documents only. Cancellation is offered on both pages and
// picks its path in cmdCancelClick().
void TfrmListDocs::pageChanged(int page)
{
    cmdCancel->setVisible(true);
    cmdDevolucion->setVisible(page == 0);
    cmdPagar->setVisible(page == 0);
}

bool TfrmListDocs::onDocuments() const
{
    return pcDocs->currentIndex() == 0;
}

// Hands three facts to userScope(): bit 0 of the privileges, the permission to show all documents,
// and the user's id. A missing permissions module counts as not having that permission.
UserScope TfrmListDocs::scope() const
{
    return userScope((dmData->GetCurrentPrivileges() & 1) != 0,
                                        dmdataPermisos && dmdataPermisos->show_AllDocuments(), dmData->FIdUser);
}

// Runs a query into one of the two tables and moves the focus to the row whose ID is focusId. An
// empty statement or a database error leaves the table empty, so rows of an earlier query are not
// taken for the result of this one.
void TfrmListDocs::reload(QTableView *view, qv::MemoryTable *rows, const qv::SqlStatement &query, int focusId)
{
    if (query.sql.isEmpty()) {
        rows->clear();
        return;
    }
    try {
        // Documents go through readSalesDocuments(), which returns fields and rows ready to
        // insert. Invoices are copied straight from the query.
        if (rows == m_docs) {
            fillDocuments(query);
        } else {
            QSqlQuery q = qv::run(dmData->dbQXV2(), query.sql, query.values);
            rows->copyFrom(q);
        }
    } catch (const qv::DbError &err) {
        rows->clear();
        say(qv::engineMessage(err, QStringLiteral("TfrmListDocs::reload")), mtError);
        return;
    }
    // Row 0 is the fallback when the id is not found, for instance when a cancelled document no
    // longer meets the filter. Callers with no row to keep pass -1. With ids 7, 9, 12 and focusId
    // 9 the focus lands on row 1; with focusId 8 it lands on row 0.
    int at = 0;
    // Columns are found by name once: a search per row costs more than the row.
    const int id = rows->fieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->data(rows->index(r, id)).toInt() == focusId)
            at = r;
    if (rows->rowCount() > 0)
        view->setCurrentIndex(view->model()->index(at, 0));
}

void TfrmListDocs::fillDocuments(const qv::SqlStatement &query)
{
    // Read in full before the table is touched, so an exception leaves this method with m_docs
    // unchanged and reload() does the clearing.
    const ListedRows listed = readSalesDocuments(dmData->dbQXV2(), query);
    {
        // Announced one by one, each row would travel through the grid's model on its own: the rows
        // go in unannounced and the grid's model is reset once.
        const QSignalBlocker quiet(m_docs);
        m_docs->setFields(listed.fields);
        for (const QVariantList &row : listed.rows)
            m_docs->appendRow(row);
    }
    // Must stay outside the block above, where signals of m_docs are still held back. Without this
    // call the grid would not learn of the new rows.
    m_docsModel->setSourceModel(m_docs);
}

// Keeps the built statement, so later reloads repeat the same filter, Tag and user scope without
// asking again.
void TfrmListDocs::consultar_documentos(const ConvertFilter &f)
{
    m_docsQuery = documentListQuery(f, dmData->FIDCompany, Tag, scope());
    m_docsOpen = true;
    reload(tvDocsConvert, m_docs, m_docsQuery, -1);
}

void TfrmListDocs::consultar_facturas(const qv::SqlStatement &query)
{
    m_billsQuery = query;
    m_billsOpen = true;
    reload(tvBillConvert, m_bills, m_billsQuery, -1);
}

void TfrmListDocs::updateFooter()
{
    Currency total;
    const int amount = m_docs->fieldIndex(QStringLiteral("AMOUNT_TOTAL"));
    for (int r = 0; r < m_docs->rowCount(); ++r)
        total = total + Currency::fromVariant(m_docs->data(m_docs->index(r, amount)));
    lbFooter->setText(QStringLiteral("Documentos: %1   Total: %2").arg(m_docs->rowCount()).arg(ui::moneyText(total)));
}

// Gives -1 for an empty table and row 0 when the grid has no current cell, so with rows present
// there is always one to act on.
int TfrmListDocs::focusedRow(QTableView *view, qv::MemoryTable *rows) const
{
    if (rows->rowCount() == 0)
        return -1;
    const QModelIndex i = view->currentIndex();
    return i.isValid() ? i.row() : 0;
}

// On an empty list the result is a null QVariant, which toInt() turns into 0. Since 0 can also be
// a real value, callers test rowCount() themselves or pass that test to the rule function.
QVariant TfrmListDocs::focused(const char *field) const
{
    const int r = focusedRow(tvDocsConvert, m_docs);
    return r < 0 ? QVariant() : m_docs->value(r, QLatin1String(field));
}

QVariant TfrmListDocs::focusedBill(const char *field) const
{
    const int r = focusedRow(tvBillConvert, m_bills);
    return r < 0 ? QVariant() : m_bills->value(r, QLatin1String(field));
}

void TfrmListDocs::cmdFilterClick()
{
    if (onDocuments()) {
        TfrmFilterconvert f(this);
        if (f.exec() == QDialog::Accepted)
            consultar_documentos(f.filter());
        return;
    }
    qv::SqlStatement query;
    // Here ask is the invoice filter hook and hides the yes/no helper of the same name. The hook
    // fills query and returns true when it is to be run; otherwise the current list stays.
    const auto &ask = accountsSeams().askInvoiceFilter;
    if (ask && ask(this, scope(), query))
        consultar_facturas(query);
}

void TfrmListDocs::cmdPrintClick()
{
    const bool docsPage = onDocuments();
    if ((docsPage ? m_docs : m_bills)->rowCount() == 0) {
        say(QStringLiteral("No hay documentos en la vista actual. Por favor intente con otro \r\ncriterio de "
                           "búsqueda."),
            mtError);
        return;
    }
    if (docsPage) {
        // A template number of 0 means the document class has no printout here, and the click ends
        // without a message.
        if (const int report = listPrintTemplate(focused("ID_CLASS").toInt()))
            dmData->printDocument(focused("ID").toInt(), report);
        return;
    }
    qv::cfdi::billPrint(focusedBill("STR_RUTAPDF").toString());
}

void TfrmListDocs::cmdCancelClick()
{
    // A user without the cancel right can go on only if the confirmation window is accepted. This
    // comes before the page is looked at, so it covers documents and invoices alike.
    if (!dmData->user_cancelar()) {
        TfrmconfirmCancel confirm(this);
        confirm.Tag = 0;
        if (confirm.exec() != QDialog::Accepted)
            return;
    }
    if (onDocuments())
        cancelDocument();
    else
        cancelInvoice();
}

// Checks the rules, asks for confirmation, offers to put the goods back in stock, and then leaves
// the cancellation itself to the cancelSalesDocument hook. The list is reloaded whatever the
// outcome, before the message, so the user reads the result over current data.
void TfrmListDocs::cancelDocument()
{
    const QString refusal = cancelRefusal(m_docs->rowCount() == 0, focused("ID_STATUS").toInt(),
                                          focused("B_TIMBRADO").toInt());
    if (!refusal.isEmpty()) {
        say(refusal);
        return;
    }
    if (!ask(QStringLiteral("¿Está seguro de cancelar el registro seleccionado?")))
        return;
    // Taken from the row now, because the reload further down replaces the table's contents.
    const int id = focused("ID").toInt();
    const int c = focused("ID_CLASS").toInt();
    // Stays 1 when the flag cannot be read, so a failed read does not stop the cancellation and
    // offersRestock() decides as if the flag were set.
    int descontado = 1;
    try {
        descontado = qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select b_descontado from documents where id = ?"),
                                   {id});
    } catch (const qv::DbError &) {
    }
    const AccountsSeams &seams = accountsSeams();
    if (!seams.cancelSalesDocument)
        return;
    // The question appears only if the hook exists and says this class and flag allow restocking.
    // In the other cases restock is false and nothing is asked.
    const bool restock = seams.offersRestock && seams.offersRestock(c, descontado) &&
                         ask(QStringLiteral("¿Desea reintegrar los productos a inventario?"));
    const AccountsSeams::Cancelled out = seams.cancelSalesDocument(id, c, focused("FOLIO").toString(), restock);
    reload(tvDocsConvert, m_docs, m_docsQuery, id);
    switch (out) {
    case AccountsSeams::Cancelled::Yes: say(QStringLiteral("El documento fue cancelado."), mtInformation); break;
    case AccountsSeams::Cancelled::ChangedMeanwhile: say(qv::ChangedMeanwhileMessage); break;
    case AccountsSeams::Cancelled::Failed: say(QStringLiteral("No se pudo cancelar el documento."), mtError); break;
    }
}

// Goes from cheap checks on the row to database checks, then to the cancellation request. Payment
// complements block the invoice outright, while related egress documents open their own window
// instead.
void TfrmListDocs::cancelInvoice()
{
    if (m_bills->rowCount() == 0)
        return void(say(QString::fromUtf8(EmptyView)));
    if (focusedBill("EMAIL").toString().trimmed().isEmpty())
        return void(say(QStringLiteral("No se encontró un correo asociado al cliente.")));
    if (focusedBill("STATUS_FACTURA").toInt() == 2)
        return void(say(QStringLiteral("La factura se encuentra cancelada.")));
    const int id = focusedBill("ID").toInt();
    const QSqlDatabase db = dmData->dbQXV2();
    try {
        if (qv::cfdi::count_numerocomplemeto(db, id) >= 1)
            return void(say(QStringLiteral("No se puede cancelar una factura con uno o mas complementos de pago.")));
        // With related egress documents this click ends in their window, and the invoice itself is
        // not cancelled. The user has to press cancel again once they are dealt with. FTipo and
        // FID are set before exec() because that window loads its rows when shown.
        if (qv::cfdi::consultar_doc_egresos_relacionados(db, id, 0)) {
            TfrmdocEgresosrelacionados related(this);
            related.FTipo = 0;
            related.FID = id;
            related.exec();
            return;
        }
    } catch (const qv::DbError &err) {
        return void(say(qv::engineMessage(err, QStringLiteral("TfrmListDocs::cancelInvoice")), mtError));
    }
    if (!ask(QStringLiteral("¿Está seguro de cancelar el registro seleccionado?")))
        return;
    auto wait = std::make_unique<TfrmSplash>(this);
    wait->show();
    // The request below holds up the event loop, so pending events are handled here to get the
    // splash painted first.
    QCoreApplication::processEvents();
    const bool cancelled = qv::cfdi::ui::cancelarFactura(
        this, focusedBill("UID").toString(), id, focusedBill("EMAIL").toString(), 0, focusedBill("RFC").toString(),
        Currency::fromVariant(focusedBill("AMOUNT_TOTAL")).toString(2));
    // Runs only after a successful cancellation, since documents must not be detached from an
    // invoice that is still in force.
    if (cancelled)
        qv::cfdi::ui::cancelar_notas_to_Bill(this, id);
    // Done even when the request did not end cancelled, as it may still have changed the invoice's
    // stored state. The documents page is refreshed too, keeping its own focused row.
    reload(tvBillConvert, m_bills, m_billsQuery, id);
    if (m_docsOpen)
        reload(tvDocsConvert, m_docs, m_docsQuery, focused("ID").toInt());
    // Taken down before the closing message, so the splash does not stay on screen behind it.
    wait.reset();
    if (cancelled)
        say(QStringLiteral("El documento fue cancelado."), mtInformation);
}

void TfrmListDocs::cmdDevolucionClick()
{
    if (!onDocuments())
        return;
    const QString refusal =
        returnRefusal(m_docs->rowCount() == 0, focused("ID_CLASS").toInt(), focused("ID_STATUS").toInt());
    if (!refusal.isEmpty()) {
        // The refusal is a warning when a row exists and its class is below 2, and plain
        // information otherwise. Class 1 gives a warning; class 3 or an empty list gives
        // information.
        say(refusal, m_docs->rowCount() > 0 && focused("ID_CLASS").toInt() < 2 ? mtWarning : mtInformation);
        return;
    }
    const int id = focused("ID").toInt();
    // The list is reloaded only when the editor reports OK. Cancelling it leaves the grid as it
    // was but still reaches the clean-up below.
    if (editReturn && editReturn(this, focused("ID_STATUS").toInt(), id)) {
        reload(tvDocsConvert, m_docs, m_docsQuery, id);
        say(QStringLiteral("Operación finalizada con éxito."), mtInformation);
    }
    // Whatever the return did, the terminal's scratch lines go.
    dmData->executeScriptLocal({{QStringLiteral("delete from parts"), {}}, {QStringLiteral("delete from in_items"), {}}});
}

void TfrmListDocs::cmdPagarClick()
{
    if (!onDocuments())
        return;
    // A null B_TIPOXML is passed as 2, because toInt() would turn it into 0 and the rule could not
    // tell it from a stored 0.
    const QVariant tipoXml = focused("B_TIPOXML");
    const QString refusal = paymentRefusal(m_docs->rowCount() == 0, focused("ID_STATUS").toInt(),
                                           dmData->FBElectronicBills, tipoXml.isNull() ? 2 : tipoXml.toInt());
    if (!refusal.isEmpty()) {
        say(refusal);
        return;
    }
    const auto &pay = accountsSeams().creditPayment;
    const int id = focused("ID").toInt();
    // The hook gets two separate facts: whether the document is marked as stamped, and whether it
    // carries an invoice UID that is not blank. The list is reloaded only if it returns true.
    if (pay && pay(this, id, focused("B_TIMBRADO").toInt() == 1, !focused("UID_FACTURA").toString().trimmed().isEmpty()))
        reload(tvDocsConvert, m_docs, m_docsQuery, id);
}

// Copies the focused document into the public fields the caller reads after exec(). The copies
// must come before accept(), which leads to done() and empties the table. With no rows the window
// stays open and the fields keep their values.
void TfrmListDocs::cmdSelectClick()
{
    if (m_docs->rowCount() == 0)
        return;
    FnTypeDocPrev = focused("ID_CLASS").toInt();
    FID = focused("ID").toInt();
    FCID = focused("ID_CLIENT").toInt();
    FPMT = focused("ID_PMTMTD").toInt();
    FNO_CUENTA = focused("NO_CUENTA").toString();
    FIDStatus = focused("ID_STATUS").toInt();
    accept();
}

// Fetches the stored PDF of the focused document through the local data module, and reports it
// when none is found.
void TfrmListDocs::tvDocsConvertFOLIO_TMPPropertiesButtonClick()
{
    if (m_docs->rowCount() == 0)
        return;
    if (!dmDatalocal->downloadPdfBlob(focused("ID").toInt()))
        say(QStringLiteral("No se encontró archivo asociado."));
}
