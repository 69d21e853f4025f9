#pragma once
// TfrmeditComunprd, "Editor de cantidad": description, quantity and unit price
// (taxes included) of an open-price product. The caller sets edText, spnQty and
// edTotal and reads them back after Accepted.

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

class TfrmeditComunprd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmeditComunprd(QWidget *parent = nullptr);

    QLineEdit *edText;
    QDoubleSpinBox *spnQty;
    QDoubleSpinBox *edTotal;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void save();
    QPushButton *m_save;
};
