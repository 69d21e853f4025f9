#pragma once
// Tfrmformapagocajero, "Forma de pago": the tenders of a cashier sale. The
// caller sets FTotal (and FTIPO 0), runs it modally and, on Accepted, reads
// FPrint, FRecibed, FChange, FEfectivo, FTarjetaC, FTarjetaD and FTranferencia.
// Rules: cashier/checkout/PaymentForm.h. The numeric keypad at the right is
// shown or hidden by "Tec. F9" and remembered by the terminal.

#include "cashier/checkout/PaymentForm.h"
#include "core/money/Currency.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TouchKeyboard;

class Tfrmformapagocajero : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmformapagocajero(QWidget *parent = nullptr);

    qv::Currency FTotal;
    int FTIPO = 0;
    qv::Currency FEfectivo, FTarjetaC, FTarjetaD, FTranferencia;
    qv::Currency FRecibed, FChange;
    bool FPrint = false;

    // The width the keypad adds while shown.
    static constexpr int KeypadWidth = 405;

    const qv::cashier::CashierPaymentForm &form() const { return m_form; }
    bool keypadVisible() const;

    void chooseTender(int tender);
    void finalizar(bool print);
    void spnKeyClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFields();
    void centre();
    void setKeypad(bool shown);

    qv::cashier::CashierPaymentForm m_form;
    std::array<QLineEdit *, qv::cashier::PayTenderCount> m_edits{};
    QCheckBox *m_chMixto = nullptr;
    QLabel *m_lblTotal = nullptr, *m_lbPorPagar = nullptr;
    QPushButton *m_spnKey = nullptr, *m_cmdCharge = nullptr;
    TouchKeyboard *m_keypad = nullptr;
    bool m_filling = false;
    QLineEdit *m_selectOnRelease = nullptr; // focused by a click, selected when the button is up
    int m_baseWidth = 0;
};
