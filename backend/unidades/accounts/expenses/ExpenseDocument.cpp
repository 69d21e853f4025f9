/*
 * Moves an expense document between the main database and the local table pmt_dtl, where its lines
 * are edited. loadExpense fills that table, putLine and deleteLine change it, and saveExpense
 * reads it back and writes header and lines in one transaction. The header travels separately, as
 * an ExpenseHeader held by the caller. For an existing document the caller also keeps the
 * ReadCheck from expenseAsLoaded and hands it to saveExpense, which refuses to overwrite a
 * document changed since then. The refusal functions return the message to show, or an empty text
 * when the input is acceptable.
 */
#include "accounts/expenses/ExpenseDocument.h"

#include "accounts/stored/StoredSave.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/db/SqlScript.h"
#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qv::acct::expenses {

namespace {

// The query must give the id first and the name second; a third column is optional and becomes the
// extra text, which stays empty without it.
std::vector<Choice> choices(const QSqlDatabase &db, const QString &sql)
{
    std::vector<Choice> rows;
    QSqlQuery q = run(db, sql);
    while (q.next())
        rows.push_back({q.value(0).toInt(), dbText(q.value(1)), q.record().count() > 2 ? dbText(q.value(2)) : QString()});
    return rows;
}

// An invalid date is bound as a null that still has the date type, so a missing date is stored as
// NULL.
QVariant dateValue(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

} // namespace

// Without the coalesce calls, a supplier missing either address or rfc would lose both, since
// joining text with NULL gives NULL in SQL.
std::vector<Choice> suppliers(const QSqlDatabase &main)
{
    return choices(main, QStringLiteral("select id, name, coalesce(address, '') || '  ' || coalesce(rfc, '') "
                                        "from cat_provs order by name"));
}

std::vector<Choice> paymentForms(const QSqlDatabase &main)
{
    return choices(main, QStringLiteral("select id, name from cat_pmtmtd where id_metodopago = 1 order by id"));
}

std::vector<Choice> expenseKinds(const QSqlDatabase &main)
{
    return choices(main, QStringLiteral("select id, name from cat_pmt_class order by name"));
}

bool clearLines(TdmData &dm) { return dm.executeScriptLocal({{QStringLiteral("delete from pmt_dtl"), {}}}); }

Currency linesTotal(const QSqlDatabase &local)
{
    // Summed here, each amount read exactly, rather than in the embedded engine's floating point.
    Currency t;
    for (const ExpenseLine &l : lines(local))
        t += l.amount;
    return t;
}

// The order by id matters beyond display: saveExpense inserts the lines in this sequence, and
// loadExpense reads them back by their new ids, so the order survives a save.
std::vector<ExpenseLine> lines(const QSqlDatabase &local)
{
    std::vector<ExpenseLine> rows;
    QSqlQuery q = run(local, QStringLiteral("select id, id_type, ref, amount, id_accnt, pmt_date, target_accnt, notes_ "
                                            "from pmt_dtl order by id"));
    while (q.next()) {
        ExpenseLine l;
        l.id = q.value(0).toInt();
        l.idType = q.value(1).toInt();
        l.ref = dbText(q.value(2));
        l.amount = Currency::fromVariant(q.value(3));
        l.idAccnt = q.value(4).toInt();
        l.pmtDate = q.value(5).toDate();
        l.targetAccnt = dbText(q.value(6));
        l.notes = dbText(q.value(7));
        rows.push_back(l);
    }
    return rows;
}

// An id above 0 rewrites that line and is returned; otherwise the line is inserted and its new id
// returned. Database errors do not leave this function: they come back as 0, which callers must
// treat as a failure.
int putLine(TdmData &dm, const ExpenseLine &l)
{
    try {
        if (l.id > 0) {
            run(dm.dbLocal(), QStringLiteral("update pmt_dtl set id_type = ?, ref = ?, amount = ?, id_accnt = ?, "
                                             "pmt_date = ?, target_accnt = ?, notes_ = ? where id = ?"),
                {l.idType, l.ref, l.amount.toSql(), l.idAccnt, dateValue(l.pmtDate), l.targetAccnt, l.notes, l.id});
            return l.id;
        }
        return insertReturning(dm.dbLocal(),
                               QStringLiteral("insert into pmt_dtl (id_type, ref, amount, id_accnt, pmt_date, "
                                              "target_accnt, notes_) values (?, ?, ?, ?, ?, ?, ?)"),
                               {l.idType, l.ref, l.amount.toSql(), l.idAccnt, dateValue(l.pmtDate), l.targetAccnt,
                                l.notes},
                               QStringLiteral("id"))
            .toInt();
    } catch (const DbError &) {
        return 0;
    }
}

bool deleteLine(TdmData &dm, int id)
{
    return dm.executeScriptLocal({{QStringLiteral("delete from pmt_dtl where id = ?"), {id}}});
}

// Returns the header and replaces the contents of pmt_dtl with the document's lines. A missing
// document returns before the local table is touched. The copied lines get new local ids, so an
// ExpenseLine id is not the id of the stored detail row.
std::optional<ExpenseHeader> loadExpense(TdmData &dm, int id)
{
    QSqlQuery q = run(dm.dbQXV2(), QStringLiteral("select o.id_prov, o.id_status, o.id_pmtmtd, o.bill_no, o.doc_date, "
                                                  "o.notes, o.amnt_total, o.ID_TIPODOC from documents_out o "
                                                  "where o.id = ?"),
                      {id});
    if (!q.next())
        return std::nullopt;
    ExpenseHeader h;
    h.idProv = q.value(0).toInt();
    h.idStatus = q.value(1).toInt();
    // A missing payment form becomes -1 because 0 passes as a chosen one: headerRefusal rejects
    // values below 0.
    h.idPmtMtd = q.value(2).isNull() ? -1 : q.value(2).toInt();
    h.billNo = dbText(q.value(3));
    h.docDate = q.value(4).toDate();
    h.notes = dbText(q.value(5));
    h.total = Currency::fromVariant(q.value(6));
    h.tipoDoc = q.value(7).toInt();
    QSqlQuery d = run(dm.dbQXV2(), QStringLiteral("select id_type, id_accnt, ref, amount, pmt_date, target_accnt, notes_ "
                                                  "from documents_out_detail where id_doc = ? order by id"),
                      {id});
    // The delete leads the script so that lines of a document edited before do not mix with these.
    SqlScript script{{QStringLiteral("delete from pmt_dtl"), {}}};
    while (d.next())
        script.append({QStringLiteral("insert into pmt_dtl (id_type, id_accnt, ref, amount, pmt_date, target_accnt, "
                                      "notes_) values (?, ?, ?, ?, ?, ?, ?)"),
                       {d.value(0), d.value(1), dbText(d.value(2)), Currency::fromVariant(d.value(3)).toSql(),
                        dateValue(d.value(4).toDate()), dbText(d.value(5)), dbText(d.value(6))}});
    if (!dm.executeScriptLocal(script))
        throw DbError("pmt_dtl");
    return h;
}

// Reports the first problem found. A type of 0 is accepted, below 0 means none chosen. The amount
// is read by the locale's rules, and unreadable text gets the same message as zero or a negative
// amount.
QString lineRefusal(int idType, const QString &amountText, const QLocale &locale)
{
    if (idType < 0)
        return QStringLiteral("Es obligatorio introducir un tipo de gasto.");
    if (amountText.trimmed().isEmpty())
        return QStringLiteral("Es obligatorio introducir el monto del pago.");
    const std::optional<Currency> amount = parseAmount(amountText.trimmed(), locale);
    if (!amount || *amount <= Currency())
        return QStringLiteral("El monto tiene que ser mayor a cero.");
    return {};
}

// The supplier id must be above 0, while a payment form of 0 is valid. An invoice number of spaces
// counts as missing.
QString headerRefusal(const ExpenseHeader &h)
{
    if (h.idProv <= 0)
        return QStringLiteral("Es obligatorio seleccionar un proveedor. ");
    if (h.billNo.trimmed().isEmpty())
        return QStringLiteral("Es obligatorio introducir el número de la factura.");
    if (h.idPmtMtd < 0)
        return QStringLiteral("El tipo de pago del documento es obligatorio.");
    return {};
}

// Records the header columns and the detail lines for a later comparison, so it has to be taken
// when the document is loaded, not just before the save. The order by keeps unchanged lines in the
// same sequence for both readings.
ReadCheck expenseAsLoaded(const QSqlDatabase &main, int id)
{
    ReadCheck loaded;
    // The row lock also holds its lines: every change of them goes with a change of the document.
    loaded.readRow(main, QStringLiteral("documents_out"), id,
                   {QStringLiteral("id_prov"), QStringLiteral("id_status"), QStringLiteral("id_pmtmtd"),
                    QStringLiteral("bill_no"), QStringLiteral("amnt_total"), QStringLiteral("notes"),
                    QStringLiteral("doc_date"), QStringLiteral("ID_TIPODOC")});
    loaded.readQuery(main,
                     QStringLiteral("select id, id_type, id_accnt, ref, amount, pmt_date, target_accnt, notes_ from "
                                    "documents_out_detail where id_doc = ? order by id"),
                     {id});
    return loaded;
}

// Writes a new document when `idOut` is 0 or less, otherwise replaces the stored one. The total
// comes from the local lines, not from h.total: lines of 100.00 and 50.50 store 150.50 as both
// subtotal and total, with tax 0. Inside the transaction a refusal sets `error` and returns 0;
// success returns the document's id.
SaveResult saveExpense(TdmData &dm, int idOut, const ExpenseHeader &h, const ReadCheck &loaded)
{
    const std::vector<ExpenseLine> rows = lines(dm.dbLocal());
    Currency total;
    for (const ExpenseLine &l : rows)
        total += l.amount;
    return saveInTransaction(dm, [&](ScriptTransaction &tx, SqlScript &script, QString &error) {
        int id = idOut;
        if (idOut <= 0) {
            // Inserted at once rather than added to the script, because the lines below need the
            // new id.
            id = tx.insertReturning(QStringLiteral("insert into documents_out (id_prov, id_terminal, id_status, id_pmtmtd, "
                                                   "bill_no, amnt_sub, amnt_tax, amnt_tax_ex, amnt_total, notes, "
                                                   "doc_date, id_company, id_user, ID_TIPODOC) values (?, 1, ?, ?, ?, ?, "
                                                   "0, 0, ?, ?, ?, ?, ?, ?)"),
                                    {h.idProv, h.idStatus, h.idPmtMtd, h.billNo, total.toSql(), total.toSql(), h.notes,
                                     dateValue(h.docDate), dm.FIDCompany, dm.FIdUser, h.tipoDoc},
                                    QStringLiteral("ID"))
                     .toInt();
        } else {
            // Checked before the update, which would itself change the header columns being
            // compared.
            if (!loaded.holds(dm.dbQXV2())) {
                error = ChangedMeanwhileMessage;
                return 0;
            }
            // Any count other than one row means the document was not there to update, and the
            // save is refused before its lines are queued.
            if (run(dm.dbQXV2(),
                    QStringLiteral("update documents_out set id_prov = ?, id_terminal = 1, id_status = ?, id_pmtmtd = ?, "
                                   "bill_no = ?, amnt_sub = ?, amnt_tax = 0, amnt_tax_ex = 0, amnt_total = ?, "
                                   "B_ONLINE = 2, notes = ?, doc_date = ?, id_user = ?, ID_TIPODOC = ? where id = ?"),
                    {h.idProv, h.idStatus, h.idPmtMtd, h.billNo, total.toSql(), total.toSql(), h.notes,
                     dateValue(h.docDate), dm.FIdUser, h.tipoDoc, idOut})
                    .numRowsAffected() != 1) {
                error = QStringLiteral("No se encontró el documento de egreso.");
                return 0;
            }
            // Queued ahead of the inserts below; in the other order it would delete the new lines
            // too.
            script.append({QStringLiteral("delete from documents_out_detail where id_doc = ?"), {idOut}});
        }
        for (const ExpenseLine &l : rows)
            // A new document's lines carry its date; a change keeps each line's own.
            script.append({QStringLiteral("insert into documents_out_detail (id_doc, id_type, id_accnt, ref, amount, "
                                          "pmt_date, target_accnt, notes_) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                           {id, l.idType, l.idAccnt, l.ref, l.amount.toSql(),
                            dateValue(idOut <= 0 ? h.docDate : l.pmtDate), l.targetAccnt, l.notes}});
        return id;
    });
}

} // namespace qv::acct::expenses
