// The payment history: states shown, cancelling a payment returns its amount once,
// a complement of several notes is not cancelled here, a cancellation waiting for
// the receiver is completed by the status query, and a payment stored without
// complement is stamped later with the current date.
#include "payment_fixture.h"
#include "OtherTill.h"

#include "accounts/payments/CreditPayment.h"
#include "accounts/payments/InvoiceNotes.h"
#include "accounts/payments/PaymentHistory.h"
#include "records/ElectronicRecords.h"
#include "ssl/CertificadoEmpresa.h"

using namespace paytest;
namespace pay = qv::acct::pay;

namespace {

class History : public PaymentFixture {
protected:
    int payNow(int doc, const char *amountText, const qv::cfdi::CertificadoEmpresa *c = nullptr,
               std::vector<std::pair<int, double>> lines = {})
    {
        pay::CreditPaymentInput in;
        in.doc = *pay::readCreditDocument(dmData->dbQXV2(), doc);
        in.saldo = in.doc.total - in.doc.payment;
        in.amount = money(amountText);
        in.tenderKey = QStringLiteral("01");
        in.date = QDate(2026, 12, 10);
        in.time = QTime(8, 0);
        in.facturar = c != nullptr;
        in.cert = c;
        in.linesPaid = std::move(lines);
        const pay::SaveResult r = pay::saveCreditPayment(*dmData, in);
        EXPECT_TRUE(r.saved()) << qPrintable(r.error) << qPrintable(messages->last());
        return r.paymentIds.empty() ? 0 : r.paymentIds.front();
    }
};

TEST(PaymentStates, ByComplementOrStatus)
{
    struct Case {
        bool complement;
        int stCancelado, status;
        const char *text;
    } cases[] = {
        {true, 0, 2, "Activo"},      {true, 1, 1, "Cancelado"}, {true, 2, 1, "Esperando confirmación"},
        {false, 2, 0, "Pendiente"},  {false, 0, 1, "Pagado"},   {false, 0, 2, "Cancelado"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pay::paymentState(c.complement, c.stCancelado, c.status), QString::fromUtf8(c.text)) << c.text;
}

// A paid document goes back to state 0 with its balance; a second reversal finds
// nothing left to return. The refusals of the buttons.
TEST_F(History, CancellingReturnsTheAmountOnce)
{
    addDoc({1, "100", "16"});
    payNow(1, "16");
    const int id = payNow(1, "100");
    ASSERT_EQ(count("select id_status from documents where id = 1"), 1);
    std::vector<pay::PaymentRow> rows = pay::documentPayments(dmData->dbQXV2(), 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].UID, QStringLiteral("No Aplica"));
    EXPECT_EQ(rows[1].ESTATUS, QStringLiteral("Pagado"));
    EXPECT_EQ(pay::substituteRefusal(&rows[1]), QStringLiteral("No se puede sustituir un registro pagado."));
    EXPECT_EQ(pay::cancelRefusal(nullptr, 0), QStringLiteral("No se encontró información en la vista."));
    EXPECT_EQ(pay::cancelRefusal(&rows[1], 0), QString());

    EXPECT_EQ(pay::reversePayments(*dmData, id, 0), 1);
    EXPECT_EQ(pay::reversePayments(*dmData, id, 0), 0);
    EXPECT_EQ(count("select id_status from documents where id = 1"), 0);
    EXPECT_EQ(amount("select amount_saldo from documents where id = 1"), money("100"));
    EXPECT_EQ(amount("select amount_payment from documents where id = 1"), money("16"));
    rows = pay::documentPayments(dmData->dbQXV2(), 1);
    EXPECT_EQ(rows[1].ESTATUS, QStringLiteral("Cancelado"));
    EXPECT_EQ(pay::cancelRefusal(&rows[1], 0), QStringLiteral("El pago se encuentra cancelado."));
    EXPECT_EQ(pay::stampRefusal(&rows[1]), QStringLiteral("El pago se encuentra cancelado."));
    EXPECT_EQ(pay::substituteRefusal(&rows[1]), QString());
}

// Cancelling a payment unpays the lines it paid, chosen by product or settled by
// it, and no others; no line is ever paid beyond its quantity.
TEST_F(History, CancellingAPaymentUnpaysOnlyTheLinesItPaid)
{
    const auto paid = [this](int part) {
        return qvtest::mainValue("select qty_pagado from documents_parts where id = ?", {part}).toDouble();
    };
    addDoc({1, "100", "16"});
    const int byProduct = payNow(1, "58", nullptr, {{101, 2}});
    EXPECT_DOUBLE_EQ(paid(101), 2);
    EXPECT_DOUBLE_EQ(paid(102), 0);
    const int settling = payNow(1, "58", nullptr, {{102, 2}});
    ASSERT_EQ(count("select id_status from documents where id = 1"), 1);
    EXPECT_DOUBLE_EQ(paid(101), 2);
    EXPECT_DOUBLE_EQ(paid(102), 2);

    EXPECT_EQ(pay::reversePayments(*dmData, settling, 0), 1);
    EXPECT_DOUBLE_EQ(paid(101), 2) << "the first payment's line stays paid";
    EXPECT_DOUBLE_EQ(paid(102), 0);
    EXPECT_EQ(pay::reversePayments(*dmData, byProduct, 0), 1);
    EXPECT_DOUBLE_EQ(paid(101), 0);
    EXPECT_EQ(count("select count(*) from documents_cred_payment_parts"), 0);

    // A plain payment that settles the note, then its cancellation.
    const int whole = payNow(1, "116");
    EXPECT_DOUBLE_EQ(paid(101), 2);
    EXPECT_DOUBLE_EQ(paid(102), 2);
    EXPECT_EQ(pay::reversePayments(*dmData, whole, 0), 1);
    EXPECT_DOUBLE_EQ(paid(101), 0);
    EXPECT_DOUBLE_EQ(paid(102), 0);
}

// A complement that paid several notes counts more than one payment: refused here.
TEST_F(History, ComplementOfSeveralNotesIsRefused)
{
    addBill(1, uuidOf(930), "200", "32", 60);
    addDoc({1, "100", "16", {}, 1});
    addDoc({2, "100", "16", {}, 1});
    qv::cfdi::CertificadoEmpresa c;
    ASSERT_TRUE(qv::cfdi::cargarCertificado(*dmData, c));
    pay::InvoiceNotesInput in;
    in.invoice = *pay::readInvoiceOfNotes(dmData->dbQXV2(), 1);
    in.amount = in.saldoAnterior = money("232");
    in.tenderKey = QStringLiteral("01");
    in.date = QDate(2026, 12, 15);
    in.time = QTime(12, 0);
    in.cert = &c;
    const pay::SaveResult r = pay::saveInvoiceNotes(*dmData, in);
    ASSERT_TRUE(r.saved()) << qPrintable(messages->last());
    const std::vector<pay::PaymentRow> rows = pay::documentPayments(dmData->dbQXV2(), 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ESTATUS, QStringLiteral("Activo"));
    EXPECT_EQ(pay::cancelRefusal(&rows[0], qv::cfdi::no_ticketsEnComplemento(dmData->dbQXV2(), rows[0].ID_COMPLEMENTO)),
              QStringLiteral("No se puede cancelar un complemento con pagos parciales de varias notas"));
}

// The service accepts the cancellation but the receiver must agree: the payment shows
// it waiting and keeps its amount; "Estatus" later finds it cancelled and the amount returns.
TEST_F(History, PendingCancellationCompletedByStatus)
{
    addBill(1, uuidOf(940), "100", "16");
    addDoc({1, "100", "16", {{"0.160000", "100", "16"}}, 1});
    qv::cfdi::CertificadoEmpresa c;
    ASSERT_TRUE(qv::cfdi::cargarCertificado(*dmData, c));
    payNow(1, "116", &c);
    pay::PaymentRow row = pay::documentPayments(dmData->dbQXV2(), 1).at(0);
    ASSERT_TRUE(row.hasComplement());

    dmData->FBillUrl = peer->url("/soap");
    statusReply = statusAnswer("Vigente", "En proceso");
    EXPECT_FALSE(qv::cfdi::cancelarFactura(*dmData, row.UID, row.ID_COMPLEMENTO, row.EMAIL, 1, QStringLiteral("XIQB891116QE4"),
                                           row.MONTO.toString(2), [] {
                                               return std::optional<qv::cfdi::MotivoCancelacion>({QStringLiteral("02"), {}});
                                           }));
    row = pay::documentPayments(dmData->dbQXV2(), 1).at(0);
    EXPECT_EQ(row.ESTATUS, QStringLiteral("Esperando confirmación"));
    EXPECT_EQ(count("select id_status from documents where id = 1"), 1);

    statusReply = statusAnswer("Cancelado", "Cancelado con aceptación");
    ASSERT_EQ(pay::statusRefusal(&row), QString());
    EXPECT_TRUE(qv::cfdi::ConsultarEstatusFactura(*dmData, row.UID, row.EMAIL, QStringLiteral("XIQB891116QE4"),
                                                  QStringLiteral("0"), 1, row.ID_COMPLEMENTO));
    EXPECT_EQ(pay::reversePayments(*dmData, row.ID_PAGO, row.ID_COMPLEMENTO), 1);
    row = pay::documentPayments(dmData->dbQXV2(), 1).at(0);
    EXPECT_EQ(row.ESTATUS, QStringLiteral("Cancelado"));
    EXPECT_EQ(row.STATUS, 2);
    EXPECT_EQ(count("select id_status from documents where id = 1"), 0);
    EXPECT_EQ(amount("select amount_saldo from documents where id = 1"), money("116"));
    EXPECT_EQ(pay::reversePayments(*dmData, row.ID_PAGO, row.ID_COMPLEMENTO), 0);
}

// "&Timbrar": the complement of a payment stored without one is dated now, takes the
// payment's own instalment and balances, and marks the payment invoiced.
TEST_F(History, StoredPaymentStampedLater)
{
    addBill(1, uuidOf(950), "100", "16");
    addDoc({1, "100", "16", {{"0.160000", "100", "16"}}, 1});
    const int id = payNow(1, "58");
    qv::cfdi::CertificadoEmpresa c;
    ASSERT_TRUE(qv::cfdi::cargarCertificado(*dmData, c));
    const qv::cfdi::PagoTimbrado t = pay::stampStoredPayment(*dmData, id, c);
    ASSERT_GT(t.idComplemento, 0) << qPrintable(messages->last());
    const QString xml = t.files.value(QStringLiteral("rutaXML"));
    EXPECT_EQ(cfditest::schemaErrors(xml, certs.path()).toStdString(), "");
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("FechaPago=\"" + QDate::currentDate().toString(Qt::ISODate).toLatin1()));
    EXPECT_TRUE(bytes.contains("ImpSaldoAnt=\"116.00\"") && bytes.contains("ImpSaldoInsoluto=\"58.00\"") &&
                bytes.contains("NumParcialidad=\"1\""));
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id = ? and b_facturado = 1 and "
                    "id_complemento = ? and uuid = ?",
                    {id, t.idComplemento, t.uuid}),
              1);
    EXPECT_EQ(pay::stampRefusal(&pay::documentPayments(dmData->dbQXV2(), 1).at(0)),
              QStringLiteral("El pago ya se encuentra facturado."));
    EXPECT_FALSE(lockHeld());
}

// "&Timbrar" pressed on a payment as the list showed it, after another till stamped
// its complement or cancelled it: the payment is read again under the folio lock
// and refused before anything is sent, and it keeps the one complement it has.
TEST_F(History, AStoredPaymentIsStampedOnceWhateverTheListShowed)
{
    const struct {
        const char *meanwhile;
        const char *refusal;
    } cases[] = {
        {"stamped", "El pago ya cuenta con un complemento de pago."},
        {"update documents_cred_payment set status = 2 where id = ?", "El pago se encuentra cancelado."},
    };
    qv::cfdi::CertificadoEmpresa c;
    ASSERT_TRUE(qv::cfdi::cargarCertificado(*dmData, c));
    addBill(1, uuidOf(951), "100", "16");
    int doc = 0;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.meanwhile);
        addDoc({++doc, "100", "16", {{"0.160000", "100", "16"}}, 1});
        const int id = payNow(doc, "58");
        const pay::PaymentRow listed = pay::documentPayments(dmData->dbQXV2(), doc).at(0);
        ASSERT_EQ(pay::stampRefusal(&listed), QString());
        int complement = 0;
        if (std::string(k.meanwhile) == "stamped")
            complement = pay::stampStoredPayment(*dmData, id, c).idComplemento; // the other till's press
        else
            qvtest::otherTill(QString::fromLatin1(k.meanwhile), {id});
        const int sent = stamps;
        const int complements = count("select count(*) from electronic_comple");
        messages->asked.clear();
        EXPECT_EQ(pay::stampRefusal(&listed), QString()) << "the list still offers it";
        EXPECT_EQ(pay::stampStoredPayment(*dmData, id, c).idComplemento, 0);
        EXPECT_EQ(messages->last().toStdString(), k.refusal);
        EXPECT_EQ(stamps, sent) << "a complement was sent";
        EXPECT_EQ(count("select count(*) from electronic_comple"), complements);
        EXPECT_EQ(count("select coalesce(id_complemento, 0) from documents_cred_payment where id = ?", {id}),
                  complement);
        EXPECT_FALSE(lockHeld());
    }
}

} // namespace
