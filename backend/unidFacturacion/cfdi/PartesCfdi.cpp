#include "cfdi/PartesCfdi.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "ssl/FacturaTipos.h"

#include <QSaveFile>

namespace qv::cfdi {

Emisor leerEmisor(const QSqlDatabase &main, int idCompany)
{
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select c.rfc, c.nombre, c.cp, sr.clave clave_regimen, "
                                         "coalesce(c.serie_factura,'') serie from cat_company c "
                                         "left join sat_regimenfiscal sr on sr.id = c.id_regimenfiscal "
                                         "where c.id = ?"),
                          {idCompany});
    if (!q.next())
        throw FacturaError(QStringLiteral("No se encontraron los datos de la empresa."));
    return {qv::text(q, QStringLiteral("rfc")), qv::text(q, QStringLiteral("nombre")),
            qv::text(q, QStringLiteral("cp")).trimmed(), qv::text(q, QStringLiteral("clave_regimen")),
            qv::text(q, QStringLiteral("serie")).trimmed()};
}

Receptor leerReceptor(const QSqlDatabase &main, int idCliente)
{
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select c.rfc, c.name, c.codepost, r.clave clv_regimen, c.id_retisr "
                                         "from cat_clients c left join sat_regimenfiscal r on r.id = c.id_regimenfiscal "
                                         "where c.id = ?"),
                          {idCliente});
    if (!q.next())
        throw FacturaError(QStringLiteral("No se encontraron los datos del cliente."));
    return {qv::text(q, QStringLiteral("rfc")).trimmed(), qv::text(q, QStringLiteral("name")),
            qv::text(q, QStringLiteral("codepost")).trimmed(), qv::text(q, QStringLiteral("clv_regimen")),
            qv::text(q, QStringLiteral("id_retisr")).trimmed().toInt()};
}

Attrs trasladoAttrs(const QString &base, const QString &impuesto, const QString &factor, const QString &tasa,
                    const QString &importe, bool exento)
{
    Attrs a{{"Base", base}, {"Impuesto", impuesto}, {"TipoFactor", factor}};
    if (!exento) {
        a.push_back({"TasaOCuota", tasa});
        a.push_back({"Importe", importe});
    }
    return a;
}

FilaImpuesto &grupoImpuesto(std::vector<FilaImpuesto> &rows, const QString &clave, const QString &factor,
                            const QString &tasa)
{
    for (FilaImpuesto &r : rows)
        if (r.clave == clave && r.factor == factor && r.tasa_cuota == tasa)
            return r;
    rows.push_back({clave, factor, tasa, {}, {}});
    return rows.back();
}

void guardarXml(const QString &path, const QByteArray &xml)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.commit())
        throw FacturaError(QStringLiteral("No se pudo escribir el archivo: ") + path);
}

} // namespace qv::cfdi
