#pragma once
// TfrmCatidadCovert, "Editor de cantidad": the amount to charge and the quantity
// of a product sold by weight at a known unit price, each from the other.
// Rules in QuantityRules.h.

#include <QDialog>

class QDoubleSpinBox;

class TfrmCatidadCovert : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCatidadCovert(QWidget *parent = nullptr);

    double FPreciounitario = 0; // unit price (in)
    bool FBBalanza = false;     // set by the caller; no effect here
    bool Freturn = false;       // the first Enter in the amount has been seen

    QDoubleSpinBox *spnQty;
    QDoubleSpinBox *edTotal; // the amount

    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recompute();
};
