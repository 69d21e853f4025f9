// The cash-cut summary of a day of 5,000 payments (notes paid in two tenders,
// credit payments, cancellations, tips, cash movements, expenses and refunds)
// through TdmData::load_resumen, beside the same statements run raw and read
// row by row, the two in turns. The medians and their ratio are printed after
// the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "cashier/cashcut/CashCut.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

const int Payments = qvbench::sized(5000, 100);
const QDate Day(2026, 3, 5);

using qvbench::mustRun;

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<qvbench::DataModules> modules;
    std::unique_ptr<TdmdataPermisos> permisos;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        modules = std::make_unique<qvbench::DataModules>();
        permisos = std::make_unique<TdmdataPermisos>();
        dmdataPermisos = permisos.get();
        QSqlDatabase db = dmData->dbQXV2();
        db.transaction();
        QSqlQuery q(db);
        mustRun(q, "insert into cat_employees (id, name, username) values (7, 'ANA', 'ana')");
        // Two payments per document: half the documents paid at once in cash and card, the rest on credit.
        // Run as it stands: its ":i" variables are no placeholders.
        const QString block =
            QStringLiteral(
                "execute block as declare i integer = 0; declare m integer; begin while (i < %1) do begin "
                "m = iif(mod(:i, 2) = 0, 1, 2); "
                "insert into documents (id, id_class, id_status, id_metodopago, id_pmtmtd, amount_total, id_user, "
                "doc_date, doc_time, doc_no) values (:i + 1, 0, iif(mod(:i, 50) = 0, 2, iif(:m = 1, 1, 0)), :m, "
                "mod(:i, 3), 100, 7, '2026-03-05', dateadd(mod(:i, 600) minute to time '08:00:00'), :i + 1); "
                "insert into documents_parts (id_doc, seq, qty, total, price_ex, tax, desc_short, id_prod) "
                "values (:i + 1, 1, 2, 100, 30, 13.79, 'PRODUCTO ' || mod(:i, 40), 0); "
                "insert into documents_cred_payment (id_doc, monto, fecha, hora, id_user, id_formapago, st_pago, "
                "status) values (:i + 1, 60, '2026-03-05', dateadd(mod(:i, 600) minute to time '08:00:00'), 7, "
                "0, :m - 1, iif(mod(:i, 50) = 0, 2, 1)); "
                "insert into documents_cred_payment (id_doc, monto, fecha, hora, id_user, id_formapago, st_pago, "
                "status) values (:i + 1, 40, '2026-03-05', dateadd(mod(:i, 600) minute to time '08:00:00'), 7, "
                "1, :m - 1, iif(mod(:i, 50) = 0, 2, 1)); "
                "if (mod(:i, 25) = 0) then insert into documents_propinas (id_doc, id_pmt, id_user, monto_, "
                "date_liq, time_liq) values (:i + 1, 1, 7, 5, '2026-03-05', '12:00:00'); "
                "if (mod(:i, 100) = 0) then insert into tbl_fondocaja (id_user, id_payment, date_, time_, amount, "
                "b_tipo) values (7, 0, '2026-03-05', '09:00:00', 50, mod(:i, 200) / 100); "
                "i = i + 1; end end")
                .arg(Payments / 2);
        if (!q.exec(block))
            qFatal("%s", qPrintable(q.lastError().text()));
        mustRun(q, "insert into documents_out (id, id_status, id_pmtmtd, id_user, doc_date, id_tipodoc) "
                   "values (1, 1, 0, 7, '2026-03-05', 1)");
        mustRun(q, "insert into documents_out_detail (id_doc, amount) values (1, 116)");
        db.commit();
        dmData->SetLoginData(7, 1);
        dmData->FIdUser = 7;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

qv::cashcut::Filter dayFilter()
{
    qv::cashcut::Filter f;
    f.start = f.end = QDateTime(Day, QTime(0, 0));
    return f;
}

// The statements load_resumen runs, read raw: every row, every column, nothing kept.
void rawQueries(const std::vector<qv::SqlStatement> &statements)
{
    for (const qv::SqlStatement &st : statements) {
        QSqlQuery q(dmData->dbQXV2());
        q.setForwardOnly(true);
        mustRun(q, st.sql, st.values);
        // The record is read once: the driver describes it anew on every call.
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
    }
}

// The summary and the raw statements in turns, medians kept.
void BM_LoadResumenBesideRaw(benchmark::State &state)
{
    fixture();
    using namespace qv::cashcut;
    const Filter f = dayFilter();
    std::vector<qv::SqlStatement> statements{
        listaProductosSql(f),        cortesiaSql(f),          saldoFavorSql(f),
        desgloseImpsSql(f),          rDevolucionesSql(f),     resumenxFormaPagoSql(f),
        totalxUsuarioSql(f),         resumenInoutMoneySql(f), prodsGroupClienteSql(f, true),
        prodsGroupsCatsSql(f, true), propinasSql(f)};
    for (const qv::SqlStatement &st : resumenStatements(f, false))
        statements.push_back(st);
    qvbench::inTurns(
        state, "load_resumen",
        [&] {
            dmData->load_resumen(f.start, f.end, 0, false, 0, {});
            if (dmData->memResumen.rowCount() == 0)
                qFatal("empty summary");
        },
        "raw", [&] { rawQueries(statements); });
}
BENCHMARK(BM_LoadResumenBesideRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(11));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    qvbench::printRatio("cash cut of " + std::to_string(Payments) + " payments", "load_resumen", "raw");
    return qvbench::exitCode();
}
