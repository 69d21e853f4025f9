// Warehouse hand-overs: what a document still owes, the quantity and stock
// checks, the counts matched line by line, stock taken only when the sale did
// not take it (kits through their parts), the pending mark cleared by the last
// hand-over, and a failure that writes nothing.

#include "warehouse_fixture.h"

using namespace whtest;
namespace wh = qv::acct::warehouse;

namespace {

class Warehouse : public WarehouseFixture {};

// A line of 10 with 4 delivered offers 6: 7 is refused with the quantity message
// before anything is written, 6 goes through.
TEST_F(Warehouse, QuantityAboveWhatIsOwedIsRefused)
{
    addProduct({40, QStringLiteral("TABLA"), 50});
    addSale(1);
    addSaleLine({11, 1, 1, 40, 10, 4});
    wh::Delivery d = load(1, {{true, 7}});
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(d.lines[0].owed(), 6);
    const wh::Refusal r = wh::checkDelivery(*dmData, d);
    EXPECT_EQ(r.line, 0);
    EXPECT_EQ(r.message, wh::tooMuchMessage(QStringLiteral("linea 11")));
    // A second terminal that skipped the check is refused by the count itself.
    const wh::DeliveryResult forced = wh::saveDelivery(*dmData, d);
    EXPECT_FALSE(forced.saved());
    EXPECT_EQ(forced.error, r.message);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_entrega")).toInt(), 0);
    EXPECT_DOUBLE_EQ(delivered(11), 4);

    d = load(1, {{true, 6}});
    EXPECT_FALSE(wh::checkDelivery(*dmData, d).refused());
    const wh::DeliveryResult ok = wh::saveDelivery(*dmData, d);
    ASSERT_TRUE(ok.saved()) << qPrintable(ok.error);
    EXPECT_TRUE(ok.completed);
    EXPECT_DOUBLE_EQ(delivered(11), 10);
    EXPECT_DOUBLE_EQ(stock(40), 44);
    EXPECT_EQ(mainValue(QStringLiteral("select qty from documents_entrega_items where id_doc_out = ?"), {ok.id}).toDouble(),
              6);
}

// The checks before any write, in their order.
TEST_F(Warehouse, NothingChosenOrNoStock)
{
    addProduct({40, QStringLiteral("TABLA"), 2});
    addSale(1);
    addSaleLine({11, 1, 1, 40, 5});
    wh::Delivery empty;
    EXPECT_EQ(wh::checkDelivery(*dmData, empty).message, QString::fromUtf8(wh::NothingToProcess));
    // A typed quantity without the tick, or a tick without a quantity, hands nothing over.
    for (const auto &pick : {std::pair{false, 3.0}, std::pair{true, 0.0}})
        EXPECT_EQ(wh::checkDelivery(*dmData, load(1, {pick})).message, QString::fromUtf8(wh::NothingSelected));
    const wh::Refusal r = wh::checkDelivery(*dmData, load(1, {{true, 3}}));
    EXPECT_EQ(r.line, 0); // validateExistencia refused it
    EXPECT_FALSE(wh::checkDelivery(*dmData, load(1, {{true, 2}})).refused());
}

// Stock moves only when the sale did not take it: a kit of 2 whose recipe holds
// 3 of a part takes 6 of the part and none of the kit; a document already
// discounted moves nothing and is not checked.
TEST_F(Warehouse, StockTakenOnlyWhenTheSaleDidNot)
{
    addProduct({40, QStringLiteral("PARTE"), 20});
    addProduct({41, QStringLiteral("JUEGO"), 9, 1});
    addKitPart(41, 40, 3);
    addProduct({42, QStringLiteral("VACIO"), 0});
    addSale(1);
    addSaleLine({11, 1, 1, 41, 2});
    addSale(2, 1);
    addSaleLine({21, 2, 1, 42, 4});

    wh::Delivery kit = load(1, {{true, 2}});
    ASSERT_FALSE(wh::checkDelivery(*dmData, kit).refused()) << qPrintable(messages->last());
    ASSERT_TRUE(wh::saveDelivery(*dmData, kit).saved());
    EXPECT_DOUBLE_EQ(stock(40), 14);
    EXPECT_DOUBLE_EQ(stock(41), 9);

    wh::Delivery taken = load(2, {{true, 4}}, true);
    ASSERT_FALSE(wh::checkDelivery(*dmData, taken).refused());
    ASSERT_TRUE(wh::saveDelivery(*dmData, taken).saved());
    EXPECT_DOUBLE_EQ(stock(42), 0);
    EXPECT_DOUBLE_EQ(delivered(21), 4);
}

// Two lines of one product count apart; the mark stays while anything is owed
// and the hand-over that completes every line clears it.
TEST_F(Warehouse, LinesCountApartAndTheLastClearsTheMark)
{
    addProduct({40, QStringLiteral("TABLA"), 50});
    addSale(1, 0, 3);
    addSaleLine({11, 1, 1, 40, 5});
    addSaleLine({12, 1, 2, 40, 2});
    EXPECT_EQ(wh::pendingDocuments(dmData->dbQXV2()).size(), 1u);
    EXPECT_EQ(wh::pendingDocuments(dmData->dbQXV2()).front().idChofer, 3);

    wh::DeliveryResult r = wh::saveDelivery(*dmData, load(1, {{true, 5}, {false, 2}}));
    ASSERT_TRUE(r.saved());
    EXPECT_FALSE(r.completed);
    EXPECT_DOUBLE_EQ(delivered(11), 5);
    EXPECT_DOUBLE_EQ(delivered(12), 0);
    EXPECT_EQ(wh::pendingDocuments(dmData->dbQXV2()).size(), 1u);

    wh::Delivery rest = load(1, {{true, 2}});
    ASSERT_EQ(rest.lines.size(), 1u); // the first line owes nothing and is not offered
    EXPECT_EQ(rest.lines[0].idParts, 12);
    r = wh::saveDelivery(*dmData, rest);
    ASSERT_TRUE(r.saved());
    EXPECT_TRUE(r.completed);
    EXPECT_DOUBLE_EQ(delivered(12), 2);
    EXPECT_TRUE(wh::pendingDocuments(dmData->dbQXV2()).empty());
    EXPECT_DOUBLE_EQ(stock(40), 43);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_entrega where id_doc = 1")).toInt(), 2);
}

// An item the order table refuses (a code longer than its column) rolls the whole
// hand-over back: no order, no counts, no stock.
TEST_F(Warehouse, FailureWritesNothing)
{
    addProduct({40, QStringLiteral("TABLA"), 50});
    addProduct({41, QStringLiteral("POSTE"), 50});
    addSale(1);
    addSaleLine({11, 1, 1, 40, 5});
    addSaleLine({12, 1, 2, 41, 5, 0, 0, QString(200, QLatin1Char('X'))});
    const wh::DeliveryResult r = wh::saveDelivery(*dmData, load(1, {{true, 5}, {true, 5}}));
    EXPECT_FALSE(r.saved());
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_entrega")).toInt(), 0);
    EXPECT_DOUBLE_EQ(delivered(11), 0);
    EXPECT_DOUBLE_EQ(stock(40), 50);
    EXPECT_EQ(wh::pendingDocuments(dmData->dbQXV2()).size(), 1u);
}

// "Eliminar" takes the document off the list and leaves its lines; the area
// lists the orders of the company, by dates and client.
TEST_F(Warehouse, RemovedDocumentAndAreaFilter)
{
    addProduct({40, QStringLiteral("TABLA"), 50});
    addSale(1);
    addSaleLine({11, 1, 1, 40, 5});
    ASSERT_TRUE(wh::saveDelivery(*dmData, load(1, {{true, 1}})).saved());
    ASSERT_TRUE(wh::removePending(*dmData, 1));
    EXPECT_TRUE(wh::pendingDocuments(dmData->dbQXV2()).empty());
    EXPECT_DOUBLE_EQ(delivered(11), 1);

    const QDate today = QDate::currentDate();
    struct Case {
        wh::AreaFilter filter;
        std::size_t rows;
    };
    for (const Case &c : {Case{{}, 1}, Case{{true, today, today, false, 0}, 1},
                          Case{{true, today.addDays(1), today.addDays(2), false, 0}, 0},
                          Case{{false, {}, {}, true, 1}, 1}, Case{{false, {}, {}, true, 9}, 0}}) {
        const auto orders = wh::deliveryOrders(dmData->dbQXV2(), dmData->FIDCompany, c.filter);
        EXPECT_EQ(orders.size(), c.rows);
        if (!orders.empty()) {
            EXPECT_EQ(orders.front().folioNota, QStringLiteral("701"));
        }
    }
    EXPECT_TRUE(wh::deliveryOrders(dmData->dbQXV2(), dmData->FIDCompany + 1, {}).empty());
    EXPECT_EQ(wh::filterRefusal({true, {}, today}, QString()), QStringLiteral("La fecha de inicio y de final son obligatorios."));
    EXPECT_EQ(wh::filterRefusal({false, {}, {}, true, 0}, QStringLiteral("  ")),
              QStringLiteral("No se ha seleccionado el nombre de un cliente."));
    EXPECT_TRUE(wh::filterRefusal({false, {}, {}, true, 1}, QStringLiteral("PUBLICO")).isEmpty());
}

} // namespace
