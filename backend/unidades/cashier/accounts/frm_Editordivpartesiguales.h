#pragma once
// TfrmEditordivpartesiguales, "División en partes iguales": account FID split
// into spnQty equal accounts (2 or more) at once when confirmed; OK after the
// split. Rules: cashier/accounts/AccountReshape.h.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

class TfrmEditordivpartesiguales : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditordivpartesiguales(QWidget *parent = nullptr);

    int FID = 0;
    qv::Currency FTotal;
    QString FstrCuenta;

    QLabel *Panel1 = nullptr;       // the account's total
    QSpinBox *spnQty = nullptr;     // "Número de cuentas"
    QPushButton *cxButton1 = nullptr; // minus
    QPushButton *cxButton2 = nullptr; // plus
    QLabel *pnSubCuentas = nullptr; // "Total en subcuentas"
    QPushButton *cxButton3 = nullptr; // Guardar
    QPushButton *cxButton4 = nullptr; // Cancelar

    void saveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showShare();
    qv::ReadCheck m_shown; // the lines whose total the window shows
};
