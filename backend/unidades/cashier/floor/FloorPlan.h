#pragma once
// Rules of the restaurant floor plan (Tfrmmesas) and its table dialogs: table
// states and their colours, the tiles' data, the account list, and every write
// the plan makes, each in one transaction on the connection given (which must
// have no transaction open; on the main connection callers hold the script
// lock).
//
// - An account's key comes from INSERT ... RETURNING, in the same transaction
//   as the table taken by it.
// - Moving an account changes its table and name, takes the new table and,
//   when the account was the old table's last, leaves that one dirty (3).
// - Cancelling an account marks its lines "CANCELAR -> ", deletes it with its
//   lines, kit rows and line taxes and leaves its table dirty when it was the
//   last there, all in one transaction; the kitchen tickets of the marked
//   lines are read inside it and printed only after the commit.
// - A write decided from a table or an account as a window read it (the state
//   dialog, the account menu, the comment box) states what it read as a
//   qv::ReadCheck; in the write's own transaction those rows are locked and
//   read again, and when another till changed them nothing is written and the
//   outcome is ChangedMeanwhile.
// Every value is bound.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"
#include "sales/parking/KitchenTickets.h"

#include <QColor>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qv::plan {

// CAT_MESAS.ESTATUS
enum TableState { Disponible = 0, Ocupado = 1, Reservado = 2, Sucio = 3, FueraDeServicio = 4, Oculta = 5 };

// A Windows colour value (blue, green, red bytes from high to low) as a colour.
QColor bgrColor(int bgr);

struct TileColours {
    QColor tile;
    QColor text; // invalid: the system's window colour
};
// The tile and text colours of a state; nullopt for the hidden state 5.
std::optional<TileColours> tileColours(int state);
// The card colours of the table picker; nullopt: the default style.
std::optional<TileColours> cardColours(int state);
// "DISPONIBLE", "OCUPADO", "RESERVADO", "SUCIO", "FUERA DE SERVICIO"; empty otherwise.
QString stateName(int state);
// The account list's kind names: 0 "Temporal", 1 "Comedor", 2 "Domicilio",
// 3 "Enviado a domicilio", 4 "Venta rápida".
QString accountKindName(int tipoOper);

inline constexpr int PlanBackground = 7105644; // RGB 108, 108, 108
inline constexpr int LegendBgr[5] = {57600, 255, 11272364, 751271, 16557419};
inline constexpr const char *LegendText[5] = {"Disponible", "Ocupado", "Reservado", "Sucio", "Fuera de servicio"};

// ---- Tiles ---------------------------------------------------------------------------------

struct Table {
    int id = 0, noMesa = 0;
    QString name;
    int estatus = 0;
    Currency suma; // the lines of every account on the table
};
// Every table whose state is not 5, by id. Throws qv::DbError.
std::vector<Table> readTables(const QSqlDatabase &db);
// One table, whatever its state. Throws qv::DbError.
std::optional<Table> readTable(const QSqlDatabase &db, int id);
// A tile's text: the name, a line feed, a carriage return and the sum as "$,.00".
QString tileText(const QString &name, Currency suma);
// The id in a tile's name: the text after the first "_", 0 when not a number.
int idFromName(const QString &componentName);

// What a click on a table reads: a missing row reads as state 0, no name, user 0.
struct TableInfo {
    int estatus = 0;
    QString name;
    int idUserOpen = 0;
};
TableInfo tableInfo(const QSqlDatabase &db, int mesa);

// ---- Accounts ------------------------------------------------------------------------------

struct AccountRow {
    int id = 0;
    QString name;
    Currency total;
    int tipoOper = 0;
    QString cuenta, usuario, notas;
    int idCliente = 0;
    QDate date;
    int pendientes = 0; // lines below kitchen state 3
};
// The open accounts off the tables (B_PAGADO 0, ID_MESA 0) of users between
// the two ids and kinds between the two, by id. Throws qv::DbError.
std::vector<AccountRow> openAccounts(const QSqlDatabase &db, int user1, int user2, int tipo1, int tipo2);

struct AccountRef {
    int id = 0;
    QString name;
    int tipoOper = 0;
    int idUser = 0;
};
// The accounts on a table, by id. Throws qv::DbError.
std::vector<AccountRef> accountsOnTable(const QSqlDatabase &db, int mesa);
// The accounts whose CUENTA_ORIGEN is `origin`, by id. Throws qv::DbError.
std::vector<AccountRef> accountsOfOrigin(const QSqlDatabase &db, int origin);
// One account, nullopt when missing. Throws qv::DbError.
std::optional<AccountRef> account(const QSqlDatabase &db, int id);

struct NewAccount {
    int idCliente = 0;
    QString name;
    int idUser = 0;
    QString notas;
    int tipoOper = 1;
    int mesa = 0; // above 0: the table becomes occupied by idUser
};
// ---- What a window read ---------------------------------------------------------------------

// The table's state as the click on it read it (a missing table stated missing). Throws qv::DbError.
ReadCheck tableAsRead(const QSqlDatabase &db, int mesa);
// A table the picker offered as available.
ReadCheck tableAvailable(int mesa);
// The account as its menu showed it: its table, its edit lock and its lines
// (account 0 or a missing one stated missing). Throws qv::DbError.
ReadCheck accountAsRead(const QSqlDatabase &db, int idEspera);
// The account's comment as the comment box showed it. Throws qv::DbError.
ReadCheck notesAsRead(const QSqlDatabase &db, int idEspera, QString *notas);

// The outcome of a write of the plan; `id` is a new account's key.
struct PlanSave : CheckedSave {
    int id = -1;
};

// The new account; nothing is written unless `read` holds.
PlanSave openAccount(QSqlDatabase db, const NewAccount &a, const ReadCheck &read = {});

// Moves the account onto table `mesa`, which takes its name and becomes
// occupied by `user`; the old table becomes dirty when the account was its
// only one. Nothing is written unless `read` holds.
CheckedSave moveAccount(QSqlDatabase db, int idEspera, int mesa, const QString &mesaName, int user,
                        const ReadCheck &read = {});

struct Cancelled : CheckedSave {
    bool existed = false;
    QString name; // the account's NAME before deletion
    std::vector<parking::AreaTicket> tickets; // when asked for and there were lines
};
// Cancels account `idEspera`; `mesa` is the table the caller knows, set dirty
// when the account is missing. With `kitchenTickets` the marked lines'
// tickets are read before the deletion. Nothing is written unless `read` holds.
Cancelled cancelAccount(QSqlDatabase db, int idEspera, int mesa, bool kitchenTickets, bool kitParts,
                        const ReadCheck &read = {});

// One update of a table's state, while `read` holds.
CheckedSave setTableState(QSqlDatabase db, int mesa, int state, const ReadCheck &read = {});
// The table and the account take the name (account 0: the table only).
bool renameTable(QSqlDatabase db, int mesa, int idEspera, const QString &name);
// Deletes a table that is not occupied; false for an occupied one or a failure.
bool deleteTable(QSqlDatabase db, int mesa);
// A comment of an account, while `read` holds.
CheckedSave setAccountNotes(QSqlDatabase db, int idEspera, const QString &notas, const ReadCheck &read = {});

// The kitchen rounds of an account, ascending. Throws qv::DbError.
QList<int> rounds(const QSqlDatabase &db, int idEspera);

// ---- Switches ------------------------------------------------------------------------------

// Columns of the logged user's CAT_EMPLOYEES row; `found` false when missing.
struct EmployeeSwitches {
    bool found = false;
    bool caja = false, corte = false, pedidos = false, config = false;       // B_COMANDERO_*
    bool transfer = false, dividir = false, unir = false, cobrar = false;     // the account menu's
};
EmployeeSwitches employeeSwitches(const QSqlDatabase &db, int user);

// What the account menu enables and shows.
struct MenuState {
    bool renameVisible = false;
    bool cancelEnabled = false;
    bool cancelProductVisible = false, editAccountVisible = false;
    bool transferEnabled = true, divideEnabled = true, mergeEnabled = true, payEnabled = true;
    bool reprintVisible = false;
};
// `mayCancel`: B_DELTMP; `privileges`: the user's mask (bit 0 administrator,
// bit 22 edit prices); a missing employee row leaves the switches' buttons as built.
MenuState menuState(const EmployeeSwitches &s, bool mayCancel, int privileges, int mesa);

// The table picker's rows: Tag 1 states 0 to 1, Tag 2 state 0, any other 0 to 10.
std::vector<Table> pickerTables(const QSqlDatabase &db, int tag);

// ---- On the main data modules (main thread) -------------------------------------------------
// The members of the plan that write, with their audit rows; each takes the
// script lock for its transaction.

// save_dataespera: a new account of the logged user (on `a.mesa` when above 0,
// while `read` holds).
PlanSave saveAccount(NewAccount a, const ReadCheck &read = {});
// A state button of the state dialog: the update, then audit code 7.
CheckedSave changeTableState(int mesa, const QString &tableName, int state, const ReadCheck &read = {});
// "Transferir comanda": the move, then audit code 8 with the account's lines.
CheckedSave moveToTable(int idEspera, const QString &shownName, int mesa, const QString &mesaName,
                        const ReadCheck &read = {});
// delete_dataespera(account, table): the cancellation, the kitchen tickets of
// its lines when that setting is on, then audit code 3 ("SE ELIMINO CUENTA : "
// and the name, with the reason when one was asked). Not saved when nothing changed.
Cancelled cancelOnPlan(int idEspera, int mesa, const std::optional<QString> &reason, const ReadCheck &read = {});

} // namespace qv::plan
