#pragma once
// The table dialogs of the floor plan (rules in cashier/floor/FloorPlan.h):
// - TfrmchangeStatus, "Cambiar estatus": the state of a table that is not occupied.
// - TfrmlistaMesas, "Lista de mesas": a table picker by state (Tag 1: 0 to 1,
//   2: only 0, any other: 0 to 10); for an occupied table also its account.
// - Tfrmlistsubcuentas, "Subcuentas": one account among a table's.
// - TfrmRegEsperasMesas, "Mesas relacionadas": one account among related ones.
// Each is created by its caller, given its inputs, shown modally and freed.

#include "cashier/floor/FloorPlan.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;

namespace qv::plan::ui {
class CardGrid;
}

class TfrmchangeStatus : public QDialog {
    Q_OBJECT
public:
    explicit TfrmchangeStatus(QWidget *parent = nullptr);
    int fIdM = 0;
    // -2 close, -1 open an account, 0, 2, 3, 4 a new state.
    int FTipo = -2;
    QLabel *pnOptions = nullptr;
    QPushButton *cmdAsig = nullptr, *cmdDisponible = nullptr, *cmdReserv = nullptr, *cmdSucio = nullptr;
    QPushButton *cmdFuera = nullptr, *cmdCancelar = nullptr, *cmdEdit = nullptr;

    void cmdEditClick();
};

class TfrmlistaMesas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmlistaMesas(QWidget *parent = nullptr);
    int Tag = 0;
    int FID = 0, FStatus = 0, FIDEspera = 0;
    QString FName;
    qv::plan::ui::CardGrid *cards = nullptr;
    std::vector<qv::plan::Table> tables;

    void cardClick(int index);

protected:
    void showEvent(QShowEvent *event) override;
};

class Tfrmlistsubcuentas : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmlistsubcuentas(QWidget *parent = nullptr);
    std::vector<qv::plan::AccountRef> memData; // id, name
    int FIDEspera = 0;
    qv::plan::ui::CardGrid *cards = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

class TfrmRegEsperasMesas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRegEsperasMesas(QWidget *parent = nullptr);
    std::vector<qv::plan::AccountRef> memEspera; // id, name, tipo_oper, id_user
    int nIDEspera = 0, nIDTipo = 0, FIDUser = 0;
    QString FName;
    qv::plan::ui::CardGrid *cards = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

namespace qv::plan {
// The rename input box ("Ingreso de datos"); nullopt when cancelled, after
// "Operación cancelada por el usuario.".
std::optional<QString> askName(QWidget *parent);
// SalesSeams::pickFreeTable: the free tables (Tag 2).
bool pickFreeTable(QWidget *parent, int &mesa, QString &name);
} // namespace qv::plan
