/*
 * Lets the user fill each row of a caller-supplied list by double-clicking it and choosing
 * ingredients, and accepts once the list passes a check. memIng is the working state: showEvent
 * loads it into the grid, fillSlot writes the chosen text into one entry and reloads, and save
 * hands the whole vector to checkSlots. Cancelling rejects the dialog but leaves in memIng
 * whatever was already filled in.
 */
#include "sales/lineeditor/frm_listcuntoming.h"

#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/lineeditor/frm_sale_dialog.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

using qv::lineeditor::IngredientSlot;

Tfrmlistcuntoming::Tfrmlistcuntoming(QWidget *parent)
    : QDialog(parent),
      m_model(new Model({{{QStringLiteral("Ingredientes"), [](const IngredientSlot &s) { return QVariant(s.desc); }},
                          {QStringLiteral("Tipo"),
                           [](const IngredientSlot &s) {
                               return QVariant(s.tipo == 2 ? QStringLiteral("Mitades") : QStringLiteral("Individual"));
                           }}}},
                        this))
{
    setWindowTitle(QStringLiteral("Lista de ingredientes personalizados"));
    pickIngredients = [this](int count, QStringList &chosen) {
        return qv::selection::ui::pickIngredients(this, count, chosen);
    };
    resize(560, 360);
    auto *layout = new QVBoxLayout(this);
    m_view = qv::ui::rowGrid(m_model, "grdIngredientes");
    m_view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_view);
    qv::ui::saveCancelRow(this, layout, QStringLiteral("Cancelar F2"), "btnCancelar", [this] { save(); });
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { fillSlot(i.row()); });
}

void Tfrmlistcuntoming::showEvent(QShowEvent *event)
{
    m_model->load(memIng);
    QDialog::showEvent(event);
}

void Tfrmlistcuntoming::fillSlot(int row)
{
    // Negative rows, such as the -1 of an invalid index, and rows past the end stop here, before
    // the vector is indexed.
    if (!pickIngredients || row < 0 || row >= int(memIng.size()))
        return;
    QStringList chosen;
    if (!pickIngredients(memIng[std::size_t(row)].ing, chosen))
        return;
    const QString text = qv::lineeditor::slotText(chosen, memIng[std::size_t(row)].tipo);
    // A text of spaces only counts as nothing chosen, so the slot keeps its earlier description.
    if (text.trimmed().isEmpty())
        return;
    memIng[std::size_t(row)].desc = text;
    m_model->load(memIng);
    m_view->selectRow(row);
}

void Tfrmlistcuntoming::save()
{
    // Only Ok closes the dialog; the two other results show a message and leave the slots open for
    // editing.
    switch (qv::lineeditor::checkSlots(memIng)) {
    case qv::lineeditor::SlotsCheck::Empty:
        TSpanishDialog::MessageDlg(QStringLiteral("No se cuenta con una lista ingredientes."), mtInformation, mbOK);
        return;
    case qv::lineeditor::SlotsCheck::Incomplete:
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha capturado de forma completa los ingredientes."),
                                   mtInformation, mbOK);
        return;
    case qv::lineeditor::SlotsCheck::Ok:
        accept();
    }
}
