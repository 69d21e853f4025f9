#pragma once
// TfrmSelectAsoc, "Lista de asociación": a product picked through its vehicle
// associations (Associations.h), with its picture and prices beside the grid.

#include "core/db/SqlScript.h"
#include "core/ui/RowTableModel.h"
#include "products/workshop/Associations.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TfrmSelectAsoc : public QDialog {
    Q_OBJECT
public:
    enum class Column {
        Marca, Modelo, AnioInicio, AnioFinal, Oem, ParteOriginal, Codigo, CodigoProveedor, CodigoBarras, Descripcion,
        Grupo1, Grupo2, Proveedor, Existencia, Maximo, Minimo, Moneda, Iva, ClaveSat, Count
    };
    using Model = qv::ui::RowTableModel<qv::products::AssocRow, Column>;

    explicit TfrmSelectAsoc(QWidget *parent = nullptr);

    // What the grid shows when the window opens (the caller's association query).
    qv::SqlStatement FQuery;
    int FID = 0;

    QCheckBox *chMarca = nullptr, *chModelo = nullptr;
    QComboBox *lucbMarca = nullptr, *lucbModelo = nullptr;
    QLineEdit *edDescripcion = nullptr;
    QTableView *tvAsoc = nullptr, *tvPrecios = nullptr;
    QLabel *imgFoto = nullptr, *lbDescLong = nullptr;
    QPushButton *cmdOk = nullptr;
    Model *model() const { return m_model; }

    void cmdFiltrarClick();
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void showRows(const qv::SqlStatement &st);
    void rowFocused();
    void brandLeft();
    Model *m_model = nullptr;
    QStandardItemModel *m_prices = nullptr;
};
