#pragma once
// TfrmListaEspera, "Lista de espera" (heading "Lista de registros."): the parked
// records of all users and kinds, for three callers told apart by Tag
// (qv::waiting::Caller):
// - 1000, "Pedidos finalizados": the finished records, printed, charged or deleted.
// - 5000, the cashier: one record picked by the list or by its scanned ticket
//   code; FID on OK.
// - 0, the sales document editor: a new record (FTipo 0) or the sale applied
//   onto the chosen one (FTipo 1, with FID, FName and FdtEntrega).
// Rules: cashier/waiting/WaitingList.h.

#include "cashier/waiting/WaitingList.h"
#include "core/ui/RowTableModel.h"

#include "sales/seams/SalesSeams.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QWidget;

class TfrmListaEspera : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListaEspera(QWidget *parent = nullptr);

    enum class Column { Folio, Cliente, Fecha, Usuario, Pagado, Count };
    using Model = qv::ui::RowTableModel<qv::waiting::Row, Column>;

    int Tag = 0;
    int FID = 0;
    int FTipo = 0;
    QString FName;
    QDate FdtEntrega;

    QLineEdit *edFind = nullptr; // the find panel
    QTableView *tvTickets = nullptr;
    Model *qryTickets = nullptr;
    QSortFilterProxyModel *found = nullptr;
    QWidget *pnBottom = nullptr;
    QLineEdit *edCodebar = nullptr;
    QPushButton *cxButton1 = nullptr; // "Nuevo registro"
    QPushButton *cxButton2 = nullptr; // "Aplicar sobre registro" / "Seleccionar pedido"
    QPushButton *cmdPrint = nullptr, *cmdCobrar = nullptr, *cmdCancelar = nullptr, *cmdClose = nullptr;

    void chooseClick();
    void newClick();
    void scan();
    void printClick();
    void chargeClick();
    void deleteClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    // The focused row; nullopt when the list is empty.
    std::optional<qv::waiting::Row> current() const;
    void focusId(int id);
    bool m_shown = false;
};

namespace qv::waiting {
// SalesSeams::pickWaitingRecord: the list with Tag 0.
bool pickWaitingRecord(QWidget *parent, WaitingChoice &choice);
// The list with Tag 1000 ("Pedidos finalizados").
void showFinished(QWidget *parent);
// The list with Tag 5000: the chosen record, 0 when cancelled.
int pickForCashier(QWidget *parent);
} // namespace qv::waiting
