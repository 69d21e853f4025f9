#pragma once
// Tfrmeditorcomplemento, "Editor de complementos": one payment complement for a
// payment of one client against one or more stamped invoices, optionally
// replacing an earlier complement; the invoices are added one by one through
// Tfrmeditormanualcomplx, "Datos del complemento" (from the list of stamped
// invoices or from a CFDI XML file). Rules: ComplementEditor.h.

#include "accounts/complements/ComplementEditor.h"
#include "accounts/payments/CreditPayment.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTimeEdit;

class Tfrmeditormanualcomplx : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmeditormanualcomplx(QWidget *parent = nullptr);

    int FIDDoc = 0, FIDBill = 0, Ftipo = 0, FIDTipo = 0;
    qv::Currency FTotal;
    QString FRuta, FMetodoPago;
    qv::acct::complements::InvoiceChoice choice;

    QSpinBox *spnLetra, *spnFolio;
    QDoubleSpinBox *edSaldoA, *edMonto, *edTotal;
    QLineEdit *eduuid;
    QPushButton *cmdLista, *cmdXml, *cmdOk, *cmdCancel;

    void cmdListaClick();
    void cmdXmlClick();
    void cmdOkClick();
    // Takes a choice into the fields and inputs (a refusal is shown).
    void take(const qv::acct::complements::InvoiceChoice &c);
};

class Tfrmeditorcomplemento : public QDialog {
    Q_OBJECT
public:
    enum class Column { Uuid, Folio, Moneda, MetodoPago, Parcialidad, SaldoAnterior, ImportePagado, SaldoInsoluto, Count };
    explicit Tfrmeditorcomplemento(QWidget *parent = nullptr);

    int FIDCliente = 0;
    int FIDSustituido = 0;

    // The client picker (TfrmClientAdmin, Tag 3), the replaced UUID (TfrmAdduuid)
    // and the invoice of a row (Tfrmeditormanualcomplx): true with the choice and
    // its instalment, previous balance and amount.
    std::function<bool(int &id)> pickClient;
    std::function<bool(QString &uuid)> pickUuid;
    struct Choice {
        qv::acct::complements::InvoiceChoice invoice;
        int letra = 1;
        qv::Currency saldoAnterior, monto;
    };
    std::function<bool(Choice &)> chooseInvoice;

    QPushButton *lbCliente, *cmdFactura, *cmdFacturas, *cmdEliminar, *cmdPrevio, *cmdOk, *cmdCancel;
    QCheckBox *chSustituir;
    QLineEdit *edUUID, *edRfcOrdenante, *edCuentaOrdenante, *edRfcBeneficiario, *edCuentaBeneficiario;
    QComboBox *lucbFormaPago;
    QDateEdit *dtFecha;
    QTimeEdit *tmHora;
    QTabWidget *pcMain;
    QWidget *tsCuentas;
    QTableView *tvRelacion;
    QLabel *lbSuma;

    void lbClienteClick();
    void cmdFacturaClick();
    void cmdFacturasClick();
    void cmdEliminarClick();
    void cmdPrevioClick();
    void cmdOkClick();
    // Reads the client picked (FIDCliente 0 and an empty label when it is missing).
    void loadClient(int id);
    const std::vector<qv::cfdi::DocumentoPagado> &rows() const { return m_model->rows(); }
    // The stored complement after OK.
    qv::acct::pay::SaveResult stored;

protected:
    void showEvent(QShowEvent *e) override;

private:
    qv::acct::complements::ComplementInput input() const;
    void refreshSum();
    std::vector<qv::acct::pay::Tender> m_tenders;
    qv::ui::RowTableModel<qv::cfdi::DocumentoPagado, Column> *m_model;
    QString m_clientName;
    bool m_shown = false;
};
