#pragma once
// Tfrmconsultabonos, "Consultar abonos": one document's payments ("Historial de
// pagos") and returns ("Historial devoluciones"); adds a payment, cancels one with
// its complement, replaces a cancelled one, queries a complement's cancellation,
// stamps the complement of a payment stored without one and reprints.
// TfrmlistBillComplementos, "Lista de facturas para complemento": sales documents
// with their invoices, opening the payment window or the history. Rules:
// PaymentHistory.h.

#include "accounts/payments/PaymentHistory.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

class Tfrmconsultabonos : public QDialog {
    Q_OBJECT
public:
    enum class Column {
        FormaPago, Estatus, Fecha, Monto, SaldoAnterior, SaldoInsoluto, Facturado, Uid, Sustituido, UuidSustituto,
        Letra, ClaveCancel, MsgCancel, Count
    };
    enum class ReturnColumn { Folio, Fecha, Hora, Linea, Cantidad, Descripcion, Unitario, Total, SaldoFavor, Count };
    explicit Tfrmconsultabonos(QWidget *parent = nullptr);

    int FID = 0;
    int FIDCliente = 0;
    qv::Currency FTotal;

    // The payment window (TfrmCredpayment) for the document: Tag, previous
    // complement, its UUID and instalment, stamped; true on OK.
    struct PaymentRequest {
        int idDoc = 0, tag = 0, idComplementoPrevio = 0, noLetraPrevio = 0;
        QString uuidPrevio;
        bool stamped = false;
    };
    std::function<bool(const PaymentRequest &)> openPayment;
    // The cancellation request of a complement with its reason dialog; true when it ended cancelled.
    std::function<bool(const qv::acct::pay::PaymentRow &)> cancelComplement;
    // The status query of a complement; true when it is cancelled.
    std::function<bool(const qv::acct::pay::PaymentRow &)> complementStatus;

    QLabel *lbFolio, *lbCliente, *lbFecha, *lbVence, *lbUID;
    QTabWidget *pcMain;
    QWidget *tsPagos, *tsDevoluciones;
    QTableView *tvPagos, *tvDevoluciones;
    QPushButton *cmdAdd, *cmdCancel, *cmdEstatus, *cmdRefresh, *cmdTimbrar, *cmdPrint, *cmdClose;

    void cmdAddClick();
    void cmdCancelClick();
    void cmdEstatusClick();
    void cmdRefreshClick();
    void cmdTimbrarClick();
    void cmdPrintClick();
    // Reloads the payments and selects `idPago` again (the first row when it is gone).
    void reload(int idPago = 0);
    const qv::acct::pay::PaymentRow *current() const;
    const std::vector<qv::acct::pay::PaymentRow> &payments() const { return m_payments->rows(); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reverse(const qv::acct::pay::PaymentRow &row);

    std::optional<qv::acct::pay::HistoryHeader> m_header;
    qv::ui::RowTableModel<qv::acct::pay::PaymentRow, Column> *m_payments;
    qv::ui::RowTableModel<qv::acct::pay::ReturnRow, ReturnColumn> *m_returns;
    bool m_shown = false;
};

class TfrmlistBillComplementos : public QDialog {
    Q_OBJECT
public:
    enum class Column {
        Identificador, Uid, Folio, Rfc, Cliente, Emision, Hora, FPago, Subtotal, Iva, Total, Pagado, Saldo, Usuario,
        Correo, TipoXml, Count
    };
    explicit TfrmlistBillComplementos(QWidget *parent = nullptr);

    // The payment window and the history for a document; set to the real windows.
    std::function<bool(int idDoc, bool stamped)> openPayment;
    std::function<void(int idDoc, bool pending)> openHistory;

    QCheckBox *chPendientes, *chDel;
    QDateEdit *dtDate1, *dtDate2;
    QPushButton *cmdFiltrar, *cmdAddPago, *cmdConsultar, *cmdClose;
    QTableView *tvDocs;

    void cmdFiltrarClick();
    void cmdAddPagoClick();
    void cmdConsultarClick();
    const std::vector<qv::acct::pay::BillDocument> &rows() const { return m_model->rows(); }
    void selectDocument(int id);

protected:
    void showEvent(QShowEvent *e) override;

private:
    const qv::acct::pay::BillDocument *current() const;
    qv::ui::RowTableModel<qv::acct::pay::BillDocument, Column> *m_model;
    bool m_shown = false;
};
