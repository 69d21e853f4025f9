#pragma once
// Rentals of a product (TfrmcalendarRenta, TfrmlistaAddInvPend): the bookings
// of a month as one-day events, and the quantities that rentals left pending
// in TBL_INVENTARIO_X_ACTUALIZAR put back into stock.
//
// Applying a pending row marks it finished only while it is still pending with
// the quantity and product listed, and in the same transaction raises the
// product's stock by that quantity and records the direct adjustment; applied
// twice, it adds once, and a row another till changed since it was listed is
// refused. The audit row follows the commit. No widget header.

#include <QColor>
#include <QDate>
#include <QString>
#include <utility>
#include <vector>

class QSqlDatabase;
class TdmData;

namespace qv::acct {

inline constexpr char ConfirmAddPendingStock[] = "¿Está seguro de agregar estos productos al inventario?";
// The events' label colour as stored (the text "637655"), blue-green-red: RGB (215, 186, 9).
inline constexpr int RentalLabelColor = 637655;
QColor rentalLabelColour();

// "ENERO" ... "DICIEMBRE"; empty outside 1..12.
QString monthName(int month);
// The first and the last day of the date's month.
std::pair<QDate, QDate> monthOf(const QDate &date);

struct RentalEvent
{
    int id = 0;      // 1, 2, 3 ... in date order
    QString caption; // "Cliente : " client " # : " quantity
    QDate start;     // Start, Finish, ActualStart and ActualFinish
    int type = 0, options = 3, idRef = 0, typeDate = 5;
    int labelColor = RentalLabelColor;
};
// The bookings of the product between the two dates (waiting lines at a rental rate).
std::vector<RentalEvent> rentalEvents(const QSqlDatabase &main, int product, const QDate &from, const QDate &to);

struct PendingStock
{
    int id = 0;
    double qty = 0;
    QString desc;
    QDate captured, due;
    int finished = 0;
    int product = 0; // id_producto, as listed
};
std::vector<PendingStock> pendingStock(const QSqlDatabase &main, int product);

enum class ApplyOutcome { Applied, ChangedMeanwhile, Failed };
ApplyOutcome applyPendingStock(TdmData &dm, int product, const PendingStock &row, int user);

} // namespace qv::acct
