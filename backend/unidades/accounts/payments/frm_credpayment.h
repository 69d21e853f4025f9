#pragma once
// TfrmCredpayment, "Pago a crédito": one payment on a sales document sold on
// credit, with its receipt or, for a stamped document, its payment complement
// (optionally replacing an earlier one). The caller sets the public fields
// before exec(); Accepted means a payment was stored and FIDCredito holds its
// id. Rules: CreditPayment.h.

#include "accounts/payments/CreditPayment.h"
#include "accounts/payments/ui/PaymentWidgets.h"
#include "core/db/SqlScript.h"
#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"

#include <QDate>
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimeEdit;

class TfrmCredpayment : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCredpayment(QWidget *parent = nullptr);
    ~TfrmCredpayment() override;

    // Set by the caller.
    int FID = 0;                  // DOCUMENTS.ID of the document paid
    int Tag = 0;                  // 1: the payment replaces the complement FIDComplementoPrevio
    int FIDComplementoPrevio = 0;
    QString FSTRUUIDPrevio;
    int FNoLetraPrevio = 0;
    bool FBTibrado = false;       // the document is stamped
    bool FbEnganche = false;      // a fixed down payment of FAmountEnganche
    qv::Currency FAmountEnganche;
    qv::Currency FAmountCorrida;  // above 0: the pay run's debt replaces the balance
    bool FBAbonoOnline = false;   // taken in the cloud for FCAbonoOnline
    double FCAbonoOnline = 0;
    // Statements run inside the payment's save with the new payment's id.
    std::function<qv::SqlScript(int paymentId)> FExtraStatements;
    // The cloud's id of the payment applied (FBAbonoOnline), applied once by one till.
    qint64 FOnlinePayment = 0;
    // Set by the pay run: what the document's balance loses (the instalments'
    // own amounts); the rest of the payment is penalty and surcharge.
    std::optional<qv::Currency> FBalanceTake;

    // Result.
    int FIDCredito = 0;

    // Loaded from the document.
    int FIDCliente = 0, FIDRelationBill = 0, FTipoCliente = 0, FTipoXML = 0;
    QString FCuenta;
    QDate FDTDate;
    qv::Currency FTotal, FPaymente, FSaldo, FPendiente;
    bool FBShow = false;

    // The lines-to-pay dialog (TfrmSelectdetailDocs) for document and balance:
    // true with the total chosen and the lines left in memDetalles.
    std::function<bool(int document, qv::Currency balance, qv::Currency &total)> selectLines;

    QLabel *lbFolio, *lbCliente, *lbFecha, *lbVence, *lbTotal, *lbSaldo, *lbPendiente, *lbUUID;
    QComboBox *lucbFormaPago;
    QDoubleSpinBox *edMonto;
    QCheckBox *chSaldar, *chFacturar;
    QDateEdit *dtFecha;
    QTimeEdit *tmHora;
    QLineEdit *edCuenta, *edUUID, *edRfcOrdenante, *edCuentaOrdenante, *edRfcBeneficiario, *edCuentaBeneficiario;
    QTabWidget *pcMain;
    QWidget *tsFacturacion, *tsImpuestos;
    QTableView *tvImpuestos;
    QPushButton *cmdOk, *cmdCancel, *cmdPayment;

    void cmdOkClick();
    void cmdCancelClick();
    void cmdPaymentClick();
    void chSaldarClick();
    void edMontoChange();
    void lucbFormaPagoChange();
    int tender() const;


protected:
    void showEvent(QShowEvent *e) override;

private:
    void refreshLabels();
    void refreshTaxes();
    qv::Currency amount() const;

    std::optional<qv::acct::pay::CreditDocument> m_doc;
    std::vector<qv::acct::pay::Tender> m_tenders;
    qv::acct::pay::ui::TaxModel *m_taxes;
    bool m_shown = false;
};
