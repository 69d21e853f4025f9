// The main window's lists without widgets: the product list's statements, delete
// and colours, the delete rules of clients, suppliers, vehicles and users, and the
// inventory output save, on real databases.

#include "TestDb.h"
#include "TestEnv.h"
#include "core/db/MemoryTable.h"
#include "core/modules/dm_data.h"
#include "inventory/outputs/OutputSave.h"
#include "main/lists/ProductList.h"
#include "main/lists/RecordLists.h"

using namespace qv::mainwin;

namespace {

// Runs the list, delete and inventory functions against a connected database, then judges them by
// querying the tables, the recorded messages and the audit table. The fixture connects before each
// test body, and its helpers insert the rows a case needs. Cloud behaviour is chosen per call
// through small callback objects, so a refusal or an unreachable cloud needs no network. Each test
// gets its own fixture object, so the count of cloud deletions starts at zero.
class Lists : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before the connection is made, and the helpers below need dmData
        // connected.
        CoreTest::SetUp();
        connectMain();
    }
    static void main(const QString &sql, const QVariantList &values = {})
    {
        // A fatal assertion leaves only this helper, so after a failed statement the calling test
        // carries on with the failure recorded.
        ASSERT_TRUE(dmData->executeScript({{sql, values}})) << qPrintable(sql) << qPrintable(dmData->lastScriptError());
    }
    static int count(const QString &sql, const QVariantList &values = {})
    {
        // A value that does not convert to a number reads as 0, so an expected 0 alone does not
        // prove that a row exists.
        return qvtest::mainValue(sql, values).toInt();
    }
    static double stock(int id) { return qvtest::mainValue("select inv_qty from products where id = ?", {id}).toDouble(); }
    // Code and barcode are derived from the id, 9001 giving C9001 and B9001, so distinct ids keep
    // them distinct. Every product starts active; the tests change other columns afterwards with
    // an update.
    static void product(int id, const QString &desc, double qty, int kit = 0, int isVirtual = 0, int online = 0,
                        int send = 0)
    {
        main("insert into products (id, code, barcode, desc_short, inv_qty, f_is_kit, f_virtual, b_activate, b_online, "
             "b_sendonline) values (?, ?, ?, ?, ?, ?, ?, 1, ?, ?)",
             {id, QStringLiteral("C%1").arg(id), QStringLiteral("B%1").arg(id), desc, qty, kit, isVirtual, online, send});
    }
    // The quantity is how many of the part go into one kit, so an output multiplies it by the
    // number of kits.
    static void kitPart(int kit, int part, double qty)
    {
        main("insert into products_kits (id_prodmain, id_prod, qty, ntipo) values (?, ?, ?, 0)", {kit, part, qty});
    }
    // A cloud that is reachable or not and acknowledges deletions or not, counting them.
    ProductCloud cloud(bool on, bool reachable, bool acknowledges)
    {
        ProductCloud c;
        c.moduleOn = on;
        c.reachable = [reachable] { return reachable; };
        // Counts before answering, so a refused request is counted too. The callback holds the
        // fixture's address and must not outlive the test.
        c.deleteProduct = [this, acknowledges](int) {
            ++cloudDeletes;
            return acknowledges;
        };
        return c;
    }
    int cloudDeletes = 0;
};

} // namespace

// The search binds its text: an apostrophe is a character like any other, and the
// text is found in the description, barcode or code in any case.
TEST_F(Lists, ProductSearchBindsItsText)
{
    product(9001, QStringLiteral("Llave D'Alba"), 3);
    product(9002, QStringLiteral("Tubo"), 1);
    // The doubled quote is SQL's escape, so the stored barcode is xd'al9. This product can match
    // by its barcode alone, while 9001 matches by its description.
    main("update products set barcode = 'xd''al9' where id = 9002");
    // The search text must lose its outer spaces: neither product holds d'al followed by a space,
    // so an untrimmed search would find nothing.
    ProductListQuery::search(true, QStringLiteral("  d'al ")).open(*dmData);
    QList<int> ids;
    for (int r = 0; r < dmData->sqlProdView.rowCount(); ++r)
        ids << dmData->sqlProdView.value(r, QStringLiteral("ID")).toInt();
    // The comparison depends on order, so 9001 has to be listed before 9002.
    EXPECT_EQ(ids, (QList<int>{9001, 9002}));
    ProductListQuery::search(false, QStringLiteral("d'al")).open(*dmData);
    EXPECT_EQ(dmData->sqlProdView.rowCount(), 0) << "the inactive list holds neither";
}

// "Virtualizar " marks a published product to be sent again; an unpublished one only
// changes F_VIRTUAL; the mode button's script activates or deactivates.
TEST_F(Lists, VirtualAndStatusStatementsFollowTheUploadState)
{
    struct Case {
        int online, send, expectedSend;
    };
    // Only a published product with a non-zero send state ends at 2: {1, 1} becomes 2 and {1, 2}
    // stays 2, while {1, 0} stays 0. The two unpublished cases keep the state they had.
    const Case cases[] = {{1, 0, 0}, {1, 1, 2}, {1, 2, 2}, {0, 1, 1}, {0, 0, 0}};
    QList<ProductRow> rows;
    // The id is raised before each use, so the five cases take 9101 to 9105; it is reset before
    // the checking loop to pair each case with its row again.
    int id = 9100;
    for (const Case &c : cases) {
        product(++id, QStringLiteral("P%1").arg(id), 0, 0, 0, c.online, c.send);
        rows << ProductRow{id, c.online, c.send, {}};
    }
    ASSERT_TRUE(dmData->executeScript(virtualScript(rows, 1)));
    id = 9100;
    for (const Case &c : cases) {
        ++id;
        EXPECT_EQ(count("select f_virtual from products where id = ?", {id}), 1);
        EXPECT_EQ(count("select b_sendonline from products where id = ?", {id}), c.expectedSend) << id;
    }
    // The argument is the current state rather than the new one: 1 writes b_activate = 0, and 0
    // writes 1. Both rows are deactivated here, then the first alone is activated again.
    ASSERT_TRUE(dmData->executeScript(statusScript(rows.mid(0, 2), 1)));
    EXPECT_EQ(count("select count(*) from products where id in (9101, 9102) and b_activate = 0"), 2);
    ASSERT_TRUE(dmData->executeScript(statusScript(rows.mid(0, 1), 0)));
    EXPECT_EQ(count("select b_activate from products where id = 9101"), 1);
}

// The bulk editor changes only the ticked fields, the SAT key trimmed and bound.
TEST_F(Lists, BulkEditWritesOnlyTickedFields)
{
    product(9201, QStringLiteral("A"), 0);
    // Tax and brand get known values so that the test can tell a field left alone from one
    // overwritten: the brand goes from 1 to 7 while the tax must still be 3.
    main("update products set id_tax = 3, id_brand = 1 where id = 9201");
    BulkEdit edit;
    EXPECT_TRUE(edit.empty());
    edit.brand = 7;
    // The outer spaces go but the apostrophe stays, and since the value is bound it needs no
    // escaping.
    edit.claveSat = QStringLiteral(" 01010101' ");
    edit.customPrices = 1;
    const qv::SqlStatement st = bulkEditStatement(edit, 9201);
    // The whole text is compared, so column order and spacing count as well. The three set fields
    // take the first three placeholders and the product id the last; the tax column is absent
    // because it was not set.
    EXPECT_EQ(st.sql, QStringLiteral("update products set ID_BRAND = ?, CLV_PRODUCTOSAT = ?, F_CUSTOM_PRICES = ? "
                                     "where id = ?"));
    ASSERT_TRUE(dmData->executeScript({st}));
    EXPECT_EQ(count("select id_brand from products where id = 9201"), 7);
    EXPECT_EQ(count("select id_tax from products where id = 9201"), 3);
    EXPECT_EQ(qvtest::mainValue("select clv_productosat from products where id = 9201").toString(),
              QStringLiteral("01010101'"));
}

// The delete: a kit part is refused; a published product needs the cloud's
// acknowledgement when the cloud answers, goes on when it cannot be reached; the
// six statements commit together and only then are the audit row and message made.
TEST_F(Lists, ProductDeleteRules)
{
    product(9301, QStringLiteral("Kit"), 0, 1);
    product(9302, QStringLiteral("Parte"), 5);
    product(9303, QStringLiteral("Publicado"), 1, 0, 0, 1, 1);
    kitPart(9301, 9302, 2);
    main("insert into products_prices (id_product, price_name, price, is_main) values (9303, 'P', 10, 1)");
    const auto audits = [] { return count("select count(*) from bitacora where use_tipo = 13"); };

    // The cloud module is off and the row is unpublished, so the refusal can come only from 9302
    // being a part of kit 9301.
    EXPECT_EQ(deleteProducts(*dmData, {{9302, 0, 0, QStringLiteral("Parte")}}, cloud(false, true, true)), 0);
    EXPECT_EQ(count("select count(*) from products where id = 9302"), 1);
    EXPECT_EQ(messages->asked.back().type, mtError);

    messages->asked.clear();
    const ProductRow published{9303, 1, 1, QStringLiteral("Publicado")};
    // The cloud answers but does not acknowledge, so the local row must stay; deleting it would
    // leave the product published with no local record.
    EXPECT_EQ(deleteProducts(*dmData, {published}, cloud(true, true, false)), 0);
    EXPECT_TRUE(messages->saw(QStringLiteral("El producto en línea no pudo ser eliminado.")));
    EXPECT_EQ(count("select count(*) from products where id = 9303"), 1);
    EXPECT_EQ(cloudDeletes, 1);

    main("create exception E_NO_DELETE 'borrado bloqueado'");
    // Makes the database itself reject the deletion of 9303, so the script fails after the cloud
    // rules have let the product through.
    main("create trigger T_NO_DELETE for products before delete as begin "
         "if (old.id = 9303) then exception E_NO_DELETE; end");
    messages->asked.clear();
    EXPECT_EQ(deleteProducts(*dmData, {published}, cloud(true, false, false)), 0);
    EXPECT_EQ(cloudDeletes, 1) << "an unreachable cloud is not asked";
    EXPECT_FALSE(messages->saw(QStringLiteral("El producto fue eliminado de la base de datos.")));
    // The price row must survive along with its product; if it were gone, part of a failed delete
    // would have been kept.
    EXPECT_EQ(count("select count(*) from products_prices where id_product = 9303"), 1) << "one transaction";
    EXPECT_EQ(audits(), 0);

    main("drop trigger T_NO_DELETE");
    messages->asked.clear();
    // The same call as before, now without the trigger, so the success shows that the unreachable
    // cloud was not what stopped it.
    EXPECT_EQ(deleteProducts(*dmData, {published}, cloud(true, false, false)), 1);
    EXPECT_TRUE(messages->saw(QStringLiteral("El producto fue eliminado de la base de datos.")));
    EXPECT_EQ(count("select count(*) from products_prices where id_product = 9303"), 0);
    // Reads a single value without naming the product, which works because no such audit row
    // existed before this one successful delete.
    EXPECT_EQ(qvtest::mainValue("select motivo from bitacora where use_tipo = 13").toString(),
              QStringLiteral("Se eliminó el producto : [Publicado] del catalogo"));
}

// Several rows: with the cloud module on and no cloud nothing goes; a refused row is
// skipped while the others go.
TEST_F(Lists, SeveralProductsDeleteSkipsRefusedRows)
{
    product(9401, QStringLiteral("A"), 0, 0, 0, 1, 2);
    product(9402, QStringLiteral("B"), 0);
    const QList<ProductRow> rows{{9401, 1, 2, QStringLiteral("A")}, {9402, 0, 0, QStringLiteral("B")}};
    // Unlike the delete of a single published product, which goes ahead locally when the cloud is
    // unreachable, a selection of several is refused whole, including the unpublished 9402.
    EXPECT_EQ(deleteProducts(*dmData, rows, cloud(true, false, true)), 0);
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("Los productos no pueden eliminarse")));
    // Now the cloud answers but refuses: 9401 stays and 9402 goes, so the result is 1 and one of
    // the two rows remains.
    EXPECT_EQ(deleteProducts(*dmData, rows, cloud(true, true, false)), 1);
    EXPECT_EQ(count("select count(*) from products where id in (9401, 9402)"), 1);
    // The count covers both calls: the first stopped before asking, and the second asked for 9401
    // alone.
    EXPECT_EQ(cloudDeletes, 1) << "only the published row asks the cloud";
}

// Row colours by the next lot expiry, from yesterday to four days on.
TEST_F(Lists, ExpiryColoursByDays)
{
    // A fixed date passed in as today keeps the result independent of the day the test runs.
    const QDate today(2026, 12, 16);
    struct Case {
        int days;
        QColor background, text;
    };
    // The bands are past, 0 to 1 day, 2 to 3 days, and 4. Both ends of each middle band are listed
    // so that a boundary moved by one day fails; 18 December, two days on, is the first yellow
    // one.
    const Case cases[] = {{-1, QColor(204, 0, 0), Qt::white},   {0, QColor(241, 127, 99), Qt::white},
                          {1, QColor(241, 127, 99), Qt::white}, {2, QColor(245, 222, 15), Qt::black},
                          {3, QColor(245, 222, 15), Qt::black}, {4, QColor(0, 179, 89), Qt::white}};
    for (const Case &c : cases) {
        const auto colours = expiryColours(today.addDays(c.days), today);
        // Stops here when there is no colour pair, because the next lines dereference it.
        ASSERT_TRUE(colours) << c.days;
        EXPECT_EQ(colours->background, c.background) << c.days;
        EXPECT_EQ(colours->text, c.text) << c.days;
    }
    // A null date, meaning no expiry, gives no colours at all rather than a default pair.
    EXPECT_FALSE(expiryColours(QVariant(), today));
}

// Clients: the system's own and a used one stay; a published one needs the cloud.
TEST_F(Lists, ClientDeleteRules)
{
    const auto client = [](const char *name, int main, int online) {
        return qv::insertReturning(dmData->dbQXV2(),
                                   QStringLiteral("insert into cat_clients (name, b_main, b_online) values (?, ?, ?)"),
                                   {QString::fromLatin1(name), main, online}, QStringLiteral("ID"))
            .toInt();
    };
    // One client per rule: the main one, one that gets a document below, one published, and one
    // with nothing against it.
    const int own = client("PUBLICO", 1, 0), used = client("USADO", 0, 0), online = client("EN LINEA", 0, 2),
              plain = client("SIMPLE", 0, 0);
    main("insert into documents (id_client, doc_date) values (?, current_date)", {used});
    int asked = 0;
    // The comma expression counts the request and then refuses it. The counter is captured by
    // reference, so it has to outlive this object.
    ClientCloud refusing{true, [&asked](int) { return ++asked, false; }};
    EXPECT_FALSE(deleteClient(*dmData, own, refusing));
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("El cliente seleccionado no puede ser eliminado")));
    EXPECT_FALSE(deleteClient(*dmData, used, refusing));
    EXPECT_EQ(messages->last(), QStringLiteral("El cliente no puede ser eliminado por que tiene acciones asociadas."));
    EXPECT_FALSE(deleteClient(*dmData, online, refusing));
    EXPECT_EQ(messages->last(), QStringLiteral("El cliente en línea no pudo ser eliminado."));
    // With the module off the published client goes without being asked about, so the callback can
    // be left empty.
    EXPECT_TRUE(deleteClient(*dmData, online, ClientCloud{false, {}}));
    EXPECT_TRUE(deleteClient(*dmData, plain, refusing));
    // Of the five calls only the published client with the module on reaches the cloud; the main
    // and used clients are refused earlier, and the plain one does not need it.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(count("select count(*) from cat_clients where id in (?, ?)", {online, plain}), 0);
    // One audit row for each of the two successful deletes; the three refusals leave none.
    EXPECT_EQ(count("select count(*) from bitacora where use_tipo = 16"), 2);
    EXPECT_EQ(messages->last(), QStringLiteral("El cliente fue eliminado de la base de datos."));
}

// Users: the logged one and the last administrator stay; vehicles named by a
// document stay; a supplier goes with its price lists.
TEST_F(Lists, UserVehicleAndSupplierDeleteRules)
{
    const auto employee = [](const char *name, int uprivs) {
        return qv::insertReturning(dmData->dbQXV2(),
                                   QStringLiteral("insert into cat_employees (name, username, uprivs) values (?, ?, ?)"),
                                   {QString::fromLatin1(name), QString::fromLatin1(name).toLower(), uprivs},
                                   QStringLiteral("ID"))
            .toInt();
    };
    // The login comes first because the delete rule compares the given id with the logged user's.
    // Both this user and the next are administrators.
    dmData->SetLoginData(employee("YO", 1), 1);
    const int other = qv::insertReturning(dmData->dbQXV2(),
                                          QStringLiteral("insert into cat_employees (name, username, uprivs) values "
                                                         "('OTRO', 'otro', 1) "),
                                          {}, QStringLiteral("ID"))
                          .toInt();
    EXPECT_FALSE(deleteUser(*dmData, dmData->FIdUser));
    EXPECT_TRUE(deleteUser(*dmData, other)) << "another administrator remains";
    // Takes the administrator right from the logged user, so the one inserted next is the last
    // administrator. It is also not the logged user, so the refusal comes from the other rule.
    main("update cat_employees set uprivs = 0 where id = ?", {dmData->FIdUser});
    const int admin = qv::insertReturning(dmData->dbQXV2(),
                                          QStringLiteral("insert into cat_employees (name, username, uprivs) values "
                                                         "('JEFE', 'jefe', 1)"),
                                          {}, QStringLiteral("ID"))
                          .toInt();
    EXPECT_FALSE(deleteUser(*dmData, admin));
    EXPECT_EQ(messages->last(), QStringLiteral("No puede eliminar al último usuario administrador."));
    // Counts the one successful user delete; the two refused ones add nothing.
    EXPECT_EQ(count("select count(*) from bitacora where use_tipo = 21"), 1);

    const auto vehicle = [] {
        return qv::insertReturning(dmData->dbQXV2(), QStringLiteral("insert into vehiculos (placa) values ('ABC')"), {},
                                   QStringLiteral("ID"))
            .toInt();
    };
    const int usedVehicle = vehicle(), freeVehicle = vehicle();
    main("insert into documents (id_vehiculo, doc_date) values (?, current_date)", {usedVehicle});
    EXPECT_FALSE(deleteVehicle(*dmData, usedVehicle));
    EXPECT_EQ(messages->last(), QStringLiteral("No se puede eliminar por que tiene registros relacionados."));
    EXPECT_TRUE(deleteVehicle(*dmData, freeVehicle));
    // Counts the whole table, so it relies on no vehicles being there beforehand: two inserted,
    // one deleted, one left.
    EXPECT_EQ(count("select count(*) from vehiculos"), 1);

    const int supplier = qv::insertReturning(dmData->dbQXV2(),
                                             QStringLiteral("insert into cat_provs (name) values ('PROV')"), {},
                                             QStringLiteral("ID"))
                             .toInt();
    // Gives the supplier a dependent row, so the check below shows that the price list was removed
    // together with it.
    main("insert into price_forproveedor (id_provedor, name) values (?, 'L1')", {supplier});
    EXPECT_TRUE(deleteSupplierRecord(*dmData, supplier));
    EXPECT_EQ(count("select count(*) from price_forproveedor where id_provedor = ?", {supplier}), 0);

    qv::MemoryTable users;
    ASSERT_TRUE(loadRecordList(*dmData, RecordList::Users, users));
    // The same table object is loaded again for each list; only the success of the load is
    // checked, not its rows.
    for (RecordList list : {RecordList::Clients, RecordList::Suppliers, RecordList::Vehicles})
        EXPECT_TRUE(loadRecordList(*dmData, list, users));
}

// An output of 3 kits of 2 A and 1 B lowers A by 6 and B by 3, the kit and a virtual
// part untouched; a lot line empties and removes its lot; a size line lowers its size.
TEST_F(Lists, OutputSaveMovesStockInOneTransaction)
{
    product(9501, QStringLiteral("Kit"), 10, 1);
    product(9502, QStringLiteral("A"), 20, 0, 0, 1, 1);
    product(9503, QStringLiteral("B"), 20);
    product(9504, QStringLiteral("V"), 0, 0, 1);
    product(9505, QStringLiteral("Con lote"), 4);
    kitPart(9501, 9502, 2);
    kitPart(9501, 9503, 1);
    kitPart(9501, 9504, 1);
    // The lot holds exactly the 2 units the second line takes out, so it reaches zero and its row
    // must disappear.
    const int lot = qv::insertReturning(dmData->dbQXV2(),
                                        QStringLiteral("insert into products_lote (id_producto, qty) values (9505, 2)"),
                                        {}, QStringLiteral("ID"))
                        .toInt();
    const int size = qv::insertReturning(dmData->dbQXV2(),
                                         QStringLiteral("insert into products_tallascolores (id_producto, existencia) "
                                                        "values (9503, 5)"),
                                         {}, QStringLiteral("ID"))
                         .toInt();
    // Three kinds of line: a kit taken through its parts, a product from a lot, and a product by
    // size. The third uses 9503, which is also a part of the kit, so both lines lower the same
    // stock.
    std::vector<qv::inventory::OutputLine> lines(3);
    lines[0].idProd = 9501;
    lines[0].qty = 3;
    lines[0].isKit = 1;
    lines[0].descShort = QStringLiteral("Kit");
    lines[1].idProd = 9505;
    lines[1].qty = 2;
    lines[1].idLote = lot;
    lines[1].descShort = QStringLiteral("Con lote");
    lines[2].idProd = 9503;
    lines[2].qty = 1.5;
    lines[2].bTalla = 1;
    lines[2].idTalla = size;
    lines[2].descShort = QStringLiteral("B");
    qv::inventory::OutputHeader h;
    h.type = 1;
    h.date = QDate::currentDate();
    h.idUser = dmData->FIdUser;
    // Asks for a transfer to branch 4, but the save is called with false as its last argument, so
    // neither value may be stored.
    h.transaction = true;
    h.branchDest = 4;

    // A trigger failing the third line leaves no output and the stock intact.
    main("create exception E_NO_OUT 'linea rechazada'");
    main("create trigger T_NO_OUT for depot_out_items before insert as begin "
         "if (new.id_product = 9503) then exception E_NO_OUT; end");
    qv::inventory::OutputResult r = qv::inventory::saveOutput(*dmData, h, lines, false);
    EXPECT_EQ(r.id, 0);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(count("select count(*) from depot_out"), 0);
    // Without a rollback this would read 14, since the kit line comes before the rejected one.
    EXPECT_EQ(stock(9502), 20);
    EXPECT_EQ(count("select count(*) from products_lote where id = ?", {lot}), 1);
    main("drop trigger T_NO_OUT");

    // The same header and lines are saved again once the trigger is gone, so the trigger is the
    // only difference between failure and success.
    r = qv::inventory::saveOutput(*dmData, h, lines, false);
    ASSERT_GT(r.id, 0) << qPrintable(r.error);
    EXPECT_EQ(stock(9501), 10);
    // Three kits with two of this part each: 20 - 3 × 2 = 14.
    EXPECT_EQ(stock(9502), 14);
    // The kit line takes 3 × 1 and the size line another 1.5, leaving 15.5.
    EXPECT_EQ(stock(9503), 20 - 3 - 1.5);
    EXPECT_EQ(stock(9504), 0);
    EXPECT_EQ(stock(9505), 2);
    // The stock change moves a published product from send state 1 to 2, marking it to be sent
    // again.
    EXPECT_EQ(count("select b_sendonline from products where id = 9502"), 2);
    EXPECT_EQ(count("select count(*) from products_lote where id = ?", {lot}), 0);
    // Only the size line touches this row, 5 - 1.5 = 3.5; the kit's 3 units of the same product
    // leave it alone.
    EXPECT_EQ(qvtest::mainValue("select existencia from products_tallascolores where id = ?", {size}).toDouble(), 3.5);
    // The kit is stored as one line and not broken into its parts, so three lines in give three
    // items out.
    EXPECT_EQ(count("select count(*) from depot_out_items where id_out = ?", {r.id}), 3);
    EXPECT_EQ(count("select b_lote from depot_out_items where id_out = ? and id_product = 9505", {r.id}), 1);
    EXPECT_EQ(count("select items_count from depot_out where id = ?", {r.id}), 3);
    // Adding the two columns checks both at once: the requested flag 1 or branch 4 would make the
    // sum non-zero.
    EXPECT_EQ(count("select b_transaction + id_suc_destino from depot_out where id = ?", {r.id}), 0)
        << "no transfer without the cloud module";
    // The audit notes hold one line per output line, in order: quantity, two spaces, description.
    // Whole quantities are written without decimals.
    EXPECT_EQ(qvtest::mainValue("select notas_ from bitacora where use_tipo = 24").toString(),
              QStringLiteral("3  Kit\n2  Con lote\n1.5  B"));
}

// The price panel adds the product's tax to the cent, unless sale prices include it.
TEST_F(Lists, PricePanelAddsTaxUnlessIncluded)
{
    main("insert into cat_taxes (id, name, perc) values (9990, 'IVA', 16)");
    product(9991, QStringLiteral("Con IVA"), 1);
    main("update products set id_tax = 9990 where id = 9991");
    main("insert into products_prices (id_product, price_name, price, is_main) values (9991, 'Público', 10.125, 1)");
    // The price of 10.125 makes both cases round at half a cent: with 16 percent added it is
    // 11.745, which becomes 11.75, and with tax included it stays 10.125 and becomes 10.13.
    for (auto [included, expected] : {std::pair{0, 11.75}, std::pair{1, 10.13}}) {
        // The setting is changed in the database before the query is built and run, so each pass
        // sees its own value.
        main("update config set tax_included = ?", {included});
        const qv::SqlStatement st = priceListQuery();
        QSqlQuery q = qv::run(dmData->dbQXV2(), st.sql, {9991});
        ASSERT_TRUE(q.next());
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), expected) << included;
    }
}
