#pragma once
// TfrmEditorEntregaAlmacen, "Entrega  de almacen": the sale documents marked for
// a warehouse hand-over; the user loads one, picks which lines leave now and how
// much of each, and "Guardar" writes the delivery order and prints its work
// order. Accepted after a stored hand-over. Rules: WarehouseDelivery.h.

#include "accounts/warehouse/WarehouseDelivery.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

class TfrmEditorEntregaAlmacen : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorEntregaAlmacen(QWidget *parent = nullptr);

    int FID_DOC = 0;
    int FID_CLIENT = 0;
    bool FBEntregado = false; // the document's B_DESCONTADO
    int FIDEntrega = 0;       // the order written by the last "Guardar"

    enum class PendingColumn { Folio, Cliente, Fecha, Count };
    enum class LineColumn { Seleccionar, Codigo, Descripcion, Unidad, Vendido, Entregado, Entregar, Count };
    using PendingModel = qv::ui::RowTableModel<qv::acct::warehouse::PendingDocument, PendingColumn>;
    class LineModel;

    QTableView *tvPendiente, *tvLineas;
    QLabel *lbFolio, *lbCliente;
    QDateEdit *dtEntrega;
    QCheckBox *chTransporte, *chSeleccionar;
    QComboBox *lucbChofer, *lucbCamion;
    QPushButton *cmdEntregar, *cmdEliminar, *cmdGuardar, *cmdCancelar;

    void cmdEntregarClick();
    void cmdEliminarClick();
    void chSeleccionarClick();
    void chTransporteClick();
    void cmdGuardarClick();
    // "# a entregar" and "Seleccionar" of one line, as the grid edits them.
    bool editLine(int row, bool procesar, double qtySalida);
    int lineCount() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void openPending();
    void reloadLines(int row = 0);
    bool editLineAt(qv::acct::warehouse::OrderLine &l, bool procesar, double qtySalida);
    PendingModel *m_pending;
    LineModel *m_lines;
    bool m_shown = false;
};
