#pragma once
// Read-only row grids of the products windows and their layouts, kept in the
// layout storage under "frmMain\views\<name>".

#include "core/modules/dm_styles.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/ViewLayout.h"

#include <QTableView>

namespace qv::products::ui {

// A grid over `model` that selects whole rows, one at a time, and edits nothing.
inline QTableView *rowGrid(const char *name, QAbstractItemModel *model)
{
    auto *view = qv::ui::named(new QTableView, name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

inline QString viewKey(const QString &name)
{
    return QStringLiteral("frmMain\\views\\") + name;
}

inline void restoreGrid(QTableView *view, const QString &name)
{
    if (!dmStyles)
        return;
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    s.load();
    qv::ui::restoreViewLayout(view, s.readString(viewKey(name)));
}

inline void storeGrid(const QTableView *view, const QString &name)
{
    if (!dmStyles)
        return;
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    s.load();
    s.writeString(viewKey(name), qv::ui::viewLayoutText(view));
    s.save();
}

} // namespace qv::products::ui
