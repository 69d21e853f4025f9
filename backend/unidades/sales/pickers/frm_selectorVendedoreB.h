#pragma once
// TfrmselectorVendedoreB, "Selector": the touch-friendly seller picker used
// when a waiting account is charged. One card per seller; a click on a card
// chooses it. Closing the window or "Cancelar operación" gives Rejected, and
// the caller keeps no seller.

#include "core/money/Currency.h"
#include "sales/pickers/Sellers.h"

#include <QDialog>

class QGridLayout;

class TfrmselectorVendedoreB : public QDialog {
    Q_OBJECT
public:
    explicit TfrmselectorVendedoreB(QWidget *parent = nullptr);

    int FSellerID = 0;
    qv::Currency Fperc;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QGridLayout *m_cards = nullptr;
};
