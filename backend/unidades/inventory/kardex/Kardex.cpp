#include "inventory/kardex/Kardex.h"

#include "core/db/CommittedReads.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace qv::inventory {

namespace {

const char *const SourceNames[] = {"ENTRADAS", "SALIDAS",        "PRODUCTOS DEVUELTOS",
                                   "VENTAS",   "PARTES DE KITS", "AJUSTES DIRECTOS"};

// The joins that name a sales document's class, status, user and client.
const char *const DocumentJoins = "left join cat_doc_classes cl on cl.id = d.id_class "
                                  "left join cat_doc_status st on st.id = d.id_status "
                                  "left join cat_employees u on u.id = d.id_user "
                                  "left join cat_clients c on c.id = d.id_client ";

// The class name, with the status name after it for notes and invoices.
QString documentKind(const QVariant &docClass, const QString &className, const QString &statusName)
{
    const int k = docClass.toInt();
    if (!docClass.isNull() && (k == 0 || k == 1))
        return className + QLatin1Char(' ') + statusName;
    return className;
}

// A sale line leaves stock unless its document was given back (status 3 and above).
double saleSign(const QVariant &status)
{
    return status.isNull() || status.toInt() < 3 ? -1 : 1;
}

// The five columns every source but the adjustments ends with, from `first`:
// description, unit price, total, user, client or supplier.
void readTail(KardexRow &r, const QVariantList &v, int first)
{
    r.desc = dbText(v[first]);
    r.unitario = Currency::fromVariant(v[first + 1]);
    r.total = Currency::fromVariant(v[first + 2]);
    r.usuario = dbText(v[first + 3]);
    r.clienteProv = dbText(v[first + 4]);
}

// Sale lines and kit parts share the document's columns: doc_no, date, time,
// class, class name, status name, status, b_devuelto, qty, desc, unit, total, user, client.
KardexRow saleRow(const QVariantList &v)
{
    KardexRow r;
    r.docNo = dbText(v[0]);
    r.date = v[1].toDate();
    r.time = v[2].toTime();
    const QVariant &returned = v[7];
    const QString kind = documentKind(v[3], dbText(v[4]), dbText(v[5]));
    if (!returned.isNull() && returned.toInt() == 0)
        r.documento = kind + QStringLiteral(" (NO SE REINTEGRÓ)");
    else if (!returned.isNull() && returned.toInt() == 1)
        r.documento = kind;
    r.qty = saleSign(v[6]) * v[8].toDouble();
    readTail(r, v, 9);
    return r;
}

// A returned-goods row: the cancellation and the rental pick-up put the quantity
// back on the row's own date; any other return takes it out on its document's.
KardexRow returnedRow(const QVariantList &v)
{
    KardexRow r;
    r.docNo = dbText(v[0]);
    const int kind = v[5].isNull() ? -1 : v[5].toInt();
    r.date = (kind == 0 ? v[1] : v[3]).toDate();
    r.time = (kind == 0 ? v[2] : v[4]).toTime();
    if (kind == 1)
        r.documento = QStringLiteral("SE REINTEGRÓ POR CANCELACIÓN");
    else if (kind == 2)
        r.documento = QStringLiteral("SE PASÓ A RECOGER Y SE REINTEGRÓ");
    else
        r.documento = documentKind(v[6], dbText(v[7]), dbText(v[8]));
    r.qty = (kind == 1 || kind == 2 ? 1 : -1) * v[9].toDouble();
    readTail(r, v, 10);
    return r;
}

// Appends the rows one source read.
void appendRows(KardexSource source, const std::vector<QVariantList> &read, std::vector<KardexRow> &rows)
{
    // Texts that repeat on every row of a source are shared, not built per row.
    const QString entrada = QStringLiteral("ENTRADA"), salida = QStringLiteral("SALIDA"), noDoc = QStringLiteral("S/D"),
                  adjustment = QStringLiteral("AJUSTE DIRECTO");
    for (const QVariantList &v : read) {
        switch (source) {
        case KardexSource::Entries:
        case KardexSource::Outputs: {
            const bool in = source == KardexSource::Entries;
            KardexRow r;
            r.docNo = dbText(v[0]);
            r.date = v[1].toDate();
            r.time = v[2].toTime();
            r.documento = in ? entrada : salida;
            r.qty = (in ? 1 : -1) * v[3].toDouble();
            readTail(r, v, 4);
            rows.push_back(std::move(r));
            break;
        }
        case KardexSource::Returned:
            rows.push_back(returnedRow(v));
            break;
        case KardexSource::SaleLines:
        case KardexSource::KitParts:
            rows.push_back(saleRow(v));
            break;
        case KardexSource::Adjustments: {
            const Currency cost = Currency::fromVariant(v[4]);
            rows.push_back({noDoc, v[0].toDate(), v[1].toTime(), adjustment, v[2].toDouble(), dbText(v[3]), cost, cost,
                            dbText(v[5]), dbText(v[6])});
            break;
        }
        case KardexSource::Count:
            break;
        }
    }
}

// The terminal file's own handle behind its Qt connection.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError("the terminal file is not open");
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    if (!h)
        throw DbError("the terminal file is not open");
    return h;
}

// Writes the rows into tbl_kardex through one statement prepared once and stepped
// per row, inside the transaction the connection holds. Each value is bound as
// the Qt driver binds it (texts as they are, the date as yyyy-MM-dd, the time as
// hh:mm:ss.zzz, money as its exact decimal text, an empty text or date as null),
// so the table reads back as before; the driver's own binding costs more per
// value than the row's insert.
void insertRows(const QSqlDatabase &local, const std::vector<KardexRow> &rows)
{
    sqlite3 *h = sqliteHandle(local);
    sqlite3_stmt *raw = nullptr;
    const char sql[] = "insert into tbl_kardex (doc_no, doc_date, doc_time, documento, qty, desc_short, unitario, "
                       "total, usuario, cliente_prov) values (?,?,?,?,?,?,?,?,?,?)";
    if (sqlite3_prepare_v2(h, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errmsg(h));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> insert(raw, sqlite3_finalize);
    // Every text bound lives until the row's step.
    const auto text = [&](int i, const QString &s) {
        if (s.isNull())
            return sqlite3_bind_null(raw, i);
        return sqlite3_bind_text16(raw, i, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_STATIC);
    };
    for (const KardexRow &r : rows) {
        char date[16], time[16];
        const int dateLength = r.date.isValid() ? std::snprintf(date, sizeof date, "%04d-%02d-%02d", r.date.year(),
                                                                r.date.month(), r.date.day())
                                                : -1;
        const int timeLength = r.time.isValid() ? std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", r.time.hour(),
                                                                r.time.minute(), r.time.second(), r.time.msec())
                                                : -1;
        const QString unitario = r.unitario.toString(4), total = r.total.toString(4);
        int rc = text(1, r.docNo);
        if (rc == SQLITE_OK)
            rc = dateLength < 0 ? sqlite3_bind_null(raw, 2)
                                : sqlite3_bind_text(raw, 2, date, dateLength, SQLITE_TRANSIENT);
        if (rc == SQLITE_OK)
            rc = timeLength < 0 ? sqlite3_bind_null(raw, 3)
                                : sqlite3_bind_text(raw, 3, time, timeLength, SQLITE_TRANSIENT);
        if (rc == SQLITE_OK)
            rc = text(4, r.documento);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_double(raw, 5, r.qty);
        if (rc == SQLITE_OK)
            rc = text(6, r.desc);
        if (rc == SQLITE_OK)
            rc = text(7, unitario);
        if (rc == SQLITE_OK)
            rc = text(8, total);
        if (rc == SQLITE_OK)
            rc = text(9, r.usuario);
        if (rc == SQLITE_OK)
            rc = text(10, r.clienteProv);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(raw) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        if (rc != SQLITE_OK) {
            const std::string error = sqlite3_errmsg(h);
            sqlite3_reset(raw);
            throw DbError(error);
        }
        sqlite3_reset(raw);
    }
}

} // namespace

QString kardexSourceName(KardexSource source)
{
    return QString::fromUtf8(SourceNames[int(source)]);
}

KardexRange kardexRange(const QDate &from, const QDate &to, const QDate &today)
{
    return {from.isValid() ? from : QDate(1900, 1, 1), to.isValid() ? to : today};
}

QString kardexSourceSql(KardexSource source)
{
    // Sale lines and kit parts read the same document columns; only the line's quantity and text differ.
    const auto saleSql = [](const char *qtyDesc, const char *from, const char *where) {
        return QStringLiteral("select d.doc_no, d.doc_date, d.doc_time, d.id_class, cl.name, st.name, d.id_status, "
                              "dp.b_devuelto, %1, (dp.price + dp.tax), dp.total, u.name, c.name from %2 %3"
                              "where %4 and d.id_class in (0, 1, 6) and d.doc_date between ? and ?")
            .arg(QLatin1String(qtyDesc), QLatin1String(from), QLatin1String(DocumentJoins), QLatin1String(where));
    };
    switch (source) {
    case KardexSource::Entries:
        return QStringLiteral("select i.bill_no, i.date_create, i.time_create, ii.qty, ii.desc_, (ii.price + ii.tax), "
                              "ii.total, u.name, p.name from depot_in_items ii "
                              "join depot_in i on i.id = ii.id_in "
                              "left join cat_provs p on p.id = i.id_prov "
                              "left join cat_employees u on u.id = i.id_user "
                              "where ii.id_product = ? and i.B_DEVOLUCION <> 1 and i.date_movement between ? and ?");
    case KardexSource::Outputs:
        return QStringLiteral("select o.id, o.date_create, o.time_create, oi.qty, oi.desc_, (oi.price + oi.tax), "
                              "oi.total, u.name, o.notes from depot_out_items oi "
                              "join depot_out o on o.id = oi.id_out "
                              "left join cat_employees u on u.id = o.id_user "
                              "where oi.id_product = ? and o.date_movement between ? and ?");
    case KardexSource::Returned:
        return QStringLiteral("select d.doc_no, d.doc_date, d.doc_time, r.date_, r.time_, r.b_tipo, d.id_class, "
                              "cl.name, st.name, r.qty, r.desc_short, r.unitario, r.total, u.name, c.name "
                              "from documents_devueltos r left join documents d on d.id = r.id_doc %1"
                              "where r.id_producto = ? and d.doc_date between ? and ?")
            .arg(QLatin1String(DocumentJoins));
    case KardexSource::SaleLines:
        return saleSql("dp.qty, dp.desc_short", "documents_parts dp left join documents d on d.id = dp.id_doc",
                       "dp.id_prod = ?");
    case KardexSource::KitParts:
        return saleSql("k.qty, k.desc_",
                       "documents_kit k join documents_parts dp on dp.id_doc = k.id_doc and dp.seq = k.seq "
                       "left join documents d on d.id = k.id_doc",
                       "k.id_producto = ?") +
               QStringLiteral(" order by dp.seq");
    case KardexSource::Adjustments:
        return QStringLiteral("select a.date_, a.time_, a.qty, p.desc_short, p.price_cost, u.name, a.str_phone "
                              "from in_inventori_app a "
                              "left join products p on p.id = a.id_producto "
                              "left join cat_employees u on u.id = a.id_user "
                              "where a.id_producto = ? and a.date_ between ? and ?");
    case KardexSource::Count:
        break;
    }
    return {};
}

KardexLoad rebuildKardex(const QSqlDatabase &main, const QSqlDatabase &local, int product, const QDate &from,
                         const QDate &to)
{
    KardexLoad load;
    if (!from.isValid() && !to.isValid()) {
        load.message = QString::fromUtf8(NoCutDates);
        return load;
    }
    const KardexRange range = kardexRange(from, to, QDate::currentDate());
    // The sources are read in one read-only, read-committed transaction through the
    // client library: the report writes nothing on the main database.
    std::vector<QVariantList> read[int(KardexSource::Count)];
    size_t count = 0;
    {
        CommittedReads reads(main);
        for (int s = 0; s < int(KardexSource::Count); ++s) {
            try {
                read[s] = reads.rows(kardexSourceSql(KardexSource(s)), {product, range.from, range.to});
                count += read[s].size();
            } catch (const DbError &) {
                load.failedSources << kardexSourceName(KardexSource(s));
            }
        }
    }
    std::vector<KardexRow> rows;
    rows.reserve(count);
    for (int s = 0; s < int(KardexSource::Count); ++s) {
        appendRows(KardexSource(s), read[s], rows);
        read[s] = {};
    }
    QSqlDatabase db = local;
    if (!db.transaction()) {
        load.message = QStringLiteral("No se finalizo la operación realize de nuevo");
        return load;
    }
    try {
        qv::run(db, QStringLiteral("delete from tbl_kardex"));
        insertRows(db, rows);
        if (!db.commit())
            throw DbError(db.lastError().text().toStdString());
    } catch (const DbError &) {
        db.rollback();
        load.message = QStringLiteral("No se finalizo la operación realize de nuevo");
        return load;
    }
    // The grid shows what the table now holds in the display query's order (equal
    // dates and times keep the order they were read in); reading it back would give the same.
    std::stable_sort(rows.begin(), rows.end(), [](const KardexRow &a, const KardexRow &b) {
        return a.date != b.date ? a.date < b.date : a.time < b.time;
    });
    load.rows = std::move(rows);
    load.done = true;
    if (!load.failedSources.isEmpty())
        load.message =
            QString::fromUtf8(KardexSourcesFailed) + load.failedSources.join(QStringLiteral(", ")) + QLatin1Char('.');
    return load;
}

std::vector<KardexRow> readKardex(const QSqlDatabase &local)
{
    std::vector<KardexRow> rows;
    QSqlQuery q =
        qv::run(local, QStringLiteral("select doc_no, doc_date, doc_time, documento, qty, desc_short, unitario, "
                                      "total, usuario, cliente_prov from tbl_kardex order by doc_date, doc_time"));
    while (q.next())
        rows.push_back({dbText(q.value(0)), q.value(1).toDate(), q.value(2).toTime(), dbText(q.value(3)),
                        q.value(4).toDouble(), dbText(q.value(5)), Currency::fromVariant(q.value(6)),
                        Currency::fromVariant(q.value(7)), dbText(q.value(8)), dbText(q.value(9))});
    return rows;
}

std::vector<KardexRow> shownKardex(KardexLoad &load, const QSqlDatabase &local)
{
    if (load.done)
        return std::move(load.rows);
    return readKardex(local);
}

double kardexNet(const std::vector<KardexRow> &rows)
{
    double net = 0;
    for (const KardexRow &r : rows)
        net += r.qty;
    return net;
}

KardexProduct kardexProduct(const QSqlDatabase &main, int product)
{
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select p.code, p.code_ex, p.barcode, p.desc_short from products p "
                                         "where p.id = ?"),
                          {product});
    if (!q.next())
        return {};
    return {dbText(q.value(0)), dbText(q.value(1)), dbText(q.value(2)), dbText(q.value(3))};
}

} // namespace qv::inventory
