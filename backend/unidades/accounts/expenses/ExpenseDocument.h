#pragma once
// TfrmDocOutEditor's and TfrmPmtDtlEditor's rules: an expense document
// (DOCUMENTS_OUT with its DOCUMENTS_OUT_DETAIL lines) edited through the
// terminal's pmt_dtl.
//
// A new document and a change are each one transaction (header and lines
// together), so a failing line leaves no header behind and a failed change
// leaves the stored document as it was. Dates are bound, never written as text.
// No widget header; every value is bound.

#include "accounts/stored/StoredSave.h"
#include "core/db/ReadCheck.h"
#include "core/money/Currency.h"

#include <QDate>
#include <QLocale>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

class TdmData;

namespace qv::acct::expenses {

struct ExpenseHeader {
    int idProv = 0;
    int idStatus = 1;
    int idPmtMtd = -1;  // -1: none chosen
    QString billNo;
    QDate docDate;
    QString notes;
    Currency total;     // amnt_total as stored; a save writes the lines' sum in amnt_sub and amnt_total
    int tipoDoc = 0;    // 0 "RECIBO", 1 "FACTURA"
};

// One pmt_dtl row.
struct ExpenseLine {
    int id = 0;
    int idType = 0;
    QString ref;
    Currency amount;
    int idAccnt = 0;
    QDate pmtDate;
    QString targetAccnt, notes;
};

// A supplier, payment form or expense kind offered in a list.
struct Choice {
    int id = 0;
    QString name, extra;
};
std::vector<Choice> suppliers(const QSqlDatabase &main);     // name, address and RFC
std::vector<Choice> paymentForms(const QSqlDatabase &main);  // id_metodopago 1
std::vector<Choice> expenseKinds(const QSqlDatabase &main);  // cat_pmt_class

// delete_tmp, suma_total and the lines of pmt_dtl.
bool clearLines(TdmData &dm);
Currency linesTotal(const QSqlDatabase &local);
std::vector<ExpenseLine> lines(const QSqlDatabase &local);
// A line appended (id 0) or changed; the new or changed row's id, 0 on failure.
int putLine(TdmData &dm, const ExpenseLine &l);
bool deleteLine(TdmData &dm, int id);

// load_data: the stored header, its lines copied into pmt_dtl; nullopt when
// there is no such document. Throws qv::DbError.
std::optional<ExpenseHeader> loadExpense(TdmData &dm, int id);

// The checks of the detail dialog's OK and of the editor's "&Ok", each with its
// message; empty when nothing refuses. The dialog's kind is -1 when none is
// chosen and its amount is as typed, read in the box's locale.
QString lineRefusal(int idType, const QString &amountText, const QLocale &locale);
QString headerRefusal(const ExpenseHeader &h);
inline constexpr char PaymentFormFirst[] = "Por favor, indique el tipo de pago antes de ingresar el detalle del mismo.";
inline constexpr char NoLines[] = "No hay registros para editar. ";

// The stored document and its lines as the editor loaded them. Throws qv::DbError.
ReadCheck expenseAsLoaded(const QSqlDatabase &main, int id);

using SaveResult = StoredSave;
// A new document (idOut 0) or a change of idOut (B_ONLINE 2, its lines
// rewritten), with the lines of pmt_dtl, in one transaction. A change given what
// was loaded writes nothing when another till changed the document or its lines
// since; the error is then ChangedMeanwhileMessage.
SaveResult saveExpense(TdmData &dm, int idOut, const ExpenseHeader &h, const ReadCheck &loaded = {});

} // namespace qv::acct::expenses
