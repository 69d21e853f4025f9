#pragma once
// Tfrmsavepagol, "Guardar pago": the amount to collect of one instalment, proposed
// as FMontoCob. Accepted with the amount in edMonto, or FMontoCob itself while
// the box still shows it.

#include "core/money/Currency.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

class Tfrmsavepagol : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmsavepagol(QWidget *parent = nullptr);

    int FID = 0;
    qv::Currency FMontoL, FMontoR, FMontoP, FMontoCob;

    QLabel *lbMonto, *lbRecargo, *lbPenalizacion;
    QDoubleSpinBox *edMonto; // "Monto a Pagar"
    QPushButton *cmdOk, *cmdCancel;

    qv::Currency amount() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    double m_shown = -1; // the proposed amount as the box shows it, to the cent
};
