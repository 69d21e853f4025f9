#pragma once
// The product movement report (TfrmViewIOHist): every stock movement of one
// product in a date range, incoming quantities positive and outgoing ones
// negative, rebuilt into the terminal's scratch table tbl_kardex from six
// sources of the main database (entries, outputs, returned goods, sale lines,
// kit parts, direct adjustments).
//
// The dates are bound; each row goes in through one prepared insert, all in one
// local transaction, so a name with an apostrophe is just a name. The rows
// written are kept in the display's order, so the grid needs no second read of
// the table. A source
// whose query fails is left out and named; the others still load. With one
// date empty the range is open on that side: from the first movement, or up
// to today. No widget header.

#include "core/money/Currency.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <vector>

class QSqlDatabase;

namespace qv::inventory {

inline constexpr char NoCutDates[] = "No ha seleccionado las fechas de corte.";
inline constexpr char KardexSourcesFailed[] = "No se pudieron leer los movimientos de: ";

struct KardexRow
{
    QString docNo;
    QDate date;
    QTime time;
    QString documento;
    double qty = 0;
    QString desc;
    Currency unitario, total;
    QString usuario, clienteProv;
};

// The six sources in their order, as they name themselves in a failure.
enum class KardexSource { Entries, Outputs, Returned, SaleLines, KitParts, Adjustments, Count };
QString kardexSourceName(KardexSource source);

// The range actually read: an empty start reads from the first movement, an empty end up to today.
struct KardexRange
{
    QDate from, to;
};
KardexRange kardexRange(const QDate &from, const QDate &to, const QDate &today);

struct KardexLoad
{
    bool done = false;           // the table was rebuilt
    QString message;             // the user's message (dates missing, sources left out, the local failure)
    QStringList failedSources;   // names of the sources whose query failed
    std::vector<KardexRow> rows; // when done: the table's rows in sqlKardex's order
};

// A source's query; it binds the product and the two dates of the range.
QString kardexSourceSql(KardexSource source);

// "&Filtro": empties tbl_kardex and fills it again. Both dates empty: nothing changes.
KardexLoad rebuildKardex(const QSqlDatabase &main, const QSqlDatabase &local, int product, const QDate &from,
                         const QDate &to);
// sqlKardex: the table by date and time.
std::vector<KardexRow> readKardex(const QSqlDatabase &local);
// The rows the grid shows after a run: those just written when the table was
// rebuilt (taken out of `load`), else the table as it stands.
std::vector<KardexRow> shownKardex(KardexLoad &load, const QSqlDatabase &local);
// The footer of "Cantidad": the net movement.
double kardexNet(const std::vector<KardexRow> &rows);

struct KardexProduct
{
    QString code, codeEx, barcode, desc;
};
KardexProduct kardexProduct(const QSqlDatabase &main, int product);

} // namespace qv::inventory
