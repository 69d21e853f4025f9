// The "Área de ventas" tab of the main window: the four document pages, their
// filter, the enabling of the actions, and the actions themselves. The rules
// live in main/documents; the handlers here read the focused row and call them.
#include "main/frm_main.h"

#include "cloud/CloudRequest.h"
#include "cloud/upload/Uploads.h"
#include "core/admin/AuditLog.h"
#include "core/db/DbValues.h"
#include "core/db/EngineError.h"
#include "core/db/MemoryTable.h"
#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/frm_confirmcancel.h"
#include "core/ui/frm_splash.h"
#include "main/documents/DocumentActions.h"
#include "main/documents/DocumentCancel.h"
#include "main/documents/DocumentLists.h"
#include "main/documents/DocumentSend.h"
#include "main/documents/frm_filter_docs.h"
#include "main/documents/frm_select_type_send.h"
#include "main/ribbon/InvoicingActions.h"
#include "main/ribbon/RibbonRules.h"
#include "main/seams/MainSeams.h"
#include "products/list/ListModel.h"
#include "sales/checkout/InstalmentPlan.h"
#include "sales/checkout/frm_corridapagos.h"
#include "sales/editor/frm_document_editor.h"

#include "cancel/Cancelacion.h"
#include "cancel/frm_cancelacion.h"
#include "cfdi/ComplementoPago.h"
#include "cfdi/NotasFactura.h"
#include "mail/CorreoCfdi.h"
#include "printout/CfdiPrintout.h"
#include "records/ElectronicRecords.h"
#include "tools/frm_archivos_cfdi.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace qv::mainwin;
using namespace qv::mainwin::docs;

namespace {

const QString kEmptyList = QStringLiteral("La vista actual no contiene documentos. Por favor aplique un criterio \r\n"
                                          "distinto para filtrarlos e intente de nuevo. ");
const QString kNoEmail = QStringLiteral("No se encontró un correo asociado al cliente.");

// Returns the dialog's result so that it can stand inside an expression. Handlers use it as
// "return void(say(...))" to leave a void method with a message, and as "return say(...), false"
// to leave a bool one, where the comma operator drops the dialog result and returns false.
int say(const QString &text, TMsgDlgType type = mtWarning)
{
    return TSpanishDialog::MessageDlg(text, type, mbOK);
}

bool ask(const QString &text)
{
    // Any result other than mrYes counts as a refusal, so a dialog closed without choosing does
    // not let the action go on.
    return TSpanishDialog::MessageDlg(text, mtConfirmation, mbYes | mbNo) == mrYes;
}

QTableView *docGrid(const char *name, QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setObjectName(QLatin1String(name));
    // Single row selection fits the way the handlers work: they act on one focused row taken from
    // currentIndex(), and never walk through a selection. The cells are read-only, because changes
    // go through the actions and the lists are then queried again.
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return v;
}

using Captions = QList<std::pair<const char *, const char *>>;

const Captions &salesCaptions()
{
    // Pairs a field name of the query with the heading the user reads. The table is built once, on
    // the first call. Some of these fields are also read by name in the handlers, such as FOLIO,
    // EMAIL and AMOUNT_SALDO, so a field renamed in the query has to be renamed here and there.
    static const Captions c = {{"ID", "Identificador"},
                               {"CLASE_DOC", "Tipo"},
                               {"ESTATUS_DOC", "Estatus"},
                               {"FOLIO", "Folio"},
                               {"TIPO_PAGO", "Tipo de pago"},
                               {"CLIENTE", "Cliente"},
                               {"DOC_DATE", "Emisión"},
                               {"DOC_TIME", "Hora"},
                               {"DOC_PAYMENT", "F. Pago"},
                               {"AMOUNT_SUB", "Subtotal"},
                               {"AMOUNT_TAX", "IVA"},
                               {"AMOUNT_TOTAL", "Total"},
                               {"AMOUNT_PAYMENT", "Pagado"},
                               {"AMOUNT_SALDO", "Saldo"},
                               {"USUARIO", "Usuario"},
                               {"SERIE", "Serie Vehículo "},
                               {"PLACA", "Placa Vehículo "},
                               {"MARCA", "Marca Vehículo"},
                               {"MODELO", "Modelo Vehículo"},
                               {"COLOR", "Color Vehículo"},
                               {"MECANICO", "Mecánico"},
                               {"B_TIMBRADO", "Timbrado"},
                               {"APLICO_DESC", "Aplicó descuento"},
                               {"EMAIL", "Correo"},
                               {"NOTAS_", "Notas"},
                               {"UID_FACTURA", "UID"},
                               {"TIPO_COMPROBANTE", "Tipo comprobante"},
                               {"TIPO_XML", "Tipo XML"},
                               {"FOLIO_FACTURA", "Folio Factura"},
                               {"FOLIO_TMP", "Folio origen (tmp)"},
                               {"DEVOLUCIONES", "Devoluciones"},
                               {"METODO_PAGO", "Método de pago"},
                               {"STRCUENTA", "Cuenta TMP"}};
    return c;
}

// Keys and switches of the rows that the grids do not show.
const QStringList &hiddenDocFields()
{
    // The names must be in upper case, because the column name is converted with toUpper() before
    // it is looked up here. One list serves all the grids, so a name added here disappears from
    // each of them. Hiding affects the view alone: focusedDocValue still reads ID_CLASS, ID_STATUS
    // or ST_DEV from the table behind it.
    static const QStringList h = {"ID_CLASS", "ID_STATUS",  "ID_CLIENT",      "ID_PMTMTD",      "T_FOLIO",
                                  "ST_DEV",   "ID_FACTURA", "B_TIPOXML",      "STATUS_FACTURA", "ST_CANCELADO",
                                  "ID_DOC",   "ID_PAYMENT", "ID_PAGO_GLOBAL", "STATUS",         "ID_BILL",
                                  "NO_CUENTA"};
    return h;
}

// Runs `shown` each time the watched widget is shown.
class DocPagesShown : public QObject
{
public:
    // The watched widget becomes the parent, so this object is deleted with it and the caller can
    // create it without keeping a pointer.
    DocPagesShown(QWidget *watched, std::function<void()> shown) : QObject(watched), m_shown(std::move(shown))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The event is observed and then passed on: returning false lets the widget handle its own
        // Show event as usual.
        if (event->type() == QEvent::Show)
            m_shown();
        return false;
    }

private:
    std::function<void()> m_shown;
};

// The amounts of the lists, shown in the money format of the rest of the program.
const QStringList &moneyDocFields()
{
    // As with the hidden fields, one list covers the different pages: sales and invoices use
    // AMOUNT_ names, expenses use AMNT_ names, and the lines and receipts have their own. A field
    // missing here is shown without the money format.
    static const QStringList m = {"AMOUNT_SUB", "AMOUNT_TAX", "AMOUNT_TOTAL", "AMOUNT_PAYMENT", "AMOUNT_SALDO",
                                  "AMNT_SUB",   "AMNT_TAX",   "AMNT_TOTAL",   "AMOUNT",         "MONTO",
                                  "MONTO_PAGADO", "SALDO_PAGAR", "PRICE",     "TAX",            "TOTAL"};
    return m;
}

} // namespace

// ---- The pages --------------------------------------------------------------------------------------

void TfrmMain::buildDocumentPages(QWidget *area)
{
    // Builds the four pages and wires them up. The handlers compare currentIndex() with SalesPage,
    // ExpensePage, ElectronicPage and ReceiptPage, so the order of the addTab calls below must
    // stay in step with those constants. The same holds for the two inner tabs of tsFacturacion
    // and InvoicesInner and ComplementsInner.
    pcDocs = new QTabWidget(area);
    pcDocs->setObjectName(QStringLiteral("pcDocs"));
    // Creates the table and the captioned model of one list and records them with the view in
    // m_docLists, where all the later code finds them. It has to run before anything that reads
    // that entry or the view's selectionModel(), since setModel gives the view a new selection
    // model.
    const auto list = [this](DocList id, QTableView *view, const Captions &captions) {
        auto *rows = new qv::MemoryTable(this);
        auto *model = new qv::products::CaptionedList(rows, this);
        model->setCaptions(captions);
        model->setMoneyFields(moneyDocFields());
        m_docLists[id].rows = rows;
        m_docLists[id].view = view;
        m_docLists[id].model = model;
        view->setModel(model);
        // The columns are known only after a query has filled the table, and another query can
        // bring others, so the hiding is done again after each reset instead of once here.
        connect(model, &QAbstractItemModel::modelReset, view, [view, rows] {
            for (int c = 0; c < rows->columnCount(); ++c)
                view->setColumnHidden(c, hiddenDocFields().contains(rows->fields().value(c).toUpper()));
        });
        return model;
    };
    // A detail grid shows the lines of the master's focused row.
    const auto detail = [this, list](DocList master, DocList id, QTableView *view, const char *key,
                                     const Captions &captions) {
        // The view first gets the captioned model from the list lambda and then the proxy over it.
        // The model kept in m_docLists stays the unfiltered one, so rows of a detail view are
        // proxy rows and do not match the row numbers of its MemoryTable.
        QAbstractItemModel *source = list(id, view, captions);
        auto *proxy = new QSortFilterProxyModel(this);
        proxy->setSourceModel(source);
        view->setModel(proxy);
        qv::MemoryTable *rows = m_docLists[id].rows;
        const QString keyField = QLatin1String(key);
        // The position of the key field depends on the query's columns, so it is looked up again
        // each time the detail table is refilled.
        connect(source, &QAbstractItemModel::modelReset, proxy,
                [proxy, rows, keyField] { proxy->setFilterKeyColumn(rows->fieldIndex(keyField)); });
        QTableView *masterView = m_docLists[master].view;
        // Connects to the selection model the master view has at this moment. The master must
        // therefore already have been through the list lambda, and its model must not be replaced
        // afterwards, or the detail would stop following it.
        connect(masterView->selectionModel(), &QItemSelectionModel::currentRowChanged, proxy, [this, master, proxy] {
            const QVariant id = focusedDocValue(master, "ID");
            // The anchors force a whole match: with ID 12 focused the pattern is "^12$", which
            // leaves out the lines of 112 and 120. When the master has no rows the ID is an
            // invalid variant, and "^$" then hides the lines that carry a key.
            proxy->setFilterRegularExpression(id.isValid() ? QStringLiteral("^%1$").arg(id.toInt())
                                                           : QStringLiteral("^$"));
        });
    };
    const auto buttons = [this](QWidget *page, const QList<std::pair<const char *, const char *>> &items,
                                const QMap<QString, void (TfrmMain::*)()> &handlers) {
        // Makes the vertical button bar of a page. The object name of each action ties everything
        // together: it selects the handler, and it is the key under which the action is entered in
        // m_tabOf and m_actions.
        auto *bar = new QToolBar(page);
        bar->setOrientation(Qt::Vertical);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (const auto &[name, caption] : items) {
            auto *a = new QAction(QString::fromUtf8(caption), bar);
            a->setObjectName(QLatin1String(name));
            m_tabOf.insert(a->objectName(), QStringLiteral("tabDocumentos"));
            // A name without an entry in the map yields a null member pointer, so its button is
            // added to the bar but does nothing when clicked. The loop variables end with each
            // turn, which is why the lambda takes the handler and a copy of the name.
            if (auto h = handlers.value(a->objectName()))
                connect(a, &QAction::triggered, this, [this, h, name = a->objectName()] {
                    // Both checks are made at every click and not while the bar is built, so a
                    // change of privileges or of the invoicing state counts at once. The handler
                    // runs only if both let it through.
                    if (mayRun(name) && !invoicingRefused(name))
                        (this->*h)();
                });
            bar->addAction(a);
            m_actions.insert(a->objectName(), a);
        }
        return bar;
    };

    // 0: sales documents beside their buttons.
    auto *tsDocsIn = new QWidget(pcDocs);
    tsDocsIn->setObjectName(QStringLiteral("tsDocsIn"));
    auto *l0 = new QHBoxLayout(tsDocsIn);
    QTableView *tvDocs = docGrid("tvDocs", tsDocsIn);
    l0->addWidget(tvDocs, 1);
    list(sqlQryDocs, tvDocs, salesCaptions());
    l0->addWidget(buttons(tsDocsIn,
                          {{"cmdAddpago", "&Agregar Pago"},
                           {"cmdPagos", "&Aplicar pagos"},
                           {"cmdConsultar", "&Consultar"},
                           {"cmdDocToBills", "&Timbrar"},
                           {"cmdDocToNote", "&Convertir a nota"},
                           {"lblDocRet", "&Devolución"},
                           {"cmdAplicarDev", "&Aplicar"}},
                          {{"cmdAddpago", &TfrmMain::cmdAddpagoClick},
                           {"cmdPagos", &TfrmMain::cmdPagosClick},
                           {"cmdConsultar", &TfrmMain::cmdConsultarClick},
                           {"cmdDocToBills", &TfrmMain::cmdDocToBillsClick},
                           {"cmdDocToNote", &TfrmMain::cmdDocToNoteClick},
                           {"lblDocRet", &TfrmMain::lblDocRetClick},
                           {"cmdAplicarDev", &TfrmMain::cmdAplicarDevClick}}));
    pcDocs->addTab(tsDocsIn, QStringLiteral("Documentos de venta"));

    // 1: expenses with their lines.
    auto *tsDocsOut = new QWidget(pcDocs);
    tsDocsOut->setObjectName(QStringLiteral("tsDocsOut"));
    auto *l1 = new QVBoxLayout(tsDocsOut);
    auto *split1 = new QSplitter(Qt::Vertical, tsDocsOut);
    QTableView *tvDocsOut = docGrid("tvDocsOut", split1);
    QTableView *tvDocsOutDetail = docGrid("tvDocsOutDetail", split1);
    split1->addWidget(tvDocsOut);
    split1->addWidget(tvDocsOutDetail);
    l1->addWidget(split1);
    list(sqlDocsOut, tvDocsOut,
         {{"ID", "Identificador"},
          {"ESTATUS", "Estatus"},
          {"METODO_PAGO", "Forma de pago"},
          {"DOCUMENTO", "Documento"},
          {"BILL_NO", "No. documento"},
          {"AMNT_SUB", "Subtotal"},
          {"AMNT_TAX", "IVA"},
          {"AMNT_TOTAL", "Total"},
          {"NOTES", "Notas"},
          {"DOC_DATE", "Fecha"}});
    detail(sqlDocsOut, sqlDocsOutDetail, tvDocsOutDetail, "ID_DOC",
           {{"CONCEPTO", "Concepto"}, {"NOTES_", "Notas"}, {"AMOUNT", "Importe"}});
    pcDocs->addTab(tsDocsOut, QStringLiteral("Gastos/Egresos "));

    // 2: electronic documents, invoices and complements, beside their buttons.
    auto *tsBill = new QWidget(pcDocs);
    tsBill->setObjectName(QStringLiteral("tsBill"));
    auto *l2 = new QHBoxLayout(tsBill);
    tsFacturacion = new QTabWidget(tsBill);
    tsFacturacion->setObjectName(QStringLiteral("tsFacturacion"));
    auto *tsBills = new QWidget(tsFacturacion);
    tsBills->setObjectName(QStringLiteral("tsBills"));
    auto *lb = new QVBoxLayout(tsBills);
    auto *split2 = new QSplitter(Qt::Vertical, tsBills);
    QTableView *tvBill = docGrid("tvBill", split2);
    QTableView *tvBillDetail = docGrid("tvBillDetail", split2);
    split2->addWidget(tvBill);
    split2->addWidget(tvBillDetail);
    lb->addWidget(split2);
    // The model is kept here because the row colours are set on it below, once its table can be
    // fetched from m_docLists.
    auto *bills = list(sqlFacturas, tvBill,
                       {{"NO_FOLIO", "Folio"},
                        {"UID", "UUID"},
                        {"ESTATUS", "Estatus"},
                        {"CLIENTE", "Cliente"},
                        {"RFC", "RFC"},
                        {"AMOUNT_SUB", "Subtotal"},
                        {"AMOUNT_TAX", "IVA"},
                        {"AMOUNT_TOTAL", "Total"},
                        {"ESTATUS_PAGO", "Estatus pago"},
                        {"MONTO_PAGADO", "Pagado"},
                        {"SALDO_PAGAR", "Saldo"},
                        {"DATE_", "Fecha"},
                        {"TIME_", "Hora"},
                        {"USUARIO", "Usuario"},
                        {"TIPO", "Tipo"}});
    qv::MemoryTable *billRows = m_docLists[sqlFacturas].rows;
    // The colour depends on STATUS_FACTURA, a column the grid hides but the table still holds. The
    // model's row number can be used on the table directly since no proxy stands between them.
    // Returning nullopt leaves the row in its normal colours.
    bills->rowColours = [billRows](int row) -> std::optional<std::pair<QColor, QColor>> {
        if (const auto c = invoiceRowColour(billRows->value(row, QStringLiteral("STATUS_FACTURA"))))
            return std::pair{c->background, c->text};
        return std::nullopt;
    };
    // The invoice must be listed first, as it is above: the detail takes the master's view and
    // selection model from m_docLists. ID_BILL is the field of the lines that holds the ID of
    // their invoice.
    detail(sqlFacturas, sqlFacturasItems, tvBillDetail, "ID_BILL",
           {{"QTY", "Cantidad"},
            {"UNIDAD", "Unidad"},
            {"CODE", "Código"},
            {"CODE_EX", "Código proveedor"},
            {"BARCODE", "Código de barras"},
            {"CONCEPTO", "Concepto"},
            {"PRICE", "Precio"},
            {"TAX", "IVA"},
            {"TOTAL", "Total"}});
    tsFacturacion->addTab(tsBills, QStringLiteral("Lista de facturas"));
    auto *tsComplementos = new QWidget(tsFacturacion);
    tsComplementos->setObjectName(QStringLiteral("tsComplementos"));
    auto *lc = new QVBoxLayout(tsComplementos);
    QTableView *tvListComple = docGrid("tvListComple", tsComplementos);
    lc->addWidget(tvListComple);
    auto *complements = list(sqlComplementos, tvListComple,
                             {{"NO_DOC", "Folio"},
                              {"FORMA_PAGO", "Forma de pago"},
                              {"UID_COMPLEMENTO", "UUID"},
                              {"FECHA_PAGO", "Fecha de pago"},
                              {"HORA_PAGO", "Hora de pago"},
                              {"FECHA_EMISION", "Fecha de emisión"},
                              {"HORA_EMISION", "Hora de emisión"},
                              {"NO_LETRA", "Parcialidad"},
                              {"CLIENTE", "Cliente"},
                              {"ESTATUS", "Estatus"},
                              {"AMOUNT", "Monto"},
                              {"UUID_SUSTITUIDO", "UUID sustituido"}});
    qv::MemoryTable *compleRows = m_docLists[sqlComplementos].rows;
    // Works as for the invoices, but the hidden column that decides is ST_CANCELADO. The
    // complements have no grid of lines, so there is no detail call for them.
    complements->rowColours = [compleRows](int row) -> std::optional<std::pair<QColor, QColor>> {
        if (const auto c = complementRowColour(compleRows->value(row, QStringLiteral("ST_CANCELADO"))))
            return std::pair{c->background, c->text};
        return std::nullopt;
    };
    tsFacturacion->addTab(tsComplementos, QStringLiteral("Complementos de pago"));
    l2->addWidget(tsFacturacion, 1);
    l2->addWidget(buttons(tsBill,
                          {{"cmdPaymnet", "&Complementos"},
                           {"cmdNoteC", "&Nota de crédito"},
                           {"cmdSaveBills", "&Mover archivos"},
                           {"cmdRBill", "Regenerar PDF"},
                           {"cmdCartaporte", "&CFDI Traslado"}},
                          {{"cmdPaymnet", &TfrmMain::cmdPaymnetClick},
                           {"cmdNoteC", &TfrmMain::cmdNoteCClick},
                           {"cmdSaveBills", &TfrmMain::cmdSaveBillsClick},
                           {"cmdRBill", &TfrmMain::cmdRBillClick},
                           {"cmdCartaporte", &TfrmMain::cmdCartaporteClick}}));
    pcDocs->addTab(tsBill, QStringLiteral("Facturas electronicas"));

    // 3: payment receipts.
    auto *cxTabSheet2 = new QWidget(pcDocs);
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    auto *l3 = new QVBoxLayout(cxTabSheet2);
    QTableView *tvTickets = docGrid("tvTickets", cxTabSheet2);
    l3->addWidget(tvTickets);
    list(sqlTickets, tvTickets,
         {{"ID", "Identificador"},
          {"FOLIO", "Folio"},
          {"CLIENTE", "Cliente"},
          {"MONTO", "Monto"},
          {"FECHA", "Fecha"},
          {"HORA", "Hora"},
          {"USUARIO", "Usuario"},
          {"TIPO", "Tipo"},
          {"ESTATUS", "Estatus"},
          {"TIPOPAGO", "Tipo de pago"},
          {"FORMA_PAGO", "Forma de pago"},
          {"NO_LETRA", "Parcialidad"},
          {"AMOUNT_TOTAL", "Total documento"}});
    pcDocs->addTab(cxTabSheet2, QStringLiteral("Recibos (Ventas y abonos)"));

    // Connected only after all the pages exist, because adding the first tab to an empty
    // QTabWidget already emits currentChanged. Slots run in the order they were connected, so the
    // actions are enabled for the new page first and openToday fills its list afterwards.
    connect(pcDocs, &QTabWidget::currentChanged, this, &TfrmMain::pcDocsChange);
    // A page nobody has filtered yet opens on today, as its filter starts: an empty
    // list until "Filtrar" looked like a shop without sales.
    const auto openToday = [this](int page) {
        // Without an open database the page is left as it was and its open flag stays false, so
        // the next show or change of page tries again.
        if (!dmData || !dmData->dbQXV2().isOpen())
            return;
        const QDate today = QDate::currentDate();
        // The open flag, and not the number of rows, decides. A list the user has filtered is kept
        // when coming back to the page, even if it is empty, while one whose query failed is tried
        // again. The electronic page has no branch here, so its lists stay closed until the user
        // filters them.
        if (page == SalesPage && !m_docLists[sqlQryDocs].open) {
            qv::mainwin::docs::SalesFilter f;
            f.byDate = true;
            f.from = f.to = today;
            openDocumentList(sqlQryDocs, salesDocumentsQuery(f, dmData->FIDCompany, documentScope()));
            // Called explicitly because an empty result moves no focus and so emits no signal, and
            // the row actions would keep the state of an earlier moment.
            tvDocsFocusedRecordChanged();
        } else if (page == ExpensePage && !m_docLists[sqlDocsOut].open) {
            openDocumentList(sqlDocsOut, expensesQuery(today, today, dmData->FIDCompany, documentScope()));
            openDocumentDetail(sqlDocsOut, sqlDocsOutDetail, &expenseDetailQuery);
        } else if (page == ReceiptPage && !m_docLists[sqlTickets].open) {
            openDocumentList(sqlTickets, receiptsQuery(today, today, documentScope()));
        }
    };
    connect(pcDocs, &QTabWidget::currentChanged, this, openToday);
    // The tab widget does not emit currentChanged for a page that is already current when the
    // window appears, so the first page is opened from the Show event instead.
    new DocPagesShown(pcDocs, [this, openToday] { openToday(pcDocs->currentIndex()); });
    for (DocList id : {sqlQryDocs, sqlComplementos})
        connect(m_docLists[id].view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TfrmMain::tvDocsFocusedRecordChanged);
    // A double click on the temporary folio downloads its PDF. On any other column, and throughout
    // the complements grid, it stands for the cmdInfodetail action, and only while that action is
    // enabled. The column can be compared with fieldIndex because these two views show their table
    // without a proxy.
    for (QTableView *v : {tvDocs, tvListComple})
        connect(v, &QAbstractItemView::doubleClicked, this, [this, v](const QModelIndex &index) {
            // "Folio origen (tmp)" carries the button of the account's PDF.
            if (v == m_docLists[sqlQryDocs].view &&
                index.column() == m_docLists[sqlQryDocs].rows->fieldIndex(QStringLiteral("FOLIO_TMP")))
                return tvDocsFOLIO_TMPPropertiesButtonClick();
            if (QAction *a = action(QStringLiteral("cmdInfodetail")); a && a->isEnabled())
                a->trigger();
        });
}

qv::MemoryTable *TfrmMain::documentRows(DocList id) const
{
    return m_docLists[id].rows;
}

bool TfrmMain::documentListOpen(DocList id) const
{
    // Open means that the last query succeeded. The list may still have no rows, so this does not
    // replace a focusedDocRow check.
    return m_docLists[id].open;
}

UserScope TfrmMain::documentScope() const
{
    // Gathers what limits the rows a user may list, and goes into the query of each master list.
    // If dmdataPermisos does not exist, the permission to see all documents counts as not given.
    // dmData is read without a check, so it must exist by now.
    return userScope(HasPrivilege(1), dmdataPermisos && dmdataPermisos->show_AllDocuments(), dmData->FIdUser);
}

bool TfrmMain::openDocumentList(DocList id, const qv::SqlStatement &query)
{
    // Runs the query and replaces the rows of the list. The statement is stored first so that
    // reopenDocumentList can repeat it with the same filter after an action. It returns false when
    // the database reports an error, and the user has already been told by then.
    DocumentList &l = m_docLists[id];
    l.query = query;
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), query.sql, query.values);
        l.rows->copyFrom(q);
        l.open = true;
    } catch (const qv::DbError &e) {
        // The old rows are dropped, as they would otherwise look like the result of the new
        // filter. With open set to false, reopenDocumentList leaves the list alone until a query
        // succeeds.
        l.rows->clear();
        l.open = false;
        TdmData::Bitacora(QStringLiteral("Lista de documentos: ") + QString::fromUtf8(e.what()));
        say(qv::engineMessage(e, QStringLiteral("TfrmMain::openDocumentList")), mtError);
        return false;
    }
    // Focus goes to the first row, which also fires currentRowChanged for the detail filter and
    // the row actions. The index comes from the view's own model, which for a detail list is the
    // proxy.
    if (l.rows->rowCount() > 0)
        l.view->setCurrentIndex(l.view->model()->index(0, 0));
    return true;
}

void TfrmMain::closeDocumentList(DocList id)
{
    // Clears the rows as well as the flag: focusedDocRow looks only at the rows, and
    // reopenDocumentList only at the flag.
    m_docLists[id].rows->clear();
    m_docLists[id].open = false;
}

// One query brings the lines of every listed master row; the grid shows the focused row's.
void TfrmMain::openDocumentDetail(DocList master, DocList detail, qv::SqlStatement (*query)(int, int))
{
    // Must run after the master has been filled, since it takes the IDs of its first and last rows
    // as bounds. For listed IDs 40, 41 and 45 the call is query(40, 45). The two cover the whole
    // list only if the master comes ordered by ID. Lines of an unlisted ID in between stay hidden,
    // as no focused row matches them.
    const qv::MemoryTable *rows = m_docLists[master].rows;
    // An empty master has no bounds to give, and a failed master query leaves it empty too, so in
    // both cases the lines of the previous filter are removed.
    if (rows->rowCount() == 0) {
        closeDocumentList(detail);
        return;
    }
    openDocumentList(detail, query(rows->value(0, QStringLiteral("ID")).toInt(),
                                   rows->value(rows->rowCount() - 1, QStringLiteral("ID")).toInt()));
    // The detail filter follows the master's focus.
    const QModelIndex current = m_docLists[master].view->currentIndex();
    // Setting the same index again would emit nothing. Clearing it first makes the second call a
    // real change, so the proxy computes its pattern from the focused ID once more, now over the
    // new lines. Without a valid index the first master row is used.
    m_docLists[master].view->setCurrentIndex({});
    m_docLists[master].view->setCurrentIndex(current.isValid() ? current : m_docLists[master].model->index(0, 0));
}

void TfrmMain::reopenDocumentList(DocList id, int focusId)
{
    // Repeats the stored query and puts the focus back on the row whose ID is focusId. A list that
    // is not open is ignored, so handlers may call this for lists the user never filled. It does
    // not refresh the detail lines; a caller that changes them has to call openDocumentDetail as
    // well.
    DocumentList &l = m_docLists[id];
    if (!l.open)
        return;
    // openDocumentList has left the focus on the first row. It stays there for a negative focusId,
    // and also when the ID no longer appears, for instance because the changed document has
    // dropped out of the filter.
    if (!openDocumentList(id, l.query) || focusId < 0)
        return;
    for (int r = 0; r < l.rows->rowCount(); ++r)
        if (l.rows->value(r, QStringLiteral("ID")).toInt() == focusId) {
            l.view->setCurrentIndex(l.view->model()->index(r, 0));
            break;
        }
}

int TfrmMain::focusedDocRow(DocList id) const
{
    // Gives the row in the table, or -1 for a list that is empty or not built yet. With rows but
    // no current index it answers 0, so the first row counts as focused. The view's row is used as
    // the table's row, which is right only for the master lists; a detail view sits on a proxy.
    const DocumentList &l = m_docLists[id];
    if (!l.rows || l.rows->rowCount() == 0)
        return -1;
    const QModelIndex i = l.view->currentIndex();
    return i.isValid() ? i.row() : 0;
}

QVariant TfrmMain::focusedDocValue(DocList id, const char *field) const
{
    // On an empty list the result is an invalid variant, which focusedDocInt turns into 0. Since 0
    // is also a real class and a real status, a handler has to ask focusedDocRow first if it must
    // tell an empty list from such a document.
    const int row = focusedDocRow(id);
    return row < 0 ? QVariant() : m_docLists[id].rows->value(row, QLatin1String(field));
}

int TfrmMain::focusedDocInt(DocList id, const char *field) const
{
    return focusedDocValue(id, field).toInt();
}

QString TfrmMain::focusedDocText(DocList id, const char *field) const
{
    return qv::dbText(focusedDocValue(id, field));
}

TfrmMain::DocList TfrmMain::electronicList() const
{
    return tsFacturacion->currentIndex() == ComplementsInner ? sqlComplementos : sqlFacturas;
}

// ---- Filter and enabling --------------------------------------------------------------------------

void TfrmMain::cmdFilterClick()
{
    // Shows the filter dialog that belongs to the current page and fills its list. Cancelling the
    // dialog returns before any query, so the present list and its stored statement stay as they
    // are.
    TdmData &dm = *dmData;
    switch (pcDocs->currentIndex()) {
    case SalesPage: {
        TfrmFilterDocIn f(this);
        if (f.exec() != QDialog::Accepted)
            return;
        openDocumentList(sqlQryDocs, salesDocumentsQuery(f.filter(), dm.FIDCompany, documentScope()));
        tvDocsFocusedRecordChanged();
        break;
    }
    case ExpensePage: {
        TfrmFilterDocs f(this);
        if (f.exec() != QDialog::Accepted)
            return;
        openDocumentList(sqlDocsOut,
                         expensesQuery(f.dtDate1->date(), f.dtDate2->date(), dm.FIDCompany, documentScope()));
        // Done even if the master query failed: its table is then empty, and this call clears the
        // lines too.
        openDocumentDetail(sqlDocsOut, sqlDocsOutDetail, &expenseDetailQuery);
        break;
    }
    case ElectronicPage: {
        TfrmfilterBill f(this);
        if (f.exec() != QDialog::Accepted)
            return;
        // Both inner tabs share the same dialog; the tab showing decides which query receives its
        // filter. Only the invoices have lines to load afterwards.
        if (tsFacturacion->currentIndex() == InvoicesInner) {
            openDocumentList(sqlFacturas, invoicesQuery(f.filter(), documentScope()));
            openDocumentDetail(sqlFacturas, sqlFacturasItems, &invoiceItemsQuery);
        } else {
            openDocumentList(sqlComplementos, complementsQuery(f.filter(), documentScope()));
        }
        break;
    }
    case ReceiptPage: {
        TfrmFilterDocs f(this);
        if (f.exec() != QDialog::Accepted)
            return;
        openDocumentList(sqlTickets, receiptsQuery(f.dtDate1->date(), f.dtDate2->date(), documentScope()));
        break;
    }
    default:
        break;
    }
}

// "Exportar" of the sales area: the list of the page showing as the user sees it, as the other lists export.
void TfrmMain::dxBarLargeButton6Click()
{
    // The sales list is the starting value, so SalesPage needs no case of its own. Only master
    // lists are exported; the lines shown under expenses or invoices are not part of it.
    DocList list = sqlQryDocs;
    switch (pcDocs->currentIndex()) {
    case ExpensePage:
        list = sqlDocsOut;
        break;
    case ElectronicPage:
        list = electronicList();
        break;
    case ReceiptPage:
        list = sqlTickets;
        break;
    default:
        break;
    }
    exportShownColumns(m_docLists[list].view);
}

void TfrmMain::pcDocsChange(int index)
{
    EnableDocumentActions(index);
}

bool TfrmMain::documentWindowAvailable(const QString &name, int page) const
{
    // The windows are callables that may or may not have been set, and an action whose window is
    // not set must not be enabled. Names not listed here need none and return true. The answer can
    // depend on the page: cmdApartado opens the expense editor on ExpensePage and the layaway
    // editor elsewhere.
    const DocumentWindows &w = documentWindows();
    if (name == QLatin1String("cmdApartado"))
        return page == ExpensePage ? bool(w.editExpense) : bool(w.editLayaway);
    if (name == QLatin1String("lblDocNew"))
        return page != ExpensePage || bool(w.editExpense);
    if (name == QLatin1String("cmdSendAdd"))
        return bool(w.deliverLayaway);
    if (name == QLatin1String("lblDocRet"))
        return bool(w.editReturn);
    if (name == QLatin1String("cmdPagos"))
        return bool(w.batchPayments);
    if (name == QLatin1String("cmdConsultar"))
        return bool(w.documentPayments);
    if (name == QLatin1String("cmdNoteC"))
        return bool(w.creditNote);
    if (name == QLatin1String("cmdPaymnet"))
        return bool(w.complements);
    // One button serves several payment routes, so one reachable route is enough.
    // activate_corrida() counts by itself because the instalment plan is built in
    // TfrmCorridapagos, which cmdAddpagoClick opens directly.
    if (name == QLatin1String("cmdAddpago"))
        return w.creditPayment || w.payInstalments || w.payNotesOfInvoice || qv::checkout::activate_corrida();
    return true;
}

void TfrmMain::setDocumentAction(const QString &name, bool enabled, int page)
{
    // The one gate for enabling a document action: the rule asks for a state, and a missing window
    // overrides it with disabled. A name without an action is skipped quietly, so the rules may
    // mention actions that are not present.
    if (QAction *a = action(name))
        a->setEnabled(enabled && documentWindowAvailable(name, page));
}

void TfrmMain::EnableDocumentActions(int page)
{
    // The order matters, since a later call for the same name replaces an earlier one. The rules
    // of the page come first, then the actions offered on each page, then those tied to one page,
    // and on the sales page the rules of the focused row have the last word.
    for (const ActionState &s : actionsForPage(page))
        setDocumentAction(QLatin1String(s.name), s.enabled, page);
    for (const char *name : {"cmdAddpago", "cmdPagos", "cmdConsultar", "cmdPaymnet", "cmdNoteC", "cmdCartaporte"})
        setDocumentAction(QLatin1String(name), true, page);
    // These act on one page only; elsewhere they would do nothing.
    setDocumentAction(QStringLiteral("cmPaymentSt"), page == ReceiptPage, page);
    setDocumentAction(QStringLiteral("cmdStatusCancel"), page == ElectronicPage, page);
    if (page == SalesPage)
        tvDocsFocusedRecordChanged();
}

void TfrmMain::tvDocsFocusedRecordChanged()
{
    // The focus signal of the complements grid is connected here too, and a sales list can be
    // refilled while another page is showing. Without this check the rules of a sales row would be
    // applied to the actions of that other page.
    if (pcDocs->currentIndex() != SalesPage)
        return;
    if (focusedDocRow(sqlQryDocs) < 0) {
        // An empty list has no record to edit or layaway to deliver.
        for (const char *name : {"cmdApartado", "cmdSendAdd"})
            setDocumentAction(QLatin1String(name), false, SalesPage);
        return;
    }
    const int c = focusedDocInt(sqlQryDocs, "ID_CLASS");
    const int s = focusedDocInt(sqlQryDocs, "ID_STATUS");
    // The actions depend on the class, the status and the refund state of the row together.
    // cmdAplicarDev is the exception in how it is treated: it is shown or hidden, while the others
    // stay visible and are enabled or disabled.
    for (const ActionState &a : actionsForDocument(c, s, focusedDocInt(sqlQryDocs, "ST_DEV"))) {
        if (QLatin1String(a.name) == QLatin1String("cmdAplicarDev"))
            setShown(QLatin1String(a.name), a.enabled);
        else
            setDocumentAction(QLatin1String(a.name), a.enabled, SalesPage);
    }
}

// ---- Actions ----------------------------------------------------------------------------------------

void TfrmMain::finalUploadStep()
{
    TdmData &dm = *dmData;
    // The conditions run from left to right, so the connection is tested only when the two
    // settings ask for an upload. The range sent starts and ends today.
    if (dm.FBNubeOrvalisTools && qv::cloud::SendOnlineRunTime(dm) && qv::cloud::verificarconexion())
        updateDataOnline(QDate::currentDate(), QDate::currentDate());
}

void TfrmMain::cmdPrintClick()
{
    const int page = pcDocs->currentIndex();
    // Inside this expression, anything that is not one of the three named pages falls to the
    // electronic lists, where the inner tab picks invoices or complements.
    const DocList list = page == SalesPage     ? sqlQryDocs
                         : page == ExpensePage ? sqlDocsOut
                         : page == ReceiptPage ? sqlTickets
                                               : electronicList();
    if (focusedDocRow(list) < 0) {
        say(QStringLiteral(
                "No hay documentos en la vista actual. Por favor intente con otro \r\ncriterio de búsqueda."),
            mtError);
        return;
    }
    TdmData &dm = *dmData;
    const int id = focusedDocInt(list, "ID");
    switch (page) {
    case SalesPage: {
        const int c = focusedDocInt(list, "ID_CLASS");
        // The distributor format concerns class 0 alone, and the client is looked up only if the
        // format is switched on. The result chooses the template below; a template number of 0
        // means the class has none, and nothing is printed.
        const bool distributor =
            c == 0 && dm.b_Formatodistribuidor() && dm.b_cliente_distribuidor(focusedDocInt(list, "ID_CLIENT"));
        if (const int report = printTemplateForClass(c, distributor))
            dm.printDocument(id, report, false, false);
        break;
    }
    case ExpensePage:
        dm.printer_egreso(id);
        break;
    case ElectronicPage:
        // The electronic documents are printed from a stored PDF whose path is in the row, under a
        // different field name in each of the two lists.
        qv::cfdi::billPrint(focusedDocText(list, list == sqlFacturas ? "STR_RUTAPDF" : "RUTA_PDF"));
        break;
    case ReceiptPage: {
        // A receipt that belongs to a global payment has a number of 1 or more here; null reads as
        // 0. The user is then offered the global print, and answering no still prints the single
        // receipt.
        const int global = focusedDocInt(list, "ID_PAGO_GLOBAL");
        if (global >= 1 && ask(QStringLiteral("Imprimir global de pagos.")))
            dmDatalocal->printPagosGenerales(global);
        else
            dmDatalocal->printPagos(id, 1010);
        break;
    }
    default:
        break;
    }
}

void TfrmMain::openDocumentEditorFor(int docClass)
{
    // Hands the focused row to the editor before exec(). The callers must already have checked
    // that there is a row, because on an empty list all these values would be 0 or blank.
    TfrmDocEditor editor(this);
    editor.FnTypeDocPrev = docClass;
    editor.FID = focusedDocInt(sqlQryDocs, "ID");
    editor.FCID = focusedDocInt(sqlQryDocs, "ID_CLIENT");
    editor.FTIPO = 0;
    editor.Tag = 1;
    editor.FPMT = focusedDocInt(sqlQryDocs, "ID_PMTMTD");
    editor.FNO_CUENTA = focusedDocText(sqlQryDocs, "NO_CUENTA");
    const bool ok = editor.exec() == QDialog::Accepted;
    // Only class 3 refreshes the list here. The focus goes to the FID the editor holds on closing,
    // which is not necessarily the ID it was opened with.
    if (ok && docClass == 3)
        reopenDocumentList(sqlQryDocs, editor.FID);
}

void TfrmMain::cmdDocToBillsClick()
{
    if (pcDocs->currentIndex() != SalesPage || !HasPrivilege(bit(14)))
        return;
    if (focusedDocRow(sqlQryDocs) < 0)
        return void(say(kEmptyList));
    if (focusedDocInt(sqlQryDocs, "B_TIMBRADO") == 1)
        return void(
            say(QStringLiteral("No se puede convertir en factura un documento que ya está facturado."), mtInformation));
    const int c = focusedDocInt(sqlQryDocs, "ID_CLASS");
    const int id = focusedDocInt(sqlQryDocs, "ID");
    // A class 6 document does not go to the editor but to the credit note window, and it needs the
    // UUID of the invoice it comes from; without one it stops with a message. Its first argument
    // is 1 and the document's data follow, while cmdNoteCClick opens the same window with zeros
    // and no document.
    if (c == 6) {
        const QSqlDatabase db = dmData->dbQXV2();
        const bool kind1 = qv::cfdi::is_notecredito(db, id);
        if (qv::cfdi::uuid_origendocumento(db, id).trimmed().isEmpty())
            return void(say(QStringLiteral("No se puede timbrar un nota de credito que no provenga de una factura."),
                            mtInformation));
        const auto &note = documentWindows().creditNote;
        if (note && note(this, 1, id, focusedDocInt(sqlQryDocs, "ID_CLIENT"),
                         qv::Currency::fromVariant(focusedDocValue(sqlQryDocs, "AMOUNT_TOTAL")), kind1 ? 1 : 0, QString(),
                         QString()))
            reopenDocumentList(sqlQryDocs, id);
        return;
    }
    openDocumentEditorFor(c);
}

void TfrmMain::cmdDocToNoteClick()
{
    if (pcDocs->currentIndex() != SalesPage || !HasPrivilege(bit(14)))
        return;
    if (focusedDocRow(sqlQryDocs) < 0)
        return void(say(kEmptyList));
    // The class decides: 0 and 1 are refused with their own messages, 3 goes through the document
    // editor, and 5 through the layaway window. Other classes end without doing anything.
    const int c = focusedDocInt(sqlQryDocs, "ID_CLASS");
    if (c == 1)
        return void(
            say(QStringLiteral("No se puede convertir en nota un documento que ya es factura."), mtInformation));
    if (c == 0)
        return void(say(QStringLiteral("No se puede convertir en nota un documento que ya es nota."), mtInformation));
    if (c == 3)
        return openDocumentEditorFor(3);
    if (c == 5) {
        // Filled in by the layaway window through a reference, so that the list can focus the
        // document it names instead of the layaway that was converted.
        int focus = 0;
        const auto &out = documentWindows().layawayOutput;
        if (out && out(this, focusedDocInt(sqlQryDocs, "ID"), focusedDocInt(sqlQryDocs, "ID_CLIENT"), focus))
            reopenDocumentList(sqlQryDocs, focus);
    }
}

void TfrmMain::cmdAddpagoClick()
{
    if (pcDocs->currentIndex() != SalesPage)
        return;
    if (focusedDocRow(sqlQryDocs) < 0)
        return void(say(kEmptyList));
    const int id = focusedDocInt(sqlQryDocs, "ID");
    // Collects the facts, and paymentRoute alone decides among them; the switch below only carries
    // the decision out. A new condition therefore belongs in the rules and not in this handler.
    PaymentInputs in;
    in.status = focusedDocInt(sqlQryDocs, "ID_STATUS");
    in.electronicBills = dmData->FBElectronicBills;
    // A null would read as 0 through toInt() and pass for a real value, so it is turned into 2
    // first.
    in.bTipoXml = focusedDocValue(sqlQryDocs, "B_TIPOXML").isNull() ? 2 : focusedDocInt(sqlQryDocs, "B_TIPOXML");
    in.invoiceUuid = focusedDocText(sqlQryDocs, "UID_FACTURA").trimmed();
    // Instalments are considered only for status 0 with the feature switched on. The number of
    // debts is queried just in that case, and the check for several notes just when the document
    // has an invoice UUID, which spares the other documents those queries.
    in.instalments = in.status == 0 && qv::checkout::activate_corrida();
    if (in.instalments)
        in.instalmentCount = qv::checkout::numero_adeudos_c(id);
    if (!in.invoiceUuid.isEmpty())
        in.severalNotes = qv::cfdi::varias_notas_en_factura(dmData->dbQXV2(), in.invoiceUuid);
    const DocumentWindows &w = documentWindows();
    switch (paymentRoute(in)) {
    case PaymentRoute::AlreadyPaid:
        say(QStringLiteral("El documento ya se encuentrá pagado."));
        break;
    case PaymentRoute::AlreadyCancelled:
        say(QStringLiteral("El documento ya se encuentrá cancelado."));
        break;
    case PaymentRoute::NotVersion4:
        say(QStringLiteral("El documento no se ha generado en versión 4.0."));
        break;
    case PaymentRoute::BuildPlan: {
        TfrmCorridapagos plan(this);
        plan.FIDCliente = focusedDocInt(sqlQryDocs, "ID_CLIENT");
        plan.FIDDoc = id;
        // The plan divides what is still owed and not the document's total. With a total of 1000
        // and 400 already paid, AMOUNT_SALDO is 600, and that is the amount to spread.
        plan.FTotal = qv::Currency::fromVariant(focusedDocValue(sqlQryDocs, "AMOUNT_SALDO"));
        plan.FBTibrado = !in.invoiceUuid.isEmpty();
        plan.FstrUiid = in.invoiceUuid;
        if (plan.exec() != QDialog::Accepted)
            return;
        // The plan is stored only after the dialog is accepted. The down payment window goes along
        // as a callable, which may be unset.
        qv::checkout::storeInstalmentPlan(id, !in.invoiceUuid.isEmpty(), in.invoiceUuid, w.downPayment);
        reopenDocumentList(sqlQryDocs, id);
        break;
    }
    case PaymentRoute::PayPlan:
        if (w.payInstalments && w.payInstalments(this, id))
            reopenDocumentList(sqlQryDocs, id);
        break;
    case PaymentRoute::SeveralNotes:
        // Several notes share the invoice, so the window receives ID_FACTURA instead of this
        // document's ID. The number it returns becomes the focus of the reopened list, and a
        // negative one leaves the first row focused.
        if (w.payNotesOfInvoice)
            reopenDocumentList(sqlQryDocs, w.payNotesOfInvoice(this, focusedDocInt(sqlQryDocs, "ID_FACTURA")));
        break;
    case PaymentRoute::CreditPayment:
        if (w.creditPayment &&
            w.creditPayment(this, id, focusedDocInt(sqlQryDocs, "B_TIMBRADO") == 1, !in.invoiceUuid.isEmpty()))
            reopenDocumentList(sqlQryDocs, id);
        break;
    }
}

void TfrmMain::cmdPagosClick()
{
    // The batch is not bound to the focused row, so the list is reopened without an ID and the
    // focus returns to its first row.
    if (const auto &w = documentWindows().batchPayments; w && w(this))
        reopenDocumentList(sqlQryDocs);
}

void TfrmMain::cmdConsultarClick()
{
    if (pcDocs->currentIndex() != SalesPage)
        return;
    if (focusedDocRow(sqlQryDocs) < 0)
        return void(say(kEmptyList));
    const int c = focusedDocInt(sqlQryDocs, "ID_CLASS");
    if (c != 0 && c != 1)
        return void(say(QStringLiteral("El registro seleccionado no es documento de venta.")));
    const int id = focusedDocInt(sqlQryDocs, "ID");
    // The last argument is true only for status 0. The window reports nothing back here, so the
    // list is queried again in any case, to pick up payments that may have been changed in it.
    if (const auto &w = documentWindows().documentPayments)
        w(this, id, focusedDocInt(sqlQryDocs, "ID_STATUS") == 0);
    reopenDocumentList(sqlQryDocs, id);
}

void TfrmMain::lblDocRetClick()
{
    if (focusedDocRow(sqlQryDocs) < 0)
        return void(say(QStringLiteral("La lista de documentos se encuentra vacía."), mtInformation));
    if (focusedDocInt(sqlQryDocs, "ID_CLASS") > 1)
        return void(say(QStringLiteral("El documento no es una nota de venta ni es factura."), mtInformation));
    // The status is checked and also passed on to the return window. Every check up to this point
    // returns before the window opens and so skips the cleaning of the local tables at the end.
    const int s = focusedDocInt(sqlQryDocs, "ID_STATUS");
    if (s != 0 && s != 1)
        return void(say(QStringLiteral("Las devoluciones aplican solo para documentos pagados.")));
    const auto &w = documentWindows().editReturn;
    if (!w)
        return;
    const bool ok = w(this, s, focusedDocInt(sqlQryDocs, "ID"));
    if (ok) {
        reopenDocumentList(sqlQryDocs);
        finalUploadStep();
        say(QStringLiteral("Operación finalizada con éxito."), mtInformation);
    }
    // Whatever the return did, the terminal's scratch lines go.
    dmData->executeScriptLocal(
        {{QStringLiteral("delete from parts"), {}}, {QStringLiteral("delete from in_items"), {}}});
}

void TfrmMain::cmdAplicarDevClick()
{
    // An empty list needs no check of its own: its class reads as 0, which is not 6. The row must
    // also still show the refund as not made, with ST_DEV at 0.
    if (focusedDocInt(sqlQryDocs, "ID_CLASS") != 6 || focusedDocInt(sqlQryDocs, "ST_DEV") != 0)
        return;
    const int id = focusedDocInt(sqlQryDocs, "ID");
    ReturnRefund offered;
    try {
        // The balance and the pending state are read from the database now, since the list may be
        // old. A balance of 0 ends quietly, because there is no money to hand back.
        offered = returnRefund(*dmData, id);
    } catch (const qv::DbError &e) {
        return void(say(qv::engineMessage(e, QStringLiteral("Aplicar devolución")), mtError));
    }
    if (offered.balance == 0)
        return;
    // The list said the cash was still owed; another till has handed it back since.
    if (!offered.pending) {
        say(qv::ChangedMeanwhileMessage, mtWarning);
        return reopenDocumentList(sqlQryDocs, id);
    }
    if (!ask(QStringLiteral("Esta por cambiar el estatus de la devolución del dinero\r\n ¿Está seguro de continuar?")))
        return;
    // What the user was offered goes along with the ID, and the write can still answer that the
    // document changed while the question was open. Both that answer and success reload the row; a
    // failure leaves the list as it is.
    switch (refundReturnCash(*dmData, id, offered)) {
    case Refund::Refunded:
        return reopenDocumentList(sqlQryDocs, id);
    case Refund::ChangedMeanwhile:
        say(qv::ChangedMeanwhileMessage, mtWarning);
        return reopenDocumentList(sqlQryDocs, id);
    case Refund::Failed:
        return;
    }
}

void TfrmMain::cmdPaymnetClick()
{
    if (const auto &w = documentWindows().complements)
        w(this);
}

void TfrmMain::cmdNoteCClick()
{
    // The zeros and blank texts mean that no document is preset, unlike the call in
    // cmdDocToBillsClick. The invoices list is the one refreshed, without keeping the focused row.
    if (const auto &w = documentWindows().creditNote; w && w(this, 0, 0, 0, qv::Currency(), 0, QString(), QString()))
        reopenDocumentList(sqlFacturas);
}

void TfrmMain::cmdApartadoClick()
{
    const DocumentWindows &w = documentWindows();
    if (pcDocs->currentIndex() == SalesPage) {
        // The status can be read before the empty check, as an empty list just gives 0. Statuses 2
        // and 5 are not opened for editing; 2 is the cancelled one, as cancelFocusedDocument also
        // tests.
        const int s = focusedDocInt(sqlQryDocs, "ID_STATUS");
        if (focusedDocRow(sqlQryDocs) < 0 || s == 2 || s == 5 || !w.editLayaway)
            return;
        const int id = focusedDocInt(sqlQryDocs, "ID");
        if (w.editLayaway(this, id, focusedDocInt(sqlQryDocs, "ID_CLIENT"), focusedDocInt(sqlQryDocs, "ID_CLASS")))
            reopenDocumentList(sqlQryDocs, id);
    } else if (pcDocs->currentIndex() == ExpensePage) {
        if (focusedDocRow(sqlDocsOut) < 0)
            return void(say(QStringLiteral("No se encontró información en la lista."), mtError));
        if (w.editExpense && w.editExpense(this, 1, focusedDocInt(sqlDocsOut, "ID"))) {
            // Reopening the master does not reload its lines, and the edit may have changed them,
            // so the detail is queried right after it, from the new first and last IDs.
            reopenDocumentList(sqlDocsOut);
            openDocumentDetail(sqlDocsOut, sqlDocsOutDetail, &expenseDetailQuery);
        }
    }
}

void TfrmMain::cmdSendAddClick()
{
    // The row is checked before the status, since an empty list would read as status 0 and pass
    // for a document that can be delivered.
    if (pcDocs->currentIndex() != SalesPage || focusedDocRow(sqlQryDocs) < 0 ||
        focusedDocInt(sqlQryDocs, "ID_STATUS") != 0)
        return;
    const int id = focusedDocInt(sqlQryDocs, "ID");
    if (const auto &w = documentWindows().deliverLayaway; w && w(this, id, focusedDocInt(sqlQryDocs, "ID_CLIENT")))
        reopenDocumentList(sqlQryDocs, id);
}

void TfrmMain::cmPaymentStClick()
{
    if (pcDocs->currentIndex() != ReceiptPage || focusedDocRow(sqlTickets) < 0)
        return;
    const int id = focusedDocInt(sqlTickets, "ID");
    // The document, the status and the total are passed as the list shows them, and
    // markReceiptPaid answers with one outcome. Changed data reloads the receipts on the same row,
    // while a failure ends here without a message or a reload.
    const MarkPaidResult r =
        markReceiptPaid(*dmData, id, focusedDocInt(sqlTickets, "ID_DOC"), focusedDocInt(sqlTickets, "STATUS"),
                        qv::Currency::fromVariant(focusedDocValue(sqlTickets, "AMOUNT_TOTAL")));
    switch (r.outcome) {
    case MarkPaid::AlreadyPaid:
        say(QStringLiteral("El registro tiene estatus de pagado."), mtInformation);
        return;
    case MarkPaid::AlreadyCancelled:
        say(QStringLiteral("El registro tiene estatus de cancelado."), mtInformation);
        return;
    case MarkPaid::ChangedMeanwhile:
        say(qv::ChangedMeanwhileMessage, mtWarning);
        return reopenDocumentList(sqlTickets, id);
    case MarkPaid::Failed:
        return;
    case MarkPaid::Marked:
        break;
    }
    reopenDocumentList(sqlQryDocs);
    say(QStringLiteral("El registro fue marcado como pagado."));
}

void TfrmMain::tvDocsFOLIO_TMPPropertiesButtonClick()
{
    if (focusedDocRow(sqlQryDocs) < 0)
        return;
    if (!dmDatalocal->downloadPdfBlob(focusedDocInt(sqlQryDocs, "ID")))
        say(QStringLiteral("No se encontró archivo asociado."));
}

// ---- Cancellation -----------------------------------------------------------------------------------

void TfrmMain::cmdCancelbillClick()
{
    // A user without the cancelling right needs the confirmation window to be accepted first. This
    // comes before the page is looked at, so it applies to sales documents, invoices and
    // complements alike.
    if (!dmData->user_cancelar()) {
        TfrmconfirmCancel confirm(this);
        confirm.Tag = 0;
        if (confirm.exec() != QDialog::Accepted)
            return;
    }
    switch (pcDocs->currentIndex()) {
    case SalesPage:
        // The cancel methods return true once the user has confirmed and the attempt has been
        // made, and false if they stopped before that. True is therefore no proof that the
        // document ended up cancelled; it only leads on to the upload step.
        if (cancelFocusedDocument())
            finalUploadStep();
        break;
    case ElectronicPage:
        if (tsFacturacion->currentIndex() == InvoicesInner ? cancelFocusedInvoice() : cancelFocusedComplement())
            finalUploadStep();
        break;
    default:
        finalUploadStep();
        break;
    }
}

bool TfrmMain::cancelFocusedDocument()
{
    if (focusedDocRow(sqlQryDocs) < 0)
        return say(kEmptyList), false;
    if (focusedDocInt(sqlQryDocs, "ID_STATUS") == 2)
        return say(QStringLiteral("El documento ya se encuentrá cancelado.")), false;
    // An invoiced ticket has to be cancelled through its invoice, so it is refused before the user
    // is asked anything.
    if (focusedDocInt(sqlQryDocs, "B_TIMBRADO") == 1)
        return say(QStringLiteral("No se puede cancelar un ticket con una factura asociada.\n\r"
                                  "Proceda a intentar la cancelación desde el área de facturas.")),
               false;
    if (!ask(QStringLiteral("¿Está seguro de cancelar el registro seleccionado?")))
        return false;
    const int id = focusedDocInt(sqlQryDocs, "ID");
    const int c = focusedDocInt(sqlQryDocs, "ID_CLASS");
    // Read from the database at this moment because the handler needs the current value for its
    // next question. Together with the class it decides whether returning the products to stock is
    // offered at all. Answering no to that question does not stop the cancellation; it goes on
    // without restocking.
    const int descontado =
        qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select b_descontado from documents where id = ?"), {id});
    const bool restock =
        offersRestock(c, descontado) && ask(QStringLiteral("¿Desea reintegrar los productos a inventario?"));
    const CancelOutcome out = cancelSalesDocumentChecked(*dmData, id, c, focusedDocText(sqlQryDocs, "FOLIO"), restock);
    // Reloaded on every outcome, so that the row shows its real state before the user is told that
    // someone else had changed it.
    reopenDocumentList(sqlQryDocs, id);
    if (out == CancelOutcome::ChangedMeanwhile)
        say(qv::ChangedMeanwhileMessage);
    return true;
}

bool TfrmMain::cancelFocusedInvoice()
{
    if (focusedDocRow(sqlFacturas) < 0)
        return say(kEmptyList), false;
    // The e-mail address is an argument of the cancellation below, so an invoice without one stops
    // here.
    if (focusedDocText(sqlFacturas, "EMAIL").trimmed().isEmpty())
        return say(kNoEmail), false;
    if (focusedDocInt(sqlFacturas, "STATUS_FACTURA") == 2)
        return say(QStringLiteral("La factura se encuentra cancelada.")), false;
    const int id = focusedDocInt(sqlFacturas, "ID");
    const QSqlDatabase db = dmData->dbQXV2();
    if (qv::cfdi::count_numerocomplemeto(db, id) >= 1)
        return say(QStringLiteral("No se puede cancelar una factura con uno o mas complementos de pago.")), false;
    // Invoices and complements share these functions and are told apart by a number: 0 for an
    // invoice and 1 for a complement, here and in the window, the cancellation and the status
    // query. Related documents open their window instead, and the cancellation ends without an
    // attempt.
    if (qv::cfdi::consultar_doc_egresos_relacionados(db, id, 0)) {
        if (const auto &w = documentWindows().relatedEgress)
            w(this, 0, id);
        return false;
    }
    if (!ask(QStringLiteral("¿Está seguro de cancelar el registro seleccionado?")))
        return false;
    TfrmSplash *wait = nullptr;
    auto hook = waitHook(wait);
    hook(QStringLiteral("Cancelando factura..."));
    const QString uid = focusedDocText(sqlFacturas, "UID");
    if (qv::cfdi::ui::cancelarFactura(
            this, uid, id, focusedDocText(sqlFacturas, "EMAIL"), 0, focusedDocText(sqlFacturas, "RFC"),
            qv::Currency::fromVariant(focusedDocValue(sqlFacturas, "AMOUNT_TOTAL")).toString(2))) {
        // The steps tied to the cancelled invoice, its notes and the entry in the history, are
        // taken only when cancelarFactura reports success.
        qv::cfdi::ui::cancelar_notas_to_Bill(this, id);
        dmDatalocal->insert_historial(QString::fromUtf8(qv::audit::text::FacturaCancelada) + QStringLiteral("Folio : ") +
                                          focusedDocText(sqlFacturas, "NO_FOLIO") + QStringLiteral("  UUID : ") + uid,
                                      3);
    }
    reopenDocumentList(sqlFacturas, id);
    // Its notes can have changed along with the invoice, so the sales list is refreshed too. Its
    // focused ID is read before the reload starts, which keeps the user's place there; if that
    // list was never opened, nothing happens.
    reopenDocumentList(sqlQryDocs, focusedDocInt(sqlQryDocs, "ID"));
    hook(QString());
    return true;
}

bool TfrmMain::cancelFocusedComplement()
{
    if (focusedDocRow(sqlComplementos) < 0)
        return say(QStringLiteral("No se encontró información para cancelar."), mtInformation), false;
    if (focusedDocInt(sqlComplementos, "ST_CANCELADO") == 1)
        return say(QStringLiteral("El pago se encuentra cancelado."), mtInformation), false;
    const int id = focusedDocInt(sqlComplementos, "ID");
    // Passes 1 because the ID is a complement's here. An invoice and a complement could have the
    // same number, and the flag keeps them apart.
    if (qv::cfdi::consultar_doc_egresos_relacionados(dmData->dbQXV2(), id, 1)) {
        if (const auto &w = documentWindows().relatedEgress)
            w(this, 1, id);
        return false;
    }
    if (!ask(QStringLiteral("¿Está seguro de cancelar el registro seleccionado?")))
        return false;
    TfrmSplash *wait = nullptr;
    auto hook = waitHook(wait);
    hook(QStringLiteral("Cancelando complemento..."));
    const QString uid = focusedDocText(sqlComplementos, "UID_COMPLEMENTO");
    // The payments are released only if the cancellation succeeded, and the audit text names the
    // folio and UUID. The reload comes after the reversal, so the list shows the result of both.
    if (qv::cfdi::ui::cancelarFactura(
            this, uid, id, focusedDocText(sqlComplementos, "EMAIL"), 1, focusedDocText(sqlComplementos, "RFC"),
            qv::Currency::fromVariant(focusedDocValue(sqlComplementos, "AMOUNT")).toString(2)))
        reverseCancelledComplement(id, QString::fromUtf8(qv::audit::text::ComplementoCancelado) +
                                           QStringLiteral("Folio : ") + focusedDocText(sqlComplementos, "NO_DOC") +
                                           QStringLiteral("  UUID : ") + uid);
    reopenDocumentList(sqlComplementos, id);
    hook(QString());
    return true;
}

// The service cancelled the complement: what it paid is owed again. A failure
// is told, and "Estatus cancelación" runs the reversal again later.
void TfrmMain::reverseCancelledComplement(int id, const QString &auditReason)
{
    // This check makes it harmless to call the method again: a complement whose payments have
    // already been released returns here, and nothing is reversed twice.
    if (!complementNeedsReversal(dmData->dbQXV2(), id))
        return;
    if (!reverseComplement(*dmData, id, dmdataPermisos->view_modulofactura(), auditReason))
        say(QStringLiteral("El complemento fue cancelado, pero no se pudieron liberar sus pagos. Consulte el estatus "
                           "de cancelación para intentarlo de nuevo."),
            mtError);
}

void TfrmMain::cmdStatusCancelClick()
{
    if (pcDocs->currentIndex() != ElectronicPage)
        return;
    TdmData &dm = *dmData;
    TfrmSplash *wait = nullptr;
    // The hook is prepared here but first called after the checks, so the early returns leave no
    // waiting message on the screen.
    auto hook = waitHook(wait);
    if (tsFacturacion->currentIndex() == InvoicesInner) {
        if (focusedDocRow(sqlFacturas) < 0)
            return void(say(kEmptyList));
        if (focusedDocText(sqlFacturas, "EMAIL").trimmed().isEmpty())
            return void(say(kNoEmail));
        const int id = focusedDocInt(sqlFacturas, "ID");
        // A false answer ends the action without a message from this handler and without
        // contacting the status service.
        if (!qv::cfdi::validateconsulta_estatuscancel(dm, id, 0))
            return;
        hook(QStringLiteral("Consultando estatus..."));
        // A true result is handled like a successful cancellation and updates the notes of the
        // invoice. Both lists are reloaded either way, since the query may have changed the stored
        // status.
        if (qv::cfdi::ConsultarEstatusFactura(
                dm, focusedDocText(sqlFacturas, "UID"), focusedDocText(sqlFacturas, "EMAIL"),
                focusedDocText(sqlFacturas, "RFC"),
                qv::Currency::fromVariant(focusedDocValue(sqlFacturas, "AMOUNT_TOTAL")).toString(2), 0, id))
            qv::cfdi::ui::cancelar_notas_to_Bill(this, id);
        reopenDocumentList(sqlFacturas, id);
        reopenDocumentList(sqlQryDocs, focusedDocInt(sqlQryDocs, "ID"));
        hook(QString());
        return;
    }
    if (focusedDocRow(sqlComplementos) < 0)
        return void(say(QStringLiteral("No se encontró información para cancelar."), mtInformation));
    const int id = focusedDocInt(sqlComplementos, "ID");
    if (focusedDocInt(sqlComplementos, "ST_CANCELADO") == 1) {
        // Cancelled at the service, but its payments were never released.
        if (complementNeedsReversal(dm.dbQXV2(), id)) {
            reverseCancelledComplement(id, QString());
            reopenDocumentList(sqlComplementos, id);
            return;
        }
        return void(say(QStringLiteral("El pago se encuentra cancelado."), mtInformation));
    }
    if (!qv::cfdi::validateconsulta_estatuscancel(dm, id, 1))
        return;
    hook(QStringLiteral("Consultando estatus..."));
    // Differs from the invoice branch in the flag 1, in the name of the UUID field and in the
    // total, which is sent as "0" instead of an amount from the row.
    if (qv::cfdi::ConsultarEstatusFactura(dm, focusedDocText(sqlComplementos, "UID_COMPLEMENTO"),
                                          focusedDocText(sqlComplementos, "EMAIL"),
                                          focusedDocText(sqlComplementos, "RFC"), QStringLiteral("0"), 1, id))
        reverseCancelledComplement(id, QString());
    reopenDocumentList(sqlComplementos, id);
    hook(QString());
}

void TfrmMain::cmdRBillClick()
{
    // Both kinds of document go through the same steps, and this flag picks the field names, the
    // report number and the kind for each. The version check applies to invoices alone.
    const bool invoices = tsFacturacion->currentIndex() == InvoicesInner;
    const DocList list = invoices ? sqlFacturas : sqlComplementos;
    if (focusedDocRow(list) < 0)
        return void(say(QStringLiteral("No se encontró información en la lista."), mtError));
    if (invoices && focusedDocText(list, "TIPO_XML").trimmed() != QLatin1String("4.0"))
        return void(say(QStringLiteral("No se puede regenerar una factura que no sea cfdi 4.0."), mtError));
    if (!ask(QStringLiteral("¿Está seguro volver a generar el pdf de la factura?")))
        return;
    // A path without its extension, from which the .xml that is read and the .pdf that is written
    // are both formed. The two lists name their folder and UUID fields differently.
    const QString base = stampedBase(focusedDocText(list, invoices ? "STR_RUTA" : "RUTA_GENERAL"),
                                     focusedDocText(list, invoices ? "UID" : "UID_COMPLEMENTO"));
    const QString current = focusedDocText(list, invoices ? "STR_RUTAPDF" : "RUTA_PDF");
    if (!current.trimmed().isEmpty() && QFileInfo::exists(current)) {
        // The old file stays beside the new one.
        const QDateTime now = QDateTime::currentDateTime();
        // The parts are joined as plain numbers without leading zeros: 5 March 2024 at 9:07:02
        // gives "202435972". The stamp serves to tell the kept copies apart and is not meant to be
        // read back as a date.
        const QString stamp = QStringLiteral("%1%2%3%4%5%6")
                                  .arg(now.date().year())
                                  .arg(now.date().month())
                                  .arg(now.date().day())
                                  .arg(now.time().hour())
                                  .arg(now.time().minute())
                                  .arg(now.time().second());
        // Moving the old PDF away before the new one is generated keeps it from being overwritten
        // when both have the same name.
        QFile::rename(current, base + QLatin1Char('_') + stamp + QStringLiteral(".pdf"));
    }
    qv::cfdi::ImpresionCfdi p;
    p.AFilename = base + QStringLiteral(".xml");
    p.AFilenamePdf = base + QStringLiteral(".pdf");
    p.nIDDoc = focusedDocInt(list, "ID");
    p.strQR = qv::cfdi::textoQrGuardado(dmData->dbQXV2(), invoices ? 0 : 1, p.nIDDoc, p.AFilename);
    p.nIDReporte = invoices ? 1006 : 1008;
    p.nIDRetencion = invoices ? focusedDocInt(list, "ID_RETENCION") : 0;
    QString written;
    try {
        // An exception is written to the log and leaves the path empty, so it ends in the same
        // message as a missing XML below and nothing is sent to print.
        written = qv::cfdi::GeneratePDFFromXML(*dmData, p);
    } catch (const std::exception &e) {
        TdmData::Bitacora(QStringLiteral("Regenerar PDF: ") + QString::fromUtf8(e.what()));
    }
    if (!invoices)
        say(written, mtInformation);
    if (written.isEmpty())
        return void(say(QStringLiteral("No se encontró el archivo XML."), mtError));
    qv::cfdi::billPrint(written);
}

void TfrmMain::cmdSaveBillsClick()
{
    TfrmMoveFiles files(this);
    files.exec();
}

// ---- Sending ----------------------------------------------------------------------------------------

void TfrmMain::cmdEnviarEmailClick()
{
    // The choice between the two ways of sending appears only on the electronic page and only for
    // users allowed to use WhatsApp. In all other cases this is the plain e-mail action, which
    // makes its own checks by page.
    if (!dmdataPermisos->useWhatsapp() || pcDocs->currentIndex() != ElectronicPage)
        return send_emailData();
    TfrmSelectTypeSend choice(this);
    if (choice.exec() != QDialog::Accepted)
        return;
    if (choice.itemIndex() == 1)
        return send_emailData();
    const DocList list = electronicList();
    if (focusedDocRow(list) < 0)
        return void(say(kEmptyList));
    const bool invoices = list == sqlFacturas;
    const QString base = stampedBase(focusedDocText(list, invoices ? "STR_RUTA" : "RUTA_GENERAL"),
                                     focusedDocText(list, invoices ? "UID" : "UID_COMPLEMENTO"));
    // Only a regular file named exactly like the base, without an extension, is deleted. A folder
    // of that name stays, and so do the .pdf and .xml passed to the message.
    if (QFileInfo(base).isFile())
        QFile::remove(base);
    dmdataPermisos->EnviarWhatsApp(base + QStringLiteral(".pdf"), base + QStringLiteral(".xml"), QString());
}

void TfrmMain::send_emailData()
{
    TdmData &dm = *dmData;
    TfrmSplash *wait = nullptr;
    auto hook = waitHook(wait);
    switch (pcDocs->currentIndex()) {
    case SalesPage: {
        if (focusedDocRow(sqlQryDocs) < 0)
            return void(say(kEmptyList));
        const int c = focusedDocInt(sqlQryDocs, "ID_CLASS");
        // The class is checked before the address, so a kind that cannot be mailed is refused for
        // that reason even if the client has no e-mail.
        if (kindRefused(c))
            return void(
                say(QStringLiteral("El tipo de documento seleccionado no se puede enviar por correo."), mtInformation));
        const QString email = focusedDocText(sqlQryDocs, "EMAIL").trimmed();
        if (email.isEmpty())
            return void(say(kNoEmail, mtInformation));
        hook(QStringLiteral("Enviando correo..."));
        sendSalesDocument(dm, focusedDocInt(sqlQryDocs, "ID"), c, focusedDocInt(sqlQryDocs, "FOLIO"), email);
        hook(QString());
        break;
    }
    case ElectronicPage: {
        const DocList list = electronicList();
        const bool invoices = list == sqlFacturas;
        if (focusedDocRow(list) < 0)
            return void(say(kEmptyList));
        const QString email = focusedDocText(list, "EMAIL").trimmed();
        if (email.isEmpty())
            return void(say(kNoEmail));
        const QString base = stampedBase(focusedDocText(list, invoices ? "STR_RUTA" : "RUTA_GENERAL"),
                                         focusedDocText(list, invoices ? "UID" : "UID_COMPLEMENTO"));
        // The wait cursor covers just the packing of the files and is restored before the result
        // is examined. Returning or opening the error dialog with the override still set would
        // leave the whole program with the wait cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QString error;
        const bool zipped = writeStampedZip(base, &error);
        QApplication::restoreOverrideCursor();
        if (!zipped)
            return void(say(error, mtError));
        hook(QStringLiteral("Enviando correo..."));
        // Reached only if the zip was written. The kind of mail follows the state of the document,
        // so the cancelled state of an invoice or complement is taken into account when the
        // message is chosen.
        sendStampedDocument(dm, base, email,
                            invoices ? invoiceMailKind(focusedDocInt(list, "STATUS_FACTURA"))
                                     : complementMailKind(focusedDocInt(list, "ST_CANCELADO")));
        hook(QString());
        break;
    }
    default:
        break;
    }
}
