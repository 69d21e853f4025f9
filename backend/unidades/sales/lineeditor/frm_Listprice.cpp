/*
 * Lists a product's price levels, or the lot prices derived from them, and hands the chosen one
 * back through public fields. The inputs are read in showEvent, which fills and shows the grid
 * that fits the mode, so the caller must set them before the dialog opens. The save button, a
 * double click and Enter in a grid lead to save(), which copies the row into the result fields and
 * accepts.
 */
#include "sales/lineeditor/frm_Listprice.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/lineeditor/frm_sale_dialog.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

using qv::lineeditor::PriceLevel;
using qv::ui::named;

namespace {

// Rounded for display only: a lot price of 12.3456 shows as $12.35, while save() starts from the
// full value.
QString money2(qv::Currency c)
{
    return qv::lineeditor::moneyText(c.roundTo(-2), 2);
}

// The order must match the Column enum of the header. `lot` is captured by value because the
// column functions outlive this call.
TfrmListprice::Model::Columns priceColumns(bool lot)
{
    return {{{QStringLiteral("Nombre"), [](const PriceLevel &p) { return QVariant(p.priceName); }},
             {lot ? QStringLiteral("Precio Lote") : QStringLiteral("Precio"),
              [lot](const PriceLevel &p) { return QVariant(money2(lot ? p.lotPrice : p.precioFinal)); },
              Qt::AlignRight | Qt::AlignVCenter},
             {QStringLiteral("%"), [](const PriceLevel &p) { return QVariant(p.percent); },
              Qt::AlignRight | Qt::AlignVCenter}}};
}

} // namespace

// Both models and grids are built here because Tag still has its default at this point; showEvent
// decides which pair is used.
TfrmListprice::TfrmListprice(QWidget *parent)
    : QDialog(parent), m_prices(new Model(priceColumns(false), this)), m_lot(new Model(priceColumns(true), this))
{
    setWindowTitle(QStringLiteral("Lista de precios"));
    resize(520, 360);
    auto *layout = new QVBoxLayout(this);
    m_pricesView = qv::ui::rowGrid(m_prices, "grdPrecios");
    m_lotView = qv::ui::rowGrid(m_lot, "grdLote");
    layout->addWidget(m_pricesView);
    layout->addWidget(m_lotView);
    qv::ui::saveCancelRow(this, layout, QStringLiteral("Cancelar F2"), "btnCancelar", [this] { save(); });
    for (QTableView *view : {m_pricesView, m_lotView}) {
        connect(view, &QTableView::doubleClicked, this, &TfrmListprice::save);
        qv::ui::onEnter(view, [this] { save(); });
    }
}

void TfrmListprice::showEvent(QShowEvent *event)
{
    if (dmData->virtual_key_active())
        for (QTableView *view : {m_pricesView, m_lotView})
            view->verticalHeader()->setDefaultSectionSize(40);
    // Emptied first, so prices computed from the costs of an earlier showing do not remain.
    m_lot->load({});
    std::vector<PriceLevel> levels = qv::lineeditor::priceLevels(dmData->dbQXV2(), FidP);
    m_pricesView->setVisible(!lotMode());
    m_lotView->setVisible(lotMode());
    if (lotMode()) {
        // Lot prices depend on the costs set by the caller, so they are filled in here after
        // priceLevels has read the common data.
        for (PriceLevel &p : levels)
            p.lotPrice = qv::lineeditor::lotPrice(p, FpriceCostOriginal, FpriceCostLote);
        m_lot->load(std::move(levels));
    } else {
        m_prices->load(std::move(levels));
    }
    QTableView *view = lotMode() ? m_lotView : m_pricesView;
    // Selecting the first row also makes it current, so Enter works at once; an empty grid has no
    // row to select.
    if (view->model()->rowCount() > 0)
        view->selectRow(0);
    view->setFocus();
    QDialog::showEvent(event);
}

void TfrmListprice::save()
{
    Model *model = lotMode() ? m_lot : m_prices;
    QTableView *view = lotMode() ? m_lotView : m_pricesView;
    // An empty list gives a message and leaves the dialog open, with the result fields untouched.
    if (model->rowCount() == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se cuenta con una lista de precios para este producto."),
                                   mtInformation, mbOK);
        return;
    }
    // Without a current row the first one is taken; the check above guarantees that it exists.
    const int at = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    const PriceLevel &p = model->row(at);
    FPdef = p.idPdef;
    // FPdef must be assigned before this line, which passes it on. With a level price of 100 and
    // an increment of 5, the caller receives 105 although the grid shows 100.
    Fprice = (lotMode() ? p.lotPrice : p.precioFinal) + dmData->selectAmountIncremento(FidP, FPdef);
    FstrPrice = p.priceName;
    FbTAction = p.bConcat;
    FcMontoIncremento = p.valueInc;
    FnQtyIng = p.validateQty;
    FbRenta = p.bTarifaRenta;
    accept();
}
