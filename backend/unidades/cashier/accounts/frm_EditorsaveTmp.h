#pragma once
// TfrmEditorsaveTmp, "Datos": what parking a sale or opening an account needs
// (an obligatory description, comments, the promised date and time, an advance
// with its payment form, the number of prints with Tag -100). It writes
// nothing; the caller parks the record with these values.
// Rules: cashier/accounts/AccountDialogs.h.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace qv {
struct ParkDetails;
}

class TfrmEditorsaveTmp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorsaveTmp(QWidget *parent = nullptr);

    int Tag = 0;
    QString FstrCliente;
    bool Fbrestau = false;
    int FTipo = 0;
    bool FBCobrar = false;

    QLineEdit *edDesc = nullptr;
    QPlainTextEdit *memComentario = nullptr;
    QWidget *pnCalendar = nullptr;
    QDateEdit *date_ = nullptr;
    QTimeEdit *hora_ = nullptr;
    QWidget *pnPagado = nullptr;
    QCheckBox *chCobrar = nullptr;
    QComboBox *lucbPmtMtd = nullptr;
    QLineEdit *edMonto = nullptr;
    QWidget *pnImpr = nullptr;
    QSpinBox *spnPrint = nullptr;
    QPushButton *spnKey = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCliente = nullptr;

    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;
};

namespace qv::accounts {
// SalesSeams::askParkDetails: the dialog filled from and read into `details`.
bool askParkDetails(QWidget *parent, qv::ParkDetails &details);
} // namespace qv::accounts
