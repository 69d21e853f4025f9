#pragma once
// Widgets both product pickers build the same way: the search row, the grid
// over a paged model, the catalogue columns the settings hide, and the grid
// layout kept in the layout store.

#include <QString>
#include <QVariant>

class QAbstractItemModel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace qv::ui {

// The search panel (shown in grid mode: edSearch with its Buscar and Limpiar
// buttons) and the find box edFind ("Buscar...") shown otherwise.
struct PickerSearch {
    QWidget *panel = nullptr;
    QLineEdit *search = nullptr;
    QPushButton *buscar = nullptr;
    QPushButton *limpiar = nullptr;
    QLineEdit *find = nullptr;
    void setGridMode(bool gridMode);
};
PickerSearch pickerSearch(const char *buscarName, const char *limpiarName);

// A read-only grid of whole rows named grdProductos.
QTableView *pickerGrid(QAbstractItemModel *model);

// Columns of the grid that settings and rights may hide; -1 where the grid has none.
struct CatalogueColumns {
    int costo = -1;
    int codigo = -1;
    int codigoProveedor = -1;
    int marca = -1;
    int categoria = -1;
    int grupo1 = -1;
    int grupo2 = -1;
};
// Cost only for users who may see costs; codes unless the settings leave them
// unused; brand, category and groups only when those catalogues are in use.
void applyCatalogueColumns(QTableView *grid, const CatalogueColumns &c);

// The grid's column layout under a key of the layout store.
void restoreGridLayout(QTableView *grid, const QString &key);
void saveGridLayout(QTableView *grid, const QString &key);

// A yes/no column: "Sí" for 1, blank otherwise.
inline QVariant flagText(int v) { return v == 1 ? QStringLiteral("Sí") : QString(); }

} // namespace qv::ui
