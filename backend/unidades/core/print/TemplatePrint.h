#pragma once
// Template printing: the rules that say where a template prints, and the
// conversions between the databases and the report engine.
//
// Every ticket, document and receipt is a template found by its internal
// number: the terminal's own copy (`tbl_report` with `type_print` 1) wins over
// the business's template in `REPORTS`; a number found in neither prints
// nothing. Printer names are CUPS queue names; an empty name means CUPS's
// default queue. Print pipelines carry text blobs as text and every number as
// an exact decimal text, so the engine never formats the binary value of a
// double.

#include "core/money/Currency.h"
#include "report_pipeline.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

struct TConfig;

namespace qv {

// A print that cannot be started (a printer that does not open, a drawer code
// that is not a byte). The message is the user's.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Where one template prints: the queue (empty: CUPS's default) and whether the
// preview window shows it first.
struct PrintTarget {
    QString printer;
    bool preview = false;
};

// The printer and preview of a template number. The business's templates:
// 1 and 1002 on the ticket printer, 700, 1000 and 1001 on the document
// printer, each previewed by its switch; any other number on the default
// printer, always previewed. A terminal's copy of 1 or 1002 prints like the
// business's; any other copy prints on the printer saved in the template
// (`templatePrinter`, empty for the default) without preview.
PrintTarget printTargetFor(int nIDReport, bool terminalCopy, const TConfig &config, const QString &templatePrinter);

// The ticket printer and its preview switch: the target of tickets and receipts.
PrintTarget ticketTarget(const TConfig &config);

// The templates whose kit-part band follows the kit setting.
bool isKitTicket(int nIDReport);

// The kit-part rows a stored document has, and whether tickets show them
// (CONFIG.B_SHOWPARTS_KIT). Either reads 0 / false when it cannot be read: a
// ticket then prints without the kit parts it cannot count.
int kitPartCount(const QSqlDatabase &db, int nID);
bool showsKitPartsNote(const QSqlDatabase &db);

// The cash drawer's opening codes: decimal byte values separated by ",", blanks
// and tabs around each ignored ("27, 112,0,25,250" is 1B 70 00 19 FA). Throws
// PrintError for an item that is not a whole number from 0 to 255.
QByteArray drawerCodes(const QString &strSend);

// A print pipeline from an active query, read from its current row on: text
// blobs become text, numbers exact decimal texts; columns named in `rawColumns`
// (pictures) keep their bytes.
QvReport::Pipeline printPipeline(const QString &name, QSqlQuery &query, const QStringList &rawColumns = {});

// Runs a select with bound values and reads it as a print pipeline. Throws
// qv::DbError when the statement fails.
QvReport::Pipeline queryPipeline(const QSqlDatabase &db, const QString &name, const QString &sql,
                                 const QVariantList &values, const QStringList &rawColumns = {});

// The pipeline with one more field, computed from each row.
QvReport::Pipeline withField(const QvReport::Pipeline &pipeline, const QString &field,
                             const std::function<QVariant(const QVariantMap &row)> &compute);

// The pipeline with its amount in words as a page reads it: the stored words
// keep the blanks of their spelling, a printed line has single blanks.
QvReport::Pipeline withPrintedWords(const QvReport::Pipeline &pipeline,
                                    const QString &field = QStringLiteral("AMOUNT_WORDS"));

// An amount in words as a printed line reads it: with single blanks.
QString printedWords(const QString &stored);

// The row's fields of an address: street, outside and inside number (either may
// be null), neighbourhood and postal code.
struct AddressFields {
    const char *street, *noExt, *noInt, *colonia, *cp;
};
// A part of an address that says nothing: blank, or a number left at 0.
bool blankAddressPart(const QVariant &v);
// The address on one line with only the parts it has: "street no. int., Col. x, C.P. y".
QString addressLine(const QVariantMap &row, const AddressFields &fields);
// The pipeline with `field` holding the address of each row.
QvReport::Pipeline withAddress(const QvReport::Pipeline &pipeline, const QString &field, const AddressFields &fields);

// Profit of one price of the price list: the price less the cost when the price
// is above 0, none otherwise (an empty field); 0 when a value cannot be read.
std::optional<Currency> priceProfit(const QVariant &price, const QVariant &cost);

} // namespace qv
