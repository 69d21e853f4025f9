/*
 * Loads a company row into a CompanyRow, checks it and writes it back with one conditional update.
 * loadCompany keeps the raw column values in stored beside the typed fields; the caller holds on
 * to that loaded copy and hands it to saveCompany together with the edited one. writtenColumns
 * decides which columns are written, saveCompanyStatement adds the counters that changed, and
 * saveCompany uses the same list to choose which loaded values to check first. validateCompany and
 * the length checks are separate steps that saveCompany does not run itself.
 */
#include "core/settings/CompanyRecord.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/secrets/SealedSecret.h"

#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace qv::company {

namespace {

// The columns read for any user; CLAVE_KEY is left out because loadCompany adds it only withKey. A
// column that is saved but not listed here would be missing from CompanyRow::stored, so
// saveCompany could not check it.
const char *const PlainColumns[] = {
    "ID", "NOMBRE", "RFC", "TELEFONO", "DIRECCION", "COLONIA", "CP", "NO_EXT", "NO_INT", "ID_PAIS", "ID_ESTADO",
    "ID_CIUDAD", "BDEFAULT", "FOTO", "ALIAS_COMERCIAL", "ID_NOTE", "ID_ORDER", "ID_QUOTE", "ID_RETURN",
    "ID_ELECTRONICBILL", "ID_APARTADO", "ID_OUTAPARTADO", "NO_EGRESO", "NO_COMPLEMENTO", "ID_RAZONSOCIAL",
    "ID_REGIMENFISCAL", "SERIE_FACTURA", "BILL_USE_CUENTA_PREDIAL", "UUID_BILL", "CLV_SUCURSAL", "MIN_SINCRONIZAR",
    "B_SENDINGRESOS", "B_SENDENGRESOS", "B_SENDENTRADAS", "B_SENDSALIDAS", "B_SEND_ONLINE_RUNTIME"};

// Ties a column to its CompanyRow member through a pointer to member, so one loop can compare and
// write any counter.
struct Counter {
    const char *column;
    int CompanyRow::*value;
};
// These columns must stay out of writtenColumns: there they would be written on every save and
// would put back a number that a till has already advanced.
const Counter Counters[] = {
    {"ID_NOTE", &CompanyRow::idNote},
    {"ID_ORDER", &CompanyRow::idOrder},
    {"ID_QUOTE", &CompanyRow::idQuote},
    {"ID_RETURN", &CompanyRow::idReturn},
    {"ID_ELECTRONICBILL", &CompanyRow::idElectronicBill},
    {"ID_APARTADO", &CompanyRow::idApartado},
    {"ID_OUTAPARTADO", &CompanyRow::idOutApartado},
    {"NO_EGRESO", &CompanyRow::noEgreso},
    {"NO_COMPLEMENTO", &CompanyRow::noComplemento},
};

constexpr int KeyColumnSize = 50; // CAT_COMPANY.CLAVE_KEY

struct TextField {
    const char *column;
    const char *caption;
    QString CompanyRow::*value;
};
const TextField TextFields[] = {
    {"NOMBRE", "Nombre", &CompanyRow::nombre},
    {"RFC", "R.F.C.", &CompanyRow::rfc},
    {"TELEFONO", "Teléfono", &CompanyRow::telefono},
    {"DIRECCION", "Dirección", &CompanyRow::direccion},
    {"COLONIA", "Colonia", &CompanyRow::colonia},
    {"CP", "Código postal", &CompanyRow::cp},
    {"ALIAS_COMERCIAL", "Alias comercial", &CompanyRow::aliasComercial},
    {"SERIE_FACTURA", "Serie de documentos CFDI", &CompanyRow::serieFactura},
    {"UUID_BILL", "Clave de facturación", &CompanyRow::uuidBill},
    {"CLV_SUCURSAL", "Clave de sucursal", &CompanyRow::clvSucursal},
};

struct LengthProblem {
    QString column, text;
};

// Gives the first text that does not fit, in the order of TextFields, and the key password last.
// tooLongText and tooLongColumn both come here, so the message and the marked field agree as long
// as they get the same row and scope.
std::optional<LengthProblem> lengthProblem(const QSqlDatabase &db, const CompanyRow &r, SaveScope scope)
{
    for (const TextField &f : TextFields) {
        // Without billing the save leaves UUID_BILL alone, so its length must not block the other
        // fields.
        if (!scope.billing && (f.value == &CompanyRow::uuidBill))
            continue;
        const int size = columnCharacters(db, QStringLiteral("CAT_COMPANY"), QLatin1String(f.column));
        const qsizetype length = textCharacters(r.*f.value);
        // A size of 0 or less sets no limit. With a size of 13, a text of 13 characters passes and
        // one of 14 is refused.
        if (size > 0 && length > size)
            return LengthProblem{QLatin1String(f.column),
                                 QStringLiteral("«%1» admite hasta %2 caracteres y tiene %3.")
                                     .arg(QString::fromUtf8(f.caption))
                                     .arg(size)
                                     .arg(length)};
    }
    // The column holds the sealed text, not the typed one, so the typed length cannot be compared
    // with it. A trial sealing against the column size, its result dropped, tells whether the
    // password fits.
    if (scope.billing && scope.keyVisible) {
        try {
            sealSecret(r.claveKey, KeyColumnSize);
        } catch (const SecretError &) {
            return LengthProblem{QStringLiteral("CLAVE_KEY"),
                                 QStringLiteral("«Clave del archivo .KEY» es demasiado larga para guardarse.")};
        }
    }
    return std::nullopt;
}

} // namespace

QString tooLongText(const QSqlDatabase &db, const CompanyRow &row, SaveScope scope)
{
    const auto p = lengthProblem(db, row, scope);
    return p ? p->text : QString();
}

QString tooLongColumn(const QSqlDatabase &db, const CompanyRow &row, SaveScope scope)
{
    const auto p = lengthProblem(db, row, scope);
    return p ? p->column : QString();
}

// Leaves *r untouched when the query fails or finds no row, since the first write to it comes
// after both checks.
bool loadCompany(const QSqlDatabase &db, int id, CompanyRow *r, bool withKey)
{
    QStringList cols;
    for (const char *c : PlainColumns)
        cols << QLatin1String(c);
    // Added to the same list as the plain columns, so the value as stored also reaches r->stored
    // and a save that writes the password can check it.
    if (withKey)
        cols << QStringLiteral("CLAVE_KEY");
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select ") + cols.join(QLatin1Char(',')) + QStringLiteral(" from cat_company where id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        throw DbError(q.lastError().text().toStdString());
    if (!q.next())
        return false;
    // Raw values, before any conversion: a null counter becomes 0 in the fields below but stays
    // null here, which is what the check at the save has to compare.
    r->stored.clear();
    for (int c = 0; c < cols.size(); ++c)
        r->stored.emplace_back(cols[c], q.value(c));
    auto s = [&](const char *c) { return text(q, QLatin1String(c)); };
    auto i = [&](const char *c) { return q.value(QLatin1String(c)).toInt(); };
    r->id = i("ID");
    r->nombre = s("NOMBRE");
    r->rfc = s("RFC");
    r->telefono = s("TELEFONO");
    r->direccion = s("DIRECCION");
    r->colonia = s("COLONIA");
    r->cp = s("CP");
    r->noExt = i("NO_EXT");
    r->noInt = i("NO_INT");
    r->idPais = i("ID_PAIS");
    r->idEstado = i("ID_ESTADO");
    r->idCiudad = i("ID_CIUDAD");
    r->bDefault = i("BDEFAULT");
    r->foto = q.value(QStringLiteral("FOTO")).toByteArray();
    r->aliasComercial = s("ALIAS_COMERCIAL");
    r->idNote = i("ID_NOTE");
    r->idOrder = i("ID_ORDER");
    r->idQuote = i("ID_QUOTE");
    r->idReturn = i("ID_RETURN");
    r->idElectronicBill = i("ID_ELECTRONICBILL");
    r->idApartado = i("ID_APARTADO");
    r->idOutApartado = i("ID_OUTAPARTADO");
    r->noEgreso = i("NO_EGRESO");
    r->noComplemento = i("NO_COMPLEMENTO");
    r->claveKey.clear();
    r->claveKeyUnreadable = false;
    if (withKey) {
        const QString stored = s("CLAVE_KEY");
        std::optional<QString> opened;
        try {
            // A stored text that is not sealed is taken as the password itself. A sealed one that
            // fails to open leaves opened without a value, whether openSealedSecret throws or
            // returns nothing.
            opened = isSealedSecret(stored) ? openSealedSecret(stored) : std::optional<QString>(stored);
        } catch (const SecretError &) {
        }
        // One that does not open shows an empty password, never the sealed text.
        r->claveKey = opened.value_or(QString());
        // Tells a password that could not be opened from one that is really blank, as claveKey is
        // empty in both cases; writtenColumns needs the difference to keep the stored one.
        r->claveKeyUnreadable = !opened;
    }
    r->idRazonSocial = i("ID_RAZONSOCIAL");
    r->idRegimenFiscal = i("ID_REGIMENFISCAL");
    r->serieFactura = s("SERIE_FACTURA");
    r->billUseCuentaPredial = i("BILL_USE_CUENTA_PREDIAL");
    r->uuidBill = s("UUID_BILL");
    r->clvSucursal = s("CLV_SUCURSAL");
    r->minSincronizar = i("MIN_SINCRONIZAR");
    r->bSendIngresos = i("B_SENDINGRESOS");
    r->bSendEgresos = i("B_SENDENGRESOS");
    r->bSendEntradas = i("B_SENDENTRADAS");
    r->bSendSalidas = i("B_SENDSALIDAS");
    r->bSendOnlineRuntime = i("B_SEND_ONLINE_RUNTIME");
    return true;
}

Problem validateCompany(const QSqlDatabase &db, const CompanyRow &row)
{
    if (row.bDefault == 1) {
        // The row's own id is left out so that saving the main company again is no conflict. If
        // company 2 is the main one, saving 2 counts 0 others and passes, while marking 3 counts 1
        // and gives SecondMain.
        if (scalarInt(db, QStringLiteral("select count(bdefault) num from cat_company where bdefault = 1 and id <> ?"),
                      {row.id})
            > 0)
            return Problem::SecondMain;
    }
    // The texts are trimmed for the test only: a name of just spaces is refused, but spaces around
    // a valid one stay in the row.
    if (row.rfc.trimmed().isEmpty() || row.nombre.trimmed().isEmpty() || row.cp.trimmed().isEmpty())
        return Problem::MissingFields;
    return Problem::None;
}

QString problemText(Problem p)
{
    switch (p) {
    case Problem::SecondMain: return QStringLiteral("No se puede cambiar por que ya existe una empresa principal.");
    case Problem::MissingFields: return QStringLiteral("Todos los campos son necesarios.");
    case Problem::None: break;
    }
    return {};
}

namespace {

// The columns a save writes besides the counters, with their values.
ReadCheck::Columns writtenColumns(const CompanyRow &r, const CompanyRow &loaded, SaveScope scope)
{
    // An empty logo is bound as a null of byte-array type, so the column becomes null and not an
    // empty image. The order of this list is free, because saveCompanyStatement takes names and
    // values from it together.
    ReadCheck::Columns w = {{"NOMBRE", r.nombre}, {"RFC", r.rfc}, {"TELEFONO", r.telefono},
                            {"DIRECCION", r.direccion}, {"COLONIA", r.colonia}, {"CP", r.cp},
                            {"NO_EXT", r.noExt}, {"NO_INT", r.noInt}, {"ID_PAIS", r.idPais},
                            {"ID_ESTADO", r.idEstado}, {"ID_CIUDAD", r.idCiudad}, {"BDEFAULT", r.bDefault},
                            {"FOTO", r.foto.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(r.foto)},
                            {"ALIAS_COMERCIAL", r.aliasComercial}, {"ID_RAZONSOCIAL", r.idRazonSocial},
                            {"ID_REGIMENFISCAL", r.idRegimenFiscal}, {"SERIE_FACTURA", r.serieFactura},
                            {"CLV_SUCURSAL", r.clvSucursal}, {"MIN_SINCRONIZAR", r.minSincronizar},
                            {"B_SENDINGRESOS", r.bSendIngresos}, {"B_SENDENGRESOS", r.bSendEgresos},
                            {"B_SENDENTRADAS", r.bSendEntradas}, {"B_SENDSALIDAS", r.bSendSalidas},
                            {"B_SEND_ONLINE_RUNTIME", r.bSendOnlineRuntime}};
    if (scope.billing) {
        w.emplace_back(QStringLiteral("UUID_BILL"), r.uuidBill);
        w.emplace_back(QStringLiteral("BILL_USE_CUENTA_PREDIAL"), r.billUseCuentaPredial);
        // Written blank it would stop sealing on every till, those that can read it too.
        if (scope.keyVisible && !(loaded.claveKeyUnreadable && r.claveKey.isEmpty()))
            w.emplace_back(QStringLiteral("CLAVE_KEY"), sealSecret(r.claveKey, KeyColumnSize));
    }
    return w;
}

} // namespace

SqlStatement saveCompanyStatement(const CompanyRow &r, const CompanyRow &loaded, SaveScope scope)
{
    QStringList cols;
    QVariantList values;
    for (const auto &[column, value] : writtenColumns(r, loaded, scope)) {
        cols << column;
        values << value;
    }
    QString where = QStringLiteral(" where id = ?");
    QVariantList conditions = {r.id};
    // Each changed counter goes into both halves of the update. If ID_NOTE was loaded as 120 and
    // edited to 150, the set part gets 150 and the where part asks for 120; once a till has moved
    // it to 121, the update matches no row.
    for (const Counter &c : Counters) {
        if (r.*c.value == loaded.*c.value)
            continue;
        cols << QLatin1String(c.column);
        // A loaded 0 may stand for a null, since toInt reads null as 0. Without the coalesce the
        // condition would never match such a row.
        values << r.*c.value;
        where += QStringLiteral(" and coalesce(%1, 0) = ?").arg(QLatin1String(c.column));
        conditions << loaded.*c.value;
    }
    for (QString &c : cols)
        c += QStringLiteral(" = ?");
    // Values are bound by position: first those of the set part, then the id and the loaded
    // counters of the where part.
    return {QStringLiteral("update cat_company set ") + cols.join(QLatin1Char(',')) + where, values + conditions};
}

// The check and the update run in one transaction, and every exit after it begins either commits
// or rolls back, so the connection is never left inside it.
SaveOutcome saveCompany(QSqlDatabase db, const CompanyRow &row, const CompanyRow &loaded, SaveScope scope,
                        QString *error)
{
    if (!db.isOpen() || !db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return SaveOutcome::Failed;
    }
    int rows = -1;
    try {
        const SqlStatement st = saveCompanyStatement(row, loaded, scope);
        ReadCheck::Columns read;
        // The written columns only choose what to check; the values compared are the stored ones.
        // A change by another till to a column this save does not write therefore does not refuse
        // it. Counters are not in this list, so a moved one passes here and is caught by the where
        // clause of the update.
        for (const auto &w : writtenColumns(row, loaded, scope))
            for (const auto &s : loaded.stored)
                if (s.first.compare(w.first, Qt::CaseInsensitive) == 0)
                    read.push_back(s);
        if (!read.empty() && !ReadCheck().row(QStringLiteral("cat_company"), row.id, read).holds(db)) {
            db.rollback();
            return SaveOutcome::ChangedMeanwhile;
        }
        QSqlQuery q = run(db, st.sql, st.values);
        rows = q.numRowsAffected();
    } catch (const std::exception &e) { // DbError, or SecretError for a key password that cannot be sealed
        if (error)
            *error = QString::fromUtf8(e.what());
        db.rollback();
        return SaveOutcome::Failed;
    }
    if (rows == 1 && db.commit())
        return SaveOutcome::Saved;
    // Reached with one row when the commit itself failed. The error text is taken before the
    // rollback, which may replace the connection's last error.
    if (rows == 1 && error)
        *error = db.lastError().text();
    db.rollback();
    // No row updated means the where clause matched nothing: a counter no longer held its loaded
    // value, or the row was gone. A failed commit still has rows at 1 and so gives Failed.
    return rows == 0 ? SaveOutcome::Moved : SaveOutcome::Failed;
}

QString movedText()
{
    return QStringLiteral("Los folios de la empresa cambiaron mientras se editaba; no se guardaron los cambios. "
                          "Abra de nuevo la empresa.");
}

// Any value other than 1 gets the natural-person list.
QString regimeListSql(int razonSocial)
{
    return razonSocial == 1 ? QStringLiteral("select id, desc_, clave from sat_regimenfiscal where b_moral = 1 order by clave")
                            : QStringLiteral("select id, desc_, clave from sat_regimenfiscal where b_fisica = 1 order by clave");
}

} // namespace qv::company
