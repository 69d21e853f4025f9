#pragma once
// The read-only grid of the list windows: one whole row selected at a time.

#include "core/ui/FormWidgets.h"

#include <QHeaderView>
#include <QTableView>

namespace qv::ui {

inline QTableView *rowGrid(const char *name, QAbstractItemModel *model)
{
    auto *g = named(new QTableView, name);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    return g;
}

} // namespace qv::ui
