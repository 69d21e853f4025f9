/*
 * Reads document rows for picking, by folios, by dates or by a combined filter, and turns ticks
 * and typed folios into lists of numbers. The three queries share readRows(), which goes by column
 * position, so their select lists must keep the same nine columns in the same order. Folios,
 * dates, client and class are bound as parameters and never written into the SQL.
 */
#include "accounts/notes/NotePickers.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlQuery>
#include <QStringList>

namespace qv::acct {

namespace {

std::vector<FolioRow> readRows(QSqlQuery &q)
{
    std::vector<FolioRow> rows;
    while (q.next()) {
        FolioRow r;
        // Both id fields get the document's id; b_procesar isn't read from the query.
        r.id = r.id_doc = q.value(0).toInt();
        r.Folio = q.value(1).toInt();
        r.subtotal = Currency::fromVariant(q.value(2));
        r.iva = Currency::fromVariant(q.value(3));
        r.monto = Currency::fromVariant(q.value(4));
        r.fecha = q.value(5).toDate();
        r.hora = q.value(6).toTime();
        r.Forma_pago = dbText(q.value(7));
        r.cliente = dbText(q.value(8));
        rows.push_back(std::move(r));
    }
    return rows;
}

// Ends inside the where clause with a trailing space, so callers can append "and ..." directly.
// Pending notes are those with status 0, the others those with status 1.
QString notesSql(bool pending)
{
    return QStringLiteral("select doc.id id_doc,doc.doc_no Folio,doc.amount_sub subtotal,doc.amount_tax iva,"
                          "doc.amount_total monto,doc.doc_date fecha,doc.doc_time hora,"
                          "iif(doc.id_class <= 1,(select PAGOS_CONCATENADOS from PROCEDURE_FORMAS_PAGO(doc.id)),'') "
                          "Forma_pago,c.name from documents doc left join cat_pmtmtd pmt on pmt.id = doc.id_pmtmtd "
                          "left join cat_clients c on c.id = doc.id_client where (doc.id_status = %1) and "
                          "(doc.id_class = 0) and (doc.b_timbrado = 0) ")
        .arg(pending ? 0 : 1);
}

} // namespace

// One list for the whole process: callers get a reference to the same vector, and its rows stay
// until someone clears them.
std::vector<FolioRow> &memFolios()
{
    static std::vector<FolioRow> rows;
    return rows;
}

QList<int> tickedDocuments(const std::vector<FolioRow> &rows)
{
    QList<int> ids;
    for (const FolioRow &r : rows)
        if (r.b_procesar == 1)
            ids << r.id_doc;
    return ids;
}

// All or nothing: "1, 2,3" gives 1, 2, 3, but a single bad piece empties the result and names
// itself in the refusal. Empty text and "1,,3" are refused too, as an empty piece is no number.
FolioList parseFolios(const QString &text)
{
    FolioList out;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const QString t = piece.trimmed();
        const int n = t.toInt(&ok);
        // toInt() accepts a sign, so "+5" and "-5" are turned away separately; a number too large
        // for int already fails in toInt().
        if (!ok || t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
            out.folios.clear();
            out.refusal = QStringLiteral("El folio \"%1\" no es un número entero; escriba los folios separados por "
                                         "comas (Ejemplo 1,2,3).")
                              .arg(t);
            return out;
        }
        out.folios << n;
    }
    return out;
}

std::vector<FolioRow> notesByFolios(const QSqlDatabase &db, const QList<int> &folios, bool pending)
{
    // "in ()" is not valid SQL, so an empty list never reaches the database.
    if (folios.isEmpty())
        return {};
    QStringList marks;
    QVariantList values;
    // One mark per folio: 4 and 9 give "in (?,?)" with two values.
    for (int f : folios) {
        marks << QStringLiteral("?");
        values << f;
    }
    QSqlQuery q = run(db, notesSql(pending) + QStringLiteral("and doc.doc_no in (") + marks.join(QLatin1Char(','))
                              + QStringLiteral(") order by doc.doc_no"),
                      values);
    return readRows(q);
}

// between includes both end dates; a from later than to finds nothing.
std::vector<FolioRow> notesByDates(const QSqlDatabase &db, const QDate &from, const QDate &to, bool pending)
{
    QSqlQuery q = run(db, notesSql(pending) + QStringLiteral("and (doc.doc_date between ? and ?) order by doc.doc_no"),
                      {from, to});
    return readRows(q);
}

std::vector<FolioRow> documentsBy(const QSqlDatabase &db, const DocumentFilter &filter)
{
    QString sql = QStringLiteral("select doc.id id_doc,doc.doc_no Folio,doc.amount_sub subtotal,doc.amount_tax iva,"
                                 "doc.amount_total monto,doc.doc_date fecha, doc.doc_time hora,pmt.name Forma_pago,"
                                 "c.name from documents doc left join cat_pmtmtd pmt on pmt.id = doc.id_pmtmtd "
                                 "left join cat_clients c on c.id = doc.id_client where (doc.id_class = ?) ");
    // Each condition adds its text and its values together, which keeps the marks and values in
    // the same order. The class comes first because its mark is already in the base query.
    QVariantList values{filter.idClass};
    if (filter.client) {
        sql += QStringLiteral("and (doc.id_client = ?) ");
        values << *filter.client;
    }
    if (filter.hideProcessed)
        sql += QStringLiteral("and (doc.B_ORDERPROCESS = 0) ");
    if (filter.dates) {
        sql += QStringLiteral("and (doc.doc_date between ? and ?) ");
        values << filter.dates->first << filter.dates->second;
    }
    sql += QStringLiteral("order by doc.id");
    QSqlQuery q = run(db, sql, values);
    return readRows(q);
}

// Position 0 gives class 3 and position 2 class 2; anything else, including 1 and the -1 of an
// empty selection, gives 0.
int classOfKind(int index)
{
    switch (index) {
    case 0: return 3;
    case 2: return 2;
    default: return 0;
    }
}

} // namespace qv::acct
