#pragma once
// Rules of the windows that reshape open accounts: the split by product
// (TfrmeditarDivunir), the equal split (TfrmEditordivpartesiguales), the merge
// and the account picker (Tfrmcuentasabiertas) and the transfer of lines
// (TfrmEditorTransferir).
//
// Invariants kept here:
// - Each operation is one transaction, run while this terminal holds the edit
//   lock (B_EDIT_MODE) of every account it touches; an account held by another
//   terminal refuses the whole operation and nothing changes.
// - A new sub-account takes its key from INSERT ... RETURNING (the header's
//   trigger draws it from GEN_TBL_ESPERA_ID); its lines are attached to that
//   key. NO_SUB_CUENTA is one above the origin's highest, read in the same
//   transaction.
// - Kit rows (TBL_ESPERA_ITEMS_KIT, quantities per unit) and tax rows
//   (TBL_ESPERA_ITEMS_IMP) go with their line: moved with a moved line, copied
//   with a copied one; tax amounts and bases follow the line's quantity.
// - A line whose quantity changes keeps its unit fields (price, tax,
//   precio_real, unitario_neto, cDescIndividual, peso_individual) and takes the
//   line-amounts rule: total = rounded(qty x (price + tax)), importe_neto = qty
//   x unitario_neto, monto_desc = qty x cDescIndividual, peso_total =
//   rounded(qty x peso_individual). No discount counts twice and no tax is
//   added to a price that already holds it.
// - A source account is deleted only in the transaction that moved its last
//   line; its table becomes dirty (CAT_MESAS.ESTATUS 3) when no other account
//   stays on it.
//
// - The split by product, the equal split and the transfer of lines rest on
//   the account's lines as their window showed them (linesAsRead): in the
//   operation's transaction they are read again, and when another till changed
//   them nothing changes and the outcome says so.
//
// Every value is bound. Functions take the main database connection, which
// must have no transaction open; they throw nothing.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace qv::accounts {

struct Reshape {
    bool ok = false;
    bool busy = false; // another terminal holds one of the accounts
    bool changedMeanwhile = false; // the lines are no longer as the window showed them
    QString error;
    std::vector<int> created; // new sub-accounts, in order
};

// The account's lines (seq, quantity, total) as a window shows them. A read
// that failed (logged) gives unread(): nothing may rest on lines not read.
ReadCheck linesAsRead(const QSqlDatabase &main, int idEspera);
// A check of the account that never holds.
ReadCheck unread(int idEspera);

// ---- Split by product -----------------------------------------------------------------

struct MovedQuantity {
    int seq = 0;     // the line in the split account
    double qty = 0;  // the quantity that goes
};
struct SubAccountPlan {
    QString name;
    std::vector<MovedQuantity> lines; // in placement order; each becomes a line 1, 2, ...
};
// Creates the sub-accounts of `plan` from account `idEspera` and takes the
// moved quantities off its lines; a line left with nothing is deleted with its
// kit and tax rows. Refused (nothing changes) when a line would go below zero
// or no line would be left in the account.
Reshape splitByProduct(QSqlDatabase db, int idEspera, const std::vector<SubAccountPlan> &plan, int roundDigit,
                       const ReadCheck &shown = {});

// The plan of a split by product is drafted in the terminal's scratch tables:
// tbl_tmpmain (the lines still in the account), tbl_tmprestmain (the
// sub-accounts) and tbl_tmprest (the quantities placed in them). Throws
// qv::DbError.
namespace draft {
struct Row {
    int key = 0; // seq in tbl_tmpmain, seq_inc in tbl_tmprest
    int seq = 0;
    double qty = 0;
    Currency precioReal, total;
    QString desc, unid;
    bool chosen = false; // tbl_tmpmain.status
};
struct Sub {
    int id = 0;
    QString name;
};
std::vector<Row> lines(const QSqlDatabase &local);
std::vector<Row> placed(const QSqlDatabase &local, int sub);
std::vector<Sub> subAccounts(const QSqlDatabase &local);
void choose(const QSqlDatabase &local, int seq, bool chosen);
QList<int> chosenLines(const QSqlDatabase &local);
bool anyUnchosen(const QSqlDatabase &local);
// Empties the three tables and copies the account's lines into tbl_tmpmain.
void start(const QSqlDatabase &local, const QSqlDatabase &main, int idEspera);
// The number of the next sub-account (1 when none).
int nextSubAccount(const QSqlDatabase &local);
void addSubAccount(const QSqlDatabase &local, int number, const QString &name, const QString &origin);
// Places `qty` of line `seq` in sub-account `sub`; false when the quantity is
// below 1 or above what is left of the line.
bool place(const QSqlDatabase &local, int sub, int seq, double qty);
// Puts the placed row `seqInc` back into the account whole; the sub-account
// goes when it holds nothing more.
void takeBack(const QSqlDatabase &local, int seqInc);
// The refusal of deleting sub-account `sub` (empty: it was deleted).
QString deleteSubAccount(const QSqlDatabase &local, int sub);
bool anyLineLeft(const QSqlDatabase &local);
std::vector<SubAccountPlan> plan(const QSqlDatabase &local);
} // namespace draft

// ---- Equal split ----------------------------------------------------------------------

// Divides every line's quantity of account `idEspera` by `parts` (2 or more)
// and copies the divided lines, with their kit and tax rows, into parts - 1
// new accounts named `name` + " Sub-" + i.
Reshape splitEqually(QSqlDatabase db, int idEspera, int parts, const QString &name, int roundDigit,
                     const ReadCheck &shown = {});
// The amount each account of an equal split shows.
inline Currency equalShare(Currency total, int parts) { return parts > 0 ? total / Currency::fromUnits(parts) : total; }

// ---- Merge and transfer ----------------------------------------------------------------

// Moves the lines `seqs` of `source` (every line when empty) to the end of
// `target`, in the source's order, with their kit and tax rows. When no line
// stays in the source it is deleted and its table may become dirty.
Reshape moveLines(QSqlDatabase db, int source, int target, const QList<int> &seqs = {}, const ReadCheck &shown = {});

// An open account the merge and the transfer may pick.
struct OpenAccount {
    int id = 0;
    QString name;
};
// Open accounts (kinds 0 to 1000) other than `except`, of users between the two ids.
std::vector<OpenAccount> openAccounts(const QSqlDatabase &db, int except, int userFrom, int userTo);

inline constexpr char DivididaProductos[] = "La cuenta fue dividida por productos.";
inline constexpr char DivididaIguales[] = "La cuenta fue dividida en partes iguales.";
inline constexpr char Combinada[] = "La cuenta fue combinada.";
inline constexpr char Transferidos[] = "Los productos fueron transferidos.";
inline constexpr char SinCuentasEliminar[] = "No se encontraron cuentas para eliminar.";
inline constexpr char TransfieraAntes[] = "Transfiera los productos antes de eliminar la cuenta.";

} // namespace qv::accounts
