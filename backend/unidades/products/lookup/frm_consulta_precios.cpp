/*
 * Shows a product search window with the stock, cost and prices of the focused product beside the
 * list, and a small dialog that edits those values. A search fills the paged grid; moving its
 * current row calls showProduct, which reads the side panel again from the database. The editor
 * gets its product in FID before it is shown, reads it into m_read in showEvent, and passes that
 * reading to the save together with the typed values. An accepted edit leads back to showProduct.
 * What each user may see or change is settled in showEvent, so a new permission belongs there.
 */
#include "products/lookup/frm_consulta_precios.h"
#include "core/db/EngineError.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "products/ui/GridLayouts.h"
#include "products/ui/ProductWidgets.h"
#include "core/print/TemplatePrint.h"
#include "core/seams/SpanishMessageDialog.h"
#include "products/lookup/PriceLookup.h"
#include "report_format.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

using namespace qv::products;

namespace {

// "Precio de costo :" with its caption, shown only to a user who may see costs.
void showCostRow(QWidget *field, bool shown)
{
    field->setVisible(shown);
    // The field may sit in a form nested inside the parent's main layout, so each form below the
    // parent is asked; labelForField gives null for a form that does not hold the field.
    for (QFormLayout *form : field->parentWidget()->findChildren<QFormLayout *>())
        if (QWidget *label = form->labelForField(field))
            label->setVisible(shown);
}

// Access bit that opens both the cost box and the price column of the quick editor; the stock box
// answers to verificate_EditQty() instead.
constexpr int EditPricesMask = 1 << 22;

// Read-only unless asked otherwise. The caller must hand the item to a model, which then owns and
// deletes it.
QStandardItem *cell(const QString &text, bool editable = false)
{
    auto *i = new QStandardItem(text);
    i->setEditable(editable);
    return i;
}

QTableView *grid(const char *name, QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setObjectName(QLatin1String(name));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

QString money4(const QVariant &v) { return QvReport::formatValue(v, QStringLiteral("$#,##0.0000")); }

} // namespace

// ---- Tfrmeditorprecios -------------------------------------------------------------------------

Tfrmeditorprecios::Tfrmeditorprecios(QWidget *parent) : QDialog(parent)
{
    // Only builds the widgets. The product is not known yet, because the caller sets FID after
    // construction, so the values are filled in by showEvent.
    setObjectName(QStringLiteral("frmeditorprecios"));
    setWindowTitle(QStringLiteral("Editor de precios"));
    auto *layout = new QVBoxLayout(this);
    lbProducto = new QLabel(this);
    lbProducto->setObjectName(QStringLiteral("lbProducto"));
    layout->addWidget(lbProducto);
    auto *form = new QFormLayout;
    // The stock may go below zero, the cost may not.
    edExistencia = qv::ui::numberSpin("edExistencia", 4, -1e9, 1e9, QStringLiteral("La existencia"));
    edCosto = qv::ui::numberSpin("edCosto", 4, 0, 1e9, QStringLiteral("El costo"));
    form->addRow(QStringLiteral("Existencia :"), edExistencia);
    form->addRow(QStringLiteral("Precio de costo :"), edCosto);
    layout->addLayout(form);
    prices = new QStandardItemModel(0, 2, this);
    prices->setHorizontalHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Precio de venta")});
    tvPrecios = grid("tvPrecios", this);
    tvPrecios->setModel(prices);
    layout->addWidget(tvPrecios);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("Aceptar"), this);
    ok->setObjectName(QStringLiteral("cmdAceptar"));
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &Tfrmeditorprecios::cmdAceptarClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmeditorprecios::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Hidden from a user barred from costs; the box keeps the cost it reads, so saving leaves it as it was.
    showCostRow(edCosto, dmData->ver_precio_costo());
    // Emptied first, so a read that throws leaves zeros and no price rows instead of the values of
    // an earlier showing.
    m_read = {};
    qv::products::ui::guarded([&] { m_read = readQuickEdit(dmData->dbQXV2(), FID); });
    edExistencia->setValue(m_read.stock);
    // As the box rounds it: a stock of more decimals left alone is not written back.
    m_stockShown = edExistencia->value();
    edCosto->setValue(m_read.cost.toDouble());
    FServicio = m_read.service ? 1 : 0;
    FKit = m_read.kit ? 1 : 0;
    // Removing the rows keeps the column headers, which clear() would drop, and stops a second
    // showing from listing the prices twice.
    prices->removeRows(0, prices->rowCount());
    const bool mayPrice = dmData->VerifyAccess(EditPricesMask);
    for (const QuickEditRead::Price &p : m_read.prices) {
        auto *name = cell(p.name);
        // The price definition's id travels hidden in the name cell; cmdAceptarClick reads it back
        // from there to tell which price a row belongs to.
        name->setData(p.pdef, Qt::UserRole);
        prices->appendRow({name, cell(p.price.toString(4), mayPrice)});
    }
    // Needs FServicio and FKit from the read above. A box disabled here is also skipped by
    // cmdAceptarClick, so its stock is never part of the edit.
    const bool stock = stockEditable(dmData->verificate_EditQty(), FServicio == 1, FKit == 1);
    edExistencia->setEnabled(stock);
    edCosto->setEnabled(mayPrice);
    (stock ? static_cast<QWidget *>(edExistencia) : edCosto)->setFocus();
}

// Collects the whole edit before writing anything. Each early return leaves the dialog open with
// what the user typed.
void Tfrmeditorprecios::cmdAceptarClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    QuickEdit edit;
    edit.product = FID;
    // Both sides come from the same box, so the exact comparison of doubles holds. A stored stock
    // of 2.12344 is shown as 2.1234 and remembered as 2.1234; left alone, the two are equal and
    // edit.stock stays empty.
    if (edExistencia->isEnabled() && edExistencia->value() != m_stockShown)
        edit.stock = edExistencia->value();
    edit.cost = qv::Currency::fromDouble(edCosto->value());
    for (int r = 0; r < prices->rowCount(); ++r) {
        // Read as every box reads a typed price: "17,5" is 17.50, not 175.
        qv::NumberBounds bounds = qv::amountBounds(QStringLiteral("El precio de venta"));
        // A blank price cell is refused instead of being saved as a price of zero.
        bounds.emptyIsZero = false;
        const qv::TypedNumber price = qv::readTypedNumber(prices->item(r, 1)->text(), bounds);
        if (!price.ok()) {
            TSpanishDialog::MessageDlg(price.refusal, mtWarning, mbOK);
            // Takes the user to the refused cell. The rows already collected are dropped with the
            // local edit, so nothing has been stored.
            tvPrecios->setCurrentIndex(prices->index(r, 1));
            tvPrecios->setFocus();
            return;
        }
        edit.prices.push_back({prices->item(r, 0)->data(Qt::UserRole).toInt(), *price.value});
    }
    const qv::CheckedSave saved = saveQuickEdit(*dmData, m_read, edit);
    // Asked before saved(), so that this case gets its own message and not the general error text.
    if (saved.changedMeanwhile()) {
        // Stays open as it is; the user reopens it to see the other till's values.
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
        return;
    }
    if (!saved.saved()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se guardaron los cambios: ") +
                                       qv::shownText(saved.error, QStringLiteral("Editor de precios")),
                                   mtError, mbOK);
        return;
    }
    // Reached only after a successful save; cmdModificarClick reloads the panel on Accepted alone.
    accept();
}

// ---- TfrmConsultaPrecios -----------------------------------------------------------------------

namespace {
// Ends in a backslash because key names are appended to it directly. showEvent and done must build
// the same keys, or a stored layout is not found again.
constexpr const char *kStoragePath = "frmConsultaPrecios\\";
}

TfrmConsultaPrecios::TfrmConsultaPrecios(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConsultaPrecios"));
    setWindowTitle(QStringLiteral("Consulta de precios y existencias"));
    auto *layout = new QVBoxLayout(this);
    pnSearch = new QWidget(this);
    pnSearch->setObjectName(QStringLiteral("pnSearch"));
    auto *bar = new QHBoxLayout(pnSearch);
    bar->setContentsMargins(0, 0, 0, 0);
    edBuscar = new QLineEdit(pnSearch);
    edBuscar->setObjectName(QStringLiteral("edBuscar"));
    auto *buscar = qv::ui::button("cmdBuscar", QStringLiteral("Buscar"));
    auto *limpiar = qv::ui::button("cmdLimpiar", QStringLiteral("Limpiar"));
    bar->addWidget(edBuscar, 1);
    bar->addWidget(buscar);
    bar->addWidget(limpiar);
    layout->addWidget(pnSearch);
    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setPlaceholderText(QStringLiteral("Buscar..."));
    edFind->setClearButtonEnabled(true);
    layout->addWidget(edFind);
    splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("splitter"));
    // Makes a column reader out of a pointer to one of the row's text fields, so the plain text
    // columns need no lambda of their own.
    const auto text = [](QString PriceLookupRow::*f) { return [f](const PriceLookupRow &r) { return QVariant(r.*f); }; };
    // The columns must stand in the order of LookupColumn, since showEvent hides columns by
    // casting its values to positions. With a column inserted in only one of the two, the wrong
    // one would be hidden.
    m_products = new LookupModel({{{QStringLiteral("id"), [](const PriceLookupRow &r) { return QVariant(r.id); }},
                                   {QStringLiteral("Código"), text(&PriceLookupRow::code)},
                                   {QStringLiteral("Código de barras"), text(&PriceLookupRow::barcode)},
                                   {QStringLiteral("Nombre del producto"), text(&PriceLookupRow::desc)},
                                   {QStringLiteral("Descripción opcional"), text(&PriceLookupRow::descLong)},
                                   {QStringLiteral("Proveedor"), text(&PriceLookupRow::provider)},
                                   {QStringLiteral("Categoría"), text(&PriceLookupRow::category)},
                                   {QStringLiteral("Kit"), [](const PriceLookupRow &r) {
                                        return r.kit ? QVariant(QStringLiteral("Sí")) : QVariant();
                                    }}}},
                                 this);
    tvProducts = grid("tvProducts", splitter);
    tvProducts->setModel(m_products);
    tvProducts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvProducts->setSelectionMode(QAbstractItemView::SingleSelection);
    tvProducts->hideColumn(int(LookupColumn::Id));
    auto *side = new QWidget(splitter);
    side->setObjectName(QStringLiteral("pnPrecios"));
    auto *sl = new QVBoxLayout(side);
    auto *form = new QFormLayout;
    lbExistencia = new QLabel(side);
    lbExistencia->setObjectName(QStringLiteral("lbExistencia"));
    lbCosto = new QLabel(side);
    lbCosto->setObjectName(QStringLiteral("lbCosto"));
    form->addRow(QStringLiteral("Existencia :"), lbExistencia);
    form->addRow(QStringLiteral("Precio de costo :"), lbCosto);
    sl->addLayout(form);
    tvPrecios = grid("tvPrecios", side);
    auto *prices = new QStandardItemModel(0, 3, tvPrecios);
    prices->setHorizontalHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Precio de venta"), QStringLiteral("Principal")});
    tvPrecios->setModel(prices);
    tvPrecios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sl->addWidget(tvPrecios);
    // Adding both again fixes their order, grid first and panel second, which the stretch factor
    // for index 0 below relies on.
    splitter->addWidget(tvProducts);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 3);
    layout->addWidget(splitter, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *modificar = qv::ui::button("cmdModificar", QStringLiteral("Modificar datos"));
    auto *cerrar = qv::ui::button("cmdCerrar", QStringLiteral("Cerrar módulo"));
    row->addWidget(modificar);
    row->addWidget(cerrar);
    layout->addLayout(row);
    connect(buscar, &QPushButton::clicked, this, [this] { search(edBuscar->text()); });
    connect(edBuscar, &QLineEdit::returnPressed, this, [this] { search(edBuscar->text()); });
    connect(limpiar, &QPushButton::clicked, this, [this] {
        edBuscar->clear();
        // Clearing edBuscar starts no search by itself, as only Return and the button do, so the
        // full list is asked for here.
        search(QString());
        edBuscar->setFocus();
    });
    connect(edFind, &QLineEdit::textChanged, this, [this](const QString &t) { search(t); });
    // The selection model exists only once setModel has run, so this connection must come after
    // it; a later setModel would bring a new selection model without this connection.
    connect(tvProducts->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmConsultaPrecios::showProduct);
    connect(modificar, &QPushButton::clicked, this, &TfrmConsultaPrecios::cmdModificarClick);
    connect(tvProducts, &QTableView::doubleClicked, this, &TfrmConsultaPrecios::cmdModificarClick);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 640);
}

void TfrmConsultaPrecios::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Must run before the search below: showProduct looks at whether lbCosto is hidden to decide
    // if the cost is written into it.
    showCostRow(lbCosto, dmData->ver_precio_costo());
    const bool gridMode = dmDatalocal->modogrid();
    dmData->FBModoGrid = gridMode;
    pnSearch->setVisible(gridMode);
    edFind->setVisible(!gridMode);
    const int rowHeight = dmData->virtual_key_active() ? 40 : tvProducts->verticalHeader()->defaultSectionSize();
    tvProducts->verticalHeader()->setDefaultSectionSize(rowHeight);
    // Lowers the minimum where it exceeds the chosen height and never raises it: a height of 40
    // with a minimum of 21 keeps 21.
    tvProducts->verticalHeader()->setMinimumSectionSize(qMin(rowHeight, tvProducts->verticalHeader()->minimumSectionSize()));
    qv::products::ui::restoreWindow(this, QLatin1String(kStoragePath));
    if (dmStyles)
        qv::ui::restoreViewLayout(tvProducts, dmStyles->JvAppXMLFileStorage1().readString(
                                                  QLatin1String(kStoragePath) + QStringLiteral("products.view")));
    qv::products::ui::restoreSplitter(splitter, QLatin1String(kStoragePath) + QStringLiteral("pnPrecios.Width"));
    // These three lines follow the restored layout so that they have the last word on the columns,
    // whatever the stored text says about them.
    tvProducts->hideColumn(int(LookupColumn::Id));
    tvProducts->setColumnHidden(int(LookupColumn::Codigo), dmData->not_use_code());
    tvProducts->setColumnHidden(int(LookupColumn::Categoria), !Config::UseCat_Categoria());
    search(QString());
    (gridMode ? edBuscar : edFind)->setFocus();
}

// Accepting, rejecting and closing the dialog all pass through here, so the layout is stored
// whichever way the window ends, and before the base class hides it.
void TfrmConsultaPrecios::done(int result)
{
    if (dmStyles) {
        qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
        const QString path = QLatin1String(kStoragePath);
        s.load();
        // Only these keys are compared. A value written under a key missing from this list would
        // not by itself cause a save.
        const QString keys[] = {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                                QStringLiteral("Height"), QStringLiteral("products.view"), QStringLiteral("pnPrecios.Width")};
        QStringList before;
        for (const QString &k : keys)
            before << s.readString(path + k);
        qv::products::ui::writeWindow(s, this, path);
        s.writeString(path + QStringLiteral("products.view"), qv::ui::viewLayoutText(tvProducts));
        qv::products::ui::writeSplitter(s, splitter, path + QStringLiteral("pnPrecios.Width"));
        // A layout left as it opened is not written again.
        QStringList after;
        for (const QString &k : keys)
            after << s.readString(path + k);
        if (after != before)
            s.save();
    }
    QDialog::done(result);
}

void TfrmConsultaPrecios::search(const QString &text)
{
    // Shared, because the model calls the loader again for later pages, after this function has
    // returned; a plain local would be gone by then. With 450 matches the pages start at 0, 200
    // and 400 and bring 200, 200 and 50 rows.
    auto skip = std::make_shared<int>(0);
    qv::products::ui::guarded([&] {
        m_products->loadPaged(
            [text, skip](const PriceLookupRow *last) {
                // No last row means the list starts anew, so the offset must too.
                if (!last)
                    *skip = 0;
                std::vector<PriceLookupRow> rows;
                // A failed read ends the list where it stands.
                qv::products::ui::guarded([&] { rows = lookupPage(dmData->dbQXV2(), text, *skip, PageSize); });
                *skip += int(rows.size());
                return rows;
            },
            PageSize);
    });
    // Focusing the first row shows its product; an empty list clears the panel.
    const int shown = m_productsShown;
    if (m_products->rowCount() > 0)
        tvProducts->selectRow(0);
    // If the counter was 7 and selecting the row fired currentRowChanged, it is now 8 and the
    // panel is up to date. If it is still 7, as with an empty list, the panel would keep the
    // former product, so it is refreshed here.
    if (m_productsShown == shown)
        showProduct();
}

// Gives 0 when no row is current or the index lies beyond the loaded rows; callers take 0 as no
// product.
int TfrmConsultaPrecios::focusedProduct() const
{
    const QModelIndex i = tvProducts->currentIndex();
    return i.isValid() && i.row() < int(m_products->rows().size()) ? m_products->rows()[size_t(i.row())].id : 0;
}

void TfrmConsultaPrecios::showProduct()
{
    // Counted before the early return, so that clearing the panel also counts as a refresh for
    // search().
    ++m_productsShown;
    const int id = focusedProduct();
    auto *model = static_cast<QStandardItemModel *>(tvPrecios->model());
    // Cleared before the read, so a failed one leaves a blank panel and not the figures of another
    // product.
    model->removeRows(0, model->rowCount());
    lbExistencia->clear();
    lbCosto->clear();
    if (id == 0)
        return;
    qv::products::ui::guarded([&] {
        const QSqlDatabase db = dmData->dbQXV2();
        const qv::SqlStatement p = lookupProductSql(id);
        QSqlQuery q = qv::run(db, p.sql, p.values);
        if (q.next()) {
            lbExistencia->setText(QvReport::formatValue(q.value(0), QString()));
            // isHidden() reflects the explicit hiding done by showCostRow; isVisible() would also
            // be false whenever the window itself is not on screen.
            if (!lbCosto->isHidden())
                lbCosto->setText(money4(q.value(1)));
        }
        const qv::SqlStatement r = lookupPricesSql(id);
        QSqlQuery rows = qv::run(db, r.sql, r.values);
        // Values are taken by position: 2 fills the name, 8 the sale price and 5 the main mark
        // when it is 1. The select list of lookupPricesSql must keep these places.
        while (rows.next())
            model->appendRow({cell(qv::dbText(rows.value(2))), cell(money4(rows.value(8))),
                              cell(rows.value(5).toInt() == 1 ? QStringLiteral("Sí") : QString())});
    });
}

void TfrmConsultaPrecios::cmdModificarClick()
{
    const int id = focusedProduct();
    if (id == 0)
        return;
    Tfrmeditorprecios editor(this);
    // Must be set before exec(), whose showEvent reads the product by it.
    editor.FID = id;
    editor.lbProducto->setText(m_products->rows()[size_t(tvProducts->currentIndex().row())].desc);
    // The side panel alone is read again, since no column of the product grid shows a value the
    // editor can change.
    if (editor.exec() == QDialog::Accepted)
        showProduct();
}
