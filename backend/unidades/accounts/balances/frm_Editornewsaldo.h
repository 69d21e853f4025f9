#pragma once
// TfrmEditornewsaldo, "Editor saldo a favor": a balance in favour typed by hand.
// The client bar opens the client picker; "Guardar" records the balance and
// closes with OK. Rules: NewBalance.h.

#include <QDialog>
#include <functional>

class QDoubleSpinBox;
class QPushButton;

class TfrmEditornewsaldo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditornewsaldo(QWidget *parent = nullptr);

    // The client picker (TfrmClientAdmin, Tag 3); true with the chosen id.
    // Starts as that window.
    std::function<bool(int &id)> pickClient;

    QPushButton *lbCliente;
    QDoubleSpinBox *curMonto;
    QPushButton *cmdOk, *cmdCancel, *SpeedButton1;

    void lbClienteClick();
    void cmdOkClick();
    int clientId() const { return m_client; }

private:
    void cargar_cliente(int id);

    int m_client = 0;
};
