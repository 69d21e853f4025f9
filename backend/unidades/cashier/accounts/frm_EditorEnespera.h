#pragma once
// TfrmEditorEnespera, "Datos en espera": the kitchen state of every line of
// parked record FID, each row in its state's colour (the model's background
// and foreground roles). A double click on a line not yet delivered opens the
// state picker and stores the chosen state. Always closes with OK.
// Rules: cashier/accounts/AccountDialogs.h.

#include "cashier/accounts/AccountDialogs.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

class TfrmEditorEnespera : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorEnespera(QWidget *parent = nullptr);

    enum class Column { No, Cantidad, Descripcion, Categoria, Estatus, Count };
    // The lines with their state's colours.
    class Model : public qv::ui::RowTableModel<qv::accounts::KitchenLine, Column> {
    public:
        using RowTableModel::RowTableModel;
        QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    };

    int FID = 0;
    QLabel *pnCliente = nullptr;
    QTableView *tvPartsSt = nullptr;
    Model *sqlPartsSt = nullptr;
    QPushButton *cmdCliente = nullptr;

    // The picker on line `row`; a delivered line is refused.
    void editLine(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openLines();
};

namespace qv::accounts {
// SalesSeams::showKitchenStatus: the window for record `id` captioned `name`.
bool showKitchenStatus(QWidget *parent, int id, const QString &name);
} // namespace qv::accounts
