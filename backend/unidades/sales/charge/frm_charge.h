#pragma once
// TfrmCharge, "Pantalla de Cobro": the tenders of a sale, the change and the tip.
// The caller sets FTotal (and FTIPO, bFactura), runs it modally and, on Accepted,
// reads FPrint, the tip, FRecibed, FChange and the six tender fields. The rules
// of the finish are sales/charge/Charge.h.

#include "core/money/Currency.h"
#include "sales/charge/Charge.h"

#include <QDialog>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TfrmCharge : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCharge(QWidget *parent = nullptr);

    int FTIPO = 0;
    bool bFactura = false;
    qv::Currency FTotal;
    qv::Currency FRecibed;
    qv::Currency FChange;
    qv::Currency FEfectivo;
    qv::Currency FTarjetaC;
    qv::Currency FTarjetaD;
    qv::Currency FCheque;
    qv::Currency FVales;
    qv::Currency FTranferencia;
    qv::Currency FTotalPayment;
    qv::Currency FSumNotEfectivo;
    bool FBFinish = false;
    bool FBFirst = false;
    int FTipoProp = 0;
    qv::Currency FAmountProp;
    qv::Currency FTotalcuenta;
    bool FPrint = false;

    // The tip editor opened by "Propina": it gets the sale total and fills the tip,
    // true when saved. Starts as the tip editor window (TfrmEditopropina); callers
    // may replace it. Unset: "Propina" is disabled.
    std::function<bool(QWidget *parent, qv::Currency saleTotal, qv::sales::ChargeTip &tip)> editTip;

    void Recalculate();
    void ShowTotal();
    void Finish(bool print);
    void SpeedButton1Click();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    qv::sales::Tenders typedTenders() const;

    std::array<QLineEdit *, qv::sales::TenderCount> m_edits{};
    QLabel *m_lblTotal = nullptr, *m_lbPorPagar = nullptr, *m_lbPropina = nullptr, *m_lbCuenta = nullptr;
    QWidget *m_pnPropina = nullptr;
    QPushButton *m_spnKey = nullptr, *m_tip = nullptr;
};
