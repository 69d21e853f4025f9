/*
 * Reads, checks, writes and deletes clients in cat_clients and fills the editor's look-up lists;
 * no state is kept here between calls. An edit starts from loadClient and clientAsLoaded, passes
 * checkClient, and ends in saveClient, which compares the stored columns with the loaded ones
 * before it writes. The insert, the update and that comparison all take their columns from
 * columnValues, so they can't drift apart. saveClient calls neither checkClient nor
 * deleteRefusal's counterpart for deletion, and deleteClientRow does not ask deleteRefusal: the
 * caller has to run the checks first.
 */
#include "accounts/clients/Clients.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QBuffer>
#include <QSqlQuery>
#include <algorithm>
#include <zint.h>

namespace qv::acct {

namespace {

// clientPage reads these columns by position, 0 to 14, so a column put in the middle shifts every
// later one there. The text must begin with "select ", which clientPage cuts off, and end with a
// blank so that "where" can follow.
constexpr const char *listColumns =
    "select c.id,c.name,c.rfc,c.curp,c.address,c.address_additional,c.name_dep,c.name_position,"
    "c.name_contact_position,c.name_contact,c.phone_1,c.phone_2,c.phone_3,c.email,c.b_main from cat_clients c ";

// Takes the id from the first column and the caption from the second; further columns of the query
// are ignored, which is why withholdingTaxes may select four. The rows keep the order of the
// query.
std::vector<Choice> choices(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    std::vector<Choice> out;
    QSqlQuery q = run(db, sql, values);
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1)).trimmed()});
    return out;
}

// The columns the editor writes, with their values, in one order for the
// insert and the update.
QList<QPair<QString, QVariant>> columnValues(const ClientRecord &r)
{
    // A column added here must also be read in loadClient, or the next edit writes the record's
    // default over the stored value. ID_RETISR depends on its flag: bRetIsr 0 with idRetIsr 5
    // writes 0, bRetIsr 1 writes 5. DATE_CAPTURA is left out because only the insert sets it.
    return {
        {QStringLiteral("NAME"), r.name},
        {QStringLiteral("RFC"), r.rfc},
        {QStringLiteral("CURP"), r.curp},
        {QStringLiteral("ADDRESS"), r.address},
        {QStringLiteral("NO_EXT"), r.noExt},
        {QStringLiteral("NO_INT"), r.noInt},
        {QStringLiteral("COLONIA"), r.colonia},
        {QStringLiteral("CODEPOST"), r.codePost},
        {QStringLiteral("ID_COUNTRY"), r.idCountry},
        {QStringLiteral("ID_STATE"), r.idState},
        {QStringLiteral("ID_CITY"), r.idCity},
        {QStringLiteral("ID_LOC"), r.idLoc},
        {QStringLiteral("ADDRESS_ADDITIONAL"), r.addressAdditional},
        {QStringLiteral("CLAVE_COLONIA"), r.claveColonia},
        {QStringLiteral("ID_UBICACION"), r.idUbicacion},
        {QStringLiteral("REFERENCIA"), r.referencia},
        {QStringLiteral("PHONE_1"), r.phone1},
        {QStringLiteral("PHONE_2"), r.phone2},
        {QStringLiteral("PHONE_3"), r.phone3},
        {QStringLiteral("FAX"), r.fax},
        {QStringLiteral("EMAIL"), r.email},
        {QStringLiteral("NAME_CONTACT"), r.nameContact},
        {QStringLiteral("NAME_CONTACT_POSITION"), r.nameContactPosition},
        {QStringLiteral("NAME_DEP"), r.nameDep},
        {QStringLiteral("NAME_POSITION"), r.namePosition},
        {QStringLiteral("RED_SOCIAL"), r.redSocial},
        {QStringLiteral("ID_CLASS"), r.idClass},
        {QStringLiteral("ID_CLASS_SUB_GRUPO"), r.idClassSubGrupo},
        {QStringLiteral("ID_PROMOTOR"), r.idPromotor},
        {QStringLiteral("NO_CLIENTE"), r.noCliente},
        {QStringLiteral("B_DISTRIBUIDOR"), r.bDistribuidor},
        {QStringLiteral("B_TIPO"), 0},
        {QStringLiteral("LIMIT_CREDITO"), r.limitCredito.toSql()},
        {QStringLiteral("FACTOR_ENGANCHE"), r.factorEnganche},
        {QStringLiteral("NO_CUENTA"), r.noCuenta},
        {QStringLiteral("ID_RAZONSOCIAL"), r.idRazonSocial},
        {QStringLiteral("ID_REGIMENFISCAL"), r.idRegimenFiscal},
        {QStringLiteral("ID_USOCFDI"), r.idUsoCfdi},
        {QStringLiteral("B_RETISR"), r.bRetIsr},
        {QStringLiteral("ID_RETISR"), r.bRetIsr == 1 ? r.idRetIsr : 0},
        {QStringLiteral("B_MAIN"), r.bMain},
        {QStringLiteral("B_SEND"), r.bSend},
        {QStringLiteral("B_ONLINE"), r.bOnline},
    };
}

// The SQL does to the column what comparisonKey does to the typed text, so the two have to change
// together or equal names stop matching. `column` goes into the SQL text and must be a literal of
// the code; the key is bound.
bool repeated(const QSqlDatabase &db, const char *column, const QString &key, bool editing, int id)
{
    QString sql = QStringLiteral("select first 1 1 from cat_clients where upper(replace(trim(%1), ' ', '')) = ?")
                      .arg(QLatin1String(column));
    QVariantList values{key};
    if (editing) {
        sql += QStringLiteral(" and id <> ?");
        values << id;
    }
    // The query selects the constant 1, so a valid value means that at least one row matched,
    // whatever the row holds.
    return scalar(db, sql, values).isValid();
}

} // namespace

// Pages by key and not by offset: the caller passes the id of the last row it got, so a page
// ending at id 40 is followed by one that starts at the next id above 40, even when clients were
// added or deleted in between.
std::vector<ClientRow> clientPage(const QSqlDatabase &db, const QString &search, int afterId, int limit)
{
    // The limit is a number and can be set into the text; zero or a negative one becomes 1. With
    // 50 the result is "select first 50 c.id,c.name,...", the first seven characters of
    // listColumns having been dropped.
    QString sql = QStringLiteral("select first %1 ").arg(limit > 0 ? limit : 1)
                  + QString::fromLatin1(listColumns).mid(int(qstrlen("select ")));
    QVariantList values;
    const QString text = search.trimmed().toUpper();
    if (text.isEmpty()) {
        // Here afterId is bound as given, so a negative one also lists ids of 0 and below; the
        // search branch does not.
        sql += QStringLiteral("where c.id > ? ");
        values << afterId;
    } else {
        // The pattern is bound once for each compared column. The casts give those parameters a
        // width of their own: the server would otherwise size them after the column, and a text
        // longer than a phone number, with its two percent signs, could be refused as too long.
        const QString like = QLatin1Char('%') + text + QLatin1Char('%');
        // One bound on the key: "c.id > 0 and c.id > ?" made the server walk the
        // key's index twice over for every client.
        sql += QStringLiteral("where c.id > ? and (upper(trim(c.name)) like cast(? as varchar(8191)) or upper(trim(c.phone_1)) "
                              "like cast(? as varchar(8191)) or upper(trim(c.phone_2)) like cast(? as varchar(8191)) or upper(trim(c.phone_3)) like cast(? as varchar(8191)) or "
                              "upper(trim(c.rfc)) like cast(? as varchar(8191))) ");
        // std::max folds the rule "id above 0" and the page bound into one value: -1 becomes 0, 40
        // stays 40. The five patterns follow the placeholders: name, three phones, RFC.
        values << std::max(afterId, 0) << like << like << like << like << like;
    }
    // Paging rests on this order: without it "first" could take rows from anywhere, and the last
    // id would not be the highest one delivered.
    sql += QStringLiteral("order by c.id");
    std::vector<ClientRow> rows;
    QSqlQuery q = run(db, sql, values);
    while (q.next()) {
        ClientRow r;
        r.id = q.value(0).toInt();
        r.name = dbText(q.value(1));
        r.rfc = dbText(q.value(2));
        r.curp = dbText(q.value(3));
        r.address = dbText(q.value(4));
        r.addressAdditional = dbText(q.value(5));
        r.nameDep = dbText(q.value(6));
        r.namePosition = dbText(q.value(7));
        r.nameContactPosition = dbText(q.value(8));
        r.nameContact = dbText(q.value(9));
        r.phone1 = dbText(q.value(10));
        r.phone2 = dbText(q.value(11));
        r.phone3 = dbText(q.value(12));
        r.email = dbText(q.value(13));
        r.bMain = q.value(14).toInt();
        rows.push_back(std::move(r));
    }
    return rows;
}

int defaultClientId(const QSqlDatabase &db)
{
    // The order makes the answer stable: if rows 3 and 8 both carried the mark, 3 would be
    // returned each time.
    return scalarInt(db, QStringLiteral("select first 1 id from cat_clients where b_main = 1 order by id"));
}

// Columns are read by name, so their order in the table doesn't matter to "select *".
ClientRecord loadClient(const QSqlDatabase &db, int id)
{
    ClientRecord r;
    QSqlQuery q = run(db, QStringLiteral("select * from cat_clients where id = ?"), {id});
    // The record returned for a missing row has id 0 and the defaults of ClientRecord,
    // factorEnganche 1 among them; the id is how a caller can tell.
    if (!q.next())
        return r;
    const NamedColumns c(q);
    r.id = c.integer("ID");
    r.name = c.text("NAME");
    r.rfc = c.text("RFC");
    r.curp = c.text("CURP");
    r.address = c.text("ADDRESS");
    r.noExt = c.text("NO_EXT");
    r.noInt = c.text("NO_INT");
    r.colonia = c.text("COLONIA");
    r.codePost = c.text("CODEPOST");
    r.idCountry = c.integer("ID_COUNTRY");
    r.idState = c.integer("ID_STATE");
    r.idCity = c.integer("ID_CITY");
    r.idLoc = c.integer("ID_LOC");
    r.addressAdditional = c.text("ADDRESS_ADDITIONAL");
    r.claveColonia = c.text("CLAVE_COLONIA");
    r.idUbicacion = c.text("ID_UBICACION");
    r.referencia = c.text("REFERENCIA");
    r.phone1 = c.text("PHONE_1");
    r.phone2 = c.text("PHONE_2");
    r.phone3 = c.text("PHONE_3");
    r.fax = c.text("FAX");
    r.email = c.text("EMAIL");
    r.nameContact = c.text("NAME_CONTACT");
    r.nameContactPosition = c.text("NAME_CONTACT_POSITION");
    r.nameDep = c.text("NAME_DEP");
    r.namePosition = c.text("NAME_POSITION");
    r.redSocial = c.text("RED_SOCIAL");
    r.idClass = c.integer("ID_CLASS");
    r.idClassSubGrupo = c.integer("ID_CLASS_SUB_GRUPO");
    r.idPromotor = c.integer("ID_PROMOTOR");
    r.noCliente = c.text("NO_CLIENTE");
    r.bDistribuidor = c.integer("B_DISTRIBUIDOR");
    r.limitCredito = c.money("LIMIT_CREDITO");
    r.factorEnganche = c.integer("FACTOR_ENGANCHE");
    r.noCuenta = c.text("NO_CUENTA");
    r.idRazonSocial = c.integer("ID_RAZONSOCIAL");
    r.idRegimenFiscal = c.integer("ID_REGIMENFISCAL");
    r.idUsoCfdi = c.integer("ID_USOCFDI");
    r.bRetIsr = c.integer("B_RETISR");
    r.idRetIsr = c.integer("ID_RETISR");
    r.bMain = c.integer("B_MAIN");
    r.bSend = c.integer("B_SEND");
    r.bOnline = c.integer("B_ONLINE");
    // Read but not written back by an edit, so the date of the first capture survives later saves.
    r.dateCaptura = c.value("DATE_CAPTURA").toDate();
    return r;
}

// Inner blanks go as well as outer ones: " Ana Ruiz " and "Anaruiz" both give "ANARUIZ" and count
// as the same name.
QString comparisonKey(const QString &text)
{
    QString key = text.trimmed().toUpper();
    key.remove(QLatin1Char(' '));
    return key;
}

// Returns the first refusal found, the RFC before the name, so the caller has one message and one
// field to show.
ClientRefusal checkClient(const QSqlDatabase &db, const ClientRecord &record, bool editing)
{
    const QString rfc = comparisonKey(record.rfc);
    // The cheap test comes first, so an empty RFC costs no query. Only the value 1 in the setting
    // lets RFCs repeat; any other value leads to the look-up.
    if (!rfc.isEmpty()
        && scalarInt(db, QStringLiteral("select first 1 RFC_REPETIDOS_CLIENTES validate from config")) != 1
        && repeated(db, "rfc", rfc, editing, record.id))
        return {ClientRefusal::Rfc, QStringLiteral("El Registro Federal de causantes esta asignado a otro cliente.")};
    const QString name = comparisonKey(record.name);
    // A name made of blanks alone has an empty key and is refused as missing, before it could be
    // compared with others.
    if (name.isEmpty())
        return {ClientRefusal::Name, QStringLiteral("El nombre del cliente es un dato requerido.")};
    if (repeated(db, "name", name, editing, record.id))
        return {ClientRefusal::Name, QStringLiteral("El nombre ya se encuentra en la base de datos.")};
    return {};
}

// The blank record serves only to give the column names; the values come from the stored row. Any
// column added to columnValues is therefore compared too, unless it is excluded here.
ReadCheck::Columns clientAsLoaded(const QSqlDatabase &db, int id)
{
    QStringList names;
    for (const auto &c : columnValues(ClientRecord{}))
        // The sync's upload mark and a constant are no edit of the client.
        if (c.first != QLatin1String("B_ONLINE") && c.first != QLatin1String("B_TIPO"))
            names << c.first;
    return ReadCheck::columnsNow(db, QStringLiteral("cat_clients"), id, names);
}

ClientSave saveClient(TdmData &dm, ClientRecord record, bool editing, const QDate &today,
                      const ReadCheck::Columns &loaded)
{
    ClientSave result;
    // Replaces what the caller passed, and has to stand before columnValues copies the record: a
    // later change would not reach the SQL.
    record.bOnline = editing ? 2 : 0;
    if (!editing)
        record.dateCaptura = today;
    const auto columns = columnValues(record);
    try {
        ScriptTransaction tx(dm);
        // Compared before the first write, so a stale edit leaves with nothing changed. An empty
        // `loaded`, the default argument, skips the comparison and the edit writes
        // unconditionally.
        if (editing && !loaded.empty() &&
            !ReadCheck().row(QStringLiteral("cat_clients"), record.id, loaded).holds(dm.dbQXV2())) {
            result.changedMeanwhile = true;
            result.error = ChangedMeanwhileMessage;
            return result;
        }
        if (editing) {
            QStringList sets;
            QVariantList values;
            for (const auto &[column, value] : columns) {
                sets << column + QStringLiteral(" = ?");
                values << value;
            }
            // The id goes last because its placeholder stands in the where clause, after those of
            // the set list.
            values << record.id;
            if (!tx.exec({QStringLiteral("update cat_clients set ") + sets.join(QStringLiteral(", "))
                              + QStringLiteral(" where id = ?"),
                          values})) {
                result.error = tx.error();
                return result;
            }
            result.id = record.id;
        } else {
            // The three lists grow in step: the nth name, mark and value belong together, also for
            // the date added after the loop.
            QStringList names, marks;
            QVariantList values;
            for (const auto &[column, value] : columns) {
                names << column;
                marks << QStringLiteral("?");
                values << value;
            }
            names << QStringLiteral("DATE_CAPTURA");
            marks << QStringLiteral("?");
            values << record.dateCaptura;
            // The new key is needed at once, by the default switch and by the QR text. It is in
            // the result before the commit, so a failure further down still carries an id: callers
            // go by `ok`.
            result.id = tx.insertReturning(QStringLiteral("insert into cat_clients (") + names.join(QLatin1Char(','))
                                               + QStringLiteral(") values (") + marks.join(QLatin1Char(','))
                                               + QLatin1Char(')'),
                                           values, QStringLiteral("ID"))
                            .toInt();
        }
        // Runs after the client's own row is written, when its id is known in both branches. If 7
        // was the default and 12 is saved with bMain 1, 12 keeps its mark and 7 loses it; with
        // bMain 0 the other rows are left alone.
        if (record.bMain == 1
            && !tx.exec({QStringLiteral("update cat_clients set b_main = 0 where id <> ?"), {result.id}})) {
            result.error = tx.error();
            return result;
        }
        // The symbol holds the id and the name, so it can't be made before the insert and is made
        // again on every edit, as the name may have changed.
        const QByteArray qr = bmpBytes(qrImage(clientQrText(result.id, record.name)));
        // An image that could not be encoded is stored as null, which clears an older symbol and
        // does not stop the save. The commit is tried only after this update has succeeded.
        if (!tx.exec({QStringLiteral("update cat_clients set FOTO_QR = ? where id = ?"),
                      {qr.isEmpty() ? QVariant() : QVariant(qr), result.id}})
            || !tx.commit()) {
            result.error = tx.error();
            return result;
        }
    } catch (const DbError &e) {
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    result.ok = true;
    // The save already counts at this point: without the local data module the client is stored
    // and just the history entry is left out.
    if (dmDatalocal) {
        const QString name = record.name.trimmed();
        if (editing)
            dmDatalocal->insert_historial(QStringLiteral("SE MODIFICÓ AL CLIENTE : ") + name, 18);
        else
            dmDatalocal->insert_historial(QStringLiteral("SE AGREGO AL CLIENTE : ") + name, 17);
    }
    return result;
}

// The id comes first, so a reader can split at the first bar even when the name contains another:
// 12 and " Ana " give "12|Ana".
QString clientQrText(int id, const QString &name)
{
    return QString::number(id) + QLatin1Char('|') + name.trimmed();
}

QImage qrImage(const QString &text)
{
    // Added on all four sides, so a symbol of 21 by 21 modules becomes an image of 29 by 29
    // pixels.
    constexpr int quiet = 4;
    zint_symbol *symbol = ZBarcode_Create();
    if (!symbol)
        return {};
    symbol->symbology = BARCODE_QRCODE;
    // Tells zint that the input is UTF-8. It must agree with toUtf8 below, or accented letters in
    // names would be encoded as other characters.
    symbol->input_mode = UNICODE_MODE;
    const QByteArray bytes = text.toUtf8();
    QImage image;
    // zint's warnings lie below ZINT_ERROR and still leave a usable symbol; from ZINT_ERROR
    // upwards the image stays null.
    if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()))
        < ZINT_ERROR) {
        image = QImage(symbol->width + 2 * quiet, symbol->rows + 2 * quiet, QImage::Format_Mono);
        // In a one-bit image a pixel is an index into these two colours. QImage does not clear its
        // memory, so the fill with index 0 is what makes the quiet zone and the light modules
        // white.
        image.setColor(0, qRgb(255, 255, 255));
        image.setColor(1, qRgb(0, 0, 0));
        image.fill(0);
        // zint packs eight modules in a byte, lowest bit first: x = 10 is bit 2 of byte 1. Only
        // dark modules are drawn, shifted by the quiet zone.
        for (int y = 0; y < symbol->rows; ++y)
            for (int x = 0; x < symbol->width; ++x)
                if ((symbol->encoded_data[y][x >> 3] >> (x & 7)) & 1)
                    image.setPixel(x + quiet, y + quiet, 1);
    }
    // Reached after a failed encoding too, so the symbol is released on both ways.
    ZBarcode_Delete(symbol);
    return image;
}

QByteArray bmpBytes(const QImage &image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The default client is tested first, so its message wins when it has documents as well. An id
// without a row or documents gives no refusal.
QString deleteRefusal(const QSqlDatabase &db, int id)
{
    if (scalarInt(db, QStringLiteral("select b_main from cat_clients where id = ?"), {id}) == 1)
        return QStringLiteral("El cliente seleccionado no puede ser eliminado de la base de datos, puesto que es\r\n"
                              " necesario para el funcionamiento del sistema.");
    if (scalar(db, QStringLiteral("select first 1 1 from documents where id_client = ?"), {id}).isValid())
        return QStringLiteral("El cliente no puede ser eliminado por que tiene acciones asociadas.");
    return {};
}

// The commit is tried only when the delete succeeded, and the error text is fetched while the
// transaction object still exists. `error` may be null when the caller needs just the outcome.
bool deleteClientRow(TdmData &dm, int id, QString *error)
{
    ScriptTransaction tx(dm);
    if (tx.exec({QStringLiteral("delete from cat_clients where id = ?"), {id}}) && tx.commit())
        return true;
    if (error)
        *error = tx.error();
    return false;
}

std::vector<Choice> countries(const QSqlDatabase &db)
{
    return choices(db, QStringLiteral("select id, name from cat_countries order by name"));
}

// Countries, states, cities and localities form a chain: each list is filtered by the id chosen in
// the one before, so a new choice higher up makes the lists below it out of date.
std::vector<Choice> states(const QSqlDatabase &db, int country)
{
    return choices(db, QStringLiteral("select id, name from cat_states where id_pais = ? order by name"), {country});
}

std::vector<Choice> cities(const QSqlDatabase &db, int state)
{
    return choices(db, QStringLiteral("select id, name from cat_cities where id_state = ? order by name"), {state});
}

std::vector<Choice> localities(const QSqlDatabase &db, int city)
{
    return choices(db, QStringLiteral("select id, name from cat_locs where id_citie = ? order by name"), {city});
}

std::vector<Choice> clientClasses(const QSqlDatabase &db)
{
    return choices(db, QStringLiteral("select id, name from cat_client_class order by id"));
}

std::vector<Choice> subGroups(const QSqlDatabase &db, int idClass)
{
    return choices(db,
                   QStringLiteral("select cs.id, cs.name subgrupo from cat_clients_class_sub cs left join "
                                  "cat_client_class c on c.id = cs.id_class where cs.id_class = ? order by cs.id"),
                   {idClass});
}

std::vector<Choice> promoters(const QSqlDatabase &db)
{
    return choices(db, QStringLiteral("select id, nombre from cat_seller order by nombre"));
}

// Has its own loop because the caption joins two columns, where `choices` takes one. The code is
// trimmed so that no padding stands before the dash: "G03" and "Gastos en general" give "G03 -
// Gastos en general".
std::vector<Choice> cfdiUses(const QSqlDatabase &db)
{
    std::vector<Choice> out;
    QSqlQuery q = run(db, QStringLiteral("select id, clave, desc_ from sat_cat_usocfdi order by id"));
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1)).trimmed() + QStringLiteral(" - ") + dbText(q.value(2))});
    return out;
}

std::vector<Choice> withholdingTaxes(const QSqlDatabase &db)
{
    return choices(db, QStringLiteral("select id, name, perc, clave from cat_taxes where tipo = 2 and b_retencion = 1"));
}

// Only 1 selects the regimes of legal persons; every other value falls to natural persons. The
// column name is one of two literals, since a name can't be bound, and a regime with both flags
// appears in both lists.
std::vector<Choice> taxRegimes(const QSqlDatabase &db, int kindOfPerson)
{
    std::vector<Choice> out;
    QSqlQuery q = run(db, QStringLiteral("select id, clave, desc_ from sat_regimenfiscal where %1 = 1 order by id")
                              .arg(kindOfPerson == 1 ? QLatin1String("b_moral") : QLatin1String("b_fisica")));
    while (q.next())
        out.push_back({q.value(0).toInt(), dbText(q.value(1)).trimmed() + QStringLiteral(" - ") + dbText(q.value(2))});
    return out;
}

} // namespace qv::acct
