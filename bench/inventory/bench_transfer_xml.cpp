// Reading a 1,000-concept stock-transfer file with the transfer flag (every
// product brought up to date with its prices, then a staging line per
// concept) into a database of 100,000 products, beside the same look-ups and
// writes prepared once and run raw. The mean of each and their ratio are
// printed after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/modules/dm_data.h"
#include "inventory/transfer/TransferXml.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <cstdio>
#include <memory>

namespace {

constexpr int Products = 100000;
constexpr int Concepts = 1000;

using qvbench::mustRun;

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
        mustRun(q, QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                  "insert into products (id, code, barcode, desc_short, inv_qty, price_cost) values "
                                  "(:i + 1, 'C' || (:i + 1), 'B' || (:i + 1), 'PRODUCTO ' || (:i + 1), 10, 10); "
                                  "i = i + 1; end end")
                       .arg(Products));
        mustRun(q, "insert into cat_taxes (id, name, clave, perc, valor_tasa, factor) values (1, 'IVA', '002', 16, "
                   "'0.160000', 'Tasa')");
        db.commit();
        // Every tenth concept names a product this database lacks.
        path = dir.filePath(QStringLiteral("traspaso.xml"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("no file");
        QXmlStreamWriter w(&f);
        const QString ns = QStringLiteral("http://www.sat.gob.mx/cfd/3");
        w.writeStartDocument();
        w.writeNamespace(ns, QStringLiteral("cfdi"));
        w.writeStartElement(ns, QStringLiteral("Comprobante"));
        w.writeAttribute(QStringLiteral("TipoDeComprobante"), QStringLiteral("ENTRADA01"));
        w.writeStartElement(ns, QStringLiteral("Conceptos"));
        for (int i = 1; i <= Concepts; ++i) {
            const int product = i % 10 == 0 ? Products + i : i * 97 % Products + 1;
            w.writeStartElement(ns, QStringLiteral("Concepto"));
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
        w.writeEndDocument();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

using qvbench::timed;

void clearStaging()
{
    QSqlQuery q(dmData->dbLocal());
    mustRun(q, "delete from in_items");
}

void BM_ReadTransferThroughService(benchmark::State &state)
{
    Fixture &f = fixture();
    timed(state, "service", [&] {
        clearStaging();
        if (qv::inventory::load_xmlFile(*dmData, f.path, 2, true, {}).appended != Concepts)
            qFatal("transfer not read");
    });
}
BENCHMARK(BM_ReadTransferThroughService)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadTransferRaw(benchmark::State &state)
{
    Fixture &f = fixture();
    QSqlDatabase db = dmData->dbQXV2();
    timed(state, "raw", [&] {
        clearStaging();
        QFile file(f.path);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader r(&file);
        QSqlQuery byName(db), tax(db), unit(db), product(db), update(db), remove(db), price(db), line(dmData->dbLocal());
        byName.prepare("select first 1 p.id from cat_brands p where replace(trim(upper(p.name)), ' ', '') = ?");
        tax.prepare("select first 1 id from cat_taxes where perc = ? and trim(clave) = ?");
        unit.prepare("select first 1 id from cat_units where trim(clave) = ?");
        product.prepare("select first 1 p.id from products p where upper(trim(p.code)) = upper(trim(cast(? as varchar(250))))");
        update.prepare("update products set desc_short = ?, price_cost = ?, id_tax = ?, id_unit = ?, id_brand = ? where id = ?");
        remove.prepare("delete from products_prices where id_product = ?");
        price.prepare("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (?, ?, ?, ?, 0)");
        line.prepare("insert into in_items (id, id_prod, qty, price, tax, total, price_orig, desc_short) values "
                     "(?, ?, ?, ?, ?, ?, ?, ?)");
        const auto exec = [](QSqlQuery &s, const QVariantList &values) {
            for (int i = 0; i < values.size(); ++i)
                s.bindValue(i, values[i]);
            if (!s.exec())
                qFatal("%s", qPrintable(s.lastError().text()));
        };
        int n = 0;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement() || r.name() != QLatin1String("Concepto"))
                continue;
            const QXmlStreamAttributes a = r.attributes();
            const QString code = a.value(QLatin1String("Code")).toString();
            db.transaction();
            for (int lookup = 0; lookup < 5; ++lookup)
                exec(byName, {a.value(QLatin1String("marca")).toString().remove(QLatin1Char(' '))});
            exec(tax, {16, QStringLiteral("002")});
            exec(unit, {QStringLiteral("H87")});
            exec(product, {code});
            const int id = product.next() ? product.value(0).toInt() : 0;
            exec(update, {a.value(QLatin1String("Descripcion")).toString(), QStringLiteral("12.5"), 1, 0, 0, id});
            exec(remove, {id});
            exec(price, {id, 0, QStringLiteral("PRECIO"), QStringLiteral("20")});
            exec(price, {id, -1, QStringLiteral("PRECIO"), QStringLiteral("18")});
            db.commit();
            ++n;
            exec(line, {n, id, 2, QStringLiteral("12.5"), QStringLiteral("2"), QStringLiteral("29"),
                        QStringLiteral("14.5"), a.value(QLatin1String("Descripcion")).toString()});
        }
        if (n != Concepts)
            qFatal("transfer not read");
    });
}
BENCHMARK(BM_ReadTransferRaw)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    const auto &m = qvbench::means();
    const auto s = m.find("service");
    const auto r = m.find("raw");
    if (s != m.end() && r != m.end() && r->second > 0)
        std::printf("transfer file of %d concepts over %d products: service / raw = %.2f  (%.1f ms / %.1f ms)\n",
                    Concepts, Products, s->second / r->second, s->second / 1000, r->second / 1000);
    return 0;
}
