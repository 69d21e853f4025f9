// One complement for several invoices from the editor, a batch of documents and
// an invoice of several notes paid in part, each stamped through the loopback
// service: every row written, each XML valid against the SAT's schemas.
#include "OtherTill.h"
#include "payment_fixture.h"

#include "accounts/complements/ComplementEditor.h"
#include "accounts/payments/CreditPayment.h"
#include "accounts/payments/BatchPayments.h"
#include "accounts/payments/InvoiceNotes.h"
#include "ssl/CertificadoEmpresa.h"

using namespace paytest;
namespace pay = qv::acct::pay;
namespace cpl = qv::acct::complements;

namespace {

// Adds the company certificate that the tests pass as `in.cert`, and a reader for the stamped
// file. A failed ASSERT in SetUp keeps the test body from running, so no test saves with a
// certificate that did not load.
class Complements : public PaymentFixture {
protected:
    void SetUp() override
    {
        PaymentFixture::SetUp();
        ASSERT_TRUE(qv::cfdi::cargarCertificado(*dmData, cert));
    }
    // Also checks the file against the schemas, which is why a test may call it and drop the
    // result. The check is an EXPECT because ASSERT can only return from a void function.
    QByteArray stampedXml(const pay::SaveResult &r)
    {
        const QString path = r.files.value(QStringLiteral("rutaXML"));
        EXPECT_EQ(cfditest::schemaErrors(path, certs.path()).toStdString(), "");
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // A batch of client 50 by transfer, on 15 December at 11:00.
    static pay::BatchInput batchOfClient50()
    {
        pay::BatchInput in;
        in.client = 50;
        in.clientName = QStringLiteral("CLIENTE DE PRUEBA");
        in.tender = 5;
        in.tenderKey = QStringLiteral("03");
        in.date = QDate(2026, 12, 15);
        in.time = QTime(11, 0);
        return in;
    }
    // Hides the base's `cert`, which is the loopback server's own; inside this class and its tests
    // the plain name means this one.
    qv::cfdi::CertificadoEmpresa cert;
};

// The staged taxes of an invoice read from its XML: 16 % and 0 % concepts give two
// transfer lines scaled by one share; exempt ones a single "Exento" line without
// amount; a file that does not read is refused.
TEST_F(Complements, InvoiceTaxesFromItsXml)
{
    struct Case {
        const char *name;
        QString concepts;
        const char *amount, *total;
        std::vector<std::tuple<QString, QString, const char *, const char *>> lines; // factor, rate, base, amount
    };
    // The share is amount over total, 83 / 166 = 0.5: base 100 with tax 16 becomes 50 and 8, and
    // base 50 at 0 % becomes 25 and 0. The exempt case halves 80 to 40 in the same way.
    const Case cases[] = {
        {"16 % and 0 %", Complements::conceptXml("100", "100", "16", "0.160000") + Complements::conceptXml("50", "50", "0", "0.000000"),
         "83", "166", {{"Tasa", "0.160000", "50", "8"}, {"Tasa", "0.000000", "25", "0"}}},
        {"exempt", Complements::conceptXml("80", "80", "0", "", "Exento"), "40", "80", {{"Exento", "Exento", "40", "0"}}},
    };
    int relation = 0;
    for (const Case &c : cases) {
        // Each case stages under its own negative number, -1 and then -2, so the second does not
        // read back the first one's lines.
        --relation;
        const QString path = folder->path() + QStringLiteral("xml%1.xml").arg(-relation);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" Total=\"%1\" "
                               "TipoDeComprobante=\"I\"><cfdi:Conceptos>%2</cfdi:Conceptos></cfdi:Comprobante>")
                    .arg(QLatin1String(c.total), c.concepts)
                    .toUtf8());
        // Closing flushes the text to disk before impuestosDesdeXml opens the same path.
        f.close();
        qv::cfdi::impuestosDesdeXml(dmData->dbLocal(), path, relation, money(c.amount), money(c.total), -2);
        const std::vector<pay::StagedTax> staged = pay::stagedTaxes(dmData->dbLocal(), relation);
        // Has to stop the test on a mismatch, as the loop below indexes c.lines by the staged
        // position. That also makes the order of the lines part of the check.
        ASSERT_EQ(staged.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < staged.size(); ++i) {
            EXPECT_EQ(staged[i].factor, std::get<0>(c.lines[i])) << c.name;
            EXPECT_EQ(staged[i].tasa, std::get<1>(c.lines[i])) << c.name;
            EXPECT_EQ(staged[i].base, money(std::get<2>(c.lines[i]))) << c.name;
            EXPECT_EQ(staged[i].importe, money(std::get<3>(c.lines[i]))) << c.name;
        }
    }
    const QString broken = folder->path() + QStringLiteral("roto.xml");
    QFile f(broken);
    f.open(QIODevice::WriteOnly);
    // Neither element is closed, so the text is not well-formed XML; the expected result is an
    // exception and not an empty set of taxes.
    f.write("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\"><cfdi:Conceptos>");
    f.close();
    EXPECT_THROW(qv::cfdi::impuestosDesdeXml(dmData->dbLocal(), broken, -9, money("1"), money("2"), -2),
                 qv::cfdi::FacturaError);
}

// One complement for two invoices: the one of a single note pays the note, the one
// of several notes only its invoice; links, invoice balances and the payment rows.
TEST_F(Complements, EditorComplementForTwoInvoices)
{
    addBill(1, uuidOf(901), "100", "16", 71);
    addDoc({1, "100", "16", {{"0.160000", "100", "16"}}, 1});
    // Half the base is taxed: 50 at 16 % gives 8 and 50 at 0 % gives nothing, 108 in all, which is
    // what notes 2 and 3 owe together (58 + 50). Those notes have no tax totals of their own.
    addBill(2, uuidOf(902), "100", "8", 72,
            Complements::conceptXml("50", "50", "8", "0.160000") + Complements::conceptXml("50", "50", "0", "0.000000"));
    addDoc({2, "50", "8", {}, 2});
    addDoc({3, "50", "0", {}, 2});

    const cpl::InvoiceChoice one = cpl::invoiceFromList(dmData->dbQXV2(), uuidOf(901), 1, QString());
    EXPECT_EQ(one.FIDDoc, 1);
    EXPECT_EQ(one.saldoAnterior, money("116"));
    EXPECT_EQ(one.letra, 1);
    const cpl::InvoiceChoice several = cpl::invoiceFromXml(
        dmData->dbQXV2(), folder->path() + QStringLiteral("facturas/") + uuidOf(902) + QStringLiteral(".xml"));
    // Two notes share invoice 2, so no single document is named and the choice is held by its bill
    // id.
    EXPECT_EQ(several.FIDDoc, 0);
    EXPECT_EQ(several.FIDBill, 2);
    EXPECT_EQ(several.saldoAnterior, money("108"));

    std::vector<qv::cfdi::DocumentoPagado> rows;
    // rowFor sees the list as it stands before the new row is added; stageRowTaxes comes after,
    // because it takes the finished row.
    rows.push_back(cpl::rowFor(rows, one, one.letra, one.saldoAnterior, money("116")));
    cpl::stageRowTaxes(*dmData, one, rows.back());
    EXPECT_EQ(cpl::addRefusal(rows, uuidOf(901)), QStringLiteral("El UUID de la factura ya se encuentrá la lista. "));
    rows.push_back(cpl::rowFor(rows, several, several.letra, several.saldoAnterior, money("54")));
    cpl::stageRowTaxes(*dmData, several, rows.back());
    // With no single note to name, the row gets a negative id, and its taxes are staged under that
    // same number: two lines, one for each rate in the XML.
    EXPECT_EQ(rows.back().id_doc, -2);
    EXPECT_EQ(pay::stagedTaxes(dmData->dbLocal(), -2).size(), 2u);

    EXPECT_EQ(cpl::stampRefusal(0, rows), QStringLiteral("No se ha seleccionado cliente."));
    EXPECT_EQ(cpl::stampRefusal(50, {}), QStringLiteral("No se encontró información."));
    // A copy, so that the row saved below keeps its 54; 108.01 is one cent above the previous
    // balance of 108.
    std::vector<qv::cfdi::DocumentoPagado> over = rows;
    over.back().ImpPagado = money("108.01");
    EXPECT_EQ(cpl::stampRefusal(50, over), QString::fromUtf8(pay::BalanceTaken));
    EXPECT_EQ(cpl::stampRefusal(50, rows), QString());

    cpl::ComplementInput in;
    in.client = 50;
    in.tender = 3;
    in.tenderKey = QStringLiteral("02");
    in.date = QDate(2026, 12, 15);
    in.time = QTime(9, 0);
    in.rows = rows;
    in.cert = &cert;
    const pay::SaveResult r = cpl::saveComplement(*dmData, in);
    ASSERT_TRUE(r.saved()) << qPrintable(r.error) << qPrintable(messages->last());
    const QByteArray xml = stampedXml(r);
    // 116 for the first invoice plus 54 for the second. The 54 is half of 108, so half of the 50
    // at 0 % is stated as base, 25.00.
    EXPECT_TRUE(xml.contains("Monto=\"170.00\""));
    EXPECT_TRUE(xml.contains("TotalTrasladosBaseIVA0=\"25.00\""));
    EXPECT_EQ(count("select count(*) from electronic_relational where id_rel = ?", {r.idComplemento}), 2);
    // The link holds the invoice's own figures, 108 - 54 = 54, and its first number; the
    // complement's own row, checked further down, has no_letra 0 since it covers two invoices.
    EXPECT_EQ(count("select count(*) from electronic_relational where id_rel = ? and id_detail = 2 and "
                    "amout_pagado = 54 and amount_saldo = 54 and amount_saldo_anterior = 108 and no_letra = 1",
                    {r.idComplemento}),
              1);
    // id_status 1 goes with a balance of 0: invoice 1 is settled, while invoice 2 still owes 54.
    EXPECT_EQ(count("select count(*) from electronic_bill where id = 1 and saldo = 0 and pagado = 116 and id_status = 1"), 1);
    EXPECT_EQ(count("select count(*) from electronic_bill where id = 2 and saldo = 54 and pagado = 54 and id_status = 0"), 1);
    // Only the note of the single-note invoice has a payment.
    EXPECT_EQ(count("select count(*) from documents_cred_payment"), 1);
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_doc = 1 and id_complemento = ? and "
                    "subtotal = 100 and iva = 16 and b_facturado = 1",
                    {r.idComplemento}),
              1);
    EXPECT_EQ(count("select id_status from documents where id = 1"), 1);
    // Still 50 + 8: the payment on an invoice of several notes is not spread over them here.
    EXPECT_EQ(amount("select amount_saldo from documents where id = 2"), money("58"));
    EXPECT_EQ(count("select count(*) from electronic_comple where id = ? and id_bill = 0 and no_letra = 0 and "
                    "amount = 170",
                    {r.idComplemento}),
              1);
    // The next complement of the invoice continues its numbering.
    EXPECT_EQ(cpl::invoiceFromXml(dmData->dbQXV2(),
                                  folder->path() + QStringLiteral("facturas/") + uuidOf(902) + QStringLiteral(".xml"))
                  .letra,
              2);
}

// "Cargar CFDI XML" with the invoice of one note: the complement pays the note
// as the list does (its balance, its status and its payment row), so the note
// no longer owes.
TEST_F(Complements, XmlOfAOneNoteInvoicePaysTheNote)
{
    addBill(1, uuidOf(903), "100", "16", 73);
    addDoc({1, "100", "16", {{"0.160000", "100", "16"}}, 1});
    // Document 1 is the single one that points to this invoice, so the choice read from the XML
    // names it, unlike invoice 902 in the test above.
    const cpl::InvoiceChoice c = cpl::invoiceFromXml(
        dmData->dbQXV2(), folder->path() + QStringLiteral("facturas/") + uuidOf(903) + QStringLiteral(".xml"));
    ASSERT_TRUE(c.refusal.isEmpty()) << qPrintable(c.refusal);
    EXPECT_EQ(c.FIDDoc, 1);
    EXPECT_EQ(c.saldoAnterior, money("116"));
    cpl::ComplementInput in;
    in.client = 50;
    in.tender = 3;
    in.tenderKey = QStringLiteral("03");
    in.date = QDate(2026, 12, 15);
    in.time = QTime(9, 0);
    in.rows.push_back(cpl::rowFor(in.rows, c, c.letra, c.saldoAnterior, money("116")));
    cpl::stageRowTaxes(*dmData, c, in.rows.back());
    in.cert = &cert;
    const pay::SaveResult r = cpl::saveComplement(*dmData, in);
    ASSERT_TRUE(r.saved()) << qPrintable(r.error) << qPrintable(messages->last());
    stampedXml(r);
    EXPECT_EQ(amount("select amount_saldo from documents where id = 1"), Currency());
    EXPECT_EQ(amount("select amount_payment from documents where id = 1"), money("116"));
    EXPECT_EQ(count("select id_status from documents where id = 1"), 1);
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_doc = 1 and monto = 116 and "
                    "id_complemento = ? and saldo_anterior = 116 and saldo_insoluto = 0",
                    {r.idComplemento}),
              1);
    EXPECT_EQ(count("select count(*) from electronic_bill where id = 1 and saldo = 0 and id_status = 1"), 1);
}

// A batch of three: one payment each for exactly its balance, under one global
// payment, with one complement of the three invoices; "Facturar monto" keeps only
// invoiced rows and an empty batch stores nothing.
TEST_F(Complements, BatchOfThree)
{
    for (int i = 1; i <= 3; ++i) {
        addBill(i, uuidOf(910 + i), "100", "16", 80 + i);
        // Document 2 has 16 paid already, so it owes 100 where the others owe 116, and its payment
        // has to be 100 too.
        addDoc({i, "100", "16", {{"0.160000", "100", "16"}}, i, i == 2 ? "16" : "0"});
    }
    addDoc({4, "10", "0"});
    addBill(5, uuidOf(915), "10", "0", 85, QString(), 1);
    addDoc({5, "10", "0", {}, 5}); // invoiced under an older version: not listed
    std::vector<pay::OpenDocument> rows = pay::batchDocuments(dmData->dbQXV2(), 50);
    ASSERT_EQ(rows.size(), 4u);
    pay::selectAll(rows, true, false);
    // 116 + 100 + 116 + 10 = 342; dropping document 4, which has no invoice, leaves 332.
    EXPECT_EQ(pay::tickedTotal(rows), money("342"));
    pay::facturarChanged(rows, true, true);
    EXPECT_EQ(rows[3].b_marcar, 0);
    EXPECT_EQ(pay::tickedTotal(rows), money("332"));

    pay::BatchInput in = batchOfClient50();
    // The empty save goes first, on a copy, so the ticks in `rows` are still there for the real
    // one.
    std::vector<pay::OpenDocument> none = rows;
    pay::selectAll(none, false, false);
    in.rows = none;
    const QString before = written();
    const pay::SaveResult empty = pay::saveBatch(*dmData, in);
    EXPECT_FALSE(empty.saved());
    EXPECT_EQ(empty.error, QString::fromUtf8(pay::NotFinished));
    EXPECT_EQ(written(), before);

    in.rows = rows;
    in.cert = &cert;
    const pay::SaveResult r = pay::saveBatch(*dmData, in);
    ASSERT_TRUE(r.saved()) << qPrintable(r.error) << qPrintable(messages->last());
    const QByteArray xml = stampedXml(r);
    EXPECT_EQ(xml.count("<pago20:DoctoRelacionado"), 3);
    EXPECT_TRUE(xml.contains("Monto=\"332.00\""));
    ASSERT_GT(r.idGlobal, 0);
    EXPECT_EQ(count("select count(*) from tbl_pagos_globales where id = ? and id_cliente = 50 and amount = 332",
                    {r.idGlobal}),
              1);
    // saldo_anterior = monto holds for all three, as each payment takes the whole balance: 100 for
    // document 2 and 116 for the others.
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_pago_global = ? and id_complemento = ? and "
                    "saldo_insoluto = 0 and b_facturado = 1 and saldo_anterior = monto",
                    {r.idGlobal, r.idComplemento}),
              3);
    EXPECT_EQ(amount("select monto from documents_cred_payment where id_doc = 2"), money("100"));
    EXPECT_EQ(count("select count(*) from documents where id in (1, 2, 3) and id_status = 1 and amount_saldo = 0 and "
                    "amount_payment = amount_total"),
              3);
    // Listed but unticked, so it is left as it was.
    EXPECT_EQ(count("select id_status from documents where id = 4"), 0);
}

// A batch pays each ticked balance as the list showed it: when another till
// cancelled a payment of one meanwhile, its complement would state a balance
// that is no longer the previous one, so nothing is stored and the user is told.
TEST_F(Complements, BatchRefusedWhenAListedBalanceChanged)
{
    for (int i = 1; i <= 2; ++i) {
        addBill(i, uuidOf(930 + i), "100", "16", 80 + i);
        addDoc({i, "100", "16", {{"0.160000", "100", "16"}}, i, i == 2 ? "16" : "0"});
    }
    std::vector<pay::OpenDocument> rows = pay::batchDocuments(dmData->dbQXV2(), 50);
    ASSERT_EQ(rows.size(), 2u);
    pay::selectAll(rows, true, false);
    // Has to come after the list was read: the rows still say 100 for document 2 while the
    // database now says 116.
    qvtest::otherTill(QStringLiteral("update documents set amount_payment = 0, amount_saldo = 116 where id = 2"));
    pay::BatchInput in = batchOfClient50();
    in.rows = rows;
    in.cert = &cert;
    // Taken after the other till's update, since the string includes the sum of the balances, by
    // now 116 + 116 = 232; an earlier one would differ even if the save stored nothing.
    const QString before = written();
    const pay::SaveResult r = pay::saveBatch(*dmData, in);
    EXPECT_FALSE(r.saved());
    EXPECT_EQ(r.error, QString::fromUtf8(pay::BalanceMoved));
    EXPECT_EQ(written(), before);
    EXPECT_EQ(amount("select amount_saldo from documents where id = 2"), money("116"));
}

// An invoice of three notes paid in part: the first settled, the second in part,
// the third untouched; the link, the invoice and each payment store what the
// complement carries.
TEST_F(Complements, InvoiceOfThreeNotesPaidInPart)
{
    // Two concepts at the same rate, 232 and 116 with tax, against three notes of 116: both sides
    // come to 348, but concepts and notes do not match one to one.
    addBill(1, uuidOf(920), "300", "48", 90,
            Complements::conceptXml("200", "200", "32", "0.160000") + Complements::conceptXml("100", "100", "16", "0.160000"));
    for (int i = 1; i <= 3; ++i)
        addDoc({i, "100", "16", {}, 1});
    std::optional<pay::InvoiceOfNotes> inv = pay::readInvoiceOfNotes(dmData->dbQXV2(), 1);
    ASSERT_TRUE(inv);
    EXPECT_EQ(inv->refusal, QString());
    EXPECT_EQ(inv->amount, money("348"));
    EXPECT_EQ(inv->metodoPago, QStringLiteral("PPD"));
    // Spread in the order of the notes: 116 settles the first, the remaining 34 goes to the
    // second, and the third keeps its place in the list with a zero share.
    const std::vector<pay::NoteShare> split = pay::spreadOverNotes(inv->notes, money("150"));
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0].amount, money("116"));
    EXPECT_EQ(split[0].settles, 1);
    EXPECT_EQ(split[1].amount, money("34"));
    EXPECT_EQ(split[1].settles, 0);
    EXPECT_EQ(split[2].amount, Currency());
    EXPECT_EQ(pay::applyRefusal(money("348.01"), money("348")), QStringLiteral("El monto capturado es mayor al saldo"));

    pay::InvoiceNotesInput in;
    in.invoice = *inv;
    in.amount = money("150");
    in.saldoAnterior = money("348");
    in.letra = 1;
    in.tender = 0;
    in.tenderKey = QStringLiteral("01");
    in.date = QDate(2026, 12, 15);
    in.time = QTime(12, 0);
    in.cert = &cert;
    const pay::SaveResult r = pay::saveInvoiceNotes(*dmData, in);
    ASSERT_TRUE(r.saved()) << qPrintable(r.error) << qPrintable(messages->last());
    const QByteArray xml = stampedXml(r);
    // 348 - 150 = 198, the balance of the whole invoice and not of a note.
    EXPECT_TRUE(xml.contains("ImpSaldoAnt=\"348.00\"") && xml.contains("ImpPagado=\"150.00\"") &&
                xml.contains("ImpSaldoInsoluto=\"198.00\""));
    // The base is the paid share of 300: 150 / 348 x 300 = 129.31, rounded to cents.
    EXPECT_TRUE(xml.contains("TotalTrasladosBaseIVA16=\"129.31\""));
    EXPECT_EQ(count("select count(*) from electronic_relational where id_rel = ? and id_detail = 1 and "
                    "amout_pagado = 150 and amount_saldo_anterior = 348 and amount_saldo = 198",
                    {r.idComplemento}),
              1);
    EXPECT_EQ(count("select count(*) from electronic_bill where id = 1 and saldo = 198 and pagado = 150 and id_status = 0"), 1);
    // The zero share of the third note leaves no payment row.
    EXPECT_EQ(count("select count(*) from documents_cred_payment"), 2);
    // A payment row carries its own note's balances, 116 - 34 = 82, while the link above carries
    // the invoice's 348 and 198.
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_doc = 2 and monto = 34 and "
                    "saldo_anterior = 116 and saldo_insoluto = 82 and id_complemento = ?",
                    {r.idComplemento}),
              1);
    EXPECT_EQ(count("select id_status from documents where id = 1"), 1);
    EXPECT_EQ(count("select id_status from documents where id = 2"), 0);
    EXPECT_EQ(amount("select amount_saldo from documents where id = 3"), money("116"));
}

} // namespace
