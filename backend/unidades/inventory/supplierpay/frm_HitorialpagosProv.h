#pragma once
// TfrmHitorialpagosProv, "Historial pagos": the payments of one entry (FID) and
// "Cancelar" for the focused one. The caller refreshes its list afterwards.

#include "core/ui/RowTableModel.h"
#include "inventory/supplierpay/SupplierPayments.h"

#include <QDialog>

class QPushButton;
class QTableView;

class TfrmHitorialpagosProv : public QDialog
{
public:
    explicit TfrmHitorialpagosProv(QWidget *parent = nullptr);

    int FID = 0;

    enum class Column { Fecha, Hora, Monto, FormaPago, Usuario, Cancelado, Count };
    using Model = qv::ui::RowTableModel<qv::inventory::SupplierPaymentRow, Column>;

    QTableView *tvCreditos;
    QPushButton *cmdCancelar, *cmdCerrar;
    Model *sqlCreditos;

    void cmdCancelarClick();
    void reload(int focusId = 0);

protected:
    void showEvent(QShowEvent *e) override;
};
