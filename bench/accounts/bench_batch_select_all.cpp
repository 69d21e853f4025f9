// "Seleccionar todos los registros" in the batch payments window for a client with
// 2,000 open documents: every row ticked, the total and the tax lines of every
// ticked document rebuilt, beside the same reads and inserts run raw, the two in
// turns. The medians and their ratio are printed after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "accounts/payments/frm_pagoslote.h"

#include <QApplication>
#include <QCheckBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

const int Documents = qvbench::sized(2000, 50);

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
        // Run as it stands: its ":i" variables are no placeholders.
        const QString block =
            QStringLiteral("execute block as declare i integer = 1; begin "
                           "insert into cat_clients (id, name, b_main) values (50, 'CLIENTE DE LOTE', 0); "
                           "while (i <= %1) do begin "
                           "insert into documents (id, id_class, id_client, id_status, amount_sub, amount_tax, "
                           "amount_total, amount_payment, amount_saldo, doc_date, doc_no) values (:i, 0, 50, 0, 100, "
                           "16, 116, 0, 116, current_date, :i); "
                           "insert into documents_total_imp (id_doc, importe, tasaocuota, tipofactor, impuesto, base, "
                           "b_retencion) values (:i, 16, '0.160000', 'Tasa', '002', 100, 0); i = i + 1; end end")
                .arg(Documents);
        if (!q.exec(block))
            qFatal("%s", qPrintable(q.lastError().text()));
        db.commit();
        dmData->SetLoginData(1, 0xE);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The same work raw: each document's tax totals read and its prorated lines
// inserted into the terminal's file in one transaction, then emptied.
void rawQueries()
{
    QSqlDatabase local = dmData->dbLocal();
    local.transaction();
    QSqlQuery clear(local);
    mustRun(clear, QStringLiteral("delete from tblxmlpagosImpuestos"));
    QSqlQuery docs(dmData->dbQXV2());
    docs.setForwardOnly(true);
    mustRun(docs, QStringLiteral("select id, amount_saldo, amount_total from documents where id_client = 50 and "
                                 "id_status = 0 order by doc_no"));
    QSqlQuery taxes(dmData->dbQXV2());
    QSqlQuery insert(local);
    insert.prepare(QStringLiteral("insert into tblxmlpagosImpuestos (id_relation, nSeq, BaseDR, ImpuestoDR, "
                                  "TipoFactorDR, TasaOCuotaDR, ImporteDR, B_RETENCION) values (?,?,?,?,?,?,?,?)"));
    while (docs.next()) {
        const int id = docs.value(0).toInt();
        const double share = docs.value(1).toDouble() / docs.value(2).toDouble();
        mustRun(taxes, QStringLiteral("select importe, tasaocuota, tipofactor, impuesto, base, b_retencion from "
                                      "documents_total_imp where id_doc = ?"),
                {id});
        int seq = 0;
        while (taxes.next()) {
            const double base = taxes.value(4).toDouble() * share;
            insert.addBindValue(id);
            insert.addBindValue(++seq);
            insert.addBindValue(base);
            insert.addBindValue(taxes.value(3));
            insert.addBindValue(taxes.value(2));
            insert.addBindValue(taxes.value(1));
            insert.addBindValue(base * 0.16);
            insert.addBindValue(taxes.value(5));
            if (!insert.exec())
                qFatal("insert");
        }
    }
    mustRun(clear, QStringLiteral("delete from tblxmlpagosImpuestos"));
    local.commit();
}

// Select-all and its raw work in turns, medians kept.
void BM_SelectAllBesideRaw(benchmark::State &state)
{
    fixture();
    Tfrmpagoslote w;
    w.show();
    w.loadClient(50, QStringLiteral("CLIENTE DE LOTE"));
    if (w.rows().size() != std::size_t(Documents))
        qFatal("listed %d", int(w.rows().size()));
    const auto selectAll = [&] {
        w.chSelectAll->setChecked(true);
        w.chSelectAllClick();
        if (w.total() != qv::Currency::fromUnits(116LL * Documents))
            qFatal("total %s", qPrintable(w.total().toString(2)));
        w.chSelectAll->setChecked(false);
        w.chSelectAllClick();
    };
    qvbench::inTurns(state, "window", selectAll, "raw", rawQueries);
}
BENCHMARK(BM_SelectAllBesideRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(7));

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qvbench::runAll(argc, argv);
    qvbench::printRatio("select all of " + std::to_string(Documents) + " open documents", "window", "raw");
    return qvbench::exitCode();
}
