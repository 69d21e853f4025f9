/*
 * Reads and writes the workshop's vehicles and their service sheets. For a vehicle, checkVehicle
 * looks for missing or repeated data and vehicleSaveSql then builds the statement; the check does
 * not run inside the save, so the caller has to call it first. A sheet starts in insertIntake with
 * status 0, is closed by the statement of exitSql with status 1, and is listed by vehicleSheets,
 * which turns that status into text. The history queries share rangeCondition for their optional
 * dates.
 */
#include "products/workshop/Vehicles.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"

namespace qv::products {

namespace {

// The form in which texts are saved and serials compared: " ab 12 " becomes "AB 12", inner blank
// kept.
QString stored(const QString &text)
{
    return text.trimmed().toUpper();
}

// Used only to compare plates, not to store them: "abc 12 3" becomes "ABC123", while the saved
// plate stays "ABC 12 3".
QString withoutBlanks(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out.toUpper();
}

// " and <column> between ? and ?" with the range's dates, or nothing.
QString rangeCondition(const char *column, const std::optional<DateRange> &range, QVariantList &values)
{
    if (!range)
        return {};
    // The dates go to the end of the list, so the condition must follow every other placeholder of
    // the statement, as it does after the vehicle's in both callers.
    values << range->from << range->to;
    // A column name cannot be a bound parameter, so it is put into the text; callers pass fixed
    // literals here.
    return QStringLiteral(" and %1 between ? and ?").arg(QLatin1String(column));
}

} // namespace

// Any id other than 0 is looked up as it is, and one that is not found does not fall back to the
// main client.
ShownClient shownClient(const QSqlDatabase &main, int id)
{
    QSqlQuery q = id != 0 ? qv::run(main, QStringLiteral("select id, name from cat_clients where id = ?"), {id})
                          : qv::run(main, QStringLiteral("select first 1 id, name from cat_clients where b_main = 1"));
    if (!q.next())
        return {};
    return {q.value(0).toInt(), dbText(q.value(1))};
}

// When no document matches, sum() yields null and not 0, and that null is what reaches
// Currency::fromVariant.
Currency clientDebt(const QSqlDatabase &main, int clientId)
{
    return Currency::fromVariant(qv::scalar(main,
                                            QStringLiteral("select sum(d.amount_saldo) from documents d "
                                                           "where (d.id_status = 0) and (d.id_class in (0, 1)) "
                                                           "and d.id_client = ?"),
                                            {clientId}));
}

bool loadVehicle(const QSqlDatabase &main, int id, VehicleData &data)
{
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select id_cliente, id_marca, id_modelo, id_color, year_, placa, kilometraje, "
                                         "serie from vehiculos where id = ?"),
                          {id});
    if (!q.next())
        return false;
    // The list fills VehicleData in the order its fields are declared, so the select, this list
    // and the struct have to change together. When there is no row, data keeps its former
    // contents.
    data = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
            dbText(q.value(4)),  dbText(q.value(5)),  dbText(q.value(6)),  dbText(q.value(7))};
    return true;
}

// Returns the first refusal found: empty plate, empty serial, repeated plate, repeated serial. The
// database is asked only once both texts are present, and the duplicate counts look only at the
// vehicles of data.cliente.
VehicleRefusal checkVehicle(const QSqlDatabase &main, int tag, int id, const VehicleData &data)
{
    if (data.placa.trimmed().isEmpty())
        return {VehicleField::Placa, QStringLiteral("No se ha capturado la placa del vehículo."), true};
    if (data.serie.trimmed().isEmpty())
        return {VehicleField::Serie, QStringLiteral("No se ha capturado el número de serie del vehículo."), true};
    // The extra placeholder and the extra id below depend on the same test, tag 1; if they
    // differed, the number of values would not match the SQL.
    const QString others = tag == 1 ? QStringLiteral(" and id <> ?") : QString();
    QVariantList values{withoutBlanks(data.placa), data.cliente};
    if (tag == 1)
        values << id;
    // Both sides lose their spaces and letter case: a typed "abc 123" is bound as "ABC123" and a
    // stored "ABC 123" is reduced to the same, so they count as equal.
    if (qv::scalarInt(main,
                      QStringLiteral("select count(*) from vehiculos where replace(upper(trim(placa)), ' ', '') = ? "
                                     "and id_cliente = ?") + others,
                      values) > 0)
        return {VehicleField::Placa,
                QStringLiteral("El número de placa ya se encuentra capturado para el cliente seleccionado.")};
    // Only the first value changes; the client and, on an edit, the id keep their places for the
    // second query. Inner blanks count here, so "X 9" and "X9" are different serials.
    values[0] = stored(data.serie);
    if (qv::scalarInt(main,
                      QStringLiteral("select count(*) from vehiculos where upper(trim(serie)) = ? and id_cliente = ?") +
                          others,
                      values) > 0)
        return {VehicleField::Serie,
                QStringLiteral("El número de serie ya se encuentra capturado para el cliente seleccionado.")};
    // The default field is None, which makes ok() true.
    return {};
}

// The same eight columns that vehicleSaveSql updates; one added there belongs here too.
ReadCheck vehicleAsLoaded(const QSqlDatabase &main, int id)
{
    return ReadCheck().readRow(main, QStringLiteral("vehiculos"), id,
                               {QStringLiteral("id_cliente"), QStringLiteral("id_marca"), QStringLiteral("id_modelo"),
                                QStringLiteral("id_color"), QStringLiteral("year_"), QStringLiteral("placa"),
                                QStringLiteral("kilometraje"), QStringLiteral("serie")});
}

SqlStatement vehicleSaveSql(int tag, int id, const VehicleData &d)
{
    // One list serves both statements, so the insert's columns and the update's assignments must
    // keep this order. The four texts pass through stored(), which also fits the trimmed,
    // upper-cased comparison of checkVehicle.
    QVariantList values{d.cliente,        d.marca,           d.modelo,
                        d.color,          stored(d.year),    stored(d.placa),
                        stored(d.kilometraje), stored(d.serie)};
    if (tag == 0)
        return {QStringLiteral("insert into vehiculos (id_cliente, id_marca, id_modelo, id_color, year_, placa, "
                               "kilometraje, serie) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                values};
    // The id comes last, matching the where clause after the eight assignments.
    values << id;
    return {QStringLiteral("update vehiculos set id_cliente = ?, id_marca = ?, id_modelo = ?, id_color = ?, "
                           "year_ = ?, placa = ?, kilometraje = ?, serie = ? where id = ?"),
            values};
}

// Left joins keep the vehicle when a catalogue id, such as 0 for one not chosen, finds no row;
// that name is then null. An unknown vehicle gives a header with all its texts empty.
VehicleHeader vehicleHeader(const QSqlDatabase &main, int id)
{
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select v.placa, v.serie, v.year_, b.name, m.name, co.desc_, c.name "
                                         "from vehiculos v left join cat_brands b on b.id = v.id_marca "
                                         "left join cat_modelo m on m.id = v.id_modelo "
                                         "left join cat_color co on co.id = v.id_color "
                                         "left join cat_clients c on c.id = v.id_cliente where v.id = ?"),
                          {id});
    if (!q.next())
        return {};
    return {dbText(q.value(0)), dbText(q.value(1)), dbText(q.value(2)), dbText(q.value(3)),
            dbText(q.value(4)), dbText(q.value(5)), dbText(q.value(6))};
}

// The client shown is the one recorded on the sheet, not the vehicle's present owner, so older
// sheets keep their client after the vehicle changes hands.
std::vector<SheetRow> vehicleSheets(const QSqlDatabase &main, int vehicle, const std::optional<DateRange> &range)
{
    QVariantList values{vehicle};
    // Building the text also appends the range's dates to values, so the query can run only after
    // this. For vehicle 5 without a range the list is just 5; with one it is 5, from, to.
    const QString sql =
        QStringLiteral("select t.id, t.estatus, t.date_, t.time_, v.placa, t.gasolina_, t.km_, t.date_out, "
                       "t.time_out, c.name, e.name, t.servicio, t.notas_, t.notas_out, c.phone_1, c.email "
                       "from documents_in_taller t left join vehiculos v on v.id = t.id_vehiculo "
                       "left join cat_clients c on c.id = t.id_cliente "
                       "left join cat_employees e on e.id = t.id_user where t.id_vehiculo = ?") +
        rangeCondition("t.date_", range, values) + QStringLiteral(" order by t.id");
    std::vector<SheetRow> rows;
    QSqlQuery q = qv::run(main, sql, values);
    while (q.next()) {
        SheetRow r;
        r.folio = q.value(0).toInt();
        r.estatus = q.value(1).toInt();
        // Status 0 comes from insertIntake; the 1 written by exitSql, like any other value, reads
        // as having left.
        r.estatusText = r.estatus == 0 ? QStringLiteral("En Taller") : QStringLiteral("Salió de taller");
        r.date = q.value(2).toDate();
        r.time = q.value(3).toTime();
        r.placa = dbText(q.value(4));
        r.gasolina = dbText(q.value(5));
        r.km = dbText(q.value(6));
        // The intake's insert sets no exit date or time; a null one reads as an invalid QDate or
        // QTime.
        r.dateOut = q.value(7).toDate();
        r.timeOut = q.value(8).toTime();
        r.cliente = dbText(q.value(9));
        r.capturo = dbText(q.value(10));
        r.servicio = dbText(q.value(11));
        r.notas = dbText(q.value(12));
        r.notasOut = dbText(q.value(13));
        r.phone = dbText(q.value(14));
        r.email = dbText(q.value(15));
        rows.push_back(std::move(r));
    }
    return rows;
}

// One row per document line, so a document without lines does not appear. Code, description and
// prices come from the line itself and survive a later change or removal of the product, whereas
// supplier and class come from the product as it is now. Lines are ordered by document and then by
// their sequence.
std::vector<HistoryLine> vehicleLines(const QSqlDatabase &main, int vehicle, const std::optional<DateRange> &range)
{
    QVariantList values{vehicle};
    const QString sql =
        QStringLiteral("select d.doc_no, d.doc_date, d.doc_time, k.name, s.name, p.code, p.code_ex, p.barcode, "
                       "p.qty, p.desc_short, p.price, p.tax, p.total, p.monto_desc, e.name, pv.name, c.name, cl.name "
                       "from documents_parts p join documents d on d.id = p.id_doc "
                       "left join cat_doc_classes k on k.id = d.id_class "
                       "left join cat_doc_status s on s.id = d.id_status "
                       "left join cat_employees e on e.id = d.id_user "
                       "left join products pr on pr.id = p.id_prod "
                       "left join cat_provs pv on pv.id = pr.id_prov "
                       "left join cat_clients c on c.id = d.id_client "
                       "left join cat_classes cl on cl.id = pr.id_class where d.id_vehiculo = ?") +
        rangeCondition("d.doc_date", range, values) + QStringLiteral(" order by d.id, p.seq");
    std::vector<HistoryLine> rows;
    QSqlQuery q = qv::run(main, sql, values);
    while (q.next()) {
        HistoryLine l;
        l.folio = dbText(q.value(0));
        l.date = q.value(1).toDate();
        l.time = q.value(2).toTime();
        l.tipo = dbText(q.value(3));
        l.estatus = dbText(q.value(4));
        l.code = dbText(q.value(5));
        l.codeEx = dbText(q.value(6));
        l.barcode = dbText(q.value(7));
        l.qty = q.value(8).toDouble();
        l.desc = dbText(q.value(9));
        l.price = Currency::fromVariant(q.value(10));
        l.tax = Currency::fromVariant(q.value(11));
        l.total = Currency::fromVariant(q.value(12));
        l.descuento = Currency::fromVariant(q.value(13));
        l.usuario = dbText(q.value(14));
        l.proveedor = dbText(q.value(15));
        l.cliente = dbText(q.value(16));
        l.clase = dbText(q.value(17));
        rows.push_back(std::move(l));
    }
    return rows;
}

// An empty answer means the exit may go ahead. Comments made only of blanks count as missing.
QString checkExit(const QDate &date, const QString &comments)
{
    if (!date.isValid() || comments.trimmed().isEmpty())
        return QStringLiteral("Capture la fecha y los comentarios de salida.");
    return {};
}

// The sheet's id is bound last, after the three columns. Comments are stored as typed, without the
// trimming that checkExit uses for its test.
SqlStatement exitSql(int sheet, const QDate &date, const QTime &time, const QString &comments)
{
    return {QStringLiteral("update documents_in_taller set estatus = 1, date_out = ?, time_out = ?, notas_out = ? "
                           "where id = ?"),
            {date, time, comments, sheet}};
}

// Date and time come from the database server's clock, not the terminal's. Failure has two routes,
// a commit that answers false and a thrown DbError; both return 0 and fill error if the caller
// gave one. On success error is left as it was.
int insertIntake(TdmData &dm, const Intake &in, QString *error)
{
    try {
        ScriptTransaction tx(dm);
        const int id = tx.insertReturning(
                             QStringLiteral("insert into documents_in_taller (id_cliente, id_vehiculo, km_, gasolina_, "
                                            "servicio, notas_, date_, time_, id_user, estatus) "
                                            "values (?, ?, ?, ?, ?, ?, current_date, current_time, ?, 0)"),
                             {in.client, in.vehicle, in.km, in.gasolina, in.servicio, in.notas, in.user},
                             QStringLiteral("ID"))
                           .toInt();
        if (!tx.commit()) {
            if (error)
                *error = tx.error();
            return 0;
        }
        // The key is handed out only after the commit, so a caller never receives the folio of a
        // sheet that was not stored.
        return id;
    } catch (const qv::DbError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return 0;
    }
}

} // namespace qv::products
