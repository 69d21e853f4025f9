// Electronic documents opened on one till while another till stamps or cancels
// on the same rows: the credit note of a return, confirmed after another till
// credited the same return, cancelled it, cancelled the invoice it relates to, or
// credited another return; a payment complement's or an invoice's cancellation
// asked after another till cancelled it or issued a complement of the invoice.
// A stamp or a cancellation request cannot be taken back, so a refusal comes
// before anything is sent, in the program's words, and writes nothing.
#pragma once

#include "stale_commands.h"
#include "stale_return_commands.h"
#include "window_commands.h"
#include "loopback_peers.h"
#include "accounts/creditnote/CreditNote.h"
#include "accounts/creditnote/frm_editorNotecredito.h"
#include "records/ElectronicRecords.h"
#include "accounts/payments/PaymentHistory.h"
#include "accounts/payments/frm_consultabonos.h"
#include "cancel/Cancelacion.h"
#include "dialogs/frm_lista_bills.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace qvsim {

constexpr int StampedClient = 71;

// The stamping service on loopback, one per run: its certificate is made the first
// time a day stamps, and every day after points its company at it.
// The cancellation service accepts every request and the status service then
// reports the document cancelled.
struct SimStamping {
    QTemporaryDir dir;
    cfditest::StampingService service;
    std::atomic<int> cancelRequests{0};
    cfditest::LoopbackCertificate cert{dir.path()};
    cfditest::HttpsPeer peer{cert};
    SimStamping()
    {
        service.serve(peer.server);
        peer.server.Post("/api/v1/invoice/cancel-xml", [this](const httplib::Request &, httplib::Response &res) {
            ++cancelRequests;
            res.set_content(R"({"message":"ok"})", "application/json");
        });
        peer.server.Post("/soap", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/"
                            "soap/envelope/\"><SOAP-ENV:Body><r><http_code>200</http_code><estado>Cancelado</estado>"
                            "<estatusCancelacion>Cancelado sin aceptación</estatusCancelacion><EstatusFM></EstatusFM>"
                            "</r></SOAP-ENV:Body></SOAP-ENV:Envelope>",
                            "text/xml");
        });
        peer.start();
    }
};
inline SimStamping &simStamping()
{
    static SimStamping s;
    return s;
}

// The day's company seals with the SAT's test certificate and stamps and cancels
// at the loopback services; its client has what a CFDI's receiver needs.
inline SimStamping &electronicCompany()
{
    SimStamping &st = simStamping();
    if (value("select count(*) from cat_clients where id = ?", {StampedClient}).toInt() == 0) {
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("update cat_company set rfc = 'EKU9003173C9', nombre = 'ESCUELA KEMPER URGATE', "
                                    "cp = '42501', id_regimenfiscal = 1, clave_key = ?, serie_factura = 'A', "
                                    "uuid_bill = 'cuenta-7' where id = ?"),
                     {QString::fromLatin1(cfditest::SatPassword), dmData->FIDCompany});
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("insert into cat_clients (id, name, rfc, codepost, id_regimenfiscal, b_main, "
                                    "id_retisr) values (?, 'CLIENTE CON FACTURA', 'XIQB891116QE4', '86400', 3, 0, 0)"),
                     {StampedClient});
        qv::cfdi::AjustesTimbrado a;
        a.caFile = st.cert.cert;
        a.connectTimeoutMs = 3000;
        a.timeoutMs = 5000;
        RC_ASSERT(a.save());
        qv::cfdi::AjustesCorreo viewer;
        viewer.visorPdf = QStringLiteral("true");
        RC_ASSERT(viewer.save());
        qv::cfdi::AjustesCancelacion c;
        c.host = QStringLiteral("https://127.0.0.1:%1/").arg(st.peer.port);
        RC_ASSERT(c.save());
    }
    dmData->FRutaFileCertificado = cfditest::satCer();
    dmData->FRutaFileKey = cfditest::satKey();
    dmData->FBillUser = QStringLiteral("usuario");
    dmData->FBillPw = QStringLiteral("token-simulado");
    dmData->FRutaFolderResponse = dmData->PATH_TMP + QStringLiteral("/respuestas/");
    QDir().mkpath(dmData->FRutaFolderResponse);
    return st;
}
// The stamping access; the status queries of a cancellation go to their own.
inline cfditest::StampingService &stampingOn()
{
    SimStamping &st = electronicCompany();
    dmData->FBillUrl = st.peer.url("/timbrar");
    return st.service;
}
inline SimStamping &cancellingOn()
{
    SimStamping &st = electronicCompany();
    dmData->FBillUrl = st.peer.url("/soap");
    return st;
}

// An invoice stamped for the client and a return of it (a document of the other
// till's own kind) worth `total`, with the balance row a cash return writes or
// none; the return's id.
// A UUID no other document of the run has.
inline QString freshUuid(const char *kind)
{
    static int n = 0;
    return QStringLiteral("%1-4E5F-4061-8293-%2").arg(QLatin1String(kind)).arg(++n, 12, 10, QLatin1Char('0'));
}
// An invoice stamped for the client, in force; its id.
inline int stampedInvoice(const QString &uuid, const QString &total)
{
    return qv::insertReturning(dmData->dbQXV2(),
                               QStringLiteral("insert into electronic_bill (uid, status_factura, id_cliente, "
                                              "id_tipocomprobante, amount_sub, amount_tax, amount_total, no_folio, "
                                              "date_) values (?, 1, ?, 1, 0, 0, ?, 0, current_date)"),
                               {uuid, StampedClient, total}, QStringLiteral("id"))
        .toInt();
}
// A payment complement of the invoice in force, as "&Timbrar" stores it; its id.
inline int complementOf(int invoice, const QString &uuid, Currency amount, int till = -1)
{
    const QString insert = QStringLiteral("insert into electronic_comple (id_cliente, id_bill, uid_complemento, fecha, "
                                          "hora, amount, no_doc, st_cancelado) values (?, ?, ?, current_date, "
                                          "current_time, ?, 1, 0)");
    const QVariantList values{StampedClient, invoice, uuid, amount.toSql()};
    if (till >= 0)
        onTill(till, insert, values); // the other till's, on its own connection
    else
        qvtest::exec(dmData->dbQXV2(), insert, values);
    return value("select id from electronic_comple where uid_complemento = ?", {uuid}).toInt();
}
// The reason dialog answered with "02" (errors with relation), as a user picks it.
inline void answerReason(QWidget *w)
{
    auto *d = dynamic_cast<TfrmmotivoCancelbill *>(w);
    if (!d)
        return;
    for (int r = 0; r < d->lucbClave->rowCount(); ++r)
        if (d->lucbClave->item(r, 0) && d->lucbClave->item(r, 0)->text().trimmed() == QLatin1String("02")) {
            QTest::mouseClick(d->lucbClave->viewport(), Qt::LeftButton, {},
                              d->lucbClave->visualItemRect(d->lucbClave->item(r, 1)).center());
            break;
        }
    QTest::mouseClick(d->cmdOk, Qt::LeftButton);
}
inline std::optional<qv::cfdi::MotivoCancelacion> reasonGiven()
{
    return qv::cfdi::MotivoCancelacion{QStringLiteral("02"), QString()};
}

inline int stampedReturn(const QString &total, bool balanceRow)
{
    const QString uuid = freshUuid("0A1B2C3D");
    stampedInvoice(uuid, total);
    const int id = otherDocument(6, 1, "0");
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("update documents set id_client = ?, amount_total = ?, amount_saldo = 0, uuid_origen = ? "
                                "where id = ?"),
                 {StampedClient, total, uuid, id});
    if (balanceRow)
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("insert into saldos (id_cliente, id_doc_generate, fecha, monto, id_tipo, f_aplicate) "
                                    "values (?, ?, current_date, ?, 0, 1)"),
                     {StampedClient, id, total});
    return id;
}

// The other till's credit note for a return, as its window confirms it: one
// concept for the amount at 16 %, related to the return's invoice.
inline qv::acct::StampedNote otherTillCreditNote(int ret, const QString &total)
{
    namespace acct = qv::acct;
    OtherTerminal held;
    const QSqlDatabase db = dmData->dbQXV2();
    acct::CreditNoteRequest r;
    r.fidr = ret;
    r.client = StampedClient;
    r.formaId = 1;
    r.metodoId = 1;
    r.usoId = 2;
    r.formaClave = QStringLiteral("01");
    r.metodoClave = QStringLiteral("PUE");
    r.usoClave = QStringLiteral("G02");
    r.relacionClave = QStringLiteral("03");
    const QString uuid = qv::cfdi::uuid_origendocumento(db, ret).trimmed();
    r.related = {acct::relatedInvoice(db, uuid)};
    r.insertSaldos = value("select count(*) from saldos where id_doc_generate = ?", {ret}).toInt() > 0;
    r.read = acct::sourceAsRead(db, ret, {});
    acct::addAmountConcept(dmData->dbLocal(), acct::noteTax(db, 9), *Currency::fromString(total), uuid,
                           dmData->FNO_DIGITS);
    return acct::stampCreditNote(*dmData, r);
}

inline const char *const CreditNoteMeanwhile[] = {"nothing", "a credit note stamped for the same return",
                                                  "the return cancelled", "the related invoice cancelled",
                                                  "a credit note stamped for another return"};

// "Generar nota de crédito" opened on a return of a stamped sale (its invoice the
// one related UUID, one concept for the returned amount, the balance row the
// return wrote or none), another till meanwhile credits the same return, cancels
// it, cancels the invoice, credits another return or does nothing; then "&Ok".
// The note is stamped only on a return still as the window read it; the other
// till's note is stamped when its return had none.
struct StaleCreditNote : Command {
    enum Meanwhile { Nothing, SameReturn, ReturnCancelled, InvoiceCancelled, OtherReturn };
    int meanwhile = Nothing, till = 0;
    bool balanceRow = false;
    int cents = 11600;
    StaleCreditNote(int what, bool row, int amount, int by = 0)
        : meanwhile(what), till(by), balanceRow(row), cents(amount)
    {
    }
    explicit StaleCreditNote(const Model &)
        : meanwhile(choice(5)), till(choice(OtherTills)), balanceRow(*rc::gen::arbitrary<bool>()),
          cents(*rc::gen::resize(100, rc::gen::inRange(100, 200000)))
    {
    }
    QString total() const { return (Currency::fromUnits(cents) / Currency::fromUnits(100)).toString(2); }
    // The other return is worth a little more: no concept of it can pass for this one.
    QString otherTotal() const { return (Currency::fromUnits(cents + 100) / Currency::fromUnits(100)).toString(2); }
    bool saved() const { return meanwhile == Nothing || meanwhile == OtherReturn; }
    void checkPreconditions(const Model &m) const override
    {
        // The window's concepts are the working copy's: no other window holds it.
        RC_PRE(!m.windowOpen());
        RC_PRE(meanwhile >= Nothing && meanwhile <= OtherReturn && cents > 0);
    }
    // Each stored note of a return without a balance row gives the client one
    // balance in favour of the note's amount, the other till's first.
    void apply(Model &m) const override
    {
        if (meanwhile == SameReturn && !balanceRow)
            m.balances.push_back({*Currency::fromString(total()), false});
        if (meanwhile == OtherReturn)
            m.balances.push_back({*Currency::fromString(otherTotal()), false});
        if (saved() && !balanceRow)
            m.balances.push_back({*Currency::fromString(total()), false});
    }
    static void keepBalance(Shop &s, int ret)
    {
        s.balances.push_back(value("select id from saldos where id_doc_generate = ? and id_tipo = 1", {ret}).toInt());
    }
    void run(const Model &m, Shop &s) const override
    {
        cfditest::StampingService &service = stampingOn();
        const int ret = stampedReturn(total(), balanceRow);
        const int invoice = value("select id from electronic_bill where uid = (select uuid_origen from documents "
                                  "where id = ?)",
                                  {ret})
                                .toInt();
        std::string said;
        int stampsBefore = 0;
        double billsBefore = 0;
        QVariant folioBefore;
        bool accepted = false;
        {
            ProgramWindows program;
            TfrmeditorNotecredito w;
            w.Tag = 1;
            w.FIDR = ret;
            w.FIDCliente = StampedClient;
            w.FMonto = *Currency::fromString(total());
            w.FTipo = 0;
            qvtest::showActive(&w);
            // What the window holds: the invoice as its one related UUID, one concept for the amount.
            RC_ASSERT(w.uuidModel()->rowCount() == 1 && w.uuidModel()->row(0).idBill == invoice);
            RC_ASSERT(w.conceptModel()->rowCount() == 1 && w.FBInsertSaldos == balanceRow);
            const std::string step = shownAs(*this);
            switch (meanwhile) {
            case SameReturn: {
                const qv::acct::StampedNote n = otherTillCreditNote(ret, total());
                RC_ASSERT(n.stored());
                if (!balanceRow)
                    keepBalance(s, ret);
                break;
            }
            case ReturnCancelled:
                otherTillChanges(step, till, QStringLiteral("update documents set id_status = 2 where id = ?"), {ret},
                                 QStringLiteral("select id_status from documents where id = ?"));
                break;
            case InvoiceCancelled:
                otherTillChanges(step, till,
                                 QStringLiteral("update electronic_bill set status_factura = 2 where id = ?"),
                                 {invoice}, QStringLiteral("select status_factura from electronic_bill where id = ?"));
                break;
            case OtherReturn: {
                const int other = stampedReturn(otherTotal(), false);
                RC_ASSERT(otherTillCreditNote(other, otherTotal()).stored());
                keepBalance(s, other);
                break;
            }
            default: break;
            }
            stampsBefore = service.stamps.load();
            billsBefore = number("select count(*) from electronic_bill");
            folioBefore = value("select no_egreso from cat_company where id = ?", {dmData->FIDCompany});
            QTest::mouseClick(w.cmdOk, Qt::LeftButton);
            if (!program.stuck().empty())
                RC_FAIL("a window was left open: " + program.stuck());
            said = program.said();
            accepted = w.result() == QDialog::Accepted;
            w.close();
        }
        if (accepted != saved())
            RC_FAIL(std::string(saved() ? "the credit note was not stored: " : "the credit note was stamped: ") + said);
        if (saved()) {
            RC_ASSERT(service.stamps.load() == stampsBefore + 1);
            RC_ASSERT(value("select b_timbrado || '/' || (select id_tipocomprobante from electronic_bill b where b.id = "
                            "d.id_bill) from documents d where d.id = ?",
                            {ret})
                          .toString() == QLatin1String("1/2"));
            if (!balanceRow)
                keepBalance(s, ret);
        } else {
            if (QString::fromStdString(said) != qv::ChangedMeanwhileMessage)
                RC_FAIL("the credit note window said \"" + said + "\", not the program's words for a change meanwhile");
            // Refused before sealing: nothing sent, stored or numbered.
            RC_ASSERT(service.stamps.load() == stampsBefore);
            RC_ASSERT(number("select count(*) from electronic_bill") == billsBefore);
            RC_ASSERT(value("select no_egreso from cat_company where id = ?", {dmData->FIDCompany}) == folioBefore);
        }
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleCreditNote(" << total().toStdString() << (balanceRow ? " with" : " without")
           << " the return's balance row while " << CreditNoteMeanwhile[meanwhile]
           << byTill(meanwhile == ReturnCancelled || meanwhile == InvoiceCancelled, till) << ")";
    }
};

} // namespace qvsim
