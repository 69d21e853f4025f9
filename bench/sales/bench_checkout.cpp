// Finishing a 50-line sale (plain lines and kits, three tenders) through the
// document transaction, beside the same statements prepared and run raw with
// the same folio lock around them, on an embedded database file and through
// the Firebird server. After the runs the mean of each and the ratio of the
// transaction to the raw statements are printed; the goal is at most 1.2.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "sales/checkout/DocumentTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

using namespace qv::checkout;
using qv::Currency;
using qvbench::mustRun;
using qvbench::timed;

constexpr int Lines = 50;

// Where the main database lives: in a file opened by the embedded engine, or behind the Firebird
// server on localhost.
enum class Where { Embedded, Server };

// One program folder and its data modules per place; switching places rebuilds them.
struct Fixture {
    // Kept so that fixture() can tell whether the present one still fits the place asked for.
    Where where;
    QTemporaryDir dir;
    DocumentInput sale;
    explicit Fixture(Where w) : where(w)
    {
        qvbench::prepareProgramFolder(dir.path());
        dmData = new TdmData;
        dmDatalocal = new TdmDatalocal;
        dmDatalocal->FolioLockPollMs = 1;
        // For the server, a new database is created and row 1 of the local config is pointed at
        // it. This must come before conectar_BD(1), which opens the main connection. The embedded
        // case leaves that row as prepareProgramFolder set it up.
        if (w == Where::Server) {
            const QString folder = qvtest::serverFolder();
            QString error;
            if (!qv::createMainDatabase(folder + QStringLiteral("/BENCH_CHECKOUT.FDB"), &error,
                                        {"localhost", "SYSDBA", qvtest::serverPassword()}))
                qFatal("%s", qPrintable(error));
            QSqlQuery l = dmData->localQuery();
            mustRun(l, QStringLiteral("update config set db_host = 'localhost', db_path = ?, db_name = "
                                      "'BENCH_CHECKOUT.FDB', db_user = 'SYSDBA', db_pw = ? where id = 1"),
                    {folder, qvtest::serverPassword()});
        }
        if (!dmData->conectar_BD(1))
            qFatal("no connection");
        dmData->FIdUser = 1;
        QSqlDatabase db = dmData->dbQXV2();
        db.transaction();
        QSqlQuery q(db);
        // Makes products 1 to 51: one for each of the 50 lines, and the last used only as a kit
        // part. The large stock keeps repeated sales from running it down.
        mustRun(q, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                  "insert into products (id, code, desc_short, inv_qty) values "
                                  "(:i, 'C' || :i, 'PRODUCTO ' || :i, 1000000); i = i + 1; end end")
                       .arg(Lines + 1));
        db.commit();
        // raw() has these same numbers as literals in its insert into DOCUMENTS, so both have to
        // change together.
        sale.kind = 0;
        sale.client = 1;
        sale.status = 1;
        sale.user = 1;
        sale.paymentDate = QDate(2026, 12, 16);
        sale.time = QTime(12, 0);
        for (int i = 1; i <= Lines; ++i) {
            DocumentLine l;
            l.seq = i;
            l.idProd = i;
            l.descShort = QStringLiteral("PRODUCTO %1").arg(i);
            l.qty = 1;
            l.price = Currency::fromUnits(10);
            l.tax = Currency::fromRaw(16000);
            l.precioReal = l.total = l.price + l.tax;
            if (i % 10 == 0)
                l.kit = {{Lines + 1, 2, QStringLiteral("PARTE"), 0}};
            sale.lines.push_back(l);
            sale.sub += l.price;
            sale.tax += l.tax;
        }
        sale.total = sale.sub + sale.tax;
        sale.tenders[Efectivo] = Currency::fromUnits(300);
        sale.tenders[TarjetaCredito] = Currency::fromUnits(200);
        // The third tender takes the remainder, so the three add up to the total exactly. Fifty
        // lines at 10 give a sub of 500, which the first two tenders cover, leaving the summed tax
        // for this one.
        sale.tenders[Transferencia] = sale.total - Currency::fromUnits(500);
        sale.auditBeforeFolio = QStringLiteral("Se guardo la nota de venta con folio ");
    }
    // The body runs before the members are destroyed, so both modules are gone before the
    // temporary folder is removed. The globals are set to null so that nothing keeps a dangling
    // pointer between two fixtures.
    ~Fixture()
    {
        delete dmDatalocal;
        dmDatalocal = nullptr;
        delete dmData;
        dmData = nullptr;
    }
};

// Dropped by main() before it returns: the data modules must go while the
// program still runs, not among the static destructors.
std::unique_ptr<Fixture> &fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture &fixture(Where w)
{
    std::unique_ptr<Fixture> &f = fixtureSlot();
    if (!f || f->where != w) {
        // The old fixture must go before the new one is built. Otherwise make_unique would first
        // put new modules in the globals, and the old destructor would then delete those.
        // References returned earlier are no longer valid after a switch.
        f.reset();
        f = std::make_unique<Fixture>(w);
    }
    return *f;
}

// Times writeDocument on the prepared sale. The fixture is fetched outside the timed part, and
// every iteration saves the same sale again as a new document.
void service(benchmark::State &state, Where w, const char *name)
{
    Fixture &f = fixture(w);
    timed(state, name, [&] {
        if (!writeDocument(*dmData, f.sale).ok())
            qFatal("sale not saved");
    });
}

// The statements the transaction runs, prepared here and bound by hand.
void raw(benchmark::State &state, Where w, const char *name)
{
    // Must come before dmData is used, since a change of place replaces it.
    Fixture &f = fixture(w);
    QSqlDatabase db = dmData->dbQXV2();
    // Binds by position from 0 and runs a statement prepared earlier. The list needs one value for
    // each placeholder, in order; a position left out would keep its value from the previous run.
    const auto exec = [](QSqlQuery &s, const QVariantList &values) {
        for (int i = 0; i < values.size(); ++i)
            s.bindValue(i, values[i]);
        if (!s.exec())
            qFatal("%s", qPrintable(s.lastError().text()));
    };
    timed(state, name, [&] {
        QSqlQuery lock(db);
        // Taken before the transaction starts, so the lock is committed on its own and other
        // connections can see it at once. The condition matches the row only while b_bloquear is 0
        // or null.
        mustRun(lock, QStringLiteral("update cat_company set b_bloquear = 1, id_userbloqueo = 1, id_conexbloqueo = "
                                     "current_connection where id = 1 and coalesce(b_bloquear, 0) = 0"));
        db.transaction();
        QSqlQuery head(db), line(db), stock(db), kit(db), pay(db), counter(db), audit(db);
        // id_note holds the folio to use now. It is copied to an int because head is run again
        // below, which drops this result.
        mustRun(head, QStringLiteral("select id_note from cat_company where id = 1"));
        head.next();
        const int folio = head.value(0).toInt();
        // The eight placeholders are amount, sub, tax, total, payment, payment date, time and
        // folio; the sale's total fills three of them. The returned id ties the lines, kit rows
        // and payments to this document.
        mustRun(head, QStringLiteral("insert into DOCUMENTS (id_company, id_class, id_client, id_status, id_user, "
                                     "amount, amount_sub, amount_tax, amount_total, amount_payment, doc_date, "
                                     "doc_payment, doc_time, amount_words, doc_no, b_descontado, b_trazabilidad) "
                                     "values (1, 0, 1, 1, 1, ?, ?, ?, ?, ?, current_date, ?, ?, 'PESOS', ?, 1, 1) "
                                     "returning id"),
                {f.sale.total.toSql(), f.sale.sub.toSql(), f.sale.tax.toSql(), f.sale.total.toSql(),
                 f.sale.total.toSql(), f.sale.paymentDate, f.sale.time, folio});
        head.next();
        const int doc = head.value(0).toInt();
        // Takes eleven values. The quantity appears twice, as QTY and QTY_PAGADO, and so does the
        // product id, the second time for the commission looked up in products.
        line.prepare(QStringLiteral("insert into DOCUMENTS_PARTS (id_doc, seq, id_prod, qty, price, total, desc_short, "
                                    "tax, precio_real, id_status, QTY_PAGADO, comision_unitario) values (?, ?, ?, ?, ?, "
                                    "?, ?, ?, ?, 1, ?, coalesce((select comision_botellon from products where id = ?), "
                                    "0)) returning id"));
        // Turns a B_SENDONLINE of 1 into 2 and leaves other values alone. Products with F_VIRTUAL
        // other than 0 match no row, so their stock stays as it is.
        stock.prepare(QStringLiteral("update PRODUCTS set B_SENDONLINE = iif(B_SENDONLINE = 1, 2, B_SENDONLINE), "
                                     "INV_QTY = INV_QTY - ? where ID = ? and F_VIRTUAL = 0"));
        kit.prepare(QStringLiteral("insert into documents_kit (id_doc, id_producto, qty, seq, desc_, ntipo) values (?, "
                                   "?, ?, ?, ?, 0)"));
        for (const DocumentLine &l : f.sale.lines) {
            exec(line, {doc, l.seq, l.idProd, l.qty, l.price.toSql(), l.total.toSql(), l.descShort, l.tax.toSql(),
                        l.precioReal.toSql(), l.qty, l.idProd});
            if (l.kit.empty()) {
                exec(stock, {l.qty, l.idProd});
                continue;
            }
            for (const KitRow &k : l.kit) {
                exec(stock, {k.qty * l.qty, k.idProducto});
                exec(kit, {doc, k.idProducto, k.qty * l.qty, l.seq, k.desc});
            }
        }
        pay.prepare(QStringLiteral("insert into DOCUMENTS_CRED_PAYMENT (id_doc, monto, fecha, hora, amount_words, "
                                   "id_user, subtotal, iva, ID_FORMAPAGO, RECIBIDO, CAMBIO, ST_PAGO, id_bill, "
                                   "id_complemento, uuid, dt_captura, saldo_anterior, saldo_insoluto, no_cuenta, "
                                   "ID_TURNO) values (?, ?, current_date, current_time, 'PESOS', 1, ?, ?, ?, 0, 0, 0, "
                                   "0, 0, '', current_date, 0, 0, '', 0)"));
        // The index into tenders is also stored as ID_FORMAPAGO. Empty tenders are passed over, so
        // this sale writes three payment rows.
        for (int code = 0; code < TenderCount; ++code)
            if (f.sale.tenders[code] > Currency()) {
                const PaymentSplit s = splitPayment(f.sale.tenders[code], f.sale.sub, f.sale.tax, false);
                exec(pay, {doc, f.sale.tenders[code].toSql(), s.subtotal.toSql(), s.iva.toSql(), code});
            }
        // Inside the same transaction as the document, so the folio moves on only if the sale is
        // saved: folio 7 on the document leaves 8 here.
        mustRun(counter, QStringLiteral("update cat_company set id_note = ? where id = 1"), {folio + 1});
        mustRun(audit, QStringLiteral("insert into BITACORA (DATE_, ID_USER, MOTIVO, USE_TIPO, NOTAS_, ID_ESPERA) "
                                      "values (CURRENT_TIMESTAMP, 1, ?, 26, '', 0)"),
                {QStringLiteral("Se guardo la nota de venta con folio %1").arg(folio)});
        if (!db.commit())
            qFatal("commit");
        // Released only after the commit. If it came earlier, another connection could take the
        // lock and still read the old id_note, giving two documents the same folio.
        mustRun(lock, QStringLiteral("update cat_company set b_bloquear = 0, id_userbloqueo = 0, id_conexbloqueo = 0 "
                                     "where id = 1"));
    });
}

void BM_SaleEmbeddedTransaction(benchmark::State &s) { service(s, Where::Embedded, "embedded transaction"); }
void BM_SaleEmbeddedRaw(benchmark::State &s) { raw(s, Where::Embedded, "embedded raw"); }
void BM_SaleServerTransaction(benchmark::State &s) { service(s, Where::Server, "server transaction"); }
void BM_SaleServerRaw(benchmark::State &s) { raw(s, Where::Server, "server raw"); }
// Benchmarks run in the order registered. Keeping the two of each place together means the fixture
// is built twice; alternating them would rebuild it for every benchmark.
BENCHMARK(BM_SaleEmbeddedTransaction)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(30));
BENCHMARK(BM_SaleEmbeddedRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(30));
BENCHMARK(BM_SaleServerTransaction)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(30));
BENCHMARK(BM_SaleServerRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(30));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    fixtureSlot().reset();
    const auto &m = qvbench::means();
    for (const char *where : {"embedded", "server"}) {
        // The keys are put together from the place and a suffix, and must equal the names passed
        // to service() and raw() above. A name that isn't found prints no line for that place.
        const auto t = m.find(std::string(where) + " transaction");
        const auto r = m.find(std::string(where) + " raw");
        // A raw mean of zero is passed over to avoid dividing by it. The means are in
        // microseconds, hence the division by 1000 for the printed milliseconds.
        if (t != m.end() && r != m.end() && r->second > 0)
            std::printf("%d-line sale, %s: transaction / raw = %.2f  (%.2f ms / %.2f ms)\n", Lines, where,
                        t->second / r->second, t->second / 1000, r->second / 1000);
    }
    return qvbench::exitCode();
}
