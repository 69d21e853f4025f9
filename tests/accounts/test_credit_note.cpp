// Credit notes against a loopback stamping service: the note of a cash return of
// a stamped sale (its one concept, the return marked, its link to the invoice),
// a free note without relations, and a stamp whose storing fails.

#include "loopback_peers.h"

#include "accounts/creditnote/CreditNote.h"
#include "accounts/documents/RelatedEgress.h"
#include "accounts/returns/ReturnSave.h"
#include "cancel/Cancelacion.h"
#include "core/session/FolioLock.h"
#include "records/ElectronicRecords.h"
#include "sales/checkout/InvoiceStage.h"
#include "sales/workingcopy/LineDialogs.h"

#include <QFile>
#include <nlohmann/json.hpp>

using namespace cfditest;
using namespace qv::acct;
using qv::Currency;
using qv::sales::lineDialogs;

namespace {

// The two UUIDs differ on purpose: finding Invoice in a note's XML proves the relation was
// written, because the note's own stamp carries Note.
const char *Invoice = "0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9";
const char *Note = "7C3E9A10-55B2-4D8E-A1F0-2B3C4D5E6F70";

// Ties the main database and the local working copy to a loopback HTTPS stamping service. A test
// fills the local parts table with concepts, builds a request(), stamps it and then checks both
// the XML file and the stored rows. googletest makes a new fixture object per test, so stamps
// starts from 0 each time.
class CreditNotes : public InvoiceFixture {
protected:
    // The base class goes first, since dmData and folder are used further down. The route is
    // registered before the server starts, and its URL is read only after that.
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        cert = std::make_unique<LoopbackCertificate>(certs.path());
        peer = std::make_unique<HttpsPeer>(*cert);
        peer->server.Post("/timbrar", [this](const httplib::Request &req, httplib::Response &res) {
            // Parsing with exceptions off turns a malformed body into a discarded value;
            // is_object() is then false and the XML stays empty instead of an exception leaving
            // the handler.
            const nlohmann::json j = nlohmann::json::parse(req.body, nullptr, false);
            const std::string xml = j.is_object() ? j.value("xml", std::string()) : std::string();
            std::string uuid = Note;
            // stamps++ gives the count before this request: the first answer keeps Note, which
            // ends in 0, the second ends in 1, and so on, so two stamps of one test never share a
            // UUID. One digit is replaced, which holds for n up to 9.
            if (const int n = stamps++; n > 0)
                uuid.back() = char('0' + n);
            // dump() puts the stamped XML in quotes and escapes it. The quotes around the XML's
            // own attributes would otherwise end the JSON string early.
            res.set_content(R"({"data":{"uuid":")" + uuid + R"(","xml_stamped":)" +
                                nlohmann::json(stampedDocument(xml, uuid)).dump() + R"(}})",
                            "application/json");
        });
        peer->start();
        dmData->FBElectronicBills = true;
        dmData->FBillUrl = peer->url("/timbrar");
        dmData->FBillPw = QStringLiteral("token-nc");
        dmData->FIdUser = 1;
        dmData->FRutaFolderResponse = folder->path() + QStringLiteral("respuestas/");
        QDir().mkpath(dmData->FRutaFolderResponse);
        dmDatalocal->FolioLockMaxWaitMs = 2000;
        // The PDF viewer is set to the Unix command true, which does nothing and reports success,
        // so opening a PDF with it shows no window during a test.
        qv::cfdi::AjustesCorreo viewer;
        viewer.visorPdf = QStringLiteral("true");
        ASSERT_TRUE(viewer.save());
        // Two rates under the same key 002, so a change from tax 71 to 72 moves the split between
        // price and tax and nothing else.
        addTax(71, QStringLiteral("002"), 16, 0);
        addTax(72, QStringLiteral("002"), 8, 0);
        // Product 1 starts with neither price nor tax; a test that adds it as a concept has to
        // give it both first.
        addProduct({1, QStringLiteral("Cable USB"), 10});
    }
    // The dialog hooks are shared state that outlives the test, and the lambdas put there capture
    // locals of the test body by reference. They are cleared here so that no later call reaches
    // variables that are gone.
    void TearDown() override
    {
        lineDialogs() = {};
        peer.reset();
        InvoiceFixture::TearDown();
    }
    // A paid note of two units of 50 + 8, stamped as invoice 30.
    void stampedSale()
    {
        // The three inserts have to agree: 2 x 50 = 100 and 2 x 8 = 16 make 116, paid in full with
        // a balance of 0. The document points to the invoice through id_bill 30.
        main(QStringLiteral("insert into electronic_bill (id, uid, status_factura, id_cliente, id_tipocomprobante, "
                            "amount_sub, amount_tax, amount_total, no_folio) values (30, ?, 1, 50, 1, 100, 16, 116, 9)"),
             {QLatin1String(Invoice)});
        main(QStringLiteral("insert into documents (id, id_company, id_class, id_client, id_status, doc_no, doc_date, "
                            "amount_sub, amount_tax, amount_total, amount_saldo, amount_payment, b_timbrado, id_bill) "
                            "values (100, 1, 0, 50, 1, 7, current_date, 100, 16, 116, 0, 116, 1, 30)"));
        main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, qty_real, price, tax, total, "
                            "unitario_neto, desc_short, id_status) values (1, 100, 1, 1, 2, 2, 50, 8, 116, 50, "
                            "'Cable USB', 1)"));
    }
    // The whole sale returned for cash: the return document's id.
    int cashReturn()
    {
        // Needs stampedSale() first: document 100 is loaded into the working copy, and the result
        // of returnSale() is dereferenced at once. The sale's single line is then moved to the
        // return with both of its units.
        dmData->Load_parts(100);
        clearReturned(dmData->dbLocal());
        moveToReturn(dmData->dbLocal(), saleLines(dmData->dbLocal()).front(), 2, true);
        ReturnInput in = returnInput(dmData->dbQXV2(), dmData->dbLocal(), *returnSale(dmData->dbQXV2(), 100), 1, 1);
        in.kind = MoneyBack;
        in.note = QStringLiteral("devuelto");
        const ReturnResult r = saveReturn(*dmData, in);
        // ASSERT_ macros need a function returning void, so a helper with a result can just
        // EXPECT; the caller stops the test by asserting that the id is above 0.
        EXPECT_TRUE(r.ok()) << qPrintable(r.error);
        return r.id;
    }
    // A fidr of 0 stands for a free note; a positive one is the id of the return document being
    // credited. An empty related list asks for a note without relations.
    CreditNoteRequest request(int fidr, std::vector<RelatedUuid> related)
    {
        CreditNoteRequest r;
        r.fidr = fidr;
        r.client = 50;
        r.formaId = 1;
        r.metodoId = 1;
        r.usoId = 2;
        r.formaClave = QStringLiteral("01");
        r.metodoClave = QStringLiteral("PUE");
        r.usoClave = QStringLiteral("G02");
        r.relacionClave = QStringLiteral("03");
        r.related = std::move(related);
        // True when the return has already generated rows in saldos. With fidr 0 the left operand
        // settles it and no query runs.
        r.insertSaldos = fidr > 0 && mainValue(QStringLiteral("select count(*) from saldos where id_doc_generate = ?"),
                                               {fidr})
                                             .toInt() > 0;
        return r;
    }
    // The setting is written to the database and then loaded again, so that dmData works with the
    // new value and not with the one read earlier.
    void taxIncluded(int on)
    {
        setConfig(QStringLiteral("tax_included"), on);
        dmData->LoadConfig();
    }
    // Product `id` at tax 71 (16 %) with main price `price`.
    void priced(int id, const QString &desc, double price)
    {
        // Tax 71 comes from SetUp(). The price row is written even for a price of 0, which is how
        // products 12 and 14 come to have a main price that is no use for a sale. The row's
        // id_pdef 1 is what the hourly increment of product 10 refers to.
        addProduct({id, desc, 10, 0, 0, QStringLiteral("B%1").arg(id), 0, 71});
        main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                            "values (?, 1, 'Público', ?, 1)"),
             {id, price});
    }
    // A column name cannot be bound as a parameter, so it is put into the statement text, while
    // seq is bound. Callers pass literals.
    QVariant cart(const QString &column, int seq)
    {
        return localValue(QStringLiteral("select %1 from parts where seq = ?").arg(column), {seq});
    }
    // Going through Currency gives text with four decimals, so 208.8 is compared as 208.8000 and
    // not as a floating-point number.
    QString money(const QString &column, int seq) { return Currency::fromVariant(cart(column, seq)).toString(); }
    // The counter holds the last folio spent: after a stamp it equals the folio of the note.
    int egresoFolio() { return mainValue(QStringLiteral("select no_egreso from cat_company where id = 1")).toInt(); }
    QString xmlText(const StampedNote &s)
    {
        QFile f(s.files.value(QStringLiteral("rutaXML")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
        return QString::fromUtf8(f.readAll());
    }

    // Members are destroyed in reverse order, so the folder outlives the certificate made in it,
    // and the certificate outlives the server built on it.
    QTemporaryDir certs;
    std::unique_ptr<LoopbackCertificate> cert;
    std::unique_ptr<HttpsPeer> peer;
    // Atomic because the server's handler counts up while the test thread reads it.
    std::atomic<int> stamps{0};
};

// The cash return of a stamped sale: its credit note carries one concept of
// 100 + 16 (a change of tax keeps the 116), writes no balance of its own,
// marks the return and links the invoice by kind and id, so the invoice now has
// a live egress document; the stamped XML is a valid CFDI of type E.
TEST_F(CreditNotes, CashReturnOfAStampedSaleIsStampedAndLinkedToItsInvoice)
{
    stampedSale();
    const int ret = cashReturn();
    ASSERT_GT(ret, 0);
    // Follows the return back to the sale and from there to the sale's invoice; this UUID is what
    // the concept and the relation are built from.
    const QString origin = qv::cfdi::uuid_origendocumento(dmData->dbQXV2(), ret).trimmed();
    ASSERT_EQ(origin, QLatin1String(Invoice));
    // The 116 includes the tax: 116 / 1.16 = 100, which leaves 16.
    addAmountConcept(dmData->dbLocal(), noteTax(dmData->dbQXV2(), 71), Currency::fromUnits(116), origin, -2);
    std::vector<ConceptRow> c = concepts(dmData->dbLocal());
    ASSERT_EQ(c.size(), 1u);
    // The call above gave no description, so this is the default text, and the blank at its end is
    // part of it.
    EXPECT_EQ(c[0].desc, QStringLiteral("Devolución de productos "));
    EXPECT_EQ(c[0].price.toString(), QStringLiteral("100.0000"));
    EXPECT_EQ(c[0].tax.toString(), QStringLiteral("16.0000"));
    // At 8 % the same 116 splits differently: 116 / 1.08 = 107.407, held as 107.41, and the total
    // must still be 116.
    applyTax(dmData->dbLocal(), noteTax(dmData->dbQXV2(), 72), -2);
    c = concepts(dmData->dbLocal());
    EXPECT_EQ(c[0].price.toString(), QStringLiteral("107.4100"));
    EXPECT_EQ(c[0].total.toString(), QStringLiteral("116.0000"));
    // Back to 16 %, so that the note is stamped as 100 + 16.
    applyTax(dmData->dbLocal(), noteTax(dmData->dbQXV2(), 71), -2);

    // Both baselines are read after the return was saved, because the return writes saldos rows
    // itself. What differs later comes from the stamping alone.
    const int saldosBefore = mainValue(QStringLiteral("select count(*) from saldos")).toInt();
    const int folioBefore = egresoFolio();
    const CreditNoteRequest r = request(ret, {relatedInvoice(dmData->dbQXV2(), origin)});
    // The cash return has left rows in saldos, so the flag is set, and yet the count of saldos
    // further down must stay the same.
    EXPECT_TRUE(r.insertSaldos);
    const StampedNote s = stampCreditNote(*dmData, r);
    ASSERT_TRUE(s.stored()) << qPrintable(messages->last());
    EXPECT_EQ(s.uuid, QLatin1String(Note));
    EXPECT_EQ(s.totals.total().toString(), QStringLiteral("116.0000"));
    EXPECT_EQ(schemaErrors(s.files.value(QStringLiteral("rutaXML")), certs.path()).toStdString(), "");
    const QString xml = xmlText(s);
    EXPECT_TRUE(xml.contains(QStringLiteral("TipoDeComprobante=\"E\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("TipoRelacion=\"03\"")));
    EXPECT_TRUE(xml.contains(QLatin1String(Invoice)));

    QSqlQuery b = qv::run(dmData->dbQXV2(),
                          QStringLiteral("select id_doc, id_tipocomprobante, b_tipoxml, b_relacionado, status_factura, "
                                         "amount_total, no_folio from electronic_bill where id = ?"),
                          {s.billId});
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.value(0).toInt(), ret);
    // Type 2 marks the egress document; the invoice in stampedSale() has type 1.
    EXPECT_EQ(b.value(1).toInt(), 2);
    EXPECT_EQ(b.value(2).toInt(), 1);
    EXPECT_EQ(b.value(3).toInt(), 1);
    EXPECT_EQ(b.value(4).toInt(), 1);
    EXPECT_EQ(Currency::fromVariant(b.value(5)).toString(), QStringLiteral("116.0000"));
    EXPECT_EQ(b.value(6).toInt(), s.folio);
    // The folio in the bill row, the one reported by the stamping and the company's counter must
    // be the same number, above the one from before.
    EXPECT_EQ(egresoFolio(), s.folio);
    EXPECT_GT(s.folio, folioBefore);
    // The amounts are part of the condition, so a concept with a wrong amount counts as 0 and one
    // written twice as 2.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from electronic_bill_parts where id_bill = ? and qty = 1 and "
                                       "price = 100 and tax = 16 and total = 116"),
                        {s.billId})
                  .toInt(),
              1);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from saldos")).toInt(), saldosBefore);
    // The return now points to its own note, while the sale keeps pointing to invoice 30.
    EXPECT_EQ(mainValue(QStringLiteral("select id_bill from documents where id = ?"), {ret}).toInt(), s.billId);
    EXPECT_EQ(mainValue(QStringLiteral("select b_timbrado from documents where id = ?"), {ret}).toInt(), 1);
    // Besides the UUID in the XML, the database links the note to the invoice by row id, which is
    // what the two lookups below go by.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from electronic_relational where id_rel = ? and tipo_ = 0 "
                                       "and id_detail = 30 and tipo_master = 2"),
                        {s.billId})
                  .toInt(),
              1);
    EXPECT_TRUE(qv::cfdi::consultar_doc_egresos_relacionados(dmData->dbQXV2(), 30, 0));
    const std::vector<RelatedEgressRow> live = relatedEgress(dmData->dbQXV2(), 0, 30);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].estatus, QStringLiteral("Vigente"));
    // Cancelled, it no longer holds the invoice back.
    main(QStringLiteral("update electronic_bill set status_factura = 2 where id = ?"), {s.billId});
    EXPECT_TRUE(relatedEgress(dmData->dbQXV2(), 0, 30).empty());
    // The folio lock must be free again after the stamping, or the next document would have to
    // wait for it.
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
}

// A free note without related UUIDs sends no relation and is stored unrelated;
// the same product added twice is one line with both quantities.
TEST_F(CreditNotes, FreeNoteWithoutRelationsIsStoredUnrelated)
{
    // Gives product 1 the tax and the product key that SetUp() leaves out.
    main(QStringLiteral("update products set id_tax = 71, clv_productosat = '43211500' where id = 1"));
    main(QStringLiteral("insert into products_prices (id_product, price, is_main) values (1, 116, 1)"));
    taxIncluded(1);
    // With tax included, 116 becomes 100 + 16. The second call finds the line of the first and
    // raises its quantity to 2, so the total is 2 x 116 = 232.
    ASSERT_TRUE(addProductConcept(1, 1, false)) << qPrintable(messages->last());
    ASSERT_TRUE(addProductConcept(1, 1, false)) << qPrintable(messages->last());
    const std::vector<ConceptRow> c = concepts(dmData->dbLocal());
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].price.toString(), QStringLiteral("100.0000"));
    EXPECT_DOUBLE_EQ(c[0].qty, 2);
    EXPECT_EQ(c[0].total.toString(), QStringLiteral("232.0000"));
    const StampedNote s = stampCreditNote(*dmData, request(0, {}));
    ASSERT_TRUE(s.stored()) << qPrintable(messages->last());
    EXPECT_FALSE(xmlText(s).contains(QStringLiteral("CfdiRelacionados")));
    EXPECT_EQ(mainValue(QStringLiteral("select b_relacionado from electronic_bill where id = ?"), {s.billId}).toInt(),
              0);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from electronic_relational")).toInt(), 0);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from saldos")).toInt(), 0);
    // A list of covered documents is read as numbers only.
    const auto ids = parseDocumentIds(QStringLiteral("3, 4,5"));
    // The optional is dereferenced next, so an empty one has to end the test here.
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(*ids, QList<int>({3, 4, 5}));
    // One part that is not a number refuses the whole list; the 3 at its start is not kept.
    EXPECT_FALSE(parseDocumentIds(QStringLiteral("3) or (1=1")).has_value());
}

// The rows refused after a good stamp: the folio is spent all the same, the UUID
// and files are told, nothing half-written stays, and storing again succeeds
// without moving the counter back.
TEST_F(CreditNotes, StoringFailureAfterTheStampStillSpendsTheFolio)
{
    // The exception has to exist before the trigger that names it. With the trigger active, an
    // insert into electronic_bill_parts fails while the service goes on stamping, which places the
    // failure exactly between a good stamp and its rows.
    unprepared(QStringLiteral("create exception E_SIN_CONCEPTO 'concepto rechazado'"));
    unprepared(QStringLiteral("create trigger T_SIN_CONCEPTO for electronic_bill_parts active before insert "
                              "position 10 as begin exception E_SIN_CONCEPTO; end"));
    addAmountConcept(dmData->dbLocal(), noteTax(dmData->dbQXV2(), 71), Currency::fromUnits(58), QString(), -2);
    const CreditNoteRequest r = request(0, {});
    const StampedNote s = stampCreditNote(*dmData, r);
    // The result keeps the two outcomes apart: stamped tells that the service answered with a
    // valid stamp, stored() that the rows were written as well.
    ASSERT_TRUE(s.stamped);
    EXPECT_FALSE(s.stored());
    // The bill rows are undone but the counter is not, so it cannot share their fate. A stamped
    // document already carries this folio, and a second one must not get it.
    EXPECT_EQ(egresoFolio(), s.folio);
    // The user is told the UUID and the files, since the database has no trace of the stamped note
    // at this point.
    EXPECT_TRUE(messages->saw(qv::checkout::stampedNotStoredText(QStringLiteral("la nota de crédito"), s.uuid, s.files)));
    // The refusal hits the concept row, yet the bill row must not remain either.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from electronic_bill")).toInt(), 0);
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
    unprepared(QStringLiteral("drop trigger T_SIN_CONCEPTO"));
    // Meanwhile another till stamped the next note: storing again never sets the counter back.
    main(QStringLiteral("update cat_company set no_egreso = ? where id = 1"), {s.folio + 1});
    // Storing again works from the same request and the stamp already obtained, with no new call
    // to the service, which is why stamps is still 1 below.
    const int id = storeCreditNote(*dmData, r, s);
    ASSERT_GT(id, 0);
    EXPECT_EQ(mainValue(QStringLiteral("select uid from electronic_bill where id = ?"), {id}).toString(), s.uuid);
    EXPECT_EQ(stamps, 1);
    // Writing s.folio here would make the next note take s.folio + 1, which is already spent.
    EXPECT_EQ(egresoFolio(), s.folio + 1);
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
}

// Where a product concept takes its price, tax included: the main price with
// the increment of the hour, the price level the user picks, the open price of
// the additional-data editor, a size's price; a cancelled dialog or a product
// without price adds nothing.
TEST_F(CreditNotes, ProductConceptsTakeTheirPriceTheSalesWay)
{
    taxIncluded(1);
    priced(10, QStringLiteral("Taza"), 116);
    // The increment covers each weekday from 00:00:00 to 23:59:59, so the result does not depend
    // on when the test runs. 116 + 11.60 = 127.60, and 127.60 / 1.16 = 110.
    main(QStringLiteral("insert into products_prices_mods (id_m, id_p, id_pd, time_from, time_to, f_sun, f_mon, f_tue, "
                        "f_wed, f_thu, f_fri, f_sat, price_mod) values (1, 10, 1, '00:00:00', '23:59:59', "
                        "1, 1, 1, 1, 1, 1, 1, 11.6)"));
    // Two price levels: the main price of 116 and the 92.80 that the picker returns, which is 80 +
    // 12.80.
    priced(11, QStringLiteral("Plato"), 116);
    main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                        "values (11, 2, 'Mayoreo', 92.8, 0)"));
    // The main price is 0 here as for product 14, but the volatile flag opens the editor, so the
    // price comes from there.
    priced(12, QStringLiteral("Servicio"), 0);
    main(QStringLiteral("update products set f_price_volatile = 1 where id = 12"));
    priced(13, QStringLiteral("Playera"), 116);
    main(QStringLiteral("update products set b_tallas_colores = 1 where id = 13"));
    priced(14, QStringLiteral("Sin precio"), 0);

    int levels = 0;
    bool cancel = false;
    // The hooks capture levels and cancel by reference, so the loop below steers them without
    // installing them again. The price is filled in even when the dialog is cancelled: the code
    // has to go by the returned value and drop the price.
    lineDialogs().priceLevel = [&](qv::sales::ChosenPrice &cp) {
        ++levels;
        cp.price = Currency::fromDouble(92.8);
        return !cancel;
    };
    // The apostrophe would break an SQL statement that had the description pasted into it, so this
    // also checks how the text is stored. 58 with tax is 50 + 8.
    lineDialogs().extraPrice = [&](qv::sales::ExtraPrice &ep) {
        ep.desc = QStringLiteral("Servicio D'Luxe");
        ep.price = Currency::fromUnits(58);
        ep.taxIncluded = true;
        return !cancel;
    };
    // The size brings its own price, 139.20 = 120 + 19.20, which must win over the product's 116.
    lineDialogs().pickSize = [&](qv::sales::SizeChoice &sc) {
        EXPECT_EQ(sc.productId, 13);
        sc.idTalla = 5;
        sc.qty = 7;
        sc.desc = QStringLiteral("ROJO M");
        sc.price = Currency::fromDouble(139.2);
        return !cancel;
    };
    // rights is the mask given to SetLoginData(); bit 0x200000 lets the user pick a price level.
    // The three texts are not read when added is false.
    struct Case {
        int product;
        int rights;
        bool cancel;
        bool added;
        const char *desc, *price, *tax;
    };
    const Case cases[] = {
        {10, 0, false, true, "Taza", "110.0000", "17.6000"},               // 116 + 11.60 of the hour
        {11, 0x200000, false, true, "Plato", "80.0000", "12.8000"},        // the level picked
        {11, 0x200000, true, false, "", "", ""},                           // picker cancelled
        {11, 0, false, true, "Plato", "100.0000", "16.0000"},              // no right: the main price
        {12, 0, false, true, "Servicio D'Luxe", "50.0000", "8.0000"},      // open price
        {12, 0, true, false, "", "", ""},                                  // editor cancelled
        {13, 0, false, true, "Playera ROJO M", "120.0000", "19.2000"},     // the size's price
        {13, 0, true, false, "", "", ""},                                  // size picker cancelled
        {14, 0, false, false, "", "", ""},                                 // no price at all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.product);
        // Without this, a product used in an earlier case would join the line already there, and
        // the row count would say nothing.
        local(QStringLiteral("delete from parts"));
        dmData->SetLoginData(1, c.rights);
        cancel = c.cancel;
        levels = 0;
        EXPECT_EQ(addProductConcept(c.product, 1, false), c.added);
        // The picker opens once, and just for product 11 with the right; a cancelled picker counts
        // too, since the hook counts before it returns.
        EXPECT_EQ(levels, c.product == 11 && c.rights ? 1 : 0);
        const std::vector<ConceptRow> rows = concepts(dmData->dbLocal());
        // Fatal, because rows[0] is read below and does not exist for an empty list.
        ASSERT_EQ(rows.size(), c.added ? 1u : 0u);
        if (!c.added)
            continue;
        EXPECT_EQ(rows[0].desc, QString::fromUtf8(c.desc));
        EXPECT_EQ(rows[0].price.toString(), QLatin1String(c.price));
        EXPECT_EQ(rows[0].tax.toString(), QLatin1String(c.tax));
        // Holds because the quantity is 1: for product 10, 110 + 17.60 = 127.60.
        EXPECT_EQ(rows[0].total.toString(), (rows[0].price + rows[0].tax).toString());
    }
    // The text has to match to the letter, line breaks included. The code shown is C14 and not the
    // B14 that priced() passes.
    EXPECT_TRUE(messages->saw(QStringLiteral("No se encontró un precio de venta asigando para el producto.\n\rCódigo = "
                                             "C14\n\rDescripción = Sin precio")));
}

// The same product and size twice is one line of both quantities; another size
// of it is a line of its own, with the size's stock.
TEST_F(CreditNotes, ProductConceptsOfTheSameSizeShareALine)
{
    taxIncluded(1);
    priced(13, QStringLiteral("Playera"), 116);
    main(QStringLiteral("update products set b_tallas_colores = 1 where id = 13"));
    // Captured by reference: changing it to 6 makes the next dialog return the other size.
    int size = 5;
    lineDialogs().pickSize = [&](qv::sales::SizeChoice &sc) {
        sc.idTalla = size;
        sc.qty = size == 5 ? 7 : 3;
        sc.desc = size == 5 ? QStringLiteral("ROJO M") : QStringLiteral("AZUL G");
        sc.price = Currency::fromUnits(116);
        return true;
    };
    // Units 1 and 2 of size 5 make one line of 3, worth 3 x 116 = 348 with tax and 300 without.
    // Product and size together decide whether a line is shared.
    ASSERT_TRUE(addProductConcept(13, 1, false));
    ASSERT_TRUE(addProductConcept(13, 2, false));
    size = 6;
    ASSERT_TRUE(addProductConcept(13, 1, false));
    const std::vector<ConceptRow> rows = concepts(dmData->dbLocal());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].qty, 3);
    EXPECT_EQ(rows[0].total.toString(), QStringLiteral("348.0000"));
    EXPECT_EQ(rows[0].importeNeto.toString(), QStringLiteral("300.0000"));
    EXPECT_EQ(cart(QStringLiteral("id_talla"), rows[0].seq).toInt(), 5);
    // The size's stock is set and not summed: it stays 7 after two additions.
    EXPECT_DOUBLE_EQ(cart(QStringLiteral("qty_inv"), rows[0].seq).toDouble(), 7);
    EXPECT_EQ(rows[1].desc, QStringLiteral("Playera AZUL G"));
    EXPECT_EQ(cart(QStringLiteral("id_talla"), rows[1].seq).toInt(), 6);
    // Adds both lines: 300 + 100 = 400, plus 16 % is 464.
    const NoteTotals t = noteTotals(dmData->dbLocal(), false, -2);
    EXPECT_EQ(t.sub.toString(), QStringLiteral("400.0000"));
    EXPECT_EQ(t.total().toString(), QStringLiteral("464.0000"));
}

// Several taxes per product: a product concept gets its tax rows, which follow
// a change of quantity and of amount, and the concept for an amount, which has
// none, still carries its own tax in the totals.
TEST_F(CreditNotes, SeveralTaxesPerProductFollowEveryChange)
{
    taxIncluded(1);
    addTax(73, QStringLiteral("003"), 8, 1);
    // The 16 % is charged on top of the 8 %: 100 + 8 = 108, and 108 x 0.16 = 17.28, which gives
    // 125.28.
    priced(20, QStringLiteral("Refresco"), 125.28); // 100 + 8 % + 16 %
    giveTax(20, 71);
    giveTax(20, 73);
    ASSERT_TRUE(addProductConcept(20, 1, true)) << qPrintable(messages->last());
    // The tax rows refer to the line's id, whereas the concept functions called below take its
    // seq, here 1.
    const int id = localValue(QStringLiteral("select id from parts where id_prod = 20")).toInt();
    const auto taxRows = [&] {
        return Currency::fromVariant(localValue(QStringLiteral("select sum(importe) from parts_impuestos where "
                                                               "id_parts = ?"),
                                                {id}))
            .toString();
    };
    EXPECT_EQ(money(QStringLiteral("price"), 1), QStringLiteral("100.0000"));
    EXPECT_EQ(taxRows(), QStringLiteral("25.2800"));
    // The tax rows are kept for the whole line and not per unit: 2 x 25.28 = 50.56.
    setConceptQuantity(dmData->dbLocal(), 1, 2, true, -2);
    EXPECT_EQ(taxRows(), QStringLiteral("50.5600"));
    // The new amount is for one unit with its taxes: 187.92 / 1.2528 = 150. The line has two
    // units, so its tax rows become 2 x 37.92 = 75.84.
    editConcept(dmData->dbQXV2(), dmData->dbLocal(), 1, QStringLiteral("Refresco grande"), Currency::fromDouble(187.92),
                true, -2);
    EXPECT_EQ(money(QStringLiteral("price"), 1), QStringLiteral("150.0000"));
    EXPECT_EQ(taxRows(), QStringLiteral("75.8400"));
    NoteTotals t = noteTotals(dmData->dbLocal(), true, -2);
    EXPECT_EQ(t.sub.toString(), QStringLiteral("300.0000"));
    EXPECT_EQ(t.total().toString(), QStringLiteral("375.8400"));
    // Removing the concept has to take its tax rows along; left behind, they would belong to no
    // line.
    deleteConcept(1);
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts_impuestos")).toInt(), 0);

    // This concept has no rows in parts_impuestos, so in the mode of several taxes the totals must
    // fall back on the tax held in the line, or the 16 would be lost.
    addAmountConcept(dmData->dbLocal(), noteTax(dmData->dbQXV2(), 71), Currency::fromUnits(116), QString(), -2);
    t = noteTotals(dmData->dbLocal(), true, -2);
    EXPECT_EQ(t.sub.toString(), QStringLiteral("100.0000"));
    EXPECT_EQ(t.tax.toString(), QStringLiteral("16.0000"));
}

// The concepts of a related invoice: each sale line at the unit price it was
// charged (tax included even where list prices are not), its discount taken
// off the gross price and split again, at the tax the sale line was charged.
TEST_F(CreditNotes, InvoiceLinesRecomputeTheirDiscounts)
{
    // The expected figures are the same for both values: the sale's own prices count, whatever the
    // setting says about list prices.
    for (int taxIncludedSetting : {1, 0}) {
        SCOPED_TRACE(taxIncludedSetting);
        taxIncluded(taxIncludedSetting);
        // Lines go before the documents and bills they refer to. The first pass needs the deletes
        // too, because SetUp() has already added product 1.
        main(QStringLiteral("delete from documents_parts"));
        main(QStringLiteral("delete from documents"));
        main(QStringLiteral("delete from electronic_bill"));
        main(QStringLiteral("delete from products_prices"));
        main(QStringLiteral("delete from products"));
        local(QStringLiteral("delete from parts"));
        priced(1, QStringLiteral("Cable USB"), 116);
        main(QStringLiteral("insert into electronic_bill (id, uid, status_factura, id_cliente, id_tipocomprobante) "
                            "values (30, ?, 1, 50, 1)"),
             {QLatin1String(Invoice)});
        main(QStringLiteral("insert into documents (id, id_company, id_class, id_client, id_status, doc_no, doc_date, "
                            "b_timbrado, id_bill) values (100, 1, 0, 50, 1, 7, current_date, 1, 30)"));
        // Two units at 116 with 10 % off: 104.40 each, which splits into 90 + 14.40. Before the
        // discount the net price is 100, so the discount is 10 per unit.
        main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, price, tax, precio_real, "
                            "perc_desc, unitario_neto, cdescindividual, desc_short, clv_unidad, clv_producto, clv_iva, "
                            "tasa_cuota_iva, factor_iva, id_tax, id_moneda) values (1, 100, 1, 1, 2, 90, 14.4, 116, 10, 100, "
                            "10, 'Cable USB', 'H87', '43211500', '002', "
                            "'0.160000', 'Tasa', 71, 1)"));
        // Product 999 is not in the catalogue, so its unit and tax can come from nowhere but the
        // sale line: 50 + 4 at 8 %.
        main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, price, tax, precio_real, "
                            "perc_desc, unitario_neto, desc_short, clv_unidad, clv_producto, clv_iva, tasa_cuota_iva, "
                            "factor_iva, id_tax, id_moneda) values (2, 100, 2, 999, 1, 50, 4, 54, 0, 50, 'Servicio', "
                            "'E48', '80111600', '002', '0.080000', 'Tasa', 72, 1)"));
        ASSERT_EQ(invoiceLineCount(dmData->dbQXV2(), 30), 2);
        ASSERT_EQ(addInvoiceConcepts(dmData->dbQXV2(), dmData->dbLocal(), 30, false, -2), 2);
        EXPECT_EQ(money(QStringLiteral("price"), 1), QStringLiteral("90.0000"));
        EXPECT_EQ(money(QStringLiteral("tax"), 1), QStringLiteral("14.4000"));
        // The line total covers both units: 2 x 104.40 = 208.80.
        EXPECT_EQ(money(QStringLiteral("total"), 1), QStringLiteral("208.8000"));
        EXPECT_EQ(money(QStringLiteral("unitario_neto"), 1), QStringLiteral("100.0000"));
        EXPECT_EQ(money(QStringLiteral("cDescIndividual"), 1), QStringLiteral("10.0000"));
        // monto_desc is the discount of the whole line, 2 x 10, while cDescIndividual is that of
        // one unit.
        EXPECT_EQ(money(QStringLiteral("monto_desc"), 1), QStringLiteral("20.0000"));
        EXPECT_DOUBLE_EQ(cart(QStringLiteral("perc_desc"), 1).toDouble(), 10);
        EXPECT_EQ(money(QStringLiteral("price"), 2), QStringLiteral("50.0000"));
        EXPECT_EQ(money(QStringLiteral("tax"), 2), QStringLiteral("4.0000"));
        EXPECT_EQ(cart(QStringLiteral("clv_unidad"), 2).toString(), QStringLiteral("E48"));
        // Net 2 x 90 + 50 = 230 and tax 2 x 14.40 + 4 = 32.80. The discount is already taken off
        // in the price and must not be subtracted a second time.
        const NoteTotals t = noteTotals(dmData->dbLocal(), false, -2);
        EXPECT_EQ(t.sub.toString(), QStringLiteral("230.0000"));
        EXPECT_EQ(t.tax.toString(), QStringLiteral("32.8000"));
        EXPECT_EQ(t.total().toString(), QStringLiteral("262.8000"));
    }
}

} // namespace
