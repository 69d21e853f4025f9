/*
 * Declares three dialogs whose product keys, quantities and widgets are public members, so a
 * caller can fill them in before showing the window and read them afterwards. Their work hangs on
 * showEvent and on click handlers that are ordinary public methods and can be called directly. The
 * branch search passes a price window to a replaceable function and goes by its bool answer.
 */
#pragma once
// The sale editor's branch windows (BranchStock.h): TfrmConsultaS, "Consulta en
// sucursales"; TfrmlistpriceOnline, "Lista de precios sucursal"; TfrmShowpromocion,
// "Promociones".

#include "cashier/branchstock/BranchStock.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTableWidget;

class TfrmlistpriceOnline : public QDialog {
    Q_OBJECT
public:
    explicit TfrmlistpriceOnline(QWidget *parent = nullptr);
    int FIDProducto = 0;
    int FIDSucursal = 0;
    double FQty = 0;
    qv::Currency FPrice;
    QTableWidget *tvPrices = nullptr;
    QDoubleSpinBox *spnQty = nullptr;
    void cmdSaveClick();

protected:
    // Qt calls this again each time a hidden dialog is shown, so whatever it loads must bear being
    // loaded twice.
    void showEvent(QShowEvent *event) override;
};

class TfrmConsultaS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConsultaS(QWidget *parent = nullptr);
    QComboBox *lucbProvider = nullptr, *cbFiltro = nullptr;
    QLineEdit *edParams = nullptr;
    QLabel *lbFiltro = nullptr;
    QTableWidget *tvPrdOnline = nullptr;
    // The price window for a product; tests replace it.
    std::function<bool(TfrmlistpriceOnline &prices)> choosePrice;
    void cmdBuscarClick();
    void cmdAgregarClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::vector<QVariantMap> m_rows;
};

class TfrmShowpromocion : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowpromocion(QWidget *parent = nullptr);
    int FID = 0;
    int FTipo = 0;
    int FIDP = 0;
    QLabel *lbProducto = nullptr, *lbPrecio = nullptr;
    QDoubleSpinBox *spnQty = nullptr;
    QTableWidget *tvIDS = nullptr;
    void cmdSaveClick();
    void choosePromotion();

protected:
    void showEvent(QShowEvent *event) override;
    // Sees only the events of objects on which this dialog was installed as a filter; returning
    // true keeps an event from its target.
    bool eventFilter(QObject *watched, QEvent *event) override;
};
