#pragma once
// TfrmImagenes "Lista de imagenes", TfrmadminEdditTotal "Editar" and
// TfrmselectmecanicoAuto "Selector de mecanicosy vehículos ".
// Rules: cashier/linedialogs/LineDialogs.h.

#include "cashier/linedialogs/LineDialogs.h"
#include "core/money/Currency.h"
#include "sales/checkout/Finish.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmImagenes : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImagenes(QWidget *parent = nullptr);
    int Tag = 0; // 1: pictures may be added and deleted
    int FID = 0;
    bool fBcliente = false;
    QLabel *lbName = nullptr;
    QLabel *imgView = nullptr;
    QLabel *lbPosicion = nullptr;
    QPushButton *cmdAnterior = nullptr, *cmdSiguiente = nullptr, *cmdAgregar = nullptr, *cmdEliminar = nullptr,
                *cmdCerrar = nullptr;

    void reload();
    void cmdAgregarClick();
    void cmdEliminarClick();
    int current() const { return m_current; }
    const std::vector<qv::linedialogs::Picture> &shown() const { return m_pictures; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCurrent();
    std::vector<qv::linedialogs::Picture> m_pictures;
    int m_current = -1;
};

class TfrmadminEdditTotal : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmadminEdditTotal(QWidget *parent = nullptr);
    int FID = 0;
    double FQty = 0;
    double FcTotal = 0, FcUnitario = 0;
    QLabel *lbQty = nullptr;
    QLineEdit *edTotal = nullptr, *edUnitario = nullptr;
    QPushButton *cmdAplicar = nullptr, *cmdGuardar = nullptr, *cmdCancelar = nullptr;

    void cmdAplicarClick();
    void cmdGuardarClick();

protected:
    void showEvent(QShowEvent *event) override;
};

class TfrmselectmecanicoAuto : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmselectmecanicoAuto(QWidget *parent = nullptr);
    int FCID = 0;
    int FIDServicio = 0, FIDVehiculo = 0;
    QComboBox *lucbOrder = nullptr, *lucbVehiculo = nullptr, *lucbMecanico = nullptr;
    QLabel *lbOrder = nullptr;
    QLabel *lbMarca = nullptr, *lbmodelo = nullptr, *lbColor = nullptr, *lbYear = nullptr, *lbPlaca = nullptr,
           *lbSerie = nullptr;
    QCheckBox *chSalida = nullptr;
    QPushButton *cmdAddMecanico = nullptr, *cmdAplicar = nullptr, *cmdOmitir = nullptr, *cmdCancelar = nullptr;

    // The chosen mechanic's id, 0 when none.
    int mecanico() const;
    void addMechanic();
    void cmdAplicarClick();
    void cmdOmitirClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void orderChosen(int index);
    void vehicleChosen(int index);
    std::vector<qv::linedialogs::ServiceOrder> m_orders;
    std::vector<qv::linedialogs::Vehicle> m_vehicles;
};

namespace qv::linedialogs::ui {
// SalesSeams::showImages: the pictures of a product, for consultation.
bool showProductImages(QWidget *parent, int productId, const QString &title);
// SalesSeams::editLineTotal: the total editor of a line; true on OK with the new unit price.
bool editLineTotal(QWidget *parent, double qty, Currency unit, Currency total, Currency &newUnit);
// CheckoutSeams::workshop: the service order or vehicle and the mechanic of a sale.
checkout::DialogAnswer askWorkshopData(QWidget *parent, int client, checkout::WorkshopChoice &choice);
} // namespace qv::linedialogs::ui
