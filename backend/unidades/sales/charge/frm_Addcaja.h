#pragma once
// TfrmAddcaja, "Operaciones de caja": one positive amount (a cash entry or
// withdrawal, Tag 0 / 1, or a temporary price). On Accepted FMonto holds it.

#include <QDialog>

class QLabel;
class QLineEdit;

class TfrmAddcaja : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddcaja(QWidget *parent = nullptr);

    double FMonto = 0;
    QLabel *lbCliente = nullptr;
    QLineEdit *edMonto = nullptr;

    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;
};
