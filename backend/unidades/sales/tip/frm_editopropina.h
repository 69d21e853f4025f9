#pragma once
// TfrmEditopropina, "Editor te propina": the tip of a sale as a percentage of
// its total or an amount typed by hand, and the tender it is paid in. The
// caller sets FTotalVenta and, on Accepted, reads FTotalPropina and FIDPagPropina.

#include "core/money/Currency.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QDoubleSpinBox;

class TfrmEditopropina : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditopropina(QWidget *parent = nullptr);

    int FIDPagPropina = 0;
    qv::Currency FTotalPropina;
    qv::Currency FTotalVenta;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void modeChanged();
    void percentChanged();
    void save();
    int percent() const;

    QLabel *m_total;
    QRadioButton *m_percentual, *m_manual;
    QPushButton *m_less, *m_more;
    QDoubleSpinBox *m_percent;
    QComboBox *m_tender;
    QLineEdit *m_amount;
};
