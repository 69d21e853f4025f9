#pragma once
// Parked records (waiting accounts): TBL_ESPERA with its lines
// (TBL_ESPERA_ITEMS, key ID_ESPERA + SEQ), their kit rows and customisations
// (TBL_ESPERA_ITEMS_KIT, by ID_ESPERA + SEQ) and their tax rows
// (TBL_ESPERA_ITEMS_IMP: ID_MASTER is the line's SEQ, ID_PARTS the record's ID).
//
// Invariants kept here:
// - A new header's ID comes from INSERT ... RETURNING, and every header gets a
//   random six-character TOKEN. The account ticket prints "ID#TOKEN"; a code is
//   accepted only when its token equals the one stored with that record.
// - B_EDIT_MODE is the record's edit lock, held by the attachment in
//   ID_CONEX_EDIT (CURRENT_CONNECTION) of the terminal in TERMINAL_EDIT. It is
//   taken by one conditional update committed at once (won when it changed one
//   row), so two terminals can never both hold it; a release frees only the
//   releaser's own lock. A mark held elsewhere is taken over only after the
//   user said yes (takeOver); a write that relies on the lock claims it in its
//   own transaction (claimEditLock) and is refused when it was taken over.
// - The line numbers (SEQ) and the kitchen round (NO_COMANDA) of an appended
//   round are read and written while the edit lock is held, so two terminals
//   appending at once never draw the same numbers: the second is told the
//   record is being edited.
// - Every write of several rows is one transaction: a failure leaves the
//   record as it was.
//
// Functions taking a QSqlDatabase run on that connection, which must have no
// transaction open; on the main thread's main connection the TdmDatalocal
// members call them under the script lock.

#include "core/db/EngineError.h"
#include "core/db/ReadCheck.h"
#include "core/db/SqlScript.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QTime>
#include <map>
#include <optional>
#include <vector>

namespace qv::parking {

// Captions of TBL_ESPERA.TIPO_OPER (0 to 4); empty for any other value.
QString tipoOperCaption(int tipoOper);
enum TipoOper { Temporal = 0, ParaComedor = 1, PorEnviar = 2, Enviado = 3, VentaRapida = 4 };

// ---- The working copy, as read once ---------------------------------------------

// The terminal's working copy (parts, parts_parts, parts_impuestos) read in
// one go, so a save writes exactly what was read even on another thread.
struct WorkingCopy {
    std::vector<QSqlRecord> lines; // parts, by seq
    std::vector<QSqlRecord> kits;  // parts_parts, by seq then id
    std::vector<QSqlRecord> taxes; // parts_impuestos, by id
    bool empty() const { return lines.empty(); }
};
WorkingCopy readWorkingCopy(const QSqlDatabase &local);

// One transaction on `db`: commits when `body` returns without throwing
// qv::DbError; otherwise rolls back and says why in `error`.
template <typename F>
bool inTransaction(QSqlDatabase &db, QString *error, F body);

struct LineNumbers {
    std::map<int, int> bySeq; // working seq -> stored SEQ
    std::map<int, int> byId;  // working id -> stored SEQ
};
// Inside the caller's transaction: the working copy's lines, tax rows and kit
// rows inserted for the record. `renumberFrom` > 0 numbers the lines from it
// in working-copy order (their kit and tax rows follow them); `round` > 0
// stamps lines and kit rows as that kitchen round at `when`, otherwise each
// keeps the round it carries. Throws qv::DbError.
LineNumbers insertWorkingLines(const QSqlDatabase &db, int idEspera, const WorkingCopy &wc, int renumberFrom,
                               int round, const QDateTime &when);

// ---- Edit lock -----------------------------------------------------------------------

enum class Lock {
    Won,    // this call set B_EDIT_MODE
    Busy,   // another terminal holds it (or took it at this very moment)
    Missing // no such record, or the update could not run
};
Lock takeEditLock(QSqlDatabase db, int idEspera);
// Sets the mark whatever it held: after the user agreed to edit a record that
// shows as being edited (a terminal that stopped without releasing it).
bool takeOverEditLock(QSqlDatabase db, int idEspera);
// Clears the lock when this attachment holds it; true when the statement ran.
bool releaseEditLock(QSqlDatabase db, int idEspera);
// Inside the caller's transaction: Won when the record exists and its lock is
// this attachment's (the row is then held until the transaction ends), Busy
// when another holds it or it is free, Missing when the record is gone.
// Throws qv::DbError.
Lock claimEditLock(const QSqlDatabase &db, int idEspera);
// The record exists and is marked as being edited.
bool isBeingEdited(const QSqlDatabase &db, int idEspera);

// ---- Headers ---------------------------------------------------------------------------

// Six characters of [A-Z0-9], from the system's random source.
QString newToken();
// The record an "ID#TOKEN" code names, 0 when the code is malformed, names no
// record, or its token differs from the record's.
int recordForTicketCode(const QSqlDatabase &db, const QString &code);

// A quick-sale header ("VENTA RÁPIDA", kind 4) for the client; its ID, 0 when
// the insert failed.
int insertQuickSale(QSqlDatabase db, int idCliente, int idUser);

// ---- Appending a round -----------------------------------------------------------------

struct Round {
    int idEspera = 0; // the record when stored, 0 otherwise
    int noComanda = 0;
    int firstSeq = 0, lastSeq = 0;
    bool busy = false; // another terminal holds the record's edit lock
    QString error;
};
// Appends the working copy as one kitchen round: SEQ continues after the
// record's highest, NO_COMANDA is one above its highest, DATE_COMANDA and
// TIME_COMANDA are `when`. With `lockHeld` the caller already holds the edit
// lock; otherwise it is taken for the round and released after it. Either way
// the round is refused (busy) when the lock is not this attachment's by the
// time its lines are numbered. An empty
// working copy stores nothing. `alsoRun` runs after the lines in the same
// transaction.
Round appendRound(QSqlDatabase db, int idEspera, const WorkingCopy &wc, const QDateTime &when, bool lockHeld = false,
                  const SqlScript &alsoRun = {});

// ---- The document editor's parking -----------------------------------------------------

enum class ParkMode { New, Rewrite, Append };
struct ParkRequest {
    ParkMode mode = ParkMode::New;
    int idEspera = 0; // Rewrite and Append: the record
    // New: the header.
    int idCliente = 0, tipo = 0, idUser = 0, tipoOper = 0, bOnline = 0, idOnline = 0;
    QString name, notas;
    QDate date, dateE;
    QTime timeE;
    // New: an advance taken, written as a balance in favour (saldos) with the header.
    bool advance = false;
    Currency advanceAmount;
    int advanceForm = 0;
    QDate today;
    // Rewrite: the record as the editor loaded it (recordAsRead).
    qv::ReadCheck read;
};
struct ParkResult {
    int idEspera = 0; // 0 when nothing was stored
    QString error;
    // Rewrite: another till took the record over or changed it since it was
    // read; nothing was written.
    bool changedMeanwhile = false;
    // Append: another till holds the record's edit lock; nothing was written.
    bool busy = false;
};
// What a rewrite of the record rests on, read now: its notes and its lines
// (numbers, rounds, products, quantities, prices, kitchen and stock states).
// Throws qv::DbError.
qv::ReadCheck recordAsRead(const QSqlDatabase &db, int idEspera);
// Writes the working copy as the request says, in one transaction: a new
// header with its lines (and the advance); a rewrite replacing the record's
// notes, lines, kit rows and taxes; or an append after its last line. A
// rewrite goes through only while this attachment still holds the record's
// edit lock and the record is as `read` states; an append only while it holds
// the lock. Lines of
// New and Rewrite keep the working copy's seq; appended lines are renumbered
// and their kit and tax rows follow them. B_PRINT and B_ESTATUS_COCINA are
// copied, so a reopened record keeps its kitchen marks.
ParkResult park(QSqlDatabase db, const ParkRequest &request, const WorkingCopy &wc);

// Any line or kit row of the record not yet sent to the kitchen.
bool pendingKitchen(const QSqlDatabase &db, int idEspera);
// Marks every line and kit row of the record printed (1) or not (0).
bool markPrinted(QSqlDatabase db, int idEspera, int value);

// ---- Line texts ------------------------------------------------------------------------

// One line per sales line, "id_prod|qty|desc_short|price|tax|total|precio_real",
// amounts as "$,.00"; `marker` follows the description.
QString lineText(const QSqlRecord &line, const QString &marker = {});
// The record's lines, in the server's order; the working copy's, by seq.
QString recordLinesText(const QSqlDatabase &db, int idEspera);
QString workingCopyText(const QSqlDatabase &local);
// What changed between the stored record and the working copy: added lines
// (" (SE AGREGÓ A LA CUENTA)|"), changed ones (" (SE MODIFICÓ EL REGISTRO)|",
// trimmed description, quantity or real price differ) with the working values,
// removed ones (" (SE ELIMINO DE LA CUENTA)|") with the server's.
QString changeText(const QSqlDatabase &db, const QSqlDatabase &local, int idEspera);

// ---- Small readers -----------------------------------------------------------------------

// A parked record of kinds 0 to 1000 of a user between the two ids.
bool anyParked(const QSqlDatabase &db, int userFrom, int userTo);
int refreshMinutes(const QSqlDatabase &db);
int driverOf(const QSqlDatabase &db, int idEspera);
int highestBagLabel(const QSqlDatabase &db, int idEspera);
bool hasKitRows(const QSqlDatabase &db, int idEspera);
// Folio of the note made from online order idOnline, 0 when none (or below 1).
int noteOfOnlineOrder(const QSqlDatabase &db, int idOnline);

// ---- Accounts moved on -----------------------------------------------------------------

// Moves the record to table `mesa` (named `name`, which becomes taken, 1); the
// old table becomes dirty (3) when no other record stays on it. One transaction,
// only while the table is still free (0) as its picker listed it.
enum class TableMove { Moved, TableTaken, Failed };
TableMove transferTable(QSqlDatabase db, int idEspera, int mesa, const QString &name);
inline const QString TableTakenMessage =
    QStringLiteral("Otra terminal ocupó la mesa elegida mientras la elegía; elija otra mesa.");
// A delivery to send becomes sent (kind 3), its lines delivered (kitchen state 3).
bool markSent(QSqlDatabase db, int idEspera);

// ---- The account PDF of a charged note -----------------------------------------------------

// Stores the file's bytes with note idDoc (FOLIO_TMP, STRCUENTA, PDF_TEMPORAL).
// False, and nothing written, when the path is blank or the file cannot be read.
bool savePdfBlob(QSqlDatabase db, int idEspera, int idDoc, const QString &path, const QString &cuenta);
// Writes the note's stored PDF to `target`; false when the note has none
// (FOLIO_TMP 0) or the file cannot be written.
bool writeStoredPdf(const QSqlDatabase &db, int idDoc, const QString &target);

template <typename F>
bool inTransaction(QSqlDatabase &db, QString *error, F body)
{
    if (!db.transaction()) {
        if (error)
            *error = qv::driverText(db.lastError());
        return false;
    }
    try {
        body();
        if (db.commit())
            return true;
        if (error)
            *error = qv::driverText(db.lastError());
    } catch (const qv::DbError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    db.rollback();
    return false;
}

} // namespace qv::parking
