#include "accounts/documents/SalesDocumentRows.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <utility>
#include <vector>

namespace qv::acct {

namespace {

// The vehicle's and the mechanic's columns: value, alias and the key that says there is one.
struct Linked {
    const char *value, *alias, *key;
};
constexpr Linked LinkedColumns[] = {
    {"v.serie", "Serie", "d.id_vehiculo"},  {"v.placa", "Placa", "d.id_vehiculo"},
    {"br.name", "Marca", "d.id_vehiculo"},  {"mo.name", "Modelo", "d.id_vehiculo"},
    {"co.desc_", "Color", "d.id_vehiculo"}, {"me.name", "Mecanico", "d.id_mecanico"},
};

// The client's name is a blob: read per row it is opened per row.
const QString ClientColumns = QStringLiteral("cast(substring(c.name from 1 for 1000) as varchar(1000)) Cliente, c.rfc");
const QString VehicleJoins = QStringLiteral("left join mecanicos me on me.id = d.id_mecanico "
                                            "left join vehiculos v on v.id = d.id_vehiculo "
                                            "left join cat_brands br on br.id = v.id_marca "
                                            "left join cat_modelo mo on mo.id = v.id_modelo "
                                            "left join cat_color co on co.id = v.id_color ");
// The names a long list takes from small catalogues: the catalogue's name replaces the key
// the placeholder selects, or the key of the column `keyField` names. Estatus_doc is the
// procedure's where the class is 6, and is named only where it is not.
struct Named {
    const char *alias, *table, *keyField, *join;
};
constexpr Named NamedColumns[] = {
    {"Usuario", "cat_employees", nullptr, "left join cat_employees u on u.id = d.id_user "},
    {"Clase_doc", "cat_doc_classes", nullptr, "left join cat_doc_classes cl on cl.id = d.id_class "},
    {"Estatus_doc", "cat_doc_status", "ID_STATUS", "left join cat_doc_status st on st.id = d.id_status "},
    {"metodo_pago", "sat_cat_metodopago", nullptr, "left join sat_cat_metodopago mp on mp.id = d.id_metodopago "},
};
const QString StatusProcedure = QStringLiteral("(select sf.str_result from PROC_SALDOFAVOR(d.id) sf)");
const QString WithReturns = QStringLiteral("CON DEVOLUCIONES");
const QString WithoutReturns = QStringLiteral("SIN DEVOLUCIONES");
// PROCEDURE_FORMAS_PAGO's result is at most this many characters; a tender that would pass it is left out.
constexpr qsizetype TendersLength = 1000;
// Ids this close read as one range: the documents between them cost less than another range.
constexpr int RangeGap = 8;
constexpr int RangesPerStatement = 200;

QString linkedColumns(bool inStatement)
{
    QStringList out;
    for (const Linked &c : LinkedColumns)
        out << QStringLiteral("iif(%1 > 0, %2, 'No Aplica') %3")
                   .arg(QLatin1String(c.key),
                        // A bare null would make the text a CHAR, which the driver pads to its bytes.
                        inStatement ? QLatin1String(c.value) : QLatin1String("cast(null as varchar(1))"),
                        QLatin1String(c.alias));
    return out.join(QStringLiteral(", "));
}

int column(const QStringList &fields, const char *name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    throw DbError(std::string("the document list selects no ") + name);
}

// Sorted ids as runs of near ids.
std::vector<std::pair<int, int>> idRanges(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    std::vector<std::pair<int, int>> out;
    for (const int id : ids) {
        if (!out.empty() && qint64(id) - out.back().second <= RangeGap)
            out.back().second = id;
        else
            out.emplace_back(id, id);
    }
    return out;
}

// Runs `sql`, whose "%1" is a condition on `key`, for every run of `ids`, and hands each row to `use`.
template <typename Use>
void readByIds(const QSqlDatabase &db, const QString &sql, const char *key, const std::vector<int> &ids, Use use)
{
    const auto ranges = idRanges(ids);
    for (size_t first = 0; first < ranges.size(); first += RangesPerStatement) {
        const size_t last = std::min(ranges.size(), first + RangesPerStatement);
        QStringList terms;
        QVariantList values;
        for (size_t i = first; i < last; ++i) {
            terms << QStringLiteral("%1 between ? and ?").arg(QLatin1String(key));
            values << ranges[i].first << ranges[i].second;
        }
        QSqlQuery q = run(db, sql.arg(terms.join(QStringLiteral(" or "))), values);
        while (q.next())
            use(q);
    }
}

// A tender's name as the procedure reads it and its place in the database's order of names; equal
// names share a place, as they are one name to the procedure's DISTINCT.
struct Tender {
    qint64 place;
    QString name;
};

// Every tender of the catalogue by id, and the one a payment of no known tender reads as.
struct Tenders {
    QHash<int, Tender> byId;
    Tender unknown;
};

Tenders readTenders(const QSqlDatabase &db)
{
    // The names are ordered once here: ordered per payment they cost more than the list's own rows.
    QSqlQuery q = run(db, QStringLiteral("select t.id, t.name, dense_rank() over (order by t.name) from "
                                         "(select m.id, coalesce(m.name, 'EFECTIVO') name from cat_pmtmtd m "
                                         "union all select cast(null as integer), 'EFECTIVO' from rdb$database) t"));
    Tenders out;
    while (q.next()) {
        const Tender t{q.value(2).toLongLong(), dbText(q.value(1))};
        if (q.value(0).isNull())
            out.unknown = t;
        else
            out.byId.insert(q.value(0).toInt(), t);
    }
    return out;
}

// The procedure's joining of one document's tenders: each name once, in the order of names.
QString joinTenders(std::vector<const Tender *> tenders)
{
    std::stable_sort(tenders.begin(), tenders.end(), [](const Tender *a, const Tender *b) { return a->place < b->place; });
    QString out;
    for (size_t i = 0; i < tenders.size(); ++i) {
        if (i > 0 && tenders[i]->place == tenders[i - 1]->place)
            continue;
        const QString &name = tenders[i]->name;
        if (textCharacters(out) + textCharacters(name) + 2 > TendersLength)
            continue;
        // The procedure compares with '' as the database does, trailing blanks aside.
        const bool empty = std::all_of(out.cbegin(), out.cend(), [](QChar c) { return c == u' '; });
        out = empty ? name : out + QStringLiteral(", ") + name;
    }
    return out;
}

// Replaces each row's key in the named columns by the catalogue's name.
void nameFromCatalogues(const QSqlDatabase &db, ListedRows &listed)
{
    const int classAt = column(listed.fields, "ID_CLASS");
    for (const Named &n : NamedColumns) {
        const int at = column(listed.fields, n.alias);
        const int keyAt = n.keyField ? column(listed.fields, n.keyField) : at;
        QSqlQuery q = run(db, QStringLiteral("select id, name from %1").arg(QLatin1String(n.table)));
        QHash<int, QVariant> names;
        while (q.next())
            names.insert(q.value(0).toInt(), q.value(1));
        const QVariant none(q.record().field(1).metaType());
        for (QVariantList &row : listed.rows) {
            if (n.keyField && row[classAt].toInt() == 6)
                continue;
            const QVariant &key = row[keyAt];
            row[at] = key.isNull() ? none : names.value(key.toInt(), none);
        }
    }
}

void complete(const QSqlDatabase &db, ListedRows &listed)
{
    nameFromCatalogues(db, listed);
    const QStringList &f = listed.fields;
    const int idAt = column(f, "ID");
    const int tendersAt = column(f, "TIPO_PAGO");
    const int discountAt = column(f, "APLICO_DESC");
    const int returnsAt = column(f, "DEVOLUCIONES");
    const int clientAt = column(f, "ID_CLIENT");
    const int nameAt = column(f, "CLIENTE");
    const int rfcAt = column(f, "RFC");
    const int emailAt = column(f, "EMAIL");
    std::vector<int> linkedAt;
    for (const Linked &c : LinkedColumns)
        linkedAt.push_back(column(f, c.alias));

    QHash<int, int> rowOf;
    std::vector<int> all, tendered, returnable, linked, clients;
    QSet<int> clientSeen;
    rowOf.reserve(listed.rows.size());
    for (int r = 0; r < listed.rows.size(); ++r) {
        const QVariantList &row = listed.rows[r];
        const int id = row[idAt].toInt();
        rowOf.insert(id, r);
        all.push_back(id);
        // The placeholders say which documents ask: a null tender for classes up to 1, "SIN
        // DEVOLUCIONES" for class 0, a null vehicle or mechanic for a document that has one.
        if (!row[clientAt].isNull() && !clientSeen.contains(row[clientAt].toInt())) {
            clientSeen.insert(row[clientAt].toInt());
            clients.push_back(row[clientAt].toInt());
        }
        if (row[tendersAt].isNull())
            tendered.push_back(id);
        if (dbText(row[returnsAt]) == WithoutReturns)
            returnable.push_back(id);
        if (std::any_of(linkedAt.begin(), linkedAt.end(), [&](int c) { return row[c].isNull(); }))
            linked.push_back(id);
    }
    const auto rowFor = [&](const QSqlQuery &q) {
        const auto it = rowOf.constFind(q.value(0).toInt());
        return it == rowOf.cend() ? nullptr : &listed.rows[*it];
    };

    if (!tendered.empty()) {
        const Tenders catalogue = readTenders(db);
        QHash<int, std::vector<const Tender *>> paid;
        readByIds(db,
                  QStringLiteral("select p.id_doc, p.id_formapago from documents_cred_payment p "
                                 "where p.status = 1 and (%1)"),
                  "p.id_doc", tendered, [&](const QSqlQuery &q) {
                      const QVariant tender = q.value(1);
                      const auto known = tender.isNull() ? catalogue.byId.cend() : catalogue.byId.constFind(tender.toInt());
                      paid[q.value(0).toInt()].push_back(known == catalogue.byId.cend() ? &catalogue.unknown : &*known);
                  });
        for (const int id : tendered)
            listed.rows[rowOf.value(id)][tendersAt] = joinTenders(paid.value(id));
    }

    readByIds(db,
              QStringLiteral("select distinct dp.id_doc from documents_parts dp where dp.perc_desc > 0 and (%1)"),
              "dp.id_doc", all, [&](const QSqlQuery &q) {
                  if (QVariantList *row = rowFor(q))
                      (*row)[discountAt] = 1;
              });

    readByIds(db,
              QStringLiteral("select distinct r.id_rel_return from documents r where r.id_class = 6 and (%1)"),
              "r.id_rel_return", returnable, [&](const QSqlQuery &q) {
                  QVariantList *row = rowFor(q);
                  if (row && dbText((*row)[returnsAt]) == WithoutReturns)
                      (*row)[returnsAt] = WithReturns;
              });

    if (!clients.empty()) {
        QHash<int, QVariantList> byId;
        readByIds(db,
                  QStringLiteral("select c.id, ") + ClientColumns + QStringLiteral(", c.email from cat_clients c "
                                                                                  "where (%1)"),
                  "c.id", clients, [&](const QSqlQuery &q) {
                      byId.insert(q.value(0).toInt(), {q.value(1), q.value(2), q.value(3)});
                  });
        for (QVariantList &row : listed.rows) {
            const auto it = row[clientAt].isNull() ? byId.cend() : byId.constFind(row[clientAt].toInt());
            if (it == byId.cend())
                continue;
            row[nameAt] = it->at(0);
            row[rfcAt] = it->at(1);
            row[emailAt] = it->at(2);
        }
    }

    readByIds(db, QStringLiteral("select d.id, ") + linkedColumns(true) + QStringLiteral(" from documents d ") +
                      VehicleJoins + QStringLiteral("where (%1)"),
              "d.id", linked, [&](const QSqlQuery &q) {
                  QVariantList *row = rowFor(q);
                  if (!row)
                      return;
                  for (size_t c = 0; c < linkedAt.size(); ++c)
                      (*row)[linkedAt[c]] = q.value(int(c) + 1);
              });
}

QString catalogueJoins()
{
    QString out;
    for (const Named &n : NamedColumns)
        out += QLatin1String(n.join);
    return out;
}

} // namespace

PerDocumentColumns perDocumentColumns(bool inStatement)
{
    if (inStatement)
        return {QStringLiteral("iif(d.id_class <= 1, (select fp.PAGOS_CONCATENADOS from PROCEDURE_FORMAS_PAGO(d.id) "
                               "fp), '')"),
                ClientColumns,
                linkedColumns(true),
                QStringLiteral("iif(exists(select 1 from documents_parts dp where dp.id_doc = d.id and "
                               "dp.perc_desc > 0), 1, 0)"),
                QStringLiteral("c.email"),
                QStringLiteral("trim(case when d.id_class = 0 then iif(exists(select 1 from documents r where "
                               "r.id_class = 6 and r.id_rel_return = d.id), '%1', '%2') else 'NO APLICA' end)")
                    .arg(WithReturns, WithoutReturns),
                QStringLiteral("u.name"),
                QStringLiteral("cl.name"),
                QStringLiteral("iif(d.id_class = 6, %1, st.name)").arg(StatusProcedure),
                QStringLiteral("mp.name"),
                QStringLiteral("left join cat_clients c on c.id = d.id_client ") + catalogueJoins() + VehicleJoins};
    return {QStringLiteral("cast(iif(d.id_class <= 1, null, '') as varchar(1000))"),
            QStringLiteral("cast(null as varchar(1000)) Cliente, cast(null as varchar(15)) rfc"),
            linkedColumns(false),
            QStringLiteral("0"),
            QStringLiteral("cast(null as varchar(1)) email"),
            QStringLiteral("trim(case when d.id_class = 0 then '%1' else 'NO APLICA' end)").arg(WithoutReturns),
            QStringLiteral("d.id_user"),
            QStringLiteral("d.id_class"),
            QStringLiteral("iif(d.id_class = 6, %1, null)").arg(StatusProcedure),
            QStringLiteral("d.id_metodopago"),
            QString()};
}

ListedRows readSalesDocuments(const QSqlDatabase &db, const SqlStatement &query)
{
    // One transaction sees the rows and what completes them alike; a caller's open one is joined.
    QSqlDatabase conn = db;
    const bool own = conn.driver()->hasFeature(QSqlDriver::Transactions) && conn.transaction();
    ListedRows listed;
    try {
        {
            QSqlQuery q = run(conn, query.sql, query.values);
            const QSqlRecord rec = q.record();
            const int columns = rec.count();
            for (int i = 0; i < columns; ++i)
                listed.fields << rec.fieldName(i);
            while (q.next()) {
                QVariantList row;
                row.reserve(columns);
                for (int i = 0; i < columns; ++i)
                    row << q.value(i);
                listed.rows.append(std::move(row));
            }
        }
        complete(conn, listed);
    } catch (...) {
        if (own)
            conn.rollback();
        throw;
    }
    if (own)
        conn.commit();
    return listed;
}

} // namespace qv::acct
