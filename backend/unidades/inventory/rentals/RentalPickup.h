#pragma once
// The rental pick-up list (TfrmFlotante): lines of notes still out on rent
// (DOCUMENTS_PARTS.B_RENTA_ACTIVA = 1) by the date agreed for picking them up,
// and marking one as picked up.
//
// Marking closes the line only while it is still the active rental listed
// (same product, quantity and note, the note neither cancelled nor changed in
// kind), and in the same transaction puts its quantity back into stock and
// records the return (DOCUMENTS_DEVUELTOS of type 2, prices 0, dated now); two
// tills marking one line raise the stock once, and a line another till changed
// since it was listed is refused. The audit row follows the commit. No widget
// header.

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

class QSqlDatabase;
class TdmData;

namespace qv::inventory {

inline constexpr char ConfirmPickup[] = "¿Está seguro de marcar como entrada el producto seleccionado?";

// One row of memData.
struct PickupLine
{
    int id = 0; // DOCUMENTS_PARTS.ID
    int product = 0;
    int document = 0;
    double qty = 0;
    QString desc, client, notes;
    QDate date;
    QTime time;
    int docClass = 0, docStatus = 0; // the note's, as listed
};

// The dates strip: every pick-up date with lines still out.
std::vector<QDate> pickupDates(const QSqlDatabase &main);
// The lines due up to `today` (no day given) or those of one day.
std::vector<PickupLine> pickupLines(const QSqlDatabase &main, const std::optional<QDate> &day);

enum class PickupOutcome { Marked, ChangedMeanwhile, Failed };
PickupOutcome markPickedUp(TdmData &dm, const PickupLine &line, int user);

// The audit reason of a pick-up.
QString pickupAuditReason(double qty, const QString &client);

} // namespace qv::inventory
