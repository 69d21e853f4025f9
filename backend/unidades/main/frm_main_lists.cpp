// TfrmMain: its lists (products, clients, suppliers, vehicles, users), the cloud
// synchronisation triggers and the online payments panel. The rules live in
// main/lists and main/sync; these handlers read the widgets and call them.

#include "main/frm_main.h"

#include "accounts/clients/frm_AdminProductosRelacion.h"
#include "accounts/clients/frm_ClientEditor.h"
#include "cashier/jugs/frm_jugs.h"
#include "cashier/linedialogs/frm_linedialogs.h"
#include "cloud/CloudRequest.h"
#include "cloud/calls/OtherCalls.h"
#include "cloud/dm_dataremote.h"
#include "core/db/MemoryTable.h"
#include "core/session/Config.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/frm_splash.h"
#include "main/export/Templates.h"
#include "main/export/ui/ShownColumns.h"
#include "main/lists/RecordLists.h"
#include "main/ribbon/RibbonRules.h"
#include "main/sync/OnlinePayments.h"
#include "main/sync/SyncTriggers.h"
#include "products/editor/frm_product_editor.h"
#include "products/employees/frm_emp_editor.h"
#include "core/modules/dm_datapermisos.h"
#include "products/import/frm_excelstringgrid.h"
#include "products/import/frm_importprod.h"
#include "products/list/ListModel.h"
#include "products/list/frm_list_tools.h"
#include "products/suppliers/frm_suppliers.h"
#include "products/workshop/frm_vehicles.h"
#include "sales/balances/frm_Editorsaldos.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qv::mainwin;

namespace {

const QString NoProducts = QStringLiteral("No hay productos registrados en la base de datos.");

// A modal message box with only an OK button; the handlers that use it return right after, so the
// text is the whole answer to a refused action.
void error(const QString &text)
{
    TSpanishDialog::MessageDlg(text, mtError, mbOK);
}

// The columns of each list, by field, with the captions the screen shows.
using Captions = QList<std::pair<const char *, const char *>>;

// Built on the first call and kept, since the pairs hold plain pointers to literals. Pairs are
// matched by field name, so their order here does not have to follow the query.
const Captions &productCaptions()
{
    static const Captions c = {
        {"ID", "Id"}, {"DESC_SHORT", "Descripción"}, {"DESC_LONG", "Descripción larga"}, {"CODE", "Código"},
        {"CODE_EX", "Código prov"}, {"BARCODE", "Código de barras"}, {"UNIDAD", "Unidad"}, {"MARCA", "Marca"},
        {"CATEGORIA", "Categoría"}, {"GRUPO1", "Grupo 1"}, {"GRUPO2", "Grupo 2"}, {"PROVEEDOR", "Proveedor"},
        {"PRICE_COST", "Costo"}, {"INV_MIN", "Mínimo"}, {"INV_MAX", "Máximo"}, {"EXISTENCIA", "Existencia"},
        {"F_VIRTUAL", "Virtual"}, {"F_IS_KIT", "Kit"}, {"EXPIRATION", "Caducidad"}, {"EXEDENTE", "Excedente"},
        {"MINIMO", "Estatus"}, {"APARTADOS", "Apartados"}, {"IMPUESTO", "IVA"}, {"CLAVESAT", "Clave SAT"},
        {"B_ONLINE", "Sinc. Online"}, {"COMPRA_SUGERIDA", "Compra sugerida"}, {"CADUCIDAD", "Prox. Caducidad"},
        {"HOY", "Hoy"}};
    return c;
}

// Fields the product grid never shows.
const QStringList &hiddenProductFields()
{
    // The names must be upper case, because hideFields() folds each field to upper case before it
    // looks here. Hiding affects the view alone: B_SENDONLINE, B_LOTE and HOY stay in the rows and
    // are read by selectedProducts(), the lots button and the row colours.
    static const QStringList f = {"ID_CLASS", "ID_PROV", "ID_CAT", "ID_BRAND", "ID_GROUP1", "ID_GROUP2", "ID_PROM",
                                  "PROMO", "PRICE_AVG", "ID_UNIT", "ID_MONEDA", "B_SENDONLINE", "HOY", "B_LOTE"};
    return f;
}

// One plain record list. The area is the key under which its table and view are registered and
// looked up later, the view is the object name of the QTableView, and the hidden fields are
// written in upper case for hideFields().
struct ListLayout {
    const char *area;
    const char *view;
    RecordList list;
    Captions captions;
    QStringList hidden;
};

const std::vector<ListLayout> &listLayouts()
{
    static const std::vector<ListLayout> layouts = {
        {"gridClients", "tvClients", RecordList::Clients,
         {{"ID", "Id"}, {"CLASE", "Clase"}, {"NAME", "Nombre"}, {"RFC", "RFC"}, {"CURP", "CURP"}, {"CIUDAD", "Ciudad"}, {"ESTADO", "Estado"}, {"PAIS", "País"}, {"ADDRESS", "Dirección"},
          {"PHONE_1", "Teléfono"}, {"EMAIL", "Correo"}, {"FAX", "Fax"}, {"CODEPOST", "C. P"}, {"COLONIA", "Colonia"},
          {"NO_INT", "No. Int"}, {"NO_EXT", "No. Ext"}, {"LIMIT_CREDITO", "Limite Crédito"},
          {"NO_CLIENTE", "No. Cliente"}, {"B_RETISR", "I.S.R"}, {"PHONE_2", "Celular"}},
         {"NAME_CONTACT_POSITION", "NAME_CONTACT", "PHONE_2", "B_MAIN", "B_ONLINE", "B_SEND"}},
        {"gridProvs", "tvProvs", RecordList::Suppliers,
         {{"ID", "Id"}, {"NAME", "Nombre"}, {"ADDRESS", "Dirección"}, {"ADDRESS_ADDITIONAL", "Dirección adicional"},
          {"NAME_CONTACT", "Contacto"}, {"NAME_CONTACT_POSITION", "Puesto"}, {"PHONE_1", "Teléfono 1"},
          {"PHONE_2", "Teléfono 2"}, {"PHONE_3", "Teléfono 3"}, {"RFC", "RFC"}, {"CURP", "CURP"},
          {"EMAIL", "Correo"}, {"PAIS", "País"},
          {"ESTADO", "Estado"}, {"CIUDAD", "Ciudad"}},
         {}},
        {"gridVehiculos", "tvVehiculos", RecordList::Vehicles,
         {{"ID", "Id"}, {"CLIENTE", "Cliente"}, {"PLACA", "Placa"}, {"YEAR_", "Año"}, {"KILOMETRAJE", "Kilometraje"},
          {"SERIE", "Serie"}, {"MARCA", "Marca"}, {"MODELO", "Modelo"}, {"COLOR", "Color"},
          {"DESCRIPCION_COLOR", "Descripción color"}},
         {}},
        {"gridUser", "tvUser", RecordList::Users,
         {{"ID", "Id"}, {"NAME", "Nombre"}, {"ADDRESS", "Dirección"}, {"PHONE", "Teléfono"}, {"EMAIL", "Correo"},
          {"CELLPHONE", "Celular"}, {"USERNAME", "Usuario"}},
         {}},
    };
    return layouts;
}

// Sets every column explicitly, shown as well as hidden, so a refill that brings the fields in
// another order leaves no stale state. Column c of the view is taken to be field c of the table,
// and an empty hidden list shows everything.
void hideFields(QTableView *view, const qv::MemoryTable &rows, const QStringList &hidden)
{
    for (int c = 0; c < rows.columnCount(); ++c)
        view->setColumnHidden(c, hidden.contains(rows.fields().value(c).toUpper()));
}

} // namespace

// Wires models, buttons and timer to widgets that must already exist: most findChild() results are
// used without a null test. It is meant to run once, as a second run would add another set of
// tables and connections and each click would be handled twice.
void TfrmMain::buildLists()
{
    tSincronizar = new QTimer(this);
    tSincronizar->setObjectName(QStringLiteral("tSincronizar"));
    connect(tSincronizar, &QTimer::timeout, this, &TfrmMain::tSincronizarTimer);
    m_syncGate = std::make_unique<SyncCloseGate>();
    // The member has the same name as the free function, so the qualified name is needed to reach
    // the latter. The main data module is looked up at each call, not captured here.
    productCloud = [] { return qv::mainwin::productCloud(*dmData); };

    // The product list over the main data module's list, coloured by its next expiry.
    if (dmData) {
        qv::MemoryTable *rows = &dmData->sqlProdView;
        m_productList = new qv::products::CaptionedList(rows, this);
        m_productList->setCaptions(productCaptions());
        // The row arrives as a row of the source table and is used without mapping. The colours
        // come from comparing CADUCIDAD with HOY, the day delivered by the same query, which is
        // why HOY must stay in the rows although its column is hidden.
        m_productList->rowColours = [rows](int row) -> std::optional<std::pair<QColor, QColor>> {
            const auto c = expiryColours(rows->value(row, QStringLiteral("CADUCIDAD")),
                                         rows->value(row, QStringLiteral("HOY")));
            // No colours means the row keeps the view's normal painting.
            if (!c)
                return std::nullopt;
            return std::pair{c->background, c->text};
        };
        auto *view = findChild<QTableView *>(QStringLiteral("tvProducts"));
        view->setModel(m_productList);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Hidden columns are lost when the model resets, so they are set again after every refill.
        // This connection has to come before the one to applyColumnRules() below: Qt calls slots
        // in the order they were connected, and hideFields() shows every column that is not in its
        // list.
        connect(m_productList, &QAbstractItemModel::modelReset, view,
                [view, rows] { hideFields(view, *rows, hiddenProductFields()); });
        // The clicked index belongs to the view's model, so it is mapped to the source row before
        // the ID is read. FIDProd then tells the data module which product is current.
        connect(view, &QAbstractItemView::clicked, this, [this, rows](const QModelIndex &index) {
            dmData->FIDProd = rows->value(m_productList->mapToSource(index).row(), QStringLiteral("ID")).toInt();
        });
        // A double click is a shortcut for the ribbon button, so it does nothing while that button
        // is hidden.
        connect(view, &QAbstractItemView::doubleClicked, this, [this] {
            if (QAction *edit = action(QStringLiteral("lblProdEdit")); edit && edit->isVisible())
                lblProdEditClick();
        });
    }
    // Columns shown or hidden by the settings and rights: the rules hold across reloads.
    if (dmData) {
        // The models and tables are taken from m_docLists here and kept by pointer, so the
        // document lists have to be built before this method runs.
        const std::pair<const char *, std::pair<QAbstractItemModel *, const qv::MemoryTable *>> ruled[] = {
            {"tvProducts", {m_productList, &dmData->sqlProdView}},
            {"tvDocs", {m_docLists[sqlQryDocs].model, m_docLists[sqlQryDocs].rows}}};
        for (const auto &[name, list] : ruled) {
            const QString view = QLatin1String(name);
            m_ruledViews.insert(view, {findChild<QTableView *>(view), list.second});
            // Connected after hideFields(), so for the products the settings and rights have the
            // last word on each reset.
            connect(list.first, &QAbstractItemModel::modelReset, this, [this, view] { applyColumnRules(view); });
        }
    }
    // The price panel beside the list.
    auto *prices = new qv::MemoryTable(this);
    // loadPrices() finds this table again by its object name, so the two strings must stay equal.
    // The same holds for tvPrecio below.
    prices->setObjectName(QStringLiteral("sqlPrices"));
    auto *priceList = new qv::products::CaptionedList(prices, this);
    priceList->setCaptions({{"PRICE_NAME", "Nombre"}, {"PRECIO_FINAL", "Precio de venta"}, {"IS_MAIN", "Principal"}});
    auto *pricesLayout = new QVBoxLayout(pnPrecios);
    pricesLayout->setContentsMargins(0, 0, 0, 0);
    pricesLayout->addWidget(new QLabel(QStringLiteral("<b>Precios de venta</b>"), pnPrecios));
    auto *tvPrecio = new QTableView(pnPrecios);
    tvPrecio->setObjectName(QStringLiteral("tvPrecio"));
    tvPrecio->setModel(priceList);
    tvPrecio->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pricesLayout->addWidget(tvPrecio);
    // Must come after setModel(), which gives the view its selection model; without a data module
    // there is no model and the block is skipped. Setting another model later would leave this
    // connection on the old selection model.
    if (auto *view = findChild<QTableView *>(QStringLiteral("tvProducts")); view && view->selectionModel())
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
            // Prices are queried only while their panel is open, so moving through the list costs
            // no query when it is closed.
            if (!pnPrecios->isHidden())
                loadPrices();
            // The lots button follows the current product: visible when B_LOTE is 1, hidden
            // otherwise. With no product to act on, its last state is left alone.
            if (QAction *lots = action(QStringLiteral("cmdLotes")); lots && !productsEmpty()) {
                const auto *view = findChild<QTableView *>(QStringLiteral("tvProducts"));
                const int row = m_productList->mapToSource(view->currentIndex()).row();
                // An invalid current index maps to row -1, for which there is no product to read.
                if (row >= 0)
                    lots->setVisible(dmData->sqlProdView.value(row, QStringLiteral("B_LOTE")).toInt() == 1);
            }
        });
    auto *search = findChild<QLineEdit *>(QStringLiteral("edSearch"));
    // The cast is not checked, so the search panel must have been given a QHBoxLayout beforehand.
    auto *searchRow = static_cast<QHBoxLayout *>(pnSearch->layout());
    for (auto [name, caption, handler] :
         {std::tuple{"cmdBuscar", "Buscar", &TfrmMain::cmdBuscarClick},
          std::tuple{"cxButton2", "Limpiar", &TfrmMain::cxButton2Click}}) {
        auto *b = new QPushButton(QString::fromUtf8(caption), pnSearch);
        b->setObjectName(QLatin1String(name));
        // Inside a dialog an auto-default button would react to Enter by itself; here Enter in
        // edSearch already runs the search through returnPressed.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        searchRow->addWidget(b);
    }
    connect(search, &QLineEdit::returnPressed, this, &TfrmMain::cmdBuscarClick);
    connect(findChild<QLineEdit *>(QStringLiteral("edFindPanel")), &QLineEdit::textChanged, this,
            &TfrmMain::applyFindPanel);
    // The caption names what the button will do, not what the list shows: a list of active
    // products offers to deactivate them. cmdFiltroClick() changes it when the filter switches
    // between the two.
    if (QAction *mode = action(QStringLiteral("cmdEstatus")))
        mode->setText(QStringLiteral("Desactivar"));

    // Each layout gets its own table and model, registered under the area name so that
    // reloadRecordList(), focusedId(), focusedValue() and focusRecord() can work for all of them.
    // The tables stay empty here; reloadRecordList() fills them.
    for (const ListLayout &entry : listLayouts()) {
        auto *rows = new qv::MemoryTable(this);
        auto *list = new qv::products::CaptionedList(rows, this);
        list->setCaptions(entry.captions);
        auto *view = findChild<QTableView *>(QLatin1String(entry.view));
        view->setModel(list);
        // Copied so that the lambda below owns its list of fields.
        const QStringList hidden = entry.hidden;
        connect(list, &QAbstractItemModel::modelReset, view, [view, rows, hidden] { hideFields(view, *rows, hidden); });
        m_lists.insert(QLatin1String(entry.area), rows);
        m_listViews.insert(QLatin1String(entry.area), view);
    }
    // Unlike the product list, these need the ribbon button to be both visible and enabled. The
    // view and button names and the handler are captured by copy, as the inner lambda outlives
    // this call.
    const auto onDoubleClick = [this](const char *view, const char *button, void (TfrmMain::*handler)()) {
        connect(findChild<QTableView *>(QLatin1String(view)), &QAbstractItemView::doubleClicked, this, [=, this] {
            if (QAction *a = action(QLatin1String(button)); a && a->isVisible() && a->isEnabled())
                (this->*handler)();
        });
    };
    onDoubleClick("tvClients", "lblClientEdit", &TfrmMain::lblClientEditClick);
    onDoubleClick("tvProvs", "lblProvEdit", &TfrmMain::lblProvEditClick);
    onDoubleClick("tvVehiculos", "cmdVehiculosedit", &TfrmMain::cmdVehiculoseditClick);
    onDoubleClick("tvUser", "cmdEditUser", &TfrmMain::cmdEditUserClick);

    memAbonosonline = new qv::MemoryTable(this);
    // The order matters twice: appendRow() in cmdUpdateAbOnlineClick() fills the fields by
    // position, and the hidden keys below are columns 0 (id) and 5 (id_doc).
    memAbonosonline->setFields({QStringLiteral("id"), QStringLiteral("desc"), QStringLiteral("abono"),
                                QStringLiteral("fecha"), QStringLiteral("comen"), QStringLiteral("id_doc")});
    auto *payments = new qv::products::CaptionedList(memAbonosonline, this);
    payments->setCaptions({{"desc", "Descripción"}, {"abono", "Abono"}, {"fecha", "Fecha"}, {"comen", "Comentario"}});
    auto *tvAbOnline = findChild<QTableView *>(QStringLiteral("tvAbOnline"));
    tvAbOnline->setModel(payments);
    // A refill resets the model, and with it the header's hidden keys.
    const auto hideKeys = [tvAbOnline] {
        // The two keys are hidden but still read by name when a payment is applied or cancelled.
        tvAbOnline->setColumnHidden(0, true);
        tvAbOnline->setColumnHidden(5, true);
    };
    // Needed once by hand, because no reset has happened since the model was set.
    hideKeys();
    connect(payments, &QAbstractItemModel::modelReset, tvAbOnline, hideKeys);
    for (auto [name, handler] : {std::pair{"cmdUpdateAbOnline", &TfrmMain::cmdUpdateAbOnlineClick},
                                 std::pair{"cmdAplicarAbono", &TfrmMain::cmdAplicarAbonoClick},
                                 std::pair{"cmdCancelar", &TfrmMain::cmdCancelarClick}}) {
        auto *b = findChild<QToolButton *>(QLatin1String(name));
        b->setEnabled(true);
        connect(b, &QToolButton::clicked, this, handler);
    }
}

// ---- Synchronisation -----------------------------------------------------------------------------

void TfrmMain::tSincronizarTimer()
{
    // Does nothing if the timer has been stopped, if this installation is not the server, or if
    // the cloud service is switched off.
    if (!tSincronizar->isActive() || dmData->FBServer != 1 || !dmData->FBNubeOrvalisTools)
        return;
    // An automatic run covers the current day only; wider ranges are started from cmdSinc1Click().
    updateDataOnline(QDate::currentDate(), QDate::currentDate());
}

// Mind the order: the end date comes first here, while startSyncRun() takes the start first. Both
// are QDate, so swapped arguments would compile and give a reversed range.
void TfrmMain::updateDataOnline(const QDate &end, const QDate &start)
{
    startSyncRun(*dmData, *dmdataremote, start, end, {tSincronizar, barSinc, lbProgT});
}

void TfrmMain::cmdSinc1Click()
{
    // Asks for the date range and starts a run by hand. Administrators can also have documents of
    // that range, or the products, reset before the run.
    Tfrmfilterdate dates(this);
    dates.Tag = 1001;
    const bool administrator = HasPrivilege(1);
    dates.chReset->setVisible(administrator);
    dates.chProducto->setVisible(administrator);
    if (dates.exec() != QDialog::Accepted)
        return;
    const QDate from = dates.dtStart->date();
    const QDate to = dates.dtEnd->date();
    // The boxes count only for an administrator; hiding them above is not relied on alone. The
    // document reset uses the same two dates as the run, the product reset takes no dates, and
    // both are executed before the run starts.
    if (administrator) {
        if (dates.chReset->isChecked())
            dmData->executeScript(resetDocumentsScript(from, to));
        if (dates.chProducto->isChecked())
            dmData->executeScript(resetProductsScript());
    }
    // End first, then start, as updateDataOnline() expects.
    updateDataOnline(to, from);
}

// Tells whether closing may go on: false only when the gate answers Wait. Plain settings are
// passed in as values, while the checks that need the network, the database or the running state
// are passed as callables, so decide() can choose which ones to make.
bool TfrmMain::syncCloseGate()
{
    TdmData &dm = *dmData;
    CloseGateInputs in;
    in.minutes = FMinutosSubir;
    in.nube = dm.FBNubeOrvalisTools;
    in.server = dm.FBServer;
    in.ptv = dm.FBPTV;
    // A database error while reading the branch key must not escape into the closing of the
    // window, so it is treated as having no key.
    try {
        in.key = qv::cloud::branchKey(dm).trimmed();
    } catch (const qv::DbError &) {
        in.key.clear();
    }
    // The gate is a member, so repeated attempts to close are answered by the same object. The
    // callables are assigned anew on each call, before decide() uses them.
    SyncCloseGate &gate = *m_syncGate;
    gate.reachable = [] { return qv::cloud::verificarconexion(); };
    gate.keyAccepted = [&dm](const QString &key) { return qv::cloud::validate_claveSucursal(dm, key); };
    gate.pending = [&dm] { return pendingAtClose(dm, *dmdataremote); };
    gate.timerOn = [this] { return tSincronizar->isActive(); };
    // The flag is read with an atomic load, because the synchronisation may run on another thread.
    gate.running = [] { return dmdataremote->FBExecuteHilo.load(); };
    // A run started by the gate covers today only, like one started by the timer.
    gate.startRun = [this] { updateDataOnline(QDate::currentDate(), QDate::currentDate()); };
    return gate.decide(in) != CloseGate::Wait;
}

// ---- Online payments -------------------------------------------------------------------------------

void TfrmMain::cmdUpdateAbOnlineClick()
{
    // Emptied before the service is asked, so a failed connection leaves an empty list and not old
    // payments that could still be applied.
    memAbonosonline->clear();
    // The same order as in buildLists(), since the rows below are appended by position.
    memAbonosonline->setFields({QStringLiteral("id"), QStringLiteral("desc"), QStringLiteral("abono"),
                                QStringLiteral("fecha"), QStringLiteral("comen"), QStringLiteral("id_doc")});
    const OnlinePaymentsReply reply = fetchOnlinePayments(*dmData);
    if (reply.transportFailed) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo conectar al servidor de OrvalisTools"), mtWarning, mbOK);
        return;
    }
    for (const OnlinePayment &p : reply.rows)
        memAbonosonline->appendRow({p.id, p.desc, p.abono.toString(2), p.fecha, p.comen, p.idDoc});
    // Applying is done through a callback; while none is set the button stays disabled after a
    // refresh, and cmdAplicarAbonoClick() makes the same test.
    if (auto *apply = findChild<QToolButton *>(QStringLiteral("cmdAplicarAbono")))
        apply->setEnabled(bool(applyOnlinePayment));
}

// Applies one listed payment in steps that must keep their order: refuse one already applied here,
// check that its document can take it, let the user confirm it through applyOnlinePayment, then
// report it to the service and refresh the list.
void TfrmMain::cmdAplicarAbonoClick()
{
    auto *view = findChild<QTableView *>(QStringLiteral("tvAbOnline"));
    // With no current row the first one is used, so a freshly filled list can be applied without a
    // click.
    const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    // Tested before any value is read, as row 0 does not exist in an empty list.
    if (memAbonosonline->rowCount() == 0 || !applyOnlinePayment)
        return;
    const qint64 idDoc = memAbonosonline->value(row, QStringLiteral("id_doc")).toLongLong();
    const qint64 id = memAbonosonline->value(row, QStringLiteral("id")).toLongLong();
    // A payment applied here whose notice the service did not take is still listed by it.
    if (isApplied(*dmData, id)) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(AlreadyApplied), mtInformation, mbOK);
        cmdUpdateAbOnlineClick();
        return;
    }
    // A non-empty refusal is the message for the user and ends the action; otherwise the target
    // also carries the stamped flag and uuid that the payment window needs.
    const PaymentTarget target = paymentTarget(*dmData, idDoc);
    if (!target.refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(target.refusal, mtWarning, mbOK);
        return;
    }
    // The list holds the amount as text, so it is parsed back here; text that is not an amount
    // becomes the default Currency.
    const auto amount = qv::Currency::fromString(memAbonosonline->value(row, QStringLiteral("abono")).toString());
    // A false result means nothing was applied by this call, so the service must not be told
    // otherwise.
    if (!applyOnlinePayment(this, int(idDoc), target.stamped, !target.uuid.isEmpty(), amount.value_or(qv::Currency()),
                            id)) {
        // Another till applied it while the payment window was open: the window said so, the list drops it.
        if (isApplied(*dmData, id))
            cmdUpdateAbOnlineClick();
        return;
    }
    // Applied either way: the list drops it, and the notice is sent again with the next refresh.
    if (!markApplied(*dmData, id))
        TSpanishDialog::MessageDlg(
            QStringLiteral("Se aplicó el abono, pero no se puedo conectar a la nube para cambiar el estatus."), mtWarning,
            mbOK);
    cmdUpdateAbOnlineClick();
}

// Cancels the current payment, or the first one when no row is current. The empty test comes first
// in the condition, so the question is not asked when there is nothing to cancel.
void TfrmMain::cmdCancelarClick()
{
    auto *view = findChild<QTableView *>(QStringLiteral("tvAbOnline"));
    const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    if (memAbonosonline->rowCount() == 0
        || TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de cancelar el abono seleccionado?"), mtConfirmation,
                                      mbYes | mbNo)
               != mrYes)
        return;
    // The list is fetched again only after a successful cancel; otherwise the row stays where it
    // is for another try.
    if (cancelOnlinePayment(*dmData, memAbonosonline->value(row, QStringLiteral("id")).toLongLong())) {
        TSpanishDialog::MessageDlg(QStringLiteral("El registro fue cancelado"), mtInformation, mbOK);
        cmdUpdateAbOnlineClick();
    } else {
        TSpanishDialog::MessageDlg(QStringLiteral("El registro no pudo ser cancelado. Intentar de nuevo"), mtWarning, mbOK);
    }
}

// ---- Product list ------------------------------------------------------------------------------------

void TfrmMain::reloadProducts()
{
    // Runs the stored query, so a reload after any action keeps the last search or filter. The
    // remembered row is read after it, because it refers to the rows just loaded.
    m_productQuery.open(*dmData);
    // The remembered product, else the first row: every action needs a focused row.
    int row = dmData->sqlProdViewRow;
    // A negative row means the remembered product is not in this result; with an empty result the
    // row stays negative and nothing is selected.
    if (row < 0 && dmData->sqlProdView.rowCount() > 0)
        row = 0;
    auto *view = findChild<QTableView *>(QStringLiteral("tvProducts"));
    // The remembered row counts in the source table, and the view may order its rows differently,
    // so it is mapped first.
    if (row >= 0 && view)
        view->selectRow(m_productList->mapFromSource(dmData->sqlProdView.index(row, 0)).row());
    // Comes last: the new rows have to be filtered again, and if the row just selected is filtered
    // out the selection moves to one that is visible.
    applyFindPanel();
}

// Filters on the screen only, by hiding rows of the view; the table keeps them all. Code that
// picks products must therefore test isRowHidden(), as focusedProductRow() and selectedProducts()
// do.
void TfrmMain::applyFindPanel()
{
    auto *view = findChild<QTableView *>(QStringLiteral("tvProducts"));
    const auto *find = findChild<QLineEdit *>(QStringLiteral("edFindPanel"));
    if (!view || !find || !view->model())
        return;
    // A closed panel counts as empty text, so closing it brings all rows back even if its field
    // still holds something.
    const QString text = pnFindPanel->isHidden() ? QString() : find->text().trimmed();
    const QAbstractItemModel *model = view->model();
    int first = -1;
    // A row stays if any visible column contains the text, ignoring case. Hidden columns are
    // skipped, so typing 12 does not bring up a product merely because its hidden ID_CAT is 12.
    // The inner loop stops at the first match.
    for (int r = 0; r < model->rowCount(); ++r) {
        bool match = text.isEmpty();
        for (int c = 0; c < model->columnCount() && !match; ++c)
            match = !view->isColumnHidden(c) && model->index(r, c).data().toString().contains(text, Qt::CaseInsensitive);
        view->setRowHidden(r, !match);
        if (match && first < 0)
            first = r;
    }
    const QModelIndex current = view->currentIndex();
    // The user's row is kept while it is still visible; otherwise the first match takes over. With
    // no match the selection is cleared, but Qt keeps the current index, so a valid current index
    // alone does not prove there is a product to act on.
    if (first >= 0 && (!current.isValid() || view->isRowHidden(current.row())))
        view->selectRow(first);
    else if (first < 0)
        view->clearSelection();
}

// Reloads the list with the given product as the current one. FIDProd must be set before the
// reload. An id of 0 or less leaves the remembered product as it was and just reloads.
void TfrmMain::focusProduct(int id)
{
    if (id > 0)
        dmData->FIDProd = id;
    reloadProducts();
}

// Empty as the user sees it: rows the find panel hides are not there to act on.
bool TfrmMain::productsEmpty() const
{
    if (dmData->sqlProdView.rowCount() == 0)
        return true;
    // With 50 rows loaded and a find text that matches none, the table is not empty but no row is
    // visible, so this gives true.
    return focusedProductRow() < 0;
}

// Returns a row of sqlProdView, not of the view, so callers can read fields with it directly. A
// visible current row wins, then the first visible row, and -1 means there is none.
int TfrmMain::focusedProductRow() const
{
    const auto *view = findChild<QTableView *>(QStringLiteral("tvProducts"));
    if (!view || !view->model())
        return -1;
    const QModelIndex current = view->currentIndex();
    if (current.isValid() && !view->isRowHidden(current.row()))
        return m_productList->mapToSource(current).row();
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (!view->isRowHidden(r))
            return m_productList->mapToSource(view->model()->index(r, 0)).row();
    return -1;
}

// The products a bulk action works on, copied into plain rows so that the result stays valid after
// the list is reloaded.
QList<ProductRow> TfrmMain::selectedProducts() const
{
    QList<ProductRow> rows;
    auto *view = findChild<QTableView *>(QStringLiteral("tvProducts"));
    QModelIndexList picked = view->selectionModel() ? view->selectionModel()->selectedRows() : QModelIndexList();
    // selectedRows() reports rows selected across all columns; when there is none, the current row
    // stands in for the selection.
    if (picked.isEmpty() && view->currentIndex().isValid())
        picked << view->currentIndex();
    const qv::MemoryTable &t = dmData->sqlProdView;
    for (const QModelIndex &index : std::as_const(picked)) {
        if (view->isRowHidden(index.row()))
            continue; // left out by the find panel
        const int r = m_productList->mapToSource(index).row();
        rows << ProductRow{t.value(r, QStringLiteral("ID")).toInt(), t.value(r, QStringLiteral("B_ONLINE")).toInt(),
                           t.value(r, QStringLiteral("B_SENDONLINE")).toInt(),
                           t.value(r, QStringLiteral("DESC_SHORT")).toString()};
    }
    return rows;
}

void TfrmMain::cmdBuscarClick()
{
    const QString text = findChild<QLineEdit *>(QStringLiteral("edSearch"))->text().trimmed();
    // Blank text is ignored and leaves the list as it is; going back to the full list is the job
    // of cxButton2Click().
    if (text.isEmpty())
        return;
    // Replaces the whole query, so conditions set in the filter dialog are dropped, while the
    // choice of active or inactive products is kept.
    m_productQuery = ProductListQuery::search(productMode() == 1, text);
    reloadProducts();
}

void TfrmMain::cxButton2Click()
{
    findChild<QLineEdit *>(QStringLiteral("edSearch"))->clear();
    m_productQuery = ProductListQuery{};
    // The fresh query has lost the active or inactive choice, so it is put back; clearing a search
    // must not change which of the two lists is shown.
    m_productQuery.active = productMode() == 1;
    reloadProducts();
}

void TfrmMain::cmdFiltroClick()
{
    TfrmFilterprod filter(this);
    filter.setRgName(productMode());
    if (filter.exec() != QDialog::Accepted)
        return;
    // Starts from an empty query, so nothing of an earlier search or filter survives. The text of
    // a condition counts only if its box is ticked, even when something was typed.
    ProductListQuery q;
    q.idProv = filter.supplierId();
    q.idCat = filter.categoryId();
    q.desc = filter.chDesc->isChecked() ? filter.edDesc->text() : QString();
    q.notes = filter.chNotas->isChecked() ? filter.edNotas->text() : QString();
    q.code = filter.chcode->isChecked() ? filter.edCode->text() : QString();
    q.barcode = filter.chCodebar->isChecked() ? filter.edCodebar->text() : QString();
    q.active = filter.rgName() != 0;
    m_productQuery = q;
    // The button follows the new list: active products can be deactivated, inactive ones
    // activated.
    if (QAction *mode = action(QStringLiteral("cmdEstatus")))
        mode->setText(q.active ? QStringLiteral("Desactivar") : QStringLiteral("Activar"));
    reloadProducts();
}

void TfrmMain::cmdEstatusClick()
{
    if (productsEmpty()) {
        error(NoProducts);
        return;
    }
    // The script is built from the selection and the current mode. Only if it succeeds are the
    // list and the stock status refreshed; after a failure the screen still shows what is stored.
    if (dmData->executeScript(statusScript(selectedProducts(), productMode()))) {
        reloadProducts();
        RefreshStockStatus();
    }
}

// Stores the given virtual flag on all selected products, by the same path as cmdEstatusClick().
void TfrmMain::SetProductsVirtual(int value)
{
    if (productsEmpty()) {
        error(NoProducts);
        return;
    }
    if (dmData->executeScript(virtualScript(selectedProducts(), value))) {
        reloadProducts();
        RefreshStockStatus();
    }
}

void TfrmMain::lblProdAddClick()
{
    bool saved = false;
    bool publish = false;
    int id = 0;
    {
        // The editor lives in its own block so that it is destroyed before the cloud is contacted;
        // what is needed later is copied out first.
        TfrmProductEditor editor(this);
        editor.Tag = 0;
        editor.SetMode(0, -1);
        saved = editor.exec() == QDialog::Accepted;
        if (saved) {
            id = editor.FIDPROD;
            // A hidden box counts as not ticked, whatever its stored state.
            publish = !editor.chSincronizar->isHidden() && editor.chSincronizar->isChecked();
            // The list is reloaded on the new product only when it shows active ones; the list of
            // inactive products is left as it is.
            if (productMode() == 1)
                focusProduct(id);
        }
    }
    const ProductCloud cloud = productCloud();
    // The order saves work: the connection is tried only for a saved product to be published with
    // the module on. Each callable is tested before it is called, since it may be unset.
    if (saved && publish && cloud.moduleOn && cloud.reachable && cloud.reachable() && cloud.uploadProduct)
        cloud.uploadProduct(id);
}

// One product opens the full editor, two or more open the bulk dialog, which changes just the
// chosen fields. Both paths store locally first and bring the cloud into line afterwards.
void TfrmMain::lblProdEditClick()
{
    if (productsEmpty()) {
        error(NoProducts);
        return;
    }
    const QList<ProductRow> rows = selectedProducts();
    if (rows.size() < 2) {
        // Taken before the editor opens, so r.online is the state before the edit and is compared
        // below with the user's new choice.
        const ProductRow r = rows.value(0);
        bool saved = false;
        bool publish = false;
        {
            TfrmProductEditor editor(this);
            editor.Tag = 1;
            editor.SetMode(1, r.id);
            saved = editor.exec() == QDialog::Accepted;
            publish = saved && !editor.chSincronizar->isHidden() && editor.chSincronizar->isChecked();
        }
        if (!saved)
            return;
        focusProduct(r.id);
        const ProductCloud cloud = productCloud();
        // The cloud copy is removed and then sent anew, not updated in place. Online before and
        // now unticked: delete only. Ticked: delete, then upload. Neither: the cloud is not
        // contacted at all.
        if ((r.online == 1 || publish) && cloud.moduleOn && cloud.reachable && cloud.reachable()) {
            if (cloud.deleteProduct)
                cloud.deleteProduct(r.id);
            if (publish && cloud.uploadProduct)
                cloud.uploadProduct(r.id);
        }
        return;
    }
    TfrmEditfull bulk(this);
    if (bulk.exec() != QDialog::Accepted)
        return;
    BulkEdit edit;
    // Copies an optional as it is; one without a value means the field is not to be changed, which
    // differs from choosing 0.
    const auto pick = [&bulk](TfrmEditfull::OptionId id, std::optional<int> &field) { field = bulk.chosen[id]; };
    pick(TfrmEditfull::Prov, edit.prov);
    pick(TfrmEditfull::Brand, edit.brand);
    pick(TfrmEditfull::Cat, edit.cat);
    pick(TfrmEditfull::Group1, edit.group1);
    pick(TfrmEditfull::Group2, edit.group2);
    pick(TfrmEditfull::Unit, edit.unit);
    pick(TfrmEditfull::Tax, edit.tax);
    pick(TfrmEditfull::Moneda, edit.moneda);
    if (bulk.chSat->isChecked())
        edit.claveSat = bulk.edClaveSat->text();
    pick(TfrmEditfull::Sincronizar, edit.online);
    pick(TfrmEditfull::CustomPrices, edit.customPrices);
    pick(TfrmEditfull::FixedPrice, edit.fixedPrice);
    // Accepting the dialog without choosing anything writes nothing.
    if (edit.empty())
        return;
    const ProductCloud cloud = productCloud();
    int last = 0;
    QStringList failed;
    QString why;
    // Each product has its own script, so one failure does not stop the others. With three
    // products and the second failing, the first and third are changed, the second is named in the
    // message, and the list ends on the third.
    for (const ProductRow &r : rows) {
        if (!dmData->executeScript({bulkEditStatement(edit, r.id)})) {
            failed << r.desc;
            // Only the last error text is kept; the names of all failed products are listed with
            // it.
            why = dmData->lastScriptError();
            continue;
        }
        last = r.id;
        if (!cloud.moduleOn)
            continue;
        // Must follow the bulk statement, because it reads B_ONLINE as that left it: 1 sets
        // B_SENDONLINE to 2, anything else sets it to 0. It runs for each changed product, even if
        // the online option was not part of the edit.
        dmData->executeScript(
            {{QStringLiteral("update products set B_SENDONLINE = IIF(B_ONLINE = 1,2,0) where id = ?"), {r.id}}});
        // The cloud copy is removed only when the option was expressly set to 0, not when it was
        // left unchosen.
        if (edit.online && *edit.online == 0 && cloud.deleteProduct)
            cloud.deleteProduct(r.id);
    }
    // The last product changed becomes the current one. If all failed, the id is still 0 and the
    // list is reloaded on the product remembered before.
    focusProduct(last);
    if (!failed.isEmpty())
        error(QStringLiteral("No se pudieron modificar los productos: ") + failed.join(QStringLiteral(", ")) +
              QStringLiteral("\n") + why);
}

void TfrmMain::cmdProdDeleteClick()
{
    if (productsEmpty()) {
        error(NoProducts);
        return;
    }
    // A local copy of the cloud hooks, so the wait hook set here applies to this deletion only.
    ProductCloud cloud = productCloud();
    TfrmSplash *wait = nullptr;
    cloud.wait = waitHook(wait);
    const QList<ProductRow> rows = selectedProducts();
    const int deleted = deleteProducts(*dmData, rows, cloud);
    // Deleting a null pointer does nothing, so no test is needed for the case in which no splash
    // was created.
    delete wait;
    // The reload is skipped when a single product was selected and not deleted; with several it is
    // done whatever the count.
    if (deleted > 0 || rows.size() > 1)
        reloadProducts();
}

// Applies the settings to the product columns. Each name is the view's name followed by the field,
// such as tvProducts and CODE_EX. The two code settings say when a column is not used, so they are
// negated, while the catalogue settings show theirs at 1.
void TfrmMain::custom_viewproductos()
{
    TdmData &dm = *dmData;
    const TConfig &c = AppConfig;
    const std::pair<const char *, bool> columns[] = {
        {"tvProductsCODE_EX", !dm.not_use_codeprov()}, {"tvProductsCODE", !dm.not_use_code()},
        {"tvProductsMARCA", c.FUseCat_Marcas == 1},     {"tvProductsCATEGORIA", c.FUseCat_Categoria == 1},
        {"tvProductsGRUPO1", c.FUseCat_Grupo1 == 1},    {"tvProductsGRUPO2", c.FUseCat_Grupo2 == 1}};
    for (const auto &[column, shown] : columns)
        setShown(QLatin1String(column), shown);
}

void TfrmMain::cmdExportExClick()
{
    exportShownColumns(findChild<QTableView *>(QStringLiteral("tvProducts")));
}

// The wrapper restricts the export to the columns visible in the view, so hidden keys stay out of
// the sheet.
void TfrmMain::exportShownColumns(const QTableView *view)
{
    qv::mainwin::ShownColumns shown(view);
    dmData->Export_gird(&shown, this);
}

void TfrmMain::dxBarLargeButton3Click()
{
    TfrmListnotqty list(this);
    list.exec();
}

// ---- Clients, suppliers, vehicles, users -------------------------------------------------------------

void TfrmMain::reloadRecordList(const QString &area)
{
    // An unregistered area gives a null table here, and the call then does nothing.
    qv::MemoryTable *rows = m_lists.value(area);
    if (!rows || !dmData)
        return;
    for (const ListLayout &entry : listLayouts())
        if (area == QLatin1String(entry.area))
            loadRecordList(*dmData, entry.list, *rows);
}

// Returns 0 when the list is empty, which callers take as having no record. With rows but no
// current one it returns the ID of the first row, so an action works without a click.
int TfrmMain::focusedId(const char *area) const
{
    const qv::MemoryTable *rows = m_lists.value(QLatin1String(area));
    const QTableView *view = m_listViews.value(QLatin1String(area));
    if (!rows || rows->rowCount() == 0)
        return 0;
    const int row = view && view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    return rows->value(row, QStringLiteral("ID")).toInt();
}

// Chooses the row exactly as focusedId() does, so both speak of the same record as long as the
// list is not reloaded in between. An empty list gives an invalid QVariant, which reads as 0 or
// empty text.
QVariant TfrmMain::focusedValue(const char *area, const QString &field) const
{
    const qv::MemoryTable *rows = m_lists.value(QLatin1String(area));
    const QTableView *view = m_listViews.value(QLatin1String(area));
    if (!rows || rows->rowCount() == 0)
        return {};
    return rows->value(view && view->currentIndex().isValid() ? view->currentIndex().row() : 0, field);
}

// Puts the current row back after a reload, which resets the model. The first row with the ID
// wins; if the record is no longer listed, the current row is left alone.
void TfrmMain::focusRecord(const char *area, int id)
{
    const qv::MemoryTable *rows = m_lists.value(QLatin1String(area));
    QTableView *view = m_listViews.value(QLatin1String(area));
    if (!rows || !view)
        return;
    for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->value(row, QStringLiteral("ID")).toInt() == id) {
            view->setCurrentIndex(view->model()->index(row, 0));
            return;
        }
}

void TfrmMain::lblClientAddClick()
{
    TfrmClientEditor editor(this);
    editor.Tag = 0;
    if (editor.exec() != QDialog::Accepted)
        return;
    reloadRecordList(QStringLiteral("gridClients"));
    // The ID is read from the editor after it was accepted, as a new client has none beforehand;
    // the editor must therefore still exist here.
    focusRecord("gridClients", editor.FIDCliente);
}

void TfrmMain::lblClientEditClick()
{
    const int id = focusedId("gridClients");
    if (id == 0) {
        error(QStringLiteral("No hay clientes registrados en la base de datos."));
        return;
    }
    // An uploaded client is withdrawn from the cloud after the edit so that it is uploaded again.
    const bool sent = focusedValue("gridClients", QStringLiteral("B_SEND")).toInt() == 1;
    TfrmClientEditor editor(this);
    editor.Tag = 1;
    editor.FIDCliente = id;
    const bool accepted = editor.exec() == QDialog::Accepted;
    // Only an accepted edit of a client that was already sent touches the cloud.
    if (accepted && sent)
        resendEditedClient(*dmData, id, clientCloud(*dmData));
    // The list is reloaded after a cancel too, and the client is focused again because the reload
    // loses the current row.
    reloadRecordList(QStringLiteral("gridClients"));
    focusRecord("gridClients", id);
}

void TfrmMain::cmdRelationprodClick()
{
    const int id = focusedId("gridClients");
    if (id == 0) {
        error(QStringLiteral("No hay clientes registrados en la base de datos."));
        return;
    }
    TfrmAdminProductosRelacion relation(this);
    relation.FIDCliente = id;
    relation.FStrCliente = focusedValue("gridClients", QStringLiteral("NAME")).toString();
    if (relation.exec() == QDialog::Accepted)
        finalUploadStep();
}

void TfrmMain::lblClientDeleteClick()
{
    const int id = focusedId("gridClients");
    if (id == 0) {
        error(QStringLiteral("No hay clientes en la base de datos. "));
        return;
    }
    // The reload depends on the result, so a deletion that did not take place leaves the list and
    // its current row as they were.
    if (deleteClient(*dmData, id, clientCloud(*dmData)))
        reloadRecordList(QStringLiteral("gridClients"));
}

void TfrmMain::lblProvEditClick()
{
    // The right is tested here as well as on the ribbon, since a double click also leads to this
    // handler. Without it the call ends silently.
    if (!HasPrivilege(bit(5)))
        return;
    const int id = focusedId("gridProvs");
    if (id == 0) {
        error(QStringLiteral("No hay proveedores registrados en la base de datos."));
        return;
    }
    TfrmProvEditor editor(this);
    editor.Tag = 1;
    editor.FID = id;
    if (editor.exec() == QDialog::Accepted)
        reloadRecordList(QStringLiteral("gridProvs"));
}

void TfrmMain::lblProvDeleteClick()
{
    const int id = focusedId("gridProvs");
    if (id == 0) {
        error(QStringLiteral("No hay proveedores registrados en la base de datos."));
        return;
    }
    if (deleteSupplierRecord(*dmData, id))
        reloadRecordList(QStringLiteral("gridProvs"));
}

void TfrmMain::cmdVehiculosaddClick()
{
    TfrmVehicleEditor editor(this);
    editor.Tag = 0;
    // Tag 0 with ID 0 opens an empty vehicle; editing uses Tag 1 and the stored ID.
    editor.FID = 0;
    if (editor.exec() == QDialog::Accepted)
        reloadRecordList(QStringLiteral("gridVehiculos"));
}

void TfrmMain::cmdVehiculoseditClick()
{
    const int id = focusedId("gridVehiculos");
    if (id == 0) {
        error(QStringLiteral("No hay vehículos registrados en la base de datos."));
        return;
    }
    TfrmVehicleEditor editor(this);
    editor.Tag = 1;
    editor.FID = id;
    if (editor.exec() != QDialog::Accepted)
        return;
    reloadRecordList(QStringLiteral("gridVehiculos"));
    focusRecord("gridVehiculos", id);
}

void TfrmMain::cmdHistoricoVClick()
{
    const int id = focusedId("gridVehiculos");
    if (id == 0) {
        error(QStringLiteral("No hay vehículos registrados en la base de datos."));
        return;
    }
    Tfrmhistvehiculos history(this);
    history.FID = id;
    history.exec();
}

void TfrmMain::cmdVehiculosDeleteClick()
{
    const int id = focusedId("gridVehiculos");
    if (id == 0) {
        error(QStringLiteral("No hay vehículos registrados en la base de datos."));
        return;
    }
    if (deleteVehicle(*dmData, id))
        reloadRecordList(QStringLiteral("gridVehiculos"));
}

void TfrmMain::cmdEditUserClick()
{
    const int id = focusedId("gridUser");
    if (id == 0) {
        error(QStringLiteral("No hay usuarios en la base de datos. "));
        return;
    }
    TfrmEmpEditor editor(this);
    editor.Tag = 1;
    editor.FID = id;
    if (editor.exec() != QDialog::Accepted)
        return;
    reloadRecordList(QStringLiteral("gridUser"));
    // The editor stores the logged user's new rights; the ribbon follows them at once.
    if (id == dmData->FIdUser)
        ApplyPrivileges();
}

void TfrmMain::cmdDeleteUserClick()
{
    const int id = focusedId("gridUser");
    if (id == 0) {
        error(QStringLiteral("No hay usuarios en la base de datos. "));
        return;
    }
    if (deleteUser(*dmData, id))
        reloadRecordList(QStringLiteral("gridUser"));
}

void TfrmMain::dxBarLargeButton16Click()
{
    exportShownColumns(m_listViews.value(QStringLiteral("gridClients")));
}

void TfrmMain::dxBarLargeButton17Click()
{
    exportShownColumns(m_listViews.value(QStringLiteral("gridProvs")));
}

// ---- Templates -----------------------------------------------------------------------------------------

void TfrmMain::cmdFormatProductosClick()
{
    saveTemplate(SheetTemplate::Products);
}

void TfrmMain::cmdFormatClientClick()
{
    saveTemplate(SheetTemplate::Clients);
}

void TfrmMain::cmdFormatProvClick()
{
    saveTemplate(SheetTemplate::Suppliers);
}

void TfrmMain::cmdComfigBClick()
{
    TfrmconfigAddbotellones jugs(this);
    jugs.exec();
}

void TfrmMain::importSheet(int kind)
{
    TfrmImportprod import(this);
    import.FTIPO = kind;
    if (import.exec() != QDialog::Accepted)
        return;
    // The kind selects both what is imported and what is reloaded: 0 is clients, 1 is suppliers,
    // anything else is products. Price recalculation applies to products alone, and only if the
    // dialog left that option at 1.
    if (kind == 0) {
        reloadRecordList(QStringLiteral("gridClients"));
    } else if (kind == 1) {
        reloadRecordList(QStringLiteral("gridProvs"));
    } else {
        reloadProducts();
        if (import.FBRecalculatePrecios == 1)
            dmdataPermisos->recalcular_precios(false, true);
    }
}

// The grid is closed and destroyed before the list is read again. Its result is not looked at:
// list and stock status are refreshed however it was closed.
void TfrmMain::productGrid(int tag)
{
    {
        TfrmExcelStringGrid grid(this);
        grid.Tag = tag;
        grid.exec();
    }
    reloadProducts();
    RefreshStockStatus();
}

// Fills the price panel for the current product. It runs on row changes while the panel is
// visible, and with no current product it leaves the panel as it is.
void TfrmMain::loadPrices()
{
    auto *prices = findChild<qv::MemoryTable *>(QStringLiteral("sqlPrices"));
    const auto *view = findChild<QTableView *>(QStringLiteral("tvProducts"));
    const int row = m_productList->mapToSource(view->currentIndex()).row();
    if (!prices || row < 0)
        return;
    const int id = dmData->sqlProdView.value(row, QStringLiteral("ID")).toInt();
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), priceListQuery().sql, {id});
        prices->copyFrom(q);
    } catch (const qv::DbError &e) {
        // A failure is logged without a message box, which would otherwise appear on each move
        // through the list. The panel is emptied so that it does not show the prices of the
        // previous product.
        TdmData::Bitacora(QStringLiteral("Precios: ") + QString::fromUtf8(e.what()));
        prices->clear();
    }
    // Hides columns 0 and 1 after each fill, since filling resets the model and brings them back.
    if (auto *tv = findChild<QTableView *>(QStringLiteral("tvPrecio")))
        for (int c = 0; c < prices->columnCount(); ++c)
            tv->setColumnHidden(c, c < 2);
}

void TfrmMain::cmdSaldosClick()
{
    const int id = focusedId("gridClients");
    if (id == 0) {
        error(QStringLiteral("No hay clientes registrados en la base de datos."));
        return;
    }
    const qv::MemoryTable *rows = m_lists.value(QStringLiteral("gridClients"));
    const QTableView *view = m_listViews.value(QStringLiteral("gridClients"));
    TfrmEditorsaldos balances(this);
    balances.Tag = 1;
    balances.FIDCliente = id;
    // The same row as focusedId() used above, so the name belongs to the ID.
    balances.FstrCliente = rows->value(view->currentIndex().isValid() ? view->currentIndex().row() : 0,
                                       QStringLiteral("NAME"))
                               .toString();
    balances.FTotal = qv::Currency();
    balances.exec();
}

void TfrmMain::cmdPrinterTarjetaClick()
{
    const int id = focusedId("gridClients");
    if (id == 0) {
        error(QStringLiteral("No hay clientes registrados en la base de datos."));
        return;
    }
    dmdataPermisos->imprimir_qr_cliente(id);
}

// The product's further pictures, which may be added and deleted here.
void TfrmMain::cmdImagenesClick()
{
    if (productsEmpty()) {
        error(NoProducts);
        return;
    }
    const int row = focusedProductRow();
    const int id = dmData->sqlProdView.value(row, QStringLiteral("ID")).toInt();
    // Carried out of the block so that the dialog is gone before the list is reloaded. The ID is
    // read beforehand too, as a row number means nothing once the rows are replaced.
    bool accepted = false;
    {
        TfrmImagenes images(this);
        images.FID = id;
        images.Tag = 1;
        images.lbName->setText(dmData->sqlProdView.value(row, QStringLiteral("DESC_SHORT")).toString());
        accepted = images.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    reloadProducts();
    focusProduct(id);
}

// The client's pictures.
void TfrmMain::cmdRFotosClick()
{
    const int id = focusedId("gridClients");
    if (id == 0) {
        error(QStringLiteral("No hay clientes registrados en la base de datos."));
        return;
    }
    TfrmImagenes images(this);
    images.FID = id;
    images.Tag = 1;
    // Switches the shared picture dialog from products to clients, so that FID is read as a
    // client's ID.
    images.fBcliente = true;
    images.lbName->setText(focusedValue("gridClients", QStringLiteral("NAME")).toString());
    if (images.exec() != QDialog::Accepted)
        return;
    reloadRecordList(QStringLiteral("gridClients"));
    focusRecord("gridClients", images.FID);
}

void TfrmMain::cmdLotesClick()
{
    if (productsEmpty()) {
        error(NoProducts);
        return;
    }
    const int row = focusedProductRow();
    // A reference to the live table, not a copy: the row number holds until the reload at the end.
    const qv::MemoryTable &t = dmData->sqlProdView;
    // Tested here although the button is hidden for such products, because that visibility is
    // refreshed only when the current row changes.
    if (t.value(row, QStringLiteral("B_LOTE")).toInt() != 1) {
        error(QStringLiteral("El producto no esta configurado para lotes."));
        return;
    }
    {
        Tfrmlistalotesptv lots(this);
        // Product, stock and name are handed over before the window opens, so it does not depend
        // on the list's current row while it is shown.
        lots.FIDProducto = t.value(row, QStringLiteral("ID")).toInt();
        lots.FQty = t.value(row, QStringLiteral("EXISTENCIA")).toDouble();
        lots.lbName->setText(t.value(row, QStringLiteral("DESC_SHORT")).toString());
        lots.cmdPrint->hide();
        lots.Tag = 100;
        lots.exec();
    }
    // Done whatever the window returned, once it has been destroyed, so the list shows the stock
    // as now stored.
    reloadProducts();
}
