/*
 * Captures a goods entry and saves it to the main database. Lines come from a scan, the product
 * picker, the search pane, an xml file or a branch transfer, and are kept in a staging table of
 * the local database; after a change the grid and the total are read again from there. The reason
 * chosen decides which payment controls are enabled. Saving checks the controls and lines, commits
 * the entry and only then clears the staging table. FPriceCosto and cxspnC carry cost and quantity
 * into agregar_producto and must be set before it is called.
 */
#include "inventory/entries/frm_in_editor.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/print/CostFields.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "cloud/CloudRequest.h"
#include "core/seams/UiPort.h"
#include "inventory/catalogue/CatalogueLookups.h"
#include "inventory/entries/EntryPrint.h"
#include "inventory/entries/EntrySave.h"
#include "inventory/entries/frm_entry_dialogs.h"
#include "inventory/labels/frm_Generatecodebar.h"
#include "inventory/seams/InventorySeams.h"
#include "inventory/transfer/CloudTransfers.h"
#include "inventory/transfer/TransferXml.h"
#include "inventory/transfer/frm_Traspasos.h"
#include "sales/pickers/frm_select_product_qty.h"
#include "sales/pickers/ui/PickerWidgets.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;

namespace {

using qv::ui::RightAligned;
// Numbers reach the grid as text with fixed decimals, 2.5 as 2.500, so the numeric columns ask for
// right alignment themselves.
QVariant num(double v, int decimals = 3) { return QString::number(v, 'f', decimals); }
QVariant cur(Currency c) { return c.toString(2); }
void error(const QString &text) { TSpanishDialog::MessageDlg(text, mtError, mbOK); }
void information(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK); }

// showEvent hides a column by its place, int(Column::Recibido), so a column moved or inserted here
// needs that enum to follow.
TfrmInEditor::Model::Columns itemColumns()
{
    using L = inv::InItem;
    return {{{QStringLiteral("Entrada física"), [](const L &l) { return qv::ui::flagText(l.B_RECIBIDO); }},
             {QStringLiteral("Código"), [](const L &l) { return QVariant(l.code); }},
             {QStringLiteral("Cantidad"), [](const L &l) { return num(l.qty); }, RightAligned},
             {QStringLiteral("Producto"), [](const L &l) { return QVariant(l.desc_short); }},
             {QStringLiteral("Precio"), [](const L &l) { return cur(l.price); }, RightAligned},
             {QStringLiteral("I.V.A"), [](const L &l) { return cur(l.tax); }, RightAligned},
             {QStringLiteral("Total"), [](const L &l) { return cur(l.total); }, RightAligned},
             {QStringLiteral("Código Proveedor"), [](const L &l) { return QVariant(l.code_ex); }},
             {QStringLiteral("Código Barras"), [](const L &l) { return QVariant(l.barcode); }},
             {QStringLiteral("Cantidad previa"), [](const L &l) { return num(l.qty_previo); }, RightAligned},
             {QStringLiteral("Cantidad Final"), [](const L &l) { return num(l.qty_last); }, RightAligned},
             {QStringLiteral("Caducidad"), [](const L &l) { return qv::ui::flagText(l.b_fechacad); }},
             {QStringLiteral("Cad. Fecha"), [](const L &l) { return QVariant(l.strdt_caducidad); }},
             {QStringLiteral("Num. Lote"), [](const L &l) { return QVariant(l.NO_LOTE); }},
             {QStringLiteral("id"), [](const L &l) { return QVariant(l.id); }, RightAligned},
             {QStringLiteral("Observaciones"), [](const L &l) { return QVariant(l.obs_); }},
             {QStringLiteral("Costo anterior"), [](const L &l) { return num(l.costo_anteriorNeto, 2); }, RightAligned},
             {QStringLiteral("Costo promedio"), [](const L &l) { return num(l.costo_nuevo, 2); }, RightAligned},
             {QStringLiteral("Ap. Promedio"), [](const L &l) { return qv::ui::flagText(l.b_updatecostprom); }}}};
}

// Lines without a product are painted orange red with white text.
class ItemsModel : public TfrmInEditor::Model {
public:
    using TfrmInEditor::Model::Model;
    // The index is tested before it is used to reach a row, as rows() has no place for an invalid
    // one. An id_prod of 0 is the mark of a line not yet tied to a product, the same one
    // lineFocused and cmdAddItemClick look for; such a line keeps the entry from being saved.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && index.isValid() &&
            rows()[size_t(index.row())].id_prod == 0)
            return role == Qt::BackgroundRole ? QColor(0xF1, 0x7F, 0x63) : QColor(Qt::white);
        return TfrmInEditor::Model::data(index, role);
    }
};

// The scan and search boxes turn light yellow while focused.
class FocusColour : public QObject {
public:
    using QObject::QObject;
    // Returns false so that the box still handles its own focus event. The empty style sheet on
    // leaving gives back the normal look.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (auto *w = qobject_cast<QWidget *>(o); w && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
            w->setStyleSheet(e->type() == QEvent::FocusIn ? QStringLiteral("background-color: #FFFF9E;") : QString());
        return false;
    }
};

} // namespace

// Builds the widgets and connects them, but loads no lines or look-up lists: that waits for the
// first showEvent. Object names matter beyond styling, because showEvent finds some of the labels
// by name.
TfrmInEditor::TfrmInEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInEditor"));
    setWindowTitle(QStringLiteral("Entrada de producto"));
    auto *root = new QVBoxLayout(this);

    auto *toolbar = new QHBoxLayout;
    cmdProds = button("cmdProds", QStringLiteral("Proveedores"));
    tbCats = button("tbCats", QStringLiteral("Catálogos"));
    cmdProductos = button("cmdProductos", QStringLiteral("Productos"));
    cmdDescargar = button("cmdDescargar", QStringLiteral("Traspasos"));
    cmdXml = button("cmdXml", QStringLiteral(" Abrir xml"));
    for (QPushButton *b : {cmdProds, tbCats, cmdProductos, cmdDescargar, cmdXml})
        toolbar->addWidget(b);
    toolbar->addStretch();
    root->addLayout(toolbar);

    auto *head = new QGridLayout;
    lucbType = named(new QComboBox, "lucbType");
    dtDate = named(new QDateEdit(QDate::currentDate()), "dtDate");
    dtDate->setCalendarPopup(true);
    edBillNo = named(new QLineEdit, "edBillNo");
    cbEstatus = named(new QComboBox, "cbEstatus");
    cbEstatus->addItems({QStringLiteral("PAGADO"), QStringLiteral("PENDIENTE")});
    lucbPmtMtd = named(new QComboBox, "lucbPmtMtd");
    dtLimite = named(new QDateEdit(QDate::currentDate()), "dtLimite");
    dtLimite->setCalendarPopup(true);
    lucbProvider = named(new QComboBox, "lucbProvider");
    // A catalogue name as long as its column must not widen the window past the screen.
    for (QComboBox *c : {lucbType, lucbPmtMtd, lucbProvider}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(20);
    }
    chProv = named(new QCheckBox(QStringLiteral("Filtrar x proveedor")), "chProv");
    chUpdateCosto = named(new QCheckBox(QStringLiteral("Actualizar precios de costo")), "chUpdateCosto");
    chNotGroup = named(new QCheckBox(QStringLiteral("No agrupar productos")), "chNotGroup");
    chInFisico = named(new QCheckBox(QStringLiteral("Marcar como entrada física  ")), "chInFisico");
    chEtiquetas = named(new QCheckBox(QStringLiteral("Imprimir etiquetas al finalizar ")), "chEtiquetas");
    // The labels are not members, so the name given here is the one way showEvent reaches
    // lbEstatus, lbPmtMtd and lbLimite to hide them together with their boxes.
    const auto label = [](const char *text, const char *name) { return named(new QLabel(QString::fromUtf8(text)), name); };
    head->addWidget(label("Tipo de entrada", "lbType"), 0, 0);
    head->addWidget(lucbType, 0, 1);
    head->addWidget(label("Fecha", "lbDate"), 0, 2);
    head->addWidget(dtDate, 0, 3);
    head->addWidget(label("Proveedor", "lbProvider"), 1, 0);
    head->addWidget(lucbProvider, 1, 1);
    head->addWidget(label("# de factura", "lbBillNo"), 1, 2);
    head->addWidget(edBillNo, 1, 3);
    head->addWidget(label("Estatus de pago", "lbEstatus"), 2, 0);
    head->addWidget(cbEstatus, 2, 1);
    head->addWidget(label("Forma de pago", "lbPmtMtd"), 2, 2);
    head->addWidget(lucbPmtMtd, 2, 3);
    head->addWidget(label("Fecha límite de pago", "lbLimite"), 3, 0);
    head->addWidget(dtLimite, 3, 1);
    auto *checks = new QHBoxLayout;
    for (QCheckBox *c : {chProv, chUpdateCosto, chNotGroup, chInFisico, chEtiquetas})
        checks->addWidget(c);
    head->addLayout(checks, 4, 0, 1, 4);
    root->addLayout(head);

    pnManual = named(new QWidget, "pnManual");
    auto *manual = new QHBoxLayout(pnManual);
    manual->setContentsMargins(0, 0, 0, 0);
    cxedcodebar = named(new QLineEdit, "cxedcodebar");
    cxedcodebar->setPlaceholderText(QStringLiteral("Código de barras"));
    auto *quantity = inv::ui::amountBox("cxspnC", 3);
    quantity->setWhat(QStringLiteral("La cantidad"));
    cxspnC = quantity;
    cxspnC->setValue(1);
    cmdAddItemEx = button("cmdAddItemEx", QStringLiteral(" Buscar"));
    cxButton1 = button("cxButton1", QStringLiteral("..."));
    manual->addWidget(cxedcodebar, 1);
    manual->addWidget(new QLabel(QStringLiteral("Cantidad : ")));
    manual->addWidget(cxspnC);
    manual->addWidget(cmdAddItemEx);
    manual->addWidget(cxButton1);
    root->addWidget(pnManual);

    // A widget of its own, since resizeEvent takes the width of the search pane from the width of
    // this one.
    m_lower = new QWidget;
    auto *lower = new QHBoxLayout(m_lower);
    lower->setContentsMargins(0, 0, 0, 0);
    pnSearch = named(new QWidget, "pnSearch");
    auto *search = new QVBoxLayout(pnSearch);
    search->setContentsMargins(0, 0, 0, 0);
    edSearch = named(new QLineEdit, "edSearch");
    tvSearch = named(new QTableView, "tvSearch");
    tvSearch->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbCostoSearch = named(new QLabel(QStringLiteral("Costo : ")), "lbCostoSearch");
    cmdAtras = button("cmdAtras", QStringLiteral("<"));
    auto *searchBar = new QHBoxLayout;
    auto *searchGo = button("cmdBuscar", QStringLiteral("Buscar"));
    auto *searchClear = button("cmdLimpiar", QStringLiteral("Limpiar"));
    auto *searchRefresh = button("cmdRefrescar", QStringLiteral("Refrescar"));
    searchBar->addWidget(edSearch, 1);
    searchBar->addWidget(searchGo);
    searchBar->addWidget(searchClear);
    searchBar->addWidget(searchRefresh);
    search->addLayout(searchBar);
    connect(searchGo, &QPushButton::clicked, this, [this] { filter_producto(edSearch->text()); });
    connect(searchClear, &QPushButton::clicked, this, [this] {
        m_searchModel->load({});
        lbCostoSearch->setText(QStringLiteral("Costo : "));
    });
    // filter_producto empties the search box after each search, so a refresh repeats the text kept
    // in m_lastSearch.
    connect(searchRefresh, &QPushButton::clicked, this, [this] { filter_producto(m_lastSearch); });
    search->addWidget(tvSearch, 1);
    auto *searchFoot = new QHBoxLayout;
    searchFoot->addWidget(lbCostoSearch, 1);
    searchFoot->addWidget(cmdAtras);
    search->addLayout(searchFoot);
    lower->addWidget(pnSearch);

    m_model = new ItemsModel(itemColumns(), this);
    tvItems = named(new QTableView, "tvItems");
    tvItems->setModel(m_model);
    tvItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvItems->verticalHeader()->hide();
    lower->addWidget(tvItems, 1);
    using S = SearchRow;
    m_searchModel = new SearchModel({{{QStringLiteral("Existencia"), [](const S &r) { return num(r.stock); }, RightAligned},
                                      {QStringLiteral("Descripción"), [](const S &r) { return QVariant(r.desc); }},
                                      {QStringLiteral("Codigo"), [](const S &r) { return QVariant(r.barcode); }}}},
                                    this);
    tvSearch->setModel(m_searchModel);
    // The selection model exists only once setModel has run, and another setModel would bring a
    // new one, so this connection has to follow it. The same holds for tvItems below.
    connect(tvSearch->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmInEditor::searchRowChanged);
    root->addWidget(m_lower, 1);

    auto *foot = new QHBoxLayout;
    pnLineButtons = named(new QWidget, "pnLineButtons");
    auto *lineButtons = new QHBoxLayout(pnLineButtons);
    lineButtons->setContentsMargins(0, 0, 0, 0);
    cmdEdit = button("cmdEdit", QStringLiteral("Editar"));
    cmdRemoveItem = button("cmdRemoveItem", QStringLiteral("Eliminar"));
    cmdAddItem = button("cmdAddItem", QStringLiteral("Nuevo"));
    cmdRelacionar = button("cmdRelacionar", QStringLiteral("Relacionar"));
    for (QPushButton *b : {cmdEdit, cmdRemoveItem, cmdAddItem, cmdRelacionar})
        lineButtons->addWidget(b);
    foot->addWidget(pnLineButtons);
    foot->addStretch();
    foot->addWidget(named(new QLabel(QStringLiteral(" Total : ")), "lbTotal"));
    edTotal = named(new QLineEdit, "edTotal");
    edTotal->setReadOnly(true);
    edTotal->setAlignment(Qt::AlignRight);
    foot->addWidget(edTotal);
    cmdPrint = button("cmdPrint", QStringLiteral("Guardar"));
    cmdCerrar = button("cmdCerrar", QStringLiteral("Cancelar"));
    foot->addWidget(cmdPrint);
    foot->addWidget(cmdCerrar);
    root->addLayout(foot);

    // Windows of other units: enabled once their unit installs them.
    const qv::InventorySeams &seams = qv::inventorySeams();
    // Prepares a button whose window is supplied from outside: without a function it stays
    // disabled and its tooltip says why. refreshProviders is for the supplier window, after which
    // the combo must offer what was added.
    const auto seamButton = [this](QPushButton *b, const std::function<void(QWidget *)> &open, bool refreshProviders) {
        b->setEnabled(bool(open));
        if (!open)
            b->setToolTip(QStringLiteral("Disponible cuando se instale el módulo de productos."));
        // `open` is a reference parameter, so the handler takes a copy that outlives this call.
        connect(b, &QPushButton::clicked, this, [this, open, refreshProviders] {
            open(this);
            if (refreshProviders) {
                // The list is read again for a supplier added there; the one chosen stays chosen.
                const int chosen = inv::ui::lookupId(lucbProvider);
                inv::ui::fillLookup(lucbProvider, QStringLiteral("select id, name from cat_provs order by name"));
                // With no supplier chosen before, fillLookup has already left the combo without a
                // choice and nothing is to be restored.
                if (chosen > 0)
                    inv::ui::selectLookup(lucbProvider, chosen);
            }
        });
    };
    seamButton(cmdProds, seams.openSupplierAdmin, true);
    seamButton(tbCats, seams.openCatalogueManager, false);
    seamButton(cmdProductos, seams.openProductAdmin, false);
    cmdAddItem->setEnabled(bool(seams.createProduct));
    FBNubeOrvalisTools = dmData->FBNubeOrvalisTools;
    connect(cmdXml, &QPushButton::clicked, this, &TfrmInEditor::cmdXmlClick);
    connect(cmdDescargar, &QPushButton::clicked, this, &TfrmInEditor::cmdDescargarClick);

    connect(cmdPrint, &QPushButton::clicked, this, &TfrmInEditor::cmdPrintClick);
    connect(cmdCerrar, &QPushButton::clicked, this, &TfrmInEditor::cmdCerrarClick);
    connect(lucbType, &QComboBox::currentIndexChanged, this, &TfrmInEditor::habilitar_concepto);
    connect(cbEstatus, &QComboBox::currentIndexChanged, this, &TfrmInEditor::habilitar_pago);
    connect(chInFisico, &QCheckBox::toggled, this, &TfrmInEditor::marcar_recibidos);
    connect(chEtiquetas, &QCheckBox::toggled, this, &TfrmInEditor::marcar_recibidos);
    // A scan brings no cost, so FPriceCosto is set to 0; otherwise the cost left by an earlier
    // pick or search would go to this product. Scanning is also the one way in that asks for the
    // weight of a weighed product.
    connect(cxedcodebar, &QLineEdit::returnPressed, this, [this] {
        if (!FBInManual || cxedcodebar->text().trimmed().isEmpty())
            return;
        FPriceCosto = 0;
        agregar_producto(cxedcodebar->text(), true, true, 0);
    });
    connect(cmdAddItemEx, &QPushButton::clicked, this, &TfrmInEditor::cmdAddItemExClick);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmInEditor::toggleSearch);
    connect(edSearch, &QLineEdit::returnPressed, this, [this] { filter_producto(edSearch->text()); });
    connect(cmdAtras, &QPushButton::clicked, this, &TfrmInEditor::addFromSearch);
    connect(tvSearch, &QTableView::doubleClicked, this, &TfrmInEditor::addFromSearch);
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmInEditor::cmdEditClick);
    connect(cmdRemoveItem, &QPushButton::clicked, this, &TfrmInEditor::cmdRemoveItemClick);
    connect(cmdAddItem, &QPushButton::clicked, this, &TfrmInEditor::cmdAddItemClick);
    connect(cmdRelacionar, &QPushButton::clicked, this, &TfrmInEditor::cmdRelacionarClick);
    // A double click edits the quantity, and only where manual entry is allowed, as the buttons
    // for it are hidden otherwise.
    connect(tvItems, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (FBInManual)
            editQuantity(i.row());
    });
    connect(tvItems->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmInEditor::lineFocused);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [this] {
        cxedcodebar->clear();
        cxedcodebar->setFocus();
    });
    // The quantity goes back to 1 and is selected, so the next digits typed replace it.
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, [this] {
        cxspnC->setValue(1);
        cxspnC->setFocus();
        cxspnC->selectAll();
    });
    auto *colour = new FocusColour(this);
    cxedcodebar->installEventFilter(colour);
    edSearch->installEventFilter(colour);
    resize(1000, 700);
}

TfrmInEditor::~TfrmInEditor() = default;

// Loads lists, permissions and kept lines at the first showing only. A dialog hidden and shown
// again would otherwise lose the date and choices already made. The order inside matters:
// visibility and checks are set first, the lines are read near the end, and the window is placed
// last, when its final contents are known.
void TfrmInEditor::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_opened)
        return;
    m_opened = true;
    const QSqlDatabase local = dmData->dbLocal();
    // The staging table outlives the dialog, so lines of an entry that was not finished turn up
    // here. An answer other than Yes clears them before the grid is read.
    if (!inv::readLines(local).empty()) {
        if (TSpanishDialog::MessageDlg(
                QStringLiteral("Se encontró información en el panel de entradas\n\r¿Desea conservar la información?"),
                mtConfirmation, mbYes | mbNo) != mrYes)
            inv::clearLines(local);
    }
    inv::ui::fillLookup(lucbType, QStringLiteral("select id, name from cat_in_desc order by id"));
    inv::ui::fillLookup(lucbProvider, QStringLiteral("select id, name from cat_provs order by name"));
    inv::ui::fillLookup(lucbPmtMtd, QStringLiteral("select id, name from cat_pmtmtd where id_metodopago = 1 order by id"));
    // fillLookup leaves the lists without a choice; the first tender is then proposed, while
    // reason and supplier wait for the user.
    if (lucbPmtMtd->count() > 0)
        lucbPmtMtd->setCurrentIndex(0);
    dtDate->setDate(QDate::currentDate());
    chUpdateCosto->setChecked(true);
    // Checking the box fires marcar_recibidos. The grid is still empty at this point, so that slot
    // returns at once and the received marks of kept lines are not overwritten; moving reloadLines
    // above this line would change that.
    chInFisico->setChecked(true);
    chInFisico->setVisible(dmData->FB_TALO_VEX);
    tvItems->setColumnHidden(int(Column::Recibido), !dmData->FB_TALO_VEX);
    cmdDescargar->setVisible(FBNubeOrvalisTools);
    // Without this permission the barcode row and the line buttons are hidden, and lines come from
    // an xml file or a transfer.
    FBInManual = dmData->entradasmanuales();
    FIDOut = FIDSucursal = 0;
    const bool costs = qv::print::costDataShown(*dmData);
    // Everything that tells a cost or belongs to payment is shown or hidden as one group. The
    // hidden controls keep their values, and cmdPrintClick reads them all the same.
    for (QWidget *w : std::initializer_list<QWidget *>{cbEstatus, lucbPmtMtd, dtLimite, chUpdateCosto, edTotal,
                                                        findChild<QWidget *>(QStringLiteral("lbEstatus")),
                                                        findChild<QWidget *>(QStringLiteral("lbPmtMtd")),
                                                        findChild<QWidget *>(QStringLiteral("lbLimite")),
                                                        findChild<QWidget *>(QStringLiteral("lbTotal"))})
        w->setVisible(costs);
    pnManual->setVisible(FBInManual);
    pnLineButtons->setVisible(FBInManual);
    pnSearch->hide();
    qv::ui::restoreGridLayout(tvItems, QLatin1String(LayoutKey));
    // Called by hand because a combo that stays without a choice need not signal a change, and the
    // controls must start in the state for no reason chosen.
    habilitar_concepto();
    reloadLines();
    lucbProvider->setFocus();
    // Focused after the supplier, so that with pnManual shown the first scan goes straight into
    // the box.
    cxedcodebar->setFocus();
    placeOnScreen();
}

// Without a window manager a window stays where it is put: it is fitted to the
// screen it opens on and centred there.
void TfrmInEditor::placeOnScreen()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // Panels were hidden just before, so the layout is brought up to date first; otherwise
    // minimumSizeHint could still answer for the old contents.
    layout()->activate();
    const QSize frame = frameGeometry().size() - geometry().size();
    // The screen limit is applied last, so it wins over the size hint. A 1000 x 700 window without
    // a frame on a 1024 x 768 area keeps its size and goes to 12, 34; on an 800 x 600 area it is
    // cut to 800 x 600 at the corner.
    const QSize fit = size().expandedTo(minimumSizeHint()).boundedTo(area.size() - frame);
    resize(fit);
    move(area.x() + (area.width() - fit.width() - frame.width()) / 2,
         area.y() + (area.height() - fit.height() - frame.height()) / 2);
}

// Covers closing by the window frame; cmdPrintClick and cmdCerrarClick save the grid layout
// themselves before they end the dialog.
void TfrmInEditor::closeEvent(QCloseEvent *e)
{
    qv::ui::saveGridLayout(tvItems, QLatin1String(LayoutKey));
    QDialog::closeEvent(e);
}

// The search pane gets a third of the lower area plus 25 pixels: 960 wide gives 345. The grid
// takes what is left.
void TfrmInEditor::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    pnSearch->setFixedWidth(qRound(m_lower->width() / 3.0) + 25);
}

// The staging table holds the truth and the grid is a copy, so code that changes a line writes it
// there and then calls this. The total and the "Relacionar" button are refreshed too, as both
// depend on the lines.
void TfrmInEditor::reloadLines()
{
    m_model->load(inv::readLines(dmData->dbLocal()));
    refrescar_total();
    lineFocused();
}

void TfrmInEditor::refrescar_total()
{
    edTotal->setText(inv::entryTotal(dmData->dbLocal()).toString(2));
}

// Gives all staging lines the state of the check box. Where the box is hidden the marks are left
// alone, because the user has no means to see or choose them.
void TfrmInEditor::marcar_recibidos()
{
    if (m_model->rowCount() == 0 || chInFisico->isHidden())
        return;
    inv::markReceived(dmData->dbLocal(), chInFisico->isChecked());
    reloadLines();
}

// A purchase reason opens the supplier, bill and payment controls; another reason, or none, closes
// them and also unchecks the supplier filter. FBCompra keeps the answer for the header that is
// saved.
void TfrmInEditor::habilitar_concepto()
{
    const int reason = inv::ui::lookupId(lucbType);
    const bool purchase = reason > 0 && inv::isPurchaseReason(dmData->dbQXV2(), reason);
    for (QWidget *w : std::initializer_list<QWidget *>{lucbProvider, edBillNo, cbEstatus, dtLimite, lucbPmtMtd})
        w->setEnabled(purchase);
    chProv->setEnabled(purchase);
    if (!purchase)
        chProv->setChecked(false);
    FBCompra = purchase ? 1 : 0;
    // Must come last: the loop above has enabled or disabled tender and due date alike, and
    // habilitar_pago then leaves at most one of them open.
    habilitar_pago();
}

// "PAGADO" (index 0) needs a tender and "PENDIENTE" (index 1) a due date. The enabled state of the
// supplier box stands for "this is a purchase", so habilitar_concepto has to set it before this
// runs.
void TfrmInEditor::habilitar_pago()
{
    lucbPmtMtd->setEnabled(cbEstatus->currentIndex() == 0 && lucbProvider->isEnabled());
    dtLimite->setEnabled(cbEstatus->currentIndex() == 1 && lucbProvider->isEnabled());
}

// All manual ways of adding a product end here. `text` is a barcode or, with byBarcode false, a
// product id; the quantity comes from cxspnC and the cost from FPriceCosto. Weight, size and lot
// are asked in that order, and a cancelled window returns before addProductLine, so no line is
// written.
void TfrmInEditor::agregar_producto(const QString &text, bool byBarcode, bool askWeight, double discountPercent)
{
    if (!qv::ui::numberAccepted(cxspnC))
        return;
    // Makes the boxes ready for the next scan. The paths that are cancelled do not call it, so
    // code and quantity stay there to be tried again.
    const auto finish = [this] {
        cxspnC->setValue(1);
        cxedcodebar->clear();
        cxedcodebar->setFocus();
        refrescar_total();
    };
    const QSqlDatabase main = dmData->dbQXV2();
    const std::optional<inv::EntryProduct> product =
        byBarcode ? inv::productByBarcode(main, text) : inv::productById(main, text.toInt());
    if (!product) {
        TSpanishDialog::MessageDlg(QStringLiteral("Producto no encontrado."), mtWarning, mbOK);
        // The quantity typed stays for the code typed again.
        cxedcodebar->clear();
        cxedcodebar->setFocus();
        return;
    }
    inv::AddRequest r;
    r.enteredCost = Currency::fromDouble(FPriceCosto);
    r.discountPercent = discountPercent;
    r.costsIncludeTax = Config::TaxIncludedCosto();
    r.noGroup = chNotGroup->isChecked();
    // Where the check box is not shown there is nothing to ask, and the line counts as received.
    // isVisible() serves here because the editor itself is on screen while a line is added.
    r.received = chInFisico->isVisible() ? (chInFisico->isChecked() ? 1 : 0) : 1;
    // The picker and the search pane pass askWeight false, since they have already asked for a
    // quantity. A weight of 0 or less ends the call with the quantity box unchanged.
    if (askWeight && product->isWeighted) {
        const double weight = dmdataPermisos->select_productoPesado(product->priceCost.toDouble());
        if (weight <= 0)
            return;
        cxspnC->setValue(weight);
    }
    if (product->hasSizes) {
        TfrmSelectTallasColores sizes(this);
        sizes.FIDP = product->id;
        sizes.Tag = 10000;
        if (sizes.exec() != QDialog::Accepted) {
            information(QStringLiteral("No se seleccionó una talla para vender."));
            return;
        }
        r.sizeId = sizes.FIDT;
        r.sizeText = sizes.FDesc;
    }
    if (product->isLot) {
        // The split serves to propose a cost with tax in the lot editor; the line's own cost is
        // still worked out from the request `r`.
        const inv::CostSplit split =
            inv::splitCost(r.enteredCost, product->priceCost, product->rate, discountPercent, r.costsIncludeTax);
        TfrmEditorlote lot(this);
        lot.curCost->setValue(split.priceWithTax.toDouble());
        lot.spnQty->setValue(cxspnC->value());
        if (lot.exec() != QDialog::Accepted) {
            information(QStringLiteral("Se canceló la operación."));
            return;
        }
        inv::LotData d;
        d.number = lot.edLote->text().trimmed();
        d.hasExpiry = lot.chCaducidad->isChecked();
        d.expiry = lot.dtCaducidad->date();
        d.expiryText = lot.dtCaducidad->text();
        d.ownPrices = lot.chPrecios->isChecked();
        // Supplier and prices are copied only when the lot has prices of its own; otherwise the
        // proposed cost shown in the disabled box must not pass for one the user chose.
        if (d.ownPrices) {
            d.supplier = inv::ui::lookupId(lot.lucbProvider);
            d.costWithTax = Currency::fromDouble(lot.curCost->value());
            d.salePrice = Currency::fromDouble(lot.curVenta->value());
        }
        // The quantity can be changed in the lot editor, so it goes back into cxspnC, from where
        // the request takes it below.
        cxspnC->setValue(lot.spnQty->value());
        r.lot = d;
    }
    // Read last, because the weight and the lot editor both write to cxspnC. Going through the box
    // also rounds to its three decimals: a weight of 1.2346 is entered as 1.235.
    r.qty = cxspnC->value();
    // The question is handed over as a function, to be asked if the product's maximum would be
    // exceeded; it answers true for Yes alone.
    inv::addProductLine(main, dmData->dbLocal(), *product, r, [] {
        return TSpanishDialog::MessageDlg(
                   QStringLiteral("Se ha detectado que se está excediendo el máximo del producto ¿Desea continuar?"),
                   mtConfirmation, mbYes | mbNo) == mrYes;
    });
    reloadLines();
    finish();
}

// Picks a product in a window that also asks for quantity, cost and discount. The supplier filter
// and the quantity typed go in, and what comes back is put into FPriceCosto and cxspnC before
// agregar_producto reads them.
void TfrmInEditor::cmdAddItemExClick()
{
    // Tested before the picker opens, so a quantity that is not accepted is not carried into it.
    if (!qv::ui::numberAccepted(cxspnC))
        return;
    TfrmSelectProductQty picker(this);
    picker.Tag = 5;
    picker.FbProv = chProv->isChecked();
    picker.FIDProv = inv::ui::lookupId(lucbProvider);
    picker.FQty = cxspnC->value();
    picker.FDisc = 0;
    // The cost the buyer types is read with or without tax as purchase costs are kept.
    if (auto *tax = picker.findChild<QLabel *>(QStringLiteral("lbIva")))
        tax->setText(Config::TaxIncludedCosto() ? QStringLiteral("Impuesto Incluido")
                                                : QStringLiteral("Impuesto no Incluido"));
    if (picker.exec() != QDialog::Accepted)
        return;
    FPriceCosto = picker.FCost.toDouble();
    cxspnC->setValue(picker.FQty);
    agregar_producto(QString::number(picker.FPID), false, false, picker.FDisc);
}

// isHidden() tells whether the pane itself was hidden. The box that takes the focus is emptied, so
// the old text does not mix with what is typed next.
void TfrmInEditor::toggleSearch()
{
    const bool show = pnSearch->isHidden();
    pnSearch->setVisible(show);
    QLineEdit *box = show ? edSearch : cxedcodebar;
    box->clear();
    box->setFocus();
}

// Looks for the text anywhere in code, supplier code, barcode or short description, without regard
// to case: " cola " becomes %COLA%. An empty text lists everything the base condition allows,
// which leaves out virtual products unless they are kits.
void TfrmInEditor::filter_producto(const QString &text)
{
    QString sql = QStringLiteral("select b.id, b.desc_short, b.barcode, b.inv_qty, b.price_cost, p.id_tax, "
                                 "p.f_is_weighted, u.name from PRODUCTS_BE b join products p on p.id = b.id left join "
                                 "cat_units u on u.id = p.id_unit where b.id > 0 and (b.F_VIRTUAL = 0 or b.F_IS_KIT = 1)");
    QVariantList values;
    if (!text.trimmed().isEmpty()) {
        const QString like = QLatin1Char('%') + text.trimmed().toUpper() + QLatin1Char('%');
        sql += QStringLiteral(" and (upper(trim(b.code)) like cast(? as varchar(8191)) or upper(trim(b.code_ex)) like cast(? as varchar(8191)) or "
                              "upper(trim(b.barcode)) like cast(? as varchar(8191)) or upper(trim(b.desc_short)) like cast(? as varchar(8191)))");
        // One value for each placeholder in the condition above; a column added there needs one
        // more here.
        values << like << like << like << like;
    }
    // Kept before the box is cleared below, as "Refrescar" has no other source for it.
    m_lastSearch = text;
    std::vector<SearchRow> rows;
    QSqlQuery q = qv::run(dmData->dbQXV2(), sql + QStringLiteral(" order by b.desc_short"), values);
    while (q.next())
        rows.push_back({q.value(0).toInt(), qv::dbText(q.value(1)), qv::dbText(q.value(2)), qv::dbText(q.value(7)),
                            q.value(3).toDouble(), Currency::fromVariant(q.value(4)), q.value(5).toInt(),
                            q.value(6).toInt() == 1});
    m_searchModel->load(std::move(rows));
    edSearch->clear();
    if (m_searchModel->rowCount() == 0) {
        edSearch->setFocus();
        return;
    }
    tvSearch->setFocus();
    // Selecting the first row makes it current, so searchRowChanged shows its cost and "<" can add
    // it at once.
    tvSearch->selectRow(0);
}

// Shows the cost with tax of the row in focus. Where Config::TaxIncluded() says the stored cost
// has tax in it, the tax is taken out first and then added again, both rounded to four decimals.
// At a rate of 0.16 a stored 116 gives net 100 and shows 116.0000; with the setting off, 116 is
// the net and 134.5600 is shown.
void TfrmInEditor::searchRowChanged()
{
    const QModelIndex i = tvSearch->currentIndex();
    if (!i.isValid())
        return;
    const SearchRow &row = m_searchModel->rows()[size_t(i.row())];
    const Currency rate = inv::rateOfPercent(dmData->GetTaxPerc(row.taxId));
    const Currency net = Config::TaxIncluded() ? (row.cost / (Currency::fromUnits(1) + rate)).roundTo(-4) : row.cost;
    lbCostoSearch->setText(QStringLiteral("Costo : ") + (net + (rate * net).roundTo(-4)).toString(4));
    // The bare number is kept beside the label, whose text has a caption in front, so that
    // addFromSearch can read it as a number.
    lbCostoSearch->setProperty("cost", (net + (rate * net).roundTo(-4)).toString(4));
}

// Runs for the "<" button and for a double click. The cost proposed is the one searchRowChanged
// left in the label's property, so it includes tax; the user may change it before it becomes
// FPriceCosto.
void TfrmInEditor::addFromSearch()
{
    const QModelIndex i = tvSearch->currentIndex();
    if (!i.isValid())
        return;
    // A copy, so the values do not depend on the model's rows while the dialog is open.
    const SearchRow row = m_searchModel->rows()[size_t(i.row())];
    TfrmQtyentradas dlg(this);
    dlg.strUnidadM = row.unit;
    dlg.bBascula = row.weighed;
    dlg.edCosto->setValue(lbCostoSearch->property("cost").toDouble());
    if (dlg.exec() != QDialog::Accepted)
        return;
    FPriceCosto = dlg.edCosto->value();
    cxspnC->setValue(dlg.spnQty->value());
    agregar_producto(QString::number(row.id), false, false, 0);
}

int TfrmInEditor::focusedLine() const
{
    const QModelIndex i = tvItems->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Returns the ids of the staging rows and not grid positions, as deleteLines looks the lines up by
// id.
QList<int> TfrmInEditor::selectedLines() const
{
    QList<int> ids;
    for (const QModelIndex &i : tvItems->selectionModel()->selectedRows())
        ids << m_model->rows()[size_t(i.row())].id;
    return ids;
}

// "Relacionar" appears only on a line that still lacks a product, so a line already tied to one
// cannot be moved to another by this button.
void TfrmInEditor::lineFocused()
{
    const int row = focusedLine();
    cmdRelacionar->setVisible(row >= 0 && m_model->rows()[size_t(row)].id_prod == 0);
}

// Works on a copy of the line: it is changed in memory, written to the staging table and read back
// by reloadLines, so a cancelled dialog leaves no trace. A row of -1 means that nothing is in
// focus.
void TfrmInEditor::editQuantity(int row)
{
    if (m_model->rowCount() == 0) {
        error(QStringLiteral("La nota no contiene conceptos."));
        return;
    }
    if (row < 0)
        return;
    inv::InItem line = m_model->rows()[size_t(row)];
    TfrmQty dlg(this);
    dlg.Tag = 1;
    dlg.FBBalanza = line.b_pesado == 1;
    dlg.FstrNotasEdit = line.obs_;
    dlg.spnQty->setValue(line.qty);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The tax rate is that of the line's product, read now, because the amounts must be worked out
    // again for the new quantity.
    const Currency rate = inv::rateOfPercent(dmData->GetTaxPerc(dmData->getIdTax(line.id_prod)));
    inv::applyQuantityEdit(line, dlg.spnQty->value(), dlg.notesShown() ? dlg.edNotas->text() : QString(), rate);
    inv::updateLine(dmData->dbLocal(), line);
    reloadLines();
}

// Edits description and cost of the line in focus. The dialog shows the cost as purchase costs are
// kept: for a price of 100 and a tax of 16 it shows 116 with TaxIncludedCosto and 100 without.
// What it returns is applied together with the state of its tax box, which the user may have
// changed.
void TfrmInEditor::cmdEditClick()
{
    const int row = focusedLine();
    if (row < 0) {
        // As "Eliminar" says it: a press with nothing to edit is not left silent.
        error(QStringLiteral("No hay productos seleccionados para entrada"));
        return;
    }
    inv::InItem line = m_model->rows()[size_t(row)];
    const bool incl = Config::TaxIncludedCosto();
    TfrmeditorInprecios dlg(this);
    dlg.FIDProd = line.id_prod;
    // Previous stock, previous cost and entry quantity go in before curCost is set, since a change
    // of the cost recalculates the average from them.
    dlg.FQtyAnterior = line.qty_previo;
    dlg.FcostoAnterior = Currency::fromDouble(line.costo_anteriorNeto);
    dlg.FqtyEntrada = line.qty;
    dlg.Panel1->setVisible(chUpdateCosto->isChecked());
    if (chUpdateCosto->isChecked()) {
        dlg.chUpdateProm->setChecked(line.b_updatecostprom == 1);
        dlg.cxCurrencyEdit1->setValue(line.costo_nuevo);
    }
    dlg.edDesc->setText(line.desc_short);
    dlg.chTax->setChecked(incl);
    dlg.curCost->setToolTip(incl ? QStringLiteral("Precio con iva incluido") : QStringLiteral("Precio sín iva"));
    dlg.curCost->setValue((incl ? line.price + line.tax : line.price).toDouble());
    if (dlg.exec() != QDialog::Accepted)
        return;
    // A line without a product has no tax to read: the rate of tax 1.
    const int tax = line.id_prod > 0 ? dmData->getIdTax(line.id_prod) : 1;
    inv::CostEdit edit;
    edit.value = dlg.FcurValue;
    edit.valueIncludesTax = dlg.chTax->isChecked();
    edit.desc = dlg.edDesc->text();
    // By now the dialog is closed, so isVisible() would be false for the panel in either case;
    // isHidden() still tells whether it was hidden on purpose above.
    edit.averagePanel = !dlg.Panel1->isHidden();
    edit.updateAverage = dlg.chUpdateProm->isChecked();
    edit.priceNuevo = dlg.FcPriceNuevo;
    edit.taxNuevo = dlg.FcTaxNuevo;
    edit.costoNuevo = dlg.FcCostoNuevo;
    inv::applyCostEdit(line, edit, inv::rateOfPercent(dmData->GetTaxPerc(tax)));
    inv::updateLine(dmData->dbLocal(), line);
    reloadLines();
}

void TfrmInEditor::cmdRemoveItemClick()
{
    if (m_model->rowCount() == 0) {
        error(QStringLiteral("No hay productos seleccionados para entrada"));
        return;
    }
    // Selected rows come first, and without a selection the line in focus is taken. The ids are
    // collected before the question, which is worded for one line or for several.
    QList<int> ids = selectedLines();
    if (ids.isEmpty() && focusedLine() >= 0)
        ids << m_model->rows()[size_t(focusedLine())].id;
    if (ids.isEmpty())
        return;
    const QString question = ids.size() == 1 ? QStringLiteral("¿Está seguro de eliminar el elemento seleccionado?")
                                             : QStringLiteral("¿Está seguro de eliminar los elementos seleccionados?");
    if (TSpanishDialog::MessageDlg(question, mtWarning, mbYes | mbNo) != mrYes)
        return;
    inv::deleteLines(dmData->dbLocal(), ids);
    reloadLines();
}

// Ties a line without a product to one from the catalogue. Only the product id and the relation
// mark change here; quantity and cost stay as they came with the line.
void TfrmInEditor::cmdRelacionarClick()
{
    const int row = focusedLine();
    if (row < 0)
        return;
    TfrmSelectProductQty picker(this);
    picker.Tag = 20;
    if (picker.exec() != QDialog::Accepted)
        return;
    inv::InItem line = m_model->rows()[size_t(row)];
    line.id_prod = picker.FPID;
    line.b_relation = 1;
    inv::updateLine(dmData->dbLocal(), line);
    reloadLines();
}

// Opens the window for a new product. If the line in focus has no product, its codes, description,
// cost and unit fill in the form, and the product created is tied to that line; otherwise the form
// opens empty and no line changes.
void TfrmInEditor::cmdAddItemClick()
{
    const auto &create = qv::inventorySeams().createProduct;
    if (!create)
        return;
    const int row = focusedLine();
    std::optional<inv::InItem> line;
    // The line is copied, so it can be completed and written back after the product window closes.
    if (row >= 0 && m_model->rows()[size_t(row)].id_prod == 0)
        line = m_model->rows()[size_t(row)];
    qv::InventorySeams::NewProduct prefill;
    if (line) {
        prefill.codeEx = line->code_ex;
        prefill.code = line->code;
        prefill.barcode = line->barcode;
        prefill.desc = line->desc_short;
        prefill.cost = (Config::TaxIncludedCosto() ? line->price + line->tax : line->price).toDouble();
        prefill.unit = inv::id_unidad_clave(dmData->dbQXV2(), line->ClaveUnidad, line->Unidad);
        prefill.supplier = inv::ui::lookupId(lucbProvider);
        prefill.claveProdSat = line->ClaveProdServ;
    }
    const int product = create(this, prefill);
    // An id of 0 or less means that no product was created, and the line stays without one.
    if (product > 0 && line) {
        line->id_prod = product;
        line->b_relation = 1;
        inv::updateLine(dmData->dbLocal(), *line);
    }
    reloadLines();
}

// The save, in order: reset the results of an earlier try, check the form, refuse kits with lot
// parts, work out paid and owed, demand a product on every line, then commit. A failure before or
// in the commit returns with the staging lines in place, so the user can correct and press again.
void TfrmInEditor::cmdPrintClick()
{
    FStatus = 0;
    FPagado = FSaldo = 0;
    FFormapago = -1;
    FID = 0;
    const QSqlDatabase local = dmData->dbLocal();
    const std::vector<inv::InItem> lines = inv::readLines(local);
    inv::EntryForm form;
    form.provId = inv::ui::lookupId(lucbProvider);
    form.provEnabled = lucbProvider->isEnabled();
    form.date = dtDate->date();
    form.billNo = edBillNo->text();
    form.billEnabled = edBillNo->isEnabled();
    form.dueDate = dtLimite->date();
    form.dueEnabled = dtLimite->isEnabled();
    form.motiveId = inv::ui::lookupId(lucbType);
    form.statusEnabled = cbEstatus->isEnabled();
    form.statusIndex = cbEstatus->currentIndex();
    form.tenderEnabled = lucbPmtMtd->isEnabled();
    // Not lookupId, because it gives 0 for no choice and 0 is a real tender here.
    form.tenderId = lucbPmtMtd->currentIndex() < 0 ? -1 : lucbPmtMtd->currentData().toInt();
    form.lineCount = int(lines.size());
    const inv::EntryCheck check = inv::checkEntryForm(form);
    if (!check.message.isEmpty()) {
        error(check.message);
        // The places follow the order of EntryField: BillNo is 3 and leads to edBillNo, None is 0
        // and moves no focus. A value added to that enum needs its widget at the same place.
        QWidget *focus[] = {nullptr, lucbProvider, dtDate, edBillNo, dtLimite, lucbType, lucbPmtMtd, tvItems};
        if (QWidget *w = focus[int(check.field)])
            w->setFocus();
        return;
    }
    FStatus = check.status;
    FFormapago = check.tender;
    const QString kit = inv::kitWithLotParts(dmData->dbQXV2(), local);
    if (!kit.isEmpty()) {
        error(kit);
        return;
    }
    const Currency total = inv::entryTotal(local);
    FTotal = total.toDouble();
    // State 1 counts the whole total as paid and state 2 as owed; in state 0 both stay at the 0
    // set above.
    if (FStatus == 1)
        FPagado = FTotal;
    if (FStatus == 2)
        FSaldo = FTotal;
    FProvID = form.provId;
    FBillNo = form.billNo;
    FDate = form.date;
    FMotiveID = form.motiveId;
    if (!inv::everyLineHasProduct(lines)) {
        error(QStringLiteral("Algunos productos de la entrada no se encuentran capturados\r\nen el catálogo de productos "
                             "del sistema."));
        return;
    }
    const int id = save_inventory_entry();
    // save_inventory_entry has already told the user why.
    if (id == 0)
        return;
    // Cleared only once the entry is committed. Lines left here would be offered again at the next
    // opening and could be entered twice.
    inv::clearLines(local);
    // Only the products whose cost changed, without a progress bar.
    if (dmdataPermisos)
        dmdataPermisos->recalcular_precios(true, false);
    inv::print_entrada(id);
    // runEntryModule reads this id after the dialog is accepted, to print the labels of the entry.
    FID = id;
    qv::ui::saveGridLayout(tvItems, QLatin1String(LayoutKey));
    accept();
}

// Gathers the header from the members that cmdPrintClick has filled after its checks, so it must
// not be called on its own. Returns the new id, or 0 when nothing was saved.
int TfrmInEditor::save_inventory_entry()
{
    inv::EntryHeader h;
    h.provId = FProvID;
    h.motiveId = FMotiveID;
    h.billNo = FBillNo;
    h.date = FDate;
    h.dueDate = dtLimite->date();
    h.status = FStatus;
    h.tender = FFormapago;
    h.compra = FBCompra;
    h.userId = dmData->FIdUser;
    h.updateCost = chUpdateCosto->isChecked();
    h.costsIncludeTax = Config::TaxIncludedCosto();
    // A downloaded branch transfer is marked finished at the cloud just before the entry commits.
    const inv::SaveResult r = inv::saveInventoryEntry(*dmData, h, inv::readLines(dmData->dbLocal()),
                                                      inv::transferFinishMark(*dmData, FIDOut, FIDSucursal));
    if (r.id == 0) {
        // The database's text goes to the log and the user gets the plain message.
        if (!r.error.isEmpty())
            TdmData::Bitacora(QStringLiteral("Entrada no guardada: ") + r.error);
        error(r.message);
        return 0;
    }
    information(QStringLiteral("Operación finalizada con éxito."));
    return r.id;
}

// The variant of a product with sizes, asked with the picker.
static std::optional<std::pair<int, QString>> askSize(QWidget *parent, int product)
{
    // Used for xml lines and transfer lines alike; no value means that the user cancelled,
    // otherwise the pair holds the variant's id and its text.
    TfrmSelectTallasColores sizes(parent);
    sizes.FIDP = product;
    sizes.Tag = 10000;
    if (sizes.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::pair<int, QString>{sizes.FIDT, sizes.FDesc};
}

// Loads the lines of an xml file into the staging table. An empty path means that no file was
// chosen. The grid is read again at the end whatever happened, so it agrees with the table after a
// cancelled load too.
void TfrmInEditor::cmdXmlClick()
{
    qv::FileRequest request;
    request.kind = qv::FileRequest::Open;
    request.purpose = QStringLiteral("Openxml");
    request.filter = QStringLiteral("*.xml");
    const QString path = qv::askFileName(request);
    if (!path.isEmpty()) {
        TfrmEditorbienXML options(this);
        if (options.exec() == QDialog::Accepted) {
            const inv::XmlLoad load = inv::load_xmlFile(*dmData, path, options.option(), options.chTraspaso->isChecked(),
                                                        [this](int product) { return askSize(this, product); });
            if (!load.message.isEmpty())
                information(load.message);
            marcar_recibidos();
        }
    }
    reloadLines();
}

// Brings the lines of one branch transfer into this entry and remembers which one it was. Both ids
// go to the save, which marks the transfer finished; cancelling the list leaves them as they are.
void TfrmInEditor::cmdDescargarClick()
{
    TfrmTraspasos list(this);
    if (list.exec() != QDialog::Accepted)
        return;
    FcoutnRegTrans = FcountRegNotExist = 0;
    if (qv::cloud::branchKey(*dmData).trimmed().isEmpty())
        return;
    // The save marks one transfer received: a second one, or the same one again,
    // would enter its stock twice or leave a transfer waiting at the service.
    if (FIDOut > 0 && !inv::readLines(dmData->dbLocal()).empty()) {
        information(list.FID == FIDOut
                        ? QStringLiteral("El traspaso %1 ya está en esta entrada; sus productos no se agregan de nuevo.")
                              .arg(FIDOut)
                        : QStringLiteral("Esta entrada ya tiene el traspaso %1. Guárdela antes de descargar otro traspaso.")
                              .arg(FIDOut));
        return;
    }
    // An earlier transfer can get this far only when no staging lines are left, so its ids are
    // dropped before the new one is read; a failure below then leaves the entry tied to none.
    FIDOut = FIDSucursal = 0;
    const inv::CloudList<inv::TransferLine> lines = inv::transferLines(*dmData, list.FID, list.FIDSucursal);
    if (!lines.failure.isEmpty()) {
        TSpanishDialog::MessageDlg(lines.failure, mtCustom, mbOK);
        return;
    }
    const inv::TransferDownload d = inv::downloadTransferLines(
        *dmData, lines.rows, [this](int product) { return askSize(this, product); },
        [](const QString &m) { TSpanishDialog::MessageDlg(m, mtCustom, mbOK); });
    FcoutnRegTrans = d.added;
    FcountRegNotExist = d.missing;
    // Only a transfer whose goods reached the lines is told received on save.
    if (d.added > 0) {
        FIDOut = list.FID;
        FIDSucursal = list.FIDSucursal;
        setWindowTitle(QStringLiteral("Entrada de productos por traspaso folio : ") + QString::number(FIDOut));
    }
    // A size that is not chosen ends the whole entry and not just this download: cmdCerrarClick
    // resets the transfer ids and rejects the dialog.
    if (d.sizeCancelled) {
        information(QStringLiteral("No se seleccionó una talla para vender."));
        cmdCerrarClick();
        return;
    }
    reloadLines();
}

// The staging lines are not cleared here, so the next opening finds them and asks whether to keep
// them.
void TfrmInEditor::cmdCerrarClick()
{
    FIDOut = FIDSucursal = FcoutnRegTrans = FcountRegNotExist = 0;
    qv::ui::saveGridLayout(tvItems, QLatin1String(LayoutKey));
    reject();
}

// Runs the editor as a modal window and tells whether an entry was saved. Labels are offered only
// after an accepted save, since they are made from the id of the saved entry; cancelling them does
// not change the result.
bool qv::inventory::ui::runEntryModule(QWidget *parent)
{
    TfrmInEditor editor(parent);
    editor.Tag = 0;
    if (editor.exec() != QDialog::Accepted)
        return false;
    if (editor.chEtiquetas->isChecked()) {
        TfrmGeneratecodebar labels(parent);
        labels.FIDEntrada = editor.FID;
        labels.Tag = 100;
        labels.exec();
    }
    return editor.FID > 0;
}
