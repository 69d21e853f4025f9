// The document list on a month of 10,000 documents in a database of 100,000:
// the window's rows with their computed columns (tenders, balances, vehicle,
// returns) read into the grid, beside the plain rows of the same month read raw,
// the two in turns. The medians and their ratio are printed after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "accounts/documents/frm_ListDocs.h"
#include "accounts/seams/AccountsSeams.h"
#include "core/db/MemoryTable.h"
#include "core/modules/dm_styles.h"
#include "main/documents/DocumentLists.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

const int Documents = qvbench::sized(100000, 1000);
const int PerMonth = qvbench::sized(10000, 100);
const QDate MonthFrom(2026, 6, 1), MonthTo(2026, 6, 30);

using qvbench::mustRun;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<qvbench::DataModules> modules;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        // The list keeps its grid layout in the styles module.
        dmStyles = new TdmStyles;
        modules = std::make_unique<qvbench::DataModules>();
        QSqlDatabase db = dmData->dbQXV2();
        db.transaction();
        QSqlQuery q(db);
        // Ten months of 10,000 notes each, one line and one payment apiece. Run as
        // it stands: its ":i" variables are no placeholders.
        const QString block =
            QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                           "insert into documents (id, id_company, id_class, id_client, id_status, id_user, doc_no, "
                           "doc_date, doc_time, amount_sub, amount_tax, amount_total, amount_payment) values (:i, 1, "
                           "mod(:i, 4), 1, 1, 1, :i, dateadd(month, (:i - 1) / %2, date '2026-01-01') + mod(:i, 28), "
                           "time '12:00', 100, 16, 116, 116); "
                           "insert into documents_parts (id, id_doc, seq, id_prod, qty, price, tax, total, perc_desc) "
                           "values (:i, :i, 1, 1, 1, 100, 16, 116, mod(:i, 2)); "
                           "insert into documents_cred_payment (id_doc, monto, status, id_formapago) "
                           "values (:i, 116, 1, 1); i = i + 1; end end")
                .arg(Documents)
                .arg(PerMonth);
        if (!q.exec(block))
            qFatal("%s", qPrintable(q.lastError().text()));
        db.commit();
        dmData->SetLoginData(1, 1);
        qv::acct::accountsSeams().salesDocumentsSelect = qv::mainwin::docs::salesDocumentsSelect;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The month's documents as they are stored, every column read.
void rawMonth()
{
    QSqlQuery q(dmData->dbQXV2());
    q.setForwardOnly(true);
    mustRun(q, QStringLiteral("select d.* from documents d where d.id_company = ? and d.doc_date between ? and ? "
                              "order by d.id"),
            {1, MonthFrom, MonthTo});
    // The record is read once: the driver describes it anew on every call.
    const int columns = q.record().count();
    int n = 0;
    while (q.next()) {
        ++n;
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
    }
    if (n != PerMonth)
        qFatal("read %d", n);
}

// The window's month and the raw month in turns, medians kept.
void BM_DocumentListBesideRaw(benchmark::State &state)
{
    fixture();
    TfrmListDocs w;
    w.Tag = 1;
    w.show();
    qv::acct::ConvertFilter month;
    month.byDate = true;
    month.from = MonthFrom;
    month.to = MonthTo;
    const auto list = [&] {
        w.consultar_documentos(month);
        if (w.docs()->rowCount() != PerMonth || w.tvDocsConvert->model()->rowCount() != PerMonth)
            qFatal("listed %d", w.docs()->rowCount());
    };
    qvbench::inTurns(state, "list", list, "raw", rawMonth);
    w.close();
}
BENCHMARK(BM_DocumentListBesideRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(9));

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qvbench::runAll(argc, argv);
    qvbench::printRatio("document list, a month of " + std::to_string(PerMonth) + " of " + std::to_string(Documents) +
                            " documents",
                        "list", "raw");
    return qvbench::exitCode();
}
