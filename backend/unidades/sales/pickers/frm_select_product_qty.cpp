/*
 * A dialog that lists stock products page by page and hands back one of them with quantity, unit,
 * cost and discount, or just a selection of rows when Tag is 20. Focusing a row loads its cost and
 * unit into the boxes below the grid, and a change of quantity or unit recomputes FQty. aceptar
 * checks the input, copies it to the result fields and accepts. Tag, FIsIn, FbProv and FIDProv
 * must be set before the first show, when prepare arranges the form and runs the first search.
 */
#include "sales/pickers/frm_select_product_qty.h"

#include "core/ui/NumberBoxes.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_styles.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "sales/pickers/ui/PickerWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using qv::sales::StockProductRow;
using qv::ui::button;
using qv::ui::named;

namespace {

// The order must match the Column enum, because columns are addressed elsewhere by int(Column::X).
TfrmSelectProductQty::Model::Columns quantityColumnSpecs()
{
    using R = StockProductRow;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{
        {QStringLiteral("Código"), [](const R &r) { return QVariant(r.code); }},
        {QStringLiteral("Código proveedor"), [](const R &r) { return QVariant(r.codeEx); }},
        {QStringLiteral("Código de barras"), [](const R &r) { return QVariant(r.barcode); }},
        {QStringLiteral("Descripción"), [](const R &r) { return QVariant(r.desc); }},
        {QStringLiteral("Clase"), [](const R &r) { return QVariant(r.clase); }},
        {QStringLiteral("Marca"), [](const R &r) { return QVariant(r.marca); }},
        {QStringLiteral("Categoría"), [](const R &r) { return QVariant(r.categoria); }},
        {QStringLiteral("Grupo"), [](const R &r) { return QVariant(r.grupo1); }},
        {QStringLiteral("Grupo 2"), [](const R &r) { return QVariant(r.grupo2); }},
        {QStringLiteral("Costo"), [](const R &r) { return QVariant(r.priceCost.toString(2)); }, right},
        {QStringLiteral("Mínimo"), [](const R &r) { return QVariant(qv::sales::stockText(r.invMin)); }, right},
        {QStringLiteral("Maximo"), [](const R &r) { return QVariant(qv::sales::stockText(r.invMax)); }, right},
        {QStringLiteral("Cantidad"), [](const R &r) { return QVariant(qv::sales::stockText(r.invQty)); }, right},
        {QStringLiteral("Virtual"), [](const R &r) { return qv::ui::flagText(r.fVirtual); }},
        {QStringLiteral("Kit"), [](const R &r) { return qv::ui::flagText(r.fKit); }},
    }};
}

} // namespace

TfrmSelectProductQty::TfrmSelectProductQty(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectProductQty"));
    setWindowTitle(QStringLiteral("Selector de producto"));
    resize(1000, 700);
    auto *root = new QVBoxLayout(this);

    m_search = qv::ui::pickerSearch("cmdBuscar", "cmdLimpiar");
    root->addWidget(m_search.panel);
    root->addWidget(m_search.find);

    m_model = new Model(quantityColumnSpecs(), this);
    m_grid = qv::ui::pickerGrid(m_model);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    root->addWidget(m_grid, 1);

    m_group = named(new QGroupBox(QStringLiteral("Cantidad, costo y descuento")), "grpCantidad");
    auto *form = new QFormLayout(m_group);
    m_qty = named(new qv::ui::NumberSpinBox, "spnQty");
    m_qty->setDecimals(3);
    m_qty->setRange(0, 999999999);
    m_qty->setValue(1);
    m_unit = named(new QComboBox, "lucbUnit");
    m_total = named(new QLabel(QStringLiteral("0.0")), "lblTotal");
    auto *cost = named(new qv::ui::NumberSpinBox, "curCost");
    cost->setWhat(QStringLiteral("El costo"));
    m_cost = cost;
    m_cost->setDecimals(4);
    m_cost->setRange(0, 999999999);
    m_iva = named(new QLabel(QStringLiteral("Impuesto Incluido")), "lbIva");
    auto *discount = named(new qv::ui::NumberSpinBox, "spnDisc");
    discount->setWhat(QStringLiteral("El descuento"));
    m_disc = discount;
    m_disc->setRange(0, 100);
    auto *qtyRow = new QHBoxLayout;
    qtyRow->addWidget(m_qty);
    qtyRow->addWidget(new QLabel(QStringLiteral("x Unidad")));
    qtyRow->addWidget(m_unit, 1);
    qtyRow->addWidget(m_total);
    form->addRow(QStringLiteral("Cantidad"), qtyRow);
    auto *costRow = new QHBoxLayout;
    costRow->addWidget(m_cost);
    costRow->addWidget(m_iva);
    m_costLabel = new QLabel(QStringLiteral("Costo nuevo"));
    form->addRow(m_costLabel, costRow);
    m_discLabel = new QLabel(QStringLiteral("Descuento"));
    form->addRow(m_discLabel, m_disc);
    root->addWidget(m_group);

    auto *bottom = new QHBoxLayout;
    m_all = named(new QCheckBox(QStringLiteral("Mostrar todos los registros activos/inactivos")), "chAll");
    bottom->addWidget(m_all);
    QPushButton *ok = qv::ui::okCancelRow(this, bottom);
    root->addLayout(bottom);

    // Each unit's id is stored as item data, which lets rowFocused find the unit of a product and
    // chosenUnit read it back. The list is read during construction, so dmData must exist by then.
    for (const qv::sales::UnitRow &u : qv::sales::unitList(dmData->dbQXV2()))
        m_unit->addItem(u.name, u.id);
    // Adding the first item to an empty combo box selects it, so the choice is undone here: the
    // unit has to come from a product or the user. The signals are connected further down, so
    // filling the list does not run recompute.
    m_unit->setCurrentIndex(-1);

    connect(ok, &QPushButton::clicked, this, &TfrmSelectProductQty::aceptar);
    connect(m_search.search, &QLineEdit::returnPressed, this, [this] { buscar(m_search.search->text()); });
    // The button ignores a blank text, whereas Enter in the same box accepts it and lists every
    // product the filter allows.
    connect(m_search.buscar, &QPushButton::clicked, this, [this] {
        if (!m_search.search->text().trimmed().isEmpty())
            buscar(m_search.search->text());
    });
    connect(m_search.find, &QLineEdit::returnPressed, this, [this] { buscar(m_search.find->text()); });
    connect(m_search.limpiar, &QPushButton::clicked, this, [this] {
        m_search.search->clear();
        buscar(QString());
    });
    connect(m_all, &QCheckBox::toggled, this, [this] { buscar(m_lastSearch); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmSelectProductQty::rowFocused);
    // A click on the row that is already current changes no row, so currentRowChanged stays
    // silent. This second connection makes such a click reload the product's cost and unit over
    // edited values.
    connect(m_grid, &QTableView::clicked, this, &TfrmSelectProductQty::rowFocused);
    connect(m_qty, &QDoubleSpinBox::valueChanged, this, &TfrmSelectProductQty::recompute);
    connect(m_unit, &QComboBox::currentIndexChanged, this, &TfrmSelectProductQty::recompute);
}

void TfrmSelectProductQty::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_prepared) {
        m_prepared = true;
        prepare();
    }
}

// Runs once, on the first show, when the caller's settings are known. The search comes last
// because it depends on the state of the checkbox.
void TfrmSelectProductQty::prepare()
{
    m_search.setGridMode(dmDatalocal->modogrid());
    m_total->setText(QStringLiteral("0.0"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_cost, m_costLabel, m_iva, m_disc, m_discLabel})
        w->setVisible(FIsIn);
    // With Tag 20 the quantity group is hidden and several rows may be selected, which the caller
    // reads through selectedIds. Hiding the group also makes aceptar skip the quantity and cost
    // fields.
    m_group->setVisible(Tag != 20);
    m_grid->setSelectionMode(Tag == 20 ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    qv::ui::restoreGridLayout(m_grid, QLatin1String(LayoutKey));
    qv::ui::applyCatalogueColumns(m_grid, {int(Column::Costo), int(Column::Codigo), int(Column::CodigoProveedor),
                                           int(Column::Marca), int(Column::Categoria), int(Column::Grupo),
                                           int(Column::Grupo2)});
    m_cost->setToolTip(Config::TaxIncluded() ? QStringLiteral("Costo con IVA") : QStringLiteral("Costo sín IVA"));

    const bool showAll = Tag == 5 && dmData->count_inactive();
    m_all->setVisible(showAll);
    {
        // Without the blocker, restoring the checkbox would emit toggled and run a search just
        // before the one at the end of prepare.
        const QSignalBlocker block(m_all);
        m_all->setChecked(showAll && dmStyles->JvAppXMLFileStorage1().readBoolean(QLatin1String(ShowAllKey)));
    }
    buscar(QString());
}

void TfrmSelectProductQty::done(int r)
{
    dmStyles->JvAppXMLFileStorage1().writeBoolean(QLatin1String(ShowAllKey), m_all->isChecked());
    // Accepting and cancelling both pass through done, so the column layout is kept either way.
    qv::ui::saveGridLayout(m_grid, QLatin1String(LayoutKey));
    QDialog::done(r);
}

// F5 repeats the last search, which reads the rows from the database again.
void TfrmSelectProductQty::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        buscar(m_lastSearch);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmSelectProductQty::buscar(const QString &text)
{
    m_lastSearch = text.trimmed();
    // The checkbox counts only while it is visible, so inactive products are listed only where the
    // option was offered.
    const qv::sales::StockProductFilter filter{Tag, FbProv, FIDProv, m_all->isVisible() && m_all->isChecked(),
                                               m_lastSearch};
    const QSqlDatabase db = dmData->dbQXV2();
    // The loader runs again whenever the grid needs another page, so it holds its own copies of
    // the connection and filter. Each page starts after the id of the last row held, or after 0
    // when there is none.
    m_model->loadPaged(
        [db, filter](const StockProductRow *last) {
            return qv::sales::stockProductPage(db, filter, last ? last->id : 0, PageSize);
        },
        PageSize);
    if (m_model->rowCount() > 0) {
        m_grid->setCurrentIndex(m_model->index(0, int(Column::Descripcion)));
        m_grid->selectRow(0);
    } else {
        m_cost->setValue(0);
    }
}

// Replaces whatever was typed in the cost box with the product's stored cost, but leaves the
// quantity alone.
void TfrmSelectProductQty::rowFocused()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid()) {
        m_cost->setValue(0);
        m_unit->setCurrentIndex(-1);
        return;
    }
    const StockProductRow &row = m_model->row(current.row());
    m_cost->setValue(row.priceCost.toDouble());
    // findData gives -1 for a unit missing from the list. The box then stays empty and aceptar
    // asks for a unit.
    m_unit->setCurrentIndex(m_unit->findData(row.idUnit));
}

int TfrmSelectProductQty::chosenUnit() const
{
    return m_unit->currentIndex() < 0 ? 0 : m_unit->currentData().toInt();
}

// FQty is the typed quantity times the factor of the unit: 3 of a unit with factor 12 give 36.
// With no unit chosen, the previous FQty and total stay as they are.
void TfrmSelectProductQty::recompute()
{
    if (m_unit->currentIndex() < 0)
        return;
    FQty = m_qty->value() * dmData->factor_unidad(chosenUnit());
    m_total->setText(QString::number(FQty, 'g', 12));
}

QList<int> TfrmSelectProductQty::selectedIds() const
{
    QList<int> ids;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        ids << m_model->row(i.row()).id;
    return ids;
}

// Every check comes before the first result field is written, so a refused input leaves the
// earlier results unchanged and the dialog open.
void TfrmSelectProductQty::aceptar()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    const QModelIndex current = m_grid->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No hay productos en la base de datos."), mtError, mbOK);
        return;
    }
    if (m_unit->currentIndex() < 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("Por favor seleccione una unidad de medida."), mtError, mbOK);
        return;
    }
    const StockProductRow &row = m_model->row(current.row());
    // isVisibleTo asks whether the group itself was hidden, whether or not the dialog is on screen
    // at that moment.
    if (m_group->isVisibleTo(this)) {
        // An entry or output line of no quantity moves nothing and divides by zero in its costs.
        if (m_qty->value() <= 0) {
            TSpanishDialog::MessageDlg(QStringLiteral("La cantidad no puede tener valor CERO."), mtError, mbOK);
            return;
        }
        FDesc = row.desc;
        FCode = row.code;
        FCodeEx = row.codeEx;
        FBarCode = row.barcode;
        FIsKit = row.fKit == 1;
        FQtyActual = row.invQty;
        // Computes FQty from the boxes as they stand now, so the result does not depend on which
        // change signals ran before.
        recompute();
        // When FIsIn is off the cost box is hidden but still filled by rowFocused, so FCost is
        // then the product's stored cost.
        FCost = qv::Currency::fromDouble(m_cost->value());
        FCostEx = FCost;
        FDisc = m_disc->value();
        // The average uses the stored figures, not the cost just typed: a cost of 10 and an
        // average of 14 give 12.
        FAvg = qv::sales::averageCost(row.priceCost, row.priceAvg);
    }
    // The id and unit text are set for every Tag; the fields above keep their earlier values when
    // the group is hidden.
    FPID = row.id;
    FstrUnidad = m_unit->currentText();
    accept();
}
