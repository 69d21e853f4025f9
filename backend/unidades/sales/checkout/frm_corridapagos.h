#pragma once
// TfrmCorridapagos, "Corrida de pagos": the instalment plan of a credit sale.
// The caller sets FIDCliente, FIDDoc, FTotal, FBTibrado and FstrUiid, shows it
// modally and, on Accepted, stores the scratch plan against the document
// (storeInstalmentPlan). Rules: PaymentSchedule.h.

#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"
#include "sales/checkout/PaymentSchedule.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QSpinBox;
class QTableView;

class TfrmCorridapagos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCorridapagos(QWidget *parent = nullptr);

    int FIDCliente = 0;
    int FIDDoc = 0;
    qv::Currency FTotal;
    bool FBTibrado = false;
    QString FstrUiid;

    // From the credit settings.
    int FIDPeriodo = 0;
    double FPercMoratorio = 0;
    int Flimiteadeudos = 0;
    qv::Currency FMontopenal;

    QGroupBox *gbEnganche;
    QLabel *edTotal, *edEngancheSuge, *edSaldo, *edParcialidades, *lbPeriodo, *lbPago;
    QSpinBox *spnFactor, *spnPagos;
    QDateEdit *dtInicio;

    enum class Column { Letra, Fecha, Monto, Penalizacion, Moratorio, Recargo, Cobrar, Count };
    using Model = qv::ui::RowTableModel<qv::checkout::PlanRow, Column>;
    Model *plan() const { return m_model; }

    void cmdPreviewClick();
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void factorChanged();
    void pagosChanged();
    void inicioChanged();
    void showAmounts();

    qv::Currency m_down, m_balance, m_instalment;
    bool m_loading = false;
    QTableView *m_grid;
    Model *m_model;
};
