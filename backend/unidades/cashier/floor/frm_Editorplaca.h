#pragma once
// TfrmEditorplaca, "Menu": the menu of one open account. Some buttons only
// report the chosen action in FIDTipo (0 charge, 1 cancel, 2 move to another
// table, 3 print), which the caller carries out; the others open the window
// that does the work and report 4 (work done here) or 5 (products added).
// What it enables: qv::plan::menuState (cashier/floor/FloorPlan.h).

#include "core/db/ReadCheck.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

class TfrmEditorplaca : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditorplaca(QWidget *parent = nullptr);

    enum Action { Pagar = 0, Cancelar = 1, Transferir = 2, Imprimir = 3, Hecho = 4, Agregados = 5 };

    int FID = 0;
    QString FstrCuenta;
    int FIDMesa = 0;
    int FIDUserComanda = 0;
    int FIDTipo = -1;
    // The account as the menu shows it (after this till's own changes from
    // it): what cancelling or moving it rests on.
    qv::ReadCheck seen;

    QLabel *pnOptions = nullptr;
    QPushButton *cmdconsultar = nullptr, *cmdAdd = nullptr, *cmdCancel = nullptr, *cmdTransfer = nullptr;
    QPushButton *cmdPrint = nullptr, *cmdDiv = nullptr, *cmdDivIguales = nullptr, *cmdUnir = nullptr;
    QPushButton *cmdTrans = nullptr, *cmdPayment = nullptr, *cmdCancelprod = nullptr, *cmdEditcuenta = nullptr;
    QPushButton *cmdEdit = nullptr, *btnClose = nullptr;
    QWidget *pnPrintComanda = nullptr;
    QScrollArea *scrollComanda = nullptr;

    void cmdEditClick();
    void reprintRound(int round);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose(int action);
    void readAccount();
    void charge(int tag);
    // Runs a window; OK there closes the menu with OK.
    template <typename F>
    void run(F window);
    QVBoxLayout *m_rounds = nullptr;
    bool m_shown = false;
};

namespace qv::plan {
// SalesSeams::openAccountMenu: the menu of record `id` named `cuenta`, off any
// table; its FIDTipo on OK, -1 otherwise.
int openAccountMenu(QWidget *parent, int id, const QString &cuenta);
} // namespace qv::plan
