// Reading a 1,000-concept stock-transfer file with the transfer flag (every
// product brought up to date with its prices, then a staging line per
// concept) into a database of 100,000 products, beside the same look-ups and
// writes prepared once and run raw in one transaction, the two in turns. The
// medians and their ratio are printed after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/modules/dm_data.h"
#include "inventory/transfer/TransferXml.h"

#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <cstdio>
#include <memory>

namespace {

// Both constants size the fixture, and Concepts is also the number of lines that each reader has
// to account for at its end.
const int Products = qvbench::sized(100000, 500);
const int Concepts = qvbench::sized(1000, 20);

using qvbench::mustRun;

// The database folder and the transfer file are built once for all runs. dir is declared first, so
// it is destroyed last and the files outlive the data modules that use them.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<qvbench::DataModules> modules;
    QString path;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        modules = std::make_unique<qvbench::DataModules>();
        QSqlDatabase db = dmData->dbQXV2();
        db.transaction();
        QSqlQuery q(db);
        // Row i gets id i + 1, code C and barcode B with the same number, so product 98 is C98 and
        // B98. The transfer file relies on this to name products that exist.
        mustRun(q, QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                  "insert into products (id, code, barcode, desc_short, inv_qty, price_cost) values "
                                  "(:i + 1, 'C' || (:i + 1), 'B' || (:i + 1), 'PRODUCTO ' || (:i + 1), 10, 10); "
                                  "i = i + 1; end end")
                       .arg(Products));
        // The rate 16 and the key 002 are the perc_tax and perc_tax_clave that the concepts below
        // carry, so the tax look-up finds this row.
        mustRun(q, "insert into cat_taxes (id, name, clave, perc, valor_tasa, factor) values (1, 'IVA', '002', 16, "
                   "'0.160000', 'Tasa')");
        // Committed here because readRaw opens its own transaction on this same connection.
        db.commit();
        // Every tenth concept names a product this database lacks.
        path = dir.filePath(QStringLiteral("traspaso.xml"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("no file");
        QXmlStreamWriter w(&f);
        const QString ns = QStringLiteral("http://www.sat.gob.mx/cfd/3");
        w.writeStartDocument();
        // A namespace written just before a start element is declared on that element, so the cfdi
        // prefix lands on Comprobante and covers the whole document.
        w.writeNamespace(ns, QStringLiteral("cfdi"));
        w.writeStartElement(ns, QStringLiteral("Comprobante"));
        w.writeAttribute(QStringLiteral("TipoDeComprobante"), QStringLiteral("ENTRADA01"));
        w.writeStartElement(ns, QStringLiteral("Conceptos"));
        for (int i = 1; i <= Concepts; ++i) {
            // With 100000 products, concept 1 names product 98 and concept 2 product 195, while
            // concept 10 names 100010, past the last id. 97 shares no factor with 100000, so the
            // existing products are spread out and none comes twice.
            const int product = i % 10 == 0 ? Products + i : i * 97 % Products + 1;
            w.writeStartElement(ns, QStringLiteral("Concepto"));
            // The marca value cycles through 20 names, from MARCA 0 to MARCA 19, while categoria
            // stays the same, so a reader that remembers names has few to look up.
            for (const auto &[name, value] :
                 std::initializer_list<std::pair<const char *, QString>>{
                     {"Code", QStringLiteral("C%1").arg(product)}, {"Barcode", QStringLiteral("B%1").arg(product)},
                     {"Cantidad", QStringLiteral("2")}, {"Descripcion", QStringLiteral("PRODUCTO %1").arg(product)},
                     {"ValorUnitario", QStringLiteral("12.5000")}, {"ValorTax", QStringLiteral("2.0000")},
                     {"categoria", QStringLiteral("FERRETERIA")}, {"marca", QStringLiteral("MARCA %1").arg(i % 20)},
                     {"perc_tax", QStringLiteral("16")}, {"perc_tax_clave", QStringLiteral("002")},
                     {"ClaveUnidad", QStringLiteral("H87")}})
                w.writeAttribute(QLatin1String(name), value);
            w.writeStartElement(ns, QStringLiteral("Impuestos"));
            w.writeStartElement(ns, QStringLiteral("Traslados"));
            w.writeStartElement(ns, QStringLiteral("Traslado"));
            w.writeAttribute(QStringLiteral("TasaOCuota"), QStringLiteral("0.160000"));
            w.writeAttribute(QStringLiteral("Importe"), QStringLiteral("4.00"));
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
            w.writeStartElement(ns, QStringLiteral("preciosout"));
            for (const char *price : {"20.00", "18.00"}) {
                w.writeStartElement(ns, QStringLiteral("precioout"));
                w.writeAttribute(QStringLiteral("price_name"), QStringLiteral("PRECIO"));
                w.writeAttribute(QStringLiteral("precio_final"), QLatin1String(price));
                w.writeEndElement();
            }
            w.writeEndElement();
            w.writeEndElement();
        }
        // Conceptos and Comprobante are still open here; ending the document closes both. The file
        // itself is flushed and closed when f goes out of scope.
        w.writeEndDocument();
    }
};

Fixture &fixture()
{
    // Built on the first call and kept until the program ends. The benchmark calls this before the
    // runs, so filling the database is not part of the first one.
    static Fixture f;
    return f;
}

// Both readers append to in_items, so each empties it first; otherwise later runs would write into
// an ever larger table. The cost falls on both sides alike.
void clearStaging()
{
    QSqlQuery q(dmData->dbLocal());
    mustRun(q, "delete from in_items");
}

void readThroughService()
{
    clearStaging();
    // Concepts whose product is not in the database count too: appended has to equal the full
    // number of concepts, or the run stops the program.
    if (qv::inventory::load_xmlFile(*dmData, fixture().path, 2, true, {}).appended != Concepts)
        qFatal("transfer not read");
}

void readRaw()
{
    Fixture &f = fixture();
    QSqlDatabase db = dmData->dbQXV2();
    clearStaging();
    QFile file(f.path);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader r(&file);
    // One transaction for the whole file, as the service keeps; the statements
    // are prepared inside it.
    db.transaction();
    // All of these belong to the main database except line, which writes to the local one and so
    // stays outside the transaction opened above.
    QSqlQuery byName(db), tax(db), unit(db), product(db), update(db), remove(db), price(db), line(dmData->dbLocal());
    // The stored name is compared in upper case without spaces, so MARCA 3 is matched by MARCA3.
    // The caller has to strip the spaces from the value it binds.
    byName.prepare("select first 1 p.id from cat_brands p where replace(trim(upper(p.name)), ' ', '') = ?");
    tax.prepare("select first 1 id from cat_taxes where perc = ? and trim(clave) = ?");
    unit.prepare("select first 1 id from cat_units where trim(clave) = ?");
    // The cast gives the parameter a type, which Firebird cannot work out for a bare marker inside
    // trim.
    product.prepare("select first 1 p.id from products p where upper(trim(p.code)) = upper(trim(cast(? as varchar(250))))");
    update.prepare("update products set desc_short = ?, price_cost = ?, id_tax = ?, id_unit = ?, id_brand = ? where id = ?");
    remove.prepare("delete from products_prices where id_product = ?");
    price.prepare("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (?, ?, ?, ?, 0)");
    line.prepare("insert into in_items (id, id_prod, qty, price, tax, total, price_orig, desc_short) values "
                 "(?, ?, ?, ?, ?, ?, ?, ?)");
    // Binds by position from 0, so the list must follow the order of the question marks. A failed
    // statement ends the program instead of passing as a fast run.
    const auto exec = [](QSqlQuery &s, const QVariantList &values) {
        for (int i = 0; i < values.size(); ++i)
            s.bindValue(i, values[i]);
        if (!s.exec())
            qFatal("%s", qPrintable(s.lastError().text()));
    };
    int n = 0;
    QSet<QString> names;
    while (!r.atEnd()) {
        r.readNext();
        // name() leaves out the prefix, so cfdi:Concepto matches while Conceptos does not. The
        // nested tax and price elements are skipped, which is why their values are constants
        // below.
        if (!r.isStartElement() || r.name() != QLatin1String("Concepto"))
            continue;
        const QXmlStreamAttributes a = r.attributes();
        const QString code = a.value(QLatin1String("Code")).toString();
        // Names and keys looked up once a file, as the service does.
        for (const char *name : {"proveedor", "categoria", "marca", "grupo1", "grupo2"}) {
            const QString value = a.value(QLatin1String(name)).toString();
            // The key joins attribute and value, so equal values under two attributes are looked
            // up separately. Attributes the file lacks give an empty value and cost one look-up
            // each. For 1000 concepts that makes 24: 20 brands, one category and three absent
            // names.
            if (!names.contains(QLatin1String(name) + value)) {
                names.insert(QLatin1String(name) + value);
                exec(byName, {QString(value).remove(QLatin1Char(' '))});
            }
        }
        // Each concept carries the same tax and unit keys, so one look-up at the first concept
        // serves the file.
        if (n == 0) {
            exec(tax, {16, QStringLiteral("002")});
            exec(unit, {QStringLiteral("H87")});
        }
        exec(product, {code});
        // A product that is not found gives id 0. Seeded ids start at 1, so the update below then
        // changes no row.
        const int id = product.next() ? product.value(0).toInt() : 0;
        exec(update, {a.value(QLatin1String("Descripcion")).toString(), QStringLiteral("12.5"), 1, 0, 0, id});
        // The old prices go before the new ones are inserted, so repeated runs leave two rows per
        // product instead of piling up.
        exec(remove, {id});
        exec(price, {id, 0, QStringLiteral("PRECIO"), QStringLiteral("20")});
        exec(price, {id, -1, QStringLiteral("PRECIO"), QStringLiteral("18")});
        ++n;
        // n was raised just before, so line ids run from 1. The amounts agree with each other:
        // 12.5 plus 2 tax is 14.5 a unit, and two units make 29.
        exec(line, {n, id, 2, QStringLiteral("12.5"), QStringLiteral("2"), QStringLiteral("29"),
                    QStringLiteral("14.5"), a.value(QLatin1String("Descripcion")).toString()});
    }
    if (!db.commit())
        qFatal("%s", qPrintable(db.lastError().text()));
    // The loop also ends when the XML reader meets an error, so a file read only in part shows up
    // here as a short count.
    if (n != Concepts)
        qFatal("transfer not read");
}

// The service and the raw reading in turns, medians kept.
void BM_ReadTransferBesideRaw(benchmark::State &state)
{
    fixture();
    qvbench::inTurns(state, "service", readThroughService, "raw", readRaw);
}
BENCHMARK(BM_ReadTransferBesideRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(5));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    // The last two names must be those given to inTurns, and the benchmarks must have run before
    // their ratio can be printed.
    qvbench::printRatio("transfer file of " + std::to_string(Concepts) + " concepts over " + std::to_string(Products) +
                            " products",
                        "service", "raw");
    return qvbench::exitCode();
}
