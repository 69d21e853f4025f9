// A till of the payment server test. Over the program folder the test made (data
// source 1 on the server), it connects like the program does, waits until the
// file GO exists, then records one payment on a credit document, with its
// complement when a stamping address is given:
//
//   payment_till GO DOC AMOUNT [URL TOKEN CER KEY]
//
// or, as "Aplicar" of a payment made through the cloud, ONLINE being its id there:
//
//   payment_till GO DOC AMOUNT online ONLINE
//
// and prints "saved PAYMENT FOLIO" or "refused MESSAGE". With "complement" it
// is the complement editor instead: the invoice loaded from its XML file as
// "Cargar CFDI XML" does, AMOUNT paid against the balance read then, stamped
// for client 50 once GO exists; it prints "saved COMPLEMENT FOLIO" or
// "refused MESSAGE":
//
//   payment_till GO complement XML AMOUNT URL TOKEN CER KEY

#include "TillProgram.h"
#include "accounts/complements/ComplementEditor.h"
#include "accounts/payments/CreditPayment.h"
#include "ssl/CertificadoEmpresa.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // The stamped complement's printed representation needs fonts, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool complement = argc == 9 && std::strcmp(argv[2], "complement") == 0;
    const bool online = argc == 6 && std::strcmp(argv[4], "online") == 0;
    if (argc != 4 && argc != 8 && !complement && !online)
        return 64;
    if (!qvtest::till::connect())
        return 1;
    namespace pay = qv::acct::pay;
    if (complement) {
        namespace cpl = qv::acct::complements;
        dmData->FBillUrl = QString::fromLocal8Bit(argv[5]);
        dmData->FBillPw = QString::fromLocal8Bit(argv[6]);
        dmData->FRutaFileCertificado = QString::fromLocal8Bit(argv[7]);
        dmData->FRutaFileKey = QString::fromLocal8Bit(argv[8]);
        qv::cfdi::CertificadoEmpresa cert;
        if (!qv::cfdi::cargarCertificado(*dmData, cert))
            return 2;
        cpl::ComplementInput in;
        in.client = 50;
        in.tender = 3;
        in.tenderKey = QStringLiteral("03");
        in.date = QDate::currentDate();
        in.time = QTime(10, 0);
        in.cert = &cert;
        try {
            const cpl::InvoiceChoice c = cpl::invoiceFromXml(dmData->dbQXV2(), QString::fromLocal8Bit(argv[3]));
            if (!c.refusal.isEmpty()) {
                std::printf("refused %s\n", qPrintable(c.refusal));
                return 0;
            }
            in.rows.push_back(cpl::rowFor(in.rows, c, c.letra, c.saldoAnterior,
                                          *qv::Currency::fromString(QString::fromLatin1(argv[4]))));
            cpl::stageRowTaxes(*dmData, c, in.rows.back());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 3;
        }
        qvtest::till::readyThenWait(argv[1]);
        const pay::SaveResult r = cpl::saveComplement(*dmData, in);
        if (r.saved())
            std::printf("saved %d %d\n", r.idComplemento, r.folio);
        else
            std::printf("refused %s\n", qPrintable(r.error));
        std::fflush(stdout);
        return 0;
    }
    pay::CreditPaymentInput in;
    in.doc = *pay::readCreditDocument(dmData->dbQXV2(), std::atoi(argv[2]));
    in.saldo = in.doc.total - in.doc.payment;
    in.amount = *qv::Currency::fromString(QString::fromLatin1(argv[3]));
    in.tenderKey = QStringLiteral("01");
    in.date = QDate::currentDate();
    in.time = QTime(10, 0);
    qv::cfdi::CertificadoEmpresa cert;
    if (argc == 8) {
        dmData->FBillUrl = QString::fromLocal8Bit(argv[4]);
        dmData->FBillPw = QString::fromLocal8Bit(argv[5]);
        dmData->FRutaFileCertificado = QString::fromLocal8Bit(argv[6]);
        dmData->FRutaFileKey = QString::fromLocal8Bit(argv[7]);
        if (!qv::cfdi::cargarCertificado(*dmData, cert))
            return 2;
        in.facturar = true;
        in.cert = &cert;
    }
    if (online)
        in.onlinePayment = QByteArray(argv[5]).toLongLong();
    qvtest::till::readyThenWait(argv[1]);
    const pay::SaveResult r = pay::saveCreditPayment(*dmData, in);
    if (r.saved())
        std::printf("saved %d %d\n", r.paymentIds.front(), r.folio);
    else
        std::printf("refused %s\n", qPrintable(r.error));
    std::fflush(stdout);
    return 0;
}
