// The mass change of costs and prices over 100,000 products of three price rows
// each, beside its reads and bound updates run raw in one transaction, the two in
// turns. The medians and their ratio are printed after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/modules/dm_data.h"
#include "products/price/MassPriceChange.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

const int Products = qvbench::sized(100000, 500);
using qvbench::mustRun;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<qvbench::DataModules> modules;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        modules = std::make_unique<qvbench::DataModules>();
        QSqlDatabase db = dmData->dbQXV2();
        db.transaction();
        QSqlQuery q(db);
        mustRun(q, QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                  "insert into products (id, code, desc_short, price_cost) values "
                                  "(:i + 1, 'C' || (:i + 1), 'PRODUCTO ' || (:i + 1), 100); "
                                  "insert into products_prices (id_product, id_pdef, percent, price) values (:i + 1, 1, 30, 130); "
                                  "insert into products_prices (id_product, id_pdef, percent, price) values (:i + 1, 2, 40, 140); "
                                  "insert into products_prices (id_product, id_pdef, percent, price) values (:i + 1, 3, 50, 150); "
                                  "i = i + 1; end end")
                       .arg(Products));
        db.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The same updates raw, in one transaction: every product's cost, then every price.
void massChangeRaw()
{
    QSqlDatabase db = dmData->dbQXV2();
    db.transaction();
    QSqlQuery read(db), rows(db), cost(db), price(db);
    mustRun(read, "select id, price_cost from products order by id");
    mustRun(rows, "select id_product, id_pdef, percent from products_prices order by id_product, id_pdef");
    cost.prepare("update products set B_SENDONLINE = 2, price_cost = ? where id = ?");
    price.prepare("update products_prices set price = ? where id_product = ? and id_pdef = ?");
    while (read.next()) {
        cost.bindValue(0, QStringLiteral("101"));
        cost.bindValue(1, read.value(0));
        if (!cost.exec())
            qFatal("%s", qPrintable(cost.lastError().text()));
    }
    while (rows.next()) {
        price.bindValue(0, QStringLiteral("131.3"));
        price.bindValue(1, rows.value(0));
        price.bindValue(2, rows.value(1));
        if (!price.exec())
            qFatal("%s", qPrintable(price.lastError().text()));
    }
    db.commit();
}

// The service and the raw updates in turns, medians kept.
void BM_MassChangeBesideRaw(benchmark::State &state)
{
    fixture();
    qv::products::MassChange c;
    c.percent = 1;
    const auto service = [&] {
        if (!qv::products::massPriceChange(*dmData, c, {}).ok)
            qFatal("mass change failed");
    };
    qvbench::inTurns(state, "service", service, "raw", massChangeRaw);
}
BENCHMARK(BM_MassChangeBesideRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(5));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    qvbench::printRatio("mass change of " + std::to_string(Products) + " products", "service", "raw");
    return qvbench::exitCode();
}
