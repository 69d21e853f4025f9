#pragma once
// TfrmAreaEntrega, "Área de entrega": the delivery orders written, filtered by
// TfrmFilterentregaout; reprints an order's work order and opens the delivery
// window. Rules: WarehouseDelivery.h.

#include "accounts/warehouse/WarehouseDelivery.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QTableView;

class TfrmAreaEntrega : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAreaEntrega(QWidget *parent = nullptr);

    enum class Column { Folio, Cliente, Direccion, Fecha, Hora, FechaPago, Chofer, Placa, Anio, Marca, Modelo, Empleado,
                        FolioNota, FechaNota, HoraNota, Count };
    using Model = qv::ui::RowTableModel<qv::acct::warehouse::DeliveryOrder, Column>;

    // The filter dialog: true with the filter accepted.
    std::function<bool(qv::acct::warehouse::AreaFilter &)> askFilter;

    QTableView *tvEntregas;
    QPushButton *cmdCapturar, *cmdFiltrar, *cmdCatalogos, *cmdImprimir, *cmdCerrar;

    void cmdCapturarClick();
    void cmdFiltrarClick();
    void cmdCatalogosClick();
    void cmdImprimirClick();
    const Model &model() const { return *m_model; }
    void reload();

protected:
    void showEvent(QShowEvent *e) override;

private:
    Model *m_model;
    qv::acct::warehouse::AreaFilter m_filter;
    bool m_shown = false;
};

// TfrmFilterentregaout, "Filtrar ": dates and a client for the delivery area.
class TfrmFilterentregaout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFilterentregaout(QWidget *parent = nullptr);

    int FIDC = 0;
    QString FstrName;
    // The client picker: true with the chosen client.
    std::function<bool(int &, QString &)> pickClient;

    QCheckBox *chDate, *chClient;
    QDateEdit *dtInicial, *dtFinal;
    QPushButton *cmdClient, *cmdAceptar, *cmdCancelar;

    void chDateClick();
    void chClientClick();
    void cmdClientClick();
    void cmdAceptarClick();
    qv::acct::warehouse::AreaFilter filter() const;

protected:
    void showEvent(QShowEvent *e) override;
};
