#pragma once
// TfrmSelectSeller, "Seleccionar vendedor": a counter sale or a seller's sale,
// the seller picked from a drop-down list of the sellers catalogue. After the
// dialog FSellerID is the seller, 0 for a counter sale and -1 when cancelled;
// Fperc is the seller's commission percentage.

#include "core/money/Currency.h"
#include "sales/pickers/Sellers.h"

#include <QDialog>

class QComboBox;

class TfrmSelectSeller : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectSeller(QWidget *parent = nullptr);

    int FSellerID = 0;
    qv::Currency Fperc;

    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void choose(const qv::sales::SellerChoice &c, int result);
    void ventaVendedor();

    QComboBox *m_sellers = nullptr;
    std::vector<qv::sales::SellerRow> m_rows;
};
