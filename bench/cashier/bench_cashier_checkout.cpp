// Charging a 50-line cashier cart (plain lines and kits, three tenders) from
// the terminal's working copy into a note on an embedded database file,
// beside the same statements prepared and run raw under the same folio lock:
// the cart read, the note, its lines, stock and kit rows, the payments, the
// emptied lots, the client's last purchase and the counter. The two run in
// turns; the medians and their ratio are printed at the end.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "cashier/checkout/Checkout.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

namespace {

using qv::Currency;
using qvbench::mustRun;
namespace cs = qv::cashier;

constexpr int Lines = 50;

// Both sides charge the same sale and payment. The folder is declared first, so it is removed
// last, after the destructor has deleted the modules that hold the databases open in it.
struct Fixture {
    QTemporaryDir dir;
    cs::CheckoutSale sale;
    cs::CheckoutPayment payment;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        dmData = new TdmData;
        dmDatalocal = new TdmDatalocal;
        dmDatalocal->FolioLockPollMs = 1;
        if (!dmData->conectar_BD(1))
            qFatal("no connection");
        dmData->FIdUser = 1;
        QSqlDatabase db = dmData->dbQXV2();
        db.transaction();
        QSqlQuery q(db);
        // The stock of 1,000,000 outlasts the runs: a sale takes 1 of each plain product and 10 of
        // product 51 (five kits of two).
        mustRun(q, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                  "insert into products (id, code, desc_short, inv_qty) values "
                                  "(:i, 'C' || :i, 'PRODUCTO ' || :i, 1000000); i = i + 1; end end")
                       .arg(Lines + 1));
        db.commit();
        QSqlDatabase local = dmData->dbLocal();
        local.transaction();
        QSqlQuery l(local);
        for (int i = 1; i <= Lines; ++i) {
            // Each line is 10 plus 1.60 tax, 11.60 in total, so the cart comes to 500 + 80 = 580.
            // The sale totals set below must agree with this.
            mustRun(l, QStringLiteral("insert into parts (seq, id, id_prod, code, qty, desc_short, price, tax, "
                                      "precio_real, total, unitario_neto, importe_neto, clv_iva, tasa_cuota_iva, "
                                      "id_moneda) values (?, ?, ?, ?, 1, ?, 10, 1.6, 11.6, 11.6, 10, 10, '002', "
                                      "'0.160000', 1)"),
                    {i, i, i, QStringLiteral("C%1").arg(i), QStringLiteral("PRODUCTO %1").arg(i)});
            if (i % 10 == 0)
                mustRun(l, QStringLiteral("insert into parts_parts (id, seq, qty, tipo, desc_, id_producto) values "
                                          "(?, ?, 2, 0, 'PARTE', ?)"),
                        {i, i, Lines + 1});
        }
        local.commit();
        sale.client = 1;
        sale.sub = Currency::fromUnits(10 * Lines);
        // Raw amounts count ten-thousandths: 16000 is the 1.60 tax of one line, and 50 lines give
        // 80.00.
        sale.tax = Currency::fromRaw(16000 * Lines);
        sale.total = sale.sub + sale.tax;
        payment.cash = Currency::fromUnits(300);
        payment.creditCard = Currency::fromUnits(200);
        // The transfer takes what cash and card leave, 580 - 500 = 80, so the three tenders add up
        // to the total exactly. Received equals the cash part, so there is no change to give.
        payment.transfer = sale.total - Currency::fromUnits(500);
        payment.received = payment.cash;
    }
    ~Fixture()
    {
        delete dmDatalocal;
        dmDatalocal = nullptr;
        delete dmData;
        dmData = nullptr;
    }
};

// Built on first use and returned by reference to the pointer, so that main can destroy the
// fixture before the program ends.
std::unique_ptr<Fixture> &fixture()
{
    static std::unique_ptr<Fixture> f;
    if (!f)
        f = std::make_unique<Fixture>();
    return f;
}

// The cart lines are not passed in: the fixture fills just the client and the totals. A sale that
// fails stops the run, since its time would mean nothing.
void checkout(const Fixture &f)
{
    if (!cs::writeCashierSale(*dmData, f.sale, f.payment).ok())
        qFatal("sale not saved");
}

// The cart is read before the lock is taken, so the lock covers just the work on the main
// database. The lines stay in the working copy afterwards, and the next run finds the same cart.
void raw(const Fixture &f)
{
    QSqlDatabase db = dmData->dbQXV2();
    // Binds by position, so the values must come in the order of the question marks. The statement
    // is prepared once by the caller and run again with new values for each row.
    const auto exec = [](QSqlQuery &s, const QVariantList &values) {
        for (int i = 0; i < values.size(); ++i)
            s.bindValue(i, values[i]);
        if (!s.exec())
            qFatal("%s", qPrintable(s.lastError().text()));
    };
    // Amounts stay as the variants read and are bound back unconverted. Quantities are numbers
    // because a kit multiplies them; kit holds the product and the quantity for one unit of the
    // line.
    struct Line {
        int seq, product;
        double qty;
        QVariant price, tax, total, real, desc;
        std::vector<std::pair<int, double>> kit;
    };
    std::vector<Line> cart;
    QSqlQuery parts(dmData->dbLocal()), kits(dmData->dbLocal());
    mustRun(parts, QStringLiteral("select seq, id_prod, qty, price, tax, total, precio_real, desc_short from parts "
                                  "order by seq"));
    kits.prepare(QStringLiteral("select id_producto, qty from parts_parts where seq = ? order by tipo, id"));
    while (parts.next()) {
        Line l{parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toDouble(), parts.value(3),
               parts.value(4), parts.value(5), parts.value(6), parts.value(7), {}};
        exec(kits, {l.seq});
        while (kits.next())
            l.kit.emplace_back(kits.value(0).toInt(), kits.value(1).toDouble());
        cart.push_back(std::move(l));
    }
    QSqlQuery lock(db);
    // The update takes the lock just when the flag is 0 or null. It runs before the transaction
    // opens, so it is committed on its own and other connections see it while the note is being
    // written.
    mustRun(lock, QStringLiteral("update cat_company set b_bloquear = 1, id_userbloqueo = 1, id_conexbloqueo = "
                                 "current_connection where id = 1 and coalesce(b_bloquear, 0) = 0"));
    db.transaction();
    QSqlQuery head(db), line(db), stock(db), kit(db), pay(db), tail(db);
    // The number is read under the lock and moved on at the end of the same transaction: a counter
    // at 7 gives note 7 and is left at 8.
    mustRun(head, QStringLiteral("select id_note from cat_company where id = 1"));
    head.next();
    const int folio = head.value(0).toInt();
    // The insert returns the key of the new note, which the lines, kit rows and payments below
    // refer to, so it has to run first. The paid amount equals the total, as the tenders cover it.
    mustRun(head, QStringLiteral("insert into DOCUMENTS (id_company, id_class, id_client, id_status, id_user, "
                                 "amount, amount_sub, amount_tax, amount_total, amount_payment, doc_date, "
                                 "doc_time, amount_words, doc_no, b_descontado) values (1, 0, 1, 1, 1, ?, ?, ?, "
                                 "?, ?, current_date, current_time, 'PESOS', ?, 1) returning id"),
            {f.sale.total.toSql(), f.sale.sub.toSql(), f.sale.tax.toSql(), f.sale.total.toSql(),
             f.sale.total.toSql(), folio});
    head.next();
    const int doc = head.value(0).toInt();
    line.prepare(QStringLiteral("insert into DOCUMENTS_PARTS (id_doc, seq, id_prod, qty, price, total, desc_short, "
                                "tax, precio_real, id_status) values (?, ?, ?, ?, ?, ?, ?, ?, ?, 1) returning id"));
    // A send mark of 1 becomes 2 and other values stay. A product with F_VIRTUAL other than 0
    // matches no row, which is no error and leaves its stock alone.
    stock.prepare(QStringLiteral("update PRODUCTS set B_SENDONLINE = iif(B_SENDONLINE = 1, 2, B_SENDONLINE), "
                                 "INV_QTY = INV_QTY - ? where ID = ? and F_VIRTUAL = 0"));
    kit.prepare(QStringLiteral("insert into documents_kit (id_doc, id_producto, qty, seq, desc_, ntipo) values (?, "
                               "?, ?, ?, 'PARTE', 0)"));
    for (const Line &l : cart) {
        exec(line, {doc, l.seq, l.product, l.qty, l.price, l.total, l.desc, l.tax, l.real});
        if (l.kit.empty())
            exec(stock, {l.qty, l.product});
        for (const auto &[part, qty] : l.kit) {
            exec(stock, {qty * l.qty, part});
            exec(kit, {doc, part, qty * l.qty, l.seq});
        }
    }
    pay.prepare(QStringLiteral("insert into DOCUMENTS_CRED_PAYMENT (id_doc, monto, fecha, hora, amount_words, "
                               "id_user, subtotal, iva, ID_FORMAPAGO, RECIBIDO, CAMBIO, ST_PAGO) values (?, ?, "
                               "current_date, current_time, 'PESOS', 1, ?, ?, ?, ?, 0, 0)"));
    for (const auto &[code, amount] : {std::pair{0, f.payment.cash}, std::pair{1, f.payment.creditCard},
                                       std::pair{5, f.payment.transfer}}) {
        // The amount includes 16% tax, so the net is amount * 100 / 116, and the tax is taken as
        // the rest so that both add up to the amount. Cash of 300 splits into 258.6206 and
        // 41.3794.
        const Currency sub = Currency::fromRaw(amount.raw() * 100 / 116);
        exec(pay, {doc, amount.toSql(), sub.toSql(), (amount - sub).toSql(), code, f.payment.received.toSql()});
    }
    // An empty lot that a note line still refers to is kept; the others go.
    mustRun(tail, QStringLiteral("delete from PRODUCTS_LOTE l where l.qty <= 0 and not exists (select 1 from "
                                 "DOCUMENTS_PARTS p where p.id_lote = l.id)"));
    mustRun(tail, QStringLiteral("update cat_clients set date_lastcompra = current_date where id = 1"));
    mustRun(tail, QStringLiteral("update cat_company set id_note = ? where id = 1"), {folio + 1});
    if (!db.commit())
        qFatal("commit");
    // Released after the commit: freed earlier, the lock would let another terminal read the old
    // counter and draw the same number again.
    mustRun(lock, QStringLiteral("update cat_company set b_bloquear = 0, id_userbloqueo = 0, id_conexbloqueo = 0 "
                                 "where id = 1"));
}

// The two in turns, medians kept.
void BM_CheckoutBesideRaw(benchmark::State &state)
{
    // The fixture is built here, before the turns start, so making the databases is not timed.
    const Fixture &f = *fixture();
    qvbench::inTurns(state, "checkout", [&f] { checkout(f); }, "raw", [&f] { raw(f); });
}
// The notes saved stay in the database, so its tables grow during the runs. Taking turns spreads
// that growth over both sides.
BENCHMARK(BM_CheckoutBesideRaw)->Unit(benchmark::kMillisecond)->Iterations(qvbench::runs(60));

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    // Closes the databases and removes the folder while main still runs, not during static
    // destruction. The ratio needs just the times already kept, under the two labels given to
    // inTurns.
    fixture().reset();
    qvbench::printRatio("50-line cashier checkout / raw statements", "checkout", "raw");
    return qvbench::exitCode();
}
