/*
 * Holds the dialogs that ask for a report's filters and, on OK, leave the result in their own
 * fields. The product and sales editors share CharacteristicBoxes for the supplier, category,
 * brand and group filters; each has a choice() that gathers the widgets into a plain struct, from
 * which cmdOkClick builds the SQL before accept(). The sales editor opens the product picker to
 * get a comma-separated id list and the names to show. The commission dialog only checks its
 * entries and builds no SQL. Input that fails a check leaves the dialog open.
 */
#include "main/reports/frm_report_editors.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/NumberBoxes.h"
#include "main/reports/ui/ReportWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::reports;
using namespace qv::reports::ui;

namespace {


void error(const QString &text) { TSpanishDialog::MessageDlg(text, mtError, mbOK); }

} // namespace

// Creates the five check box and lookup pairs and stores them in this object's pointers. It has to
// run before choice(), which uses those pointers without a test. The widgets belong to the
// returned group box and are deleted with it, so choice() must not be called after that.
QWidget *CharacteristicBoxes::build(QWidget *parent, const QString &title, const QString &hint)
{
    const QSqlDatabase db = dmData->dbQXV2();
    auto *group = new QGroupBox(title, parent);
    group->setToolTip(hint);
    auto *grid = new QGridLayout(group);
    // Each row holds the addresses of two member pointers, so one loop can create the widgets and
    // store them in the right members. A further characteristic needs a row here and an entry in
    // choice().
    const struct
    {
        QCheckBox **box;
        QComboBox **lookupBox;
        const char *boxName, *lookupName, *caption;
        QString sql;
    } rows[] = {{&cbxByProv, &lucbProv, "cbxByProv", "lucbProv", "Por proveedor", providersSql()},
                {&cbxByCat, &lucbCat, "cbxByCat", "lucbCat", "Por categoría", categoriesSql()},
                {&cbxByBrand, &lucbBrand, "cbxByBrand", "lucbBrand", "Por marca", brandsSql()},
                {&cbxByGroup1, &lucbGroup1, "cbxByGroup1", "lucbGroup1", "Por grupo 1", groups1Sql()},
                {&cbxByGroup2, &lucbGroup2, "cbxByGroup2", "lucbGroup2", "Por grupo 2", groups2Sql()}};
    int r = 0;
    for (const auto &row : rows) {
        *row.box = check(row.boxName, QString::fromUtf8(row.caption), group);
        *row.lookupBox = lookup(row.lookupName, db, row.sql, group);
        enables(*row.box, *row.lookupBox);
        grid->addWidget(*row.box, r, 0);
        // r goes up only here, after the check box has used it, so box and lookup share one grid
        // row.
        grid->addWidget(*row.lookupBox, r++, 1);
    }
    return group;
}

// Filled by position: supplier, category, brand, group 1 and group 2 have to follow the field
// order of Characteristics, or one filter would silently take another's id.
Characteristics CharacteristicBoxes::choice() const
{
    // The id is read even when the box is unticked; the flag beside it says whether the filter
    // applies.
    const auto pick = [](QCheckBox *b, QComboBox *l) { return Pick{b->isChecked(), lookupId(l)}; };
    return {pick(cbxByProv, lucbProv), pick(cbxByCat, lucbCat), pick(cbxByBrand, lucbBrand),
            pick(cbxByGroup1, lucbGroup1), pick(cbxByGroup2, lucbGroup2)};
}

// ---- TfrmProductReportEditor -------------------------------------------------------------------

TfrmProductReportEditor::TfrmProductReportEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProductReportEditor"));
    setWindowTitle(QStringLiteral("Reporte de productos"));
    const QSqlDatabase db = dmData->dbQXV2();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(by.build(this, QStringLiteral("Características"),
                               QStringLiteral("Si no selecciona ninguna característica, significa que desea imprimir "
                                              "todos los productos ")));
    auto *stock = new QGroupBox(QStringLiteral("Existencia"), this);
    auto *sl = new QFormLayout(stock);
    chExistencia = check("chExistencia", QStringLiteral("Por existencia"), stock);
    rgFiltro = named(new QComboBox(stock), "rgFiltro");
    rgFiltro->addItems({QStringLiteral("Los que tiene existencia"), QStringLiteral("Límite inferior y superior")});
    // No parent is passed for the two limits; the form layout of the stock group adopts them when
    // the rows are added.
    spnIni = qv::ui::numberSpin("spnIni", 2, 0, 1e9, QStringLiteral("El límite inferior"));
    spnFin = qv::ui::numberSpin("spnFin", 2, 0, 1e9, QStringLiteral("El límite superior"));
    sl->addRow(chExistencia);
    sl->addRow(QStringLiteral("Filtrar..."), rgFiltro);
    sl->addRow(QStringLiteral("Límite Inferior"), spnIni);
    sl->addRow(QStringLiteral("Límite Superior"), spnFin);
    // One rule for the enabled state: the filter combo follows the check box, and the two limits
    // also need entry 1 of the combo. With entry 0, products in stock, there is no limit to type.
    const auto limits = [this] {
        rgFiltro->setEnabled(chExistencia->isChecked());
        const bool on = chExistencia->isChecked() && rgFiltro->currentIndex() == 1;
        spnIni->setEnabled(on);
        spnFin->setEnabled(on);
    };
    // Unticking puts the limits and the combo back to their start. limits() is then called
    // explicitly, because setCurrentIndex(0) emits nothing when the combo already stood at 0 and
    // the combo would stay enabled.
    connect(chExistencia, &QCheckBox::toggled, this, [this, limits](bool on) {
        if (!on) {
            spnIni->setValue(0);
            spnFin->setValue(0);
            rgFiltro->setCurrentIndex(0);
        }
        limits();
    });
    connect(rgFiltro, &QComboBox::currentIndexChanged, this, limits);
    // Neither signal has fired yet, so the starting state is set by hand.
    limits();
    layout->addWidget(stock);

    auto *mods = new QGroupBox(QStringLiteral("Modificadores"), this);
    auto *ml = new QFormLayout(mods);
    chPrecios = check("chPrecios", QStringLiteral("Precio en reporte"), mods);
    lucbPrecio = lookup("lucbPrecio", db, priceDefsSql(), mods);
    // cmdOkClick refuses a blank price even when chPrecios is unticked. Selecting one in advance
    // keeps a report without prices from being stopped there.
    setLookupId(lucbPrecio, 1);
    enables(chPrecios, lucbPrecio);
    chOrder = check("chOrder", QStringLiteral("Ordenar por : "), mods);
    cbOrder = named(new QComboBox(mods), "cbOrder");
    cbOrder->addItems({QStringLiteral("Código"), QStringLiteral("Código Proveedor"), QStringLiteral("Código de Barras"),
                       QStringLiteral("Descripción"), QStringLiteral("Categoría"), QStringLiteral("Existencia"),
                       QStringLiteral("Unidad")});
    enables(chOrder, cbOrder);
    ml->addRow(chPrecios, lucbPrecio);
    ml->addRow(chOrder, cbOrder);
    layout->addWidget(mods);
    layout->addLayout(okCancelRow(this, cmdOk, cmdCancel));
    connect(cmdOk, &QPushButton::clicked, this, &TfrmProductReportEditor::cmdOkClick);
}

// The stock filter, the limits and the price id are copied whether or not their boxes are ticked;
// byStock and withPrices travel with them to say if they apply.
ProductListChoice TfrmProductReportEditor::choice() const
{
    ProductListChoice c;
    c.by = by.choice();
    c.byStock = chExistencia->isChecked();
    c.stockFilter = rgFiltro->currentIndex();
    c.lower = spnIni->value();
    c.upper = spnFin->value();
    c.withPrices = chPrecios->isChecked();
    c.priceDef = lookupId(lucbPrecio);
    c.order = cbOrder->currentIndex();
    c.boutique = dmData->FBoutique;
    return c;
}

// The typed numbers and the price are checked before any SQL is built, and a failed check returns
// without touching the statement of an earlier OK.
void TfrmProductReportEditor::cmdOkClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    if (lookupBlank(lucbPrecio)) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("No ha seleccionado ningún precio."));
        return;
    }
    // statement keeps the builder's whole result and FSQL only its text. They are set together so
    // that both describe the same choice.
    statement = productListSql(choice());
    FSQL = statement.sql;
    accept();
}

// ---- TfrmfilterProductoslista ------------------------------------------------------------------

TfrmfilterProductoslista::TfrmfilterProductoslista(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmfilterProductoslista"));
    setWindowTitle(QStringLiteral("Lista de productos"));
    auto *layout = new QVBoxLayout(this);
    auto *find = named(new QLineEdit(this), "edFind");
    find->setPlaceholderText(QStringLiteral("Buscar..."));
    layout->addWidget(find);
    memProds = new QStandardItemModel(0, 4, this);
    memProds->setHorizontalHeaderLabels({QStringLiteral("Seleccionar"), QStringLiteral("Descripción"),
                                         QStringLiteral("Código"), QStringLiteral("Código de barras")});
    // Reads the active products once, when the dialog is built. The result order is id, code,
    // barcode, description while the grid shows description, code, barcode, hence values 3, 1, 2
    // in the row below.
    QSqlQuery q = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select p.id,p.code,p.barcode,p.desc_short from products p where p.b_activate = 1"));
    while (q.next()) {
        auto *sel = new QStandardItem;
        sel->setCheckable(true);
        sel->setCheckState(Qt::Unchecked);
        // The product id travels in the user role of the check item, so the grid needs no id
        // column and cmdSeleccionarClick can still find it.
        sel->setData(q.value(0).toInt(), Qt::UserRole);
        const auto ro = [](const QString &t) {
            auto *i = new QStandardItem(t);
            i->setEditable(false);
            return i;
        };
        memProds->appendRow({sel, ro(qv::dbText(q.value(3))), ro(qv::dbText(q.value(1))), ro(qv::dbText(q.value(2)))});
    }
    // The search works on a proxy between model and view, so a tick stays in memProds while its
    // row is filtered out.
    auto *proxy = new QSortFilterProxyModel(this);
    proxy->setSourceModel(memProds);
    // Key column -1 searches every column, so part of a description, a code or a barcode finds the
    // product. The typed text is matched literally, so a dot or a bracket is no pattern.
    proxy->setFilterKeyColumn(-1);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    connect(find, &QLineEdit::textChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);
    grid = named(new QTableView(this), "tvProds");
    grid->setModel(proxy);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = named(new QPushButton(QStringLiteral("Seleccionar"), this), "cmdSeleccionar");
    auto *cancel = named(new QPushButton(QStringLiteral("Cancelar"), this), "cmdCancel");
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TfrmfilterProductoslista::cmdSeleccionarClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 480);
}

// Walks the source model instead of the proxy, so ticked products hidden by the search text are
// included. Ids and names are collected in the same pass and order: ticks on ids 4, 9 and 12 give
// "4,9,12" in Fstr and three names in FstrLista. With nothing ticked both end up empty and the
// dialog is still accepted.
void TfrmfilterProductoslista::cmdSeleccionarClick()
{
    QStringList ids;
    FstrLista.clear();
    for (int r = 0; r < memProds->rowCount(); ++r) {
        if (memProds->item(r, 0)->checkState() != Qt::Checked)
            continue;
        ids << QString::number(memProds->item(r, 0)->data(Qt::UserRole).toInt());
        FstrLista << memProds->item(r, 1)->text();
    }
    Fstr = ids.join(QLatin1Char(','));
    accept();
}

// ---- TfrmSalesReportEditor ---------------------------------------------------------------------

TfrmSalesReportEditor::TfrmSalesReportEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSalesReportEditor"));
    setWindowTitle(QStringLiteral("Reporte de ventas"));
    const QSqlDatabase db = dmData->dbQXV2();
    auto *layout = new QVBoxLayout(this);
    auto *range = new QGroupBox(QStringLiteral("Rango de fechas para el filtro"), this);
    auto *rl = new QFormLayout(range);
    dtStart = dateEdit("dtStart", QDate::currentDate(), range);
    dtEnd = dateEdit("dtEnd", QDate::currentDate(), range);
    chVentas = check("chVentas", QStringLiteral("Seleccionar pagados"), range);
    chVentas->setToolTip(QStringLiteral("Permite seleccionar las notas pagadas o  líquidadas."));
    // The box starts half ticked, which ventasValue() counts as 0. Qt steps a tristate box from
    // partly checked to checked, so the first click selects paid notes; the handler then removes
    // the third state, and later clicks switch between ticked and unticked.
    chVentas->setTristate(true);
    chVentas->setCheckState(Qt::PartiallyChecked);
    connect(chVentas, &QCheckBox::clicked, this, [this] {
        // Once touched it is a plain two-state box.
        chVentas->setTristate(false);
    });
    cbTipoFiltro = named(new QComboBox(range), "cbTipoFiltro");
    // The indexes are used in cmdOkClick and in the handler that greys the limits: 0, 1 and 2 pick
    // the salesSql variant of the same number, and 3 reuses variant 1.
    cbTipoFiltro->addItems({QStringLiteral("Fecha y productos"), QStringLiteral("Por proveedor"),
                            QStringLiteral("Por Folios "), QStringLiteral("Utilidades vs Gastos")});
    rl->addRow(QStringLiteral("Inicio"), dtStart);
    rl->addRow(QStringLiteral("Final"), dtEnd);
    rl->addRow(chVentas);
    rl->addRow(QStringLiteral("Agrupado por..."), cbTipoFiltro);
    // Driver and seller each get a panel of their own, so showEvent can hide a label and its combo
    // in one call.
    pnRepartidor = named(new QWidget(range), "pnRepartidor");
    auto *pr = new QHBoxLayout(pnRepartidor);
    pr->setContentsMargins(0, 0, 0, 0);
    pr->addWidget(new QLabel(QStringLiteral("Repartidor :"), pnRepartidor));
    lucbchofer = lookup("lucbchofer", db, QStringLiteral("select id,name from CAT_CHOFERES"), pnRepartidor);
    pr->addWidget(lucbchofer);
    pnVendedor = named(new QWidget(range), "pnVendedor");
    auto *pv = new QHBoxLayout(pnVendedor);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->addWidget(new QLabel(QStringLiteral("Vendedor : "), pnVendedor));
    lucbVendedores = lookup("lucbVendedores", db, sellersSql(), pnVendedor);
    pv->addWidget(lucbVendedores);
    rl->addRow(pnRepartidor);
    rl->addRow(pnVendedor);
    layout->addWidget(range);

    grpLimites = new QGroupBox(QStringLiteral("Límites"), this);
    grpLimites->setObjectName(QStringLiteral("grpLimites"));
    grpLimites->setToolTip(QStringLiteral("Puede especificar los productos a incluir en su reporte; no seleccionar "
                                          "ningún límite equivale a incluir todos los productos vendidos en el rango "
                                          "especificado arriba."));
    auto *gl = new QVBoxLayout(grpLimites);
    gl->addWidget(by.build(grpLimites, QString(), QString()));
    auto *sales = new QHBoxLayout;
    cbxBySales = check("cbxBySales", QStringLiteral("Por ventas: los"), grpLimites);
    spnBySalesQty = named(new QSpinBox(grpLimites), "spnBySalesQty");
    spnBySalesQty->setRange(1, 100000);
    spnBySalesQty->setValue(1);
    rbBySalesMore = named(new QRadioButton(QStringLiteral("más"), grpLimites), "rbBySalesMore");
    rbSalesLess = named(new QRadioButton(QStringLiteral("menos"), grpLimites), "rbSalesLess");
    rbBySalesMore->setChecked(true);
    auto *sold = new QLabel(QStringLiteral("vendidos"), grpLimites);
    // The list type is spelled out because the pointers have different classes, from which the
    // loop could not deduce a common type.
    for (QWidget *w : std::initializer_list<QWidget *>{cbxBySales, spnBySalesQty, rbBySalesMore, rbSalesLess, sold})
        sales->addWidget(w);
    for (QWidget *w : std::initializer_list<QWidget *>{spnBySalesQty, rbBySalesMore, rbSalesLess, sold})
        enables(cbxBySales, w);
    // Changing the radio choice toggles both buttons, one off and one on. Only the button switched
    // on writes bySalesTag, so the result does not depend on signal order: 0 for most sold, 1 for
    // least sold.
    connect(rbBySalesMore, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            bySalesTag = 0;
    });
    connect(rbSalesLess, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            bySalesTag = 1;
    });
    connect(cbxBySales, &QCheckBox::toggled, this, [](bool on) {
        if (on)
            TSpanishDialog::MessageDlg(QStringLiteral("Al usar el límite \"Por ventas\", por favor tenga en cuenta que "
                                                      "el ordenamiento \r\ncambia de la descripción al total vendido."),
                                       mtInformation, mbOK);
    });
    gl->addLayout(sales);
    auto *prod = new QHBoxLayout;
    chProducto = check("chProducto", QStringLiteral("Por producto"), grpLimites);
    listProd = named(new QListWidget(grpLimites), "listProd");
    listProd->setMaximumHeight(70);
    cmdBuscar = named(new QPushButton(QStringLiteral("Buscar"), grpLimites), "cmdBuscar");
    enables(chProducto, listProd);
    enables(chProducto, cmdBuscar);
    // Runs on ticking and unticking alike, and empties the ids together with the visible names so
    // that the two stay in step.
    connect(chProducto, &QCheckBox::toggled, this, [this] {
        FstrIDs.clear();
        listProd->clear();
    });
    // A new picker is built at each click and starts with nothing ticked, so its result replaces
    // the earlier selection instead of adding to it. Cancelling returns before anything is
    // changed.
    connect(cmdBuscar, &QPushButton::clicked, this, [this] {
        TfrmfilterProductoslista picker(this);
        if (picker.exec() != QDialog::Accepted)
            return;
        FstrIDs = picker.Fstr;
        listProd->clear();
        listProd->addItems(picker.FstrLista);
    });
    prod->addWidget(chProducto);
    prod->addWidget(listProd);
    prod->addWidget(cmdBuscar);
    gl->addLayout(prod);
    layout->addWidget(grpLimites);
    connect(cbTipoFiltro, &QComboBox::currentIndexChanged, this, [this](int i) {
        grpLimites->setEnabled(i != 3);
        lucbchofer->setEnabled(i != 3);
    });
    layout->addLayout(okCancelRow(this, cmdOk, cmdCancel));
    connect(cmdOk, &QPushButton::clicked, this, &TfrmSalesReportEditor::cmdOkClick);
}

// Each showing sets both dates to today and drops the picked products, ids along with names. The
// driver and seller panels follow the dmData settings, asked again each time, and choice() relies
// on the visibility set here.
void TfrmSalesReportEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    dtStart->setDate(QDate::currentDate());
    dtEnd->setDate(QDate::currentDate());
    listProd->clear();
    FstrIDs.clear();
    pnRepartidor->setVisible(dmData->activate_selectchofer());
    pnVendedor->setVisible(dmData->activate_vendedor());
}

// A driver or seller is passed on only when its panel is in use and an entry is chosen; otherwise
// the field keeps the default of SalesChoice.
SalesChoice TfrmSalesReportEditor::choice() const
{
    SalesChoice c;
    c.start = dtStart->date();
    c.end = dtEnd->date();
    // isHidden is asked instead of !isVisible, because the children of a closed dialog are not
    // visible either. This way a panel switched on in showEvent still counts if choice() is called
    // after closing.
    if (!pnRepartidor->isHidden() && !lookupBlank(lucbchofer))
        c.chofer = lookupId(lucbchofer);
    if (!pnVendedor->isHidden() && !lookupBlank(lucbVendedores))
        c.vendedor = lookupId(lucbVendedores);
    c.paidOnly = ventasValue() == 1;
    c.by = by.choice();
    c.bySales = cbxBySales->isChecked();
    c.bySalesTag = bySalesTag;
    // The quantity goes on as text, so a spin value of 10 becomes "10"; the box's minimum of 1
    // rules out zero and negative counts.
    c.bySalesQty = spnBySalesQty->text();
    c.byProduct = chProducto->isChecked();
    c.productIds = FstrIDs;
    return c;
}

// Only a full tick gives 1. The half-ticked starting state gives 0 just like an unticked box, so
// paidOnly is false until the user ticks it.
int TfrmSalesReportEditor::ventasValue() const { return chVentas->checkState() == Qt::Checked ? 1 : 0; }

void TfrmSalesReportEditor::cmdOkClick()
{
    // An empty text means the dates passed; any other text is the message to show, and the dialog
    // stays open with its earlier SQL unchanged.
    const QString problem = salesDatesError(dtStart->date(), dtEnd->date());
    if (!problem.isEmpty()) {
        error(problem);
        return;
    }
    const SalesChoice c = choice();
    // Only the field that belongs to the chosen grouping is written. The others keep what an
    // earlier OK left in them, so whoever reads the result has to go by the grouping and not by
    // which field is filled.
    switch (cbTipoFiltro->currentIndex()) {
    case 0: FSQL = salesSql(c, 0); break;
    case 1:
    // Entry 3, profits against expenses, shares the by-supplier statement and its field.
    case 3: FSSQLProv = salesSql(c, 1); break;
    case 2: FSSQLFolios = salesSql(c, 2); break;
    default: break;
    }
    accept();
}

// ---- TfrmCalcComs ------------------------------------------------------------------------------

TfrmCalcComs::TfrmCalcComs(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCalcComs"));
    setWindowTitle(QStringLiteral("Reporte de comisiones"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    dtStart = dateEdit("dtStart", QDate::currentDate(), this);
    dtEnd = dateEdit("dtEnd", QDate::currentDate(), this);
    chComisiones = check("chComisiones", QStringLiteral("Comisiones"), this);
    lucbVendedor = lookup("lucbVendedor", dmData->dbQXV2(), sellersSql(), this);
    // cmdOkClick asks whether this combo is enabled, so the tie to the check box is also what
    // makes the seller optional.
    enables(chComisiones, lucbVendedor);
    form->addRow(QStringLiteral("Inicio"), dtStart);
    form->addRow(QStringLiteral("Final"), dtEnd);
    form->addRow(chComisiones, lucbVendedor);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(this, cmdOk, cmdCancel));
    connect(cmdOk, &QPushButton::clicked, this, &TfrmCalcComs::cmdOkClick);
}

// A seller is required only while the combo is enabled; a blank one then gets a message and the
// focus, so the user can choose at once. On success nothing is computed here: the dates and the
// seller simply stay in the widgets.
void TfrmCalcComs::cmdOkClick()
{
    if (lucbVendedor->isEnabled() && lookupBlank(lucbVendedor)) {
        error(QStringLiteral("Por favor seleccione un empleado. "));
        lucbVendedor->setFocus();
        return;
    }
    accept();
}
