#pragma once
// The dialogs on one line of an order being prepared: TfrmasistenteInstalacion
// "Asistente de instalación" (the stock assistant), Tfrmajustarcompra "Ajuste"
// (the purchase adjustment) and TfrmAddSustitucionPedido "Módulo de
// sustitución". Rules: cashier/orders/OrderStock.h.

#include "cashier/orders/OrderStock.h"

#include <QDialog>
#include <functional>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

class TfrmasistenteInstalacion : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmasistenteInstalacion(QWidget *parent = nullptr);
    int FIDTmp = 0, FIDProducto = 0, FnSeq = 0;
    double FnQty = 0, FnQtyTmp = 0;
    qv::orders::StockCheck check;
    QLabel *lbProducto = nullptr, *lbSistema = nullptr, *lbPedido = nullptr;
    QLabel *pnNotificacion = nullptr;
    QDoubleSpinBox *spncompra = nullptr;
    QPushButton *cmdCompleto = nullptr, *cmdComprar = nullptr, *cmdAjustar = nullptr, *cmdCancelar = nullptr;

    void cmdCompletoClick();
    void cmdComprarClick();
    void cmdAjustarClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<qv::orders::OrderLine> m_line;
};

class Tfrmajustarcompra : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmajustarcompra(QWidget *parent = nullptr);
    int FIDPedido = 0, FnSeq = 0, FIDProducto = 0;
    double FQtyOriginal = 0, FQtyInventario = 0, FQtyCompra = 0;
    QString FstrProducto;
    QLabel *lbOriginal = nullptr, *lbInventario = nullptr, *lbCompra = nullptr;
    QDoubleSpinBox *spnComprado = nullptr;
    QPushButton *cmdAjustar = nullptr, *cmdAjustarComprar = nullptr, *cmdCompleto = nullptr, *cmdCancelar = nullptr;
    // The substitution dialog for the line; its program window unless set.
    std::function<void(double keep, double shortfall)> substitute;

    void enableButtons();
    void cmdAjustarClick();
    void cmdCompletoClick();
    void cmdAjustarComprarClick();

protected:
    void showEvent(QShowEvent *event) override;
};

class TfrmAddSustitucionPedido : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddSustitucionPedido(QWidget *parent = nullptr);
    int FIDEspera = 0, FSeq = 0, FIDProducto = 0;
    double FQtySumaInvCom = 0, FQtyNoCubiertos = 0;
    QLabel *lbProducto = nullptr, *lbProductoNew = nullptr;
    QDoubleSpinBox *spnQty = nullptr;
    QPushButton *cmdSeleccionar = nullptr, *cmdGuardar = nullptr, *cmdCancelar = nullptr;
    // The product picker (pick only): true with the product and its description.
    std::function<bool(int &product, QString &desc)> pickProduct;

    void cmdSeleccionarClick();
    void cmdGuardarClick();

protected:
    void showEvent(QShowEvent *event) override;
};
