#pragma once
// Widgets the billing module and the transfer editor lay out alike: read-only
// row grids, and the "Guardar"/"Cancelar" foot of their small editors.
#include "core/ui/FormWidgets.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace qv::billing::ui {

// A read-only grid of whole rows, one selected at a time.
inline QTableView *grid(QAbstractItemModel *model, const char *name)
{
    auto *v = qv::ui::named(new QTableView, name);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->horizontalHeader()->setStretchLastSection(true);
    v->verticalHeader()->hide();
    return v;
}

// "Guardar" runs `save`; "Cancelar" rejects the dialog.
template <typename Save>
void saveCancelFoot(QDialog *dlg, QBoxLayout *root, QPushButton *&save, QPushButton *&cancel, Save onSave)
{
    auto *foot = new QHBoxLayout;
    save = qv::ui::button("cmdGuardar", QStringLiteral("Guardar"));
    cancel = qv::ui::button("cmdCancelar", QStringLiteral("Cancelar"));
    foot->addStretch(1);
    foot->addWidget(save);
    foot->addWidget(cancel);
    root->addLayout(foot);
    QObject::connect(save, &QPushButton::clicked, dlg, onSave);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
}

} // namespace qv::billing::ui
