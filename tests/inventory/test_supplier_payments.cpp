// Payments to suppliers of entries bought on credit, their cancellation, and
// goods of an entry received after it was captured.

#include "inventory/pending/PendingEntries.h"
#include "core/db/ReadCheck.h"
#include "inventory/supplierpay/SupplierPayments.h"
#include "inventory_fixture.h"

using namespace qv::inventory;

namespace {

// Exercises recording, refusing and cancelling payments on one credit entry, and receiving goods
// still pending on another. SetUp stores the entry as row 50 of supplier 7 with 1000 owed, nothing
// paid and status 2. The tests build payments with payment(), send them through
// recordSupplierPayment or cancelSupplierPayment, then read the entry back through balance() and
// entry(), so each expectation is about what is stored and not about what a call returned.
class SupplierPayments : public qvtest::EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        dmData->FIdUser = 1;
        main(QStringLiteral("insert into cat_provs (id, name, rfc) values (7, 'ACEROS DEL NORTE', 'ANO010101AAA')"));
        main(QStringLiteral("insert into depot_in (id, id_prov, id_type, bill_no, date_movement, date_create, "
                            "amount_total, amount_pagado, amount_saldo, id_estatus, date_limitepago) "
                            "values (50, 7, 1, 'F-77', '2026-12-01', '2026-12-01', 1000, 0, 1000, 2, '2026-12-31')"));
    }
    // The shown balance is read from the database on every call, so a payment built after an
    // earlier one was saved already carries the reduced balance. A test that needs an outdated
    // dialog has to overwrite p.balance itself.
    SupplierPayment payment(const char *amount)
    {
        SupplierPayment p;
        p.entry = 50;
        p.supplier = 7;
        p.tender = 0;
        p.user = 1;
        p.date = QDate(2026, 12, 10);
        p.amount = money(amount);
        p.balance = balance();
        return p;
    }
    qv::Currency balance() { return qv::Currency::fromVariant(entry("amount_saldo")); }
    QVariant entry(const char *column)
    {
        // A column name cannot be bound as a parameter, so it is pasted into the statement; pass
        // only literal column names.
        return mainValue(QStringLiteral("select %1 from depot_in where id = 50").arg(QLatin1String(column)));
    }
    int payments()
    {
        return mainValue(QStringLiteral("select count(*) from depot_in_pagos where id_out = 50")).toInt();
    }
};

// 400.00 of 1,000.00 leaves 600.00 owed; the last 600.00 pays it; a cancellation
// gives its stored amount back whatever the state, and only once.
TEST_F(SupplierPayments, PayInPartsThenCancel)
{
    // 1000 less 400 leaves 600 in amount_saldo and puts 400 in amount_pagado; the status stays 2
    // because something is still owed.
    const PaymentResult first = recordSupplierPayment(*dmData, payment("400"));
    ASSERT_TRUE(first.saved) << qPrintable(first.message) << qPrintable(first.error);
    EXPECT_EQ(balance(), money("600"));
    EXPECT_EQ(qv::Currency::fromVariant(entry("amount_pagado")), money("400"));
    EXPECT_EQ(entry("id_estatus").toInt(), 2);

    // payment() now reads 600 as the balance, so this pays exactly what is left. A balance of 0 is
    // what moves the status from 2 to 1.
    ASSERT_TRUE(recordSupplierPayment(*dmData, payment("600")).saved);
    EXPECT_EQ(balance(), money("0"));
    EXPECT_EQ(entry("id_estatus").toInt(), 1);

    const std::vector<SupplierPaymentRow> rows = entryPayments(dmData->dbQXV2(), 50);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].amount, money("400"));
    EXPECT_EQ(rows[0].date, QDate(2026, 12, 10));
    EXPECT_EQ(rows[0].tender, QStringLiteral("EFECTIVO"));
    EXPECT_EQ(mainValue(QStringLiteral("select id_proveedor from depot_in_pagos where id = ?"), {rows[0].id}).toInt(),
              7);

    // The first payment is cancelled while the entry is fully paid: the balance goes from 0 to
    // 400, the paid amount from 1000 to 600, and the status has to return from 1 to 2.
    EXPECT_EQ(cancelSupplierPayment(*dmData, rows[0].id), CancelOutcome::Cancelled);
    EXPECT_EQ(balance(), money("400"));
    EXPECT_EQ(qv::Currency::fromVariant(entry("amount_pagado")), money("600"));
    EXPECT_EQ(entry("id_estatus").toInt(), 2);
    // Were the amount given back a second time, the balance would read 800 instead of 400.
    EXPECT_EQ(cancelSupplierPayment(*dmData, rows[0].id), CancelOutcome::AlreadyCancelled);
    EXPECT_EQ(balance(), money("400"));
    // A cancelled payment keeps its row and its place in the list; nTipo 1 is what tells it apart.
    EXPECT_EQ(entryPayments(dmData->dbQXV2(), 50)[0].nTipo, 1);
}

// Every refusal writes nothing: the balance the dialog holds is checked first,
// the stored one (another till may have paid meanwhile) by the update itself.
TEST_F(SupplierPayments, RefusalsWriteNothing)
{
    struct Case
    {
        const char *amount;
        QDate date;
        const char *stored, *shown; // the entry's balance and the one the dialog opened with
        // A null message stands for qv::ChangedMeanwhileMessage, which is a QString and so cannot
        // sit in this table of plain literals.
        const char *message;
    };
    const QDate day(2026, 12, 10);
    // 1000.01 is one cent above the shown balance. In the last case 700 fits the shown 1000 but
    // not the stored 600, so only the check against the database can refuse it.
    const Case cases[] = {
        {"1000.01", day, "1000", "1000", PaymentAboveBalance}, {"0", day, "1000", "1000", NoPaymentAmount},
        {"-5", day, "1000", "1000", NoPaymentAmount},          {"10", QDate(), "1000", "1000", NoPaymentDate},
        {"700", day, "600", "1000", nullptr}, // another till paid since the dialog opened
    };
    for (const Case &c : cases) {
        // Each case sets the stored balance afresh, as the final comparison in the loop is made
        // against this value.
        main(QStringLiteral("update depot_in set amount_saldo = ? where id = 50"), {money(c.stored).toSql()});
        SupplierPayment p = payment(c.amount);
        p.date = c.date;
        p.balance = money(c.shown);
        const PaymentResult r = recordSupplierPayment(*dmData, p);
        EXPECT_FALSE(r.saved) << c.amount;
        EXPECT_EQ(r.message, c.message ? QString::fromUtf8(c.message) : qv::ChangedMeanwhileMessage) << c.amount;
        EXPECT_EQ(payments(), 0) << c.amount;
        EXPECT_EQ(balance(), money(c.stored)) << c.amount;
    }
    // The pending amount stops at zero: 1000 less 400 gives 600, while 1000 less 1000.01 gives 0
    // and not -0.01.
    EXPECT_EQ(pendingAfterPayment(money("1000"), money("400")), money("600"));
    EXPECT_EQ(pendingAfterPayment(money("1000"), money("1000.01")), money("0"));
}

// A trigger that refuses the entry's update leaves no payment row behind.
TEST_F(SupplierPayments, FailedUpdateLeavesNoPayment)
{
    // The exception has to exist before the trigger that raises it is created. The trigger fires
    // only when amount_pagado changes, which is the change a payment makes to its entry.
    unprepared(QStringLiteral("create exception E_NO_PAGO 'pago rechazado'"));
    unprepared(QStringLiteral("create trigger depot_in_no_pago for depot_in before update as begin "
                              "if (new.amount_pagado <> old.amount_pagado) then exception E_NO_PAGO; end"));
    const PaymentResult r = recordSupplierPayment(*dmData, payment("400"));
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, QString::fromUtf8(PaymentNotSaved));
    // The payment row and the entry's new balance must be stored together or not at all; a
    // leftover row here would be a payment that never lowered the debt.
    EXPECT_EQ(payments(), 0);
    EXPECT_EQ(balance(), money("1000"));
}

// Entry 60 holds two lines of product 30, row 601 with 10 pending and row 602 with 5, over a stock
// of 2. Sharing the product is deliberate: an update keyed by product instead of by row would
// change both lines and show up in pending().
class PendingGoods : public qvtest::EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        product(30, 2, "10");
        main(QStringLiteral("insert into cat_provs (id, name, rfc) values (7, 'ACEROS DEL NORTE', 'ANO010101AAA')"));
        main(QStringLiteral("insert into depot_in (id, id_prov, id_type, bill_no, date_movement) "
                            "values (60, 7, 1, 'F-60', '2026-12-02')"));
        for (const auto &[id, qty] : {std::pair{601, 10}, std::pair{602, 5}})
            main(QStringLiteral("insert into depot_in_items (id, id_in, id_product, qty, desc_, b_recibido, "
                                "qty_pendiente_in) values (?, 60, 30, ?, 'VARILLA', 0, ?)"),
                 {id, qty, qty});
    }
    double pending(int item)
    {
        return mainValue(QStringLiteral("select qty_pendiente_in from depot_in_items where id = ?"), {item}).toDouble();
    }
};

// Two lines of one product: only the marked one is received, by its own row.
TEST_F(PendingGoods, ReceivesOnlyMarkedLineByItsRow)
{
    std::vector<PendingLine> lines = pendingLines(dmData->dbQXV2(), 60);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].qty, 10);
    // Lines are present but none is marked, which has its own message, different from the one for
    // an empty list.
    EXPECT_EQ(receivePendingGoods(*dmData, lines).message, QString::fromUtf8(NothingSelectedToReceive));
    lines[0].selected = true;
    // Receiving 6 of the 10 pending raises the stock from 2 to 8 and leaves 4 pending. The line is
    // flagged as received and dated even though it is only partly in.
    lines[0].qty = 6;
    ASSERT_TRUE(receivePendingGoods(*dmData, lines).received);
    EXPECT_DOUBLE_EQ(product(30, "inv_qty").toDouble(), 8);
    EXPECT_DOUBLE_EQ(pending(601), 4);
    EXPECT_DOUBLE_EQ(pending(602), 5);
    EXPECT_EQ(mainValue(QStringLiteral("select b_recibido from depot_in_items where id = 601")).toInt(), 1);
    EXPECT_EQ(mainValue(QStringLiteral("select b_recibido from depot_in_items where id = 602")).toInt(), 0);
    EXPECT_EQ(mainValue(QStringLiteral("select date_in_bodega from depot_in_items where id = 601")).toDate(),
              QDate::currentDate());
    // Both lines still wait for goods, so both are listed again.
    EXPECT_EQ(pendingLines(dmData->dbQXV2(), 60).size(), 2u);

    const std::vector<PendingSupply> supply = pendingBySupplier(dmData->dbQXV2(), 30);
    ASSERT_EQ(supply.size(), 1u);
    EXPECT_EQ(supply[0].supplier, 7);
    // The 4 left on row 601 and the 5 on row 602 add up to 9 in one row for supplier 7.
    EXPECT_DOUBLE_EQ(supply[0].qty, 9);
}

// "Entrada" stays between 1 and what is pending, and a fraction left pending is
// received as it is; a line another till received meanwhile fails the whole reception.
TEST_F(PendingGoods, QuantityBoundsAndStaleLines)
{
    // With 5 pending, typing 0 gives 1 and typing 9 gives 5. When less than 1 is pending the lower
    // bound gives way: 0.4 is taken whole whatever is typed, and 0 pending gives 0.
    const struct {
        double pending, typed, taken;
    } cases[] = {{5, 0, 1}, {5, 3, 3}, {5, 9, 5}, {0.4, 0, 0.4}, {0.4, 1, 0.4}, {1.5, 0.2, 1}, {0, 1, 0}};
    for (const auto &c : cases) {
        PendingLine l;
        l.pending = c.pending;
        EXPECT_DOUBLE_EQ(receivableQty(l, c.typed), c.taken) << c.pending << " " << c.typed;
    }

    std::vector<PendingLine> lines = pendingLines(dmData->dbQXV2(), 60);
    for (PendingLine &p : lines)
        p.selected = true;
    main(QStringLiteral("update depot_in_items set qty_pendiente_in = 2 where id = 602"));
    const ReceiveResult r = receivePendingGoods(*dmData, lines);
    EXPECT_FALSE(r.received);
    EXPECT_EQ(r.message, QString::fromUtf8(ReceiveFailed));
    EXPECT_DOUBLE_EQ(product(30, "inv_qty").toDouble(), 2);
    EXPECT_DOUBLE_EQ(pending(601), 10);
    EXPECT_EQ(receivePendingGoods(*dmData, {}).message, QString::fromUtf8(NothingToReceive));
}

} // namespace
