/*
 * Implements the dialog in which a product is created or edited. The constructor builds the tabs,
 * SetMode reads the configuration and fills the window, and the first show applies the rules that
 * depend on Tag. Prices, taxes, kit parts and size/colour variants are staged in the local
 * database and their grids are reloaded from it after each change, while serials, related products
 * and vehicle models are held in grid models. Pressing Ok passes a snapshot of the widgets through
 * checkProduct and then hands one SaveRequest to saveProduct. Tag and SetMode must both be set
 * before the window is shown.
 */
#include "products/editor/frm_product_editor.h"

#include "core/db/EngineError.h"
#include "core/ui/NumberBoxes.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "inventory/catalogue/CatalogueLookups.h"
#include "products/catalogues/CatalogueTabs.h"
#include "products/catalogues/frm_catman.h"
#include "products/editor/SatKeys.h"
#include "products/ui/ColorWidgets.h"
#include "products/ui/GridLayouts.h"
#include "products/editor/frm_price_editors.h"
#include "products/editor/frm_product_dialogs.h"
#include "products/editor/ui/EditorWidgets.h"
#include "products/suppliers/frm_suppliers.h"
#include "sales/pickers/frm_sel_product_ex2.h"
#include "sales/pickers/frm_select_product_qty.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace pr = qv::products;
using pr::ui::fillLookup;
using pr::ui::lookupId;
using pr::ui::lookupShown;
using pr::ui::numberBox;
using pr::ui::say;
using pr::ui::textBox;

// What the configuration shows, hides or locks, read when the window is set up.
struct TfrmProductEditor::Settings {
    // The defaults matter: they are what remains when the configuration can't be read in full.
    // Features then stay off and costs stay visible, as viewCosts is the one flag in this struct
    // that starts as true.
    bool notUseCode = false, notUseCodeProv = false, prestamo = false, presentacion = false, predial = false;
    bool negStock = false, insumos = false, electronicBills = false, cloud = false;
    bool useMarcas = false, useCategoria = false, useGrupo1 = false, useGrupo2 = false, multiTax = false;
    bool taloVex = false, refaccionaria = false, boutique = false, noSeries = false, relationCodebar = false;
    bool comparativo = false, autoBarcode = false, viewCosts = true;
    bool costIncludesTax = false, saleIncludesTax = false;

    static Settings read()
    {
        Settings s;
        const pr::ModuleSwitches &m = pr::moduleSwitches();
        s.taloVex = m.taloVex;
        s.refaccionaria = m.refaccionaria;
        s.boutique = m.boutique;
        s.cloud = m.nube;
        s.electronicBills = dmData->FBElectronicBills;
        s.useMarcas = Config::UseCat_Marcas();
        s.useCategoria = Config::UseCat_Categoria();
        s.useGrupo1 = Config::UseCat_Grupo1();
        s.useGrupo2 = Config::UseCat_Grupo2();
        s.costIncludesTax = Config::TaxIncludedCosto();
        s.saleIncludesTax = Config::TaxIncluded();
        // The flags are read one after another, so an error keeps those already read and leaves
        // the rest at their defaults. If not_use_codeprov() throws, for example, notUseCode holds
        // its real value while prestamo, multiTax and the others stay false. The error goes to the
        // log and not to the user, and the editor still opens.
        try {
            s.notUseCode = dmData->not_use_code();
            s.notUseCodeProv = dmData->not_use_codeprov();
            s.prestamo = dmData->Habilitar_tarifasprestamo();
            s.presentacion = dmData->activar_presentacionProducto();
            s.negStock = dmData->b_permitirdescuento_NEG();
            s.insumos = dmData->activar_insumosKIT();
            s.multiTax = dmData->multi_impuesto_activado();
            s.noSeries = dmData->Habilitar_noSeries();
            s.relationCodebar = dmData->Habilitar_relationcodebar();
            s.comparativo = dmData->Habilitar_preciocompartivo();
            s.autoBarcode = dmData->barcode_automatico();
            s.viewCosts = dmDatalocal->viewDatacostoscompraventa();
            s.predial = dmdataPermisos && dmdataPermisos->use_cuenta_predial();
        } catch (const qv::DbError &e) {
            TdmData::Bitacora(QStringLiteral("Editor de productos: CONFIG no se leyó: %1").arg(QString::fromUtf8(e.what())));
        }
        return s;
    }
};

namespace {

// The returned layout has no parent, so the caller must add it to another layout. The stretch at
// the end pushes the buttons to the left; whatever is added later, like the suggested price in
// buildKit, ends up at the right edge.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    for (QWidget *b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

// Grid text for an integer flag: exactly 1 gives "Sí", and any other value leaves the cell blank.
QString mark(int v)
{
    return v == 1 ? QStringLiteral("Sí") : QString();
}

// Kit parts share one list whatever they are, and nTipo tells them apart. A value without its own
// case, 0 for instance, is shown as a product.
QString kindName(int nTipo)
{
    switch (nTipo) {
    case -1: return QStringLiteral("Ingrediente");
    case 1: return QStringLiteral("Categoría");
    case 100: return QStringLiteral("Insumos");
    default: return QStringLiteral("Producto");
    }
}

const Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

// Runs database work and turns a DbError into a message. Control returns to the caller in both
// cases, so callers set a variable beforehand and test it afterwards: cmdAddPriceClick starts with
// stored = false and treats an unchanged value as failure. Other exception types pass through, and
// statements of the work after the throwing one are skipped.
template <typename F>
void guarded(F &&work)
{
    try {
        work();
    } catch (const qv::DbError &e) {
        say(qv::engineMessage(e, QStringLiteral("guarded")));
    }
}

} // namespace

TfrmProductEditor::TfrmProductEditor(QWidget *parent) : QDialog(parent), m_settings(std::make_unique<Settings>())
{
    setObjectName(QStringLiteral("frmProductEditor"));
    setWindowTitle(QStringLiteral("Datos de producto"));
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *cmdProds = button("cmdProds", QStringLiteral("Proveedores"));
    auto *tbCats = button("tbCats", QStringLiteral("Catálogos"));
    top->addWidget(cmdProds);
    top->addWidget(tbCats);
    top->addStretch();
    root->addLayout(top);

    // The tab widget has to exist before the build methods run, because buildAdicionales connects
    // to its currentChanged signal. The tabs are added after the pages are built; later code finds
    // them with indexOf(page), so their order may change without touching that code.
    pcProductData = named(new QTabWidget, "pcProductData");
    tsObligatorio = named(new QWidget, "tsObligatorio");
    cxTabSheet5 = named(new QWidget, "cxTabSheet5");
    tsTallas = named(new QWidget, "tsTallas");
    tsKit = named(new QWidget, "tsKit");
    tabImpuestos = named(new QWidget, "tabImpuestos");
    prdRel = named(new QWidget, "prdRel");
    tabRefac = named(new QWidget, "tabRefac");
    buildGenerales(tsObligatorio);
    buildAdicionales(cxTabSheet5);
    buildTallas(tsTallas);
    buildKit(tsKit);
    buildImpuestos(tabImpuestos);
    buildRelacionados(prdRel);
    buildModelos(tabRefac);
    pcProductData->addTab(tsObligatorio, QStringLiteral("Generales"));
    pcProductData->addTab(cxTabSheet5, QStringLiteral("Adicionales"));
    pcProductData->addTab(tsTallas, QStringLiteral("Tallas y colores"));
    pcProductData->addTab(tsKit, QStringLiteral("Productos del KIT"));
    pcProductData->addTab(tabImpuestos, QStringLiteral("Impuestos"));
    pcProductData->addTab(prdRel, QStringLiteral("Relacionados"));
    pcProductData->addTab(tabRefac, QStringLiteral("Modelos relacionados"));
    root->addWidget(pcProductData, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    cmdOk = button("cmdOk", QStringLiteral("&Ok"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    bottom->addWidget(cmdOk);
    bottom->addWidget(cmdCancel);
    root->addLayout(bottom);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmProductEditor::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmProductEditor::cmdCancelClick);
    // The catalogue window can change any of the lists, so all the combo boxes are refilled once
    // it closes, whatever its result. reloadLookups passes on the ids selected at that moment.
    connect(tbCats, &QPushButton::clicked, this, [this] {
        TfrmCatMan catalogues(this);
        catalogues.exec();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        reloadLookups();
        QApplication::restoreOverrideCursor();
    });
    // Only the supplier list can have changed here, so only that box is refilled. The selected id
    // is read before fillLookup replaces the contents, since it could not be recovered afterwards.
    connect(cmdProds, &QPushButton::clicked, this, [this] {
        TfrmProvAdmin suppliers(this);
        suppliers.exec();
        const int id = lookupId(lucbProvider);
        fillLookup(lucbProvider, dmData->dbQXV2(), QStringLiteral("select id, name from cat_provs order by name"), {}, id);
    });
    // Done once per window and before any handler can run, as the handlers call these members
    // without testing whether they are set.
    installDialogs();
    resize(1000, 700);
}

// Defined here and not in the header because m_settings owns a Settings, and that type is complete
// only in this source file; unique_ptr needs the complete type to delete it.
TfrmProductEditor::~TfrmProductEditor() = default;

// ---- Layout -------------------------------------------------------------------------------

void TfrmProductEditor::buildGenerales(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    edCode = textBox("edCode", 50, true);
    edBarcode = textBox("edBarcode", 50, false);
    edPRC = textBox("edPRC", 25, true);
    edShortDesc = textBox("edShortDesc", 200, true);
    chcodeAuto = named(new QCheckBox(QStringLiteral("Automático")), "chcodeAuto");
    lbCode = named(new QLabel(QStringLiteral("* Código ")), "lbCode");
    lbPRC = named(new QLabel(QStringLiteral("* Cód. de proveedor")), "lbPRC");
    lucbUnit = named(new QComboBox, "lucbUnit");
    lucbProvider = named(new QComboBox, "lucbProvider");
    lucbTax = named(new QComboBox, "lucbTax");
    lucbMoneda = named(new QComboBox, "lucbMoneda");
    cedCost = numberBox("cedCost", 6, 0, 1e12, QStringLiteral("El costo"));
    lbCost = named(new QLabel(QStringLiteral("* Costo")), "lbCost");
    auto *lbTax = new QLabel(QStringLiteral("* Impuesto"));
    auto *lbMoneda = new QLabel(QStringLiteral("* Moneda"));
    auto *barcodeRow = new QHBoxLayout;
    barcodeRow->addWidget(edBarcode, 1);
    barcodeRow->addWidget(chcodeAuto);
    grid->addWidget(lbCode, 0, 0);
    grid->addWidget(edCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("* Código de barras")), 0, 2);
    grid->addLayout(barcodeRow, 0, 3);
    grid->addWidget(lbPRC, 1, 0);
    grid->addWidget(edPRC, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("* Descripción")), 1, 2);
    grid->addWidget(edShortDesc, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("* Unidad")), 2, 0);
    grid->addWidget(lucbUnit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("* Proveedor")), 2, 2);
    grid->addWidget(lucbProvider, 2, 3);
    grid->addWidget(lbCost, 3, 0);
    grid->addWidget(cedCost, 3, 1);
    grid->addWidget(lbTax, 3, 2);
    grid->addWidget(lucbTax, 3, 3);
    grid->addWidget(lbMoneda, 4, 0);
    grid->addWidget(lucbMoneda, 4, 1);
    // Everything that reveals a cost or price is collected in this list, labels included, so that
    // firstShow can hide it in one loop when the user may not see costs. The price group joins it
    // further down. A new widget showing such a figure belongs here too.
    m_costWidgets = {lbCost, cedCost, lbTax, lucbTax, lbMoneda, lucbMoneda};

    auto *switches = new QGridLayout;
    chServicio = named(new QCheckBox(QStringLiteral("Servicio")), "chServicio");
    cbxIsKit = named(new QCheckBox(QStringLiteral("Kit/Paquete/Compuesto")), "cbxIsKit");
    chPrestamo = named(new QCheckBox(QStringLiteral("Tarifa prestamo")), "chPrestamo");
    chTallas = named(new QCheckBox(QStringLiteral("Tallas y colores")), "chTallas");
    cbxWeighted = named(new QCheckBox(QStringLiteral("A Granel/Báscula ")), "cbxWeighted");
    cbxVirtual = named(new QCheckBox(QStringLiteral("No requiere existencias")), "cbxVirtual");
    chLoteycaducidad = named(new QCheckBox(QStringLiteral("Activar lotes y caducidad.")), "chLoteycaducidad");
    chExistencia = named(new QCheckBox(QStringLiteral("Existencia")), "chExistencia");
    spnMin = numberBox("spnMin", 0, 0, 1e9, QStringLiteral("El mínimo"));
    spnMax = numberBox("spnMax", 0, 0, 1e9, QStringLiteral("El máximo"));
    spnQty = numberBox("spnQty", 4, 0, 1e12, QStringLiteral("La existencia"));
    switches->addWidget(chServicio, 0, 0);
    switches->addWidget(cbxIsKit, 0, 1);
    switches->addWidget(chPrestamo, 0, 2);
    switches->addWidget(chTallas, 0, 3);
    switches->addWidget(cbxWeighted, 1, 0);
    switches->addWidget(cbxVirtual, 1, 1);
    switches->addWidget(chLoteycaducidad, 1, 2);
    auto *limits = new QHBoxLayout;
    limits->addWidget(new QLabel(QStringLiteral("* Mínimo")));
    limits->addWidget(spnMin);
    limits->addWidget(new QLabel(QStringLiteral("* Máximo")));
    limits->addWidget(spnMax);
    limits->addWidget(chExistencia);
    limits->addWidget(spnQty);
    limits->addStretch();
    v->addLayout(grid);
    v->addLayout(switches);
    v->addLayout(limits);

    grpPrecios = named(new QGroupBox(QStringLiteral("Listado de precio de venta")), "grpPrecios");
    auto *pv = new QVBoxLayout(grpPrecios);
    // The column order has to agree with pr::PriceGridColumn, because firstShow hides the
    // Comparativo column by its enum value. Inserting a column in only one of the two places would
    // hide the wrong one.
    m_prices = new pr::PriceGridModel(
        {{{QStringLiteral("Descripción"), [](const pr::PriceRow &r) { return r.name; }},
          {QStringLiteral("%"), [](const pr::PriceRow &r) { return QString::number(r.percent, 'f', 4); }, Right},
          {QStringLiteral("Precio"), [](const pr::PriceRow &r) { return QStringLiteral("$") + r.price.toString(4); },
           Right},
          {QStringLiteral("Principal"), [](const pr::PriceRow &r) { return mark(r.isMain); }, Qt::AlignCenter},
          {QStringLiteral("Comparativo"), [](const pr::PriceRow &r) { return mark(r.bComparativo); }, Qt::AlignCenter}}},
        this);
    tvPrices = qv::selection::ui::gridView(m_prices, "tvPrices");
    pv->addWidget(tvPrices, 1);
    cmdAddPrice = button("cmdAddPrice", QStringLiteral("Añadir"));
    cmdEditPrice = button("cmdEditPrice", QStringLiteral("Editar"));
    cmdDeletePrice = button("cmdDeletePrice", QStringLiteral("Eliminar"));
    cmdModificadores = button("cmdModificadores", QStringLiteral("Config"));
    cbxCustomPrices = named(new QCheckBox(QStringLiteral("Personalizar")), "cbxCustomPrices");
    chPriceventafijo = named(new QCheckBox(QStringLiteral("Precio fijo")), "chPriceventafijo");
    cbxPriceVolatile = named(new QCheckBox(QStringLiteral("Modificar precio al vender")), "cbxPriceVolatile");
    pv->addLayout(buttonRow({cmdAddPrice, cmdEditPrice, cmdDeletePrice, cmdModificadores, cbxCustomPrices,
                             chPriceventafijo, cbxPriceVolatile}));
    v->addWidget(grpPrecios, 100);
    v->addStretch(1); // holds the rows together while the price group is hidden
    m_costWidgets << grpPrecios;

    connect(cmdAddPrice, &QPushButton::clicked, this, &TfrmProductEditor::cmdAddPriceClick);
    connect(cmdEditPrice, &QPushButton::clicked, this, &TfrmProductEditor::cmdEditPriceClick);
    connect(cmdDeletePrice, &QPushButton::clicked, this, &TfrmProductEditor::cmdDeletePriceClick);
    connect(cmdModificadores, &QPushButton::clicked, this, &TfrmProductEditor::cmdModificadoresClick);
    connect(tvPrices, &QTableView::doubleClicked, this, &TfrmProductEditor::cmdEditPriceClick);
    // A product that needs no stock has no use for limits, so both boxes are disabled. Their
    // values are kept and still go into the save request.
    connect(cbxVirtual, &QCheckBox::toggled, this, [this](bool on) {
        spnMin->setEnabled(!on);
        spnMax->setEnabled(!on);
    });
    // This is connected to clicked, which fires for a user's click but not for setChecked. Loading
    // a product therefore doesn't open the kit tab through this path, and SetMode sets the tab's
    // state itself at its end.
    connect(cbxIsKit, &QCheckBox::clicked, this, [this](bool on) {
        pcProductData->setTabEnabled(pcProductData->indexOf(tsKit), on);
        cbxVirtual->setChecked(on);
    });
    connect(cbxIsKit, &QCheckBox::toggled, this, &TfrmProductEditor::virtualFollows);
    connect(chPrestamo, &QCheckBox::toggled, this, &TfrmProductEditor::virtualFollows);
    connect(chServicio, &QCheckBox::toggled, this, &TfrmProductEditor::virtualFollows);
    // With the automatic barcode the box is disabled, and that state carries meaning later:
    // saveRequest derives automaticBarcode from it and cmdOkClick then writes the new id into the
    // box.
    connect(chcodeAuto, &QCheckBox::toggled, this, [this](bool on) { edBarcode->setEnabled(!on); });
    connect(chExistencia, &QCheckBox::toggled, spnQty, &QWidget::setEnabled);
    connect(chTallas, &QCheckBox::toggled, this, &TfrmProductEditor::applyTallas);
    // FPriceVolatile must be updated before applyPriceVolatile, which reads the field and not the
    // check box. Code that sets the box from the field blocks its signals.
    connect(cbxPriceVolatile, &QCheckBox::toggled, this, [this](bool on) {
        FPriceVolatile = on;
        applyPriceVolatile();
    });
    // Switching to fixed prices converts the staged rows as they stand; switching back has them
    // recalculated from the current cost, tax and supplier. Both work on the local copy, so the
    // grid must be reloaded afterwards. loadProduct sets this box with signals blocked, as the
    // product's own price rows have not been copied yet at that point.
    connect(chPriceventafijo, &QCheckBox::toggled, this, [this](bool on) {
        guarded([&] {
            if (on)
                pr::fixStagedPrices(dmData->dbLocal());
            else
                pr::recalc_prices(*dmData, priceInputs());
        });
        refreshPrices();
    });
    // Without a positive cost there is nothing to derive prices from, so the staged rows are left
    // alone. The cost box below follows the same rule. Handlers that have just stored a custom
    // price tick this box with signals blocked, so that the tick alone doesn't reload the price
    // lists.
    connect(cbxCustomPrices, &QCheckBox::toggled, this, [this] {
        if (cedCost->value() > 0)
            priceInputsChanged();
    });
    connect(cedCost, &QDoubleSpinBox::editingFinished, this, [this] {
        if (cedCost->value() > 0)
            priceInputsChanged();
    });
    // SetMode refills this box and selects a tax in it, which changes the index several times.
    // FbOpenFirst suppresses the price reload until the window's data is in place.
    connect(lucbTax, &QComboBox::currentIndexChanged, this, [this] {
        if (!FbOpenFirst)
            priceInputsChanged();
    });
    // The last argument is the duplicate kind: 0 for the code, 1 for the supplier's code, 2 for
    // the barcode. cmdOkClick maps failure->duplicateKind back to the boxes with the same numbers,
    // so the two must stay in step.
    connect(edCode, &QLineEdit::editingFinished, this, [this] { codeBoxExit(edCode, pr::CodeKind::Code, 0); });
    connect(edPRC, &QLineEdit::editingFinished, this, [this] { codeBoxExit(edPRC, pr::CodeKind::CodeEx, 1); });
    connect(edBarcode, &QLineEdit::editingFinished, this, [this] { codeBoxExit(edBarcode, pr::CodeKind::Barcode, 2); });
}

void TfrmProductEditor::buildAdicionales(QWidget *page)
{
    auto *h = new QHBoxLayout(page);
    auto *left = new QFormLayout;
    memLongDesc = named(new QPlainTextEdit, "memLongDesc");
    memLongDesc->setMaximumHeight(70);
    lucbBrand = named(new QComboBox, "lucbBrand");
    lucbCat = named(new QComboBox, "lucbCat");
    lucbGroup1 = named(new QComboBox, "lucbGroup1");
    lucbGroup2 = named(new QComboBox, "lucbGroup2");
    left->addRow(QStringLiteral("Notas"), memLongDesc);
    // Required while their catalogue is in use (the box enabled), as the other "*" boxes are.
    left->addRow(QStringLiteral("* Marca"), lucbBrand);
    left->addRow(QStringLiteral("* Categoría"), lucbCat);
    left->addRow(QStringLiteral("* Grupo 1"), lucbGroup1);
    left->addRow(QStringLiteral("* Grupo 2"), lucbGroup2);

    chCapturar = named(new QCheckBox(QStringLiteral("Capturar clave SAT")), "chCapturar");
    edClaveProdSAT = textBox("edClaveProdSAT", 15, false);
    // The key starts as read-only text; ticking chCapturar makes it editable, while cmdClave fills
    // it from a picker without that tick.
    edClaveProdSAT->setReadOnly(true);
    cmdClave = button("cmdClave", QStringLiteral("..."));
    lbdbSubclase = named(new QLabel, "lbdbSubclase");
    lbdbSubclase->setWordWrap(true);
    auto *satRow = new QHBoxLayout;
    satRow->addWidget(chCapturar);
    satRow->addWidget(edClaveProdSAT, 1);
    satRow->addWidget(cmdClave);
    left->addRow(QStringLiteral("Clave SAT"), satRow);
    left->addRow(QString(), lbdbSubclase);
    // The stored value is the position in this list, not the two-digit prefix: index 1 stands for
    // "02 - Si objeto de impuesto". Reordering the items would change the meaning of the products
    // already saved.
    cbObjImp = named(new QComboBox, "cbObjImp");
    cbObjImp->addItems({QStringLiteral("01 - No objeto de impuesto"), QStringLiteral("02 - Si objeto de impuesto"),
                        QStringLiteral("03 - Sí objeto del impuesto y no obligado al desglose")});
    left->addRow(QStringLiteral("Objeto de impueso"), cbObjImp);

    pnPeso = named(new QWidget, "pnPeso");
    auto *peso = new QHBoxLayout(pnPeso);
    peso->setContentsMargins(0, 0, 0, 0);
    spnPeso = numberBox("spnPeso", 4, 0, 1e6);
    peso->addWidget(new QLabel(QStringLiteral("Peso por unidad")));
    peso->addWidget(spnPeso);
    peso->addWidget(new QLabel(QStringLiteral("KG")));
    left->addRow(pnPeso);
    pnPresentacion = named(new QWidget, "pnPresentacion");
    auto *pres = new QHBoxLayout(pnPresentacion);
    pres->setContentsMargins(0, 0, 0, 0);
    spnPresentacion = numberBox("spnPresentacion", 4, 0, 1e9);
    lbPresentacionUnidad = named(new QLabel(QStringLiteral("S/D")), "lbPresentacionUnidad");
    pres->addWidget(new QLabel(QStringLiteral("Presentación (Kg, Lt, Mt, Pz)  ")));
    pres->addWidget(spnPresentacion);
    pres->addWidget(lbPresentacionUnidad);
    left->addRow(pnPresentacion);
    pnPredial = named(new QWidget, "pnPredial");
    auto *pred = new QHBoxLayout(pnPredial);
    pred->setContentsMargins(0, 0, 0, 0);
    chCuentapredial = named(new QCheckBox(QStringLiteral("Capturar No. cuenta predial")), "chCuentapredial");
    edCuentapredial = textBox("edCuentapredial", 250, false);
    pred->addWidget(chCuentapredial);
    pred->addWidget(edCuentapredial, 1);
    left->addRow(pnPredial);
    chSincronizar = named(new QCheckBox(QStringLiteral("Subir información a nube")), "chSincronizar");
    left->addRow(chSincronizar);
    grpComision = named(new QGroupBox(QStringLiteral("Comisión")), "grpComision");
    auto *com = new QFormLayout(grpComision);
    spnComPerc = numberBox("spnComPerc", 2, 0, 100);
    dtComEnds = named(new QDateEdit, "dtComEnds");
    // A QDateEdit can't be empty, so its minimum date stands for "no end date" and is displayed as
    // a blank. loadProduct and saveRequest both compare with minimumDate() to recognise this
    // state, so 1900-01-01 can't be used as a real date.
    dtComEnds->setSpecialValueText(QStringLiteral(" "));
    dtComEnds->setMinimumDate(QDate(1900, 1, 1));
    dtComEnds->setDate(dtComEnds->minimumDate());
    com->addRow(QStringLiteral("Porcentaje"), spnComPerc);
    com->addRow(QStringLiteral("Finaliza en"), dtComEnds);
    // The group is hidden, yet its two boxes are still filled on load and read on save, which
    // carries an existing commission with an end date through an edit.
    grpComision->setVisible(false);
    left->addRow(grpComision);
    auto *leftColumn = new QVBoxLayout;
    leftColumn->addLayout(left);
    leftColumn->addStretch();
    h->addLayout(leftColumn, 3);

    auto *right = new QVBoxLayout;
    auto *pic = named(new QGroupBox(QStringLiteral("Imagen del producto")), "grpImagen");
    auto *pl = new QVBoxLayout(pic);
    imgProd = named(new QLabel, "imgProd");
    imgProd->setFixedSize(200, 200);
    imgProd->setAlignment(Qt::AlignCenter);
    imgProd->setFrameShape(QFrame::Box);
    auto *load = button("spnLoadimg", QStringLiteral("Cargar Imagen"));
    pl->addWidget(imgProd, 0, Qt::AlignCenter);
    pl->addWidget(load);
    right->addWidget(pic);
    grpSeries = named(new QGroupBox(QStringLiteral("Números de serie")), "grpSeries");
    auto *sl = new QVBoxLayout(grpSeries);
    chSeries = named(new QCheckBox(QStringLiteral("Números de serie")), "chSeries");
    m_serials = new pr::SerialModel({{{QStringLiteral("No. Serie"), [](const pr::SerialRow &r) { return r.series; }}}},
                                    this);
    tvSeries = qv::selection::ui::gridView(m_serials, "tvSeries");
    tvSeries->setMaximumHeight(130);
    auto *addS = button("cmdAddS", QStringLiteral("Agregar"));
    auto *editS = button("cmdEditS", QStringLiteral("Editar"));
    auto *delS = button("cmdDelS", QStringLiteral("Eliminar"));
    sl->addWidget(chSeries);
    sl->addWidget(tvSeries);
    sl->addLayout(buttonRow({addS, editS, delS}));
    right->addWidget(grpSeries);
    right->addStretch();
    h->addLayout(right, 2);

    connect(load, &QPushButton::clicked, this, &TfrmProductEditor::spnLoadimgClick);
    connect(cmdClave, &QPushButton::clicked, this, &TfrmProductEditor::cmdClaveClick);
    connect(edClaveProdSAT, &QLineEdit::returnPressed, this, &TfrmProductEditor::satKeyEntered);
    // The label is more than decoration: editorState passes its text to checkProduct as satClass.
    // When the key is emptied, the class of the previous key must go as well.
    connect(edClaveProdSAT, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.trimmed().isEmpty())
            lbdbSubclase->clear();
    });
    // Unticking makes the box read-only and also disables it, except when chCapturar is itself
    // disabled, in which case the box stays enabled. Ticking makes it both enabled and editable.
    connect(chCapturar, &QCheckBox::toggled, this, [this](bool on) {
        edClaveProdSAT->setEnabled(on || !chCapturar->isEnabled());
        edClaveProdSAT->setReadOnly(!on);
    });
    connect(chCuentapredial, &QCheckBox::toggled, edCuentapredial, &QWidget::setEnabled);
    // The lambda captures the local button pointers by value. The pointers stay valid after this
    // method returns because the layouts make the buttons children of the page.
    connect(chSeries, &QCheckBox::toggled, this, [=](bool on) {
        for (QWidget *w : {static_cast<QWidget *>(tvSeries), static_cast<QWidget *>(addS), static_cast<QWidget *>(editS),
                           static_cast<QWidget *>(delS)})
            w->setEnabled(on);
    });
    connect(addS, &QPushButton::clicked, this, &TfrmProductEditor::cmdAddSClick);
    connect(editS, &QPushButton::clicked, this, &TfrmProductEditor::cmdEditSClick);
    connect(delS, &QPushButton::clicked, this, &TfrmProductEditor::cmdDelSClick);
    // The unit is chosen on another tab, so its name is copied here whenever this tab comes to the
    // front. Choosing "Kg" on the first page and then opening this one shows "Kg" beside the
    // amount; with no unit chosen the label reads "S/D".
    connect(pcProductData, &QTabWidget::currentChanged, this, [this](int i) {
        if (pcProductData->widget(i) == cxTabSheet5)
            lbPresentacionUnidad->setText(lucbUnit->currentText().isEmpty() ? QStringLiteral("S/D")
                                                                            : lucbUnit->currentText());
    });
}

void TfrmProductEditor::buildTallas(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    // The wholesale price is optional in a variant. A missing one gives an empty cell, which keeps
    // it distinct from a price of 0.00.
    m_variants = new pr::VariantModel(
        {{{QStringLiteral("Color"), [](const pr::Variant &r) { return r.codeColor; }},
          {QStringLiteral("Clave"), [](const pr::Variant &r) { return r.clvColor; }},
          {QStringLiteral("Activo"), [](const pr::Variant &r) { return mark(r.bExiste); }, Qt::AlignCenter},
          {QStringLiteral("Descripción color"), [](const pr::Variant &r) { return r.desc; }},
          {QStringLiteral("Precio minorista"), [](const pr::Variant &r) { return r.precioVenta.toString(2); }, Right},
          {QStringLiteral("Precio mayoreo"),
           [](const pr::Variant &r) { return r.precioMayoreo ? r.precioMayoreo->toString(2) : QString(); }, Right},
          {QStringLiteral("Existencia"), [](const pr::Variant &r) { return QString::number(r.existencia, 'f', 2); },
           Right},
          {QStringLiteral("Talla"), [](const pr::Variant &r) { return r.tallas; }}}},
        this);
    tvTallas = qv::selection::ui::gridView(m_variants, "tvTallas");
    // The delegate is bound to column number 0, the colour code, so that column has to stay first.
    tvTallas->setItemDelegateForColumn(0, new pr::ui::ColorSwatchDelegate(tvTallas));
    v->addWidget(tvTallas, 1);
    auto *add = button("cmdAddTalla", QStringLiteral("Nuevo"));
    auto *edit = button("cmdEditTalla", QStringLiteral("Modificar"));
    auto *del = button("cmdDeleteTalla", QStringLiteral("Eliminar"));
    auto *rep = button("cmdRepetTalla", QStringLiteral("Repetir"));
    v->addLayout(buttonRow({add, edit, del, rep}));
    connect(add, &QPushButton::clicked, this, &TfrmProductEditor::cmdAddTallaClick);
    connect(edit, &QPushButton::clicked, this, &TfrmProductEditor::cmdEditTallaClick);
    connect(del, &QPushButton::clicked, this, &TfrmProductEditor::cmdDeleteTallaClick);
    connect(rep, &QPushButton::clicked, this, &TfrmProductEditor::cmdRepetTallaClick);
    connect(tvTallas, &QTableView::doubleClicked, this, &TfrmProductEditor::cmdEditTallaClick);
}

void TfrmProductEditor::buildKit(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    // The columns follow pr::KitColumn, whose Producto and Agranel values are used as column
    // numbers here and in firstShow.
    m_kit = new pr::KitModel(
        {{{QStringLiteral("Tipo de elemento"), [](const pr::KitPart &p) { return kindName(p.nTipo); }},
          {QStringLiteral("Producto"), [](const pr::KitPart &p) { return p.nameDesc; }},
          {QStringLiteral("Cantidad"), [](const pr::KitPart &p) { return QString::number(p.qty, 'f', 4); }, Right},
          {QStringLiteral("Unidad"), [](const pr::KitPart &p) { return p.unidad; }},
          {QStringLiteral("Unitario"), [](const pr::KitPart &p) { return QStringLiteral("$") + p.unitario.toString(4); },
           Right},
          {QStringLiteral("Precio"), [](const pr::KitPart &p) { return QStringLiteral("$") + p.precio.toString(4); },
           Right},
          {QStringLiteral("Agranel"), [](const pr::KitPart &p) { return QString::number(p.qtyAgranel, 'f', 5); },
           Right}}},
        this);
    tvKit = qv::selection::ui::gridView(m_kit, "tvKit");
    // The last column would otherwise take up the spare width. It is the bulk quantity, which
    // firstShow may hide, so the product description is stretched instead.
    tvKit->horizontalHeader()->setStretchLastSection(false);
    tvKit->horizontalHeader()->setSectionResizeMode(int(pr::KitColumn::Producto), QHeaderView::Stretch);
    v->addWidget(tvKit, 1);
    cmdOptions = named(new QToolButton, "cmdOptions");
    cmdOptions->setText(QStringLiteral("Agregar"));
    // InstantPopup opens the menu on a plain press; the button has no action of its own.
    cmdOptions->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(cmdOptions);
    menu->addAction(QStringLiteral("Agregar producto"), this, &TfrmProductEditor::addKitProduct);
    menu->addAction(QStringLiteral("Agregar categoría"), this, &TfrmProductEditor::addKitCategory);
    menu->addAction(QStringLiteral("Ingrediente individual"), this, [this] { addIngredients(false); });
    menu->addAction(QStringLiteral("Ingredientes combinados"), this, [this] { addIngredients(true); });
    menu->addAction(QStringLiteral("Ingredientes personalizado"), this, &TfrmProductEditor::addCustomIngredients);
    cmdOptions->setMenu(menu);
    auto *remove = button("cmdRemovePart", QStringLiteral("Eliminar"));
    auto *edit = button("cmdEditK", QStringLiteral("Modificar"));
    cmdInsumos = button("cmdInsumos", QStringLiteral("Insumos"));
    cmdConvertir = button("cmdConvertir", QStringLiteral("Convertir en precio de venta"));
    // The total is an output: refreshKit writes it from the staged parts. Read-only and without
    // arrows, it can't be typed into and then mistaken for a price.
    edTotal = numberBox("edTotal", 4, -1e12, 1e12);
    edTotal->setReadOnly(true);
    edTotal->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto *row = buttonRow({cmdOptions, remove, edit, cmdInsumos, cmdConvertir});
    row->addWidget(new QLabel(QStringLiteral("Precio sugerido")));
    row->addWidget(edTotal);
    v->addLayout(row);
    connect(remove, &QPushButton::clicked, this, &TfrmProductEditor::cmdRemovePartClick);
    connect(edit, &QPushButton::clicked, this, &TfrmProductEditor::cmdEditKClick);
    connect(cmdInsumos, &QPushButton::clicked, this, &TfrmProductEditor::cmdInsumosClick);
    connect(cmdConvertir, &QPushButton::clicked, this, &TfrmProductEditor::cmdConvertirClick);
}

void TfrmProductEditor::buildImpuestos(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    // These rows are the additional taxes of a product. The tab is shown only while several taxes
    // per product are enabled, and firstShow then disables the single tax box on the first page.
    m_taxes = new pr::TaxGridModel(
        {{{QStringLiteral("Descripción"), [](const pr::TaxRow &t) { return t.desc; }},
          {QStringLiteral("%"), [](const pr::TaxRow &t) { return QString::number(t.percent, 'f', 2); }, Right},
          {QStringLiteral("Tasa"), [](const pr::TaxRow &t) { return t.tasa; }},
          {QStringLiteral("Factor"), [](const pr::TaxRow &t) { return t.factor; }}}},
        this);
    tvImpuesto = qv::selection::ui::gridView(m_taxes, "tvImpuesto");
    v->addWidget(tvImpuesto, 1);
    auto *add = button("cmdAddImp", QStringLiteral("Agregar"));
    auto *del = button("cmdDelete", QStringLiteral("Eliminar"));
    v->addLayout(buttonRow({add, del}));
    connect(add, &QPushButton::clicked, this, &TfrmProductEditor::cmdAddImpClick);
    connect(del, &QPushButton::clicked, this, &TfrmProductEditor::cmdDeleteImpClick);
}

void TfrmProductEditor::buildRelacionados(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    chPromocion = named(new QCheckBox(QStringLiteral("Relacionar X codigo de barras : ")), "chPromocion");
    v->addWidget(chPromocion);
    m_related = new pr::RelatedModel({{{QStringLiteral("Id"), [](const pr::RelatedProduct &p) { return p.id; }, Right},
                                       {QStringLiteral("Descripción"), [](const pr::RelatedProduct &p) { return p.desc; }}}},
                                     this);
    tvPromo = qv::selection::ui::gridView(m_related, "tvPromo");
    v->addWidget(tvPromo, 1);
    auto *add = button("cmdAdd", QStringLiteral("Agregar"));
    auto *del = button("cmdDel", QStringLiteral("Eliminar"));
    v->addLayout(buttonRow({add, del}));
    connect(add, &QPushButton::clicked, this, &TfrmProductEditor::cmdAddRelClick);
    connect(del, &QPushButton::clicked, this, &TfrmProductEditor::cmdDelRelClick);
    // Only the use of the list is switched off. The rows stay in the model, and saveRequest sends
    // them along with the state of the tick.
    connect(chPromocion, &QCheckBox::toggled, this, [=](bool on) {
        tvPromo->setEnabled(on);
        add->setEnabled(on);
        del->setEnabled(on);
    });
}

void TfrmProductEditor::buildModelos(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    // Column text comes straight from the model rows. The row number that cmdEditModelClick uses
    // to match an edited entry is not displayed.
    m_models = new pr::VehicleModelModel(
        {{{QStringLiteral("Modelo"), [](const pr::VehicleModel &m) { return m.strModelo; }},
          {QStringLiteral("Del"), [](const pr::VehicleModel &m) { return m.year1; }, Right},
          {QStringLiteral("Al"), [](const pr::VehicleModel &m) { return m.year2; }, Right},
          {QStringLiteral("Fabricante"), [](const pr::VehicleModel &m) { return m.oem; }},
          {QStringLiteral("Parte original"), [](const pr::VehicleModel &m) { return m.originalPart; }}}},
        this);
    tvModelos = qv::selection::ui::gridView(m_models, "tvModelos");
    v->addWidget(tvModelos, 1);
    auto *add = button("cxButton1", QStringLiteral("Agregar"));
    auto *edit = button("cxButton2", QStringLiteral("Editar"));
    auto *del = button("cxButton3", QStringLiteral("Eliminar"));
    v->addLayout(buttonRow({add, edit, del}));
    connect(add, &QPushButton::clicked, this, &TfrmProductEditor::cmdAddModelClick);
    connect(edit, &QPushButton::clicked, this, &TfrmProductEditor::cmdEditModelClick);
    connect(del, &QPushButton::clicked, this, &TfrmProductEditor::cmdDelModelClick);
}

// ---- The real dialogs -----------------------------------------------------------------------

void TfrmProductEditor::installDialogs()
{
    // Each handler reaches its dialog through one of these members, so a dialog can be exchanged
    // without changing the handler. Those that return bool give true only when the user accepted,
    // and handlers must ignore the output arguments otherwise. The dialogs live on the stack, so
    // their results are copied out before the lambda returns.
    pickKitProduct = [this](PickedProduct &p) {
        TfrmSelectProductQty dlg(this);
        dlg.HideInControls();
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // The fields are assigned by position, so this list has to follow the order in which
        // PickedProduct declares them.
        p = {dlg.FPID, dlg.FQty, dlg.FDesc, dlg.FstrUnidad, dlg.FIsKit};
        return true;
    };
    pickCategory = [this](int &id, QString &name, double &qty) {
        TfrmselectCategorias dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        id = lookupId(dlg.lucbCat);
        name = dlg.lucbCat->currentText();
        qty = dlg.spnQty->value();
        return true;
    };
    pickIngredients = [this](int count, QStringList &names) {
        return qv::selection::ui::pickIngredients(this, count, names);
    };
    askCustomIngredients = [this](int &qty, bool &halves) {
        TfrmEditoringCustom dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        qty = dlg.spnqty->value();
        halves = dlg.chcustom->isChecked();
        return true;
    };
    pickRecipe = [this](std::vector<pr::RecipeRow> &rows) {
        Tfrmreceta dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        rows = dlg.memReceta;
        return true;
    };
    askKitPart = [this](double &qty, int &fraction) { return askKitPartQuantity(this, qty, fraction); };
    // The tag is 0 for a new variant and 1 for an existing one. The id works in both directions:
    // it tells the dialog what to open, and on acceptance brings back the variant for
    // refreshVariants to select.
    editVariant = [this](int tag, int &id) {
        TfrmEditorTallasColores dlg(this);
        dlg.Tag = tag;
        dlg.FID = id;
        if (dlg.exec() != QDialog::Accepted)
            return false;
        id = dlg.FID;
        return true;
    };
    confirm = [](const QString &question) {
        return TSpanishDialog::MessageDlg(question, mtConfirmation, mbYes | mbNo) == mrYes;
    };
    // getText returns an empty string both on cancel and on an empty entry, so ok is what tells
    // the two apart.
    askSerial = [this](const QString &current, QString &text) {
        bool ok = false;
        text = QInputDialog::getText(this, QStringLiteral("Serie"), QStringLiteral("Número de serie"), QLineEdit::Normal,
                                     current, &ok);
        return ok;
    };
    pickProduct = [this](int &id) {
        TfrmSelectProductEx2 dlg(this);
        dlg.Tag = 100;
        if (dlg.exec() != QDialog::Accepted)
            return false;
        id = dlg.FPID;
        return true;
    };
    editModel = [this](int tag, pr::VehicleModel &m) {
        TfrmrelaProdmodelo dlg(this);
        dlg.Tag = tag;
        dlg.preset(m);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        m = dlg.model();
        return true;
    };
    // The price typed by the user comes back separately in finalPrice. Callers use it only with
    // fixed prices; otherwise the percentage in the row is what counts and the price is worked out
    // from the cost.
    editPrice = [this](pr::PriceRow &row, Currency &finalPrice, bool fixed) {
        TfrmPriceEditorEx dlg(this);
        dlg.FBPriceFijo = fixed;
        dlg.SetCostPrice(Currency::fromDouble(cedCost->value()));
        dlg.FTaxID = lookupId(lucbTax);
        dlg.setRow(row);
        // With a fixed price the current amount is put into the final price box, so editing starts
        // from the price in force. For a percentage price no amount is preset here.
        if (fixed)
            dlg.cedFinal->setValue(row.price.toDouble());
        if (dlg.exec() != QDialog::Accepted)
            return false;
        row = dlg.row();
        finalPrice = Currency::fromDouble(dlg.cedFinal->value());
        return true;
    };
    pickTax = [this](pr::TaxRow &t) {
        TfrmListTax dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // Another positional list: the order has to match TaxRow's declaration. The two leading
        // zeros mark a row that has not been staged yet.
        t = {0, 0, dlg.FIDTax, dlg.FDesc, dlg.FTasa, dlg.FFactor, dlg.FClave, dlg.FPercent, dlg.FTipo};
        return true;
    };
    // This one reports a cancel as an empty file name, which is what getOpenFileName returns then,
    // and spnLoadimgClick tests for that.
    askPictureFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Imagen del producto"), QString(),
                                            QStringLiteral("All (*.jpg *.jpeg *.bmp *.png);;JPEG Image File (*.jpg);;"
                                                           "JPEG Image File (*.jpeg);;Bitmaps (*.bmp)"));
    };
}

// ---- Set-up ------------------------------------------------------------------------------------------

void TfrmProductEditor::reloadLookups()
{
    // Each entry pairs a box with a query giving an id and a text. Taxes and currencies are
    // ordered by id and the others by name. lookupId is read for each box just before it is
    // refilled, so the selection can be carried over by id even if the row has moved in the list.
    const QSqlDatabase db = dmData->dbQXV2();
    struct L {
        QComboBox *box;
        const char *sql;
    } lookups[] = {{lucbProvider, "select id, name from cat_provs order by name"},
                   {lucbBrand, "select id, name from cat_brands order by name"},
                   {lucbCat, "select id, name from cat_cats order by name"},
                   {lucbGroup1, "select id, name from cat_group1 order by name"},
                   {lucbGroup2, "select id, name from cat_group2 order by name"},
                   {lucbUnit, "select id, name from cat_units order by name"},
                   {lucbTax, "select id, name from cat_taxes order by id"},
                   {lucbMoneda, "select id, desc_ from cat_stmoneda order by id"}};
    for (const L &l : lookups)
        fillLookup(l.box, db, QString::fromLatin1(l.sql), {}, lookupId(l.box));
}

void TfrmProductEditor::SetMode(int mode, int productId)
{
    // FbOpenFirst stays true until the last line of this method. Meanwhile virtualFollows and the
    // tax box do nothing, so values loaded from the product aren't overwritten by the rules meant
    // for user input. The settings are read next because the rest of the set-up depends on them.
    FbOpenFirst = true;
    *m_settings = Settings::read();
    const Settings &s = *m_settings;
    edCode->setEnabled(!s.notUseCode);
    edCode->setVisible(!s.notUseCode);
    lbCode->setVisible(!s.notUseCode);
    edPRC->setEnabled(!s.notUseCodeProv);
    edPRC->setVisible(!s.notUseCodeProv);
    lbPRC->setVisible(!s.notUseCodeProv);
    chPrestamo->setVisible(s.prestamo);
    pnPresentacion->setVisible(s.presentacion);
    // These three lists exist only in their models, so entries of a previously shown product have
    // to be removed here. loadProduct fills them again where the configuration uses them.
    m_serials->load({});
    m_related->load({});
    m_models->load({});
    FMode = mode;
    const QSqlDatabase local = dmData->dbLocal();
    // The staging tables are emptied before anything is loaded; otherwise leftovers from an
    // earlier edit would appear in this product's grids.
    guarded([&] {
        qv::inventory::deleteTallasycolores(local);
        qv::inventory::deletemodificadorpecios(local);
        pr::clearStagedTaxes(local);
    });
    // Hidden first and shown again by applyTallas if the product has sizes and colours.
    // applyTallas never hides the tab while FbOpenFirst is set, so it relies on this line.
    pcProductData->setTabVisible(pcProductData->indexOf(tsTallas), false);
    reloadLookups();
    pnPredial->setVisible(s.predial);
    // Mode 0 starts a new product: the id is 0 until the save, and the staged kit parts and prices
    // are emptied. Any other mode loads productId, with prices and kit parts copied in by
    // loadProduct.
    if (mode == 0) {
        FQtyPrev = 0;
        FPID = 0;
        guarded([&] {
            pr::clearKitParts(local);
            dmData->executeScriptLocal({{QStringLiteral("delete from prices_shadow"), {}}});
        });
        FDescVolatile = false;
        FPriceVolatile = false;
        // Defaults are looked up by id and not by position, as the lists can be ordered
        // differently. If no row has id 1, findData returns -1 and the box is left without a
        // selection, which the later checks on tax and currency can detect.
        lucbTax->setCurrentIndex(lucbTax->findData(1));
        lucbMoneda->setCurrentIndex(lucbMoneda->findData(1));
        cbObjImp->setCurrentIndex(1);
        chLoteycaducidad->setChecked(false);
        spnPresentacion->setValue(1);
        chCuentapredial->setChecked(false);
        edCuentapredial->clear();
        // Set explicitly because unticking a box that is already unticked emits no signal, so the
        // connection to toggled can't be relied on here.
        edCuentapredial->setEnabled(false);
    } else {
        loadProduct(productId);
    }
    // The kit tab is open only while "Kit/Paquete/Compuesto" is ticked.
    pcProductData->setTabEnabled(pcProductData->indexOf(tsKit), cbxIsKit->isChecked());
    // The grids are reloaded after both branches, as each of them only changed the staging tables.
    // These reloads also clear rows left in the models by an earlier call.
    refreshPrices();
    refreshKit();
    refreshVariants();
    refreshTaxes();
    FbOpenFirst = false;
}

void TfrmProductEditor::loadProduct(int id)
{
    std::optional<pr::ProductRecord> r;
    guarded([&] {
        // m_loaded and m_variantsLoaded record the stored state at the time of opening. They
        // travel unchanged in the save request, and saveProduct can answer with changedMeanwhile,
        // so they must not be refreshed during editing.
        r = pr::loadProduct(dmData->dbQXV2(), id);
        m_loaded = pr::productAsLoaded(dmData->dbQXV2(), id);
        m_variantsLoaded = pr::variantsAsLoaded(dmData->dbQXV2(), id);
    });
    // Without a record there is nothing to show: FPID and the boxes keep what they had, and
    // SetMode carries on with the remaining steps.
    if (!r)
        return;
    const Settings &s = *m_settings;
    FPID = r->id;
    edCode->setText(r->code);
    edBarcode->setText(r->barcode);
    edPRC->setText(r->codeEx);
    edShortDesc->setText(r->descShort);
    memLongDesc->setPlainText(r->descLong);
    chServicio->setChecked(r->idClass == 1);
    lucbBrand->setCurrentIndex(lucbBrand->findData(r->idBrand));
    lucbCat->setCurrentIndex(lucbCat->findData(r->idCat));
    lucbGroup1->setCurrentIndex(lucbGroup1->findData(r->idGroup1));
    lucbGroup2->setCurrentIndex(lucbGroup2->findData(r->idGroup2));
    lucbUnit->setCurrentIndex(lucbUnit->findData(r->idUnit));
    lucbProvider->setCurrentIndex(lucbProvider->findData(r->idProv));
    // A product whose tax no longer exists gets the tax with id 1. Suppose idTax is 7 and no such
    // row is listed: findData gives -1 and the default is selected instead.
    const int tax = lucbTax->findData(r->idTax);
    lucbTax->setCurrentIndex(tax >= 0 ? tax : lucbTax->findData(1));
    lucbMoneda->setCurrentIndex(lucbMoneda->findData(r->idMoneda));
    cedCost->setValue(r->cost.toDouble());
    spnMin->setValue(r->invMin);
    spnMax->setValue(r->invMax);
    // The stored value wins over the rule in virtualFollows. Ticking the kit and service boxes
    // during loading calls that method, but it returns at once because FbOpenFirst is set.
    cbxVirtual->setChecked(r->fVirtual == 1);
    cbxIsKit->setChecked(r->fIsKit == 1);
    cbxWeighted->setChecked(r->fIsWeighted == 1);
    // The cost has already been set, so letting this signal through would call priceInputsChanged
    // and load price lists before the product's own prices have been copied.
    cbxCustomPrices->blockSignals(true);
    cbxCustomPrices->setChecked(r->fCustomPrices == 1);
    cbxCustomPrices->blockSignals(false);
    FPriceVolatile = r->fPriceVolatile == 1;
    FDescVolatile = r->fDescVolatile == 1;
    spnComPerc->setValue(r->comPerc);
    // A missing or minimum date is skipped, which leaves the box as it was, normally at its blank
    // minimum.
    if (r->comEnds.isValid() && r->comEnds > dtComEnds->minimumDate())
        dtComEnds->setDate(r->comEnds);
    chSincronizar->setChecked(r->bOnline == 1);
    chPriceventafijo->blockSignals(true);
    chPriceventafijo->setChecked(r->bPrecioFijo == 1);
    chPriceventafijo->blockSignals(false);
    chSeries->setChecked(r->bSeries == 1);
    chLoteycaducidad->setChecked(r->bLote == 1);
    spnPeso->setValue(r->pesoIndividual);
    // Values of features that are switched off aren't put into the widgets. saveRequest sends
    // matching flags such as predialShown, so that saveProduct can tell a feature not shown from
    // one left empty.
    if (s.predial) {
        chCuentapredial->setChecked(r->bPredial == 1);
        edCuentapredial->setText(r->noPredial.trimmed());
        edCuentapredial->setEnabled(r->bPredial == 1);
    }
    if (s.presentacion)
        spnPresentacion->setValue(r->presentacion);
    if (s.prestamo)
        chPrestamo->setChecked(r->bPrestamo == 1);
    if (s.relationCodebar)
        chPromocion->setChecked(r->bRelation == 1);
    // The stored index is forced into the three existing entries: 5 becomes 2 and -1 becomes 0, so
    // the box always has a selection after loading.
    cbObjImp->setCurrentIndex(qBound(0, r->indexObjImp, 2));
    // FTallas is assigned before the tick, as ticking runs applyTallas, which sets the field to 1
    // itself.
    FTallas = r->bTallas;
    chTallas->setChecked(r->bTallas == 1);
    // The codes and stock as they were when opened. They go into the save request next to the new
    // values, so nothing else should write to them.
    FCodeOld = r->code;
    FBarcodeOld = r->barcode;
    FQtyPrev = r->invQty;
    edClaveProdSAT->setText(r->clvSat);
    showSatClass(r->clvSat);
    // The original bytes are kept for saving; the label only gets a scaled copy. Aspect ratio is
    // preserved, so an 800x400 picture is shown as 200x100 in the 200x200 label.
    m_picture = r->picture;
    imgProd->setPixmap(m_picture.isEmpty() ? QPixmap()
                                           : QPixmap::fromImage(pr::pictureImage(m_picture))
                                                 .scaled(imgProd->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    cbxPriceVolatile->blockSignals(true);
    cbxPriceVolatile->setChecked(FPriceVolatile);
    cbxPriceVolatile->blockSignals(false);
    applyPriceVolatile();
    const QSqlDatabase main = dmData->dbQXV2(), local = dmData->dbLocal();
    // This copies the product's details into the local staging tables, each optional part only if
    // its switch or tick is on. The steps share one guarded block, so the first error shows its
    // message and skips those after it. It has to follow the assignments above, since the ticks
    // for variants and serials decide what is copied.
    guarded([&] {
        if (chTallas->isChecked()) {
            qv::inventory::copyTallasColoreslocal(main, local, id);
            applyTallas();
        }
        qv::inventory::copyModificadoreslocal(main, local, id);
        if (s.multiTax)
            pr::CopyImpuestosToLocal(main, local, id);
        dmData->CopyPricesToLocal(id);
        dmData->CopyKitPartsToLocal(id);
        std::vector<pr::SerialRow> serials;
        // Only unused serials are offered for editing, and the list is left empty when the product
        // doesn't work with serials.
        if (chSeries->isChecked())
            for (const QString &serial : pr::unusedSerials(main, id))
                serials.push_back({serial});
        m_serials->load(serials);
        m_related->load(pr::load_idspromo(main, id));
        if (s.refaccionaria)
            m_models->load(pr::load_modelosvh(main, id));
    });
}

void TfrmProductEditor::showEvent(QShowEvent *e)
{
    // Show events also arrive when the window is restored from minimised. m_shown limits the
    // geometry restore and firstShow to the first time, so later events don't reset what the user
    // has entered.
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        pr::ui::restoreWindow(this, QStringLiteral("frmProductEditor\\"));
        firstShow();
    }
}

void TfrmProductEditor::done(int result)
{
    // accept, reject and the window's close button all end in done, which makes this the one place
    // where the geometry has to be stored.
    pr::ui::storeWindow(this, QStringLiteral("frmProductEditor\\"));
    QDialog::done(result);
}

void TfrmProductEditor::firstShow()
{
    // Relies on SetMode having filled m_settings and the widgets, and runs after FbOpenFirst has
    // been cleared. Changing a widget here therefore sets off the usual couplings, unless its
    // signals are blocked.
    const Settings &s = *m_settings;
    guarded([&] { FBEditQty = dmData->verificate_EditQty(); });
    cmdInsumos->setVisible(s.insumos);
    tvKit->setColumnHidden(int(pr::KitColumn::Agranel), !s.insumos);
    chExistencia->setVisible(false);
    spnQty->setVisible(false);
    // Stock can be entered directly only by users with that permission, and only for a product
    // without variants, as those carry their own stock. The box starts at 0 and disabled, so
    // nothing is adjusted unless chExistencia is ticked.
    if (FBEditQty && !chTallas->isChecked()) {
        chExistencia->setVisible(true);
        spnQty->setVisible(true);
        chExistencia->setChecked(false);
        spnQty->setEnabled(false);
        spnQty->setValue(0);
        // Negative stock is accepted only if the configuration permits it; otherwise the box can't
        // go below 0.
        spnQty->setMinimum(s.negStock ? -1e12 : 0);
    }
    pcProductData->setCurrentWidget(tsObligatorio);
    // Focus goes to the first code box in use. The two codes can be switched off by configuration,
    // with the barcode as the last choice.
    if (edCode->isEnabled())
        edCode->setFocus();
    else if (edPRC->isEnabled())
        edPRC->setFocus();
    else
        edBarcode->setFocus();
    const QString hint = s.costIncludesTax ? QStringLiteral("Costo con IVA") : QStringLiteral("Costo sín IVA");
    cedCost->setToolTip(hint);
    lbCost->setText(QStringLiteral("* ") + hint);
    grpPrecios->setTitle(QStringLiteral("Listado de precio de venta") +
                         (s.saleIncludesTax ? QStringLiteral(" (Con IVA)") : QStringLiteral(" (Sín IVA)")));
    // The list of deleted variants belongs to one editing session, so it starts empty here and is
    // emptied again after a successful save.
    memDeleteT.clear();
    chCapturar->setEnabled(s.electronicBills);
    edClaveProdSAT->setEnabled(s.electronicBills);
    cmdClave->setEnabled(s.electronicBills);
    lbdbSubclase->setEnabled(s.electronicBills);
    chSincronizar->setVisible(s.cloud);
    if (!s.cloud)
        chSincronizar->setChecked(false);
    // Brings the staged prices up to date with the loaded cost. This has to come before the price
    // snapshot below, so that the snapshot records the refreshed prices as the starting point.
    if (cedCost->value() > 0)
        priceInputsChanged();
    lucbBrand->setEnabled(s.useMarcas);
    lucbCat->setEnabled(s.useCategoria);
    lucbGroup1->setEnabled(s.useGrupo1);
    lucbGroup2->setEnabled(s.useGrupo2);
    pcProductData->setTabVisible(pcProductData->indexOf(tabImpuestos), s.multiTax);
    lucbTax->setEnabled(!s.multiTax);
    pnPeso->setVisible(s.taloVex);
    pcProductData->setTabVisible(pcProductData->indexOf(tabRefac), s.refaccionaria);
    // Without the boutique module the product is treated as having no variants, even if it was
    // stored with them. Unticking runs applyTallas, which gives the price controls back. The
    // staged variants are then removed so that none remain behind the hidden tab.
    if (!s.boutique) {
        chTallas->setChecked(false);
        chTallas->setVisible(false);
        guarded([&] { qv::inventory::deleteTallasycolores(dmData->dbLocal()); });
        refreshVariants();
        pcProductData->setTabVisible(pcProductData->indexOf(tsTallas), false);
    }
    // A product without a key gets 01010101 as its default, for new and existing products alike.
    // The class is looked up at once because the label's text is part of the check before saving.
    if (edClaveProdSAT->text().trimmed().isEmpty()) {
        edClaveProdSAT->setText(QStringLiteral("01010101"));
        showSatClass(edClaveProdSAT->text());
        if (lbdbSubclase->text().isEmpty())
            say(QStringLiteral("El código SAT no existe en el catálogo."));
    }
    grpSeries->setVisible(s.noSeries);
    pcProductData->setTabVisible(pcProductData->indexOf(prdRel), s.relationCodebar);
    // From here on the rules differ between an existing product (Tag not 0) and a new one. An
    // existing product uses its own setting for the comparative column and can't switch to an
    // automatic barcode; a new one follows the general configuration.
    if (Tag != 0) {
        bool comparativo = false;
        guarded([&] { comparativo = qv::inventory::Habilitar_preciocompartivoProd(dmData->dbQXV2(), FPID); });
        tvPrices->setColumnHidden(int(pr::PriceGridColumn::Comparativo), !comparativo);
        chcodeAuto->setVisible(false);
        chcodeAuto->setChecked(false);
        // Records the prices before the user changes them; saveRequest passes this on as
        // pricesBefore. For a new product there are no earlier prices, so no snapshot is taken.
        guarded([&] { FstrPreciosAntes = pr::priceSnapshot(dmData->dbLocal(), Currency::fromDouble(cedCost->value())); });
    } else {
        tvPrices->setColumnHidden(int(pr::PriceGridColumn::Comparativo), !s.comparativo);
        chcodeAuto->setVisible(s.autoBarcode);
        // Ticking this disables the barcode box through its signal, so the focus set earlier may
        // be in a box that no longer accepts input. That is why it moves to the description.
        chcodeAuto->setChecked(s.autoBarcode);
        if (s.autoBarcode)
            edShortDesc->setFocus();
    }
    // New products are uploaded by default, while an existing product keeps the choice stored with
    // it.
    if (s.cloud && Tag == 0)
        chSincronizar->setChecked(true);
    // Hides the widgets but leaves their values in place, so an edit by a user who can't see costs
    // still saves the cost that was loaded.
    if (!s.viewCosts)
        for (QWidget *w : m_costWidgets)
            w->setVisible(false);
    if (cbxIsKit->isChecked())
        refreshKit();
    // The value is already in FPriceVolatile, so the box is only made to match it without a
    // signal. applyTallas comes last because it decides about the price controls when variants are
    // in use.
    const bool volatilePrice = FPriceVolatile;
    cbxPriceVolatile->blockSignals(true);
    cbxPriceVolatile->setChecked(volatilePrice);
    cbxPriceVolatile->blockSignals(false);
    applyPriceVolatile();
    applyTallas();
}

// ---- Couplings -----------------------------------------------------------------------------------------

void TfrmProductEditor::virtualFollows()
{
    // Kits and services need no stock of their own, so either one ticks cbxVirtual. The state is
    // recomputed at each toggle and not remembered, so a tick made by hand lasts only until one of
    // the connected boxes changes.
    if (FbOpenFirst)
        return;
    cbxVirtual->setChecked(cbxIsKit->isChecked() || chServicio->isChecked());
}

void TfrmProductEditor::applyPriceVolatile()
{
    // With a price that may change at the sale, the cost and the existing prices can't be edited.
    // Variants disable the same controls. Both conditions are tested here so that clearing one
    // doesn't enable what the other still forbids.
    const bool on = FPriceVolatile;
    for (QWidget *w : {static_cast<QWidget *>(cedCost), static_cast<QWidget *>(cmdDeletePrice),
                       static_cast<QWidget *>(cmdEditPrice), static_cast<QWidget *>(cbxCustomPrices),
                       static_cast<QWidget *>(tvPrices)})
        w->setEnabled(!on && !chTallas->isChecked());
}

void TfrmProductEditor::applyTallas()
{
    const bool on = chTallas->isChecked();
    // During SetMode an unticked box leaves the tab alone, since it has been hidden already; a
    // ticked one shows it at any time.
    if (!FbOpenFirst || on)
        pcProductData->setTabVisible(pcProductData->indexOf(tsTallas), on);
    chExistencia->setVisible(!on && FBEditQty);
    spnQty->setVisible(!on && FBEditQty);
    // Prices are kept per variant when sizes and colours are on, so the product's own price
    // controls are disabled.
    for (QWidget *w : {static_cast<QWidget *>(tvPrices), static_cast<QWidget *>(cmdAddPrice),
                       static_cast<QWidget *>(cmdEditPrice), static_cast<QWidget *>(cmdDeletePrice),
                       static_cast<QWidget *>(cmdModificadores), static_cast<QWidget *>(cbxCustomPrices),
                       static_cast<QWidget *>(chPriceventafijo)})
        w->setEnabled(!on);
    // Must come after the loop, which has just enabled these controls without regard to
    // FPriceVolatile. With a volatile price and no variants, cmdEditPrice is enabled by the loop
    // and disabled again here.
    if (!on)
        applyPriceVolatile();
    // The field is set but not cleared again when the box is unticked; saveRequest therefore tests
    // the box as well.
    if (on)
        FTallas = 1;
}

pr::PriceInputs TfrmProductEditor::priceInputs() const
{
    // Collects the current values for the functions that calculate prices. The order follows
    // PriceInputs: cost, tax, supplier, fixed price, custom prices.
    return {Currency::fromDouble(cedCost->value()), lookupId(lucbTax), lookupId(lucbProvider),
            chPriceventafijo->isChecked(), cbxCustomPrices->isChecked()};
}

void TfrmProductEditor::priceInputsChanged()
{
    // Changes only the staged rows; the grid shows the result once it has been read back.
    guarded([&] { pr::load_price_lists(*dmData, priceInputs()); });
    refreshPrices();
}

// ---- Grids ---------------------------------------------------------------------------------------------------

int TfrmProductEditor::currentRow(QTableView *view) const
{
    // Returns -1 only for an empty grid. If there are rows but none is current, row 0 is returned,
    // so Edit and Delete act on the first row when the user has selected nothing. Callers must
    // test for a negative value before using it as an index.
    const QModelIndex i = view->currentIndex();
    if (view->model()->rowCount() == 0)
        return -1;
    return i.isValid() ? i.row() : 0;
}

void TfrmProductEditor::refreshPrices(int selectId)
{
    // Loading replaces all the rows, so the wanted one is searched for by id and selected again.
    // An id that is not in the list selects nothing.
    guarded([&] { m_prices->load(pr::stagedPrices(dmData->dbLocal())); });
    for (int i = 0; i < int(m_prices->rows().size()); ++i)
        if (m_prices->rows()[size_t(i)].id == selectId)
            tvPrices->selectRow(i);
}

void TfrmProductEditor::refreshKit()
{
    // The rows and their sum are read together so that the total matches the grid. FSumaKits keeps
    // the exact Currency value for cmdConvertirClick; the box shows a double and isn't read back.
    guarded([&] {
        m_kit->load(pr::kitParts(dmData->dbLocal()));
        FSumaKits = pr::sum_amountkits(dmData->dbLocal());
    });
    edTotal->setValue(FSumaKits.toDouble());
}

void TfrmProductEditor::refreshVariants(int selectId)
{
    guarded([&] { m_variants->load(pr::variants(dmData->dbLocal())); });
    for (int i = 0; i < int(m_variants->rows().size()); ++i)
        if (m_variants->rows()[size_t(i)].id == selectId)
            tvTallas->selectRow(i);
}

void TfrmProductEditor::refreshTaxes()
{
    guarded([&] { m_taxes->load(pr::stagedTaxes(dmData->dbLocal())); });
}

QStringList TfrmProductEditor::serials() const
{
    QStringList out;
    for (const pr::SerialRow &r : m_serials->rows())
        out << r.series;
    return out;
}

// ---- Prices and taxes ---------------------------------------------------------------------------------------

void TfrmProductEditor::cmdAddPriceClick()
{
    // The price editor is given the tax id, so it isn't opened without one.
    if (!lookupShown(lucbTax)) {
        say(QStringLiteral("Se debe seleccionar un tipo de impuesto."));
        return;
    }
    const QSqlDatabase local = dmData->dbLocal();
    pr::PriceRow row;
    guarded([&] { row.idPdef = qv::inventory::minIDLocalPrice(local); });
    Currency finalPrice;
    if (!editPrice(row, finalPrice, chPriceventafijo->isChecked()))
        return;
    // A percentage of a zero cost gives no price, so the editor switches to fixed prices. With
    // cost 0 and 50 typed as final price, the row is stored with price 50 and percent 0. Ticking
    // the box also converts the rows already staged.
    const Currency cost = Currency::fromDouble(cedCost->value());
    if (cost <= Currency())
        chPriceventafijo->setChecked(true);
    row.id = 0;
    row.idProduct = 0;
    row.price = chPriceventafijo->isChecked() ? finalPrice : pr::withPercent(cost, row.percent);
    if (chPriceventafijo->isChecked())
        row.percent = 0;
    row.bProveedor = 0;
    bool stored = false;
    guarded([&] { stored = pr::stagePrice(local, row); });
    // Reached when the price category is already staged, and also after a database error. Here
    // cbxCustomPrices is unticked with its signals on, so if it was ticked and the cost is
    // positive, the price lists are loaded again.
    if (!stored) {
        refreshPrices();
        cbxCustomPrices->setChecked(false);
        say(QStringLiteral("Ya existe una categoría de precio igual."));
        return;
    }
    // A price added by hand makes the list a custom one. The tick is made silently because the
    // reload follows explicitly below, and only with a positive cost.
    cbxCustomPrices->blockSignals(true);
    cbxCustomPrices->setChecked(true);
    cbxCustomPrices->blockSignals(false);
    if (cost > Currency())
        priceInputsChanged();
    // One price at most may be the main one, so the mark is removed from the others. This comes
    // after the reload so that it has the last word.
    if (row.isMain == 1)
        guarded([&] { pr::keepOnlyMain(local, row.id); });
    refreshPrices(row.id);
}

void TfrmProductEditor::cmdEditPriceClick()
{
    if (!lookupShown(lucbTax)) {
        say(QStringLiteral("Se debe seleccionar un tipo de impuesto."));
        return;
    }
    const int i = currentRow(tvPrices);
    if (i < 0) {
        say(QStringLiteral("No hay definiciones de precios para editar."));
        return;
    }
    // Works on a copy, because the model's rows are replaced by the refreshes below and the user
    // may still cancel.
    pr::PriceRow row = m_prices->rows()[size_t(i)];
    Currency finalPrice;
    if (!editPrice(row, finalPrice, chPriceventafijo->isChecked()))
        return;
    // A fixed price drops its percentage, so no later step can derive another amount from it.
    // Otherwise the price is left to recalc_prices, which runs after the row is stored.
    if (chPriceventafijo->isChecked()) {
        row.percent = 0;
        row.price = finalPrice;
    }
    bool stored = false;
    guarded([&] { stored = pr::updateStagedPrice(dmData->dbLocal(), row); });
    if (!stored) {
        cbxCustomPrices->setChecked(false);
        refreshPrices(row.id);
        return;
    }
    if (row.isMain == 1)
        guarded([&] { pr::keepOnlyMain(dmData->dbLocal(), row.id); });
    cbxCustomPrices->blockSignals(true);
    cbxCustomPrices->setChecked(true);
    cbxCustomPrices->blockSignals(false);
    if (!chPriceventafijo->isChecked())
        guarded([&] { pr::recalc_prices(*dmData, priceInputs()); });
    refreshPrices(row.id);
}

void TfrmProductEditor::cmdDeletePriceClick()
{
    const int i = currentRow(tvPrices);
    if (i < 0) {
        say(QStringLiteral("No hay definiciones de precios para eliminar."));
        return;
    }
    if (!confirm(QStringLiteral("¿Está seguro de eliminar la definición de precio seleccionada?")))
        return;
    // Prices are deleted by idPdef, the price definition, and not by the row's own id as in the
    // update. The grid is reloaded even after a failure, so it shows what is really staged.
    if (!pr::deleteStagedPrice(dmData->dbLocal(), m_prices->rows()[size_t(i)].idPdef))
        say(QStringLiteral("No se finalizo la operación realize de nuevo"));
    refreshPrices();
}

void TfrmProductEditor::cmdModificadoresClick()
{
    const int i = currentRow(tvPrices);
    if (i < 0) {
        say(QStringLiteral("No hay definiciones de precios para editar."));
        return;
    }
    TfrmListmodificadores dlg(this);
    // Modifiers belong to the price definition, hence idPdef. The dialog works on its own data and
    // nothing in the price grid has to be reloaded.
    dlg.FID = m_prices->rows()[size_t(i)].idPdef;
    dlg.exec();
}

void TfrmProductEditor::cmdConvertirClick()
{
    // The order matters: ticking the fixed price first converts the staged rows, and only then is
    // the kit total written as the product's price. cbxCustomPrices is ticked with signals
    // blocked, since a reload of the price lists could replace that total.
    chPriceventafijo->setChecked(true);
    cbxCustomPrices->blockSignals(true);
    cbxCustomPrices->setChecked(true);
    cbxCustomPrices->blockSignals(false);
    guarded([&] { pr::kitTotalAsOnlyPrice(dmData->dbLocal(), FSumaKits); });
    refreshPrices();
}

void TfrmProductEditor::cmdAddImpClick()
{
    pr::TaxRow t;
    if (!pickTax(t))
        return;
    // An empty text means the tax was staged. A refusal is shown as a warning, and the grid is
    // reloaded in both cases.
    QString refusal;
    guarded([&] { refusal = pr::stageTax(dmData->dbLocal(), t); });
    if (!refusal.isEmpty())
        say(refusal, mtWarning);
    refreshTaxes();
}

void TfrmProductEditor::cmdDeleteImpClick()
{
    const int i = currentRow(tvImpuesto);
    if (i < 0)
        return;
    pr::deleteStagedTax(dmData->dbLocal(), m_taxes->rows()[size_t(i)].id);
    refreshTaxes();
}

// ---- Kit --------------------------------------------------------------------------------------------------

void TfrmProductEditor::addKitProduct()
{
    PickedProduct p;
    if (!pickKitProduct(p))
        return;
    // A refusal carries its own text and severity, and converts to true when there is one. The
    // main database is passed as well as the local one, and so is the number of digits configured
    // in the data module.
    pr::Refusal refusal;
    guarded([&] {
        refusal = pr::addKitProduct(dmData->dbQXV2(), dmData->dbLocal(), p.id, p.isKit, p.qty, p.desc, p.unit,
                                    dmData->FNO_DIGITS);
    });
    if (refusal)
        say(refusal.text, refusal.warning ? mtWarning : mtError);
    refreshKit();
}

void TfrmProductEditor::addKitCategory()
{
    int id = 0;
    QString name;
    double qty = 1;
    if (!pickCategory(id, name, qty))
        return;
    pr::Refusal refusal;
    guarded([&] { refusal = pr::addKitCategory(dmData->dbLocal(), id, qty, name); });
    if (refusal)
        say(refusal.text, mtWarning);
    refreshKit();
}

void TfrmProductEditor::addIngredients(bool combined)
{
    // The number of known ingredients is handed to the picker. If it can't be read, the picker
    // still opens with 0.
    int count = 0;
    guarded([&] { count = qv::inventory::contar_ingredientes(dmData->dbQXV2()); });
    QStringList names;
    if (!pickIngredients(count, names))
        return;
    // The same names can be added one by one or as a combination; the flag comes from the menu
    // entry chosen in buildKit.
    guarded([&] { pr::addIngredients(dmData->dbLocal(), names, combined); });
    refreshKit();
}

void TfrmProductEditor::addCustomIngredients()
{
    int qty = 1;
    bool halves = false;
    if (!askCustomIngredients(qty, halves))
        return;
    guarded([&] { pr::addCustomIngredients(dmData->dbLocal(), qty, halves); });
    refreshKit();
}

void TfrmProductEditor::cmdInsumosClick()
{
    std::vector<pr::RecipeRow> rows;
    if (!pickRecipe(rows))
        return;
    guarded([&] { pr::addSupplies(dmData->dbLocal(), rows); });
    refreshKit();
}

void TfrmProductEditor::cmdEditKClick()
{
    const int i = currentRow(tvKit);
    if (i < 0)
        return;
    // The part is copied because refreshKit replaces the rows. Its rowId identifies the staged
    // record, while i is only used to select the same grid position again.
    const pr::KitPart part = m_kit->rows()[size_t(i)];
    double qty = part.qty;
    int fraction = part.noFrac;
    if (!askKitPart(qty, fraction))
        return;
    guarded([&] { pr::changeKitPart(dmData->dbLocal(), part.rowId, qty, fraction); });
    refreshKit();
    tvKit->selectRow(i);
}

void TfrmProductEditor::cmdRemovePartClick()
{
    const int i = currentRow(tvKit);
    if (i < 0)
        return;
    guarded([&] { pr::deleteKitPart(dmData->dbLocal(), m_kit->rows()[size_t(i)].rowId); });
    refreshKit();
}

// ---- Sizes and colours ----------------------------------------------------------------------------------------

void TfrmProductEditor::cmdAddTallaClick()
{
    int id = 0;
    // The dialog stores the variant itself; this side only needs the id to reload the grid and
    // select the new row.
    if (editVariant(0, id))
        refreshVariants(id);
}

void TfrmProductEditor::cmdEditTallaClick()
{
    const int i = currentRow(tvTallas);
    if (i < 0)
        return;
    int id = m_variants->rows()[size_t(i)].id;
    if (editVariant(1, id))
        refreshVariants(id);
}

void TfrmProductEditor::cmdDeleteTallaClick()
{
    const int i = currentRow(tvTallas);
    if (i < 0 || !confirm(QStringLiteral("¿Está seguro de eliminar el registro seleccionado?")))
        return;
    // memDeleteT is passed along so that the deletion can also be carried out on the stored
    // variants: saveRequest sends it as deletedVariants. Nothing is removed from the main database
    // at this point.
    guarded([&] { pr::deleteVariant(dmData->dbLocal(), m_variants->rows()[size_t(i)].id, memDeleteT); });
    refreshVariants();
}

void TfrmProductEditor::cmdRepetTallaClick()
{
    const int i = currentRow(tvTallas);
    if (i < 0)
        return;
    // Stays empty if the copy failed, including after a database error; otherwise it holds the new
    // variant's id, which is then selected.
    std::optional<int> copy;
    guarded([&] { copy = pr::repeatVariant(dmData->dbLocal(), m_variants->rows()[size_t(i)].id); });
    if (!copy) {
        say(QStringLiteral("No se finalizo la operación realize de nuevo"));
        return;
    }
    refreshVariants(*copy);
}

// ---- Serials, relations, models ------------------------------------------------------------------------------

void TfrmProductEditor::cmdAddSClick()
{
    QString text;
    if (!askSerial(QString(), text))
        return;
    // Spaces around the serial are dropped before the comparison, so " A12 " is taken as "A12" and
    // ignored if that is already listed. The comparison is case sensitive.
    text = text.trimmed();
    if (text.isEmpty() || serials().contains(text))
        return;
    std::vector<pr::SerialRow> rows = m_serials->rows();
    rows.push_back({text});
    m_serials->load(rows);
}

void TfrmProductEditor::cmdEditSClick()
{
    // With an empty list there is nothing to edit, so the entry is added as a new serial. An empty
    // text is treated like a cancel and doesn't delete the row.
    const int i = currentRow(tvSeries);
    QString text;
    if (!askSerial(i < 0 ? QString() : m_serials->rows()[size_t(i)].series, text) || text.trimmed().isEmpty())
        return;
    std::vector<pr::SerialRow> rows = m_serials->rows();
    if (i < 0)
        rows.push_back({text.trimmed()});
    else
        rows[size_t(i)].series = text.trimmed();
    m_serials->load(rows);
}

void TfrmProductEditor::cmdDelSClick()
{
    const int i = currentRow(tvSeries);
    if (i < 0)
        return;
    // Models are changed by copying their rows, altering the copy and loading it back, which lets
    // load update the view. The same pattern serves related products and vehicle models.
    std::vector<pr::SerialRow> rows = m_serials->rows();
    rows.erase(rows.begin() + i);
    m_serials->load(rows);
}

void TfrmProductEditor::cmdAddRelClick()
{
    int id = 0;
    if (!pickProduct(id))
        return;
    std::optional<pr::RelatedProduct> p;
    guarded([&] { p = pr::relatedProduct(dmData->dbQXV2(), id); });
    // Covers an id without a product as well as a failed query, in which case guarded has already
    // shown its own message.
    if (!p) {
        say(QStringLiteral("No se encontró el producto."), mtInformation);
        return;
    }
    std::vector<pr::RelatedProduct> rows = m_related->rows();
    // Each product may be related only once, and the id decides, not the description.
    for (const pr::RelatedProduct &r : rows)
        if (r.id == p->id) {
            say(QStringLiteral("El producto ") + p->desc + QStringLiteral(" ya esta capturado."), mtInformation);
            return;
        }
    rows.push_back(*p);
    m_related->load(rows);
}

void TfrmProductEditor::cmdDelRelClick()
{
    const int i = currentRow(tvPromo);
    if (i < 0)
        return;
    std::vector<pr::RelatedProduct> rows = m_related->rows();
    rows.erase(rows.begin() + i);
    m_related->load(rows);
}

void TfrmProductEditor::cmdAddModelClick()
{
    pr::VehicleModel m;
    if (!editModel(0, m))
        return;
    std::vector<pr::VehicleModel> rows = m_models->rows();
    // Gives the new entry a number that no listed row has: one more than the highest. Rows 1, 2
    // and 5 lead to 6, and an empty list to 1. Counting the rows instead would give 4 here and
    // could collide after deletions.
    int next = 0;
    for (const pr::VehicleModel &r : rows)
        next = qMax(next, r.row);
    m.row = next + 1;
    rows.push_back(m);
    m_models->load(rows);
}

void TfrmProductEditor::cmdEditModelClick()
{
    const int i = currentRow(tvModelos);
    if (i < 0)
        return;
    std::vector<pr::VehicleModel> rows = m_models->rows();
    pr::VehicleModel m = rows[size_t(i)];
    if (!editModel(1, m))
        return;
    // The entry is found again by its row number, not by its position, so editModel has to return
    // the number it was given. If it changed, no row would match and the edit would be lost.
    for (pr::VehicleModel &r : rows)
        if (r.row == m.row)
            r = m;
    m_models->load(rows);
}

void TfrmProductEditor::cmdDelModelClick()
{
    const int i = currentRow(tvModelos);
    if (i < 0)
        return;
    std::vector<pr::VehicleModel> rows = m_models->rows();
    rows.erase(rows.begin() + i);
    m_models->load(rows);
}

// ---- SAT key and picture ------------------------------------------------------------------------------------

void TfrmProductEditor::showSatClass(const QString &key)
{
    // The name stays empty for an unknown key and after a failed query. An empty label thus means
    // "not confirmed", and callers test its text instead of a return value.
    QString name;
    guarded([&] { name = pr::satSubclass(dmData->dbQXV2(), key); });
    lbdbSubclase->setText(name);
}

void TfrmProductEditor::satKeyEntered()
{
    // Return can also be pressed while the key may not be edited, or with an empty box; neither
    // calls for a lookup.
    if (!edClaveProdSAT->isEnabled() || edClaveProdSAT->isReadOnly() || edClaveProdSAT->text().trimmed().isEmpty())
        return;
    showSatClass(edClaveProdSAT->text());
    if (lbdbSubclase->text().isEmpty()) {
        say(QStringLiteral("El código SAT no existe en el catálogo."));
        edClaveProdSAT->setFocus();
    }
}

void TfrmProductEditor::cmdClaveClick()
{
    TfrmSelectclvProd dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The text goes in first and the class second, since changing the text can clear the label.
    edClaveProdSAT->setText(dlg.FstrClave);
    showSatClass(dlg.FstrClave);
}

void TfrmProductEditor::spnLoadimgClick()
{
    const QString file = askPictureFile();
    if (file.isEmpty())
        return;
    QString why;
    // The picture is read and converted before anything is replaced, so a file that can't be used
    // leaves the previous picture both on screen and in m_picture.
    const QByteArray bytes = pr::productPicture(file, &why);
    if (bytes.isEmpty()) {
        say(QStringLiteral("No se pudo leer la imagen: ") + why);
        return;
    }
    m_picture = bytes;
    imgProd->setPixmap(QPixmap::fromImage(pr::pictureImage(bytes))
                           .scaled(imgProd->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// ---- Codes ---------------------------------------------------------------------------------------------------------

void TfrmProductEditor::showDuplicate(int tipo, const QString &code)
{
    TfrmWelcome dlg(this);
    dlg.FTipo = tipo;
    dlg.FCode = code;
    dlg.exec();
}

bool TfrmProductEditor::codeBoxExit(QLineEdit *box, pr::CodeKind kind, int tipo)
{
    // The query gets FMode and FPID along with the text, so the product being edited can be told
    // apart from others with the same code. If the query fails, taken stays false and the user can
    // move on; cmdOkClick runs the full check later.
    bool taken = false;
    guarded([&] { taken = pr::codeTaken(dmData->dbQXV2(), box->text(), kind, FMode, FPID); });
    if (!taken)
        return false;
    // The tab is brought forward first so that the box is visible when it gets the focus. The
    // duplicate is shown before that, and the typed text is left for the user to correct.
    pcProductData->setCurrentWidget(tsObligatorio);
    showDuplicate(tipo, box->text().trimmed());
    box->setFocus();
    return true;
}

// ---- The save --------------------------------------------------------------------------------------------------

pr::EditorState TfrmProductEditor::editorState() const
{
    // A plain copy of what checkProduct needs, so that the rules can be tested without widgets.
    // Where a box can be switched off, its enabled state goes along with its content, which lets
    // the check skip fields that aren't in use.
    pr::EditorState s;
    s.tag = Tag;
    s.mode = FMode;
    s.productId = FPID;
    s.codeEnabled = edCode->isEnabled();
    s.codeExEnabled = edPRC->isEnabled();
    s.barcodeEnabled = edBarcode->isEnabled();
    s.code = edCode->text();
    s.codeEx = edPRC->text();
    s.barcode = edBarcode->text();
    s.desc = edShortDesc->text();
    s.descVolatile = FDescVolatile;
    s.supplierShown = lookupShown(lucbProvider);
    s.currencyShown = lookupShown(lucbMoneda);
    s.unitShown = lookupShown(lucbUnit);
    s.objImpEnabled = cbObjImp->isEnabled();
    s.objImpShown = cbObjImp->currentIndex() >= 0;
    s.isKit = cbxIsKit->isChecked();
    s.electronicBills = m_settings->electronicBills;
    s.satClass = lbdbSubclase->text();
    s.brandEnabled = lucbBrand->isEnabled();
    s.brandShown = lookupShown(lucbBrand);
    s.catEnabled = lucbCat->isEnabled();
    s.catShown = lookupShown(lucbCat);
    s.group1Enabled = lucbGroup1->isEnabled();
    s.group1Shown = lookupShown(lucbGroup1);
    s.group2Enabled = lucbGroup2->isEnabled();
    s.group2Shown = lookupShown(lucbGroup2);
    s.lotsTicked = chLoteycaducidad->isChecked();
    // isHidden is used and not isVisible, because isVisible is also false for a widget on a tab
    // that isn't in front. With it, the result would depend on which tab is open when Ok is
    // pressed.
    s.lotsShown = !chLoteycaducidad->isHidden();
    s.directStock = !spnQty->isHidden() && chExistencia->isChecked();
    s.multiTax = m_settings->multiTax;
    s.taxId = lookupId(lucbTax);
    s.tallas = chTallas->isChecked();
    return s;
}

pr::SaveRequest TfrmProductEditor::saveRequest() const
{
    // Gathers everything the save needs and changes nothing, so it can be called again after a
    // failed attempt. Codes are trimmed here, while checkProduct receives them as typed.
    const Settings &s = *m_settings;
    pr::SaveRequest req;
    req.tag = Tag;
    req.loaded = m_loaded;
    req.variantsLoaded = m_variantsLoaded;
    pr::ProductRecord &r = req.record;
    r.id = FPID;
    r.barcode = edBarcode->text().trimmed();
    r.code = edCode->text().trimmed();
    r.codeEx = edPRC->text().trimmed();
    r.descShort = edShortDesc->text();
    r.descLong = memLongDesc->toPlainText().trimmed();
    r.idClass = chServicio->isChecked() ? 1 : 0;
    r.idBrand = lookupId(lucbBrand);
    r.idCat = lookupId(lucbCat);
    r.idGroup1 = lookupId(lucbGroup1);
    r.idGroup2 = lookupId(lucbGroup2);
    r.idUnit = lookupId(lucbUnit);
    r.idProv = lookupId(lucbProvider);
    r.idTax = lookupId(lucbTax);
    r.idMoneda = lookupId(lucbMoneda);
    r.clvSat = edClaveProdSAT->text();
    r.cost = Currency::fromDouble(cedCost->value());
    r.invMin = spnMin->value();
    r.invMax = spnMax->value();
    r.invQty = spnQty->value();
    r.fVirtual = cbxVirtual->isChecked() ? 1 : 0;
    r.fIsKit = cbxIsKit->isChecked() ? 1 : 0;
    r.fIsWeighted = cbxWeighted->isChecked() ? 1 : 0;
    // A price that may change at the sale overrides custom prices: with both boxes ticked,
    // fCustomPrices is 0 and fPriceVolatile is 1.
    r.fCustomPrices = cbxCustomPrices->isChecked() && !cbxPriceVolatile->isChecked() ? 1 : 0;
    r.fPriceVolatile = cbxPriceVolatile->isChecked() ? 1 : 0;
    r.fDescVolatile = FDescVolatile ? 1 : 0;
    // The commission counts only together with an end date later than the blank minimum; otherwise
    // both fields keep the defaults of ProductRecord.
    if (dtComEnds->date() > dtComEnds->minimumDate()) {
        r.comEnds = dtComEnds->date();
        r.comPerc = spnComPerc->value();
    }
    r.picture = m_picture;
    r.bTallas = chTallas->isChecked() ? 1 : 0;
    // The upload flag needs the cloud module as well as the tick, so a tick without the module
    // isn't saved. The relation flag below is combined with its setting in the same way.
    r.bOnline = s.cloud && chSincronizar->isChecked() ? 1 : 0;
    r.bPrecioFijo = chPriceventafijo->isChecked() ? 1 : 0;
    r.bSeries = chSeries->isChecked() ? 1 : 0;
    r.bRelation = s.relationCodebar && chPromocion->isChecked() ? 1 : 0;
    r.bPrestamo = chPrestamo->isChecked() ? 1 : 0;
    r.bLote = chLoteycaducidad->isChecked() ? 1 : 0;
    r.pesoIndividual = spnPeso->value();
    r.bPredial = chCuentapredial->isChecked() ? 1 : 0;
    r.noPredial = edCuentapredial->text();
    r.presentacion = spnPresentacion->value();
    r.indexObjImp = cbObjImp->currentIndex();
    req.codeOld = FCodeOld;
    req.barcodeOld = FBarcodeOld;
    req.qtyPrev = FQtyPrev;
    req.serials = serials();
    req.related = m_related->rows();
    req.models = m_models->rows();
    req.deletedVariants = memDeleteT;
    req.pricesBefore = FstrPreciosAntes;
    // The record alone can't show whether a 0 was entered or its field was out of use. These
    // switches tell saveProduct which parts were available in this session.
    pr::SaveSwitches &sw = req.sw;
    sw.codeInUse = edCode->isEnabled();
    sw.codeExInUse = edPRC->isEnabled();
    sw.automaticBarcode = !edBarcode->isEnabled();
    sw.weightShown = s.taloVex;
    sw.predialShown = s.predial;
    sw.presentacionShown = s.presentacion;
    sw.prestamoShown = s.prestamo;
    sw.relationTabShown = s.relationCodebar;
    sw.serialsInUse = s.noSeries;
    sw.relationsInUse = s.relationCodebar;
    sw.autoparts = s.refaccionaria;
    sw.multiTax = s.multiTax;
    // Variants count only if the module is active, the box is ticked and FTallas was set by
    // loading or ticking.
    sw.variantsShown = FTallas == 1 && chTallas->isChecked() && s.boutique;
    sw.directStock = FBEditQty && !spnQty->isHidden() && chExistencia->isChecked();
    return req;
}

void TfrmProductEditor::focusTab(pr::EditorTab tab, const QString &focus)
{
    switch (tab) {
    case pr::EditorTab::Generales: pcProductData->setCurrentWidget(tsObligatorio); break;
    case pr::EditorTab::Adicionales: pcProductData->setCurrentWidget(cxTabSheet5); break;
    case pr::EditorTab::Impuestos: pcProductData->setCurrentWidget(tabImpuestos); break;
    case pr::EditorTab::None: break;
    }
    // The focus is given as an object name, for example "edBarcode", and looked up among the child
    // widgets. Renaming a widget therefore affects the checks that name it: an unknown name is
    // skipped and only the tab changes.
    if (!focus.isEmpty())
        if (auto *w = findChild<QWidget *>(focus))
            w->setFocus();
}

void TfrmProductEditor::cmdOkClick()
{
    // This comes first because every later step reads values from the number boxes. If one isn't
    // accepted, nothing is checked or saved.
    if (!qv::ui::numbersAccepted(this))
        return;
    std::optional<pr::CheckFailure> failure;
    bool checked = false;
    // The class shown may belong to a key typed over without Enter.
    if (m_settings->electronicBills)
        showSatClass(edClaveProdSAT->text());
    // An empty failure can mean that all is well or that the check was interrupted by a database
    // error. checked separates the two: it turns true only after checkProduct has returned, and
    // without it the save is not attempted.
    guarded([&] {
        failure = pr::checkProduct(*dmData, editorState());
        checked = true;
    });
    if (!checked)
        return;
    if (failure) {
        say(failure->message, failure->information ? mtInformation : mtError);
        focusTab(failure->tab, failure->focus);
        if (failure->duplicateKind >= 0) {
            // The numbers are those given to codeBoxExit. A negative kind means the failure has
            // nothing to do with a duplicate code.
            const QLineEdit *box = failure->duplicateKind == 0 ? edCode : failure->duplicateKind == 1 ? edPRC : edBarcode;
            showDuplicate(failure->duplicateKind, box->text().trimmed());
        }
        return;
    }
    // Variants have their own prices, so a main price is required only without them. hasMain
    // starts as true so that a failed query doesn't lead to the message and a change of the main
    // price.
    if (!chTallas->isChecked()) {
        bool hasMain = true;
        guarded([&] { hasMain = pr::has_main_price(dmData->dbLocal()); });
        if (!hasMain) {
            say(QStringLiteral("No especificó un precio por default, se marcará el primero como precio de venta."),
                mtInformation);
            guarded([&] {
                const auto rows = pr::stagedPrices(dmData->dbLocal());
                // The first staged price becomes the main one. With no prices at all there is
                // nothing to mark, and the save goes on.
                if (!rows.empty())
                    pr::set_main_price(dmData->dbLocal(), rows.front().idPdef);
            });
            refreshPrices();
        }
    }
    // The request is built only now, after the class, the checks and the main price are settled.
    // Errors come back in the result and not as a DbError, so the text shown is taken from there.
    const pr::SaveResult result = pr::saveProduct(*dmData, saveRequest());
    if (!result.ok) {
        // The window, its staging copies and FIDPROD stay as they were: "&Ok" may be pressed again.
        say(qv::shownText(result.error, QStringLiteral("Guardar producto")),
            result.changedMeanwhile ? mtWarning : mtError);
        // A duplicate found by the save itself, after the earlier check had passed, sends the user
        // to the barcode box.
        if (result.duplicateKind >= 0)
            focusTab(pr::EditorTab::Generales, QStringLiteral("edBarcode"));
        return;
    }
    // From here on the product is stored. FIDPROD tells the caller which one it is, and the
    // deleted variants are forgotten so that they can't be sent twice.
    FIDPROD = result.id;
    memDeleteT.clear();
    // The automatic barcode is the product's id, known only after the save. For a product stored
    // as 42 the box shows "42".
    if (!edBarcode->isEnabled())
        edBarcode->setText(QString::number(result.id));
    accept();
}

void TfrmProductEditor::cmdCancelClick()
{
    reject();
}

bool editExistingProduct(QWidget *parent, int productId)
{
    // Tag and the mode are separate settings: Tag drives firstShow and the save, the mode drives
    // loading and the duplicate checks. Both must say "existing" before exec shows the window. The
    // result is true only after a successful save, since accept is called nowhere else in the
    // editor.
    TfrmProductEditor editor(parent);
    editor.Tag = 1;
    editor.SetMode(1, productId);
    return editor.exec() == QDialog::Accepted;
}
