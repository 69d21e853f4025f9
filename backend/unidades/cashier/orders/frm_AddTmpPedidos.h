#pragma once
// TfrmAddTmpPedidos, "Captura de pedidos": products searched on the left,
// the order's lines in the working copy on the right, the client, and
// "Guardar" writing the order as a new parked record with its ticket.
// Rules: cashier/orders/OrderCapture.h.

#include "cashier/orders/OrderCapture.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qv {
struct ParkDetails;
}

class TfrmAddTmpPedidos : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddTmpPedidos(QWidget *parent = nullptr);
    ~TfrmAddTmpPedidos() override;

    enum class ProductColumn { Existencia, Descripcion, Categoria, Count };
    using ProductModel = qv::ui::RowTableModel<qv::orders::OrderProduct, ProductColumn>;
    enum class LineColumn { Cantidad, Descripcion, Unitario, Total, Count };
    using LineModel = qv::ui::RowTableModel<qv::orders::CaptureLine, LineColumn>;

    int FIDCliente = 0;
    bool FMultiImpuesto = false;

    QWidget *Panel2 = nullptr;
    QLineEdit *edSearch = nullptr;
    QTableView *tvSearchprod = nullptr;
    ProductModel *sqlProductos = nullptr;
    QPushButton *spnBusqueda = nullptr, *cmdClear = nullptr, *cmdRefreshS = nullptr, *cmdProcesarS = nullptr;
    QPushButton *cmdCliente = nullptr;
    QLabel *lbCliente = nullptr;
    QTableView *tvPartespd = nullptr;
    LineModel *sqlParts = nullptr;
    QAction *Modificar1 = nullptr;
    QPushButton *cmdinc = nullptr, *cmdDec = nullptr;
    QLineEdit *edTotal = nullptr;
    QPushButton *cmdDelete = nullptr, *cmdConcept = nullptr, *cmdOk = nullptr, *cmdCancel = nullptr;

    // The dialogs the capture opens; the program's windows unless a caller
    // sets its own. Each answers false when cancelled.
    std::function<bool(double &qty, bool weighed, QString &notes, bool edit)> askQuantity;
    std::function<bool(qv::ParkDetails &details)> askDetails;
    std::function<bool(double qty, qv::Currency unit, qv::Currency total, qv::Currency &newUnit)> askLineTotal;

    void selectCliente(int id);
    void spnBusquedaClick();
    void cmdProcesarSClick();
    void lineDoubleClicked();
    void cmdStep(int delta);
    void cmdConceptClick();
    void Modificar1Click();
    void cmdDeleteClick();
    void cmdClienteClick();
    void cmdOkClick();
    // The lines and total read again.
    void refreshLines(int focusSeq = 0);
    int focusedSeq() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_shown = false;
};

namespace qv::orders::ui {
// The capture shown modally (the main window and the online-orders screen).
void openOrderCapture(QWidget *parent);
} // namespace qv::orders::ui
