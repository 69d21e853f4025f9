// The stock-transfer file between branches and suppliers' CFDI files read into
// an entry's staging lines: a saved output written and read back into an empty
// catalogue, the supplier cases, and files that are refused whole.

#include "inventory_fixture.h"

#include "core/session/Config.h"
#include "inventory/outputs/OutputSave.h"
#include "inventory/transfer/TransferXml.h"

#include <QDir>
#include <QFile>

using namespace qv::inventory;

namespace {

// Writes stock-transfer files and reads them, along with suppliers' CFDI files, into the staging
// table in_items. Test files are put together as a head, some concepts and Tail, saved with file()
// and read with load(). Products, brands and prices are then checked in the main database, the
// staged lines in the local one. Head33 carries the ENTRADA01 type that writeTransferXml also
// writes; Head40 is the header of an ordinary invoice. Tail closes exactly the two elements that
// both heads leave open.
const char *Head33 = R"(<?xml version="1.0" encoding="UTF-8"?>
<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" Version="3.3" TipoDeComprobante="ENTRADA01">
<cfdi:Conceptos>)";
const char *Head40 = R"(<?xml version="1.0" encoding="UTF-8"?>
<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="4.0" TipoDeComprobante="I">
<cfdi:Conceptos>)";
const char *Tail = "</cfdi:Conceptos></cfdi:Comprobante>";

// The main database holds the catalogue and the local one the staging lines, so count() and
// lines() look in different places. A load can change both, and the tests for refused files check
// both.
class TransferXml : public qvtest::EntryFixture {
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        addTax16();
        // The written file takes its TasaOCuota and TipoFactor from this tax, so the round trip
        // expects these same texts, 0.160000 and Tasa.
        main(QStringLiteral("update cat_taxes set valor_tasa = '0.160000', factor = 'Tasa' where id = 1"));
        // Loading appends to the staging lines, so they must start empty for the counts to mean
        // anything.
        local(QStringLiteral("delete from in_items"));
        AppConfig.FTaxIncludedCosto = 0;
        // This setting and the stored tax_included below differ on purpose: the prices have to
        // gain their tax on the way in, 100 becoming 116.
        AppConfig.FTaxIncluded = 1;
        // The sending branch's prices exclude tax; the receiving one's include it.
        setConfig(QStringLiteral("tax_included"), 0);
        dmData->FNO_DIGITS = -2;
    }
    // Without content the QByteArray is null and nothing is created: the caller only gets a path,
    // either to write to or to stand for a file that does not exist. An existing file of that name
    // is overwritten when content is given.
    QString file(const QString &name, const QByteArray &content = {})
    {
        const QString path = QDir(folder->path()).filePath(name);
        if (!content.isNull()) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        return path;
    }
    int count(const char *table) { return mainValue(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(); }
    int lines() { return localValue(QStringLiteral("select count(*) from in_items")).toInt(); }
    // The tests use key 2 with transfer files, whose concepts are matched by Code against the
    // product's code, and key 0 with supplier files, matched by NoIdentificacion against code_ex.
    XmlLoad load(const QString &path, int key, bool transfer) { return load_xmlFile(*dmData, path, key, transfer, {}); }
};

} // namespace

// An output with a lot line, a sized line and an untaxed one, written and read
// into a catalogue that has none of its products: products, prices (definitions
// 0, -1) and lot data arrive.
TEST_F(TransferXml, OutputRoundTripIntoAnEmptyCatalogue)
{
    // The double blank is intended: the brand has to be found again by name and not be created a
    // second time in another spelling.
    main(QStringLiteral("insert into cat_brands (id, name) values (70, 'MARCA  UNO')"));
    // Three kinds of product go through the file: 130 is kept by lot and has a brand and prices,
    // 131 has sizes and colours, and 132 carries no tax.
    product(130, 10, "50", 1, QStringLiteral("b_lote = 1, id_brand = 70, code_ex = 'PROV-130', inv_min = 2, inv_max = 40"));
    product(131, 10, "20", 1, QStringLiteral("b_tallas_colores = 1"));
    product(132, 10, "7.5", 0);
    for (const auto &[def, name, price] : {std::tuple{1, "PUBLICO", "100"}, std::tuple{2, "MAYOREO", "90.5"}})
        main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main, b_comparativo) "
                            "values (130, ?, ?, ?, ?, 0)"),
             {def, QString::fromLatin1(name), QString::fromLatin1(price), def == 1 ? 1 : 0});
    // Lot 521 is the one the first output line refers to, with the same number and expiry date.
    main(QStringLiteral("insert into products_lote (id, id_producto, qty, no_lote, b_caducidad, dt_caducidad) "
                        "values (521, 130, 5, 'L-9', 1, ?)"),
         {QDate(2027, 6, 30)});
    main(QStringLiteral("insert into products_tallascolores (id, id_producto, desc_, tallas, existencia) values "
                        "(71, 131, 'AZUL', 'G', 5)"));

    // Price and tax are amounts for one unit. The first line, 2.5 units at 50 with 8 of tax,
    // should therefore appear in the file as 125.00 and 20.00.
    std::vector<OutputLine> out(3);
    out[0].idProd = 130;
    out[0].qty = 2.5;
    out[0].descShort = QStringLiteral("LOTE 130");
    out[0].price = money("50");
    out[0].tax = money("8");
    out[0].bCaducidad = 1;
    out[0].idLote = 521;
    out[0].noLote = QStringLiteral("L-9");
    out[0].dtCaducidad = QDate(2027, 6, 30);
    // Cost and sale price of the lot differ from the line's price of 50, so the check on the
    // staged line can tell which of them was carried over.
    out[0].precioCosto = money("45");
    out[0].precioVenta = money("99");
    out[1].idProd = 131;
    out[1].qty = 1;
    out[1].descShort = QStringLiteral("CAMISA (AZUL)");
    out[1].price = money("20");
    out[1].tax = money("3.2");
    out[1].bTalla = 1;
    out[1].idTalla = 71;
    out[2].idProd = 132;
    // Six decimals that do not end evenly, to show that the quantity is written in full and not
    // rounded to cents.
    out[2].qty = 0.333333;
    out[2].descShort = QStringLiteral("SIN IVA");
    out[2].price = money("7.5");
    OutputHeader h;
    h.type = 1;
    h.date = QDate::currentDate();
    h.notes = QStringLiteral("A sucursal");
    const OutputResult saved = saveOutput(*dmData, h, out, false);
    ASSERT_GT(saved.id, 0) << qPrintable(saved.error);

    // Only the path is made here; writeTransferXml creates the file.
    const QString path = file(QStringLiteral("traspaso.xml"));
    QString why;
    ASSERT_TRUE(writeTransferXml(dmData->dbQXV2(), 1, saved.id, -2, path, &why)) << qPrintable(why);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("Version=\"3.3\" Folio=\"0\" Moneda=\"MXN\" TipoDeComprobante=\"ENTRADA01\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("Cantidad=\"2.5\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("Cantidad=\"0.333333\"")));
    // Unit amounts carry four decimals and line amounts two: 50.0000 times 2.5 is 125.00, and the
    // tax base is that same 125.00.
    EXPECT_TRUE(xml.contains(QStringLiteral("ValorUnitario=\"50.0000\" ValorTax=\"8.0000\" Importe=\"125.00\" Descuento=\"0.00\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("Base=\"125.00\" Impuesto=\"002\" TipoFactor=\"Tasa\" TasaOCuota=\"0.160000\" Importe=\"20.00\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("DT_CADUCIDAD=\"30/06/2027\"")));
    EXPECT_FALSE(xml.contains(QLatin1Char('e') + QStringLiteral("-0"))) << "no exponent";
    // One Traslado per taxed line only.
    EXPECT_EQ(xml.count(QStringLiteral("<cfdi:Traslado ")), 2);

    // The receiving branch has none of it.
    for (const char *t : {"products_prices", "products_lote", "products_tallascolores", "depot_out_items", "products"})
        main(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    // The products are gone but cat_brands was left alone, so this load has to create three
    // products and reuse one brand.
    const XmlLoad read = load(path, 2, true);
    ASSERT_TRUE(read.message.isEmpty()) << qPrintable(read.message);
    ASSERT_EQ(read.appended, 3);
    EXPECT_EQ(count("products"), 3);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from cat_brands where replace(name, ' ', '') = 'MARCAUNO'")).toInt(), 1)
        << "MARCA  UNO found by name, not created again";
    // The product was created again by the load, so it is looked up by code and its new id is used
    // from here on.
    const int lotProduct = mainValue(QStringLiteral("select id from products where code = 'C130'")).toInt();
    EXPECT_EQ(mainValue(QStringLiteral("select id_brand from products where id = ?"), {lotProduct}).toInt(), 70);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select code_ex from products where id = ?"), {lotProduct}).toString(),
              QStringLiteral("PROV-130"));
    // The cost is stored without tax, 50 and not 58, in line with FTaxIncludedCosto being 0.
    EXPECT_EQ(mainValue(QStringLiteral("select price_cost from products where id = ?"), {lotProduct}).toDouble(), 50);
    // The two prices come back under definitions 0 and -1 instead of 1 and 2, with the 16% added:
    // 100 becomes 116 and 90.5 becomes 104.98. The inner ordering fixes the sequence in which
    // list() joins them.
    EXPECT_EQ(mainValue(QStringLiteral("select list(id_pdef || ':' || price, ' ') from (select id_pdef, price from "
                                       "products_prices where id_product = ? order by id_pdef desc)"),
                        {lotProduct})
                  .toString(),
              QStringLiteral("0:116.000000 -1:104.980000"));
    EXPECT_EQ(count("products_prices"), 2) << "products without prices get none";

    const std::vector<InItem> staged = readLines(dmData->dbLocal());
    ASSERT_EQ(staged.size(), 3u);
    EXPECT_EQ(staged[0].id_prod, lotProduct);
    EXPECT_EQ(staged[0].b_caducidad, 1);
    EXPECT_EQ(staged[0].b_fechacad, 1);
    EXPECT_EQ(staged[0].NO_LOTE, QStringLiteral("L-9"));
    EXPECT_EQ(staged[0].dt_caducidad, QDate(2027, 6, 30));
    // 45.00 is the cost given on the output line and not the product's 50.00, while price_orig is
    // the unit price with its tax, 50 plus 8.
    EXPECT_EQ(staged[0].precio_costo.toString(2), QStringLiteral("45.00"));
    EXPECT_EQ(staged[0].price_orig.toString(2), QStringLiteral("58.00"));
    // The untaxed product stays at zero tax even though the prices here include tax.
    EXPECT_EQ(staged[2].tax.toString(), QStringLiteral("0.0000"));
    EXPECT_EQ(staged[2].b_caducidad, 0);
    // A second read adds its lines again and keeps the products.
    EXPECT_EQ(load(path, 2, true).appended, 3);
    // Staging lines are not merged: three from each read make six, while the product count stays
    // at three because the codes are now found.
    EXPECT_EQ(lines(), 6);
    EXPECT_EQ(count("products"), 3);
}

// A supplier's CFDI: discount spread over the units, the tax from the rate;
// without discount, the tax from the Traslado's Importe. Retentions are not taxes.
TEST_F(TransferXml, SupplierConcepts)
{
    product(140, 0, "1");
    // The concepts below name this value in NoIdentificacion, which is how the line finds product
    // 140.
    main(QStringLiteral("update products set code_ex = 'ABC-1' where id = 140"));
    // price, tax and withTax are for one unit; total and discount are for the whole line. In the
    // first case 2 times 100 less 20 is 180, so a unit costs 90 with 14.40 of tax, 104.40
    // together, and the line comes to 208.80. In the second, the Importe of 32 over 2 units gives
    // 16. In the third, the only tax element is a retention, so the tax is 0.
    struct Case {
        const char *xml;
        const char *price, *tax, *total, *withTax;
        double discount;
    } cases[] = {
        {R"(<cfdi:Concepto NoIdentificacion="ABC-1" Cantidad="2" ValorUnitario="100" Descripcion="Caja" Descuento="20">
            <cfdi:Impuestos><cfdi:Traslados><cfdi:Traslado Base="180" TasaOCuota="0.160000" Importe="28.8"/></cfdi:Traslados></cfdi:Impuestos>
          </cfdi:Concepto>)", "90.0000", "14.4000", "208.8000", "104.4000", 20},
        {R"(<cfdi:Concepto NoIdentificacion="ABC-1" Cantidad="2" ValorUnitario="100" Descripcion="Caja">
            <cfdi:Impuestos><cfdi:Traslados><cfdi:Traslado Base="200" TasaOCuota="0.160000" Importe="32"/></cfdi:Traslados></cfdi:Impuestos>
          </cfdi:Concepto>)", "100.0000", "16.0000", "232.0000", "116.0000", 0},
        {R"(<cfdi:Concepto NoIdentificacion="ABC-1" Cantidad="1" ValorUnitario="50" Descripcion="Flete">
            <cfdi:Impuestos><cfdi:Retenciones><cfdi:Retencion Base="50" Importe="2"/></cfdi:Retenciones></cfdi:Impuestos>
          </cfdi:Concepto>)", "50.0000", "0.0000", "50.0000", "50.0000", 0},
    };
    for (const Case &c : cases) {
        // Each case reads its result from the first staged line, so the line of the previous case
        // must go.
        local(QStringLiteral("delete from in_items"));
        const QString path = file(QStringLiteral("proveedor.xml"), QByteArray(Head40) + c.xml + Tail);
        const XmlLoad r = load(path, 0, false);
        ASSERT_EQ(r.appended, 1) << qPrintable(r.message);
        const InItem l = readLines(dmData->dbLocal()).at(0);
        EXPECT_EQ(l.id_prod, 140);
        EXPECT_EQ(l.price.toString(), QLatin1String(c.price));
        EXPECT_EQ(l.tax.toString(), QLatin1String(c.tax));
        EXPECT_EQ(l.total.toString(), QLatin1String(c.total));
        EXPECT_EQ(l.price_orig.toString(), QLatin1String(c.withTax));
        EXPECT_DOUBLE_EQ(l.discount, c.discount);
        EXPECT_EQ(l.b_caducidad, 0) << "a supplier's CFDI makes no lots";
    }
    // An unknown key leaves the line without product, the code taken from the file.
    local(QStringLiteral("delete from in_items"));
    const QString path = file(QStringLiteral("otro.xml"), QByteArray(Head40) +
                                  R"(<cfdi:Concepto NoIdentificacion="ZZ-9" Cantidad="1" ValorUnitario="5" Descripcion="X"/>)" + Tail);
    // A concept that matches no product is not an error: the line is still staged, with product 0,
    // so that its code is not lost.
    ASSERT_EQ(load(path, 0, false).appended, 1);
    EXPECT_EQ(readLines(dmData->dbLocal()).at(0).id_prod, 0);
    EXPECT_EQ(readLines(dmData->dbLocal()).at(0).code, QStringLiteral("ZZ-9"));
}

// A file that cannot be read whole is refused before anything is written.
TEST_F(TransferXml, MalformedFilesAreRefusedWhole)
{
    // This valid concept stands before the bad one in almost every file below. A reader that wrote
    // concepts as it met them would already have stored N1 before reaching the fault, and the
    // counts would show it.
    const QByteArray good = R"(<cfdi:Concepto Code="N1" Cantidad="1" ValorUnitario="5" Descripcion="Bueno"/>)";
    const std::pair<const char *, QByteArray> cases[] = {
        {"not well formed", QByteArray(Head33) + good + "<cfdi:Concepto Cantidad=\"1\"" + Tail},
        {"no Comprobante", R"(<?xml version="1.0"?><factura><cfdi:Conceptos xmlns:cfdi="http://www.sat.gob.mx/cfd/3"/></factura>)"},
        {"no Cantidad", QByteArray(Head33) + good + R"(<cfdi:Concepto Code="N2" ValorUnitario="5" Descripcion="Malo"/>)" + Tail},
        {"ValorUnitario abc", QByteArray(Head33) + good +
                                  R"(<cfdi:Concepto Code="N3" Cantidad="1" ValorUnitario="abc" Descripcion="Malo"/>)" + Tail},
    };
    // Quantities and amounts that only a floating-point reader takes, or that Currency cannot hold.
    const std::pair<const char *, const char *> numbers[] = {
        {"Cantidad 1e20", R"(Cantidad="1e20" ValorUnitario="5")"},
        {"Cantidad nan", R"(Cantidad="nan" ValorUnitario="5")"},
        {"Cantidad inf", R"(Cantidad="inf" ValorUnitario="5")"},
        {"Cantidad 1e2", R"(Cantidad="1e2" ValorUnitario="5")"},
        {"Cantidad beyond Currency", R"(Cantidad="99999999999999999999" ValorUnitario="5")"},
        {"ValorUnitario 1E3", R"(Cantidad="1" ValorUnitario="1E3")"},
        {"ValorUnitario beyond Currency", R"(Cantidad="1" ValorUnitario="1000000000000000")"},
        {"product beyond Currency", R"(Cantidad="900000000" ValorUnitario="900000000")"},
        {"Descuento nan", R"(Cantidad="1" ValorUnitario="5" Descuento="nan")"},
        // The catalogue values of a transfer concept price its product too.
        {"ValorTax beyond Currency", R"(Cantidad="1" ValorUnitario="5" ValorTax="1e30")"},
        {"cost beyond Currency", R"(Cantidad="1" ValorUnitario="900000000000000" ValorTax="900000000000000")"},
        {"ValorTax abc", R"(Cantidad="1" ValorUnitario="5" ValorTax="abc")"},
        {"perc_tax -100", R"(Cantidad="1" ValorUnitario="5" perc_tax="-100")"},
        {"perc_tax nan", R"(Cantidad="1" ValorUnitario="5" perc_tax="nan")"},
        {"perc_tax 1e9", R"(Cantidad="1" ValorUnitario="5" perc_tax="1000000000")"},
        {"minimo 1e300", R"(Cantidad="1" ValorUnitario="5" minimo="1e300")"},
    };
    // The entries of cases are complete files, while those of numbers are only attributes, placed
    // here in a concept after the valid one. 1e2 is refused although it equals 100, because
    // exponent notation is not accepted. Values can also fail only once combined: 900000000 times
    // 900000000 is 8.1e17, and a price and a tax of 900000000000000 each add up to 1.8e15, above
    // the 1e15 that is refused by itself.
    std::vector<std::pair<QString, QByteArray>> all;
    for (const auto &[name, content] : cases)
        all.push_back({QString::fromLatin1(name), content});
    for (const auto &[name, attributes] : numbers)
        all.push_back({QString::fromLatin1(name), QByteArray(Head33) + good + "<cfdi:Concepto Code=\"N4\" " + attributes +
                                                      " Descripcion=\"Malo\"/>" + Tail});
    // The bad amount sits in a nested Traslado, so this file cannot be made from a list of
    // attributes like the others.
    all.push_back({QStringLiteral("Traslado Importe 1e30"),
                   QByteArray(Head40) + good +
                       R"(<cfdi:Concepto Code="N5" Cantidad="1" ValorUnitario="5" Descripcion="Malo"><cfdi:Impuestos>)"
                       R"(<cfdi:Traslados><cfdi:Traslado TasaOCuota="0.160000" Importe="1e30"/></cfdi:Traslados>)"
                       R"(</cfdi:Impuestos></cfdi:Concepto>)" + Tail});
    // Counted beforehand because the fixture may already hold products; what matters is that the
    // number does not change.
    const int products = count("products");
    for (const auto &[name, content] : all) {
        // Read as transfers, since that is the mode that also creates products: a partial read
        // would show in the catalogue as well as in the staging lines.
        const XmlLoad r = load(file(QStringLiteral("malo.xml"), content), 2, true);
        EXPECT_FALSE(r.message.isEmpty()) << qPrintable(name);
        EXPECT_EQ(r.appended, 0) << qPrintable(name);
        EXPECT_EQ(count("products"), products) << qPrintable(name);
        EXPECT_EQ(lines(), 0) << qPrintable(name);
    }
    // A missing file does nothing and says nothing.
    const XmlLoad missing = load(file(QStringLiteral("no-existe.xml")), 0, false);
    EXPECT_TRUE(missing.message.isEmpty());
    EXPECT_EQ(missing.appended, 0);
}

// A transfer file brings its products up to date in one transaction: a product there
// is found by its code in any case and blanks (the first by id of two), a name that
// concepts repeat makes one catalogue row, and a conceptXml the database refuses (a
// description too long for its column) is left out while those after it are written.
TEST_F(TransferXml, TransferConceptsShareOneTransaction)
{
    // Once case and outer blanks are ignored, both rows match the concept's Vieja-1. Only 9701,
    // the lower id, may take the new description; 9702 has to keep Otra.
    main(QStringLiteral("insert into products (id, code, desc_short) values (9701, ' vieja-1 ', 'Antes')"));
    main(QStringLiteral("insert into products (id, code, desc_short) values (9702, 'VIEJA-1', 'Otra')"));
    // Every concept names the same brand, so a reader that created it once for each concept would
    // leave several rows where one is expected.
    const auto conceptXml = [](const QString &code, const QString &desc) {
        return QStringLiteral("<cfdi:Concepto Code=\"%1\" Cantidad=\"1\" ValorUnitario=\"5\" Descripcion=\"%2\" "
                              "marca=\"MARCA UNO\" perc_tax=\"16\" perc_tax_clave=\"002\"/>")
            .arg(code, desc)
            .toUtf8();
    };
    // The refused N-2, with its 300-character description, stands between two good concepts. N-1
    // shows that the refusal does not undo earlier work in the transaction, and N-3 that the
    // transaction can still be used afterwards.
    const QByteArray content = QByteArray(Head33) + conceptXml("Vieja-1", "Ahora") + conceptXml("N-1", "Nuevo uno") +
                               conceptXml("N-2", QString(300, QLatin1Char('x'))) + conceptXml("N-3", "Nuevo tres") + Tail;
    load(file(QStringLiteral("traspaso.xml"), content), 2, true);
    EXPECT_EQ(mainValue(QStringLiteral("select desc_short from products where id = 9701")).toString(), "Ahora");
    EXPECT_EQ(mainValue(QStringLiteral("select desc_short from products where id = 9702")).toString(), "Otra");
    for (const auto &[code, rows] : {std::pair{"N-1", 1}, std::pair{"N-2", 0}, std::pair{"N-3", 1}})
        EXPECT_EQ(mainValue(QStringLiteral("select count(*) from products where code = ?"), {QLatin1String(code)}).toInt(),
                  rows)
            << code;
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from cat_brands where name = 'MARCA UNO'")).toInt(), 1);
}
