#pragma once
// TfrmEditorEntradapendiente, "Editor de entradas pendientes": receives goods
// of entry FIDIn that arrive after it was captured. Only lines marked
// "Seleccionar" are received, each with its "Entrada" quantity (1 up to what
// is pending). On OK the caller reopens its lists and reloads its products.

#include "core/ui/RowTableModel.h"
#include "inventory/pending/PendingEntries.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

class TfrmEditorEntradapendiente : public QDialog
{
public:
    explicit TfrmEditorEntradapendiente(QWidget *parent = nullptr);

    int FIDIn = 0;

    enum class Column { Seleccionar, Entrada, Descripcion, Count };
    using Model = qv::ui::RowTableModel<qv::inventory::PendingLine, Column>;

    QLabel *lbProveedor, *lbFecha, *lbFactura;
    QCheckBox *chTodos;
    QTableView *tvInfo;
    QPushButton *cmdOk, *cmdCancelar;
    Model *memInfo;

    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;
};
