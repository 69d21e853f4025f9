#pragma once
// Tfrmlistcuntoming, "Lista de ingredientes personalizados": the customised
// slots of a kit, each filled with ingredients chosen in the ingredient picker.
// The caller fills memIng before showing and reads it after Accepted.

#include "core/ui/RowTableModel.h"
#include "sales/lineeditor/LineEditor.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QTableView;

class Tfrmlistcuntoming : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlistcuntoming(QWidget *parent = nullptr);

    std::vector<qv::lineeditor::IngredientSlot> memIng;

    // The ingredient picker ("Lista de ingredientes") over the ingredient
    // catalogue, for `count` ingredients and no category: true on OK with the
    // chosen names. Starts as that picker; while unset a double click does nothing.
    std::function<bool(int count, QStringList &chosen)> pickIngredients;

    enum class Column { Ingredientes, Tipo, Count };
    using Model = qv::ui::RowTableModel<qv::lineeditor::IngredientSlot, Column>;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillSlot(int row);
    void save();

    Model *m_model;
    QTableView *m_view;
};
