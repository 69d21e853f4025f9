#pragma once
// Cash movements (the rules of TfrmEditorFondoCaja): money put into or taken out of
// a till without a sale, one TBL_FONDOCAJA row each.
//
// A movement belongs to the employee whose till it is (ID_USER) and records who
// captured it (id_user_change); its amount is always positive and B_TIPO gives
// the direction (0 in, 1 out). The date and time are the server's at the insert.
// Rows are written once, never edited; only an administrator deletes one, and a
// deleted row that had been uploaded stays in the cloud.

#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <vector>

class TdmData;

namespace qv::cash {

constexpr int MoveIn = 0;
constexpr int MoveOut = 1;
constexpr int ReceiptTemplate = 1027;

// The warning that refuses a movement, empty when it may be stored: an
// employee must be chosen (idUser above 0) and the amount above 0.
QString moveRefusal(int idUser, Currency amount);

struct Move
{
    int idUser = 0;
    int idUserChange = 0;
    Currency amount;
    QString comment;
    int tipo = MoveIn;
};
// Stores the movement as one script and returns its key (INSERT ... RETURNING),
// 0 when the script failed (logged; nothing was stored).
int recordMove(TdmData &dm, const Move &move);

// The upload at once of a new movement: the cloud module on, the company's
// runtime upload switch 1, a branch key and a reachable service.
struct UploadSwitches
{
    bool cloudModule = false;
    bool sendRuntime = false;
    bool hasBranchKey = false;
    bool reachable = false;
};
bool uploadAtOnce(const UploadSwitches &s);

// The list of the window: movements dated between the two days, of one user
// or of all (0).
struct ListRow
{
    int id = 0;
    QString usuario;
    QDate fecha;
    QTime hora;
    Currency monto;
    QString capturo;
    QString tipo;      // tender name
    QString operacion; // "Entrada en caja" / "Salida en caja"
    QString comentario;
};
std::vector<ListRow> listMoves(const QSqlDatabase &db, int idUser, const QDate &from, const QDate &to);
// The user of the list: on opening, every user for an administrator, else the
// logged user; after "Filtrar", every user with privilege 24 (administrators
// pass every test), else the logged user.
int listUserOnOpen(bool administrator, int loggedUser);
int listUserOnFilter(bool generalSummary, int loggedUser);
// Deletes one movement as a script; false when it failed.
bool deleteMove(TdmData &dm, int id);

} // namespace qv::cash
