#pragma once
// Tfrmdialogreturn, "Opciones de devolución": how the money of a return goes
// back. In: FStatus (the sale's status) and the amount in edSaldo. Out:
// Accepted with FTipoDevolucion (0 money, 1 balance in favour) and FFormapago
// (the tender of "Otro método"; -1 otherwise), or Rejected from
// "&Cancelar operación".

#include "core/money/Currency.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class Tfrmdialogreturn : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmdialogreturn(QWidget *parent = nullptr);

    int FStatus = 0;
    int FTipoDevolucion = 0;
    int FFormapago = -1;
    void setAmount(qv::Currency amount);

    QLineEdit *edSaldo;
    QPushButton *cmdEfectivo, *cmdSaldofavor, *cmdAplicar, *cmdCancel;
    QCheckBox *chOtro;
    QComboBox *lucbFormapago; // sqlFormaPago: key and description, the row id as data

    void cmdEfectivoClick();
    void cmdSaldofavorClick();
    void cmdAplicarClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void chOtroChanged();
};
