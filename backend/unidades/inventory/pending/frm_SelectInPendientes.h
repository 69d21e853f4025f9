#pragma once
// TfrmSelectInPendientes, "Entradas pendientes": for product FIDProd, what each
// supplier still has to deliver; the caller wants FQty. On OK FIDProv is the
// chosen supplier, FQty what can be taken and FQtyInv that supplier's pending
// quantity.

#include "core/ui/RowTableModel.h"
#include "inventory/pending/PendingEntries.h"

#include <QDialog>

class QPushButton;
class QTableView;

class TfrmSelectInPendientes : public QDialog
{
public:
    explicit TfrmSelectInPendientes(QWidget *parent = nullptr);

    int FIDProd = 0;
    double FQty = 0;
    int FIDProv = 0;
    double FQtyInv = 0;

    enum class Column { Proveedor, Producto, Cantidad, Count };
    using Model = qv::ui::RowTableModel<qv::inventory::PendingSupply, Column>;

    QTableView *tvProductos;
    QPushButton *cmdAceptar, *cmdCancelar;
    Model *sqlProductos;

    void cmdAceptarClick();

protected:
    void showEvent(QShowEvent *e) override;
};
