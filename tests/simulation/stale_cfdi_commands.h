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
#include "return_window.h"
#include "window_commands.h"
#include "loopback_peers.h"
#include "main/documents/frm_filter_docs.h"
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
                                    "id_retisr, email) values (?, 'CLIENTE CON FACTURA', 'XIQB891116QE4', '86400', 3, "
                                    "0, 0, 'cliente@ejemplo.mx')"),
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

inline const char *const ComplementCancelMeanwhile[] = {"nothing", "the same complement cancelled",
                                                       "another complement of the invoice issued", "another note paid"};

// "Consultar abonos" open on a note with a payment whose complement was stamped,
// that payment chosen, while another till cancels the same complement (and
// reverses its payment), issues another complement of the same invoice, pays
// another note, or does nothing; then "Cancelar", its question answered yes and
// the reason "02" given. The complement is cancelled and its payment reversed
// once: after the other till's cancellation nothing more is sent or reversed.
struct StaleComplementCancel : Command {
    enum Meanwhile { Nothing, SameCancelled, OtherComplement, OtherPaid };
    int payment = -1;
    int meanwhile = Nothing, till = 0;
    OtherStep other;
    StaleComplementCancel(int cancelled, int what, OtherStep step, int by = 0)
        : payment(cancelled), meanwhile(what), till(by), other(step)
    {
    }
    explicit StaleComplementCancel(const Model &m) : till(choice(OtherTills))
    {
        std::vector<int> cancellable;
        for (size_t i = 0; i < m.payments.size(); ++i)
            if (m.payments[i].active && CancelPayment(int(i)).refusal(m) == 0)
                cancellable.push_back(int(i));
        if (cancellable.empty())
            return;
        payment = *rc::gen::elementOf(cancellable);
        std::vector<int> owing;
        for (const int d : owingDocuments(m))
            if (d != m.payments[payment].doc)
                owing.push_back(d);
        meanwhile = choice(owing.empty() ? 3 : 4);
        if (meanwhile == OtherPaid)
            other.pay = drawPay(m, *rc::gen::elementOf(owing));
    }
    CancelPayment mine() const { return CancelPayment(payment); }
    void checkPreconditions(const Model &m) const override
    {
        mine().checkPreconditions(m);
        other.checkPreconditions(m);
        const bool valid = mine().refusal(m) == 0 && (meanwhile == OtherPaid) == bool(other.pay) &&
                           (!other.pay || other.pay->doc != m.payments[payment].doc);
        RC_PRE(valid);
    }
    // Cancelled once, by whichever till came first.
    void apply(Model &m) const override
    {
        other.apply(m);
        mine().apply(m);
    }
    void run(const Model &m, Shop &s) const override
    {
        SimStamping &service = cancellingOn();
        const int id = s.payments[payment];
        const Currency amount = m.payments[payment].amount;
        // The note's invoice and the payment's complement, as "&Timbrar" left them.
        const int invoice = stampedInvoice(freshUuid("1B2C3D4E"), m.docs[m.payments[payment].doc].total.toString(2));
        const QString uuid = freshUuid("2C3D4E5F");
        const int complement = complementOf(invoice, uuid, amount);
        qvtest::exec(dmData->dbQXV2(),
                     QStringLiteral("update documents_cred_payment set id_bill = ?, uuid = ?, id_complemento = ?, "
                                    "b_facturado = 1 where id = ?"),
                     {invoice, uuid, complement, id});
        std::string said;
        int requests = 0;
        {
            ProgramWindows program;
            Tfrmconsultabonos w;
            w.FID = s.docs[m.payments[payment].doc];
            qvtest::showActive(&w);
            RC_ASSERT(choosePayment(w, id).ID_COMPLEMENTO == complement);
            if (meanwhile == SameCancelled) {
                // The other till's history: the service cancels, then the payment is reversed.
                RC_ASSERT(qv::cfdi::cancelarFactura(*dmData, uuid, complement, QString(), 1,
                                                    QStringLiteral("XIQB891116QE4"), amount.toString(2), reasonGiven));
                RC_ASSERT(pay::reversePayments(*dmData, id, complement) == 1);
            } else if (meanwhile == OtherComplement) {
                complementOf(invoice, freshUuid("3D4E5F60"), Currency::fromUnits(1), till);
            } else {
                other.run(m, s);
            }
            requests = service.cancelRequests.load();
            WindowAnswer reason("frmmotivoCancelbill", answerReason);
            QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
            if (!program.stuck().empty())
                RC_FAIL("a window was left open: " + program.stuck());
            said = program.said();
            w.close();
        }
        const QString expected = meanwhile == SameCancelled ? QStringLiteral("El pago se encuentra cancelado.")
                                                            : QStringLiteral("Cancelado.");
        if (QString::fromStdString(said) != expected)
            RC_FAIL("the history said \"" + said + "\", not \"" + expected.toStdString() + "\"");
        // A refusal sent nothing: the complement was cancelled once.
        RC_ASSERT(service.cancelRequests.load() == requests + (meanwhile == SameCancelled ? 0 : 1));
        RC_ASSERT(value("select st_cancelado || '/' || (select status from documents_cred_payment where id = ?) from "
                        "electronic_comple where id = ?",
                        {id, complement})
                      .toString() == QLatin1String("1/2"));
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleComplementCancel(" << payment << " while " << ComplementCancelMeanwhile[meanwhile]
           << byTill(meanwhile == OtherComplement, till);
        if (other.pay) {
            os << ": ";
            other.show(os);
        }
        os << ")";
    }
};

inline const char *const InvoiceCancelMeanwhile[] = {"nothing", "a complement of it issued", "the same invoice cancelled",
                                                     "another invoice cancelled"};

// "Lista de documentos" on its invoices page, today's invoices filtered, one
// chosen and "Cancelar" (its question answered yes); while its reason is asked
// another till issues a payment complement of it, cancels it, cancels another
// invoice or does nothing; then the reason "02". The list checked for
// complements before asking, so the invoice is read again before anything is
// sent: it is not cancelled with a complement in force, nor twice.
struct StaleInvoiceCancel : Command {
    enum Meanwhile { Nothing, ComplementIssued, SameCancelled, OtherCancelled };
    int meanwhile = Nothing, till = 0;
    StaleInvoiceCancel(int what, int by) : meanwhile(what), till(by) {}
    explicit StaleInvoiceCancel(const Model &) : meanwhile(choice(4)), till(choice(OtherTills)) {}
    bool cancelled() const { return meanwhile == Nothing || meanwhile == OtherCancelled; }
    void apply(Model &) const override {}
    // The other till's turn while the reason is asked.
    void meantime(int invoice, int another) const
    {
        const QString read = QStringLiteral("select status_factura || '/' || (select count(*) from electronic_comple c "
                                            "where c.id_bill = b.id) from electronic_bill b where b.id = ?");
        const QString cancel = QStringLiteral("update electronic_bill set status_factura = 2 where id = ?");
        const std::string step = shownAs(*this);
        if (meanwhile == ComplementIssued)
            otherTillChanges(step, till, read, {invoice},
                             [&] { complementOf(invoice, freshUuid("60718293"), Currency::fromUnits(10), till); });
        else if (meanwhile == SameCancelled)
            otherTillChanges(step, till, cancel, {invoice}, read);
        else if (meanwhile == OtherCancelled)
            onTill(till, cancel, {another});
    }
    void run(const Model &m, Shop &s) const override
    {
        SimStamping &service = cancellingOn();
        const int invoice = stampedInvoice(freshUuid("4E5F6071"), QStringLiteral("116.00"));
        const int another = meanwhile == OtherCancelled ? stampedInvoice(freshUuid("5F607182"), "58.00") : 0;
        int requests = -1;
        std::string said, failure;
        {
            // The cashier has no right to cancel: a supervisor types the administrative password.
            if (value("select count(*) from cat_employees where username = 'supervisor'").toInt() == 0)
                qvtest::addEmployee(QStringLiteral("supervisor"), QStringLiteral("clave-supervisor"), 0, 1);
            CashierLogged cashier;
            ProgramWindows program;
            WindowAnswer supervisor("frmconfirmCancel", [](QWidget *w) {
                typeKeys(QStringLiteral("clave-supervisor"));
                pressKey(w, Qt::Key_Return);
            });
            TfrmListDocs list;
            list.Tag = 9;
            qvtest::showActive(&list);
            list.pcDocs->setCurrentIndex(1);
            WindowAnswer filter("frmfilterBill", [](QWidget *w) {
                QTest::mouseClick(static_cast<TfrmfilterBill *>(w)->cmdAceptar, Qt::LeftButton);
            });
            QTest::mouseClick(list.cmdFilter, Qt::LeftButton);
            int row = -1;
            for (int r = 0; r < list.bills()->rowCount(); ++r)
                if (list.bills()->value(r, QStringLiteral("ID")).toInt() == invoice)
                    row = r;
            if (row < 0)
                RC_FAIL("the invoices page does not list invoice " + std::to_string(invoice));
            clickRow(list.tvBillConvert, row);
            WindowAnswer reason("frmmotivoCancelbill", [&](QWidget *w) {
                try {
                    meantime(invoice, another);
                } catch (const rc::detail::CaseResult &r) {
                    failure = r.description;
                }
                requests = service.cancelRequests.load();
                answerReason(w);
            });
            QTest::mouseClick(list.cmdCancel, Qt::LeftButton);
            if (!program.stuck().empty())
                RC_FAIL("a window was left open: " + program.stuck() + " (" + program.said() + ")");
            if (!reason.answered())
                RC_FAIL("the reason was not asked: " + program.said());
            said = program.said();
        }
        if (!failure.empty())
            RC_FAIL(failure);
        const char *expected = cancelled()                      ? "El documento fue cancelado."
                               : meanwhile == ComplementIssued ? "No se puede cancelar una factura con uno o mas "
                                                                 "complementos de pago."
                                                               : "La factura se encuentra cancelada.";
        if (said != expected)
            RC_FAIL("the list said \"" + said + "\", not \"" + expected + "\"");
        RC_ASSERT(service.cancelRequests.load() == requests + (cancelled() ? 1 : 0));
        if (meanwhile == ComplementIssued)
            RC_ASSERT(value("select status_factura from electronic_bill where id = ?", {invoice}).toInt() == 1);
        checkLedger(m, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleInvoiceCancel(while " << InvoiceCancelMeanwhile[meanwhile] << byTill(meanwhile != Nothing, till)
           << ")";
    }
};

} // namespace qvsim
