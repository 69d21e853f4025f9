/*
 * Lets the cashier sell a product from another branch or pick a promotion related to a product. In
 * the branch dialog a search fills both the grid and m_rows, and the chosen row opens the price
 * dialog, whose price and quantity go to addBranchLine. The promotion dialog writes nothing
 * itself: it leaves its choice in FTipo and FIDP, with the quantity in spnQty. The price and
 * promotion dialogs load their data when shown, so their input fields must be set before that.
 */
#include "cashier/branchstock/frm_branchstock.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

using qv::ui::named;

namespace {

// The number of captions fixes the number of columns, so the cells given to setRow must follow the
// caption order. Cells are read-only and one whole row is selected at a time, which lets the
// handlers work from currentRow alone.
QTableWidget *grid(const char *name, const QStringList &captions, QWidget *parent)
{
    auto *t = named(new QTableWidget(0, int(captions.size()), parent), name);
    t->setHorizontalHeaderLabels(captions);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

// The row must already exist, since the table does not take an item placed outside its bounds. The
// table owns the items and deletes the ones they replace.
void setRow(QTableWidget *t, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        t->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

// The English locale gives the same separators on any machine: 1234.5 becomes $1,234.50. The
// result is for display and is not meant to be parsed back.
QString money(qv::Currency c)
{
    return QStringLiteral("$") + QLocale(QLocale::English).toString(c.toString(2).toDouble(), 'f', 2);
}

} // namespace

// F1 and the save button share one handler, so both pass the same stock check. F2 rejects the
// dialog and leaves FPrice unset by it.
TfrmlistpriceOnline::TfrmlistpriceOnline(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmlistpriceOnline"));
    setWindowTitle(QStringLiteral("Lista de precios sucursal"));
    auto *layout = new QVBoxLayout(this);
    tvPrices = grid("tvPrices", {QStringLiteral("Nombre"), QStringLiteral("Precio")}, this);
    layout->addWidget(tvPrices);
    auto *form = new QFormLayout;
    spnQty = qv::ui::numberSpin("spnQty", 3, 0, 1e9, QStringLiteral("La cantidad"));
    form->addRow(QStringLiteral("Cantidad"), spnQty);
    layout->addLayout(form);
    QPushButton *save = qv::ui::okCancelRow(this, layout, QStringLiteral("Guardar F1"), QStringLiteral("Cancelar F2"));
    connect(save, &QPushButton::clicked, this, &TfrmlistpriceOnline::cmdSaveClick);
    connect(new QShortcut(Qt::Key_F1, this), &QShortcut::activated, this, &TfrmlistpriceOnline::cmdSaveClick);
    connect(new QShortcut(Qt::Key_F2, this), &QShortcut::activated, this, &QDialog::reject);
    resize(420, 360);
}

// Each showing starts again with quantity 1 and a fresh request for FIDProducto and FIDSucursal.
// The first price is selected, so saving works without touching the list.
void TfrmlistpriceOnline::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    spnQty->setValue(1);
    tvPrices->setRowCount(0);
    bool complete = false;
    for (const qv::cashier::BranchPrice &p : qv::cashier::branchPrices(*dmData, FIDProducto, FIDSucursal, &complete)) {
        const int row = tvPrices->rowCount();
        tvPrices->insertRow(row);
        setRow(tvPrices, row, {p.name, money(p.price)});
        // The exact price travels with the row as four-decimal text, because the visible cell is
        // rounded: 12.3456 shows as $12.35 but is sold as 12.3456.
        tvPrices->item(row, 0)->setData(Qt::UserRole, p.price.toString(4));
    }
    if (tvPrices->rowCount() > 0)
        tvPrices->selectRow(0);
    // The rows read before a failure stay to choose from.
    if (!complete)
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo consultar la lista de precios de la sucursal."), mtError,
                                   mbOK);
}

// Leaves the dialog open on every refusal: a number box not accepted, no price selected, or too
// much asked for. FPrice is written just before accepting, so a caller should read it only after
// an accepted result.
void TfrmlistpriceOnline::cmdSaveClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    const int row = tvPrices->currentRow();
    if (row < 0)
        return;
    // FQty is the branch stock found by the last search, not a fresh figure. Asking for exactly
    // that amount is allowed: with 5 in stock, 5 passes and 6 is refused.
    if (spnQty->value() > FQty) {
        TSpanishDialog::MessageDlg(QStringLiteral("La existencia es insuficiente."), mtError, mbOK);
        return;
    }
    FPrice = qv::Currency::fromString(tvPrices->item(row, 0)->data(Qt::UserRole).toString()).value_or(qv::Currency());
    accept();
}

// The positions in cbFiltro double as the filter kinds sent to the service, so its entries cannot
// be reordered or translated into another order freely.
TfrmConsultaS::TfrmConsultaS(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConsultaS"));
    setWindowTitle(QStringLiteral("Consulta en sucursales"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lucbProvider = named(new QComboBox(this), "lucbProvider");
    cbFiltro = named(new QComboBox(this), "cbFiltro");
    cbFiltro->addItems({QStringLiteral("Ninguno"), QStringLiteral("Código"), QStringLiteral("C. Barras"),
                        QStringLiteral("Descripción")});
    lbFiltro = named(new QLabel(QStringLiteral("Ninguno"), this), "lbFiltro");
    edParams = named(new QLineEdit(this), "edParams");
    edParams->setEnabled(false);
    auto *search = qv::ui::button("cmdBuscar", QStringLiteral("Buscar productos"));
    top->addWidget(new QLabel(QStringLiteral("Sucursal"), this));
    top->addWidget(lucbProvider, 1);
    top->addWidget(cbFiltro);
    top->addWidget(lbFiltro);
    top->addWidget(edParams, 1);
    top->addWidget(search);
    layout->addLayout(top);
    tvPrdOnline = grid("tvPrdOnline",
                       {QStringLiteral("Código"), QStringLiteral("Código Prov"), QStringLiteral("C. de barras"),
                        QStringLiteral("Descripción"), QStringLiteral("Cantidad"), QStringLiteral("Unidad"),
                        QStringLiteral("Fecha"), QStringLiteral("Costo"), QStringLiteral("Clave unidad"),
                        QStringLiteral("Clave producto"), QStringLiteral("Marca"), QStringLiteral("Categoría"),
                        QStringLiteral("Grupo 1"), QStringLiteral("Grupo 2"), QStringLiteral("Notas")},
                       this);
    layout->addWidget(tvPrdOnline, 1);
    auto *add = qv::ui::button("cmdAgregar", QStringLiteral("Agregar producto a la venta"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(add);
    layout->addLayout(bottom);
    // Connected after the entries are added, so it does not run for the initial choice; the label
    // and the disabled box are set by hand above to match it. Going back to the first entry clears
    // the text, so no old filter text is sent along.
    connect(cbFiltro, &QComboBox::currentIndexChanged, this, [this](int kind) {
        if (kind == 0)
            edParams->clear();
        edParams->setEnabled(kind != 0);
        lbFiltro->setText(cbFiltro->currentText());
    });
    connect(search, &QPushButton::clicked, this, &TfrmConsultaS::cmdBuscarClick);
    connect(add, &QPushButton::clicked, this, &TfrmConsultaS::cmdAgregarClick);
    // The step that shows the price dialog can be replaced. A replacement must return true only
    // once FPrice and spnQty hold the choice, since cmdAgregarClick reads both afterwards.
    choosePrice = [](TfrmlistpriceOnline &prices) { return prices.exec() == QDialog::Accepted; };
    resize(1000, 600);
}

// The list is rebuilt on each showing, and each entry carries its branch id as data, which is what
// the search sends. When loadBranches gives nothing, the list is simply empty.
void TfrmConsultaS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    lucbProvider->clear();
    for (const qv::cashier::Branch &b : qv::cashier::loadBranches(*dmData))
        lucbProvider->addItem(b.name, b.id);
}

// The grid is filled from the local table, not from the search result directly, so a request that
// fails shows an empty grid instead of the previous products.
void TfrmConsultaS::cmdBuscarClick()
{
    qv::cashier::searchBranchStock(*dmData, lucbProvider->currentData().toInt(), cbFiltro->currentIndex(),
                                   edParams->text());
    // Row r of the grid is element r of m_rows, and cmdAgregarClick relies on this. Letting the
    // user sort the grid would break the match and sell a different product.
    m_rows = qv::cashier::branchStockRows(*dmData);
    tvPrdOnline->setRowCount(int(m_rows.size()));
    // Same order as the captions of tvPrdOnline, in the lower-case names that branchStockRows
    // produces. A misspelt name would show as an empty column, not as an error.
    const char *fields[] = {"code", "code_ex", "barcode", "desc_short", "inv_qty", "strunidad", "last_update",
                            "price_cost", "clv_unidad", "clv_producto", "marca", "categoria", "grupo1", "grupo2", "notas"};
    for (int r = 0; r < int(m_rows.size()); ++r) {
        QStringList cells;
        for (const char *f : fields)
            cells << m_rows[size_t(r)].value(QLatin1String(f)).toString();
        setRow(tvPrdOnline, r, cells);
    }
}

// Takes the product from m_rows rather than from the cells, because the grid lacks values the sale
// line needs, such as the tax rate, the currency and the product id.
void TfrmConsultaS::cmdAgregarClick()
{
    const int row = tvPrdOnline->currentRow();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    const QVariantMap &product = m_rows[size_t(row)];
    TfrmlistpriceOnline prices(this);
    prices.FIDProducto = product.value(QStringLiteral("id_producto")).toInt();
    prices.FIDSucursal = product.value(QStringLiteral("id_sucursal")).toInt();
    prices.FQty = product.value(QStringLiteral("inv_qty")).toDouble();
    if (!choosePrice(prices))
        return;
    qv::cashier::addBranchLine(*dmData, product, prices.FPrice, prices.spnQty->value());
    // Yes keeps the dialog and its results open for another product; any other answer closes it as
    // accepted. Lines already added are not undone here, even if the dialog is later cancelled.
    if (TSpanishDialog::MessageDlg(QStringLiteral("Producto agregado a la venta ¿Desea agregar otro producto?"),
                                   mtConfirmation, mbYes | mbNo)
        != mrYes)
        accept();
}

// The save button and Ctrl+F2 sell the product itself, while a double click on the list sells the
// promotion. Ctrl+F3 only moves the focus to the list.
TfrmShowpromocion::TfrmShowpromocion(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShowpromocion"));
    setWindowTitle(QStringLiteral("Promociones"));
    auto *layout = new QVBoxLayout(this);
    lbProducto = named(new QLabel(this), "lbProducto");
    lbPrecio = named(new QLabel(QStringLiteral("$0.00"), this), "lbPrecio");
    layout->addWidget(lbProducto);
    layout->addWidget(lbPrecio);
    auto *form = new QFormLayout;
    // A sale takes no negative quantity: the box says so, not the zero check.
    spnQty = qv::ui::numberSpin("spnQty", 3, 0, 1e9, QStringLiteral("La cantidad"));
    form->addRow(QStringLiteral("Cantidad"), spnQty);
    layout->addLayout(form);
    tvIDS = grid("tvIDS", {QStringLiteral("ID"), QStringLiteral("Descripción"), QStringLiteral("Precio")}, this);
    layout->addWidget(tvIDS, 1);
    QPushButton *save =
        qv::ui::okCancelRow(this, layout, QStringLiteral(" Individual  (Ctrl + F2)"), QStringLiteral(" Cancelar  (Ctrl + F1)"));
    connect(save, &QPushButton::clicked, this, &TfrmShowpromocion::cmdSaveClick);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2), this), &QShortcut::activated, this,
            &TfrmShowpromocion::cmdSaveClick);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1), this), &QShortcut::activated, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3), this), &QShortcut::activated, tvIDS,
            qOverload<>(&QWidget::setFocus));
    connect(tvIDS, &QTableWidget::cellDoubleClicked, this, &TfrmShowpromocion::choosePromotion);
    // The quantity box and the list are watched so that Enter reaches eventFilter before they or
    // the dialog act on it.
    spnQty->installEventFilter(this);
    tvIDS->installEventFilter(this);
    resize(520, 440);
}

bool TfrmShowpromocion::eventFilter(QObject *watched, QEvent *event)
{
    // Enter sells the product itself from the quantity, the focused promotion from the list.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == spnQty) {
                // The filter takes the key before the box can handle it, so the typed text is
                // turned into the value here. Returning true then stops Enter from also pressing a
                // default button of the dialog.
                spnQty->interpretText();
                cmdSaveClick();
                return true;
            }
            if (watched == tvIDS) {
                choosePromotion();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmShowpromocion::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FTipo = 0;
    // Set to zero before the lookup, so an earlier product's price does not stay on screen if the
    // lookup throws.
    lbPrecio->setText(QStringLiteral("$0.00"));
    lbPrecio->setText(money(qv::cashier::shownMainPrice(*dmData, FID)));
    tvIDS->setRowCount(0);
    for (const qv::cashier::Promotion &p : qv::cashier::promotions(*dmData, FID)) {
        const int row = tvIDS->rowCount();
        tvIDS->insertRow(row);
        setRow(tvIDS, row, {QString::number(p.id), p.desc, money(p.price)});
    }
    if (tvIDS->rowCount() > 0)
        tvIDS->selectRow(0);
    spnQty->setFocus();
}

// Chooses the product itself: FTipo 0 and FIDP equal to FID. Both are set again here because an
// attempt in choosePromotion may have changed them and then been refused for its quantity.
void TfrmShowpromocion::cmdSaveClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    FTipo = 0;
    FIDP = FID; // a promotion refused before leaves no id behind
    if (spnQty->value() <= 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("El valor no puede ser 0."), mtInformation, mbOK);
        return;
    }
    accept();
}

// Chooses the current row's promotion: FTipo 1 and the id read back from the first cell, so the ID
// column must stay first and hold the plain number. Both fields are set before the quantity check,
// so callers should use them only when the dialog was accepted.
void TfrmShowpromocion::choosePromotion()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    if (tvIDS->rowCount() == 0 || tvIDS->currentRow() < 0)
        return;
    FTipo = 1;
    FIDP = tvIDS->item(tvIDS->currentRow(), 0)->text().toInt();
    if (spnQty->value() <= 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("El valor no puede ser 0."), mtInformation, mbOK);
        return;
    }
    accept();
}
