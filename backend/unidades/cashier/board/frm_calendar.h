#pragma once
// Tfrmcalendar, "Selector de fechas": the orders board. Tag 0: promised dates
// as cards, the orders of a range and the focused order's lines moved through
// their kitchen states, finished and labelled, and the range printed grouped
// by product (1035) or client (1036). Tag 100: one order's lines checked
// against stock, added and removed. Tag 200: its lines to buy adjusted.
// Rules: cashier/board/Board.h.

#include "cashier/board/Board.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QLabel;
class QListView;
class QPushButton;
class QStringListModel;
class QTableView;

class Tfrmcalendar : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmcalendar(QWidget *parent = nullptr);
    ~Tfrmcalendar() override;

    enum class OrderColumn { Folio, Nombre, Fecha, FEntrega, HEntrega, Pagado, Finalizado, Estatus, Count };
    using OrderModel = qv::ui::RowTableModel<qv::board::BoardOrder, OrderColumn>;
    enum class LineColumn { No, Estatus, Cantidad, Producto, Existencia, Comprar, Count };
    using LineModel = qv::ui::RowTableModel<qv::board::BoardLine, LineColumn>;

    int Tag = 0;
    int FID = 0;
    QDate FDate1, FDate2;
    int FIDPedido = 0;

    QLabel *lbEmpresa = nullptr;
    QStringListModel *sqlFechas = nullptr;
    QListView *tvFechas = nullptr;
    OrderModel *qryPedidosTmp = nullptr;
    QTableView *tvTkTmp = nullptr;
    LineModel *qryTicketsItems = nullptr;
    QTableView *tvPartsSt = nullptr;
    QDateEdit *dtFecha1 = nullptr, *dtFecha2 = nullptr;
    QWidget *pnOrders = nullptr, *pnButtons = nullptr;
    QPushButton *cmdEstatus = nullptr, *cmdFinalizar = nullptr, *cmdProducto = nullptr, *cmdClientes = nullptr,
                *cmdFiltrar = nullptr;
    QPushButton *cmdCotejar = nullptr, *cmdDisponibles = nullptr, *cmdAgregar = nullptr, *cmdEliminar = nullptr,
                *cmdAjustar = nullptr, *cmdCerrar = nullptr;

    // The windows the board opens; the program's unless a caller sets its own.
    // The kitchen-state picker: true with the state and "apply to all".
    std::function<bool(int &state, bool &all)> pickKitchenState;
    std::function<void(int idEspera)> openLabels;
    // The product picker with its quantity: true with both.
    std::function<bool(int &product, double &qty)> pickProduct;

    void openOrders();
    void openLines(int focusSeq = 0);
    void orderFocused();
    void cmdEstatusClick();
    void cmdFinalizarClick();
    void printGroup(int report);
    void cmdCotejarClick();
    void cmdDisponiblesClick();
    void cmdAgregarClick();
    void cmdEliminarClick();
    void cmdAjustarClick();
    int focusedSeq() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void saveLayout();
    void chooseDate(const QModelIndex &index);
    std::vector<QDate> m_dates;
    bool m_shown = false;
};

namespace qv::board::ui {
// The board in mode `tag` for order `id` (modes 100 and 200), shown modally.
void openOrderCalendar(QWidget *parent, int tag, int id);
} // namespace qv::board::ui
