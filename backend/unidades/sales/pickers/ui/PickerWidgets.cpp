/*
 * Builds the search widgets and product grid for the pickers, hides columns by rights and
 * settings, and keeps the header layout as text in the layout store. The functions hold no state
 * of their own: the caller keeps the returned widgets and passes the grid back in.
 */
#include "sales/pickers/ui/PickerWidgets.h"

#include "core/modules/dm_data.h"
#include "core/modules/dm_styles.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qv::ui {

// Shows exactly one of the two search inputs. The struct must come from pickerSearch, as a default
// one holds null pointers.
void PickerSearch::setGridMode(bool gridMode)
{
    panel->setVisible(gridMode);
    find->setVisible(!gridMode);
}

// The panel and the find box are created without a parent, so the caller has to place both in its
// own layout.
PickerSearch pickerSearch(const char *buscarName, const char *limpiarName)
{
    PickerSearch s;
    s.panel = named(new QWidget, "pnlSearch");
    auto *row = new QHBoxLayout(s.panel);
    row->setContentsMargins(0, 0, 0, 0);
    s.search = named(new QLineEdit, "edSearch");
    s.buscar = button(buscarName, QStringLiteral("Buscar"));
    s.limpiar = button(limpiarName, QStringLiteral("Limpiar"));
    row->addWidget(s.search, 1);
    row->addWidget(s.buscar);
    row->addWidget(s.limpiar);
    s.find = named(new QLineEdit, "edFind");
    s.find->setPlaceholderText(QStringLiteral("Buscar..."));
    return s;
}

QTableView *pickerGrid(QAbstractItemModel *model)
{
    auto *grid = named(new QTableView, "grdProductos");
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSortingEnabled(false);
    return grid;
}

void applyCatalogueColumns(QTableView *grid, const CatalogueColumns &c)
{
    auto hide = [grid](int column, bool hidden) {
        // A column given as -1 is skipped. Passing false shows the column again, so a repeated
        // call follows changed settings.
        if (column >= 0)
            grid->setColumnHidden(column, hidden);
    };
    hide(c.costo, !dmData->ver_precio_costo());
    hide(c.codigo, dmData->not_use_code());
    hide(c.codigoProveedor, dmData->not_use_codeprov());
    hide(c.marca, !Config::UseCat_Marcas());
    hide(c.categoria, !Config::UseCat_Categoria());
    hide(c.grupo1, !Config::UseCat_Grupo1());
    hide(c.grupo2, !Config::UseCat_Grupo2());
}

// The header state includes which columns are hidden, so applyCatalogueColumns has to run after
// this, or a stored layout could bring back a column the user may not see.
void restoreGridLayout(QTableView *grid, const QString &key)
{
    const QString layout = dmStyles->JvAppXMLFileStorage1().readString(key);
    if (!layout.isEmpty())
        grid->horizontalHeader()->restoreState(QByteArray::fromBase64(layout.toLatin1()));
}

void saveGridLayout(QTableView *grid, const QString &key)
{
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    s.writeString(key, QString::fromLatin1(grid->horizontalHeader()->saveState().toBase64()));
    s.save();
}

} // namespace qv::ui
