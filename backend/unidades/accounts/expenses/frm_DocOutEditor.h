#pragma once
// TfrmDocOutEditor, "Nuevo documento de egreso": a new expense document (Tag 0)
// or a change of FIDOUT (Tag 1), its lines edited in the terminal's pmt_dtl
// through TfrmPmtDtlEditor. Accepted after a stored save, whose receipt (1043)
// is then shown. Rules: ExpenseDocument.h.

#include "accounts/expenses/ExpenseDocument.h"
#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

class TfrmDocOutEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDocOutEditor(QWidget *parent = nullptr);

    int Tag = 0;
    int FIDOUT = 0;
    int FProvID = 0;
    QString FBillNo, FNotes;
    qv::Currency FAmntSub, FAmntTax, FAmntTaxEx, FAmntTotal;
    int FStatus = 1;
    int FPmtMtd = -1;

    // The detail dialog over one line (Tag 0 new, 1 edit): true when accepted.
    std::function<bool(qv::acct::expenses::ExpenseLine &, int tag)> editDetail;

    enum class Column { Tipo, Monto, Notas, Count };
    using Model = qv::ui::RowTableModel<qv::acct::expenses::ExpenseLine, Column>;

    QComboBox *lucbProveedor, *cbTipo, *lucbTipoPago;
    QLineEdit *edFolio;
    QDateEdit *dtPago;
    QLabel *lbTotal;
    QPlainTextEdit *edNotas;
    QTableView *tvDetalle;
    QPushButton *cmdAdd, *cmdEdit, *cmdDelete, *cmdProveedores, *cmdCatalogos, *cmdOk, *cmdCancel;

    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();
    void cmdProveedoresClick();
    void cmdCatalogosClick();
    void cmdOkClick();
    const Model &model() const { return *m_model; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool paymentFormChosen();
    // The line to edit or delete, -1 (the reason shown) when there is none.
    int lineToChange();
    void loadSuppliers();
    void suma_total();
    Model *m_model;
    std::vector<qv::acct::expenses::Choice> m_kinds;
    qv::ReadCheck m_loaded; // the stored document as it was loaded, for the change's check
    bool m_shown = false;
};

// TfrmPmtDtlEditor, "Editor de detalle de pagos": one line's amount, expense kind and notes.
class TfrmPmtDtlEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPmtDtlEditor(QWidget *parent = nullptr);

    int Tag = 0;
    qv::Currency FAmnt;

    QLineEdit *edMonto;
    QComboBox *lucbTipoGasto;
    QPlainTextEdit *edNotas;
    QPushButton *cmdOk, *cmdCancel;

    // The row the boxes show on opening and hold after OK.
    void setLine(const qv::acct::expenses::ExpenseLine &l);
    qv::acct::expenses::ExpenseLine line() const;
    void cmdOkClick();

private:
    qv::acct::expenses::ExpenseLine m_line;
};
