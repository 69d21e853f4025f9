#pragma once
// TfrmChangeUsersoft, "Cambio de usuario": the user switch of the restaurant
// and cashier screens. The user touches his card, types his password and
// becomes the logged user of the program (TdmData). OK when a user logged in;
// Cancel leaves the user who was logged in.
// TfrmconfirmacionBolsas, "Confirmar número de bolsas a entregar": the bag
// count before an order is handed over; OK when it reached FNumero and the
// cashier confirmed. Rules: cashier/usersw/UserSwitch.h.

#include "cashier/usersw/UserSwitch.h"

#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
namespace qv::plan::ui {
class CardGrid;
}

class TfrmChangeUsersoft : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangeUsersoft(QWidget *parent = nullptr);

    int FIDUser = 0, FUPerms = 0;
    QString FStrUser;

    qv::plan::ui::CardGrid *cards = nullptr;
    QLabel *lbUser = nullptr;
    QLabel *imgUsuario = nullptr;
    QLineEdit *edPwd = nullptr;
    QPushButton *cmdOk = nullptr, *cmdCancel = nullptr, *spnKey = nullptr;
    std::vector<qv::usersw::Employee> employees;
    int focused = -1; // the chosen card

    void cardClick(int index);
    void cmdOkClick();

    // Esc, Alt+F4 and "&Cancelar" alike: Cancel, with the user who was
    // logged in when the window opened logged in again.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openCards();
    qv::usersw::Session m_before;
};

class TfrmconfirmacionBolsas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmconfirmacionBolsas(QWidget *parent = nullptr);
    int FNumero = 0;
    QLabel *lbBolsas = nullptr;
    QSpinBox *spnqty = nullptr;
    QPushButton *cmdOk = nullptr, *cmdCancel = nullptr;
    void cmdOkClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

namespace qv::usersw {
// SalesSeams::confirmBags.
bool confirmBags(QWidget *parent, int bags);
} // namespace qv::usersw
