// The transfer document with the Carta Porte complement: valid against the SAT's
// CFDI and Carta Porte 3.1 schemas, chained as the SAT's stylesheets chain it, sealed
// with the certificate, printed through its template, and stored as a transfer.
#include "loopback_peers.h"

#include "printout/CfdiPrintout.h"
#include "records/ElectronicRecords.h"
#include "transfer/CartaPorte.h"
#include "transfer/TrasladoEditor.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

using namespace cfditest;
using namespace qv::cfdi;

namespace {

// Puts the transfer document through its whole life: building and sealing the XML, checking the
// editor's input, printing, storing and stamping. Tests that need a sealed file pass trip() and
// the certificate loaded in SetUp to create_xml_complemento, then work on the file it wrote.
// schemaErrors and satChain judge that file from outside, while parse loads it into the shared doc
// that first() queries, so parse has to run before first(). The storing and stamping tests go
// through the database instead and read back the rows and the folio counter.
class CartaPorte : public InvoiceFixture {
protected:
    void SetUp() override
    {
        // The base fixture runs first because the next call already uses dmData, its database and
        // its company. The ASSERT matters: a fatal failure in SetUp makes gtest skip the test
        // body, so no test builds a document with an unfilled certificate.
        InvoiceFixture::SetUp();
        ASSERT_TRUE(generate_data_certificado(dmData->dbQXV2(), dmData->FIDCompany, satCer(), satKey(), cert));
        local(QStringLiteral("insert into parts (seq, id, id_prod, code, qty, desc_short, unid, clv_unidad, clv_producto) "
                             "values (1, 1, 7, 'FLETE', 1, 'Traslado de mercancía', 'Servicio', 'E48', '78101800')"));
    }
    // An origin, two destinations, two goods and one driver.
    static DocumentoTraslado trip()
    {
        // Returned by value, so a test can edit its copy without touching the others. The numbers
        // are picked to be traced: distances 95.5 + 64.25 = 159.75 and weights 240.5 + 2.5 = 243.
        DocumentoTraslado d;
        d.nIDCliente = 50;
        d.nNoFolio = QStringLiteral("8");
        // The entries are filled by position, so a field added to or moved within Ubicacion shifts
        // these values, often without a compile error since nearly all are strings. The origin
        // comes first and has no distance. One distance uses a decimal comma and the other a
        // point, and several optional fields stay blank to exercise the omission of empty
        // attributes.
        d.ubicaciones = {
            {QStringLiteral("Origen"), QStringLiteral("EKU9003173C9"), QStringLiteral("ESCUELA KEMPER URGATE"),
             QStringLiteral("MEX"), QStringLiteral("HID"), QStringLiteral("048"), QString(), QString(),
             QStringLiteral("42501"), QString(), QStringLiteral("12"), QStringLiteral("Av. Juárez"),
             QStringLiteral("Bodega 2"), QStringLiteral("2026-12-16T08:00:00"), QString()},
            {QStringLiteral("Destino"), QStringLiteral("XIQB891116QE4"), QStringLiteral("CLIENTE DE PRUEBA"),
             QStringLiteral("MEX"), QStringLiteral("CMX"), QString(), QString(), QString(), QStringLiteral("06600"),
             QStringLiteral("B"), QStringLiteral("45"), QStringLiteral("Reforma"), QString(),
             QStringLiteral("2026-12-16T11:30:00"), QStringLiteral("95,5")},
            {QStringLiteral("Destino"), QStringLiteral("XIQB891116QE4"), QStringLiteral("CLIENTE DE PRUEBA"),
             QStringLiteral("MEX"), QStringLiteral("MEX"), QString(), QString(), QString(), QStringLiteral("50000"),
             QString(), QStringLiteral("3"), QStringLiteral("Hidalgo"), QString(), QStringLiteral("2026-12-16T14:00:00"),
             QStringLiteral("64.25")}};
        // The second description contains the "|" that the original chain uses as its separator,
        // and its quantity and weight have a fraction, unlike the whole 12 pieces of the first.
        d.mercancias = {{10, QStringLiteral("24112700"), QStringLiteral("Tarimas de madera"), QStringLiteral("12"),
                         QStringLiteral("H87"), QStringLiteral("Pieza"), QStringLiteral("240.5"), QStringLiteral("3600"),
                         QStringLiteral("MXN"), QStringLiteral("No")},
                        {-1, QStringLiteral("31162800"), QStringLiteral("Tornillería | surtida"), QStringLiteral("2.5"),
                         QStringLiteral("KGM"), QStringLiteral("Kilogramo"), QStringLiteral("2.5"),
                         QStringLiteral("812.40"), QStringLiteral("MXN"), QStringLiteral("No")}};
        d.figuras = {{QStringLiteral("JUAN PÉREZ LÓPEZ"), QStringLiteral("LIC0012345"), QStringLiteral("XIQB891116QE4"),
                      QStringLiteral("01"), QStringLiteral("Operador")}};
        d.transporte = {QStringLiteral("TPAF01"), QStringLiteral("PERM-7788"), QStringLiteral("C2"),
                        QStringLiteral("12.5"), QStringLiteral("ABC123"), QStringLiteral("2021"),
                        QStringLiteral("Seguros del Norte"), QStringLiteral("POL-998")};
        return d;
    }
    // xmllint against cfdv40 and Carta Porte 3.1 together, then the filling guide's arithmetic.
    QString schemaErrors(const QString &xml)
    {
        // xmllint takes a single schema, but the document mixes two namespaces, so a small wrapper
        // schema imports both from the local copies under satDir().
        const QString base = satDir() + QStringLiteral("/www.sat.gob.mx/sitio_internet/cfd/");
        const QString wrapper = dir.path() + QStringLiteral("/traslado.xsd");
        QFile w(wrapper);
        w.open(QIODevice::WriteOnly);
        w.write(QStringLiteral("<?xml version=\"1.0\"?>\n<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
                               "<xs:import namespace=\"http://www.sat.gob.mx/cfd/4\" schemaLocation=\"%1\"/>\n"
                               "<xs:import namespace=\"http://www.sat.gob.mx/CartaPorte31\" schemaLocation=\"%2\"/>\n"
                               "</xs:schema>\n")
                    .arg(base + QStringLiteral("4/cfdv40.xsd"), base + QStringLiteral("CartaPorte/CartaPorte31.xsd"))
                    .toUtf8());
        // Closing flushes the buffered text to disk; xmllint is a separate process and would
        // otherwise read an incomplete wrapper.
        w.close();
        // With --nonet nothing is fetched from the network, so the imports inside the SAT's
        // schemas also have to resolve locally.
        const Tool t = runTool(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"),
                                                           QStringLiteral("--schema"), wrapper, xml});
        // An empty result means valid. The arithmetic rules are checked even when the schema check
        // fails, so one run reports both kinds of error.
        return (t.exitCode == 0 ? QString() : QString::fromUtf8(t.err)) + ruleErrors(xml);
    }
    // Replaces the content of doc and returns its root. It uses EXPECT because gtest's ASSERT
    // macros only work in functions that return void.
    QDomElement parse(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // The true turns on namespace processing; without it elementsByTagNameNS would find
        // nothing and first() would return null elements.
        EXPECT_TRUE(doc.setContent(&f, true));
        return doc.documentElement();
    }
    // Takes the first match in document order from the file last parsed. If there is none the
    // element is null and its attributes read as empty strings, so a missing node shows up as a
    // failed comparison and not as a crash.
    QDomElement first(const char *ns, const char *name)
    {
        return doc.elementsByTagNameNS(QLatin1String(ns), QLatin1String(name)).at(0).toElement();
    }
    CertificadoEmpresa cert;
    // Holds the wrapper schema, the files of the seal check and the printed PDFs; it is deleted
    // with the fixture, after each test.
    QTemporaryDir dir;
    QDomDocument doc;
};

} // namespace

// The whole trip validates, chains as the SAT's stylesheet and verifies; the
// document is the SAT's transfer: no payment data, tax-free concepts at 0, the
// receiver's tax domicile and regime, use S01, and no attribute left empty.
TEST_F(CartaPorte, TransferValidatesChainsAndVerifies)
{
    const ResultadoCfdi r = create_xml_complemento(contextoDe(*dmData, cert), trip());
    // Fatal on a mismatch, since the checks below read the file at this path.
    ASSERT_EQ(r.path, dmData->PATH_TMP + QStringLiteral("xml_factura_comple.xml"));
    EXPECT_EQ(schemaErrors(r.path).toStdString(), "");
    // Compares bytes: the chain the builder computed against the one derived from the written
    // file. The seal is then verified over that same chain, so the two checks together tie the
    // seal to the file's content.
    EXPECT_EQ(satChain(r.path), r.cadena.toUtf8());
    EXPECT_TRUE(sealVerifies(r.cadena.toUtf8(), r.sello, satCer(), dir.path()));

    const QDomElement root = parse(r.path);
    EXPECT_EQ(root.attribute(QStringLiteral("TipoDeComprobante")), QStringLiteral("T"));
    EXPECT_EQ(root.attribute(QStringLiteral("Exportacion")), QStringLiteral("01"));
    // XXX is the ISO 4217 code for no currency. It applies to the voucher only; the goods keep
    // their own MXN value.
    EXPECT_EQ(root.attribute(QStringLiteral("Moneda")), QStringLiteral("XXX"));
    for (const char *absent : {"FormaPago", "MetodoPago", "CondicionesDePago"})
        EXPECT_FALSE(root.hasAttribute(QLatin1String(absent))) << absent;
    const QDomElement receptor = first(CfdiNamespace, "Receptor");
    EXPECT_EQ(receptor.attribute(QStringLiteral("UsoCFDI")), QStringLiteral("S01"));
    // This postal code is none of the trip's (42501, 06600, 50000), so the receiver's tax domicile
    // must not be taken from a destination.
    EXPECT_EQ(receptor.attribute(QStringLiteral("DomicilioFiscalReceptor")), QStringLiteral("86400"));
    EXPECT_FALSE(receptor.attribute(QStringLiteral("RegimenFiscalReceptor")).isEmpty());
    EXPECT_EQ(first(CfdiNamespace, "Concepto").attribute(QStringLiteral("ObjetoImp")), QStringLiteral("01"));

    const QDomElement carta = first(CartaPorteNamespace, "CartaPorte");
    EXPECT_EQ(carta.attribute(QStringLiteral("Version")), QStringLiteral("3.1"));
    // The identifier has the shape of a UUID whose first three digits are replaced by CCC, hence 3
    // + 5 characters in the first group. Only upper-case hexadecimal digits match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^CCC[0-9A-F]{5}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(carta.attribute(QStringLiteral("IdCCP")))
                    .hasMatch())
        << qPrintable(carta.attribute(QStringLiteral("IdCCP")));
    // Comma-decimal distances add up; weights carry three decimals.
    EXPECT_EQ(carta.attribute(QStringLiteral("TotalDistRec")), QStringLiteral("159.75"));
    const QDomElement mercancias = first(CartaPorteNamespace, "Mercancias");
    EXPECT_EQ(mercancias.attribute(QStringLiteral("PesoBrutoTotal")), QStringLiteral("243.000"));
    EXPECT_EQ(mercancias.attribute(QStringLiteral("NumTotalMercancias")), QStringLiteral("2"));
    const QDomNodeList places = doc.elementsByTagNameNS(QLatin1String(CartaPorteNamespace), QStringLiteral("Ubicacion"));
    ASSERT_EQ(places.size(), 3);
    // The blank distance of the origin has to leave the attribute out altogether, while the typed
    // "95,5" of the first destination is written as 95.50, with a point and two decimals.
    EXPECT_FALSE(places.at(0).toElement().hasAttribute(QStringLiteral("DistanciaRecorrida")));
    EXPECT_EQ(places.at(1).toElement().attribute(QStringLiteral("DistanciaRecorrida")), QStringLiteral("95.50"));
    // A "|" never reaches the document or its chain as a separator.
    EXPECT_EQ(doc.elementsByTagNameNS(QLatin1String(CartaPorteNamespace), QStringLiteral("Mercancia"))
                  .at(1).toElement().attribute(QStringLiteral("Descripcion")),
              QStringLiteral("Tornillería  surtida"));
    const QByteArray text = r.xml;
    // Searching the raw bytes covers every element at once, including the location fields that
    // trip() leaves blank.
    EXPECT_FALSE(text.contains("=\"\"")) << "an attribute was written empty";
}

// Weights and distances typed with more decimals than the complement writes: its
// totals are the sums of the written values, not of the typed ones.
TEST_F(CartaPorte, TotalsAreTheSumsOfTheWrittenValues)
{
    DocumentoTraslado d = trip();
    // Each distance is written as 10.00, so the total must be 20.00. Adding the typed values first
    // would give 20.008, written as 20.01, and the total would disagree with the lines it sums.
    // The comma in the second one checks that both notations round alike.
    d.ubicaciones[1].DistanciaRecorrida = QStringLiteral("10.004");
    d.ubicaciones[2].DistanciaRecorrida = QStringLiteral("10,004");
    // The same trap at three decimals: each weight is written as 1.000 and the total as 2.000,
    // whereas the typed sum 2.0008 would round to 2.001.
    d.mercancias[0].PesoEnKg = QStringLiteral("1.0004");
    d.mercancias[1].PesoEnKg = QStringLiteral("1.0004");
    const ResultadoCfdi r = create_xml_complemento(contextoDe(*dmData, cert), d);
    EXPECT_EQ(schemaErrors(r.path).toStdString(), "");
    EXPECT_EQ(satChain(r.path), r.cadena.toUtf8());
    // Called only to load doc for the two first() lookups; the returned root is not needed.
    parse(r.path);
    EXPECT_EQ(first(CartaPorteNamespace, "CartaPorte").attribute(QStringLiteral("TotalDistRec")), QStringLiteral("20.00"));
    EXPECT_EQ(first(CartaPorteNamespace, "Mercancias").attribute(QStringLiteral("PesoBrutoTotal")), QStringLiteral("2.000"));
    // totalesTraslado gets the typed values and must round each one before adding, so the totals
    // it gives agree with those in the XML.
    const TotalesTraslado t = totalesTraslado(d);
    EXPECT_DOUBLE_EQ(t.distancia, 20);
    EXPECT_DOUBLE_EQ(t.pesoBruto, 2);
}

// The folio of a build comes from the transfer counter without moving it, and a
// related document adds the relation to the XML and the chain.
TEST_F(CartaPorte, RelatedDocumentAndBlankSeriesFollowTheStylesheet)
{
    // Done before the build, so that the document is made for a company without a series.
    main(QStringLiteral("update cat_company set serie_factura = null where id = ?"), {dmData->FIDCompany});
    DocumentoTraslado d = trip();
    d.claveRelacion = QStringLiteral("04");
    d.uuidRelacionado = QStringLiteral("5F0C2A1B-7D3E-4C5A-9B8F-0123456789AB");
    const ResultadoCfdi r = create_xml_complemento(contextoDe(*dmData, cert), d);
    EXPECT_EQ(schemaErrors(r.path).toStdString(), "");
    EXPECT_EQ(satChain(r.path), r.cadena.toUtf8());
    const QDomElement root = parse(r.path);
    // A null series must drop the attribute, not write it empty. The chain comparison above covers
    // the same case, because the builder's chain has to match the one derived from a file without
    // Serie.
    EXPECT_FALSE(root.hasAttribute(QStringLiteral("Serie")));
    EXPECT_EQ(first(CfdiNamespace, "CfdiRelacionados").attribute(QStringLiteral("TipoRelacion")), QStringLiteral("04"));
}

// The editor's checks, in their order, each with its message.
TEST_F(CartaPorte, EditorChecksNameTheFirstMissingValue)
{
    // A destination whose optional fields are partly blank. It has to pass unchanged, so that each
    // message below can only come from the one field that was altered.
    Ubicacion u = trip().ubicaciones[1];
    EXPECT_EQ(validarUbicacion(u), QString());
    // Pointers to members let one loop blank a different field in each row; a new mandatory field
    // needs only a new row.
    const struct {
        QString Ubicacion::*field;
        const char *message;
    } places[] = {{&Ubicacion::RFCRemitenteDestinatario, "El RFC es un valor obligatorio."},
                  {&Ubicacion::Pais, "La clave del país es obligatorio."},
                  {&Ubicacion::Estado, "La clave del estado es un valor obligatorio."},
                  {&Ubicacion::CodigoPostal, "El código postal es un valor obligatorio."},
                  {&Ubicacion::Calle, "La calle es un valor obligatorio."}};
    for (const auto &c : places) {
        Ubicacion missing = u;
        // Two spaces instead of an empty string: a value made only of blanks counts as missing.
        missing.*c.field = QStringLiteral("  ");
        EXPECT_EQ(validarUbicacion(missing), QString::fromUtf8(c.message));
    }
    const Mercancia m = trip().mercancias[0];
    EXPECT_EQ(validarMercancia(m), QString());
    // Numeric fields are refused for their value as well as for being blank: a quantity of 0, a
    // value of -1 and a weight that is not a number get the same message as a missing one.
    const struct {
        QString Mercancia::*field;
        const char *value;
        const char *message;
    } goods[] = {{&Mercancia::BienesTransp, "", "La clave del producto es un valor obligatorio."},
                 {&Mercancia::Descripcion, "", "La descripción es un valor obligatorio."},
                 {&Mercancia::Cantidad, "0", "La cantidad es un valor obligatorio."},
                 {&Mercancia::ValorMercancia, "-1", "El valor del producto es un valor obligatorio."},
                 {&Mercancia::Moneda, "", "La clave de la moneda es un valor obligatorio."},
                 {&Mercancia::ClaveUnidad, "", "La clave de unidad es un valor obligatorio."},
                 {&Mercancia::Unidad, "", "La unidad del producto es un valor obligatorio."},
                 {&Mercancia::PesoEnKg, "abc", "El peso del producto es un valor obligatorio."}};
    for (const auto &c : goods) {
        // A fresh copy for each row, so faults do not pile up and hide which check answered.
        Mercancia missing = m;
        missing.*c.field = QString::fromUtf8(c.value);
        EXPECT_EQ(validarMercancia(missing), QString::fromUtf8(c.message));
    }
    // The origin goes only when it is the last place.
    const std::vector<Ubicacion> all = trip().ubicaciones;
    // An empty answer means the place may be removed. With three places index 0 is refused and
    // index 2 allowed; with the origin alone in the list, index 0 is allowed too.
    EXPECT_EQ(validarEliminarUbicacion(all, 0), QStringLiteral("No se puede eliminar el origen sin eliminar los destinos."));
    EXPECT_EQ(validarEliminarUbicacion(all, 2), QString());
    EXPECT_EQ(validarEliminarUbicacion({all[0]}, 0), QString());
}

// Printed through template 1031: the complement's values reach the transport
// columns and the four tables, a Carta Porte 2.0 file reads the same way, and a
// location without its address ends the list there.
TEST_F(CartaPorte, PrintoutReadsTheComplementByNamespace)
{
    const ResultadoCfdi r = create_xml_complemento(contextoDe(*dmData, cert), trip());
    ImpresionCfdi p;
    p.AFilename = r.path;
    p.AFilenamePdf = dir.path() + QStringLiteral("/traslado.pdf");
    p.nIDReporte = 1031;
    // On success the function returns the path of the PDF it was asked to write; otherwise the
    // last message shown explains the failure.
    ASSERT_EQ(GeneratePDFFromXML(*dmData, p), p.AFilenamePdf) << qPrintable(messages->last());
    // In SQL a NULL operand makes the whole || expression NULL, so one column left unfilled fails
    // the comparison of all four.
    EXPECT_EQ(localValue(QStringLiteral("select Version || '/' || TotalDistRec || '/' || PesoBrutoTotal || '/' || "
                                        "PermSCT from tblxml"))
                  .toString(),
              QStringLiteral("3.1/159.75/243.000/TPAF01"));
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from tblxmlubicaciones")).toInt(), 3);
    // The bare colons show that a blank Colonia is stored as an empty string. Were it NULL, the
    // concatenation would be NULL and group_concat would skip that row.
    EXPECT_EQ(localValue(QStringLiteral("select group_concat(Colonia || ':' || CodigoPostal, ',') from tblxmlubicaciones"))
                  .toString(),
              QStringLiteral(":42501,:06600,:50000"));
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from tblxmlmercancia where MaterialPeligroso = 'No'")).toInt(), 2);
    EXPECT_EQ(localValue(QStringLiteral("select PlacaVM || '/' || PolizaRespCivil from tblxmlautotransporte")).toString(),
              QStringLiteral("ABC123/POL-998"));
    EXPECT_EQ(localValue(QStringLiteral("select NombreFigura from tblxmlTiposFigura")).toString(),
              QStringLiteral("JUAN PÉREZ LÓPEZ"));
    // The final "-" sends the text to standard output. This proves the goods reached the page,
    // beyond being loaded into the tables.
    const Tool text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), p.AFilenamePdf, QStringLiteral("-")});
    EXPECT_TRUE(QString::fromUtf8(text.out).contains(QStringLiteral("Tarimas de madera")));

    // The same file under the 2.0 namespace, its second location without address.
    QFile in(r.path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString old = QString::fromUtf8(in.readAll());
    // The replacement is case-sensitive: it changes the namespace address but not the lower-case
    // cartaporte31 prefix, nor the Version attribute. That is why the pattern below still uses the
    // prefix with 31 and why Version is still expected to read 3.1.
    old.replace(QStringLiteral("CartaPorte31"), QStringLiteral("CartaPorte20"));
    // Keeps the opening tag of the 95.50 location and drops the Domicilio right after it. It
    // relies on DistanciaRecorrida being the last attribute and on no white space between the
    // tags; if the writer changes either, nothing is removed and the count of places below fails.
    old.replace(QRegularExpression(QStringLiteral("(<cartaporte31:Ubicacion [^>]*DistanciaRecorrida=\"95.50\">)"
                                                  "<cartaporte31:Domicilio[^>]*/>")),
                QStringLiteral("\\1"));
    const QString oldPath = dir.path() + QStringLiteral("/cp20.xml");
    QFile out(oldPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(old.toUtf8());
    // Flushes the edited file before the printout opens it by path.
    out.close();
    p.AFilename = oldPath;
    ASSERT_EQ(GeneratePDFFromXML(*dmData, p), p.AFilenamePdf);
    EXPECT_EQ(localValue(QStringLiteral("select Version from tblxml")).toString(), QStringLiteral("3.1"));
    // Only the origin remains: reading stops at the second place, so the third is left out
    // although it has an address. The count also shows that the three rows of the first print were
    // replaced, not added to.
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from tblxmlubicaciones")).toInt(), 1);
    // Stopping the list of places does not affect the goods, and again there are two rows, not
    // four.
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from tblxmlmercancia")).toInt(), 2);
}

// A stamped transfer is stored as voucher kind 3 and XML kind 2 with its goods and
// places, and its folio becomes the last transfer folio; the next build moves on.
TEST_F(CartaPorte, StampedTransferIsStoredAndAdvancesItsCounter)
{
    DocumentoTraslado d = trip();
    // Replaces the fixed folio of trip() with the next one of the counter, since the stored folio
    // is what the counter is set to.
    d.nNoFolio = QString::number(nextFolio(dmData->dbQXV2(), dmData->FIDCompany, TipoFolio::Traslado));
    const QMap<QString, QString> files{{QStringLiteral("uuid"), QStringLiteral("5F0C2A1B-7D3E-4C5A-9B8F-0123456789AB")},
                                       {QStringLiteral("rutaPDF"), QStringLiteral("/r/x.pdf")},
                                       {QStringLiteral("rutaFolder"), QStringLiteral("/r/")}};
    // The last two arguments are the vehicle and the driver, in that order; distinct numbers make
    // a swap visible in the query below. The result is the id of the new row, and all later
    // lookups depend on it.
    const int bill = guardarTraslado(*dmData, d, files, 4, 9);
    ASSERT_GT(bill, 0) << qPrintable(messages->last());
    EXPECT_EQ(mainValue(QStringLiteral("select id_tipocomprobante || '/' || b_tipoxml || '/' || id_vehiculo || '/' || "
                                       "id_chofer from electronic_bill where id = ?"),
                        {bill})
                  .toString(),
              QStringLiteral("3/2/4/9"));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from tblxmlubicacionestras where id_bill = ?"), {bill}).toInt(), 3);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from tblxmlmercanciatras where id_bill = ?"), {bill}).toInt(), 2);
    EXPECT_EQ(mainValue(QStringLiteral("select no_traslado from cat_company where id = ?"), {dmData->FIDCompany}).toString(),
              d.nNoFolio);
    // nextFolio answers the last stored folio plus one, so after saving folio N it must give N +
    // 1.
    EXPECT_EQ(nextFolio(dmData->dbQXV2(), dmData->FIDCompany, TipoFolio::Traslado), d.nNoFolio.toInt() + 1);
}

// "&Ok" stamps the transfer as a kind-2 document: the stamping service gets the
// sealed complement, its PDF is printed through template 1031, and its rows are
// stored as a transfer with the vehicle and the driver.
TEST_F(CartaPorte, OkStampsStoresAndPrintsTheTransfer)
{
    // Declared before the certificate and the server because locals are destroyed in reverse
    // order: the folder outlives both of them.
    QTemporaryDir certs;
    LoopbackCertificate c(certs.path());
    HttpsPeer peer(c);
    // Atomic because the handler runs on a thread of the server while the test reads the count.
    std::atomic<int> stamps{0};
    peer.server.Post("/timbrar", [&](const httplib::Request &req, httplib::Response &res) {
        // The false turns off parse exceptions. A body that is not JSON gives a value that is not
        // an object, so xml stays empty and no exception is thrown inside the handler.
        const nlohmann::json j = nlohmann::json::parse(req.body, nullptr, false);
        const std::string xml = j.is_object() ? j.value("xml", std::string()) : std::string();
        // The remainder keeps the counter to one digit, completing the twelve characters of the
        // last group; the first stamp ends in E8F1.
        const std::string uuid = "7A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F" + std::to_string(++stamps % 10);
        // dump() adds the surrounding quotes and escapes those inside the XML, which is why the
        // literal has no quotes around xml_stamped.
        res.set_content(R"({"data":{"uuid":")" + uuid + R"(","xml_stamped":)" +
                            nlohmann::json(stampedDocument(xml, uuid)).dump() + R"(,"qr_string":"qr"}})",
                        "application/json");
    });
    peer.start();
    dmData->FBElectronicBills = true;
    dmData->FBillUrl = peer.url("/timbrar");
    dmData->FBillPw = QStringLiteral("token-traslado");
    dmData->FIdUser = 1;
    dmData->FRutaFolderResponse = folder->path() + QStringLiteral("respuestas/");
    QDir().mkpath(dmData->FRutaFolderResponse);
    // The viewer setting is saved, not passed, because timbrarTraslado takes no argument for it.
    AjustesCorreo viewer;
    viewer.visorPdf = QStringLiteral("true");
    ASSERT_TRUE(viewer.save());

    // Read before stamping, to compare with the folio stored in the row and with the counter
    // afterwards.
    const int folio = nextFolio(dmData->dbQXV2(), dmData->FIDCompany, TipoFolio::Traslado);
    const int bill = timbrarTraslado(*dmData, trip(), 4, 9);
    ASSERT_GT(bill, 0) << qPrintable(messages->last());
    // Exactly one request: a repeated call would stamp a second document for the same transfer.
    EXPECT_EQ(stamps.load(), 1);
    EXPECT_EQ(mainValue(QStringLiteral("select id_tipocomprobante || '/' || id_vehiculo || '/' || id_chofer || '/' || "
                                       "no_folio from electronic_bill where id = ?"),
                        {bill})
                  .toString(),
              QStringLiteral("3/4/9/%1").arg(folio));
    // The path is taken from the stored row, so the check follows what a later user of the record
    // would open.
    const QString pdf = mainValue(QStringLiteral("select str_rutapdf from electronic_bill where id = ?"), {bill}).toString();
    ASSERT_TRUE(QFile::exists(pdf)) << qPrintable(pdf);
    const Tool text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(QString::fromUtf8(text.out).contains(QStringLiteral("Tarimas de madera")));
    EXPECT_EQ(nextFolio(dmData->dbQXV2(), dmData->FIDCompany, TipoFolio::Traslado), folio + 1);
}
