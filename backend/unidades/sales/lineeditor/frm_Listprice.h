#pragma once
// TfrmListprice, "Lista de precios": the price-level picker of a product (Tag 0)
// or the prices of one of its lots (Tag 245). The caller sets FidP, Tag and, for
// a lot, FpriceCostOriginal and FpriceCostLote; after Accepted it reads the
// chosen price's fields.

#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"
#include "sales/lineeditor/LineEditor.h"

#include <QDialog>

class QTableView;

class TfrmListprice : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListprice(QWidget *parent = nullptr);

    int Tag = 0;
    int FidP = 0;
    qv::Currency Fprice;
    QString FstrPrice;
    int FPdef = 0;
    int FbTAction = 0;
    qv::Currency FcMontoIncremento;
    int FnQtyIng = 0;
    qv::Currency FpriceCostOriginal;
    qv::Currency FpriceCostLote;
    int FbRenta = 0;

    enum class Column { Nombre, Precio, Percent, Count };
    using Model = qv::ui::RowTableModel<qv::lineeditor::PriceLevel, Column>;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool lotMode() const { return Tag == 245; }
    void save();

    Model *m_prices, *m_lot;
    QTableView *m_pricesView, *m_lotView;
};
