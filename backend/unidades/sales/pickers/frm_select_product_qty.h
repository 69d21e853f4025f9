#pragma once
// TfrmSelectProductQty, "Selector de producto": the product picker of inventory
// entries and outputs, kit editing and product associations. A product grid
// fetched a page at a time, with quantity, unit, new cost and discount.
// Tag 5 entry, 10 output, 20 pick only (several rows may be selected).

#include "core/money/Currency.h"
#include "core/ui/RowTableModel.h"
#include "sales/pickers/ProductPicker.h"
#include "sales/pickers/ui/PickerWidgets.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;
class QWidget;

class TfrmSelectProductQty : public QDialog {
    Q_OBJECT
public:
    enum class Column {
        Codigo, CodigoProveedor, CodigoBarras, Descripcion, Clase, Marca, Categoria, Grupo, Grupo2, Costo, Minimo,
        Maximo, Cantidad, Virtual, Kit, Count
    };
    using Model = qv::ui::RowTableModel<qv::sales::StockProductRow, Column>;
    static constexpr int PageSize = 200;
    static constexpr const char *LayoutKey = "products_in_out.view";
    static constexpr const char *ShowAllKey = "products_in_out.chAll";

    explicit TfrmSelectProductQty(QWidget *parent = nullptr);

    int FPID = 0;
    double FQty = 0;
    double FQtyActual = 0;
    qv::Currency FCost;
    qv::Currency FCostEx;
    double FDisc = 0;
    bool FIsKit = false;
    qv::Currency FAvg;
    QString FDesc;
    QString FCode;
    QString FCodeEx;
    QString FBarCode;
    bool FbProv = false;
    int FIDProv = 0;
    QString FstrUnidad;
    int Tag = 0;

    // Hides the new cost and the discount (outputs, kits).
    void HideInControls() { FIsIn = false; }

    void buscar(const QString &text);
    void aceptar();
    // Ids of the selected rows (several with Tag 20).
    QList<int> selectedIds() const;
    Model *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void prepare();
    void rowFocused();
    void recompute();
    int chosenUnit() const;

    bool FIsIn = true;
    Model *m_model = nullptr;
    QTableView *m_grid = nullptr;
    qv::ui::PickerSearch m_search;
    QGroupBox *m_group = nullptr;
    QDoubleSpinBox *m_qty = nullptr;
    QComboBox *m_unit = nullptr;
    QLabel *m_total = nullptr;
    QDoubleSpinBox *m_cost = nullptr;
    QLabel *m_costLabel = nullptr;
    QLabel *m_iva = nullptr;
    QDoubleSpinBox *m_disc = nullptr;
    QLabel *m_discLabel = nullptr;
    QCheckBox *m_all = nullptr;
    bool m_prepared = false;
    QString m_lastSearch;
};
