// A kitchen round of 20 lines (each with a tax row) saved onto an open account
// of 200 lines through parking::appendRound (edit lock, numbers drawn under it,
// one transaction), beside the statements a round must run executed raw (each
// line with the columns a round copies), the two in turns. Every run saves
// onto an account of its own, so each finds 200 lines. The medians and their
// ratio are printed after the runs.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "sales/parking/ParkedRecords.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>

namespace {

const int AccountLines = qvbench::sized(200, 20);
constexpr int RoundLines = 20;
constexpr int Runs = 60;

using qvbench::mustRun;
namespace pk = qv::parking;

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<qvbench::DataModules> modules;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        modules = std::make_unique<qvbench::DataModules>();
        QSqlDatabase db = dmData->dbQXV2();
        QSqlQuery q(db);
        // Accounts 1 to Runs for the rounds, the next Runs for the raw statements.
        const QString block = QStringLiteral(
                                  "execute block as declare a integer = 1; declare s integer; begin while (a <= %1) do "
                                  "begin insert into tbl_espera (id, name, tipo_oper) values (:a, 'MESA', 1); s = 1; "
                                  "while (s <= %2) do begin insert into tbl_espera_items (id_espera, seq, id_prod, qty, "
                                  "desc_short, price, tax, total, no_comanda) values (:a, :s, 0, 1, 'Platillo', 100, 16, "
                                  "116, 1 + :s / 20); s = s + 1; end a = a + 1; end end")
                                  .arg(2 * Runs)
                                  .arg(AccountLines);
        if (!q.exec(block))
            qFatal("%s", qPrintable(q.lastError().text()));
        QSqlQuery l(dmData->dbLocal());
        for (int seq = 1; seq <= RoundLines; ++seq) {
            mustRun(l, "insert into parts (seq, id, id_prod, qty, desc_short, price, tax, total, precio_real, "
                       "unitario_neto, importe_neto, tasa_cuota_iva) values (?, ?, 0, 1, 'Taco', 100, 16, 116, 116, 100, "
                       "100, '0.160000')",
                    {seq, seq});
            mustRun(l, "insert into parts_impuestos (id, id_parts, importe, tasaocuota, tipofactor, impuesto, base, "
                       "order_) values (?, ?, 16, '0.160000', 'Tasa', '002', 100, 1)",
                    {seq, seq});
        }
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The round through the program, onto the next account of the first block.
void round(int account)
{
    const pk::WorkingCopy wc = pk::readWorkingCopy(dmData->dbLocal());
    const pk::Round r = pk::appendRound(dmData->dbQXV2(), account, wc, QDateTime::currentDateTime());
    if (r.idEspera != account || r.firstSeq != AccountLines + 1)
        qFatal("round not saved: %s", qPrintable(r.error));
}

// The columns a round copies from each working line, as the stored line has
// them: from id_prod to id_tax, with the kitchen marks.
const QString CopiedColumns = QStringLiteral(
    "id_prod, code, code_ex, barcode, qty, qty_Return, qty_Real, desc_short, desc_long, price, total, tax, "
    "precio_real, price_ex, com_perc, id_doc, is_kit, unid, typeprod, is_serial, marca, modelo_, id_status, id_prom, "
    "qty_prom, desc_prom, b_prom, perc_desc, cDescIndividual, b_new, qty_entregado, clv_unidad, clv_producto, "
    "f_virtual, id_moneda, cambio, moneda, clv_iva, tasa_cuota_iva, factor_iva, unitario_neto, importe_neto, "
    "monto_desc, b_talla, id_talla, obs_, qty_inv, id_type_inv, peso_individual, peso_total, id_tax, b_print, "
    "b_estatus_cocina");
constexpr int CopiedCount = 53;

// The same work as plain statements: read the copy, take the lock, draw the
// numbers, insert the lines and their tax rows with every column a round
// stores, commit, release.
void rawStatements(int id)
{
    QSqlDatabase db = dmData->dbQXV2();
    QSqlQuery l(dmData->dbLocal());
    mustRun(l, QStringLiteral("select id, ") + CopiedColumns + QStringLiteral(" from parts order by seq"));
    std::vector<int> ids;
    std::vector<QVariantList> lines;
    while (l.next()) {
        ids.push_back(l.value(0).toInt());
        QVariantList v;
        for (int i = 1; i <= CopiedCount; ++i)
            v << l.value(i);
        lines.push_back(std::move(v));
    }
    mustRun(l, "select id_parts, importe, tasaocuota, tipofactor, impuesto, base, importe_individual, order_ "
               "from parts_impuestos order by id");
    std::vector<QVariantList> taxes;
    while (l.next())
        taxes.push_back({l.value(0), l.value(1), l.value(2), l.value(3), l.value(4), l.value(5), l.value(6),
                         l.value(7)});
    QSqlQuery q(db);
    db.transaction();
    mustRun(q, "update tbl_espera set b_edit_mode = 1 where id = ? and coalesce(b_edit_mode, 0) = 0", {id});
    db.commit();
    db.transaction();
    mustRun(q, "select coalesce(max(seq), 0), coalesce(max(no_comanda), 0) from tbl_espera_items where id_espera = ?",
            {id});
    q.next();
    const int first = q.value(0).toInt() + 1, round = q.value(1).toInt() + 1;
    const QDateTime now = QDateTime::currentDateTime();
    QSqlQuery ins(db);
    QString marks;
    for (int i = 0; i < CopiedCount + 5; ++i)
        marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    ins.prepare(QStringLiteral("insert into tbl_espera_items (") + CopiedColumns
                + QStringLiteral(", id_espera, seq, no_comanda, date_comanda, time_comanda) values (") + marks
                + QStringLiteral(")"));
    std::map<int, int> storedSeq;
    int seq = first;
    for (size_t n = 0; n < lines.size(); ++n) {
        int i = 0;
        for (const QVariant &x : lines[n])
            ins.bindValue(i++, x);
        storedSeq[ids[n]] = seq;
        ins.bindValue(i++, id);
        ins.bindValue(i++, seq++);
        ins.bindValue(i++, round);
        ins.bindValue(i++, now.date());
        ins.bindValue(i++, now.time());
        if (!ins.exec())
            qFatal("%s", qPrintable(ins.lastError().text()));
    }
    QSqlQuery tax(db);
    tax.prepare("insert into tbl_espera_items_imp (id_master, id_parts, importe, tasaocuota, tipofactor, impuesto, "
                "base, importe_individual, order_) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const QVariantList &t : taxes) {
        tax.bindValue(0, storedSeq[t[0].toInt()]);
        tax.bindValue(1, id);
        for (int i = 1; i < t.size(); ++i)
            tax.bindValue(i + 1, t[i]);
        if (!tax.exec())
            qFatal("%s", qPrintable(tax.lastError().text()));
    }
    db.commit();
    db.transaction();
    mustRun(q, "update tbl_espera set b_edit_mode = 0 where id = ?", {id});
    db.commit();
}

// The two in turns, each on accounts of its own block, medians kept.
void BM_RoundBesideRaw(benchmark::State &state)
{
    fixture();
    int roundAccount = 0, rawAccount = Runs;
    qvbench::inTurns(state, "round", [&roundAccount] { round(++roundAccount); }, "raw",
                     [&rawAccount] { rawStatements(++rawAccount); });
}
BENCHMARK(BM_RoundBesideRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(Runs));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    qvbench::printRatio("round of " + std::to_string(RoundLines) + " lines onto an account of "
                            + std::to_string(AccountLines),
                        "round", "raw", "appendRound", "raw");
    return qvbench::exitCode();
}
