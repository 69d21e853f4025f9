#pragma once
// Tfrmcuentasabiertas, "Cuentas abiertas": the other open accounts as cards.
// Tag 0 merges account FID into the one picked (its lines appended, FID
// deleted, its table dirty when it was the table's last); Tag 1 only picks a
// target for the transfer. OK with FIDSelect. Rules: cashier/accounts/AccountReshape.h.

#include "cashier/accounts/AccountReshape.h"

#include <QDialog>
#include <vector>

class QLabel;
class QListView;
class QPushButton;
class QStringListModel;

class Tfrmcuentasabiertas : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcuentasabiertas(QWidget *parent = nullptr);

    int Tag = 0;
    int FID = 0;
    QString FstrName;
    int FIDSelect = 0;

    QListView *cardCategoria = nullptr; // the accounts' cards
    QStringListModel *sqlCuentas = nullptr;
    QLabel *lbName = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The account `row` of the list as the choice.
    void pick(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::vector<qv::accounts::OpenAccount> m_accounts;
};
