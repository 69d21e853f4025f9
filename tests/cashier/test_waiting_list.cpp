// The waiting list's rules: the listed name of a record, the scanned ticket
// codes, the finished records of Tag 1000, and the deletion under the edit lock.

#include "cashier_fixture.h"

#include "cashier/waiting/WaitingList.h"
#include "sales/parking/ParkedRecords.h"

namespace wt = qv::waiting;

namespace {

class WaitingList : public qvtest::CashierFixture {
protected:
    void SetUp() override
    {
        CashierFixture::SetUp();
        login(Ana, 1);
    }
};

TEST_F(WaitingList, ListedNameAndScannedCodes)
{
    EXPECT_EQ(wt::listedName("Mesa 4", 2, 7, "sin cebolla"), "Mesa 4(Subcuenta 7.2) (sin cebolla)");
    EXPECT_EQ(wt::listedName("Mesa 4", 0, 0, "   "), "Mesa 4");
    struct Case {
        const char *code;
        std::optional<int> id;
    } cases[] = {{"25#X7K2PQ", 25}, {"25", 25}, {" 25 ", 25}, {"X#1", std::nullopt}, {"#25", std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(wt::scannedId(QString::fromLatin1(c.code)), c.id) << c.code;
}

// Every kind and user is listed; Tag 1000 keeps only the finished records.
TEST_F(WaitingList, FinishedOnlyWithTag1000)
{
    main("insert into tbl_espera (id, name, tipo_oper, id_user, b_finalizado, date_e) values (5, 'Pedido', 2, 8, 1, ?)",
         {QDate(2026, 12, 20)});
    main("insert into tbl_espera (id, name, tipo_oper, id_user, no_sub_cuenta, cuenta_origen) values (6, 'Mesa 4', 1, 7, 2, 3)");
    main("insert into tbl_espera (id, name, tipo_oper, id_user) values (7, 'Rapida', 4, 0)");
    main("insert into tbl_espera_items (id_espera, seq, qty, b_estatus_cocina) values (5, 1, 1, 3)");
    main("insert into tbl_espera_items (id_espera, seq, qty, b_estatus_cocina) values (5, 2, 1, 1)");
    const auto all = wt::waitingRows(dmData->dbQXV2(), false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].name, "Mesa 4(Subcuenta 3.2)");
    EXPECT_EQ(all[2].tipo, "Venta rápida");
    const auto finished = wt::waitingRows(dmData->dbQXV2(), true);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].id, 5);
    EXPECT_EQ(finished[0].usuario, "LUIS");
    EXPECT_EQ(finished[0].estatus, 1);
    EXPECT_EQ(finished[0].dateE, QDate(2026, 12, 20));
    EXPECT_EQ(finished[0].idUser, Luis);
}

// The deletion takes the record's edit lock: a record another terminal holds
// stays with no audit row; a free one goes with its rows and audit code 3.
TEST_F(WaitingList, DeletionUnderTheEditLock)
{
    main("insert into tbl_espera (id, name, tipo_oper, id_user, id_mesa) values (5, 'Pedido', 2, 8, 0)");
    main("insert into tbl_espera_items (id_espera, seq, qty, desc_short) values (5, 1, 1, 'Tamales')");
    main("update tbl_espera set b_edit_mode = 1 where id = 5");
    EXPECT_FALSE(wt::deleteWaiting(5, "Pedido"));
    EXPECT_TRUE(messages->saw("Otra términal/usuario esta trabajando"));
    EXPECT_EQ(mainValue("select count(*) from tbl_espera where id = 5").toInt(), 1);
    main("update tbl_espera set b_edit_mode = 0 where id = 5");
    ASSERT_TRUE(wt::deleteWaiting(5, "Pedido"));
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = 5").toInt(), 0);
    EXPECT_EQ(mainValue("select motivo from bitacora where use_tipo = 3 and id_espera = 5").toString(),
              "Eliminación del registro en espera de : Pedido");
    EXPECT_TRUE(mainValue("select notas_ from bitacora where id_espera = 5").toString().contains("Tamales"));
}

} // namespace
