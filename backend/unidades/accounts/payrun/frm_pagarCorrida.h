#pragma once
// TfrmPagarcorrida, "Pagar": the pending instalments of one document with their
// penalties or surcharges; the user chooses which to pay and how much of each,
// TfrmCredpayment takes the payment, and the chosen instalments are marked in
// that payment's own transaction. Accepted when a payment was taken and at least
// one instalment marked. Rules: PayRun.h.

#include "accounts/payrun/PayRun.h"
#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;
class TfrmCredpayment;

class TfrmPagarcorrida : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPagarcorrida(QWidget *parent = nullptr);

    // Set by the caller.
    int FIDDoc = 0;
    bool FBTibrado = false;
    QString FstrUiid;
    // Loaded.
    double FPercMoratorio = 0;
    int Flimiteadeudos = 0;

    // "Guardar pago" for one row: true with the amount to collect.
    std::function<bool(const qv::acct::payrun::Instalment &, qv::Currency &)> askAmount;
    // Shows the payment window; its dialog result.
    std::function<int(TfrmCredpayment &)> takePayment;

    enum class Column { Letra, Fecha, Monto, Penalizacion, Moratorio, Recargo, Cobrar, Estatus, Count };
    using Model = qv::ui::RowTableModel<qv::acct::payrun::Instalment, Column>;

    QTableView *tvCorrida;
    QLabel *edTotalDeuda, *lbTotalPagar;
    QPushButton *cmdQuitarPenalizacion, *cmdQuitarRecargo, *cmdImprimir, *cmdOk, *cmdCancel;

    void toggleRow(int row);            // double click
    void cmdQuitarPenalizacionClick();
    void cmdQuitarRecargoClick();
    void cmdImprimirClick();
    void cmdOkClick();
    const Model &model() const { return *m_model; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reload(int row);
    void removeCharge(bool penalty);
    Model *m_model;
    bool m_shown = false;
};
