/*
 * Reads company data from the main database, single ids through readMainInt and the full address
 * record through a joined query.
 */
#include "core/modules/dm_data.h"

#include "core/session/FolioLock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>

int TdmData::Default_Company()
{
    return readMainInt(QStringLiteral("select first 1 id from cat_company"));
}

int TdmData::Get_idReturn(int nId)
{
    return readMainInt(QStringLiteral("select id_return from cat_company where id = ?"), {nId});
}

QSqlQuery TdmData::sqlDataEmpresa(int id)
{
    QSqlQuery q(dbQXV2());
    // Left joins keep the company row when its regime, country, state or city is unset; those
    // columns then come back null.
    q.prepare(QStringLiteral(
        "select c.rfc, c.nombre as NAME, c.direccion as CALLE, c.no_ext, c.no_int, c.colonia, c.cp, "
        "r.desc_ as regimen, r.clave as clave_regimen, p.name as PAIS, e.name as ESTADO, "
        "m.name as MUNICIPIO, coalesce(c.serie_factura, '') as serie, c.ALIAS_COMERCIAL "
        "from cat_company c "
        "left join sat_regimenfiscal r on r.id = c.id_regimenfiscal "
        "left join cat_countries p on p.id = c.id_pais "
        "left join cat_states e on e.id = c.id_estado "
        "left join cat_cities m on m.id = c.id_ciudad "
        "where c.id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        throw qv::DbError(q.lastError().text().toStdString());
    // The query is executed but not yet on a row, so the caller must call next() first.
    return q;
}
