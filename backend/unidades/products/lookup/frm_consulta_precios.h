#pragma once
// TfrmConsultaPrecios, "Consulta de precios y existencias", and its quick
// editor Tfrmeditorprecios ("Editor de precios"), over PriceLookup.h.

#include "core/ui/RowTableModel.h"
#include "products/lookup/PriceLookup.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QDoubleSpinBox;
class QStandardItemModel;
class QSplitter;
class QTableView;

namespace qv::products {
enum class LookupColumn { Id, Codigo, Codebar, Nombre, Descripcion, Proveedor, Categoria, Kit, Count };
using LookupModel = qv::ui::RowTableModel<PriceLookupRow, LookupColumn>;
} // namespace qv::products

class Tfrmeditorprecios : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmeditorprecios(QWidget *parent = nullptr);
    int FID = 0;
    int FServicio = 0;
    int FKit = 0;
    QLabel *lbProducto = nullptr;
    QDoubleSpinBox *edExistencia = nullptr, *edCosto = nullptr;
    QStandardItemModel *prices = nullptr;
    QTableView *tvPrecios = nullptr;
    void cmdAceptarClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qv::products::QuickEditRead m_read; // what the save checks is still stored
    double m_stockShown = 0;
};

class TfrmConsultaPrecios : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConsultaPrecios(QWidget *parent = nullptr);
    // Rows are read a page at a time as the grid scrolls.
    static constexpr int PageSize = 200;
    // Grid mode: the search bar; otherwise the find panel, which searches as typed.
    QLineEdit *edBuscar = nullptr, *edFind = nullptr;
    QWidget *pnSearch = nullptr;
    QSplitter *splitter = nullptr;
    qv::products::LookupModel *products() const { return m_products; }
    QTableView *tvProducts = nullptr, *tvPrecios = nullptr;
    QLabel *lbExistencia = nullptr, *lbCosto = nullptr;
    void search(const QString &text);
    void showProduct();
    void cmdModificarClick();
    int focusedProduct() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    qv::products::LookupModel *m_products = nullptr;
    int m_productsShown = 0; // showProduct calls, so a search shows its first product once
};
