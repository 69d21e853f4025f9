#pragma once
// TfrmAccountActions, "Opciones de la cuenta": the account windows of a waiting
// account reached from the document editor's "En espera" tab: charging,
// looking, cancelling products, changing prices, adding a round, the two
// splits, the merge and the transfer of lines. The chosen window runs here;
// the editor then reads its list again.

#include <QDialog>
#include <QString>

class QPushButton;

class TfrmAccountActions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAccountActions(QWidget *parent = nullptr);

    int FID = 0;
    QString FstrName;
    QPushButton *cmdPagar = nullptr, *cmdConsultar = nullptr, *cmdCancelarProducto = nullptr;
    QPushButton *cmdModificar = nullptr, *cmdAgregar = nullptr, *cmdDividirProducto = nullptr;
    QPushButton *cmdDividirIguales = nullptr, *cmdUnir = nullptr, *cmdTransferir = nullptr, *cmdCerrar = nullptr;

private:
    // Runs a window; OK closes this one with OK.
    template <typename F>
    void run(F window);
};

namespace qv::accounts {
// SalesSeams::openAccountMenu: the actions of record `id` named `name`; -1, as
// the editor has nothing more to do (its list is read again).
int openAccountActions(QWidget *parent, int id, const QString &name);
} // namespace qv::accounts
