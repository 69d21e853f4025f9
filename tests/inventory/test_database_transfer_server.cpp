// Products and clients copied from another Firebird database (a second file on
// the server) into the terminal's main database.

#include "inventory_fixture.h"

#include "core/db/DbSetup.h"
#include "core/db/Query.h"
#include "inventory/transfer/DatabaseTransfer.h"

#include <QDir>
#include <QUuid>

using namespace qv::inventory;

namespace {

// Runs the product and client transfers between two real Firebird databases and checks what lands
// in the receiving one. The fixture creates a fresh source file for each test and opens it under
// the connection name origen; the base fixture supplies the receiving side through dmData. A test
// fills the source with at() and the receiver with main(), calls the transfer, then reads the
// receiver back. Matching rows carry different ids on the two sides, such as brand 5 and brand 50,
// so a link copied with its source id would show up as wrong.
class DatabaseTransferServer : public qvtest::EntryFixture {
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        const QString password = qvtest::serverPassword();
        // A fatal failure here ends SetUp and skips the test body, but GoogleTest still calls
        // TearDown, which therefore has to cope with a connection that was never added.
        ASSERT_FALSE(password.isEmpty()) << "the server's SYSDBA password file is not readable";
        // The random part of the name keeps a run from meeting the file of an earlier or a
        // parallel one.
        file = QDir(qvtest::serverFolder()).filePath(QStringLiteral("ORIGEN-%1.FDB").arg(QUuid::createUuid().toString(QUuid::Id128)));
        QString error;
        ASSERT_TRUE(qv::createMainDatabase(file, &error, {QStringLiteral("localhost"), QStringLiteral("SYSDBA"), password}))
            << qPrintable(error);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("origen"));
        db.setHostName(QStringLiteral("localhost"));
        db.setDatabaseName(file);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(password);
        // Connect options count only when the connection is opened, so the character set has to be
        // given before open().
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        ASSERT_TRUE(db.open());
    }
    void TearDown() override
    {
        {
            // The inner block destroys this handle before removeDatabase() runs; Qt warns that a
            // connection is still in use if a QSqlDatabase copy outlives it.
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("origen"), false);
            // The next test registers another file under the same name origen, so nothing held for
            // this connection may outlive it.
            qv::forgetColumnSizes(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("origen"));
        EntryFixture::TearDown();
    }
    // Looks the connection up by name at each call, because a handle kept as a member would still
    // be alive when TearDown removes the connection. The false stops the lookup from opening a
    // closed connection.
    static QSqlDatabase source() { return QSqlDatabase::database(QStringLiteral("origen"), false); }
    static void at(const QString &sql, const QVariantList &values = {}) { qvtest::exec(source(), sql, values); }
    // Gives the receiver's id for a code, or 0 when no row has it, since an empty result converts
    // to 0. The tests assert that the id is above 0 before they use it.
    int localId(const char *code)
    {
        return mainValue(QStringLiteral("select id from products where code = ?"), {QString::fromLatin1(code)}).toInt();
    }
    QString file;
};

} // namespace

// Codes with a trailing blank and brands differing in case and blanks meet
// their local rows; a kit arrives by its parts' codes; a local product the
// source lacks is offered, and deactivated when records name it.
TEST_F(DatabaseTransferServer, ProductsByCode)
{
    // Two blanks and lower case here against 'MARCA DOS' in the receiver: the names are equal only
    // once case and runs of blanks are ignored.
    at(QStringLiteral("insert into cat_brands (id, name) values (5, 'marca  dos')"));
    at(QStringLiteral("insert into cat_units (id, name) values (6006, 'CAJA DE 12')"));
    at(QStringLiteral("insert into products (id, code, desc_short, price_cost, inv_qty, id_brand, inv_min) values "
                      "(1, 'ABC ', 'TORNILLO', 12.5, 7, 5, 2.6)"));
    at(QStringLiteral("insert into products (id, code, desc_short, price_cost, id_brand, id_unit, f_is_kit, "
                      "b_price_venta_fijo) values (2, 'KIT-1', 'JUEGO', 30, 5, 6006, 1, 1)"));
    at(QStringLiteral("insert into products (id, code, desc_short) values (3, 'PIEZA', 'PIEZA')"));
    at(QStringLiteral("insert into products (id, code, desc_short) values (4, '', 'SIN CODIGO')"));
    // Kit 2 gets three parts: 2 of PIEZA, 1 of 'ABC ' and 5 of the product with an empty code. The
    // last has nothing to be matched by in the receiver.
    for (const auto &[row, part, qty] : {std::tuple{1, 3, 2.0}, std::tuple{2, 1, 1.0}, std::tuple{3, 4, 5.0}})
        at(QStringLiteral("insert into products_kits (id, id_prodmain, id_prod, qty) values (?, 2, ?, ?)"), {row, part, qty});
    at(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values "
                      "(2, 1, 'PUBLICO', 55.5, 1)"));

    main(QStringLiteral("insert into cat_brands (id, name) values (50, 'MARCA DOS')"));
    main(QStringLiteral("insert into products (id, code, desc_short, price_cost, inv_qty) values (300, 'ABC', 'VIEJO', 1, 1)"));
    main(QStringLiteral("insert into products (id, code, desc_short) values (301, 'SOLO-LOCAL', 'USADO')"));
    main(QStringLiteral("insert into products (id, code, desc_short) values (302, 'SOLO-2', 'LIBRE')"));
    // This output line names product 301, which is what later keeps it from being deleted; product
    // 302 has no such record.
    main(QStringLiteral("insert into depot_out (id, id_type) values (900, 1)"));
    main(QStringLiteral("insert into depot_out_items (id, id_out, id_product, qty) values (900, 900, 301, 1)"));
    // Counted after the local brand was inserted and before the transfer, so an equal count
    // afterwards means that the brand was matched, not added.
    const int brands = mainValue(QStringLiteral("select count(*) from cat_brands")).toInt();

    // 'ABC ' meets local row 300 and is updated, KIT-1 and PIEZA are created, and the row with an
    // empty code is neither: 1 updated, 2 created.
    const ProductTransfer run = transferProducts(*dmData, source(), false, false);
    EXPECT_TRUE(run.FBUpdatePrices);
    EXPECT_EQ(run.updated, 1);
    EXPECT_EQ(run.created, 2);
    EXPECT_EQ(mainValue(QStringLiteral("select desc_short from products where id = 300")).toString(), QStringLiteral("TORNILLO"));
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select inv_qty from products where id = 300")).toDouble(), 1)
        << "stock only with \"Actualizar existencias\"";
    // The source minimum of 2.6 arrives as the whole number 3.
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select inv_min from products where id = 300")).toDouble(), 3);
    const int kit = localId("KIT-1"), part = localId("PIEZA");
    ASSERT_GT(kit, 0);
    ASSERT_GT(part, 0);
    EXPECT_EQ(mainValue(QStringLiteral("select id_brand from products where id = ?"), {kit}).toInt(), 50);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from cat_brands")).toInt(), brands) << "no brand created";
    // The source unit 6006 is not carried over as an id; the new kit ends with unit 0.
    EXPECT_EQ(mainValue(QStringLiteral("select id_unit from products where id = ?"), {kit}).toInt(), 0);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from products_kits where id_prodmain = ?"), {kit}).toInt(), 2)
        << "the part without a code is left out";
    // Part ids are translated too: source part 1 must appear as local 300, and PIEZA under the id
    // it was just given.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from products_kits where id_prodmain = ? and id_prod = 300 "
                                       "and qty = 1"),
                        {kit})
                  .toInt(),
              1);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from products_kits where id_prodmain = ? and id_prod = ? "
                                       "and qty = 2"),
                        {kit, part})
                  .toInt(),
              1);
    EXPECT_EQ(mainValue(QStringLiteral("select price from products_prices where id_product = ?"), {kit}).toDouble(), 55.5);

    ASSERT_EQ(run.missing.size(), 2u);
    // SOLO-LOCAL comes first although SOLO-2 would sort before it by code, so the index checks
    // depend on the order in which the transfer lists the missing products.
    EXPECT_EQ(run.missing[0].code, QStringLiteral("SOLO-LOCAL"));
    EXPECT_TRUE(run.missing[0].marked);
    // Takes the list from the run above. Product 301 stays with b_activate 0 so that its output
    // line still has a product to point to; 302 disappears.
    const MissingRemoval removed = removeMissingProducts(*dmData, run.missing);
    EXPECT_EQ(removed.deleted, 1);
    EXPECT_EQ(removed.deactivated, 1);
    EXPECT_EQ(mainValue(QStringLiteral("select b_activate from products where id = 301")).toInt(), 0);
    EXPECT_FALSE(mainValue(QStringLiteral("select id from products where id = 302")).isValid());

    // "Only new" with everything present changes nothing.
    at(QStringLiteral("update products set desc_short = 'CAMBIADO'"));
    // Each source description now reads CAMBIADO, so any row written by this run would show up in
    // product 300, which must keep TORNILLO.
    const ProductTransfer again = transferProducts(*dmData, source(), true, true);
    EXPECT_FALSE(again.FBUpdatePrices);
    EXPECT_EQ(again.updated + again.created, 0);
    EXPECT_EQ(mainValue(QStringLiteral("select desc_short from products where id = 300")).toString(), QStringLiteral("TORNILLO"));
}

// Clients by RFC: none without one, none that differs only in case and blanks;
// places found or created within their parents; the credit limit in whole units.
TEST_F(DatabaseTransferServer, ClientsByRfc)
{
    // The chain 601, 602, 603 exists only in the source; the receiver knows the country as 640, so
    // the state has to be hung under 640 and not under 601.
    at(QStringLiteral("insert into cat_countries (id, name) values (601, 'Tierra Nueva')"));
    at(QStringLiteral("insert into cat_states (id, id_pais, name) values (602, 601, 'Jalisco Sur')"));
    at(QStringLiteral("insert into cat_cities (id, id_pais, id_state, name) values (603, 601, 602, 'Zapopan')"));
    at(QStringLiteral("insert into cat_clients (id, name, rfc) values (601, 'SIN RFC', '  ')"));
    // Without blanks and in upper case this is XAXX010101000, the RFC of local client 700, so it
    // must not be created again.
    at(QStringLiteral("insert into cat_clients (id, name, rfc) values (602, 'YA ESTA', 'xaxx 010101 000')"));
    at(QStringLiteral("insert into cat_clients (id, name, rfc, id_country, id_state, id_city, limit_credito, email) "
                      "values (603, 'NUEVO', 'GODE561231GR8', 601, 602, 603, 1500.40, 'a@b.mx')"));
    main(QStringLiteral("insert into cat_clients (id, name, rfc) values (700, 'LOCAL', 'XAXX010101000')"));
    main(QStringLiteral("insert into cat_countries (id, name) values (640, 'TIERRA  NUEVA')"));
    // The baseline includes client 700. Of the three source clients only NUEVO may be added, which
    // gives the baseline plus 1.
    const int clients = mainValue(QStringLiteral("select count(*) from cat_clients")).toInt();

    const ClientTransfer run = transferClients(*dmData, source());
    EXPECT_TRUE(run.error.isEmpty()) << qPrintable(run.error);
    EXPECT_EQ(run.created, 1);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from cat_clients")).toInt(), clients + 1);
    QSqlQuery c = qv::run(dmData->dbQXV2(), QStringLiteral("select limit_credito, id_country, id_state, id_city, email "
                                                           "from cat_clients where rfc = 'GODE561231GR8'"));
    ASSERT_TRUE(c.next());
    EXPECT_DOUBLE_EQ(c.value(0).toDouble(), 1500);
    const int country = c.value(1).toInt();
    EXPECT_EQ(country, 640) << "'Tierra Nueva' is the local 'TIERRA  NUEVA'";
    // The state is checked through its parent, since its own id in the receiver is not known
    // beforehand.
    EXPECT_EQ(mainValue(QStringLiteral("select id_pais from cat_states where id = ?"), {c.value(2)}).toInt(), country);
    EXPECT_EQ(mainValue(QStringLiteral("select name from cat_cities where id = ?"), {c.value(3)}).toString(),
              QStringLiteral("Zapopan"));
    EXPECT_EQ(c.value(4).toString(), QStringLiteral("a@b.mx"));
    // False covers two cases: an RFC that is only blanks, and one already held by a client, here
    // the one just transferred, written in another form.
    EXPECT_FALSE(validate_cliente(dmData->dbQXV2(), QStringLiteral(" ")));
    EXPECT_FALSE(validate_cliente(dmData->dbQXV2(), QStringLiteral("gode 561231 gr8")));
}
