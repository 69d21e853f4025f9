#pragma once
// Tfrmpagosaproveedor, "Agregar pago ": one payment to the supplier of an entry
// bought on credit. The caller sets FIDIn, FProvID and FTotal (the entry's
// balance) and refreshes its list on OK. A refused or failed payment keeps the
// dialog open with the reason.

#include "core/money/Currency.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class Tfrmpagosaproveedor : public QDialog
{
public:
    explicit Tfrmpagosaproveedor(QWidget *parent = nullptr);

    int FIDIn = 0;
    int FProvID = 0;
    qv::Currency FTotal;
    qv::Currency FPendiente;

    QComboBox *lucbFormaPago;
    QDateEdit *dtFecha;
    QLineEdit *edAbono;
    QLabel *lbSaldo, *lbPendiente;
    QCheckBox *chSaldar;
    QPushButton *cmdOk, *cmdCancelar;

    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    qv::Currency amount() const;
    void amountChanged();
};
