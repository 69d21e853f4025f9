// A payment on a credit document: the checks of "OK", the split in the
// document's own proportion, the balance taken once, the lines paid, the
// instalment numbers, and the complement stamped inside the save.
#include "payment_fixture.h"

#include "accounts/payments/CreditPayment.h"
#include "ssl/CertificadoEmpresa.h"

using namespace paytest;
namespace pay = qv::acct::pay;

namespace {

// These tests drive the credit payment save against a test database and read back the rows, the
// balance and the stamped XML it leaves. A test first adds a document, and an invoice where a
// complement is wanted, because the helpers read the document from the database to build the
// input. Tests then adjust that input and pass it to the save, which returns a status, payment ids
// and, when stamped, the UUID and files. Refused or failed saves are judged by comparing snapshots
// of the written data taken before and after.
class CreditPayment : public PaymentFixture {
protected:
    // The document is read anew at each call, so a second call sees what the first payment left.
    // The result is dereferenced unchecked: the document must have been added before.
    pay::CreditPaymentInput input(int doc, const char *amountText)
    {
        pay::CreditPaymentInput in;
        in.doc = *pay::readCreditDocument(dmData->dbQXV2(), doc);
        // This is the balance as the payer sees it, kept apart from the amount. A document of 116
        // with 16 already paid gives 100. Tests overwrite it to imitate a stale screen or the debt
        // of a pay run.
        in.saldo = in.doc.total - in.doc.payment;
        in.amount = money(amountText);
        in.tender = 0;
        in.tenderKey = QStringLiteral("01");
        in.date = QDate(2026, 12, 15);
        in.time = QTime(10, 30);
        return in;
    }
    pay::SaveResult pay(int doc, const char *amountText)
    {
        return pay::saveCreditPayment(*dmData, input(doc, amountText));
    }
    // A failed load is only recorded, since a fatal assertion cannot be used in a function that
    // returns a value. The input keeps a pointer to the certificate, so callers hold the result in
    // a local that outlives the save.
    qv::cfdi::CertificadoEmpresa certificate()
    {
        qv::cfdi::CertificadoEmpresa c;
        EXPECT_TRUE(qv::cfdi::cargarCertificado(*dmData, c));
        return c;
    }
};

// The checks of "OK" in their order: cloud amount both ways, date, amount, balance, start date.
TEST_F(CreditPayment, ChecksRefuseInTheirOrder)
{
    struct Case {
        const char *name;
        // Filled by position: cloud flag and amount, blank-date flag, chosen date, start date,
        // captured amount, balance. An empty message means the payment is accepted.
        pay::CreditPaymentCheck check;
        const char *message;
    };
    const QDate day(2026, 12, 10);
    const Case cases[] = {
        {"cloud less", {true, money("50"), false, day, day, money("49.99"), money("100")},
         "El abono que intenta guardar es menor al descargado desde la nube."},
        {"cloud more", {true, money("50"), false, day, day, money("50.01"), money("100")},
         "El abono que intenta guardar es mayor al descargado desde la nube."},
        {"cloud equal", {true, money("50"), false, day, day, money("50"), money("100")}, ""},
        {"blank date", {false, {}, true, day, day, money("10"), money("100")},
         "No se ha seleccionado una fecha de operación."},
        {"no amount", {false, {}, false, day, day, money("0"), money("100")}, "No se ha capturado el valor abonado."},
        {"a cent more", {false, {}, false, day, day, money("116.01"), money("116")},
         "No se puede capturar una aportación mayor al saldo."},
        {"exact balance", {false, {}, false, day, day, money("116"), money("116")}, ""},
        // With a pay run the balance checked is its debt, not the document's.
        {"above the run's debt", {false, {}, false, day, day, money("60"), money("50")},
         "No se puede capturar una aportación mayor al saldo."},
        {"before the invoice", {false, {}, false, day.addDays(-1), day, money("10"), money("100")},
         "La fecha seleccionada es menor a la de inicio de operaciones."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pay::creditPaymentRefusal(c.check), QString::fromUtf8(c.message)) << c.name;
    // A default Currency is zero, so paying 116 of 116 leaves exactly nothing, with no rounding
    // remainder.
    EXPECT_EQ(pay::pendingAfter(money("116"), money("116")), Currency());
    EXPECT_EQ(pay::pendingAfter(money("116"), money("16")), money("100"));
    EXPECT_FALSE(pay::accountBoxEnabled(0));
    EXPECT_TRUE(pay::accountBoxEnabled(5));
    // 6 closes the plain account box yet opens the complement's accounts two lines below, so the
    // two rules cannot be merged into one.
    EXPECT_FALSE(pay::accountBoxEnabled(6));
    EXPECT_FALSE(pay::complementAccountsEnabled(0));
    EXPECT_TRUE(pay::complementAccountsEnabled(6));
}

// SUBTOTAL and IVA follow the document's own proportion; the exact balance pays
// the document and every line; a balance already taken is refused and nothing moves.
TEST_F(CreditPayment, StoredPaymentsSplitAndSettle)
{
    struct Case {
        const char *name;
        Doc doc;
        const char *amount;
        const char *subtotal, *iva, *saldo;
        int status;
        double linesPaid;
    };
    // The subtotal is the amount times document subtotal over total: 58 × 100 / 116 = 50, and 54 ×
    // 100 / 108 = 50. For the last case 100 × 100 / 116 = 86.2069, and the IVA is the other
    // 13.7931, so both parts add up to the payment. That document starts with 16 paid, which is
    // why 100 settles it.
    const Case cases[] = {
        {"16 % in part", {1, "100", "16"}, "58", "50", "8", "58", 0, 0},
        {"exempt", {2, "100", "0"}, "58", "58", "0", "42", 0, 0},
        {"8 %", {3, "100", "8"}, "54", "50", "4", "54", 0, 0},
        {"exact balance", {4, "100", "16", {}, 0, "16"}, "100", "86.2069", "13.7931", "0", 1, 2},
    };
    for (const Case &c : cases) {
        const Doc &d = c.doc;
        addDoc(d);
        const pay::SaveResult r = pay(d.id, c.amount);
        // Fatal on purpose: after a refused save there may be no payment id, and front() on an
        // empty vector is undefined.
        ASSERT_TRUE(r.saved()) << c.name << " " << qPrintable(r.error);
        ASSERT_EQ(r.paymentIds.size(), 1u) << c.name;
        const int id = r.paymentIds.front();
        EXPECT_EQ(amount("select subtotal from documents_cred_payment where id = ?", {id}), money(c.subtotal)) << c.name;
        EXPECT_EQ(amount("select iva from documents_cred_payment where id = ?", {id}), money(c.iva)) << c.name;
        EXPECT_EQ(amount("select amount_saldo from documents where id = ?", {d.id}), money(c.saldo)) << c.name;
        EXPECT_EQ(count("select id_status from documents where id = ?", {d.id}), c.status) << c.name;
        EXPECT_EQ(count("select b_online from documents where id = ?", {d.id}), 2) << c.name;
        // The minimum over the lines proves the settling case for all of them at once: 2 means no
        // line was left below 2. A payment in part that names no lines leaves them at 0.
        EXPECT_DOUBLE_EQ(qvtest::mainValue("select min(qty_pagado) from documents_parts where id_doc = ?", {d.id})
                             .toDouble(),
                         c.linesPaid)
            << c.name;
        EXPECT_EQ(count("select count(*) from documents_cred_payment where id = ? and id_complemento = 0 and "
                        "coalesce(uuid, '') = '' and st_pago = 1",
                        {id}),
                  1)
            << c.name;
    }
    // The balance another terminal took first: the save is refused whole.
    const QString before = written();
    pay::CreditPaymentInput stale = input(1, "50");
    // The first case left 58 on document 1. The input claims 116 while the table is set to 40, so
    // 50 fits the claimed balance but not the stored one; only a check against the table can
    // refuse it.
    stale.saldo = money("116");
    qvtest::exec(dmData->dbQXV2(), "update documents set amount_saldo = 40 where id = 1");
    const QString now = written();
    const pay::SaveResult r = pay::saveCreditPayment(*dmData, stale);
    EXPECT_EQ(r.status, pay::SaveStatus::BalanceTaken);
    EXPECT_EQ(r.error, QString::fromUtf8(pay::BalanceTaken));
    EXPECT_EQ(written(), now);
    // Shows that the snapshot does notice a changed balance; otherwise the equality above would
    // prove nothing.
    EXPECT_NE(before, now);
}

// The instalments of an invoice count 1, 2, ...; a replacement keeps the replaced
// one's; the lines chosen in part get their quantities; extra statements run with the id.
TEST_F(CreditPayment, InstalmentsLinesAndExtraStatements)
{
    addBill(1, uuidOf(900), "100", "16");
    addDoc({1, "100", "16", {{"0.160000", "100", "16"}}, 1});
    EXPECT_EQ(count("select no_letra from documents_cred_payment where id = ?", {pay(1, "10").paymentIds.at(0)}), 1);
    pay::CreditPaymentInput in = input(1, "20");
    in.linesPaid = {{101, 1.5}, {102, 0}};
    // The payment id exists only once the save is under way, so the caller hands over a function
    // that builds its statements from the id. The note written here lets the test compare that id
    // with the one returned.
    in.extra = [](int payment) {
        return qv::SqlScript{{QStringLiteral("update documents set notas_ = ? where id = 1"), {QString::number(payment)}}};
    };
    const pay::SaveResult second = pay::saveCreditPayment(*dmData, in);
    ASSERT_TRUE(second.saved());
    EXPECT_EQ(count("select no_letra from documents_cred_payment where id = ?", {second.paymentIds.at(0)}), 2);
    EXPECT_DOUBLE_EQ(qvtest::mainValue("select qty_pagado from documents_parts where id = 101").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(qvtest::mainValue("select qty_pagado from documents_parts where id = 102").toDouble(), 0);
    EXPECT_EQ(qvtest::mainValue("select notas_ from documents where id = 1").toString(),
              QString::number(second.paymentIds.at(0)));
    in = input(1, "5");
    in.replaces = true;
    // Two instalments are already stored, so counting would give 3. The 7 can only come from this
    // field.
    in.noLetraPrevio = 7;
    EXPECT_EQ(count("select no_letra from documents_cred_payment where id = ?",
                    {pay::saveCreditPayment(*dmData, in).paymentIds.at(0)}),
              7);
    // A document without invoice numbers its own payments.
    addDoc({2, "50", "0"});
    // Documents 2 and 3 both lack an invoice. If payments without one were counted together, the
    // payment on 3 would be number 2 instead of 1.
    addDoc({3, "50", "0"});
    pay(2, "10");
    EXPECT_EQ(count("select no_letra from documents_cred_payment where id = ?", {pay(3, "10").paymentIds.at(0)}), 1);
}

// The complement of a payment: stamped inside the save, valid against the SAT's
// schemas, stored with the payment; its replacement relates "04" and marks the old one.
TEST_F(CreditPayment, ComplementAndItsReplacement)
{
    addBill(1, uuidOf(900), "100", "16");
    addDoc({1, "100", "16", {{"0.160000", "100", "16"}}, 1});
    const qv::cfdi::CertificadoEmpresa c = certificate();
    pay::CreditPaymentInput in = input(1, "58");
    in.facturar = true;
    // Only the address is stored, so the certificate must stay alive until the save returns.
    in.cert = &c;
    const pay::SaveResult first = pay::saveCreditPayment(*dmData, in);
    ASSERT_TRUE(first.saved()) << qPrintable(messages->last());
    ASSERT_GT(first.idComplemento, 0);
    EXPECT_EQ(first.uuid, uuidOf(1));
    const QString xml = first.files.value(QStringLiteral("rutaXML"));
    EXPECT_EQ(cfditest::schemaErrors(xml, certs.path()).toStdString(), "");
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("IdDocumento=\"" + uuidOf(900).toLatin1() + "\""));
    // The balances chain: 116.00 before, 58.00 paid, 58.00 left.
    EXPECT_TRUE(bytes.contains("ImpSaldoAnt=\"116.00\"") && bytes.contains("ImpPagado=\"58.00\"") &&
                bytes.contains("ImpSaldoInsoluto=\"58.00\"") && bytes.contains("NumParcialidad=\"1\""));
    // The base is the payment without its tax: 58 / 1.16 = 50.
    EXPECT_TRUE(bytes.contains("TotalTrasladosBaseIVA16=\"50.00\""));
    // The payment row and the complement row must agree on id, UUID and invoice, since either may
    // be used to find the other.
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id = ? and id_complemento = ? and uuid = ? "
                    "and b_facturado = 1 and id_bill = 1",
                    {first.paymentIds.at(0), first.idComplemento, first.uuid}),
              1);
    EXPECT_EQ(count("select count(*) from electronic_comple where id = ? and amount = 58 and no_letra = 1 and "
                    "id_bill = 1",
                    {first.idComplemento}),
              1);
    EXPECT_FALSE(lockHeld());

    in = input(1, "58");
    // The input was rebuilt after the first save, so its balance is now 116 − 58 = 58 and this
    // payment takes exactly what is left.
    in.facturar = true;
    in.cert = &c;
    in.replaces = true;
    // The id finds the old complement's row to mark it, while the UUID goes into the stored
    // relation; the checks below cover both.
    in.idComplementoPrevio = first.idComplemento;
    in.uuidPrevio = first.uuid;
    in.noLetraPrevio = 1;
    const pay::SaveResult second = pay::saveCreditPayment(*dmData, in);
    ASSERT_TRUE(second.saved()) << qPrintable(messages->last());
    // A replacement takes a folio of its own and does not reuse the old one.
    EXPECT_NE(second.folio, first.folio);
    EXPECT_TRUE(QByteArray::fromStdString(lastXml).contains("TipoRelacion=\"04\""));
    EXPECT_EQ(count("select count(*) from electronic_comple where id = ? and st_sustituido = 1 and id_comple_susti = ?",
                    {first.idComplemento, second.idComplemento}),
              1);
    EXPECT_EQ(count("select count(*) from electronic_p_sust where id_complemento = ? and clave = '04' and uuid = ?",
                    {second.idComplemento, first.uuid}),
              1);
    // The first payment was not reversed here, so 58 + 58 = 116 settles the document.
    EXPECT_EQ(count("select id_status from documents where id = 1"), 1);
}

// "Facturar abono" from a pay run that collects an instalment of 116 with a
// penalty of 50: the complement states the invoice's balance before the
// payment and pays only what reaches the invoice; the payment row keeps the
// money received and the same balances. A payment of penalties only has no
// complement to issue.
TEST_F(CreditPayment, PayRunComplementPaysTheInvoiceItsPart)
{
    addBill(1, uuidOf(910), "100", "16");
    addDoc({1, "100", "16", {{"0.160000", "100", "16"}}, 1});
    main(QStringLiteral("insert into documents_corrida (id, id_doc, seq, date_corrida, monto, tipo_cobro, estatus) "
                        "values (101, 1, 1, current_date - 4, 116, 1, 0)"));
    const qv::cfdi::CertificadoEmpresa c = certificate();
    pay::CreditPaymentInput in = input(1, "166");
    // The helper would give the document's own balance of 116, and 166 would exceed it. The run's
    // debt, 116 + 50, replaces it.
    in.saldo = money("166");
    in.facturar = true;
    in.cert = &c;
    // The part of the payment that comes off the document: 116 of 166, leaving the 50 of penalty
    // outside. Where this is not set, as in the earlier tests, the whole amount comes off.
    in.balanceTake = money("116");
    // Marks the instalment collected and ties it to the new payment. The condition on estatus
    // makes the update match no row if it was collected already.
    in.extra = [](int payment) {
        return qv::SqlScript{{QStringLiteral("update documents_corrida set estatus = 1, id_payment = ? where id = 101 "
                                             "and estatus = 0"),
                              {payment}}};
    };
    const pay::SaveResult r = pay::saveCreditPayment(*dmData, in);
    ASSERT_TRUE(r.saved()) << qPrintable(r.error) << qPrintable(messages->last());
    const QString xml = r.files.value(QStringLiteral("rutaXML"));
    EXPECT_EQ(cfditest::schemaErrors(xml, certs.path()).toStdString(), "");
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("ImpSaldoAnt=\"116.00\"")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("ImpPagado=\"116.00\"") && bytes.contains("ImpSaldoInsoluto=\"0.00\""));
    EXPECT_TRUE(bytes.contains("Monto=\"116.00\""));
    // The row keeps the 166 received, although its balances go from 116 to 0 and so differ by only
    // 116.
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id = ? and monto = 166 and saldo_anterior = 116 "
                    "and saldo_insoluto = 0",
                    {r.paymentIds.at(0)}),
              1);
    EXPECT_EQ(count("select id_status from documents where id = 1"), 1);

    addBill(2, uuidOf(911), "100", "16");
    // Already paid in full with 116, so no invoice balance remains for the payment of 30.
    addDoc({2, "100", "16", {{"0.160000", "100", "16"}}, 2, "116"});
    in = input(2, "30");
    in.saldo = money("30");
    in.facturar = true;
    in.cert = &c;
    // An explicit zero is not the same as leaving the field unset: it says that none of the 30
    // reaches the invoice, and with a complement requested the save is refused.
    in.balanceTake = Currency();
    const pay::SaveResult penaltyOnly = pay::saveCreditPayment(*dmData, in);
    EXPECT_FALSE(penaltyOnly.saved());
    EXPECT_EQ(penaltyOnly.error, QString::fromUtf8(pay::NothingToInvoice));
}

// A refused stamp writes nothing; a trigger failing after a good stamp writes
// nothing either, keeps the stamped files and names the UUID.
TEST_F(CreditPayment, FailedStampOrLaterFailureWritesNothing)
{
    addBill(1, uuidOf(900), "100", "16");
    addDoc({1, "100", "16", {{"0.160000", "100", "16"}}, 1});
    const qv::cfdi::CertificadoEmpresa c = certificate();
    pay::CreditPaymentInput in = input(1, "58");
    in.facturar = true;
    in.cert = &c;
    // Taken after the invoice and document are in place, so a later difference could only come
    // from the saves.
    const QString before = written();
    // Makes the stamping service answer with an error; it is set back to 200 before the next
    // attempt.
    status = 400;
    EXPECT_EQ(pay::saveCreditPayment(*dmData, in).status, pay::SaveStatus::StampRefused);
    EXPECT_EQ(written(), before);
    // The folio lock has to be released on the failing path as well, or the next stamp could not
    // take it.
    EXPECT_FALSE(lockHeld());

    status = 200;
    // The exception must exist before the trigger that raises it. The trigger fires when the
    // payment row is inserted, which comes after the stamp, so the failure strikes with a
    // complement already issued.
    unprepared(QStringLiteral("create exception E_PAGO 'pago rechazado'"));
    unprepared(QStringLiteral("create trigger PAGO_FALLA for documents_cred_payment active before insert as begin "
                              "exception E_PAGO; end"));
    // The folio counter is compared on its own: a stamp whose save failed must not leave it
    // advanced. Null counts as 0.
    const int folioBefore = count("select coalesce(no_complemento, 0) from cat_company where id = 1");
    // The same input can be used again because the refused attempt left the balance at 116.
    const pay::SaveResult r = pay::saveCreditPayment(*dmData, in);
    EXPECT_EQ(r.status, pay::SaveStatus::StampedNotStored);
    EXPECT_EQ(written(), before);
    EXPECT_EQ(count("select coalesce(no_complemento, 0) from cat_company where id = 1"), folioBefore);
    // With the database rolled back, the XML on disk and the UUID in the message are what remains
    // to trace the stamped complement.
    EXPECT_TRUE(QFile::exists(r.files.value(QStringLiteral("rutaXML"))));
    EXPECT_TRUE(messages->last().contains(r.uuid)) << qPrintable(messages->last());
    EXPECT_FALSE(lockHeld());
}

} // namespace
