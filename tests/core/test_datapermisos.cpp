// Services of the secondary data module: its switches, the till date, print-area
// printers, rental availability, the purchase state of waiting orders, kit parts
// into the working copy, JSON text files, the scale's quick reading over a real
// pseudo-terminal and the preloaded-catalogue search against a loopback HTTPS peer.

#include "SerialPair.h"
#include "test_working_copy_fixture.h"

#include "core/modules/PreloadedCatalogue.h"
#include "core/modules/SecondaryServices.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/CoreSeams.h"
#include "core/secrets/InstallationSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <httplib.h>

#include <mutex>
#include <thread>

namespace {

using qv::Currency;

class Permisos : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        main("insert into cat_employees (id, name, username) values (7, 'ANA', 'ana')");
        dmData->FIdUser = 7;
    }
};

// Switches are true only for a stored 1: 0, 2 and NULL all read as off.
TEST_F(Permisos, SwitchesAreOnOnlyForOne)
{
    struct Case {
        const char *sql;
        bool (TdmdataPermisos::*read)();
    };
    const Case cases[] = {
        {"update cat_employees set b_showalldocs = ? where id = 7", &TdmdataPermisos::show_AllDocuments},
        {"update cat_employees set b_ver_utilidades = ? where id = 7", &TdmdataPermisos::ver_utilidades},
        {"update cat_employees set b_ver_abonos_online = ? where id = 7", &TdmdataPermisos::mostrar_panelabonosonline},
        {"update cat_employees set b_dev_confirmacion = ? where id = 7", &TdmdataPermisos::Devolucion_confirmacion},
        {"update cat_employees set b_cancel_ptv_confirmacion = ? where id = 7",
         &TdmdataPermisos::Cancelar_ptv_confirmacion},
        {"update config set b_mod_ad_ptv = ? where id = 1", &TdmdataPermisos::view_modulocajero},
        {"update config set b_mod_ad_bill = ? where id = 1", &TdmdataPermisos::view_modulofactura},
        {"update config set b_view_notes_prods = ? where id = 1", &TdmdataPermisos::viewnotes_prods},
        {"update config set b_show_dt_recoger_ped = ? where id = 1", &TdmdataPermisos::show_datapasarRecoger},
        {"update config set b_ocultar_croquis = ? where id = 1", &TdmdataPermisos::fb_ocultarCorquis},
        {"update config set b_send_whatsapp = ? where id = 1", &TdmdataPermisos::useWhatsapp},
        {"update cat_company set bill_use_cuenta_predial = ? where id = 1", &TdmdataPermisos::use_cuenta_predial},
    };
    for (const Case &c : cases) {
        for (const QVariant &v : {QVariant(1), QVariant(0), QVariant(2), QVariant(QMetaType(QMetaType::Int))}) {
            main(QString::fromLatin1(c.sql), {v});
            EXPECT_EQ((dmdataPermisos->*c.read)(), v.isValid() && !v.isNull() && v.toInt() == 1)
                << c.sql << " = " << qPrintable(v.toString());
        }
    }
}

// Counts of a client's pending balances and open workshop orders.
TEST_F(Permisos, ClientCountsSeeOnlyPendingRows)
{
    main("insert into saldos (id, id_cliente, monto, f_aplicate) values (1, 5, 10, 1)");
    main("insert into documents_in_taller (id, id_cliente, estatus) values (1, 5, 1)");
    EXPECT_FALSE(dmdataPermisos->tiene_saldos_favor(5));
    EXPECT_FALSE(dmdataPermisos->tiene_ordenes(5));
    main("insert into saldos (id, id_cliente, monto, f_aplicate) values (2, 5, 10, 0)");
    main("insert into documents_in_taller (id, id_cliente, estatus) values (2, 5, 0)");
    EXPECT_TRUE(dmdataPermisos->tiene_saldos_favor(5));
    EXPECT_TRUE(dmdataPermisos->tiene_ordenes(5));
    EXPECT_FALSE(dmdataPermisos->tiene_saldos_favor(6));
}

// A server a day ahead: three lines naming both dates; the same date passes silently.
TEST_F(Permisos, ServerDateMustEqualTheTills)
{
    const QDate today(2024, 6, 3);
    const QString msg = qv::permisos::dateMismatchMessage(today.addDays(1), today, QLocale::c());
    EXPECT_EQ(msg.split(QStringLiteral("\n\r")),
              QStringList({QStringLiteral("La fecha del servidor es diferente al de la computadora actual."),
                           QStringLiteral("Servidor : ") + QLocale::c().toString(today.addDays(1), QLocale::ShortFormat),
                           QStringLiteral("Computadora actual : ") + QLocale::c().toString(today, QLocale::ShortFormat)}));
    EXPECT_TRUE(qv::permisos::dateMismatchMessage(today, today).isEmpty());
    EXPECT_TRUE(dmdataPermisos->fecha_server_igual_caja());
    EXPECT_TRUE(messages->asked.empty());
}

// no_printer 0 and 1 choose the area's first or second printer; 2 and no row are empty.
TEST_F(Permisos, UserPrinterOfAPrintArea)
{
    main("insert into cat_print_area (id, name, print_name, print_name2) values (3, 'COCINA', 'cocina1', 'cocina2')");
    EXPECT_EQ(dmdataPermisos->impresora_personalizada(3), QString());
    main("insert into tbl_app_pinteruser (id, id_area, id_user, no_printer) values (1, 3, 7, 0)");
    EXPECT_EQ(dmdataPermisos->impresora_personalizada(3), QStringLiteral("cocina1"));
    main("update tbl_app_pinteruser set no_printer = 1");
    EXPECT_EQ(dmdataPermisos->impresora_personalizada(3), QStringLiteral("cocina2"));
    main("update tbl_app_pinteruser set no_printer = 2");
    EXPECT_EQ(dmdataPermisos->impresora_personalizada(3), QString());
}

// Capacity 10, 7 booked for the date, 5 asked: 3 available, 2 stored as pending, refused.
TEST_F(Permisos, RentalShortageIsShownAndStored)
{
    const QDate day(2024, 7, 1);
    addProduct({40, QStringLiteral("SILLA")});
    main("update products set inv_max = 10 where id = 40");
    main("insert into tbl_espera (id, name, date_e) values (1, 'a', ?)", {day});
    main("insert into tbl_espera_items (id_espera, seq, id_prod, qty, b_tarifarenta) values (1, 1, 40, 7, 1)");
    main("insert into tbl_espera (id, name, date_e) values (2, 'b', ?)", {day.addDays(1)});
    main("insert into tbl_espera_items (id_espera, seq, id_prod, qty, b_tarifarenta) values (2, 1, 40, 9, 1)");
    local("insert into parts (seq, id_prod, qty, desc_short, b_tarifarenta) values (1, 40, 5, 'SILLA', 1)");

    EXPECT_TRUE(dmdataPermisos->validate_prods_renta(40, 0, day, 3));
    EXPECT_FALSE(dmdataPermisos->select_productos_renta(0, day));
    ASSERT_EQ(messages->asked.size(), 1u);
    EXPECT_TRUE(messages->last().contains(QStringLiteral("Disponibles : 3")));
    EXPECT_TRUE(messages->last().contains(QStringLiteral("Apartado : 7")));
    EXPECT_EQ(mainValue("select qty from tbl_inventario_x_actualizar").toDouble(), 2.0);
    EXPECT_EQ(mainValue("select id_user from tbl_inventario_x_actualizar").toInt(), 7);
    EXPECT_EQ(mainValue("select max_date from tbl_inventario_x_actualizar").toDate(), day);
}

// An unchecked item leaves the order alone; with none to buy it is finished; with
// items to buy the confirmation decides.
TEST_F(Permisos, PurchaseStateOfAWaitingOrder)
{
    main("insert into tbl_espera (id, name, id_estatus_venta) values (1, 'p', 1)");
    main("insert into tbl_espera_items (id_espera, seq, qty, b_estatus_existencia) values (1, 1, 1, 0)");
    main("insert into tbl_espera_items (id_espera, seq, qty, b_estatus_existencia) values (1, 2, 1, 1)");
    EXPECT_FALSE(dmdataPermisos->cambiar_estatus_compra_listo(1));
    EXPECT_FALSE(dmdataPermisos->cambiar_estatus_comprar(1));
    EXPECT_EQ(mainValue("select id_estatus_venta from tbl_espera where id = 1").toInt(), 1);
    EXPECT_TRUE(messages->asked.empty());

    main("update tbl_espera_items set b_estatus_existencia = 2 where seq = 1");
    EXPECT_FALSE(dmdataPermisos->cambiar_estatus_compra_listo(1));
    messages->answers = {mrYes};
    EXPECT_FALSE(dmdataPermisos->cambiar_estatus_comprar(1));
    EXPECT_EQ(mainValue("select id_estatus_venta from tbl_espera where id = 1").toInt(), 2);

    main("update tbl_espera_items set b_estatus_existencia = 1");
    EXPECT_FALSE(dmdataPermisos->cambiar_estatus_comprar(1));
    EXPECT_EQ(mainValue("select b_finalizado from tbl_espera where id = 1").toInt(), 1);
    EXPECT_EQ(mainValue("select min(b_estatus_cocina) from tbl_espera_items where id_espera = 1").toInt(), 2);
    main("update tbl_espera set id_estatus_venta = 1");
    EXPECT_TRUE(dmdataPermisos->cambiar_estatus_compra_listo(1));
    EXPECT_EQ(mainValue("select id_estatus_venta from tbl_espera where id = 1").toInt(), 3);
}

// Kit rows follow the working copy's highest id, in seq order, texts bound.
TEST_F(Permisos, KitPartsCopiedIntoTheWorkingCopy)
{
    EXPECT_TRUE(dmdataPermisos->load_partes_kit_local(9));
    local("insert into parts_parts (id, seq, qty) values (4, 1, 1)");
    main("insert into tbl_espera_items_kit (id_espera, seq, qty, desc_, id_producto, ntipo, unitario, precio) "
         "values (9, 2, 1.5, 'Salsa O''Higgins', 11, 1, 2.5, 3.75)");
    main("insert into tbl_espera_items_kit (id_espera, seq, qty, desc_, id_producto, ntipo) values (9, 1, 2, 'Pan', 12, 0)");
    EXPECT_TRUE(dmdataPermisos->load_partes_kit_local(9));
    EXPECT_EQ(localValue("select id from parts_parts where desc_ = 'Pan'").toInt(), 5);
    EXPECT_EQ(localValue("select id from parts_parts where desc_ = 'Salsa O''Higgins'").toInt(), 6);
    EXPECT_EQ(localValue("select tipo from parts_parts where id = 6").toInt(), 1);
    EXPECT_EQ(Currency::fromVariant(localValue("select precio from parts_parts where id = 6")),
              *Currency::fromString(u"3.75"));
}

// The stored XML arrives as a JSON string: escapes are resolved, accents stay UTF-8.
TEST_F(Permisos, JsonStringSavedAsUtf8)
{
    const QString path = folder->path() + QStringLiteral("f.xml");
    dmdataPermisos->GuardarXML(QStringLiteral(R"(<a b=\"1\">Peña\n\u00e9</a>)"), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QStringLiteral("<a b=\"1\">Peña\né</a>").toUtf8());
    EXPECT_FALSE(qv::permisos::saveJsonStringToFile(QStringLiteral(R"(bad \q escape)"), path));
}

// ---- the scale ----------------------------------------------------------------------------------

class ScaleReading : public Permisos {
protected:
    void SetUp() override
    {
        Permisos::SetUp();
        useScale(pair.port(), 7, QStringLiteral("P"), 2);
        qv::coreSeams().askQuantity = [this](double &qty) {
            ++asked;
            askedWith = qty;
            qty = 3;
            return answerOk;
        };
        qv::coreSeams().askWeightForPrice = [this](double price, double &qty) {
            ++asked;
            askedWith = price;
            qty = 0.75;
            return answerOk;
        };
    }
    void useScale(const QString &port, int baud, const QString &send, int restar, int use = 1)
    {
        local("update config_hardware set b_use = ?, str_port = ?, n_velocidad = ?, str_send = ?, n_restarchar = ? "
              "where n_tipo = 0",
              {use, port, baud, send, restar});
    }
    qvtest::SerialPair pair;
    int asked = 0;
    double askedWith = 0;
    bool answerOk = true;
};

// "  1.250kg\r" with 2 to cut: the letters go, trimming takes blanks and the
// carriage return, and the weight is 1.25 without any dialog.
TEST_F(ScaleReading, ReplyIsCutTrimmedAndConverted)
{
    pair.answer("P", "  1.250kg\r");
    EXPECT_DOUBLE_EQ(dmdataPermisos->select_qty(3000), 1.25);
    EXPECT_EQ(pair.received(), "P");
    EXPECT_EQ(dmdataPermisos->FrestarChar, 2);
    EXPECT_EQ(asked, 0);
}

// A reply sent in two pieces is read whole, not cut after the first piece.
TEST_F(ScaleReading, ReplyInPiecesIsReadWhole)
{
    pair.answer("P", {"  1.2", "50kg\r"}, 30);
    EXPECT_EQ(dmdataPermisos->DetectarBascula(3000), QStringLiteral("  1.250kg\r"));
}

// Silence within the wait, a blank or a non-number: the quantity dialog opens at
// 1 and gives its value; a cancelled dialog gives -100.
TEST_F(ScaleReading, NoNumberFallsBackToTheDialog)
{
    EXPECT_DOUBLE_EQ(dmdataPermisos->select_qty(300), 3.0);
    EXPECT_EQ(asked, 1);
    EXPECT_DOUBLE_EQ(askedWith, 1.0);
    pair.answer("P", "ERRkg\r");
    answerOk = false;
    EXPECT_DOUBLE_EQ(dmdataPermisos->select_qty(2000), -100.0);
    EXPECT_EQ(asked, 2);
}

// A scale not in use (or without a row) opens the dialog at once, without waiting.
TEST_F(ScaleReading, ScaleNotInUseOpensTheDialogAtOnce)
{
    useScale(pair.port(), 7, QStringLiteral("P"), 2, 0);
    QElapsedTimer t;
    t.start();
    EXPECT_DOUBLE_EQ(dmdataPermisos->select_qty(5000), 3.0);
    EXPECT_LT(t.elapsed(), 2000);
    local("delete from config_hardware where n_tipo = 0");
    EXPECT_DOUBLE_EQ(dmdataPermisos->select_qty(5000), 3.0);
    EXPECT_EQ(asked, 2);
}

// A stored rate that is none of the table's is refused by name, and the cashier
// still gets the dialog.
TEST_F(ScaleReading, RefusedRateIsNamed)
{
    useScale(pair.port(), 16, QStringLiteral("P"), 2);
    EXPECT_DOUBLE_EQ(dmdataPermisos->select_qty(300), 3.0);
    ASSERT_EQ(messages->asked.size(), 1u);
    EXPECT_TRUE(messages->last().contains(QStringLiteral("No se pudo conectar a la balanza.")));
    EXPECT_TRUE(messages->last().contains(QStringLiteral("velocidad de valor 16")));
    EXPECT_TRUE(messages->last().contains(pair.port()));
}

// Weighed products lose every blank inside the reading; the fallback dialog gets the unit price.
TEST_F(ScaleReading, WeighedProductReading)
{
    pair.answer("P", " 2. 500kg\r");
    EXPECT_DOUBLE_EQ(dmdataPermisos->select_productoPesado(80, 3000), 2.5);
    EXPECT_EQ(asked, 0);
    EXPECT_DOUBLE_EQ(dmdataPermisos->select_productoPesado(80, 200), 0.75);
    EXPECT_DOUBLE_EQ(askedWith, 80.0);
}

// ---- the preloaded catalogue --------------------------------------------------------------------

// An HTTPS peer on loopback with a certificate made for the test.
class CatalogueSearch : public Permisos {
protected:
    void SetUp() override
    {
        Permisos::SetUp();
        cert = certs.path() + QStringLiteral("/cert.pem");
        key = certs.path() + QStringLiteral("/key.pem");
        const int rc = QProcess::execute(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
             QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        ASSERT_EQ(rc, 0);
        server = std::make_unique<httplib::SSLServer>(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
        ASSERT_TRUE(server->is_valid());
        server->Post(qv::catalogue::SearchPath, [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> lock(m);
            ++requests;
            tipo = req.get_file_value("tipo").content;
            search = req.get_file_value("strsearch").content;
            desc = req.has_file("strdesc") ? req.get_file_value("strdesc").content : "missing";
            agent = req.get_header_value("User-Agent");
            res.set_content(reply, "application/json");
        });
        port = server->bind_to_any_port("127.0.0.1");
        listener = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        settings(QStringLiteral("https://127.0.0.1:%1").arg(port), cert);

        price = *Currency::fromString(u"35.5");
        qv::coreSeams().askAmount = [this](const QString &heading, Currency &amount) {
            headings << heading;
            amount = price;
            return true;
        };
        if (!mainValue("select id from cat_units where trim(clave) = 'H87'").isValid())
            main("insert into cat_units (id, name, clave) values (9, 'PIEZA', 'H87')");
        main("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor, tipo, b_exento) "
             "values (4, 'IVA 0', '002', 0, '0.000000', 'Tasa', 0, 0)");
    }
    void TearDown() override
    {
        server->stop();
        listener.join();
        Permisos::TearDown();
    }
    void settings(const QString &url, const QString &ca)
    {
        qv::InstallationSettings s;
        s.catalogueServiceUrl = url;
        s.catalogueServiceCaFile = ca;
        ASSERT_TRUE(s.save());
    }
    static std::string offer(const char *description, const char *category, const char *unit, const char *key)
    {
        return std::string(R"({"id":17,"descripcion":")") + description + R"(","marca":"X","categoria":")" + category
               + R"(","a":1,"b":2,"unidad":")" + unit + R"(","clave":")" + key + R"("})";
    }

    QTemporaryDir certs;
    QString cert, key;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread listener;
    int port = 0;
    std::mutex m;
    int requests = 0;
    std::string tipo, search, desc, agent, reply = "null";
    Currency price;
    QStringList headings;
};

// A priced offer becomes a product with its public price; every text is bound and
// the request carries the three fields and the browser agent.
TEST_F(CatalogueSearch, PricedOfferIsInserted)
{
    reply = "[" + offer("Aceite O'Neil 1L", "LUBRICANTES", " h87 ", "15121500") + "]";
    const int id = dmdataPermisos->validate_downloadnubeprecarg(QStringLiteral(" 7501 "));
    ASSERT_GT(id, 0);
    EXPECT_EQ(tipo, "0");
    EXPECT_EQ(search, "7501");
    EXPECT_EQ(desc, "");
    EXPECT_NE(agent.find("Chrome/60.0.3112.113"), std::string::npos);
    EXPECT_EQ(headings, QStringList{QStringLiteral("Precio temporal")});
    EXPECT_EQ(mainValue("select desc_short from products where id = ?", {id}).toString(),
              QStringLiteral("Aceite O'Neil 1L"));
    EXPECT_EQ(mainValue("select code || '|' || barcode || '|' || code_ex from products where id = ?", {id}).toString(),
              QStringLiteral("7501|7501|7501"));
    EXPECT_EQ(mainValue("select u.clave from products p join cat_units u on u.id = p.id_unit where p.id = ?", {id})
                  .toString()
                  .trimmed(),
              QStringLiteral("H87"));
    EXPECT_EQ(mainValue("select id_tax from products where id = ?", {id}).toInt(), 4);
    EXPECT_EQ(mainValue("select clv_productosat from products where id = ?", {id}).toString(), QStringLiteral("15121500"));
    EXPECT_EQ(mainValue("select c.name from products p join cat_cats c on c.id = p.id_cat where p.id = ?", {id})
                  .toString(),
              QStringLiteral("LUBRICANTES"));
    EXPECT_EQ(mainValue("select b.name from products p join cat_brands b on b.id = p.id_brand where p.id = ?", {id})
                  .toString(),
              QStringLiteral("S/D"));
    EXPECT_EQ(Currency::fromVariant(mainValue("select price from products_prices where id_product = ? and is_main = 1 "
                                              "and id_pdef = -1 and price_name = 'PRECIO PÚBLICO'",
                                              {id})),
              price);
    // The local product is found next time without asking the service.
    EXPECT_EQ(dmdataPermisos->validate_downloadnubeprecarg(QStringLiteral("7501")), id);
    EXPECT_EQ(requests, 1);
}

// Replies that are not an array, or nest deeper than one, give -1; a declined price
// inserts nothing; too long a key skips the offer; too long a code is never sent.
TEST_F(CatalogueSearch, RepliesThatAddNothing)
{
    struct Case {
        std::string reply;
        const char *code;
        int result;
        int requests;
    };
    const Case cases[] = {
        {"null", "1", -1, 1},
        {R"({"a":1})", "2", -1, 1},
        {"not json", "3", -1, 1},
        {"[" + offer("X", "C", "H87", "1234567890123456") + "]", "4", 0, 1},
        {"[]", "12345678901234567890123456", -1, 0},
        // Nested deeper than a list of offers: refused unparsed, on the main thread.
        {std::string(50000, '[') + std::string(50000, ']'), "6", -1, 1},
        {"[" + offer("W", "C", "H87", "1").insert(1, "\"deep\":" + std::string(50000, '[') + std::string(50000, ']') + ",") + "]",
         "7", -1, 1},
    };
    for (const Case &c : cases) {
        reply = c.reply;
        requests = 0;
        EXPECT_EQ(dmdataPermisos->validate_downloadnubeprecarg(QString::fromLatin1(c.code)), c.result) << c.reply;
        EXPECT_EQ(requests, c.requests) << c.reply;
    }
    price = Currency();
    reply = "[" + offer("Y", "C", "H87", "1") + "]";
    EXPECT_EQ(dmdataPermisos->validate_downloadnubeprecarg(QStringLiteral("5")), 0);
    EXPECT_EQ(mainValue("select count(*) from products").toInt(), 0);
}

// The peer is verified: an untrusted certificate or a plain-HTTP address sends
// nothing and reports the failure.
TEST_F(CatalogueSearch, OnlyAVerifiedHttpsPeerIsAsked)
{
    reply = "[" + offer("Z", "C", "H87", "1") + "]";
    settings(QStringLiteral("https://127.0.0.1:%1").arg(port), QString());
    EXPECT_EQ(dmdataPermisos->validate_downloadnubeprecarg(QStringLiteral("77")), -1);
    settings(QStringLiteral("http://127.0.0.1:%1").arg(port), cert);
    EXPECT_EQ(dmdataPermisos->validate_downloadnubeprecarg(QStringLiteral("77")), -1);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(messages->asked.size(), 2u);
    EXPECT_EQ(mainValue("select count(*) from products").toInt(), 0);
}

} // namespace
