// The billing module's services: totals to the cent as the invoice XML carries
// them, the rounding digit kept to the module, and "Guardar" through a loopback
// stamping service with the folio lock, two stations and a failed row store.
#include "bill_modulo_fixture.h"

#include "billing/BillModulo.h"
#include "records/ElectronicRecords.h"
#include "core/seams/UiPort.h"
#include "report.h"
#include "sales/checkout/InvoiceStage.h"

#include <QDomDocument>
#include <algorithm>
#include <QSqlError>
#include <thread>

using namespace cfditest;
using namespace qv::billing;
using qv::Currency;

namespace {

Currency cents(double v) { return Currency::fromDouble(v); }

class BillModulo : public BillModuloFixture {
protected:
    // The three products, each once.
    void capture(bool multi, int digit)
    {
        for (int p = 1; p <= 3; ++p)
            ASSERT_TRUE(Insertlocal(*dmData, p, 1, multi, digit, {})) << qPrintable(messages->last());
    }
    QString attr(const QString &xml, const char *name)
    {
        QFile f(xml);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QDomDocument d;
        d.setContent(&f, true);
        return d.documentElement().attribute(QLatin1String(name));
    }
};

} // namespace

// Subtotal half away from zero, tax per rate half to even: 10.3125 + 10.125 + 5.0675
// is 25.505 at six decimals (25.51), 25.50 at two (each line to even first); IEPS
// 0.825 is 0.82. The exempt rate has a row and no tax. The program's digit stays.
TEST_F(BillModulo, TotalsRoundAsTheInvoiceDoes)
{
    const struct {
        const char *name;
        bool multi, precision;
        double sub, tax, total;
    } cases[] = {{"two digits", false, false, 25.50, 2.44, 27.94},
                 {"precision", false, true, 25.51, 2.44, 27.95},
                 {"several taxes", true, false, 25.51, 2.44, 27.95}};
    for (const auto &c : cases) {
        local(QStringLiteral("delete from parts"));
        local(QStringLiteral("delete from parts_impuestos"));
        dmData->FNO_DIGITS = -2;
        const int digit = digitoModulo(c.multi, c.precision);
        capture(c.multi, digit);
        const Totales t = calculando_totales(dmData->dbLocal(), c.multi, digit);
        EXPECT_EQ(t.sub, cents(c.sub)) << c.name;
        EXPECT_EQ(t.tax, cents(c.tax)) << c.name;
        EXPECT_EQ(t.total, cents(c.total)) << c.name;
        ASSERT_EQ(t.memTraslado.size(), 3u) << c.name;
        EXPECT_EQ(dmData->FNO_DIGITS, -2) << c.name << ": the module's digit leaked";
    }
}

// The same product twice is one line of quantity 2, unless one line per unit is
// configured; a product without SAT key or price adds nothing and says why.
TEST_F(BillModulo, AddingMergesAndRefusesWithItsMessage)
{
    ASSERT_TRUE(Insertlocal(*dmData, 2, 1, false, -2, {}));
    ASSERT_TRUE(Insertlocal(*dmData, 2, 1.5, false, -2, {}));
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts")).toInt(), 1);
    EXPECT_DOUBLE_EQ(localValue(QStringLiteral("select qty from parts")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(localValue(QStringLiteral("select total from parts")).toDouble(), 29.36);
    addProduct({8, QStringLiteral("Sin clave"), 1});
    main(QStringLiteral("update products set clv_productosat = '' where id = 8"));
    main(QStringLiteral("insert into products_prices (id_product, price, is_main) values (8, 5, 1)"));
    addProduct({9, QStringLiteral("Sin precio"), 1});
    dmData->FBElectronicBills = true;
    const struct {
        int product;
        const char *message;
    } refused[] = {{77, "El producto no fue encontrado en la base de datos del sistema."},
                   {8, "El producto no cuenta con una clave SAT asignado."},
                   {9, "No se encontró un precio de venta asignado para : "}};
    for (const auto &r : refused) {
        EXPECT_FALSE(Insertlocal(*dmData, r.product, 1, false, -2, {}));
        EXPECT_TRUE(messages->last().startsWith(QString::fromUtf8(r.message))) << qPrintable(messages->last());
    }
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts")).toInt(), 1);
}

// "Guardar" at two stations at once: the other station holds the lock while it
// stamps folio N; this one waits, then stamps N + 1. Bills are of voucher kind 1,
// the capture is emptied, the lock is free and the digit is the program's.
TEST_F(BillModulo, TwoStationsSaveDistinctFolios)
{
    startStamping();
    capture(false, digitoModulo(false, true));
    std::atomic<bool> held{false};
    std::atomic<int> otherFolio{0};
    // The other station's own attachment, opened on its own thread.
    const QSqlDatabase mine = dmData->dbQXV2();
    const QString driver = mine.driverName(), name = mine.databaseName(), host = mine.hostName(), user = mine.userName(),
                  password = mine.password(), options = mine.connectOptions();
    std::thread other([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(driver, QStringLiteral("estacion2"));
            db.setDatabaseName(name);
            db.setHostName(host);
            db.setUserName(user);
            db.setPassword(password);
            db.setConnectOptions(options);
            const bool won = db.open() && qv::folio::tryTake(db, dmData->FIDCompany, 2) == qv::folio::Attempt::Won;
            held = true;
            if (!won) {
                ADD_FAILURE() << "the other station did not take the lock: " << qPrintable(db.lastError().text());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            const int folio = qv::cfdi::nextFolio(db, dmData->FIDCompany, qv::cfdi::TipoFolio::Factura);
            db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("insert into electronic_bill (uid, no_folio, id_tipocomprobante) values ('OTRA', ?, 1)"));
            q.addBindValue(folio);
            EXPECT_TRUE(q.exec()) << qPrintable(q.lastError().text());
            EXPECT_TRUE(db.commit());
            otherFolio = folio;
            EXPECT_TRUE(qv::folio::release(db, dmData->FIDCompany));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("estacion2"));
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    FacturaPendiente pendiente;
    const ResultadoGuardado r = guardar(*dmData, captura(true), pendiente);
    other.join();
    ASSERT_TRUE(r.stored) << qPrintable(messages->last());
    EXPECT_EQ(r.folio.toInt(), otherFolio + 1);
    EXPECT_EQ(mainValue(QStringLiteral("select count(distinct no_folio) from electronic_bill")).toInt(), 2);
    EXPECT_EQ(mainValue(QStringLiteral("select id_tipocomprobante || '/' || id_doc || '/' || amount_total from "
                                       "electronic_bill where id = ?"),
                        {r.billId})
                  .toString(),
              QStringLiteral("1/0/27.9500"));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from electronic_bill_parts where id_bill = ?"), {r.billId}).toInt(), 3);
    // The stamped XML carries the folio and the total stored.
    EXPECT_EQ(attr(r.files.value(QStringLiteral("rutaXML")), "Folio"), r.folio);
    EXPECT_EQ(attr(r.files.value(QStringLiteral("rutaXML")), "Total"), QStringLiteral("27.95"));
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts")).toInt(), 0);
    EXPECT_FALSE(lockHeld());
    EXPECT_EQ(dmData->FNO_DIGITS, -2);
}

// The bill's row refused after a good stamp: the UUID and files are shown, the
// capture stays, the lock is free and the folio is spent. The next "Guardar" stores
// that same stamp without stamping again; the save after it takes a new folio.
TEST_F(BillModulo, RowFailureAfterTheStampKeepsTheCaptureAndIsStoredLater)
{
    startStamping();
    capture(false, -2);
    unprepared(QStringLiteral("create exception E_SIN_FACTURA 'factura rechazada'"));
    unprepared(QStringLiteral("create trigger T_SIN_FACTURA for electronic_bill active before insert position 10 as "
                              "begin exception E_SIN_FACTURA; end"));
    FacturaPendiente pendiente;
    const ResultadoGuardado failed = guardar(*dmData, captura(), pendiente);
    EXPECT_TRUE(failed.stamped);
    EXPECT_FALSE(failed.stored);
    EXPECT_TRUE(pendiente.valid);
    EXPECT_TRUE(messages->saw(qv::checkout::stampedNotStoredText(QStringLiteral("la factura electrónica"), failed.uuid,
                                                                  failed.files)));
    EXPECT_TRUE(QFile::exists(failed.files.value(QStringLiteral("rutaXML"))));
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts")).toInt(), 3);
    EXPECT_FALSE(lockHeld());
    EXPECT_EQ(mainValue(QStringLiteral("select id_electronicbill from cat_company where id = ?"), {dmData->FIDCompany})
                  .toString(),
              failed.folio);

    // Closing the window now asks first; "No" keeps it open.
    messages->answers = {mrNo};
    EXPECT_FALSE(puedeCerrar(pendiente));
    EXPECT_TRUE(messages->last().contains(failed.uuid));

    // The capture changed meanwhile: the rows stored are the concepts stamped.
    unprepared(QStringLiteral("drop trigger T_SIN_FACTURA"));
    ASSERT_TRUE(Insertlocal(*dmData, 2, 5, false, -2, {}));
    const ResultadoGuardado stored = guardar(*dmData, captura(), pendiente);
    ASSERT_TRUE(stored.stored) << qPrintable(messages->last());
    EXPECT_EQ(stamps.load(), 1);
    EXPECT_EQ(mainValue(QStringLiteral("select uid || '/' || no_folio from electronic_bill where id = ?"), {stored.billId})
                  .toString(),
              failed.uuid + QLatin1Char('/') + failed.folio);
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select sum(qty) from electronic_bill_parts where id_bill = ?"), {stored.billId})
                         .toDouble(),
                     3);
    EXPECT_FALSE(pendiente.valid);
    EXPECT_TRUE(puedeCerrar(pendiente));

    capture(false, -2);
    const ResultadoGuardado next = guardar(*dmData, captura(), pendiente);
    ASSERT_TRUE(next.stored);
    EXPECT_EQ(next.folio.toInt(), failed.folio.toInt() + 1);
}

// A stamp whose answer never came (the service stamped it after the program gave
// up): the folio is spent and its sealed XML kept; the next "Guardar" of the same
// capture sends that XML again and stores the one CFDI under that folio, and the
// capture after it moves on to the next folio.
TEST_F(BillModulo, UnansweredStampKeepsItsFolioAndItsSealedXml)
{
    startStamping();
    qv::cfdi::AjustesTimbrado slow = qv::cfdi::AjustesTimbrado::load();
    slow.timeoutMs = 800;
    ASSERT_TRUE(slow.save());
    capture(false, -2);
    replyDelayMs = 1500;
    FacturaPendiente pendiente;
    qv::billing::CapturaFactura first = captura();
    first.hora = QTime(10, 0, 0);
    const ResultadoGuardado lost = guardar(*dmData, first, pendiente);
    EXPECT_FALSE(lost.stamped);
    EXPECT_EQ(stamps.load(), 1);
    EXPECT_TRUE(std::any_of(messages->asked.begin(), messages->asked.end(), [](const TMessageRequest &m) {
        return m.msg.contains(QStringLiteral("no se sabe si quedó timbrado"));
    }));
    EXPECT_EQ(mainValue(QStringLiteral("select id_electronicbill from cat_company where id = ?"), {dmData->FIDCompany})
                  .toString(),
              lost.folio);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from electronic_bill")).toInt(), 0);
    EXPECT_FALSE(lockHeld());

    // Another build seals the capture again, at another time: the kept XML goes instead.
    replyDelayMs = 0;
    qv::billing::CapturaFactura again = captura();
    again.hora = QTime(10, 5, 0);
    const ResultadoGuardado stored = guardar(*dmData, again, pendiente);
    ASSERT_TRUE(stored.stored) << qPrintable(messages->last());
    EXPECT_EQ(stamps.load(), 1);
    EXPECT_EQ(stored.folio, lost.folio);
    EXPECT_EQ(attr(stored.files.value(QStringLiteral("rutaXML")), "Fecha").right(8), QStringLiteral("10:00:00"));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from electronic_bill where no_folio = ?"), {lost.folio}).toInt(), 1);

    capture(false, -2);
    const ResultadoGuardado next = guardar(*dmData, captura(), pendiente);
    ASSERT_TRUE(next.stored);
    EXPECT_EQ(stamps.load(), 2);
    EXPECT_EQ(next.folio.toInt(), lost.folio.toInt() + 1);
}

// A refused stamp stores nothing, keeps the capture and frees the lock; the preview
// takes no lock, no folio and writes no row.
TEST_F(BillModulo, RefusedStampAndPreviewLeaveNoRows)
{
    startStamping();
    capture(false, -2);
    dmData->FBillUrl = peer->url("/no-existe");
    FacturaPendiente pendiente;
    const ResultadoGuardado r = guardar(*dmData, captura(), pendiente);
    EXPECT_FALSE(r.stamped);
    EXPECT_TRUE(messages->saw(QStringLiteral("La factura no puedo realizarse")));
    EXPECT_FALSE(pendiente.valid);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from electronic_bill")).toInt(), 0);
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts")).toInt(), 3);
    EXPECT_FALSE(lockHeld());

    bool previewed = false;
    qv::uiPort().previewReport = [&](const QvReport::Report &, const QString &, int, QString *) {
        previewed = true;
        return true;
    };
    EXPECT_TRUE(previo(*dmData, captura()));
    qv::uiPort().previewReport = nullptr;
    EXPECT_TRUE(previewed);
    EXPECT_EQ(attr(dmData->PATH_TMP + QStringLiteral("xml_factura.xml"), "Folio"), QStringLiteral("S/D"));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from electronic_bill")).toInt(), 0);

    // The checks stop at their first failure.
    qv::billing::CapturaFactura noRfc = captura();
    noRfc.rfc.clear();
    EXPECT_FALSE(guardar(*dmData, noRfc, pendiente).stamped);
    EXPECT_EQ(messages->last(), QStringLiteral("El cliente seleccionado no cuenta con un RFC."));
}

// The catalogue write-back binds its values: a quote in the description is data.
TEST_F(BillModulo, CatalogueWriteBackBindsItsValues)
{
    ASSERT_TRUE(Editproducto(*dmData, 2, QStringLiteral("Cuaderno 'Pro'; drop table products"),
                             QStringLiteral("Notas"), true, QStringLiteral("14111500"), 2, QStringLiteral("03")));
    const QStringList stored{mainValue(QStringLiteral("select desc_short from products where id = 2")).toString(),
                             mainValue(QStringLiteral("select desc_long from products where id = 2")).toString(),
                             mainValue(QStringLiteral("select clv_productosat from products where id = 2")).toString(),
                             mainValue(QStringLiteral("select obj_impuesto from products where id = 2")).toString(),
                             mainValue(QStringLiteral("select index_objimp from products where id = 2")).toString()};
    EXPECT_EQ(stored, (QStringList{QStringLiteral("Cuaderno 'Pro'; drop table products"), QStringLiteral("Notas"),
                                   QStringLiteral("14111500"), QStringLiteral("03"), QStringLiteral("2")}));
}
