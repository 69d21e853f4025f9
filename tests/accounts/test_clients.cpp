// The client table as the editor and the administrator keep it: the RFC and
// name checks, the default client, the delete refusals, the one-transaction
// write with its QR image and audit row, the bound search and the agreed products.

#include "OtherTill.h"
#include "TestDb.h"
#include "test_working_copy_fixture.h"
#include "accounts/clients/AgreedProducts.h"
#include "accounts/clients/Clients.h"
#include "core/modules/dm_data.h"

#include <QImage>
#include <climits>
#include <zint.h>

using namespace qv::acct;

namespace {

class Clients : public qvtest::SaleFixture {
protected:
    int addClient(const QString &name, const QString &rfc = {}, int id = 0)
    {
        if (id == 0)
            id = 100 + qvtest::mainValue(QStringLiteral("select count(*) from cat_clients")).toInt();
        main(QStringLiteral("insert into cat_clients (id, name, rfc, b_main) values (?, ?, ?, 0)"), {id, name, rfc});
        return id;
    }
    ClientRecord record(const QString &name, const QString &rfc = {})
    {
        ClientRecord r;
        r.name = name;
        r.rfc = rfc;
        r.noExt = r.noInt = QStringLiteral("0");
        return r;
    }
    int defaults() { return mainValue(QStringLiteral("select count(*) from cat_clients where b_main = 1")).toInt(); }
};

// The RFC and name checks as a table: blanks and case never make a duplicate
// look new, the own row is left out when editing, an empty RFC is never compared.
TEST_F(Clients, RfcAndNameChecks)
{
    // Client 1 of every new database is "PUBLICO EN GENERAL" with XAXX010101000.
    const int ana = addClient(QStringLiteral("Ana Pérez"), QStringLiteral("GOMA800101AB1"));
    struct Case {
        const char *name, *rfc;
        int repeatedAllowed;
        bool editingAna;
        ClientRefusal::Field field;
    } cases[] = {
        {"Otro", "xaxx 010101000", 0, false, ClientRefusal::Rfc},
        {"Otro", " XAXX010101000 ", 0, false, ClientRefusal::Rfc},
        {"Otro", "xaxx 010101000", 1, false, ClientRefusal::None},
        {"Ana Pérez", "goma 800101ab1", 0, true, ClientRefusal::None},
        {"Ana Pérez", "xaxx010101000", 0, true, ClientRefusal::Rfc},
        {"Otro", "", 0, false, ClientRefusal::None},
        {"  ana  pérez ", "", 1, false, ClientRefusal::Name},
        {"ANAPÉREZ", "", 0, false, ClientRefusal::Name},
        {"   ", "", 0, false, ClientRefusal::Name},
    };
    for (const Case &c : cases) {
        setConfig(QStringLiteral("RFC_REPETIDOS_CLIENTES"), c.repeatedAllowed);
        ClientRecord r = record(QString::fromUtf8(c.name), QString::fromUtf8(c.rfc));
        if (c.editingAna)
            r.id = ana;
        EXPECT_EQ(checkClient(dmData->dbQXV2(), r, c.editingAna).field, c.field) << c.name << " / " << c.rfc;
    }
    setConfig(QStringLiteral("RFC_REPETIDOS_CLIENTES"), 0);
    EXPECT_EQ(checkClient(dmData->dbQXV2(), record(QString(), QString()), false).message,
              QStringLiteral("El nombre del cliente es un dato requerido."));
    EXPECT_EQ(checkClient(dmData->dbQXV2(), record(QStringLiteral("ana pérez")), false).message,
              QStringLiteral("El nombre ya se encuentra en la base de datos."));
    EXPECT_EQ(checkClient(dmData->dbQXV2(), record(QStringLiteral("X"), QStringLiteral("xaxx010101000")), false).message,
              QStringLiteral("El Registro Federal de causantes esta asignado a otro cliente."));
}

// A new client takes its key from its own insert, writes its audit row 17 and,
// made the default, is the only default; an edit writes 18 and marks it changed.
TEST_F(Clients, SaveIsOneTransactionWithTheDefaultSwitch)
{
    ASSERT_EQ(defaults(), 1);
    ClientRecord r = record(QStringLiteral("Nuevo Cliente"));
    r.bMain = 1;
    r.limitCredito = qv::Currency::fromString(u"1234.56").value();
    const ClientSave made = saveClient(*dmData, r, false, QDate(2026, 12, 16));
    ASSERT_TRUE(made.ok) << qPrintable(made.error);
    EXPECT_EQ(mainValue(QStringLiteral("select max(id) from cat_clients")).toInt(), made.id);
    EXPECT_EQ(defaults(), 1);
    EXPECT_EQ(mainValue(QStringLiteral("select b_main from cat_clients where id = ?"), {made.id}).toInt(), 1);
    EXPECT_EQ(mainValue(QStringLiteral("select b_online from cat_clients where id = ?"), {made.id}).toInt(), 0);
    EXPECT_EQ(mainValue(QStringLiteral("select date_captura from cat_clients where id = ?"), {made.id}).toDate(),
              QDate(2026, 12, 16));
    EXPECT_EQ(qv::Currency::fromVariant(
                  mainValue(QStringLiteral("select limit_credito from cat_clients where id = ?"), {made.id})),
              r.limitCredito);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from bitacora where use_tipo = 17 and motivo = ?"),
                        {QStringLiteral("SE AGREGO AL CLIENTE : Nuevo Cliente")})
                  .toInt(),
              1);

    ClientRecord edited = loadClient(dmData->dbQXV2(), made.id);
    edited.name = QStringLiteral("Nuevo Cliente Dos");
    edited.bRetIsr = 0;
    edited.idRetIsr = 7; // ignored without the flag
    const ClientSave again = saveClient(*dmData, edited, true, QDate(2026, 12, 17));
    ASSERT_TRUE(again.ok) << qPrintable(again.error);
    EXPECT_EQ(again.id, made.id);
    EXPECT_EQ(mainValue(QStringLiteral("select b_online from cat_clients where id = ?"), {made.id}).toInt(), 2);
    EXPECT_EQ(mainValue(QStringLiteral("select id_retisr from cat_clients where id = ?"), {made.id}).toInt(), 0);
    EXPECT_EQ(mainValue(QStringLiteral("select date_captura from cat_clients where id = ?"), {made.id}).toDate(),
              QDate(2026, 12, 16));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from bitacora where use_tipo = 18")).toInt(), 1);
}

// An edit writes back only the client it loaded: another till's change of a
// column the editor writes (its credit limit, its name) refuses it and stands;
// its last purchase date or its upload mark, which the editor does not write, do not.
TEST_F(Clients, EditRefusedWhenAnotherTillChangedTheClient)
{
    struct Case {
        const char *name;
        const char *change;
        bool saved;
    } cases[] = {
        {"nothing", "", true},
        {"its last purchase", "update cat_clients set date_lastcompra = '2026-12-01' where id = ?", true},
        {"uploaded", "update cat_clients set b_online = 1 where id = ?", true},
        {"its credit limit", "update cat_clients set limit_credito = 900 where id = ?", false},
        {"its name", "update cat_clients set name = 'Otra Ana' where id = ?", false},
    };
    int id = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        main(QStringLiteral("insert into cat_clients (id, name, b_main, limit_credito) values (?, 'Ana', 0, 100)"), {++id});
        ClientRecord r = loadClient(dmData->dbQXV2(), id);
        const qv::ReadCheck::Columns loaded = clientAsLoaded(dmData->dbQXV2(), id);
        r.phone1 = QStringLiteral("5551234");
        if (*c.change)
            qvtest::otherTill(QString::fromLatin1(c.change), {id});
        const QString before = mainValue(QStringLiteral("select name || '/' || limit_credito from cat_clients where id = ?"),
                                         {id}).toString();
        const ClientSave s = saveClient(*dmData, r, true, QDate::currentDate(), loaded);
        EXPECT_EQ(s.ok, c.saved) << qPrintable(s.error);
        EXPECT_EQ(s.changedMeanwhile, !c.saved);
        EXPECT_EQ(mainValue(QStringLiteral("select coalesce(phone_1, '') from cat_clients where id = ?"), {id}).toString(),
                  c.saved ? QStringLiteral("5551234") : QString());
        if (!c.saved)
            EXPECT_EQ(mainValue(QStringLiteral("select name || '/' || limit_credito from cat_clients where id = ?"),
                                {id}).toString(), before);
    }
}

// A text too long for its column fails the whole write: no row, no audit row.
TEST_F(Clients, FailedSaveLeavesNothing)
{
    const int before = mainValue(QStringLiteral("select count(*) from cat_clients")).toInt();
    ClientRecord r = record(QStringLiteral("Largo"));
    r.rfc = QString(16, QLatin1Char('X'));
    r.bMain = 1;
    const ClientSave s = saveClient(*dmData, r, false, QDate::currentDate());
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.error.isEmpty());
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from cat_clients")).toInt(), before);
    EXPECT_EQ(defaults(), 1);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from bitacora where use_tipo = 17")).toInt(), 0);
}

// Client 25 "  Ana  ": FOTO_QR is the QR symbol of "25|Ana", four white modules
// around it, one pixel per module.
TEST_F(Clients, QrImageOfIdAndTrimmedName)
{
    main(QStringLiteral("insert into cat_clients (id, name, b_main) values (25, 'temporal', 0)"));
    ClientRecord r = loadClient(dmData->dbQXV2(), 25);
    r.name = QStringLiteral("  Ana  ");
    ASSERT_TRUE(saveClient(*dmData, r, true, QDate::currentDate()).ok);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(
        mainValue(QStringLiteral("select foto_qr from cat_clients where id = 25")).toByteArray(), "BMP"));

    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    ASSERT_LT(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>("25|Ana"), 6), ZINT_ERROR);
    ASSERT_EQ(stored.width(), symbol->width + 8);
    ASSERT_EQ(stored.height(), symbol->rows + 8);
    int wrong = 0;
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
            const int mx = x - 4, my = y - 4;
            const bool inside = mx >= 0 && my >= 0 && mx < symbol->width && my < symbol->rows;
            const bool black = inside && ((symbol->encoded_data[my][mx >> 3] >> (mx & 7)) & 1);
            if ((qGray(stored.pixel(x, y)) < 128) != black)
                ++wrong;
        }
    ZBarcode_Delete(symbol);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(clientQrText(25, QStringLiteral("  Ana  ")), QStringLiteral("25|Ana"));
}

// The default client and a client named by a document stay; another goes.
TEST_F(Clients, DeleteRefusals)
{
    const int main1 = defaultClientId(dmData->dbQXV2());
    EXPECT_TRUE(deleteRefusal(dmData->dbQXV2(), main1).startsWith(QStringLiteral("El cliente seleccionado no puede")));
    const int used = addClient(QStringLiteral("Con nota"));
    main(QStringLiteral("insert into documents (id, id_client) values (900, ?)"), {used});
    EXPECT_EQ(deleteRefusal(dmData->dbQXV2(), used),
              QStringLiteral("El cliente no puede ser eliminado por que tiene acciones asociadas."));
    const int free = addClient(QStringLiteral("Libre"));
    EXPECT_TRUE(deleteRefusal(dmData->dbQXV2(), free).isEmpty());
    EXPECT_TRUE(deleteClientRow(*dmData, free));
    EXPECT_FALSE(mainValue(QStringLiteral("select id from cat_clients where id = ?"), {free}).isValid());
}

// The search text is bound (an apostrophe is only a letter), matches name, phones
// and RFC without case, and pages run in id order.
TEST_F(Clients, SearchIsBoundAndPaged)
{
    addClient(QStringLiteral("Taller O'Brien"));
    addClient(QStringLiteral("obrien sin apóstrofo"));
    const int byRfc = addClient(QStringLiteral("Por RFC"), QStringLiteral("OBRI800101AB1"));
    auto names = [](const std::vector<ClientRow> &rows) {
        QStringList out;
        for (const auto &r : rows)
            out << r.name;
        return out;
    };
    EXPECT_EQ(names(clientPage(dmData->dbQXV2(), QStringLiteral(" o'brien "), INT_MIN, 50)),
              QStringList{QStringLiteral("Taller O'Brien")});
    const auto obri = clientPage(dmData->dbQXV2(), QStringLiteral("obri"), INT_MIN, 50);
    ASSERT_EQ(obri.size(), 2u);
    EXPECT_EQ(obri[1].id, byRfc);
    for (int i = 0; i < 5; ++i)
        addClient(QStringLiteral("Paginado %1").arg(i));
    const auto first = clientPage(dmData->dbQXV2(), QString(), INT_MIN, 3);
    ASSERT_EQ(first.size(), 3u);
    const auto next = clientPage(dmData->dbQXV2(), QString(), first.back().id, 3);
    ASSERT_FALSE(next.empty());
    EXPECT_GT(next.front().id, first.back().id);
}

// The agreed products are saved whole in one transaction; with the cloud
// module a sent product becomes changed (1 -> 2) and a pending mark stays.
TEST_F(Clients, AgreedProductsSaveAndCloudMark)
{
    const int client = addClient(QStringLiteral("Con lista"));
    main(QStringLiteral("insert into products (id, desc_short, b_sendonline) values (501, 'UNO', 1)"));
    main(QStringLiteral("insert into products (id, desc_short, b_sendonline) values (502, 'DOS', 0)"));
    main(QStringLiteral("insert into cat_clients_prods (id_cliente, id_producto, seq) values (?, 999, 0)"), {client});
    AgreedProduct a;
    a.idProducto = 501;
    a.precioNeto = qv::Currency::fromString(u"10.50").value();
    a.qtySugerido = 2.5;
    AgreedProduct b = a;
    b.idProducto = 502;
    b.seq = 1;
    ASSERT_TRUE(saveAgreedProducts(*dmData, client, {a, b}, true, agreedProductsAsLoaded(dmData->dbQXV2(), client))
                    .saved());
    const auto rows = loadAgreedProducts(dmData->dbQXV2(), client);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].idProducto, 501);
    EXPECT_EQ(rows[0].precioNeto, a.precioNeto);
    EXPECT_DOUBLE_EQ(rows[0].qtySugerido, 2.5);
    EXPECT_EQ(rows[0].descShort, QStringLiteral("UNO"));
    EXPECT_EQ(mainValue(QStringLiteral("select b_sendonline from products where id = 501")).toInt(), 2);
    EXPECT_EQ(mainValue(QStringLiteral("select b_sendonline from products where id = 502")).toInt(), 0);

    // A row the table refuses fails the save and keeps the stored list.
    main(QStringLiteral("alter table cat_clients_prods add constraint ck_test_qty check (qty_sugerido >= 0)"));
    AgreedProduct negative = b;
    negative.qtySugerido = -1;
    const qv::CheckedSave failed =
        saveAgreedProducts(*dmData, client, {a, negative}, false, agreedProductsAsLoaded(dmData->dbQXV2(), client));
    EXPECT_FALSE(failed.saved());
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(loadAgreedProducts(dmData->dbQXV2(), client).size(), 2u);
}

// The list is open on one till while another till saves the client's list,
// changes one of its prices or adds to it: the save writes nothing. Another
// client's list changed meanwhile does not stop it.
TEST_F(Clients, AgreedProductsAnotherTillSavedAreNotWrittenOver)
{
    const int client = addClient(QStringLiteral("Con lista"));
    const int other = addClient(QStringLiteral("Otro"));
    const auto seed = [&] {
        main(QStringLiteral("delete from cat_clients_prods"));
        for (int c : {client, other})
            main(QStringLiteral("insert into cat_clients_prods (id_cliente, id_producto, precio_neto, seq) "
                                "values (?, 501, 10, 0)"),
                 {c});
    };
    struct Case {
        const char *meanwhile;
        bool saved;
    };
    for (const Case &c : {Case{"update cat_clients_prods set precio_neto = 12 where id_cliente = ?", false},
                          Case{"delete from cat_clients_prods where id_cliente = ?", false},
                          Case{"insert into cat_clients_prods (id_cliente, id_producto, seq) values (?, 502, 1)", false},
                          Case{"update cat_clients_prods set precio_neto = 12 where id_cliente <> ?", true}}) {
        SCOPED_TRACE(c.meanwhile);
        seed();
        const qv::ReadCheck loaded = agreedProductsAsLoaded(dmData->dbQXV2(), client);
        std::vector<AgreedProduct> rows = loadAgreedProducts(dmData->dbQXV2(), client);
        ASSERT_EQ(rows.size(), 1u);
        rows[0].precioNeto = qv::Currency::fromUnits(9);
        qvtest::otherTill(QString::fromLatin1(c.meanwhile), {client});
        const QString left = mainValue(QStringLiteral("select list(x, ' ') from (select id_producto || ':' || "
                                                      "coalesce(precio_neto, 0) as x from cat_clients_prods where "
                                                      "id_cliente = ? order by id)"),
                                       {client})
                                 .toString();
        const qv::CheckedSave r = saveAgreedProducts(*dmData, client, rows, false, loaded);
        EXPECT_EQ(r.saved(), c.saved);
        EXPECT_EQ(r.changedMeanwhile(), !c.saved);
        if (!c.saved)
            EXPECT_EQ(mainValue(QStringLiteral("select list(x, ' ') from (select id_producto || ':' || "
                                               "coalesce(precio_neto, 0) as x from cat_clients_prods where "
                                               "id_cliente = ? order by id)"),
                                {client})
                          .toString(),
                      left);
    }
}

} // namespace
