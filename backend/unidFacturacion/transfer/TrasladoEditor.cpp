/*
 * Fills the transfer editor's places, goods, vehicle and driver from the main database, checks
 * what the user entered, and takes the finished transfer through sealing, stamping and storing.
 * The checks return the message to show, or an empty text when nothing is missing. Both
 * crearTraslado and timbrarTraslado go through sellarTraslado, which takes the next folio and
 * builds the XML; only timbrarTraslado goes on to stamp it, store it with guardarTraslado and
 * print it. The concept lines are not part of the document passed around: they sit in the local
 * table parts, which must be filled before sealing and stay unchanged until storing, because both
 * steps read it.
 */
#include "transfer/TrasladoEditor.h"
#include "core/db/EngineError.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/AmountInWords.h"
#include "core/seams/SpanishMessageDialog.h"
#include "mail/CorreoCfdi.h"
#include "records/ElectronicRecords.h"
#include "sales/checkout/InvoiceStage.h"
#include "ssl/CertificadoEmpresa.h"
#include "stamping/TimbreIncierto.h"

#include <QDomDocument>
#include <QFile>

namespace qv::cfdi {

namespace {

bool blank(const QString &s) { return s.trimmed().isEmpty(); }

void error(const QString &text) { TSpanishDialog::MessageDlg(text, mtError, mbOK, 0); }

} // namespace

// Returns the message for the first missing value, in the order of the checks, and an empty text
// when the place is acceptable. Name, municipality, locality, colony, house numbers, date and
// distance are not checked and may stay blank.
QString validarUbicacion(const Ubicacion &u)
{
    if (blank(u.RFCRemitenteDestinatario))
        return QStringLiteral("El RFC es un valor obligatorio.");
    if (blank(u.Pais))
        return QStringLiteral("La clave del país es obligatorio.");
    if (blank(u.Estado))
        return QStringLiteral("La clave del estado es un valor obligatorio.");
    if (blank(u.CodigoPostal))
        return QStringLiteral("El código postal es un valor obligatorio.");
    if (blank(u.Calle))
        return QStringLiteral("La calle es un valor obligatorio.");
    return {};
}

QString validarMercancia(const Mercancia &m)
{
    const QString clave = QStringLiteral("La clave del producto es un valor obligatorio.");
    if (blank(m.BienesTransp))
        return clave;
    if (blank(m.Descripcion))
        return QStringLiteral("La descripción es un valor obligatorio.");
    // numeroTexto gives 0 for a blank text and for one that is no number, so this one comparison
    // refuses "", "abc", "0" and "-2" alike. Value and weight below rely on the same rule.
    if (numeroTexto(m.Cantidad) <= 0)
        return QStringLiteral("La cantidad es un valor obligatorio.");
    if (numeroTexto(m.ValorMercancia) <= 0)
        return QStringLiteral("El valor del producto es un valor obligatorio.");
    if (blank(m.Moneda))
        return QStringLiteral("La clave de la moneda es un valor obligatorio.");
    if (blank(m.ClaveUnidad))
        return QStringLiteral("La clave de unidad es un valor obligatorio.");
    if (blank(m.BienesTransp))
        return clave;
    if (blank(m.Unidad))
        return QStringLiteral("La unidad del producto es un valor obligatorio.");
    if (numeroTexto(m.PesoEnKg) <= 0)
        return QStringLiteral("El peso del producto es un valor obligatorio.");
    return {};
}

// Keeps the rule that destinations do not remain without their origin. With an origin and one
// destination, removing the origin is refused; once the origin is the only place left, it may go.
// An index outside the list brings no objection, and the range test stands before list[index] so
// that such an index is not used for access.
QString validarEliminarUbicacion(const std::vector<Ubicacion> &list, int index)
{
    if (list.size() > 1 && index >= 0 && index < int(list.size()) &&
        list[index].TipoUbicacion == QLatin1String("Origen"))
        return QStringLiteral("No se puede eliminar el origen sin eliminar los destinos.");
    return {};
}

QString fechaHoraTraslado(const QDate &d, const QTime &t)
{
    // Gives the form that FechaHoraSalidaLlegada has in the document. An invalid date or time
    // gives an empty text, and the attribute is then left out.
    return QDateTime(d, t).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Builds a place from the client's address, with the catalogue codes instead of the internal ids.
// TipoUbicacion and FechaHoraSalidaLlegada stay empty for the caller to set.
Ubicacion ubicacionCliente(const QSqlDatabase &main, int idCliente)
{
    Ubicacion u;
    // The left joins keep the client's row even if its country, state, city or locality has no
    // catalogue entry; inner joins would make such a client look nonexistent.
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select c.rfc, c.name, p.clave, s.clave, ct.clave, l.clave, c.codepost, c.no_ext, "
                                         "c.no_int, c.address, c.clave_colonia, c.Referencia from cat_clients c "
                                         "left join cat_countries p on p.id = c.id_country "
                                         "left join cat_states s on s.id = c.id_state "
                                         "left join cat_cities ct on ct.id = c.id_city "
                                         "left join cat_locs l on l.id = c.id_loc where c.id = ?"),
                          {idCliente});
    // An unknown client gives a place with all its texts empty, which validarUbicacion refuses at
    // the RFC.
    if (!q.next())
        return u;
    const auto t = [&](int i) { return qv::dbText(q.value(i)).trimmed(); };
    u.RFCRemitenteDestinatario = t(0);
    u.NombreRemitenteDestinatario = qv::dbText(q.value(1));
    u.Pais = t(2);
    u.Estado = t(3);
    u.Municipio = t(4);
    u.Localidad = t(5);
    u.CodigoPostal = t(6);
    u.NumeroExterior = t(7);
    u.NumeroInterior = t(8);
    u.Calle = qv::dbText(q.value(9));
    u.Colonia = t(10);
    u.Referencia = qv::dbText(q.value(11));
    // "0" is not blank, so unless it is replaced the document carries a distance of "0.00" for
    // this place instead of leaving the attribute out.
    u.DistanciaRecorrida = QStringLiteral("0");
    return u;
}

namespace {

// The product's weight for the quantity, at the complement's three decimals; "0"
// when the product has none, for the user to type.
QString pesoDe(double pesoIndividual, double qty)
{
    const double kg = pesoIndividual * qty;
    QString s = QString::number(kg, 'f', 3);
    // The test is made on the rounded text, not on kg: 0.0002 for a quantity of 2 is 0.0004, which
    // prints as "0.000" and is returned as "0". validarMercancia refuses that "0", so the user has
    // to type a weight.
    if (s.toDouble() <= 0)
        return QStringLiteral("0");
    // Trailing zeros go first and the point afterwards: "2.500" becomes "2.5", and "20.000"
    // becomes "20." and then "20". The loop stops at the point, so the zeros of the whole part
    // survive.
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

} // namespace

// Loads the lines of one document, or with porFactura those of every document tied to the bill
// `id`. The rows are not checked here; sellarTraslado runs validarMercancia on them before
// sealing.
std::vector<Mercancia> mercanciasDocumento(const QSqlDatabase &main, int id, bool porFactura)
{
    std::vector<Mercancia> out;
    // Only the condition's column is chosen by text, and the id is bound. The left joins keep
    // lines whose product, unit or currency is not in its catalogue, so goods can come back with
    // gaps for the user to fill in. A missing product weight counts as 0.
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select dp.id_prod, dp.qty, dp.desc_short, dp.total, u.clave, p.clv_productosat, "
                                         "u.name, s.desc_, coalesce(p.c_peso_individual, 0) from documents_parts dp "
                                         "left join documents d on d.id = dp.id_doc "
                                         "left join products p on p.id = dp.id_prod "
                                         "left join cat_units u on u.id = p.id_unit "
                                         "left join cat_stmoneda s on s.id = dp.id_moneda where ") +
                              (porFactura ? QStringLiteral("d.id_bill = ?") : QStringLiteral("dp.id_doc = ?")) +
                              QStringLiteral(" order by dp.id_doc, dp.id"),
                          {id});
    while (q.next()) {
        Mercancia m;
        m.id_prod = q.value(0).toInt();
        m.Cantidad = cantidadText(q.value(1).toDouble());
        m.Descripcion = qv::dbText(q.value(2));
        m.ValorMercancia = Dec6::fromDouble(q.value(3).toDouble(), -2).toString(2);
        m.ClaveUnidad = qv::dbText(q.value(4)).trimmed();
        m.BienesTransp = qv::dbText(q.value(5)).trimmed();
        m.Unidad = qv::dbText(q.value(6));
        m.Moneda = qv::dbText(q.value(7)).trimmed();
        // The weight uses the quantity as stored, not the text in m.Cantidad, so it is rounded
        // just once.
        m.PesoEnKg = pesoDe(q.value(8).toDouble(), q.value(1).toDouble());
        out.push_back(m);
    }
    return out;
}

// Finds the stored bill that belongs to a CFDI file on disk. It returns -1 if the file cannot be
// opened or parsed, is not of kind "I", has no stamp, or has a stamp without UUID; otherwise the
// result is that of the lookup by UUID.
int facturaDeArchivo(const QSqlDatabase &main, const QString &path)
{
    QFile file(path);
    QDomDocument doc;
    // The `true` turns on namespace processing, which elementsByTagNameNS below depends on: the
    // stamp is found by its namespace, whatever prefix the file uses.
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file, true))
        return -1;
    const QDomElement root = doc.documentElement();
    if (root.attribute(QStringLiteral("TipoDeComprobante")) != QLatin1String("I"))
        return -1;
    const QDomNodeList tfd = doc.elementsByTagNameNS(QStringLiteral("http://www.sat.gob.mx/TimbreFiscalDigital"),
                                                     QStringLiteral("TimbreFiscalDigital"));
    if (tfd.isEmpty())
        return -1;
    const QString uuid = tfd.at(0).toElement().attribute(QStringLiteral("UUID")).trimmed();
    return uuid.isEmpty() ? -1 : id_doc_electronic(main, uuid, 0);
}

// Fills `m` for a product picked by hand, `price` being the price of one unit. An unknown product
// returns false and leaves `m` untouched. materialpeligroso is not set here and keeps the caller's
// value.
bool mercanciaProducto(const QSqlDatabase &main, int idProducto, double qty, double price, Mercancia &m)
{
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select p.id, m.desc_, p.desc_short, u.clave, u.name, p.clv_productosat, "
                                         "coalesce(p.c_peso_individual, 0) "
                                         "from products p left join cat_stmoneda m on m.id = p.id_moneda "
                                         "left join cat_units u on u.id = p.id_unit where p.id = ?"),
                          {idProducto});
    if (!q.next())
        return false;
    m.id_prod = idProducto;
    m.Moneda = qv::dbText(q.value(1)).trimmed();
    m.Descripcion = qv::dbText(q.value(2));
    m.ClaveUnidad = qv::dbText(q.value(3)).trimmed();
    m.Unidad = qv::dbText(q.value(4));
    m.BienesTransp = qv::dbText(q.value(5)).trimmed();
    m.Cantidad = cantidadText(qty);
    // Multiplied first and rounded once: 2 units at 12.345 give 24.69, while rounding the price
    // beforehand would shift the result by a cent.
    m.ValorMercancia = Dec6::fromDouble(price * qty, -2).toString(2);
    m.PesoEnKg = pesoDe(q.value(6).toDouble(), qty);
    return true;
}

// Collects the truck's plates and year, its permit, vehicle configuration and insurance.
// PesoBrutoVehicular is not read here and stays empty in the result.
Vehiculo vehiculoTraslado(const QSqlDatabase &main, int idVehiculo)
{
    Vehiculo v;
    // The permit takes two joins: its number comes from the company's own permit row, its SAT key
    // and description from the permit type that row points to.
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select p.num_permiso, cp.clave, cp.desc_, c.year_, c.placa, t.clave, t.desc_, "
                                         "a.name, a.poliza from cat_camiones c "
                                         "left join cat_aseguradora a on a.id = c.id_aseguradora "
                                         "left join cat_permisosct p on p.id = c.id_permiso "
                                         "left join sat_clv_permisos cp on cp.id = p.id_tipopermiso "
                                         "left join sat_clv_conf_autotrans t on t.id = c.id_confvehicular where c.id = ?"),
                          {idVehiculo});
    // An unknown vehicle returns the structure as it was constructed, with no error; callers can
    // only tell from the empty values.
    if (!q.next())
        return v;
    const auto t = [&](int i) { return qv::dbText(q.value(i)).trimmed(); };
    v.datos.NumPermisoSCT = t(0);
    v.datos.PermSCT = t(1);
    v.descPermiso = t(2);
    v.datos.AnioModeloVM = t(3);
    v.datos.PlacaVM = t(4);
    v.datos.ConfigVehicular = t(5);
    v.descConfig = t(6);
    v.datos.AseguraRespCivil = t(7);
    v.datos.PolizaRespCivil = t(8);
    return v;
}

bool figuraChofer(const QSqlDatabase &main, int idChofer, FiguraTransporte &f)
{
    QSqlQuery q = qv::run(main,
                          QStringLiteral("select c.name, c.licencia, c.rfc, t.clave, t.desc_ from cat_choferes c "
                                         "left join sat_clv_fig_transporte t on t.id = c.id_fig_trans where c.id = ?"),
                          {idChofer});
    // An unknown driver leaves `f` as it was. A driver without a figure type does return true, as
    // the type is left joined.
    if (!q.next())
        return false;
    f.NombreFigura = qv::dbText(q.value(0));
    f.NumLicencia = qv::dbText(q.value(1)).trimmed();
    f.RFCFigura = qv::dbText(q.value(2)).trimmed();
    f.TipoFigura = qv::dbText(q.value(3)).trimmed();
    f.descFigura = qv::dbText(q.value(4));
    return true;
}

// Makes one product the single concept of the transfer, replacing the concept lines in the local
// table parts.
bool conceptoTraslado(TdmData &dm, int idProducto)
{
    QSqlQuery q = qv::run(dm.dbQXV2(),
                          QStringLiteral("select p.id, p.code, p.code_ex, p.barcode, u.clave, p.clv_productosat, u.name, "
                                         "p.desc_short from products p left join cat_units u on u.id = p.id_unit "
                                         "where p.id = ?"),
                          {idProducto});
    // The product is looked up before parts is cleared, so an unknown id returns false and the
    // present concept lines stay.
    if (!q.next())
        return false;
    dm.ClearTempParts();
    const auto t = [&](int i) { return qv::dbText(q.value(i)); };
    // The row goes in with the fixed id and seq 1, so parts has to be empty by then. Quantity is 1
    // and the amounts are 0; the short description fills both description columns. If the insert
    // fails, false is returned with the former lines already cleared.
    return dm.executeScriptLocal(
        {{QStringLiteral("insert into parts (id, seq, id_prod, code, code_ex, barcode, clv_unidad, clv_producto, unid, "
                         "qty, desc_short, desc_long, marca, price, tax, total, unitario_neto, importe_neto, "
                         "cDescIndividual, monto_desc, id_moneda, cambio) "
                         "values (1, 1, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, '', 0, 0, 0, 0, 0, 0, 0, 1, 1)"),
          {idProducto, t(1), t(2), t(3), t(4).trimmed(), t(5).trimmed(), t(6), t(7), t(7)}}});
}

namespace {

// The sealed document of the next transfer folio (set in `d`); empty after its message.
QString sellarTraslado(TdmData &dm, DocumentoTraslado &d)
{
    // Goods loaded from a document never went through the goods dialog: the same checks, row by row.
    for (size_t i = 0; i < d.mercancias.size(); ++i)
        if (const QString falta = validarMercancia(d.mercancias[i]); !falta.isEmpty()) {
            // The row number is shown counting from 1. The description and the reason go in
            // through a single arg call, so a "%3" inside a description is not taken for a
            // placeholder.
            error(QStringLiteral("Mercancía %1 (%2): %3\r\nCorríjala en la lista de mercancías antes de sellar el traslado.")
                      .arg(i + 1)
                      .arg(d.mercancias[i].Descripcion.trimmed(), falta));
            return {};
        }
    // Declared outside the try blocks because the second one still needs it to build the context
    // for sealing.
    CertificadoEmpresa cert;
    try {
        if (!generate_data_certificado(dm.dbQXV2(), dm.FIDCompany, dm.FRutaFileCertificado, dm.FRutaFileKey, cert))
            return {};
    } catch (const FacturaError &e) {
        error(e.message());
        return {};
    }
    try {
        // The folio must be set before the build, since it is part of both the XML and the chain.
        // As `d` is a reference, the caller's copy receives it too, and timbrarTraslado uses it
        // for stamping and storing.
        d.nNoFolio = QString::number(nextFolio(dm.dbQXV2(), dm.FIDCompany, TipoFolio::Traslado));
        return create_xml_complemento(contextoDe(dm, cert), d).path;
    } catch (const std::exception &e) {
        error(QStringLiteral("No se pudo generar el XML del traslado.\r\n") +
              qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("sellarTraslado")));
        return {};
    }
}

} // namespace

// Builds and seals the XML without stamping or storing it, and returns its path, or an empty text
// on failure. `d` is a copy, so the caller does not see the folio that was used.
QString crearTraslado(TdmData &dm, DocumentoTraslado d)
{
    return sellarTraslado(dm, d);
}

// Runs the whole sequence of sealing, stamping, storing and printing, and returns the id of the
// stored bill. 0 stands for a failure at any step, including one after the stamp was obtained, so
// the return value alone does not tell whether a stamped document exists.
int timbrarTraslado(TdmData &dm, DocumentoTraslado d, int idVehiculo, int idChofer)
{
    const QString xml = sellarTraslado(dm, d);
    if (xml.isEmpty())
        return 0;
    QMap<QString, QString> files;
    try {
        files = timbrarDocumento(dm, TipoFolio::Traslado, d.nNoFolio, xml, 2, 0, QDate(), QString());
    } catch (const std::exception &e) {
        error(QStringLiteral("No se pudo timbrar el traslado.\r\n") +
              qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("timbrarTraslado")));
        return 0;
    }
    // The UUID is the proof that a stamp was obtained; without it nothing is stored or printed.
    if (!files.contains(QStringLiteral("uuid")))
        return 0;
    const int bill = guardarTraslado(dm, d, files, idVehiculo, idChofer);
    // The document is stamped by now, so a failed save is more than an ordinary error: UUID and
    // files are passed on to be reported, otherwise the stamped transfer would have no trace in
    // the bills.
    if (bill <= 0) {
        checkout::reportStampedNotStored(QStringLiteral("el traslado"), files.value(QStringLiteral("uuid")), files);
        return 0;
    }
    // Printed only once the bill is stored, so that a printed transfer has its record.
    billPrint(files.value(QStringLiteral("rutaPDF")));
    return bill;
}

// Stores the stamped transfer in one transaction: the bill, its concepts, the goods, the places
// and the company's folio counter. Returns the new bill's id, or 0 if nothing was committed.
int guardarTraslado(TdmData &dm, const DocumentoTraslado &d, const QMap<QString, QString> &files, int idVehiculo,
                    int idChofer)
{
    const QString uuid = files.value(QStringLiteral("uuid")).trimmed();
    bool folioOk = false;
    // The folio is stored as a number and also becomes the counter's value, so a text such as
    // "A12" ends the call with 0 before the database is touched, and without a message.
    const int folio = d.nNoFolio.trimmed().toInt(&folioOk);
    if (uuid.isEmpty() || !folioOk)
        return 0;
    try {
        const int uso = qv::scalarInt(dm.dbQXV2(), QStringLiteral("select first 1 id from sat_cat_usocfdi where trim(clave) = ?"),
                                      {d.strClaveUsoCFDI.trimmed()});
        ScriptTransaction tr(dm);
        // The header goes in first because the other rows need its generated ID. The amounts are
        // 0, as a transfer charges nothing, and B_RELACIONADO is 1 only when there is a related
        // UUID.
        const int bill =
            tr.insertReturning(
                  QStringLiteral("insert into electronic_bill (ID_DOC, AMOUNT_SUB, AMOUNT_TAX, AMOUNT_TOTAL, AMOUNT_WORLD, "
                                 "DATE_, TIME_, STATUS_FACTURA, STR_RUTAPDF, STR_RUTA, uid, no_folio, str_serie, "
                                 "id_sucursal, ID_CLIENTE, ID_FORMAPAYMENT, ID_USER, id_payment, no_cuenta, "
                                 "id_metodopago, id_retencion, id_usocfdi, ID_VEHICULO, ID_CHOFER, ID_TIPOCOMPROBANTE, "
                                 "B_TIPOXML, B_RELACIONADO, CADENAQR) values (0, 0, 0, 0, ?, current_date, "
                                 "current_time, 1, ?, ?, ?, ?, '', 1, ?, -1, ?, 0, '', 0, 0, ?, ?, ?, 3, 2, ?, ?)"),
                  {AmountInWords(1, 0), files.value(QStringLiteral("rutaPDF")), files.value(QStringLiteral("rutaFolder")),
                   uuid, folio, d.nIDCliente, dm.GetLoggedUser(), uso, idVehiculo, idChofer,
                   d.uuidRelacionado.trimmed().isEmpty() ? 0 : 1, files.value(QStringLiteral("cadenaQR"))},
                  QStringLiteral("ID"))
                .toInt();
        // The remaining statements are gathered first and run together. The concepts come from the
        // local database, so they have to be read and copied here rather than selected within the
        // main one.
        SqlScript rows;
        QSqlQuery lines = qv::run(dm.dbLocal(), QStringLiteral("select desc_short, importe_neto, tax, total from parts "
                                                               "order by seq"));
        while (lines.next())
            rows.append({QStringLiteral("insert into electronic_bill_parts (ID_BILL, ID_PRODUCTO, QTY, CONCEPTO, PRICE, "
                                        "TAX, TOTAL) values (?, 0, 1, ?, ?, ?, ?)"),
                         {bill, qv::dbText(lines.value(0)), Currency::fromVariant(lines.value(1)).toSql(),
                          Currency::fromVariant(lines.value(2)).toSql(), Currency::fromVariant(lines.value(3)).toSql()}});
        // Goods are stored with the editor's texts, not with the document's format: a weight kept
        // as "2.5" is "2.500" in the XML.
        for (const Mercancia &m : d.mercancias)
            rows.append({QStringLiteral("insert into TBLXMLMERCANCIATRAS (ID_BILL, ID_PROD, BIENESTRANSP, CLAVEUNIDAD, "
                                        "UNIDAD, DESCRIPCION, PESOENKG, VALORMERCANCIA, MONEDA, MATERIALPELIGROSO) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {bill, m.id_prod, m.BienesTransp, m.ClaveUnidad, m.Unidad, m.Descripcion, m.PesoEnKg,
                          m.ValorMercancia, m.Moneda, m.materialpeligroso}});
        for (const Ubicacion &u : d.ubicaciones)
            rows.append({QStringLiteral("insert into TBLXMLUBICACIONESTRAS (ID_BILL, TIPOUBICACION, "
                                        "RFCREMITENTEDESTINATARIO, NOMBREREMITENTEDESTINATARIO, FECHAHORASALIDALLEGADA, "
                                        "DISTANCIARECORRIDA, CALLE, NUMEROEXTERIOR, NUMEROINTERIOR, COLONIA, LOCALIDAD, "
                                        "MUNICIPIO, ESTADO, PAIS, CODIGOPOSTAL) values "
                                        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {bill, u.TipoUbicacion, u.RFCRemitenteDestinatario, u.NombreRemitenteDestinatario,
                          u.FechaHoraSalidaLlegada, u.DistanciaRecorrida, u.Calle, u.NumeroExterior, u.NumeroInterior,
                          u.Colonia, u.Localidad, u.Municipio, u.Estado, u.Pais, u.CodigoPostal}});
        // The counter is set to this folio, not increased by one, and shares the transaction with
        // the bill: if saving fails, it does not move either.
        rows.append({QStringLiteral("update cat_company set NO_TRASLADO = ? where id = ?"), {folio, dm.FIDCompany}});
        // The commit is tried only if all the rows went in. Throwing sends both failures through
        // the handler below, together with errors from the queries above.
        if (!tr.exec(rows) || !tr.commit())
            throw DbError(tr.error().toStdString());
        return bill;
    } catch (const std::exception &e) {
        // The log entry comes before the dialog and carries the UUID, so the stamped document can
        // be identified later whatever the user does with the message.
        TdmData::Bitacora(QStringLiteral("No se pudo guardar el traslado %1: %2").arg(uuid, QString::fromUtf8(e.what())));
        error(QStringLiteral("No se pudo guardar el traslado.\r\n") +
              qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("guardarTraslado")));
        // This 0 is what makes timbrarTraslado report the transfer as stamped but not stored.
        return 0;
    }
}

} // namespace qv::cfdi
