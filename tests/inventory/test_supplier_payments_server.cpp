// Two tills paying the last of one entry's balance at the same moment through the server.

#include "ServerDb.h"
#include "core/db/ReadCheck.h"
#include "inventory/supplierpay/SupplierPayments.h"
#include "inventory_fixture.h"

#include <QThread>
#include <atomic>
#include <latch>

using namespace qv::inventory;

namespace {

// Races two connections for the same debt, entry by entry, to show that the stored balance decides
// the winner. A second thread plays the other till; a latch for each entry releases both threads
// together, and the totals are checked only after that thread has ended.
class SupplierPaymentsServer : public qvtest::CoreTest
{
};

// Per entry one payment is stored and the other refused; no balance goes below zero.
TEST_F(SupplierPaymentsServer, LastPaymentOfOneEntryOnce)
{
    ASSERT_EQ(qvtest::useServerDatabase(QStringLiteral("PAGOSPROV.FDB")), QString());
    connectMain();
    constexpr int Entries = 12;
    qv::SqlScript setup;
    for (int i = 1; i <= Entries; ++i)
        setup.append({QStringLiteral("insert into depot_in (id, id_prov, amount_total, amount_pagado, amount_saldo, "
                                     "id_estatus) values (?, 1, 1000, 400, 600, 2)"),
                      {i}});
    ASSERT_TRUE(dmData->executeScript(setup));
    const auto payment = [](int entry) {
        SupplierPayment p;
        p.entry = entry;
        p.supplier = 1;
        p.user = 1;
        p.date = QDate(2026, 12, 10);
        p.amount = qv::Currency::fromUnits(600);
        // Both tills show a balance equal to the amount, so the shown balance refuses neither;
        // only the stored one can.
        p.balance = p.amount;
        return p;
    };
    std::atomic<int> otherSaved{0};
    int saved = 0;
    // A latch works once and cannot be moved, hence one for each entry, held by pointer.
    std::vector<std::unique_ptr<std::latch>> starts;
    for (int i = 0; i < Entries; ++i)
        starts.push_back(std::make_unique<std::latch>(2));
    std::unique_ptr<QThread> other(QThread::create([&] {
        {
            // A Qt connection may be used only in the thread that opened it. The inner block
            // destroys db before removeDatabase, which needs the connection to be out of use.
            QSqlDatabase db = dmData->openThreadConnection(QStringLiteral("otherTill"));
            for (int i = 1; i <= Entries; ++i) {
                starts[std::size_t(i - 1)]->arrive_and_wait();
                otherSaved += recordSupplierPayment(db, payment(i)).saved ? 1 : 0;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("otherTill"));
    }));
    other->start();
    for (int i = 1; i <= Entries; ++i) {
        starts[std::size_t(i - 1)]->arrive_and_wait();
        const PaymentResult r = recordSupplierPayment(*dmData, payment(i));
        saved += r.saved ? 1 : 0;
        if (!r.saved)
            EXPECT_EQ(r.message, qv::ChangedMeanwhileMessage) << qPrintable(r.error);
    }
    // The thread uses these locals by reference, so it must finish before they are read or
    // destroyed.
    other->wait();
    EXPECT_EQ(saved + otherSaved.load(), Entries);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select count(*) from depot_in_pagos")).toInt(), Entries);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select count(*) from depot_in where amount_saldo <> 0 or "
                                               "amount_pagado <> 1000 or id_estatus <> 1"))
                  .toInt(),
              0);
    // Which till wins depends on timing, so the split is recorded and not asserted.
    RecordProperty("other_till_won", otherSaved.load());
}

} // namespace
