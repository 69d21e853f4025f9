#pragma once
// TfrmAdminProductosRelacion, "Relacionar productos con el cliente seleccionado":
// the client's products at agreed prices and suggested quantities. The caller
// sets FIDCliente and FStrCliente and shows it; "Guardar" stores the whole list
// in one transaction and closes with OK. Rules: AgreedProducts.h.

#include "accounts/clients/AgreedProducts.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

class TfrmAdminProductosRelacion : public QDialog {
    Q_OBJECT
public:
    enum class Column { Producto, Costo, Activar, Seq, Cantidad, Precio, Unidad, Count };
    using Model = qv::ui::RowTableModel<qv::acct::AgreedProduct, Column>;

    explicit TfrmAdminProductosRelacion(QWidget *parent = nullptr);

    int FIDCliente = 0;
    QString FStrCliente;

    // The product picker (TfrmSelectProductEx2, Tag 100, quantity 1): true
    // with the product and its description. Starts as that picker.
    std::function<bool(int &product, QString &desc)> pickProduct;

    QLabel *lbCliente;
    QCheckBox *chSelectAll;
    QPushButton *cmdAgregar, *cmdEliminar, *cmdGuardar, *cmdCancelar;
    QTableView *tvProductos;

    void load_data();
    void edit_data();
    void cmdAgregarClick();
    void cmdEliminarClick();
    void cmdGuardarClick();
    Model *model() const { return m_model; }
    bool editing() const { return m_editing; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    Model *m_model;
    qv::ReadCheck m_loaded; // the client's stored rows as loaded
    QHash<int, QString> m_units;
    bool m_editing = false;
};
