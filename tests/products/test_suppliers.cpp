// Suppliers and their staged price lists: one save, one delete.

#include "OtherTill.h"
#include "products/suppliers/Suppliers.h"
#include "products_fixture.h"

using namespace qv::products;
using qvtest::mainValue;

namespace {

class Suppliers : public qvtest::ProductsTest {
protected:
    void SetUp() override
    {
        ProductsTest::SetUp();
        execMain("insert into cat_provs (id, name, rfc) values (5, 'ACME', 'ACM010101AAA')");
        execMain("insert into price_forproveedor (id, id_provedor, name, percent, is_main) values (50, 5, 'MENUDEO', 30, 1)");
        execMain("insert into price_forproveedor (id, id_provedor, name, percent, is_main) values (51, 5, 'MAYOREO', 15, 0)");
    }
    SupplierRow acme()
    {
        SupplierRow r;
        EXPECT_TRUE(loadSupplier(*dmData, 5, r));
        return r;
    }
    int lists(int supplier) { return count("select count(*) from price_forproveedor where id_provedor = ?", {supplier}); }
};

// A list added and removed before OK writes nothing; the saved ones are kept.
TEST_F(Suppliers, ListAddedAndRemovedBeforeOkWritesNothing)
{
    const int maxId = resetStaging(*dmData, 5);
    EXPECT_EQ(maxId, 51);
    stageNewPrice(*dmData, {maxId + 1, "efimero", 10, 0, 0});
    stageRemovedPrice(*dmData, maxId + 1);
    EXPECT_EQ(stagedPrices(*dmData).size(), 2u);
    ASSERT_TRUE(saveSupplier(*dmData, acme()).ok);
    EXPECT_EQ(lists(5), 2);
    EXPECT_EQ(count("select count(*) from price_forproveedor where name = 'EFIMERO'"), 0);
}

// A second main list clears every other one, saved ones included; removing a saved one deletes it.
TEST_F(Suppliers, SecondMainListClearsTheOthers)
{
    const int maxId = resetStaging(*dmData, 5);
    stageNewPrice(*dmData, {maxId + 1, "especial", 40, 1, 1});
    stageRemovedPrice(*dmData, 51);
    ASSERT_TRUE(saveSupplier(*dmData, acme()).ok);
    EXPECT_EQ(mainValue("select list(name) from price_forproveedor where id_provedor = 5 and is_main = 1").toString(),
              "ESPECIAL");
    EXPECT_EQ(lists(5), 2);
    EXPECT_EQ(count("select count(*) from price_forproveedor where id = 51"), 0);
}

// With the switch off the editor stages nothing, and the saved lists stay as they were.
TEST_F(Suppliers, SwitchOffLeavesSavedListsAlone)
{
    resetStaging(*dmData, 0);
    SupplierRow r = acme();
    r.name = "acme norte";
    ASSERT_TRUE(saveSupplier(*dmData, r).ok);
    EXPECT_EQ(mainValue("select name from cat_provs where id = 5").toString(), "ACME NORTE");
    EXPECT_EQ(lists(5), 2);
    EXPECT_EQ(mainValue("select is_main from price_forproveedor where id = 50").toInt(), 1);
}

// An edit writes back only the supplier it loaded: another till's change of its
// row refuses it, keeps that till's values and says so; the lists stay as they were.
TEST_F(Suppliers, EditRefusedWhenAnotherTillChangedTheSupplier)
{
    for (const char *change : {"", "update cat_provs set phone_1 = '5550000' where id = 5",
                               "update cat_provs set name = 'ACME SUR' where id = 5"}) {
        SCOPED_TRACE(change);
        execMain("update cat_provs set name = 'ACME', phone_1 = null, email = null where id = 5");
        resetStaging(*dmData, 0);
        SupplierRow r = acme();
        const qv::ReadCheck::Columns loaded = supplierAsLoaded(dmData->dbQXV2(), 5);
        r.email = "compras@acme.mx";
        if (*change)
            qvtest::otherTill(QString::fromLatin1(change));
        const QString left = mainValue("select name || '/' || coalesce(phone_1, '') from cat_provs where id = 5").toString();
        const SupplierOutcome o = saveSupplier(*dmData, r, loaded);
        EXPECT_EQ(o.ok, !*change) << qPrintable(o.message);
        EXPECT_EQ(mainValue("select coalesce(email, '') from cat_provs where id = 5").toString(),
                  *change ? QString() : QStringLiteral("compras@acme.mx"));
        if (*change) {
            EXPECT_EQ(o.message, qv::ChangedMeanwhileMessage);
            EXPECT_EQ(mainValue("select name || '/' || coalesce(phone_1, '') from cat_provs where id = 5").toString(), left);
        }
        EXPECT_EQ(lists(5), 2);
    }
}

// A refused list undoes the new supplier too, and the message is the database's.
TEST_F(Suppliers, RefusedListLeavesNoSupplierAndNoList)
{
    refuseWhen("PRICE_FORPROVEEDOR", "insert", "NEW.NAME = 'MALA'", "lista rechazada");
    const int providers = count("select count(*) from cat_provs");
    resetStaging(*dmData, 0);
    stageNewPrice(*dmData, {1, "buena", 10, 0, 0});
    stageNewPrice(*dmData, {2, "mala", 10, 0, 0});
    SupplierRow r;
    r.rfc = "NUE010101AAA";
    r.name = "nuevo";
    const SupplierOutcome o = saveSupplier(*dmData, r);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.message.contains("lista rechazada")) << qPrintable(o.message);
    EXPECT_EQ(count("select count(*) from cat_provs"), providers);
    EXPECT_EQ(count("select count(*) from price_forproveedor where name in ('BUENA', 'MALA')"), 0);
}

// A new supplier gets its key from the insert, and its lists follow it.
TEST_F(Suppliers, NewSupplierTakesItsListsWithIt)
{
    resetStaging(*dmData, 0);
    stageNewPrice(*dmData, {1, "lista", 25, 1, 0});
    SupplierRow r;
    r.rfc = "xyz010101aaa";
    r.name = "Nuevo";
    r.email = "Ventas@Nuevo.mx";
    const SupplierOutcome o = saveSupplier(*dmData, r);
    ASSERT_TRUE(o.ok) << qPrintable(o.message);
    EXPECT_EQ(lists(o.id), 1);
    EXPECT_EQ(mainValue("select rfc || ' ' || email from cat_provs where id = ?", {o.id}).toString(),
              "XYZ010101AAA Ventas@Nuevo.mx");
    EXPECT_EQ(supplierRefusal(SupplierRow{}), "El Registro Federal de Causantes es un dato requerido.");
    SupplierRow noName;
    noName.rfc = "X";
    EXPECT_EQ(supplierRefusal(noName), "El nombre del proveedor es un dato requerido.");
}

// The supplier and its lists go together; the system's supplier 0 and below never does,
// and a refused delete keeps both.
TEST_F(Suppliers, DeleteTakesTheListsInOneTransaction)
{
    EXPECT_FALSE(deleteSupplier(*dmData, 0).ok);
    refuseWhen("PRICE_FORPROVEEDOR", "delete", "OLD.ID = 51", "lista en uso");
    const SupplierOutcome refused = deleteSupplier(*dmData, 5);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(count("select count(*) from cat_provs where id = 5"), 1);
    EXPECT_EQ(lists(5), 2);
    execMain("update price_forproveedor set id_provedor = 6 where id = 51");
    ASSERT_TRUE(deleteSupplier(*dmData, 5).ok);
    EXPECT_EQ(count("select count(*) from cat_provs where id = 5"), 0);
    EXPECT_EQ(lists(5), 0);
}

} // namespace
