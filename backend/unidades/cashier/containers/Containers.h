#pragma once
// Returnable containers: the deposit lines of a note (B_PRESTAMO_P 1) and their
// fate in B_TARIFA_PRESTAMO: 0 pending return, 1 returned by the customer,
// 2 replaced by the business, 3 overdue. A line expires on its note's date plus
// CONFIG.DAY_LIMITEPRESTAMO days and is overdue when that day is before today.
//
// A refund is one transaction: the cash-out movement (key from RETURNING), every
// pending line of the note to state 1 with that movement, and each refunded
// line restocked with its own IN_INVENTORI_APP row. The refund pays the lines
// the dialog found: when another terminal refunded, changed or added a pending
// line of the note since, the whole refund is refused and nothing is written,
// so a deposit is paid back once and only the amount shown. Marking a line
// replaced likewise needs the line as listed. The folio is looked up among the
// notes of the company in use. No widget header.

#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <vector>

class TdmData;

namespace qv::cashier {

inline constexpr char FolioNoEncontrado[] = "No se encontró el folio.";
inline constexpr char ListaVacia[] = "No se encontró información en la lista.";
inline constexpr char FolioVencido[] = "El folio ya se encuentra vencido.";
inline constexpr char YaDevuelto[] = "Los envases del folio ya fueron devueltos.";
inline constexpr char NoFinalizada[] = "No se pudo finalizar la operación.";

enum ContainerState { Pendiente = 0, Devuelto = 1, Repuesto = 2, Vencido = 3 };
// "PENDIENTES PARA DEVOLVER", ... ; empty for an unknown state.
QString containerStateName(int state);

struct ContainerLine {
    int partId = 0; // DOCUMENTS_PARTS.ID
    int idDoc = 0, seq = 0, idProd = 0, folio = 0, state = 0;
    double qty = 0;
    QString desc;
    Currency precioReal, total;
    QDate captured, expires, received; // received: the refund movement's date, when any
    bool overdue = false;
};

// The pending container lines of the note with folio `folio` of `company`
// (the newest such note when several share it), each with its overdue flag
// against the server's date. Throws qv::DbError.
std::vector<ContainerLine> pendingContainers(const QSqlDatabase &main, int company, int folio);

// The container lines in `state` of notes with deposits, by folio.
std::vector<ContainerLine> containersInState(const QSqlDatabase &main, int state);

struct Refund {
    bool ok = false;
    bool changedMeanwhile = false;
    int movement = 0;
    Currency amount;
    QString message; // the refusal or the database's text
};
// Pays back the pending deposits of document `idDoc` for the logged user:
// `shown` are its pending lines as the dialog found them.
Refund refundContainers(TdmData &dm, int idDoc, const std::vector<ContainerLine> &shown);

// "Marcar como repuesto" of one overdue line: the refusal of the line's state,
// empty when it may be marked.
QString replaceRefusal(int state);
// Marks the listed overdue line replaced and restocks it; nothing moves unless
// it is Saved.
SaveOutcome markReplaced(TdmData &dm, const ContainerLine &line);

} // namespace qv::cashier
