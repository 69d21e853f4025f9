// The data layer's cost on a sale-shaped save: one header, 50 lines, 50 stock
// updates and two payments, run through executeScript on the embedded engine and
// the same statements run directly through QSqlQuery in one transaction.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "core/modules/dm_data.h"

#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Holds the scratch database that both benchmarks write to. The destructor's body runs before
// `dir` is destroyed, so the data module is gone before its folder is removed.
struct Fixture {
    QTemporaryDir dir;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        dmData = new TdmData;
        if (!dmData->conectar_BD(1))
            qFatal("no connection");
        const qv::SqlScript ddl = {
            {"create table B_DOC (ID integer not null primary key, TOTAL numeric(18,4), NOTE varchar(100))", {}},
            {"create table B_LINE (ID integer not null, SEQ integer not null, ID_PROD integer, QTY numeric(18,4), PRICE numeric(18,4), primary key (ID, SEQ))", {}},
            {"create table B_STOCK (ID_PROD integer not null primary key, STOCK numeric(18,4))", {}},
            {"create table B_PAY (ID integer not null, FORMA integer not null, AMOUNT numeric(18,4), primary key (ID, FORMA))", {}},
        };
        // Each table is created by a script of its own, before the stock rows that need B_STOCK.
        for (const auto &st : ddl)
            dmData->executeScript({st});
        qv::SqlScript stock;
        // Products 1 to 50 match the line numbers saleScript uses as product ids. A sale takes 1
        // from each, so 100,000 sales bring the stock to zero.
        for (int p = 1; p <= 50; ++p)
            stock.append({"insert into B_STOCK (ID_PROD, STOCK) values (?, ?)", {p, "100000"}});
        dmData->executeScript(stock);
    }
    ~Fixture()
    {
        delete dmData;
        dmData = nullptr;
    }
};

// Builds 103 statements: the header, 50 pairs of line and stock update, and two payments. The
// amounts agree: 50 x 24.69 = 1234.50 = 1000 + 234.50.
qv::SqlScript saleScript(int id)
{
    qv::SqlScript s;
    s.append({"insert into B_DOC (ID, TOTAL, NOTE) values (?, ?, ?)", {id, "1234.5000", "venta de mostrador"}});
    for (int seq = 1; seq <= 50; ++seq) {
        s.append({"insert into B_LINE (ID, SEQ, ID_PROD, QTY, PRICE) values (?, ?, ?, ?, ?)", {id, seq, seq, "1.0000", "24.6900"}});
        s.append({"update B_STOCK set STOCK = STOCK - ? where ID_PROD = ?", {"1.0000", seq}});
    }
    s.append({"insert into B_PAY (ID, FORMA, AMOUNT) values (?, ?, ?)", {id, 0, "1000.0000"}});
    s.append({"insert into B_PAY (ID, FORMA, AMOUNT) values (?, ?, ?)", {id, 1, "234.5000"}});
    return s;
}

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The library may call a benchmark several times while it settles the iteration count, and both
// benchmarks fill the same tables. One counter for all of them keeps B_DOC's primary key from
// refusing a repeated id.
int nextId()
{
    static int id = 0;
    return ++id;
}

void BM_SaleThroughExecuteScript(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        // The script is built inside the timed loop here and in the plain run, so that cost weighs
        // on both.
        if (!dmData->executeScript(saleScript(nextId())))
            state.SkipWithError("script failed");
    }
}
BENCHMARK(BM_SaleThroughExecuteScript)->Unit(benchmark::kMillisecond);

void BM_SaleThroughPlainQueries(benchmark::State &state)
{
    fixture();
    QSqlDatabase db = dmData->dbQXV2();
    for (auto _ : state) {
        db.transaction();
        for (const auto &st : saleScript(nextId())) {
            // A new query per statement means that repeated SQL is prepared again each time, 103
            // times a sale.
            QSqlQuery q(db);
            q.prepare(st.sql);
            for (const auto &v : st.values)
                q.addBindValue(v);
            if (!q.exec())
                state.SkipWithError("statement failed");
        }
        db.commit();
    }
}
BENCHMARK(BM_SaleThroughPlainQueries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    return qvbench::exitCode();
}
