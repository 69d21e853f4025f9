// The client picker over 100,000 clients: opening the window (its first page and
// the default client) and searching a name that a hundred clients share, beside
// the same two statements run raw and read row by row, the two in turns. The
// medians and their ratio are printed after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "accounts/clients/frm_ClientAdmin.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <climits>
#include <cstdio>
#include <memory>

namespace {

const int Clients = qvbench::sized(100000, 400);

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
            QStringLiteral("execute block as declare i integer = 2; begin while (i <= %1) do begin "
                           "insert into cat_clients (id, name, rfc, phone_1, email, b_main) values (:i, "
                           "iif(mod(:i, 1000) = 0, 'Maria Lopez ' || :i, 'Cliente ' || :i), 'RFC' || :i, "
                           "'55' || (1000000 + :i), 'c' || :i || '@correo.mx', 0); i = i + 1; end end")
                .arg(Clients);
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

const QString Search = QStringLiteral("maria lopez");

void picker()
{
    TfrmClientAdmin w;
    w.Tag = 3;
    w.show();
    w.edSearch->setText(Search);
    w.cmdBuscarClick();
    if (w.model()->rowCount() != Clients / 1000)
        qFatal("found %d", w.model()->rowCount());
    w.close();
}

// The picker's two statements as it sends them, with the same bound values, and
// every value of every row read by its index.
void readAll(QSqlQuery &q)
{
    const int columns = q.record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
}

void rawQueries()
{
    const QString columns = QStringLiteral(
        "c.id,c.name,c.rfc,c.curp,c.address,c.address_additional,c.name_dep,c.name_position,"
        "c.name_contact_position,c.name_contact,c.phone_1,c.phone_2,c.phone_3,c.email,c.b_main from cat_clients c ");
    const QString like = QLatin1Char('%') + Search.toUpper() + QLatin1Char('%');
    QSqlQuery page(dmData->dbQXV2());
    page.setForwardOnly(true);
    mustRun(page, QStringLiteral("select first 200 ") + columns + QStringLiteral("where c.id > ? order by c.id"),
            {INT_MIN});
    readAll(page);
    QSqlQuery found(dmData->dbQXV2());
    found.setForwardOnly(true);
    mustRun(found,
            QStringLiteral("select first 200 ") + columns
                + QStringLiteral("where c.id > ? and (upper(trim(c.name)) like ? or "
                                 "upper(trim(c.phone_1)) like ? or upper(trim(c.phone_2)) like ? or "
                                 "upper(trim(c.phone_3)) like ? or upper(trim(c.rfc)) like ?) order by c.id"),
            {0, like, like, like, like, like});
    readAll(found);
}

// The picker and its raw statements in turns, medians kept.
void BM_ClientPickerBesideRaw(benchmark::State &state)
{
    fixture();
    qvbench::inTurns(state, "picker", picker, "raw", rawQueries);
}
BENCHMARK(BM_ClientPickerBesideRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(11));

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qvbench::runAll(argc, argv);
    qvbench::printRatio("client picker over " + std::to_string(Clients) + " clients", "picker", "raw", "window");
    return qvbench::exitCode();
}
