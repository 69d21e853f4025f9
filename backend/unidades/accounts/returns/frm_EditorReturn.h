#pragma once
// TfrmEditorReturn, "Editor de  devoluciones": the lines of one sale moved,
// whole or in part, to the returned list, a note, and the save. The caller sets
// FID and FStatus, runs it and on Accepted refreshes its list; it empties
// `parts` and `in_items` afterwards. Rules: ReturnLines.h, the save: ReturnSave.h.

#include "accounts/returns/ReturnLines.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;

class TfrmEditorReturn : public QDialog {
    Q_OBJECT
public:
    enum class SaleColumn { Codigo, Descripcion, Unidad, Activos, Devuelto, Total, SaldoFavor, Precio, Iva, Importe,
                            Activo, Count };
    enum class ReturnColumn { Codigo, Descripcion, Unidad, Cantidad, Precio, Iva, Total, Inventario, Count };
    using SaleModel = qv::ui::RowTableModel<qv::acct::SaleLine, SaleColumn>;
    using ReturnModel = qv::ui::RowTableModel<qv::acct::ReturnedRow, ReturnColumn>;

    explicit TfrmEditorReturn(QWidget *parent = nullptr);

    int FID = 0;
    int FStatus = 0;
    int FIDCliente = 0;
    qv::Currency FMainSaldo, FMainPayment;
    qv::acct::SaleTotals venta;
    qv::acct::ReturnTotals devolucion;
    int FIDReturn = 0; // the return document written by the last save

    // The credit-note editor after a cash return of a stamped sale: Tag 1,
    // FIDR, FIDCliente, FMonto, FTipo 0.
    std::function<bool(QWidget *, int idReturn, int idClient, qv::Currency amount)> openCreditNote;

    QLabel *lbFolio, *lbFecha, *lbHora, *lbDbUUID, *lbCliente, *lbTotales;
    QTableView *tvParts, *tvReturn;
    QPushButton *cmdSelect, *cmdSelectall, *cmdDelete, *cmdDeleteall, *cmdOk, *cmdCancel;
    QPlainTextEdit *edNotas;
    SaleModel *saleModel() const { return m_sale; }
    ReturnModel *returnModel() const { return m_return; }

    void cmdSelectClick();
    void cmdSelectallClick();
    void cmdDeleteClick();
    void cmdDeleteallClick();
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reload();
    const qv::acct::SaleLine *currentLine() const;
    const qv::acct::ReturnedRow *currentReturned() const;
    bool askQuantity(int tag, const QString &desc, const QString &unit, double limit, bool stockEnabled,
                     bool stockChecked, double &n, bool &toStock);
    void calcular();

    SaleModel *m_sale;
    ReturnModel *m_return;
    qv::acct::ReturnSale m_header;
    bool m_stamped = false;
    bool m_shown = false;
};
