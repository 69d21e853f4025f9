#pragma once
// Tfrmpagoslote, "Filtro de pagos": several open documents of one client settled
// with a single payment each under one global payment, optionally with one
// payment complement for all the ticked invoices ("Facturar monto").
// TfrmAddpaymentFacturaToNotas, "Saldar varias notas": an invoice of several notes
// paid as a whole with one complement. Rules: BatchPayments.h, InvoiceNotes.h.

#include "accounts/payments/BatchPayments.h"
#include "accounts/payments/CreditPayment.h"
#include "accounts/payments/InvoiceNotes.h"
#include "accounts/payments/ui/PaymentWidgets.h"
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
class QTableView;
class QTimeEdit;

class Tfrmpagoslote : public QDialog {
    Q_OBJECT
public:
    enum class Column { Seleccionar, Folio, Total, Pagado, Saldo, Count };
    explicit Tfrmpagoslote(QWidget *parent = nullptr);

    int FIDCliente = 0;
    int FIDSustituido = 0;
    QString FstrName;

    // The client picker (TfrmClientAdmin, Tag 3) and the replaced UUID (TfrmAdduuid).
    std::function<bool(int &id, QString &name)> pickClient;
    std::function<bool(QString &uuid)> pickUuid;

    QPushButton *lbCliente, *cmdFactura, *cmdOk, *cmdCancel;
    QCheckBox *chSelectAll, *chFacturar, *chSustituir;
    QLineEdit *edUUID;
    QComboBox *lucbFormaPago;
    QDateEdit *dtFecha;
    QTimeEdit *tmHora;
    QLabel *lbTotal;
    QTableView *tvDocs, *tvImpuestos;

    void lbClienteClick();
    void chSelectAllClick();
    void chFacturarClick();
    void cmdFacturaClick();
    void cmdOkClick();
    // Ticks or unticks a row as the grid's check box does.
    void setTicked(int row, bool on);
    // Loads the documents of `client` (after the picker or from a caller).
    void loadClient(int client, const QString &name);
    const std::vector<qv::acct::pay::OpenDocument> &rows() const { return m_model->rows(); }
    qv::Currency total() const { return m_total; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void totals();
    void showTaxes();
    std::vector<qv::acct::pay::Tender> m_tenders;
    qv::ui::RowTableModel<qv::acct::pay::OpenDocument, Column> *m_model;
    qv::acct::pay::ui::TaxModel *m_taxes;
    qv::Currency m_total;
    bool m_shown = false;
};

class TfrmAddpaymentFacturaToNotas : public QDialog {
    Q_OBJECT
public:
    enum class Column { Seleccionar, Folio, Total, Pagado, Saldo, Count };
    explicit TfrmAddpaymentFacturaToNotas(QWidget *parent = nullptr);

    int FIDBILL = 0;
    QString FFileXML;
    int FIDCliente = 0;
    QString FMetodoPago;
    double FTotalFactura = 0, FcBaseTotal = 0, FcBasetax = 0;
    // The split of the last "Aplicar" or "Previo".
    std::vector<qv::acct::pay::NoteShare> fstrfolio;
    // The id of the document to focus afterwards.
    int FIDFocus = 0;

    QSpinBox *spnLetra, *spnFolio;
    QDoubleSpinBox *edSaldoA, *edMonto, *edTotal;
    QLineEdit *eduuid;
    QCheckBox *chModificar;
    QComboBox *lucbFormaPago;
    QDateEdit *dtFecha;
    QTimeEdit *tmHora;
    QTableView *tvNotas;
    QPushButton *cmdAplicar, *cmdPrevio, *cmdCancel;

    void cmdAplicarClick();
    void cmdPrevioClick();
    void recalcular_pagar();

protected:
    void showEvent(QShowEvent *e) override;

private:
    qv::Currency amount() const;
    qv::acct::pay::InvoiceNotesInput input() const;
    std::optional<qv::acct::pay::InvoiceOfNotes> m_invoice;
    std::vector<qv::acct::pay::Tender> m_tenders;
    qv::ui::RowTableModel<qv::acct::pay::OpenDocument, Column> *m_model;
    bool m_shown = false;
};
