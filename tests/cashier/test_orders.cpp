// Orders on hold being prepared: the stock assistant's cases, a line cut to
// stock and its taxes, the substitution, the purchase adjustment's buttons,
// the board's kitchen states and group prints, the bags and their numbers,
// and the pictures and line total of the sale screens' small dialogs.

#include "cashier_fixture.h"
#include "kitchen_pdf.h"

#include "OtherTill.h"
#include "cashier/accounts/AccountDialogs.h"
#include "cashier/bags/Bags.h"
#include "cashier/board/Board.h"
#include "cashier/linedialogs/LineDialogs.h"
#include "cashier/orders/OrderStock.h"
#include "core/session/Config.h"
#include "sales/parking/ParkedRecords.h"

#include <QBuffer>
#include <QImage>
#include <QMutexLocker>
#include <QSqlQuery>

namespace od = qv::orders;
namespace bd = qv::board;
namespace bg = qv::bags;
namespace pk = qv::parking;
using qv::Currency;

namespace {

Currency money(const char *t)
{
    return *Currency::fromString(QString::fromLatin1(t));
}

class Orders : public qvtest::CashierFixture
{
protected:
    static constexpr int Id = 70;
    void SetUp() override
    {
        CashierFixture::SetUp();
        login(1, 1);
        // IEPS 8 % on top of which IVA 16 % is charged: 100 carries 25.28 of tax.
        addTax(1, "002", 16, 0);
        addTax(2, "003", 8, 1);
        addProduct({20, "Pastel", 4, 0, 0, {}, 0, 1});
        giveTax(20, 1);
        giveTax(20, 2);
        addProduct({21, "Gelatina", 50, 0, 0, {}, 0, 1});
        giveTax(21, 1);
        giveTax(21, 2);
        main(
            "insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (21, 1, 'P', 50, 1)");
        setConfig("B_MUTIIMPUESTOS", 1);
        AppConfig.FTaxIncluded = 0;
        main("insert into tbl_espera (id, name, tipo_oper, id_mesa, date_e) values (?, 'Pedido', 0, 0, ?)",
             {Id, QDate::currentDate()});
    }
    void TearDown() override
    {
        AppConfig.FTaxIncluded = 0;
        CashierFixture::TearDown();
    }
    // A stored line of `qty` at unit base 100 and unit tax 25.28, with its tax rows.
    void storedLine(int seq, int product, double qty, int kitchen = 0, int stockState = 0)
    {
        main("insert into tbl_espera_items (id_espera, seq, id_prod, qty, desc_short, price, tax, total, "
             "b_estatus_cocina, b_estatus_existencia, no_comanda) values (?, ?, ?, ?, ?, 100, 25.28, ?, ?, ?, 1)",
             {Id, seq, product, qty, QStringLiteral("Linea %1").arg(seq), qty * 125.28, kitchen, stockState});
    }
    // The line's tax rows add up to its quantity times its unit tax, to the cent.
    void expectTaxRowsMatch(int seq)
    {
        const double qty =
            mainValue("select qty from tbl_espera_items where id_espera = ? and seq = ?", {Id, seq}).toDouble();
        const Currency tax = Currency::fromVariant(
            mainValue("select tax from tbl_espera_items where id_espera = ? and seq = ?", {Id, seq}));
        const double rows =
            mainValue("select sum(importe) from tbl_espera_items_imp where id_parts = ? and id_master = ?", {Id, seq})
                .toDouble();
        EXPECT_EQ(mainValue("select count(*) from tbl_espera_items_imp where id_parts = ? and id_master = ?", {Id, seq})
                      .toInt(),
                  2);
        EXPECT_EQ(Currency::fromDouble(rows).roundTo(-2), (tax * Currency::fromDouble(qty)).roundTo(-2)) << seq;
    }
    QVariant lineValue(int seq, const char *column)
    {
        return mainValue(QStringLiteral("select %1 from tbl_espera_items where id_espera = ? and seq = ?")
                             .arg(QLatin1String(column)),
                         {Id, seq});
    }
};

// The assistant by stock against the ordered quantity: the notice, the
// quantity proposed to buy, and the cut offered only while the stock covers
// part of the line (never to grow it, never below 0).
TEST(StockAssistant, NoticeToBuyAndCutByStock)
{
    struct Case
    {
        const char *name;
        bool isVirtual;
        double stock, ordered;
        od::StockNotice notice;
        const char *text;
        double toBuy;
        bool cut;
    };
    const Case cases[] = {
        {"short", false, 4, 10, od::StockNotice::Short, "EXISTENCIAS INSUFICIENTES", 6, true},
        {"more than ordered", false, 12, 10, od::StockNotice::Enough, "PRODUCTO CON EXISTENCIAS", 0, false},
        {"exactly ordered", false, 10, 10, od::StockNotice::Enough, "PRODUCTO CON EXISTENCIAS", 0, false},
        {"negative stock", false, -2, 10, od::StockNotice::Short, "EXISTENCIAS INSUFICIENTES", 12, false},
        {"none", false, 0, 10, od::StockNotice::Short, "EXISTENCIAS INSUFICIENTES", 10, false},
        {"virtual", true, 0, 10, od::StockNotice::Virtual, "EL PRODUCTO ES DE TIPO VIRTUAL", 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const od::StockCheck s = od::stockCheck(c.isVirtual, c.stock, c.ordered);
        EXPECT_EQ(s.notice, c.notice);
        EXPECT_EQ(s.text, QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(s.toBuy, c.toBuy);
        EXPECT_EQ(s.cutOffered, c.cut);
    }
}

// The adjustment's buttons by bought against sent to purchase: all bought
// only completes; part bought cuts or hands the rest to a substitute.
TEST(PurchaseAdjustment, ButtonsByBoughtAgainstSent)
{
    struct Case
    {
        double bought, toBuy;
        bool ajustar, ajustarComprar, completo;
    };
    for (const Case &c :
         {Case{6, 6, false, false, true}, Case{2, 6, true, true, false}, Case{0, 6, true, true, false}}) {
        SCOPED_TRACE(c.bought);
        const od::AdjustButtons b = od::adjustButtons(c.bought, c.toBuy);
        EXPECT_EQ(b.ajustar, c.ajustar);
        EXPECT_EQ(b.ajustarComprar, c.ajustarComprar);
        EXPECT_EQ(b.completo, c.completo);
    }
}

// Ordered 10 with stock 4, cut to stock: quantity 4, 6 not covered, the
// amounts re-priced for 4 and the tax rows rewritten for them (the stale
// rows of 10 gone), with prices kept with or without their tax.
TEST_F(Orders, CutToStockRepricesTheLineAndItsTaxes)
{
    for (int included : {0, 1}) {
        SCOPED_TRACE(included);
        AppConfig.FTaxIncluded = included;
        main("delete from tbl_espera_items");
        main("delete from tbl_espera_items_imp");
        storedLine(1, 20, 10);
        main("insert into tbl_espera_items_imp (id_master, id_parts, importe) values (1, ?, 999)", {Id});
        const std::optional<od::OrderLine> line = od::orderLine(dmData->dbQXV2(), Id, 1);
        ASSERT_TRUE(line);
        ASSERT_TRUE(dmData->executeScript(od::repriceScript(*line, 4, 6, Config::TaxIncluded(), true)));
        EXPECT_EQ(lineValue(1, "qty").toDouble(), 4);
        EXPECT_EQ(lineValue(1, "qty_no_cubierto").toDouble(), 6);
        EXPECT_EQ(lineValue(1, "b_no_se_cubrio_qty").toInt(), 1);
        EXPECT_EQ(lineValue(1, "b_estatus_existencia").toInt(), 1);
        EXPECT_EQ(Currency::fromVariant(lineValue(1, "price")), money("100"));
        EXPECT_EQ(Currency::fromVariant(lineValue(1, "tax")), money("25.28"));
        EXPECT_EQ(Currency::fromVariant(lineValue(1, "total")), money("501.12"));
        EXPECT_EQ(Currency::fromVariant(lineValue(1, "importe_neto")), money("400"));
        expectTaxRowsMatch(1);
    }
}

// Ordered 10, 4 found and 2 bought, a substitute for the other 4: the new line
// takes the next seq and kitchen round with what it replaces, and the
// replaced line is cut to 6 with 4 not covered, in one transaction; the tax
// rows of both lines match their amounts. A failing cut writes neither.
TEST_F(Orders, SubstitutionAddsTheSubstituteAndCutsTheLine)
{
    storedLine(1, 20, 10, 0, od::Compra);
    storedLine(2, 20, 1);
    main("update tbl_espera_items set qty_compra = 6 where id_espera = ? and seq = 1", {Id});
    ASSERT_TRUE(dmDatalocal->Insertlocal(1, QStringLiteral("21"), Currency(), 4, true, false));
    const pk::WorkingCopy wc = pk::readWorkingCopy(dmData->dbLocal());
    const std::optional<od::OrderLine> replaced = od::orderLine(dmData->dbQXV2(), Id, 1);
    ASSERT_TRUE(replaced);

    qv::SqlScript broken = od::repriceScript(*replaced, 6, 4, false, true);
    broken << qv::SqlStatement{QStringLiteral("update tbl_espera_items set no_such_column = 1"), {}};
    EXPECT_EQ(
        od::appendLines(dmData->dbQXV2(), Id, wc, QDateTime::currentDateTime(), replaced->desc, 4, od::Completo, broken)
            .idEspera,
        0);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = ?", {Id}).toInt(), 2);
    EXPECT_EQ(lineValue(1, "qty").toDouble(), 10);

    const pk::Round r = od::appendLines(dmData->dbQXV2(), Id, wc, QDateTime::currentDateTime(), replaced->desc, 4,
                                        od::Completo, od::repriceScript(*replaced, 6, 4, false, true));
    ASSERT_EQ(r.idEspera, Id) << qPrintable(r.error);
    EXPECT_EQ(r.firstSeq, 3);
    EXPECT_EQ(lineValue(3, "id_prod").toInt(), 21);
    EXPECT_EQ(lineValue(3, "qty").toDouble(), 4);
    EXPECT_EQ(lineValue(3, "no_comanda").toInt(), 2);
    EXPECT_EQ(lineValue(3, "qty_sustituido").toDouble(), 4);
    EXPECT_EQ(qv::dbText(lineValue(3, "desc_sustituido")), "Linea 1");
    EXPECT_EQ(lineValue(3, "b_estatus_existencia").toInt(), 1);
    EXPECT_EQ(lineValue(1, "qty").toDouble(), 6);
    EXPECT_EQ(lineValue(1, "qty_no_cubierto").toDouble(), 4);
    EXPECT_EQ(lineValue(1, "b_estatus_existencia").toInt(), 1);
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {Id}).toInt(), 0);
    expectTaxRowsMatch(1);
    expectTaxRowsMatch(3);
}

// The last unfinished line set to 2 finishes the order; set back to 0 it stays
// finished. "Apply to all" leaves a delivered line as it was.
TEST_F(Orders, KitchenStatesFinishTheOrderAndSpareDeliveredLines)
{
    storedLine(1, 20, 1, 2);
    storedLine(2, 20, 1, 0);
    storedLine(3, 20, 1, 3);
    const auto finalizado = [&] { return mainValue("select b_finalizado from tbl_espera where id = ?", {Id}).toInt(); };
    ASSERT_TRUE(bd::setKitchenState(dmData->dbQXV2(), Id, 2, 1, false).saved());
    EXPECT_EQ(finalizado(), 0);
    EXPECT_EQ(bd::boardOrders(dmData->dbQXV2(), QDate::currentDate(), QDate::currentDate())[0].estatus, "PENDIENTE");
    ASSERT_TRUE(bd::setKitchenState(dmData->dbQXV2(), Id, 2, 2, false).saved());
    EXPECT_EQ(finalizado(), 1);
    EXPECT_EQ(bd::boardOrders(dmData->dbQXV2(), QDate::currentDate(), QDate::currentDate())[0].estatus, "FINALIZADO");
    ASSERT_TRUE(bd::setKitchenState(dmData->dbQXV2(), Id, 2, 0, false).saved());
    EXPECT_EQ(finalizado(), 1);

    ASSERT_TRUE(bd::setKitchenState(dmData->dbQXV2(), Id, 1, 1, true).saved());
    EXPECT_EQ(lineValue(1, "b_estatus_cocina").toInt(), 1);
    EXPECT_EQ(lineValue(2, "b_estatus_cocina").toInt(), 1);
    EXPECT_EQ(lineValue(3, "b_estatus_cocina").toInt(), 3);
    const std::vector<bd::BoardLine> lines = bd::boardLines(dmData->dbQXV2(), Id, 0, 10);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].estatus, "Entregado a cliente");
    EXPECT_EQ(lines[0].existencia, "SIN VERIFICAR");
}

// A kitchen state chosen on the board (or in the account's status dialog)
// for lines as they were listed, while another till moved one of them on:
// nothing changes and the outcome says so; as listed, the change goes through.
TEST_F(Orders, KitchenStateOnLinesAnotherTillMovedMeanwhile)
{
    storedLine(1, 20, 1, 1);
    storedLine(2, 20, 1, 0);
    const auto states = [&] {
        return mainValue("select list(s, ',') from (select seq || ':' || coalesce(b_estatus_cocina, -1) s from "
                         "tbl_espera_items where id_espera = ? order by seq)",
                         {Id})
                   .toString();
    };
    struct Case {
        const char *what, *meanwhile;
        bool all;
    } cases[] = {
        {"line 1 delivered meanwhile", "update tbl_espera_items set b_estatus_cocina = 3 where seq = 1", false},
        {"line 2, not the one chosen, delivered before all were set",
         "update tbl_espera_items set b_estatus_cocina = 3 where seq = 2", true},
        {"line 1 removed meanwhile", "delete from tbl_espera_items where seq = 1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto listed = bd::boardLines(dmData->dbQXV2(), Id, 0, 10);
        std::vector<std::pair<int, int>> shown;
        for (const bd::BoardLine &l : listed)
            if (c.all || l.seq == 1)
                shown.emplace_back(l.seq, l.kitchen);
        qvtest::otherTill(QString::fromLatin1(c.meanwhile));
        const QString before = states();
        const qv::CheckedSave r =
            bd::setKitchenState(dmData->dbQXV2(), Id, 1, 0, c.all, qv::accounts::kitchenAsShown(Id, shown, 0));
        EXPECT_TRUE(r.changedMeanwhile()) << qPrintable(r.error);
        EXPECT_EQ(states(), before);
        main("delete from tbl_espera_items where id_espera = ?", {Id});
        storedLine(1, 20, 1, 1);
        storedLine(2, 20, 1, 0);
    }
    // The status dialog's line without a state, set to 3 by another till.
    main("update tbl_espera_items set b_estatus_cocina = null where seq = 1");
    const qv::ReadCheck read = qv::accounts::kitchenAsShown(Id, {{1, qv::accounts::NoState}});
    qvtest::otherTill(QStringLiteral("update tbl_espera_items set b_estatus_cocina = 3 where seq = 1"));
    EXPECT_TRUE(qv::accounts::setKitchenState(*dmData, Id, 1, 0, read).changedMeanwhile());
    EXPECT_EQ(states(), "1:3,2:0");
    EXPECT_TRUE(qv::accounts::setKitchenState(*dmData, Id, 2, 2, qv::accounts::kitchenAsShown(Id, {{2, 0}})).saved());
    EXPECT_TRUE(bd::setKitchenState(dmData->dbQXV2(), Id, 2, 1, true,
                                    qv::accounts::kitchenAsShown(Id, {{1, 3}, {2, 2}}, 0))
                    .saved());
    EXPECT_EQ(states(), "1:3,2:1");
}

// The group prints hold only lines still in kitchen state 0 of orders
// promised in the range, summed by product (1035) or listed by client (1036).
TEST_F(Orders, GroupPrintsHoldOnlyPendingLines)
{
    main("insert into cat_clients (id, name) values (5, 'DOÑA ROSA')");
    main("update tbl_espera set id_cliente = 5 where id = ?", {Id});
    main("insert into tbl_espera_items (id_espera, seq, qty, desc_short, b_estatus_cocina) values (?, 1, 2, 'Pastel', "
         "0)",
         {Id});
    main("insert into tbl_espera_items (id_espera, seq, qty, desc_short, b_estatus_cocina) values (?, 2, 3, 'Pastel', "
         "0)",
         {Id});
    main("insert into tbl_espera_items (id_espera, seq, qty, desc_short, b_estatus_cocina) values (?, 3, 1, 'Flan', 1)",
         {Id});
    main("insert into tbl_espera (id, name, date_e) values (71, 'Mañana', ?)", {QDate::currentDate().addDays(1)});
    main("insert into tbl_espera_items (id_espera, seq, qty, desc_short) values (71, 1, 9, 'Gelatina')");
    const QDate today = QDate::currentDate();
    for (int report : {1035, 1036}) {
        SCOPED_TRACE(report);
        std::vector<QvReport::Pipeline> data{report == 1035 ? bd::pedidosGenerales(dmData->dbQXV2(), today, today)
                                                            : bd::pedidosClientes(dmData->dbQXV2(), today, today)};
        QvReport::Report *r = dmData->prepareTemplate({report, false, {}, true, data});
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(dmData->printReportTo(*r, QString(), true));
        const QString text = qvtest::pdfText(previewPdf());
        EXPECT_TRUE(text.contains("Pastel")) << qPrintable(text);
        EXPECT_TRUE(text.contains(QRegularExpression("\\b5\\s+Pastel"))) << qPrintable(text);
        EXPECT_FALSE(text.contains("Flan"));
        EXPECT_FALSE(text.contains("Gelatina"));
        EXPECT_EQ(text.contains(QStringLiteral("DOÑA ROSA")), report == 1036);
    }
}

// Bags 1, 2 and 3; removing bag 2 frees its lines and makes the old bag 3
// bag 2, the order kept. A bag of no ticked line writes nothing.
TEST_F(Orders, BagsAreNumberedAndRenumberedInOrder)
{
    for (int seq = 1; seq <= 4; ++seq)
        storedLine(seq, 20, 1);
    QMutexLocker lock(&dmData->scriptLock());
    EXPECT_EQ(bg::makeBag(dmData->dbQXV2(), Id, {}), 0);
    EXPECT_TRUE(bg::bagNumbers(dmData->dbQXV2(), Id).empty());
    EXPECT_EQ(bg::makeBag(dmData->dbQXV2(), Id, {1}), 1);
    EXPECT_EQ(bg::makeBag(dmData->dbQXV2(), Id, {2}), 2);
    EXPECT_EQ(bg::makeBag(dmData->dbQXV2(), Id, {3, 4}), 3);
    EXPECT_TRUE(bg::unlabelledLines(dmData->dbQXV2(), Id).empty());
    ASSERT_TRUE(bg::removeBag(dmData->dbQXV2(), Id, 2));
    EXPECT_EQ(bg::bagNumbers(dmData->dbQXV2(), Id), (std::vector<int>{1, 2}));
    const std::vector<bg::BagLine> second = bg::bagLines(dmData->dbQXV2(), Id, 2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].seq, 3);
    const std::vector<bg::BagLine> free = bg::unlabelledLines(dmData->dbQXV2(), Id);
    ASSERT_EQ(free.size(), 1u);
    EXPECT_EQ(free[0].seq, 2);
    EXPECT_EQ(bg::makeBag(dmData->dbQXV2(), Id, {2}), 3);
}

// Pictures are stored as bitmaps scaled to fit 550 x 540, smaller ones
// growing; a product shows its main picture first unless the list is edited.
TEST_F(Orders, PicturesAreStoredScaledAsBitmaps)
{
    struct Case
    {
        int w, h, storedW, storedH;
    };
    for (const Case &c : {Case{1100, 540, 550, 270}, Case{100, 100, 540, 540}}) {
        QImage source(c.w, c.h, QImage::Format_RGB32);
        source.fill(Qt::red);
        const QByteArray bmp = qv::linedialogs::storedPicture(source);
        EXPECT_TRUE(bmp.startsWith("BM"));
        const QImage stored = QImage::fromData(bmp);
        EXPECT_EQ(stored.size(), QSize(c.storedW, c.storedH));
        ASSERT_TRUE(qv::linedialogs::addPicture(*dmData, 20, false, bmp));
    }
    const auto shown = qv::linedialogs::pictures(dmData->dbQXV2(), 20, false, false);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].id, qv::linedialogs::MainPicture);
    const auto edited = qv::linedialogs::pictures(dmData->dbQXV2(), 20, false, true);
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_FALSE(qv::linedialogs::deletePicture(*dmData, qv::linedialogs::MainPicture, false));
    ASSERT_TRUE(qv::linedialogs::deletePicture(*dmData, edited[0].id, false));
    EXPECT_EQ(qv::linedialogs::pictures(dmData->dbQXV2(), 20, false, true).size(), 1u);
}

// The unit of a typed total is not rounded; a quantity of 0 gives none.
TEST(LineTotal, UnitOfTotal)
{
    EXPECT_DOUBLE_EQ(*qv::linedialogs::unitOfTotal(100, 3), 100.0 / 3);
    EXPECT_FALSE(qv::linedialogs::unitOfTotal(100, 0));
}

} // namespace
