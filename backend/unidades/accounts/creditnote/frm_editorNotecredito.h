#pragma once
// TfrmeditorNotecredito, "Generar nota de crédito": an electronic credit note
// (CFDI "E") for a client, optionally related to stamped invoices or payment
// complements. The caller sets Tag (1: one concept for FMonto), FIDR, FIDCliente,
// FMonto, FTipo, FUUID and FstrIDS, and reads Accepted when a credit note was
// stamped and stored. Rules: CreditNote.h.

#include "accounts/creditnote/CreditNote.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

class TfrmeditorNotecredito : public QDialog {
    Q_OBJECT
public:
    enum class UuidColumn { Uuid, TipoDocumento, Count };
    enum class ConceptColumn { Cantidad, Codigo, Unidad, Descripcion, SubTotal, Iva, Total, Count };
    using UuidModel = qv::ui::RowTableModel<qv::acct::RelatedUuid, UuidColumn>;
    using ConceptModel = qv::ui::RowTableModel<qv::acct::ConceptRow, ConceptColumn>;

    explicit TfrmeditorNotecredito(QWidget *parent = nullptr);

    int Tag = 0;
    int FIDR = 0;
    int FTipo = 0;
    int FIDCliente = 0;
    qv::Currency FMonto;
    QString FUUID;
    QString FstrIDS;
    bool FBInsertSaldos = false;
    bool FMultiImpuesto = false;

    QPushButton *tbClients;
    QLabel *lbCliente, *lbTax, *lbTotales;
    QComboBox *lucbMetodopago, *lucbPmtMtd, *lucbUsoCfdi, *lucbRelacion, *lucbTax;
    QTableView *tvUuid, *tvNC;
    QPushButton *cmdAdd, *cmdConcept, *cmdAddProd, *cmdEdititems, *cmDeleteitems, *cmdPrevio, *cmdOk, *cmdCancel;
    UuidModel *uuidModel() const { return m_uuids; }
    ConceptModel *conceptModel() const { return m_concepts; }
    // The stamped note of the last confirmation (stored or waiting to be stored again).
    const qv::acct::StampedNote &stamped() const { return m_stamped; }

    void tbClientsClick();
    void cmdAddClick();
    void cmdConceptClick();
    void cmdAddProdClick();
    void cmdEdititemsClick();
    void cmDeleteitemsClick();
    void tvNCCellDblClick();
    void cmdPrevioClick();
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void lucbMetodopagoPropertiesEditValueChanged();
    void lucbTaxPropertiesEditValueChanged();
    void mostrar_cliente(int id);
    void reloadConcepts();
    bool request(qv::acct::CreditNoteRequest &r);
    bool confirmUnrelated();

    UuidModel *m_uuids;
    ConceptModel *m_concepts;
    qv::acct::StampedNote m_stamped;
    qv::ReadCheck m_read; // the source documents as the window opened on them
    bool m_shown = false;
};
