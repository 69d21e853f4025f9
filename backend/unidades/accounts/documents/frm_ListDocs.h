#pragma once
// TfrmListDocs, "Lista de documentos": the company's sales documents and, for
// Tag 1, its electronic invoices, with filter, print, cancellation, return,
// payment, the stored account PDF and "Seleccionar" for the caller. Tag: 0
// notes and quotations not stamped, 1 every class with the invoice page, 2
// quotations, other every class. Rules: DocumentList.h.

#include "accounts/documents/DocumentList.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace qv {
class MemoryTable;
namespace products {
class CaptionedList;
}
} // namespace qv

class TfrmListDocs : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListDocs(QWidget *parent = nullptr);
    ~TfrmListDocs() override;

    int Tag = 0;
    // Filled by "Seleccionar".
    int FnTypeDocPrev = 0, FID = 0, FCID = 0, FPMT = 0, FIDStatus = 0;
    QString FNO_CUENTA;

    // The return editor; true on OK. Starts as the accounts unit's window.
    std::function<bool(QWidget *, int status, int idDoc)> editReturn;

    QTabWidget *pcDocs;
    QWidget *tsDocsIn, *tsBills, *pnSelect;
    QTableView *tvDocsConvert, *tvBillConvert;
    QLabel *lbFooter;
    QPushButton *cmdFilter, *cmdPrint, *cmdCancel, *cmdDevolucion, *cmdPagar, *cmdFolioTmp, *cmdSelect, *cmdClose,
        *cmdMax, *cmdMin;
    qv::MemoryTable *docs() const { return m_docs; }
    qv::MemoryTable *bills() const { return m_bills; }

    // consultar_documentos.
    void consultar_documentos(const qv::acct::ConvertFilter &f);
    void consultar_facturas(const qv::SqlStatement &query);
    void cmdFilterClick();
    void cmdPrintClick();
    void cmdCancelClick();
    void cmdDevolucionClick();
    void cmdPagarClick();
    void cmdSelectClick();
    void tvDocsConvertFOLIO_TMPPropertiesButtonClick();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void pageChanged(int page);
    bool onDocuments() const;
    int focusedRow(QTableView *view, qv::MemoryTable *rows) const;
    QVariant focused(const char *field) const;
    QVariant focusedBill(const char *field) const;
    void reload(QTableView *view, qv::MemoryTable *rows, const qv::SqlStatement &query, int focusId);
    void fillDocuments(const qv::SqlStatement &query);
    void updateFooter();
    void cancelDocument();
    void cancelInvoice();
    qv::acct::UserScope scope() const;

    qv::MemoryTable *m_docs, *m_bills;
    qv::products::CaptionedList *m_docsModel, *m_billsModel;
    qv::SqlStatement m_docsQuery, m_billsQuery;
    bool m_docsOpen = false, m_billsOpen = false;
};
