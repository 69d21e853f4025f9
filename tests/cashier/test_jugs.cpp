// Water-jug filling and the module's product settings, on the real main database.

#include "OtherTill.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "cashier/jugs/Jugs.h"
#include "core/db/MemoryTable.h"
#include "core/modules/dm_data.h"

using namespace qv::cashier;

namespace {

class Jugs : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
        product(9601, "Garrafón vacío", 10, 1, 0, 9602);
        product(9602, "Garrafón lleno", 1, 1, 1, 0);
        product(9603, "Vacío sin relación", 5, 1, 0, 0);
    }
    static void product(int id, const char *desc, double qty, int module, int tipo, int full)
    {
        ASSERT_TRUE(dmData->executeScript(
            {{QStringLiteral("insert into products (id, desc_short, inv_qty, b_activate, b_favoritos, b_tipo_botellones, "
                             "id_botella_llena) values (?, ?, ?, 1, ?, ?, ?)"),
              {id, QString::fromUtf8(desc), qty, module, tipo, full}}}));
    }
    static double stock(int id) { return qvtest::mainValue("select inv_qty from products where id = ?", {id}).toDouble(); }
};

} // namespace

// The whole stock of empties may be filled, one more is refused; an empty without a
// full product is refused and nothing moves.
TEST_F(Jugs, FillingMovesStockUpToTheEmpties)
{
    struct Case {
        int product, qty;
        JugField focus;
        const char *message;
    };
    const Case refused[] = {
        {0, 1, JugField::Product, "No se ha seleccionado el producto de tipo vacío"},
        {9601, 0, JugField::Quantity, "No se ha capturado un valor válido"},
        {9601, 11, JugField::Quantity, "La cantidad de producto capturado excede las existencias."},
        {9603, 1, JugField::Product, "El producto vacío no tiene relacionado un producto de botellones llenos."},
    };
    for (const Case &c : refused) {
        const JugFill r = fillJugs(*dmData, c.product, c.qty);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.focus, c.focus);
    }
    EXPECT_EQ(stock(9603), 5);
    messages->answers.push_back(mrNo);
    EXPECT_FALSE(fillJugs(*dmData, 9601, 10).done);
    const JugFill r = fillJugs(*dmData, 9601, 10);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.filled, QStringLiteral("Se capturó la cantidad de 10 para el producto Garrafón lleno"));
    EXPECT_EQ(stock(9601), 0);
    EXPECT_EQ(stock(9602), 11);
}

// A field the editor left disabled keeps its value; a commission of 0 is stored as 0.
TEST_F(Jugs, SettingsKeepWhatTheEditorLeftOut)
{
    ASSERT_TRUE(dmData->executeScript({{"update products set comision_botellon = 2.5 where id = 9601", {}}}));
    const auto before = readJugSettings(*dmData, 9601);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->llena, 9602);
    EXPECT_EQ(before->llenaDesc, QStringLiteral("Garrafón lleno"));
    JugSettingsEdit off;
    off.favoritos = 0;
    ASSERT_TRUE(saveJugSettings(*dmData, 9601, *before, off).saved());
    const auto after = readJugSettings(*dmData, 9601);
    EXPECT_EQ(after->favoritos, 0);
    EXPECT_EQ(after->tipo, 0);
    EXPECT_EQ(after->llena, 9602);
    EXPECT_EQ(after->comision.toString(2), QStringLiteral("0.00"));
    JugSettingsEdit full{1, 1, std::nullopt, qv::Currency::fromUnits(3)};
    ASSERT_TRUE(saveJugSettings(*dmData, 9603, *readJugSettings(*dmData, 9603), full).saved());
    EXPECT_EQ(readJugSettings(*dmData, 9603)->tipo, 1);
    qv::MemoryTable empties;
    ASSERT_TRUE(loadEmptyJugs(*dmData, empties));
    EXPECT_EQ(empties.rowCount(), 0) << "9601 left the module, 9603 is a full jug now";
}

// Another till changes the settings the editor read, or takes the listed empty
// out of the module, while this one has them open: the save and the filling
// write nothing and say so. A sale of the product meanwhile changes no setting.
TEST_F(Jugs, AnotherTillChangedTheProductSinceItWasRead)
{
    struct Case {
        const char *meanwhile;
        bool saved;
    };
    for (const Case &c : {Case{"update products set comision_botellon = 7 where id = 9601", false},
                          Case{"update products set id_botella_llena = 9603 where id = 9601", false},
                          Case{"update products set b_favoritos = 0 where id = 9601", false},
                          Case{"update products set inv_qty = inv_qty - 1 where id = 9601", true}}) {
        SCOPED_TRACE(c.meanwhile);
        const auto read = readJugSettings(*dmData, 9601);
        ASSERT_TRUE(read);
        qvtest::otherTill(QString::fromLatin1(c.meanwhile));
        const QString left = qvtest::mainValue("select b_favoritos || '/' || id_botella_llena || '/' || "
                                               "coalesce(comision_botellon, 0) from products where id = 9601")
                                 .toString();
        const qv::CheckedSave r = saveJugSettings(*dmData, 9601, *read, {1, 0, 9602, qv::Currency::fromUnits(4)});
        EXPECT_EQ(r.saved(), c.saved);
        EXPECT_EQ(r.changedMeanwhile(), !c.saved);
        if (!c.saved)
            EXPECT_EQ(qvtest::mainValue("select b_favoritos || '/' || id_botella_llena || '/' || "
                                        "coalesce(comision_botellon, 0) from products where id = 9601")
                          .toString(),
                      left);
        ASSERT_TRUE(dmData->executeScript({{"update products set b_favoritos = 1, id_botella_llena = 9602, inv_qty = 10, "
                                            "comision_botellon = null where id = 9601",
                                            {}}}));
    }

    // The empty was listed; another till makes it a full jug before the filling.
    qvtest::otherTill(QStringLiteral("update products set b_tipo_botellones = 1 where id = 9601"));
    const JugFill r = fillJugs(*dmData, 9601, 2);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.changedMeanwhile);
    EXPECT_EQ(r.message, qv::ChangedMeanwhileMessage);
    EXPECT_EQ(stock(9601), 10);
    EXPECT_EQ(stock(9602), 1);
}
