#include "inventory/kardex/Kardex.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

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

// Sale lines and kit parts share the document's columns: doc_no, date, time,
// class, class name, status name, status, b_devuelto, qty, desc, unit, total, user, client.
KardexRow saleRow(const QSqlQuery &q)
{
    KardexRow r;
    r.docNo = dbText(q.value(0));
    r.date = q.value(1).toDate();
    r.time = q.value(2).toTime();
    const QVariant returned = q.value(7);
    const QString kind = documentKind(q.value(3), dbText(q.value(4)), dbText(q.value(5)));
    if (!returned.isNull() && returned.toInt() == 0)
        r.documento = kind + QStringLiteral(" (NO SE REINTEGRÓ)");
    else if (!returned.isNull() && returned.toInt() == 1)
        r.documento = kind;
    r.qty = saleSign(q.value(6)) * q.value(8).toDouble();
    r.desc = dbText(q.value(9));
    r.unitario = Currency::fromVariant(q.value(10));
    r.total = Currency::fromVariant(q.value(11));
    r.usuario = dbText(q.value(12));
    r.clienteProv = dbText(q.value(13));
    return r;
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

std::vector<KardexRow> kardexRows(const QSqlDatabase &main, KardexSource source, int product, const KardexRange &range)
{
    std::vector<KardexRow> rows;
    QSqlQuery q = qv::run(main, kardexSourceSql(source), {product, range.from, range.to});
    while (q.next()) {
        switch (source) {
        case KardexSource::Entries:
        case KardexSource::Outputs: {
            const bool in = source == KardexSource::Entries;
            rows.push_back({dbText(q.value(0)), q.value(1).toDate(), q.value(2).toTime(),
                            in ? QStringLiteral("ENTRADA") : QStringLiteral("SALIDA"),
                            (in ? 1 : -1) * q.value(3).toDouble(), dbText(q.value(4)),
                            Currency::fromVariant(q.value(5)), Currency::fromVariant(q.value(6)), dbText(q.value(7)),
                            dbText(q.value(8))});
            break;
        }
        case KardexSource::Returned: {
            KardexRow r;
            r.docNo = dbText(q.value(0));
            const int kind = q.value(5).isNull() ? -1 : q.value(5).toInt();
            r.date = (kind == 0 ? q.value(1) : q.value(3)).toDate();
            r.time = (kind == 0 ? q.value(2) : q.value(4)).toTime();
            if (kind == 1)
                r.documento = QStringLiteral("SE REINTEGRÓ POR CANCELACIÓN");
            else if (kind == 2)
                r.documento = QStringLiteral("SE PASÓ A RECOGER Y SE REINTEGRÓ");
            else
                r.documento = documentKind(q.value(6), dbText(q.value(7)), dbText(q.value(8)));
            r.qty = (kind == 1 || kind == 2 ? 1 : -1) * q.value(9).toDouble();
            r.desc = dbText(q.value(10));
            r.unitario = Currency::fromVariant(q.value(11));
            r.total = Currency::fromVariant(q.value(12));
            r.usuario = dbText(q.value(13));
            r.clienteProv = dbText(q.value(14));
            rows.push_back(r);
            break;
        }
        case KardexSource::SaleLines:
        case KardexSource::KitParts:
            rows.push_back(saleRow(q));
            break;
        case KardexSource::Adjustments: {
            const Currency cost = Currency::fromVariant(q.value(4));
            rows.push_back({QStringLiteral("S/D"), q.value(0).toDate(), q.value(1).toTime(),
                            QStringLiteral("AJUSTE DIRECTO"), q.value(2).toDouble(), dbText(q.value(3)), cost, cost,
                            dbText(q.value(5)), dbText(q.value(6))});
            break;
        }
        case KardexSource::Count:
            break;
        }
    }
    return rows;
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
    std::vector<KardexRow> rows;
    for (int s = 0; s < int(KardexSource::Count); ++s) {
        try {
            std::vector<KardexRow> part = kardexRows(main, KardexSource(s), product, range);
            rows.insert(rows.end(), part.begin(), part.end());
        } catch (const DbError &) {
            load.failedSources << kardexSourceName(KardexSource(s));
        }
    }
    QSqlDatabase db = local;
    if (!db.transaction()) {
        load.message = QStringLiteral("No se finalizo la operación realize de nuevo");
        return load;
    }
    try {
        qv::run(db, QStringLiteral("delete from tbl_kardex"));
        // Rows go in a block at a time: one statement's run per row would cost more
        // than the row itself.
        constexpr int Block = 100;
        const auto statement = [&db](int count) {
            QString sql = QStringLiteral("insert into tbl_kardex (doc_no, doc_date, doc_time, documento, qty, "
                                         "desc_short, unitario, total, usuario, cliente_prov) values ");
            for (int i = 0; i < count; ++i)
                sql += i == 0 ? QStringLiteral("(?,?,?,?,?,?,?,?,?,?)") : QStringLiteral(",(?,?,?,?,?,?,?,?,?,?)");
            QSqlQuery q(db);
            if (!q.prepare(sql))
                throw DbError(q.lastError().text().toStdString());
            return q;
        };
        QSqlQuery block = statement(Block);
        for (size_t first = 0; first < rows.size(); first += Block) {
            const int count = int(std::min<size_t>(Block, rows.size() - first));
            QSqlQuery rest = count < Block ? statement(count) : QSqlQuery();
            QSqlQuery &insert = count < Block ? rest : block;
            int i = 0;
            for (size_t n = first; n < first + size_t(count); ++n) {
                const KardexRow &r = rows[n];
                insert.bindValue(i++, r.docNo);
                insert.bindValue(i++, r.date);
                insert.bindValue(i++, r.time);
                insert.bindValue(i++, r.documento);
                insert.bindValue(i++, r.qty);
                insert.bindValue(i++, r.desc);
                insert.bindValue(i++, r.unitario.toSql());
                insert.bindValue(i++, r.total.toSql());
                insert.bindValue(i++, r.usuario);
                insert.bindValue(i++, r.clienteProv);
            }
            if (!insert.exec())
                throw DbError(insert.lastError().text().toStdString());
        }
        if (!db.commit())
            throw DbError(db.lastError().text().toStdString());
    } catch (const DbError &) {
        db.rollback();
        load.message = QStringLiteral("No se finalizo la operación realize de nuevo");
        return load;
    }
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
