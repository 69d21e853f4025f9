#pragma once
// TfrmeditarDivunir, "Modificar cuenta": an account split by product into
// sub-accounts the user builds line by line. The plan lives in the terminal's
// scratch tables until "&Ok", which stores it in one transaction; "&Cancelar"
// leaves the accounts as they were. Rules: cashier/accounts/AccountReshape.h.

#include "cashier/accounts/AccountReshape.h"
#include "core/ui/RowTableModel.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;

class TfrmeditarDivunir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmeditarDivunir(QWidget *parent = nullptr);

    enum class LineColumn { No, Cantidad, Unitario, Total, Descripcion, Count };
    using LineModel = qv::ui::RowTableModel<qv::accounts::draft::Row, LineColumn>;
    enum class SubColumn { No, SubCuenta, Count };
    using SubModel = qv::ui::RowTableModel<qv::accounts::draft::Sub, SubColumn>;

    int FID = 0;
    QString FcuentaMain;
    bool FBRepetir = false;

    QLabel *lbCuenta = nullptr;
    QTableView *tvTk1 = nullptr; // the account's remaining lines
    QTableView *tvCuentas = nullptr;
    QTableView *tvTk2 = nullptr; // the focused sub-account's lines
    LineModel *sqlMain = nullptr, *sqlRest = nullptr;
    SubModel *sqlCuentas = nullptr;
    QPushButton *cxButton4 = nullptr; // Crear subcuenta
    QPushButton *cmdDelete = nullptr; // Eliminar subcuenta
    QPushButton *btnSave = nullptr;   // Mover a la cuenta seleccionada
    QPushButton *btnReturn = nullptr; // Eliminar
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The name of a new sub-account (an input box): false when cancelled.
    std::function<bool(QString &name)> askName;
    // The quantity to move of a line (TfrmQtyreturn, Tag 10000): false when cancelled.
    std::function<bool(const qv::accounts::draft::Row &line, double &qty)> askQuantity;

    void createSub();
    void deleteSub();
    void moveLine();
    void returnLine();
    void okClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload(int keepSub = 0);
    qv::ReadCheck m_shown; // the lines as the split started from them
    int focusedSub() const;
};
