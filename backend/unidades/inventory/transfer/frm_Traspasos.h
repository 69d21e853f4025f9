#pragma once
// TfrmTraspasos, "Traspasos": the transfers other branches sent this branch
// through the cloud (operation 14); the chosen one's id and origin branch go
// back in FID and FIDSucursal. TfrmEditorbienXML, "Cargar xml": how the lines of
// a transfer file or a supplier's CFDI find their products.

#include "core/ui/RowTableModel.h"
#include "inventory/transfer/CloudTransfers.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTableView;

class TfrmTraspasos : public QDialog {
public:
    enum class Column { Folio, Fecha, Tipo, Notas, SucursalOrigen, SucursalDestino, Count };
    using Model = qv::ui::RowTableModel<qv::inventory::WaitingTransfer, Column>;
    explicit TfrmTraspasos(QWidget *parent = nullptr);

    int FID = 0, FIDSucursal = 0;
    QTableView *tvTraspasos;
    QPushButton *cmdOk, *cmdCancelar;
    Model *model() const { return m_model; }
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    Model *m_model;
};

class TfrmEditorbienXML : public QDialog {
public:
    explicit TfrmEditorbienXML(QWidget *parent = nullptr);
    QRadioButton *rgOption[4];
    QCheckBox *chTraspaso;
    QPushButton *cmdOk, *cmdCancelar;
    // The chosen match key, 0-3.
    int option() const;
};
