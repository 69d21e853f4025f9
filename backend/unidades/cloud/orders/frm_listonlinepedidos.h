#pragma once
// Tfrmlistonlinepedidos ("Lista  de pedidos online"): the service's view of the
// online orders of a date range, with "Activar" to offer one for download again;
// TfrmlistonlinepedidosItems ("Lista de productos"): the lines of one order.

#include "cloud/orders/OnlineOrders.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

class Tfrmlistonlinepedidos : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlistonlinepedidos(QWidget *parent = nullptr);

    QDateEdit *dtIni = nullptr;
    QDateEdit *dtFin = nullptr;
    QPushButton *btnFiltrar = nullptr;
    QPushButton *btnActivar = nullptr;
    QPushButton *btnDetalle = nullptr;
    QTableView *grdPedidos = nullptr;

    void filtrar();
    void activar();
    void verDetalle();
    const std::vector<qv::cloud::OnlineOrderRow> &rows() const { return m_rows; }

private:
    void show_rows();
    std::vector<qv::cloud::OnlineOrderRow> m_rows;
    QStandardItemModel *m_model = nullptr;
};

class TfrmlistonlinepedidosItems : public QDialog {
    Q_OBJECT
public:
    explicit TfrmlistonlinepedidosItems(QWidget *parent = nullptr);
    int FID = 0;
    QTableView *grdItems = nullptr;
    QLabel *lblTotal = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
