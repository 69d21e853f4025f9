// The pay run of instalment plans: the late rules as the threshold falls, how a
// chosen amount falls on an instalment, and the payment that marks the plan in
// its own transaction, with penalties above the document's balance.

#include "payrun_fixture.h"

#include "accounts/payments/CreditPayment.h"
#include "accounts/payments/PaymentHistory.h"
#include "accounts/payrun/PayRun.h"

using namespace payruntest;
namespace payrun = qv::acct::payrun;
namespace pay = qv::acct::pay;

namespace {

class PayRun : public PayRunFixture {
protected:
    std::vector<payrun::Instalment> open(int doc)
    {
        const auto rows = payrun::pendingInstalments(dmData->dbQXV2(), doc, today, qv::checkout::creditSettings());
        EXPECT_TRUE(payrun::writeScratch(*dmData, rows));
        return payrun::scratchInstalments(dmData->dbLocal());
    }
    // The payment TfrmCredpayment takes for the chosen rows, with the plan's statements.
    pay::SaveResult pay(int doc, const std::vector<payrun::Instalment> &rows, bool asPayRun = true)
    {
        pay::CreditPaymentInput in;
        in.doc = *pay::readCreditDocument(dmData->dbQXV2(), doc);
        in.saldo = payrun::totalDebt(rows);
        in.amount = payrun::totalToPay(rows);
        in.date = today;
        in.time = QTime(12, 0);
        if (asPayRun) {
            in.extra = [rows](int payment) { return payrun::planStatements(rows, payment); };
            in.balanceTake = payrun::balancePaid(rows);
        }
        return pay::saveCreditPayment(*dmData, in);
    }
    QString written()
    {
        return QStringLiteral("%1/%2/%3")
            .arg(mainValue(QStringLiteral("select count(*) from documents_cred_payment")).toInt())
            .arg(mainValue(QStringLiteral("select sum(amount_saldo) from documents")).toString())
            .arg(mainValue(QStringLiteral("select list(monto || ':' || estatus || ':' || coalesce(id_payment, 0)) "
                                          "from documents_corrida"))
                     .toString());
    }
};

// Below the defaulter threshold overdue instalments carry only the configured
// penalty (not the moratory percentage); from it on, only the surcharge. Paid
// instalments are not loaded and a plan with nothing pending owes nothing.
TEST_F(PayRun, LateRulesFollowTheThreshold)
{
    addDocument(1, "300", "300");
    addInstalment(1, 1, -20, "100");
    addInstalment(1, 2, -5, "100");
    addInstalment(1, 3, 10, "100");
    addInstalment(1, 4, -40, "100", 1);
    struct Case {
        int limit;
        const char *penalty, *surcharge, *debt;
        int perc;
    };
    for (const Case &c : {Case{3, "50", "0", "400", 0}, Case{2, "0", "12.5", "325", 13}, Case{0, "0", "12.5", "325", 13}}) {
        setCredit("50", 12.5, c.limit);
        const auto rows = open(1);
        ASSERT_EQ(rows.size(), 3u) << c.limit;
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(rows[k].plan.penalizacion, money(c.penalty)) << c.limit;
            EXPECT_EQ(rows[k].plan.recargo, money(c.surcharge)) << c.limit;
            EXPECT_EQ(rows[k].plan.percMoratorio, c.perc) << c.limit;
            EXPECT_EQ(rows[k].plan.totalCobrar, money("100") + money(c.penalty) + money(c.surcharge));
        }
        EXPECT_EQ(rows[2].owed(), money("100"));
        EXPECT_EQ(payrun::totalDebt(rows), money(c.debt)) << c.limit;
        EXPECT_EQ(payrun::totalToPay(rows), Currency());
    }
    addDocument(2, "100", "0");
    addInstalment(2, 1, -3, "100", 1);
    EXPECT_TRUE(open(2).empty());
    EXPECT_EQ(payrun::totalDebt(open(2)), Currency());
}

// Amount, then penalty, then surcharge; an amount not below the total pays it.
TEST(PayRunAmounts, AppliedInTurn)
{
    struct Case {
        const char *monto, *penalty, *surcharge, *collect;
        bool paid;
        const char *takenMonto, *takenPenalty, *takenSurcharge;
    };
    for (const Case &c : {Case{"100", "50", "0", "150", true, "100", "50", "0"},
                          Case{"100", "50", "0", "180", true, "100", "50", "0"},
                          Case{"100", "50", "0", "120", false, "100", "20", "0"},
                          Case{"100", "50", "0", "60", false, "60", "0", "0"},
                          Case{"100", "0", "10", "105", false, "100", "0", "5"},
                          Case{"0", "50", "0", "20", false, "0", "20", "0"}}) {
        payrun::Instalment i;
        i.plan.monto = money(c.monto);
        i.plan.penalizacion = money(c.penalty);
        i.plan.recargo = money(c.surcharge);
        i.plan.totalCobrar = money(c.collect);
        const payrun::Applied a = payrun::applyAmount(i);
        EXPECT_EQ(a.paid, c.paid) << c.collect;
        EXPECT_EQ(a.monto, money(c.takenMonto)) << c.collect;
        EXPECT_EQ(a.penalizacion, money(c.takenPenalty)) << c.collect;
        EXPECT_EQ(a.recargo, money(c.takenSurcharge)) << c.collect;
    }
}

// Choosing sets the amount to collect, releasing puts the total back; removing
// the penalty of an instalment whose amount is 0 marks it paid in the scratch
// table alone.
TEST_F(PayRun, ScratchChoicesAndRemovals)
{
    setCredit("50", 10, 5);
    addDocument(1, "100", "100");
    addInstalment(1, 1, -3, "100");
    addInstalment(1, 2, -2, "0");
    auto rows = open(1);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_TRUE(payrun::choose(*dmData, rows[0], money("70")));
    rows = payrun::scratchInstalments(dmData->dbLocal());
    EXPECT_TRUE(rows[0].selected);
    EXPECT_EQ(payrun::totalToPay(rows), money("70"));
    EXPECT_EQ(payrun::totalDebt(rows), money("150"));
    ASSERT_TRUE(payrun::release(*dmData, rows[0]));
    rows = payrun::scratchInstalments(dmData->dbLocal());
    EXPECT_FALSE(rows[0].selected);
    EXPECT_EQ(rows[0].plan.totalCobrar, money("150"));
    // Chosen with more than it owes, it collects what it owes.
    ASSERT_TRUE(payrun::choose(*dmData, rows[0], money("150.01")));
    rows = payrun::scratchInstalments(dmData->dbLocal());
    EXPECT_EQ(payrun::totalToPay(rows), money("150"));
    ASSERT_TRUE(payrun::release(*dmData, rows[0]));
    rows = payrun::scratchInstalments(dmData->dbLocal());

    EXPECT_EQ(rows[1].plan.penalizacion, Currency()); // nothing owed, nothing charged
    ASSERT_TRUE(payrun::removePenalty(*dmData, rows[0]));
    rows = payrun::scratchInstalments(dmData->dbLocal());
    EXPECT_EQ(rows[0].plan.totalCobrar, money("100"));
    EXPECT_EQ(rows[0].estatus, 0);
    ASSERT_TRUE(payrun::removeSurcharge(*dmData, rows[1]));
    rows = payrun::scratchInstalments(dmData->dbLocal());
    EXPECT_EQ(rows[1].estatus, 1);
    EXPECT_EQ(mainValue(QStringLiteral("select estatus from documents_corrida where id = 102")).toInt(), 0);
}

// The payment and the plan's marks commit together. The document's balance loses
// only the instalment's own amount, so a penalty above the balance is paid.
TEST_F(PayRun, PaymentMarksThePlanInItsTransaction)
{
    struct Case {
        int limit;            // 5: penalty of 50; 0: surcharge of 10
        const char *collect;
        const char *monto, *penalty, *surcharge;
        int estatus;
        const char *saldo;
    };
    int doc = 10;
    for (const Case &c : {Case{5, "150", "100", "0", "0", 1, "0"}, Case{5, "120", "0", "30", "0", 0, "0"},
                          Case{5, "60", "40", "50", "0", 0, "40"}, Case{0, "105", "0", "0", "5", 0, "0"},
                          Case{0, "110", "100", "0", "0", 1, "0"}}) {
        ++doc;
        setCredit("50", 10, c.limit);
        addDocument(doc, "100", "100");
        const int id = addInstalment(doc, 1, -4, "100");
        auto rows = open(doc);
        ASSERT_TRUE(payrun::choose(*dmData, rows[0], money(c.collect)));
        rows = payrun::scratchInstalments(dmData->dbLocal());
        const pay::SaveResult r = pay(doc, rows);
        ASSERT_TRUE(r.saved()) << c.collect << ": " << qPrintable(r.error);
        const int payment = r.paymentIds.front();
        EXPECT_EQ(mainAmount(QStringLiteral("select monto from documents_cred_payment where id = ?"), {payment}),
                  money(c.collect));
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select estatus, id_payment, monto, monto_penalizacion, "
                                                               "recargo from documents_corrida where id = ?"),
                              {id});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), c.estatus) << c.collect;
        EXPECT_EQ(q.value(1).toInt(), payment);
        if (c.estatus == 0) {
            EXPECT_EQ(Currency::fromVariant(q.value(2)), money(c.monto)) << c.collect;
            EXPECT_EQ(Currency::fromVariant(q.value(3)), money(c.penalty)) << c.collect;
            EXPECT_EQ(Currency::fromVariant(q.value(4)), money(c.surcharge)) << c.collect;
        }
        EXPECT_EQ(mainAmount(QStringLiteral("select amount_saldo from documents where id = ?"), {doc}), money(c.saldo))
            << c.collect;
    }
}

// An instalment of 100 with a penalty of 50 paid with 120: its amount is paid
// but 30 of penalty is still owed, so the document stays pending, its pay run
// shows the 30 and paying them settles the document.
TEST_F(PayRun, AnUnpaidPenaltyKeepsTheDocumentOpen)
{
    setCredit("50", 10, 5);
    addDocument(1, "100", "100");
    const int id = addInstalment(1, 1, -4, "100");
    auto rows = open(1);
    ASSERT_TRUE(payrun::choose(*dmData, rows[0], money("120")));
    ASSERT_TRUE(pay(1, payrun::scratchInstalments(dmData->dbLocal())).saved());
    EXPECT_EQ(mainAmount(QStringLiteral("select amount_saldo from documents where id = 1")), Currency());
    EXPECT_EQ(mainValue(QStringLiteral("select id_status from documents where id = 1")).toInt(), 0);

    rows = open(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].plan.penalizacion, money("30"));
    EXPECT_EQ(payrun::totalDebt(rows), money("30"));
    ASSERT_TRUE(payrun::choose(*dmData, rows[0], money("30")));
    const pay::SaveResult r = pay(1, payrun::scratchInstalments(dmData->dbLocal()));
    ASSERT_TRUE(r.saved()) << qPrintable(r.error);
    EXPECT_EQ(mainValue(QStringLiteral("select estatus from documents_corrida where id = ?"), {id}).toInt(), 1);
    EXPECT_EQ(mainValue(QStringLiteral("select id_status from documents where id = 1")).toInt(), 1);
    EXPECT_EQ(mainAmount(QStringLiteral("select amount_saldo from documents where id = 1")), Currency());
}

// Cancelling a pay-run payment that included a penalty gives back exactly what
// it took: the instalment's amount to the balance, the instalment pending again
// with its amount, and the lines it settled unpaid.
TEST_F(PayRun, CancellingAPaymentWithPenaltyRestoresWhatItTook)
{
    int doc = 20;
    for (const char *collect : {"150", "120", "60"}) {
        SCOPED_TRACE(collect);
        ++doc;
        setCredit("50", 10, 5);
        addDocument(doc, "100", "100");
        main(QStringLiteral("insert into documents_parts (id, id_doc, seq, qty, qty_pagado, desc_short) values "
                            "(?, ?, 1, 2, 0, 'Producto')"),
             {doc * 10, doc});
        const int id = addInstalment(doc, 1, -4, "100");
        auto rows = open(doc);
        ASSERT_TRUE(payrun::choose(*dmData, rows[0], money(collect)));
        const pay::SaveResult r = pay(doc, payrun::scratchInstalments(dmData->dbLocal()));
        ASSERT_TRUE(r.saved()) << qPrintable(r.error);
        ASSERT_EQ(pay::reversePayments(*dmData, r.paymentIds.front(), 0), 1);
        EXPECT_EQ(mainAmount(QStringLiteral("select amount_saldo from documents where id = ?"), {doc}), money("100"));
        EXPECT_EQ(mainAmount(QStringLiteral("select amount_payment from documents where id = ?"), {doc}), Currency());
        EXPECT_EQ(mainValue(QStringLiteral("select id_status from documents where id = ?"), {doc}).toInt(), 0);
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select estatus, coalesce(id_payment, 0), monto from documents_corrida "
                                             "where id = ?"),
                              {id});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
        EXPECT_EQ(q.value(1).toInt(), 0);
        EXPECT_EQ(Currency::fromVariant(q.value(2)), money("100"));
        EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select qty_pagado from documents_parts where id = ?"), {doc * 10})
                             .toDouble(),
                         0);
        // The pay run finds the instalment owing as before, penalty included.
        EXPECT_EQ(payrun::totalDebt(open(doc)), money("150"));
    }
}

// A payment that paid several instalments, in part or whole, gives each back
// exactly what it received when it is cancelled; a later payment of the same
// instalment keeps its own part, and cancelling it too leaves the plan as it began.
TEST_F(PayRun, CancellingAPaymentOfSeveralInstalmentsGivesEachItsOwnPart)
{
    struct Case {
        int days0;                 // the first instalment's due date: overdue ones carry a penalty of 50
        const char *collect0, *collect1;
        const char *monto0, *penalty0, *monto1; // after the payment
        const char *debt;          // the pay run's total debt after the cancellation
    };
    int doc = 30;
    for (const Case &c : {Case{10, "60", "30", "40", "0", "70", "300"}, Case{-4, "150", "30", "100", "0", "70", "350"},
                          Case{-4, "120", "40", "0", "30", "60", "350"}}) {
        SCOPED_TRACE(c.collect0);
        ++doc;
        setCredit("50", 10, 5);
        addDocument(doc, "300", "300");
        const int first = addInstalment(doc, 1, c.days0, "100");
        const int second = addInstalment(doc, 2, 40, "100");
        addInstalment(doc, 3, 70, "100");
        auto rows = open(doc);
        ASSERT_TRUE(payrun::choose(*dmData, rows[0], money(c.collect0)));
        ASSERT_TRUE(payrun::choose(*dmData, rows[1], money(c.collect1)));
        const pay::SaveResult r = pay(doc, payrun::scratchInstalments(dmData->dbLocal()));
        ASSERT_TRUE(r.saved()) << qPrintable(r.error);
        const auto row = [&](int id) {
            QSqlQuery q = qv::run(dmData->dbQXV2(),
                                  QStringLiteral("select monto || '/' || coalesce(monto_penalizacion, 0) || '/' || "
                                                 "estatus || '/' || coalesce(id_payment, 0) from documents_corrida "
                                                 "where id = ?"),
                                  {id});
            return q.next() ? q.value(0).toString().toStdString() : std::string();
        };
        const auto expect = [](const char *monto, const char *penalty, int estatus, int payment) {
            return QStringLiteral("%1/%2/%3/%4")
                .arg(money(monto).toSql().toString(), money(penalty).toSql().toString())
                .arg(estatus)
                .arg(payment)
                .toStdString();
        };
        const int p1 = r.paymentIds.front();
        if (QByteArray(c.collect0) != "150")
            EXPECT_EQ(row(first), expect(c.monto0, c.penalty0, 0, p1));
        EXPECT_EQ(row(second), expect(c.monto1, "0", 0, p1));

        // A later payment of 20 on the second instalment.
        rows = open(doc);
        const auto later = std::find_if(rows.begin(), rows.end(), [&](const payrun::Instalment &i) { return i.id == second; });
        ASSERT_NE(later, rows.end());
        ASSERT_TRUE(payrun::choose(*dmData, *later, money("20")));
        const pay::SaveResult r2 = pay(doc, payrun::scratchInstalments(dmData->dbLocal()));
        ASSERT_TRUE(r2.saved()) << qPrintable(r2.error);
        const int p2 = r2.paymentIds.front();

        ASSERT_EQ(pay::reversePayments(*dmData, p1, 0), 1);
        EXPECT_EQ(row(first), expect("100", c.penalty0 == QByteArray("0") ? "0" : "50", 0, 0));
        EXPECT_EQ(row(second), expect("80", "0", 0, p2));
        EXPECT_EQ(mainAmount(QStringLiteral("select amount_saldo from documents where id = ?"), {doc}), money("280"));

        ASSERT_EQ(pay::reversePayments(*dmData, p2, 0), 1);
        EXPECT_EQ(row(second), expect("100", "0", 0, 0));
        EXPECT_EQ(mainAmount(QStringLiteral("select amount_saldo from documents where id = ?"), {doc}), money("300"));
        EXPECT_EQ(payrun::totalDebt(open(doc)), money(c.debt));
    }
}

// A payment outside the pay run, as the document list or a cloud payment takes
// it, comes off the plan's pending instalments oldest first in its own
// transaction, so the pay run does not collect it again; a cancellation gives
// each instalment back its own part, and waits for a later payment that
// finished one of them to be cancelled first.
TEST_F(PayRun, APaymentOutsideThePayRunPaysThePlanOldestFirst)
{
    setCredit("50", 10, 5);
    addDocument(1, "300", "300");
    main(QStringLiteral("insert into documents_parts (id, id_doc, seq, qty, qty_pagado, desc_short) values "
                        "(10, 1, 1, 3, 0, 'Producto')"));
    addInstalment(1, 1, -4, "100");
    addInstalment(1, 2, 20, "100");
    addInstalment(1, 3, 50, "100");
    const auto plain = [&](const char *amount) {
        pay::CreditPaymentInput in;
        in.doc = *pay::readCreditDocument(dmData->dbQXV2(), 1);
        in.saldo = in.doc.saldo;
        in.amount = money(amount);
        in.date = today;
        in.time = QTime(12, 0);
        const pay::SaveResult r = pay::saveCreditPayment(*dmData, in);
        EXPECT_TRUE(r.saved()) << qPrintable(r.error);
        return r.saved() ? r.paymentIds.front() : 0;
    };
    const auto plan = [&] {
        return mainValue(QStringLiteral("select list(x, ' ') from (select cast(monto as numeric(18, 2)) || ':' || "
                                        "estatus || ':' || coalesce(id_payment, 0) x from documents_corrida where "
                                        "id_doc = 1 order by seq)"))
            .toString();
    };
    const auto state = [&] {
        return mainValue(QStringLiteral("select cast(d.amount_saldo as numeric(18, 2)) || '/' || d.id_status || '/' || "
                                        "cast(p.qty_pagado as integer) from documents d join documents_parts p on "
                                        "p.id_doc = d.id where d.id = 1"))
            .toString();
    };
    const int p1 = plain("150");
    ASSERT_GT(p1, 0);
    EXPECT_EQ(plan(), QStringLiteral("100.00:1:%1 50.00:0:%1 100.00:0:0").arg(p1));
    auto rows = open(1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(payrun::totalDebt(rows), money("150"));

    const int p2 = plain("150");
    ASSERT_GT(p2, 0);
    EXPECT_EQ(plan(), QStringLiteral("100.00:1:%1 50.00:1:%2 100.00:1:%2").arg(p1).arg(p2));
    EXPECT_EQ(state(), QStringLiteral("0.00/1/3"));
    EXPECT_TRUE(open(1).empty());

    EXPECT_EQ(pay::reversePayments(*dmData, p1, 0), pay::ReversalPaidLater);
    EXPECT_EQ(plan(), QStringLiteral("100.00:1:%1 50.00:1:%2 100.00:1:%2").arg(p1).arg(p2));
    ASSERT_EQ(pay::reversePayments(*dmData, p2, 0), 1);
    EXPECT_EQ(plan(), QStringLiteral("100.00:1:%1 50.00:0:%1 100.00:0:0").arg(p1));
    EXPECT_EQ(state(), QStringLiteral("150.00/0/0"));
    ASSERT_EQ(pay::reversePayments(*dmData, p1, 0), 1);
    EXPECT_EQ(plan(), QStringLiteral("100.00:0:0 100.00:0:0 100.00:0:0"));
    EXPECT_EQ(state(), QStringLiteral("300.00/0/0"));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_corrida_pagos")).toInt(), 0);
}

// A penalty a pay run left owing is not the balance's: a payment outside the
// pay run of the whole balance leaves the note pending for the pay run to
// collect the penalty.
TEST_F(PayRun, APaymentOutsideThePayRunLeavesALateChargeToIt)
{
    setCredit("50", 10, 5);
    addDocument(1, "100", "100");
    const int late = addInstalment(1, 1, -4, "50");
    addInstalment(1, 2, 20, "50");
    auto rows = open(1);
    ASSERT_TRUE(payrun::choose(*dmData, rows[0], money("70")));
    ASSERT_TRUE(pay(1, payrun::scratchInstalments(dmData->dbLocal())).saved());

    pay::CreditPaymentInput in;
    in.doc = *pay::readCreditDocument(dmData->dbQXV2(), 1);
    in.saldo = in.doc.saldo;
    in.amount = money("50");
    in.date = today;
    in.time = QTime(12, 0);
    ASSERT_TRUE(pay::saveCreditPayment(*dmData, in).saved());
    EXPECT_EQ(mainAmount(QStringLiteral("select amount_saldo from documents where id = 1")), Currency());
    EXPECT_EQ(mainValue(QStringLiteral("select id_status from documents where id = 1")).toInt(), 0);

    rows = open(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, late);
    EXPECT_EQ(payrun::totalDebt(rows), money("30"));
    ASSERT_TRUE(payrun::choose(*dmData, rows[0], money("30")));
    ASSERT_TRUE(pay(1, payrun::scratchInstalments(dmData->dbLocal())).saved());
    EXPECT_EQ(mainValue(QStringLiteral("select id_status from documents where id = 1")).toInt(), 1);
}

// A payment above the balance stays refused outside a pay run; a plan paid on
// another terminal after this one loaded it refuses the payment and nothing is written.
TEST_F(PayRun, RefusedPaymentLeavesThePlan)
{
    setCredit("50", 10, 5);
    addDocument(1, "100", "100");
    addInstalment(1, 1, -4, "100");
    auto rows = open(1);
    ASSERT_TRUE(payrun::choose(*dmData, rows[0], money("150")));
    rows = payrun::scratchInstalments(dmData->dbLocal());
    const QString before = written();
    pay::SaveResult r = pay(1, rows, false);
    EXPECT_EQ(r.status, pay::SaveStatus::BalanceTaken);
    EXPECT_EQ(written(), before);

    main(QStringLiteral("update documents_corrida set monto = 60 where id = 101"));
    const QString moved = written();
    r = pay(1, rows);
    EXPECT_EQ(r.status, pay::SaveStatus::BalanceTaken);
    EXPECT_EQ(r.error, QString::fromUtf8(pay::RecordTaken));
    EXPECT_EQ(written(), moved);
}

// OK writes the six settings to row 1, creating it when it is missing.
TEST_F(PayRun, CollectionSettingsRoundTrip)
{
    main(QStringLiteral("delete from config_credito"));
    payrun::CollectionSettings s;
    s.percInteresIni = 3.5;
    s.penalty = money("75.25");
    s.percMoratorio = 12;
    s.period = 2;
    s.overdueLimit = 4;
    s.description = QStringLiteral("Cobranza 'mensual'");
    ASSERT_TRUE(payrun::saveCollectionSettings(*dmData, s));
    s.period = 1;
    ASSERT_TRUE(payrun::saveCollectionSettings(*dmData, s));
    const payrun::CollectionSettings r = payrun::readCollectionSettings(dmData->dbQXV2());
    EXPECT_DOUBLE_EQ(r.percInteresIni, 3.5);
    EXPECT_EQ(r.penalty, money("75.25"));
    EXPECT_DOUBLE_EQ(r.percMoratorio, 12);
    EXPECT_EQ(r.period, 1);
    EXPECT_EQ(r.overdueLimit, 4);
    EXPECT_EQ(r.description, s.description);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from config_credito")).toInt(), 1);
    EXPECT_EQ(qv::checkout::creditSettings().penalty, money("75.25"));
}

} // namespace
