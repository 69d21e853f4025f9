/*
 * Reads stamped invoices from two sources: a database query that feeds a picker, and an XML file
 * on disk. The query is built from fixed text plus a filter, and invoices and payment complements
 * return the same column names, so one loop fills the rows. The XML reader makes a single forward
 * pass, collecting root attributes, the first payment amount and the stamp, then decides whether
 * the file is usable. Problems with the file come back as a message in the result, while the
 * listing leaves handling of database errors to its caller.
 */
#include "dialogs/SeleccionCfdi.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/seams/UiPort.h"
#include "tools/ArchivosCfdi.h"

#include <QFile>
#include <QXmlStreamReader>

namespace qv::cfdi {

// The position in this list is what FiltroBills::estatus carries, so listarBills depends on the
// order: 0 adds no condition, 1 is cancelled, 2 is pending and exists for tipo 0 alone.
QStringList estatusOpciones(int tipo)
{
    QStringList s{QStringLiteral("Todos"), QStringLiteral("Cancelados")};
    if (tipo == 0)
        s << QStringLiteral("Pendientes");
    return s;
}

// Each base query already ends in a where condition, so the optional filters can be appended as
// "and ..." in any combination. Placeholders are positional: a value must be pushed in the same
// order as its "?" is appended. With client 7 and dates 1 to 31 March, values holds 7, 1 March, 31
// March.
std::vector<FilaBill> listarBills(const QSqlDatabase &db, const FiltroBills &f)
{
    QString sql;
    QVariantList values;
    if (f.tipo == 0) {
        // The condition on tc.clave drops invoices without a matching type row in spite of the
        // left join, while an invoice whose client row is missing is still listed, with an empty
        // name.
        sql = QStringLiteral("select e.id, e.no_folio, e.date_, e.uid, c.name, e.amount_total, tc.name Tipo_comprobante, "
                             "case e.status_factura when 0 then 'No facturado' when 1 then 'Facturado' "
                             "when 2 then 'Cancelado' when 3 then 'Esperando Confirm' end estatus, e.str_ruta "
                             "from electronic_bill e left join cat_clients c on c.id = e.id_cliente "
                             "left join sat_tcomprobante tc on tc.id = e.id_tipocomprobante "
                             "where upper(trim(tc.clave)) = 'I'");
        // Cancelled is read from status_factura, but pending is read from a different column,
        // id_status. The estatus text shown in the row comes from status_factura in both cases.
        if (f.estatus == 1)
            sql += QStringLiteral(" and e.status_factura = 2");
        else if (f.estatus == 2)
            sql += QStringLiteral(" and (e.id_status = 0)");
    } else {
        // The aliases rename this table's columns to those of the invoice query, because the loop
        // below looks values up by name. Cancelled is code 1 here, whereas invoices use 2.
        sql = QStringLiteral("select e.id, e.no_doc no_folio, e.fecha date_, e.uid_complemento uid, c.name, "
                             "e.amount amount_total, 'Pago' as Tipo_comprobante, "
                             "case e.st_cancelado when 0 then 'No Cancelado' when 1 then 'Cancelado' "
                             "when 2 then 'Esperando Confirm' end estatus, e.ruta_general str_ruta "
                             "from electronic_comple e left join cat_clients c on c.id = e.id_cliente "
                             "where e.id_user > 0");
        if (f.estatus == 1)
            sql += QStringLiteral(" and e.st_cancelado = 1");
    }
    if (f.porCliente) {
        sql += QStringLiteral(" and (e.id_cliente = ?)");
        values << f.idCliente;
    }
    if (f.porFechas) {
        // The date column differs between the two tables; between includes both end dates.
        sql += f.tipo == 0 ? QStringLiteral(" and e.date_ between ? and ?") : QStringLiteral(" and e.fecha between ? and ?");
        values << f.date1 << f.date2;
    }
    sql += QStringLiteral(" order by 1");
    std::vector<FilaBill> rows;
    QSqlQuery q = qv::run(db, sql, values);
    while (q.next()) {
        FilaBill r;
        r.id = qv::integer(q, QStringLiteral("id"));
        r.no_folio = qv::integer(q, QStringLiteral("no_folio"));
        r.date_ = q.value(QStringLiteral("date_")).toDate();
        r.uid = qv::text(q, QStringLiteral("uid")).trimmed();
        r.name = qv::text(q, QStringLiteral("name"));
        r.amount_total = qv::money(q, QStringLiteral("amount_total"));
        r.Tipo_comprobante = qv::text(q, QStringLiteral("Tipo_comprobante")).trimmed();
        r.estatus = qv::text(q, QStringLiteral("estatus")).trimmed();
        // Built from the UUID already trimmed above, so uid has to be filled before ruta.
        r.ruta = rutaXml(qv::text(q, QStringLiteral("str_ruta")), r.uid);
        rows.push_back(r);
    }
    return rows;
}

// Outcomes to tell apart: a refusal text means the file cannot be used; an empty refusal with a
// tipo other than "I" or "P" means it was read but has no total filled in.
XmlCfdi leerXmlCfdi(const QString &path)
{
    static const QStringList cfdiNs{QStringLiteral("http://www.sat.gob.mx/cfd/4"),
                                    QStringLiteral("http://www.sat.gob.mx/cfd/3")};
    static const QString pagosNs = QStringLiteral("http://www.sat.gob.mx/Pagos20");
    static const QString tfdNs = QStringLiteral("http://www.sat.gob.mx/TimbreFiscalDigital");
    XmlCfdi x;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        x.refusal = QStringLiteral("No se pudo abrir el archivo XML.");
        return x;
    }
    QXmlStreamReader r(&f);
    bool root = true, comprobante = false;
    QString total, monto;
    bool montoSeen = false;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString ns = r.namespaceUri().toString();
        const auto name = r.name();
        // The first start element is the root. Anything but a Comprobante ends the pass at once,
        // so the rest of such a file is not parsed.
        if (root) {
            root = false;
            comprobante = cfdiNs.contains(ns) && name == QLatin1String("Comprobante");
            if (!comprobante)
                break;
            x.tipo = r.attributes().value(QStringLiteral("TipoDeComprobante")).toString().trimmed();
            total = r.attributes().value(QStringLiteral("Total")).toString().trimmed();
            x.folio = r.attributes().value(QStringLiteral("Folio")).toString().trimmed();
            x.metodoPago = r.attributes().value(QStringLiteral("MetodoPago")).toString().trimmed();
        } else if (ns == pagosNs && name == QLatin1String("Pago") && !montoSeen) {
            // A flag rather than a test for empty text, so a first Pago without Monto is not
            // replaced by a later one. Payments of 300.00 and 200.00 give 300.00, not their sum.
            montoSeen = true;
            monto = r.attributes().value(QStringLiteral("Monto")).toString().trimmed();
        } else if (ns == tfdNs && name == QLatin1String("TimbreFiscalDigital") && x.uuid.isEmpty()) {
            x.uuid = r.attributes().value(QStringLiteral("UUID")).toString().trimmed();
        }
    }
    // Tested before the root check, because a file broken ahead of its root also leaves
    // comprobante false. The reset discards values gathered before the error, as in a file cut off
    // halfway.
    if (r.hasError()) {
        x = {};
        x.refusal = QStringLiteral("El archivo XML no está bien formado: ") + r.errorString();
        return x;
    }
    if (!comprobante) {
        x = {};
        x.refusal = QStringLiteral("El archivo no es un comprobante fiscal digital (CFDI).");
        return x;
    }
    if (x.tipo != QLatin1String("I") && x.tipo != QLatin1String("P"))
        return x; // other kinds are not related; the callers leave their fields alone
    if (x.uuid.isEmpty()) {
        x.refusal = QStringLiteral("El comprobante no está timbrado: no tiene el timbre fiscal digital.");
        return x;
    }
    x.total = Currency::fromString(x.tipo == QLatin1String("I") ? total : monto);
    return x;
}

QString pedirXmlCfdi()
{
    FileRequest req;
    req.kind = FileRequest::Open;
    req.purpose = QStringLiteral("CfdiXml");
    req.title = QStringLiteral("Abrir XML");
    req.filter = QStringLiteral("XML (*.xml)");
    return askFileName(req);
}

QString motivoRefusal(const QString &clave, const QString &uuid)
{
    // The key is checked first, then the UUID, which matters for "01" alone: "02" with no UUID is
    // accepted, "01" with no UUID is refused. The UUID's format is not checked.
    if (clave.trimmed().isEmpty())
        return QStringLiteral("No se seleccionó la clave de cancelación.");
    if (clave.trimmed() == QLatin1String("01") && uuid.trimmed().isEmpty())
        return QStringLiteral("No se capturó un folio de factura que sustituye\n\ra la que se esta cancelando.");
    return {};
}

} // namespace qv::cfdi
