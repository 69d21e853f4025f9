#pragma once
// The data steps of TfrmMain's start-up and show, without widgets: the cloud
// service addresses copied into the terminal, expired commissions and loans,
// the stock of lot-managed products, the opening cash fund, the names of the
// document kinds, the stock alert and the report list of the "Reportes" tab.
//
// Every value is bound. A database error of a read throws qv::DbError, as the
// window lets a failed start-up step end at the application's error box.

#include "core/money/Currency.h"
#include "core/db/SqlScript.h"

#include <QString>
#include <vector>

class TdmData;
namespace qv { class MemoryTable; }

namespace qv::mainwin {

struct ServiceAddress {
    int id = 0;
    QString url;
};
// The entries of an address list ("number=address" separated by "["), in list
// order. Blanks are kept in the address; an entry without "=" or whose number is
// not a whole number is skipped and written to the text log without its address.
std::vector<ServiceAddress> parseServiceAddresses(const QString &list);
// Replaces the rows of tbl_urlservices by the list's entries in one local
// script; a list blank after trimming leaves the table as it is. False (the
// table as it was) when the script failed.
bool copyServiceAddresses(TdmData &dm, const QString &list);

// Commissions whose end date has passed become 0 (committed at once).
void expireCommissions(TdmData &dm);
// One statement per lot-managed product setting its stock to the sum of its lots.
qv::SqlScript lotStockScript(TdmData &dm);
// Loan lines of notes charged by rate whose loan period (doc_date + CONFIG row 1
// DAY_LIMITEPRESTAMO days) ended before today become b_tarifa_prestamo 3.
qv::SqlScript expiredLoansScript(TdmData &dm);
// Daily summaries of earlier days still open are marked closed.
qv::SqlScript closeOldSummariesScript();

// Today's cash fund of the user is 0 or less: the opening fund is asked.
bool openingFundMissing(TdmData &dm, int userId);
// The opening fund row (money put in by the user, tender 0, server date and time).
qv::SqlStatement openingFundStatement(int userId, qv::Currency amount);

// The five document kinds of memDocs, each renamed to its shown CAT_DOC_CLASSES name.
void nameDocumentKinds(TdmData &dm, qv::MemoryTable &memDocs);

// Products that need stock (TdmData::sqlStockMon) and the status-bar text of that count.
int stockAlertCount(TdmData &dm);
QString stockAlertText(int count);

struct ReportEntry {
    int id = 0;
    QString name;
    int idInternal = 0;
};
// The shown reports (flag_show set) in table order: every one for an
// administrator or a user with bit 15, else only reports 10, 50, 900 and 1011.
std::vector<ReportEntry> reportList(TdmData &dm, int privileges);

// What the main connection reports of its engine and database.
struct ServerInfo {
    QString engine;
    int pageSize = 0; // bytes
    int sweepInterval = 0;
};
ServerInfo serverInfo(TdmData &dm);

} // namespace qv::mainwin
