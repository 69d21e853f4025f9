#pragma once
// TfrmdocEgresosrelacionados, "Documentos de egreso relacionados": the live
// credit notes related to one stamped invoice (FTipo 0) or payment complement
// (FTipo 1) FID, whose cancellation or its status can be asked from here.
// Rules: RelatedEgress.h.

#include "accounts/documents/RelatedEgress.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTableView;

class TfrmdocEgresosrelacionados : public QDialog {
    Q_OBJECT
public:
    enum class Column { Folio, Uuid, Total, Rfc, Correo, Estatus, Count };
    using Model = qv::ui::RowTableModel<qv::acct::RelatedEgressRow, Column>;

    explicit TfrmdocEgresosrelacionados(QWidget *parent = nullptr);

    int FTipo = 0;
    int FID = 0;

    // The cancellation request and the status query of a credit note (kind 0);
    // true when it ended cancelled. They start as the invoicing unit's calls.
    std::function<bool(QWidget *, const qv::acct::RelatedEgressRow &)> cancelarFactura;
    std::function<bool(const qv::acct::RelatedEgressRow &)> consultarEstatus;
    // The release of the documents pointing to a cancelled credit note.
    std::function<void(QWidget *, int idBill)> liberarNotas;

    QTableView *tvNoteCredito;
    QPushButton *cmdCancelBill, *cmdStatusCancel, *cmdClose;
    Model *model() const { return m_model; }

    void cmdCancelBillClick();
    void cmdStatusCancelClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reopen(int focusId);
    void run(const std::function<bool(const qv::acct::RelatedEgressRow &)> &call);

    Model *m_model;
};
