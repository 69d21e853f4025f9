#pragma once
// TfrmEditorTransferir, "Selector de productos": the chosen lines of account
// FID moved to another open account picked with Tfrmcuentasabiertas (Tag 1);
// moving every line deletes the account. OK after a transfer.
// Rules: cashier/accounts/AccountReshape.h.

#include "cashier/accounts/AccountReshape.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;

class TfrmEditorTransferir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorTransferir(QWidget *parent = nullptr);

    enum class Column { Seleccionar, Cantidad, Unitario, Total, Descripcion, Count };
    using Model = qv::ui::RowTableModel<qv::accounts::draft::Row, Column>;

    int FID = 0;
    QString FstrName;

    QTableView *tvTk1 = nullptr;
    Model *sqlLines = nullptr;
    QLabel *lbName = nullptr;
    QPushButton *cxButton1 = nullptr; // Aceptar
    QPushButton *cxButton2 = nullptr; // Cancelar

    // The target account (Tfrmcuentasabiertas, Tag 1): false when cancelled.
    std::function<bool(int &target)> pickTarget;

    void acceptClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qv::ReadCheck m_shown; // the lines as listed
};
