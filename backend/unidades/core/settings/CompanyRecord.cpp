#include "core/settings/CompanyRecord.h"

#include "core/db/DbValues.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qv::company {

bool loadCompany(const QSqlDatabase &db, int id, CompanyRow *r)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select * from cat_company where id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        throw DbError(q.lastError().text().toStdString());
    if (!q.next())
        return false;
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
    r->claveKey = s("CLAVE_KEY");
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
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select count(bdefault) num from cat_company where bdefault = 1 and id <> ?"));
        q.addBindValue(row.id);
        if (!q.exec() || !q.next())
            throw DbError(q.lastError().text().toStdString());
        if (q.value(0).toInt() > 0)
            return Problem::SecondMain;
    }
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

SqlScript saveCompanyScript(const CompanyRow &r, SaveScope scope)
{
    QStringList cols = {"NOMBRE", "RFC", "TELEFONO", "DIRECCION", "COLONIA", "CP", "NO_EXT", "NO_INT", "ID_PAIS",
                        "ID_ESTADO", "ID_CIUDAD", "BDEFAULT", "FOTO", "ALIAS_COMERCIAL", "ID_NOTE", "ID_ORDER",
                        "ID_QUOTE", "ID_RETURN", "ID_ELECTRONICBILL", "ID_APARTADO", "ID_OUTAPARTADO", "NO_EGRESO",
                        "NO_COMPLEMENTO", "ID_RAZONSOCIAL", "ID_REGIMENFISCAL", "SERIE_FACTURA", "CLV_SUCURSAL",
                        "MIN_SINCRONIZAR", "B_SENDINGRESOS", "B_SENDENGRESOS", "B_SENDENTRADAS", "B_SENDSALIDAS",
                        "B_SEND_ONLINE_RUNTIME"};
    QVariantList values = {r.nombre, r.rfc, r.telefono, r.direccion, r.colonia, r.cp, r.noExt, r.noInt, r.idPais,
                           r.idEstado, r.idCiudad, r.bDefault,
                           r.foto.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(r.foto),
                           r.aliasComercial, r.idNote, r.idOrder, r.idQuote, r.idReturn, r.idElectronicBill,
                           r.idApartado, r.idOutApartado, r.noEgreso, r.noComplemento, r.idRazonSocial,
                           r.idRegimenFiscal, r.serieFactura, r.clvSucursal, r.minSincronizar, r.bSendIngresos,
                           r.bSendEgresos, r.bSendEntradas, r.bSendSalidas, r.bSendOnlineRuntime};
    if (scope.billing) {
        cols << QStringLiteral("UUID_BILL") << QStringLiteral("BILL_USE_CUENTA_PREDIAL");
        values << r.uuidBill << r.billUseCuentaPredial;
        if (scope.keyVisible) {
            cols << QStringLiteral("CLAVE_KEY");
            values << r.claveKey;
        }
    }
    for (QString &c : cols)
        c += QStringLiteral(" = ?");
    values << r.id;
    return {{QStringLiteral("update cat_company set ") + cols.join(QLatin1Char(',')) + QStringLiteral(" where id = ?"),
             values}};
}

QString regimeListSql(int razonSocial)
{
    return razonSocial == 1 ? QStringLiteral("select id, desc_, clave from sat_regimenfiscal where b_moral = 1 order by clave")
                            : QStringLiteral("select id, desc_, clave from sat_regimenfiscal where b_fisica = 1 order by clave");
}

} // namespace qv::company
