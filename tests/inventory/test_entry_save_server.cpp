// Two tills saving entries of one product at the same time through the server.

#include "ServerDb.h"
#include "inventory/entries/EntrySave.h"
#include "inventory_fixture.h"

#include <QRandomGenerator>
#include <QThread>
#include <atomic>

using namespace qv::inventory;

namespace {

class EntrySaveServer : public qvtest::CoreTest {};

// Every entry that committed added its units once; a save that met the other
// till's update was tried again whole, so no header lost or doubled its line.
TEST_F(EntrySaveServer, ConcurrentEntriesOfOneProduct)
{
    ASSERT_EQ(qvtest::useServerDatabase(QStringLiteral("ENTRADAS.FDB")), QString());
    connectMain();
    ASSERT_TRUE(dmData->executeScript({{QStringLiteral("insert into products (id, code, desc_short, inv_qty, price_cost) "
                                                       "values (10, 'C10', 'COMPARTIDO', 5, 10)"),
                                        {}}}));
    const auto entry = [](double qty) {
        InItem l;
        l.id = 1;
        l.id_prod = 10;
        l.qty = qty;
        l.price = qv::Currency::fromUnits(10);
        l.price_orig = l.price;
        l.total = l.price * qv::Currency::fromDouble(qty);
        l.B_RECIBIDO = 1;
        l.desc_short = QStringLiteral("COMPARTIDO");
        return std::vector<InItem>{l};
    };
    EntryHeader h;
    h.motiveId = 1;
    h.date = QDate(2026, 3, 2);
    h.userId = 1;
    constexpr int Saves = 15;
    std::atomic<int> otherSaved{0}, otherConflicts{0};
    std::unique_ptr<QThread> other(QThread::create([&] {
        {
            QSqlDatabase db = dmData->openThreadConnection(QStringLiteral("otherTill"));
            for (int i = 0; i < Saves; ++i) {
                const SaveResult r = saveInventoryEntry(db, h, entry(2));
                otherSaved += r.id > 0 ? 1 : 0;
                otherConflicts += r.attempts - 1;
                QThread::msleep(QRandomGenerator::global()->bounded(20));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("otherTill"));
    }));
    other->start();
    int saved = 0, conflicts = 0;
    for (int i = 0; i < Saves; ++i) {
        const SaveResult r = saveInventoryEntry(*dmData, h, entry(1));
        saved += r.id > 0 ? 1 : 0;
        conflicts += r.attempts - 1;
        // Tills do not save back to back: a pause now and then lets the other one in.
        QThread::msleep(QRandomGenerator::global()->bounded(20));
    }
    other->wait();
    EXPECT_EQ(saved, Saves);
    EXPECT_EQ(otherSaved.load(), Saves);
    EXPECT_DOUBLE_EQ(qvtest::mainValue(QStringLiteral("select inv_qty from products where id = 10")).toDouble(),
                     5 + saved * 1 + otherSaved * 2);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select count(*) from depot_in")).toInt(), saved + otherSaved);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select count(*) from depot_in d where (select count(*) from "
                                               "depot_in_items i where i.id_in = d.id) <> 1"))
                  .toInt(),
              0);
    RecordProperty("conflicts_retried", conflicts + otherConflicts.load());
}

} // namespace
