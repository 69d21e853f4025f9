// The invoice of notes opened on one till while another till invoices, cancels,
// pays or returns on one of its notes: "&Timbrar" of a note from the documents
// list, or notes picked with "Cargar notas"; and "&Timbrar" of a stored payment
// in "Consultar abonos" while another till stamps or cancels it. A stamp cannot
// be taken back, so what changed since the window read it is refused before
// anything is sent, in the program's words, and nothing is stored, numbered or marked.
#pragma once

#include "stale_cfdi_commands.h"

#include "sales/checkout/Finish.h"
#include "sales/checkout/InvoiceStage.h"

#include <QXmlStreamReader>
#include <optional>

namespace qvsim {

inline const char *const StampNotesMeanwhile[] = {"nothing", "the note invoiced", "the note cancelled",
                                                    "the note paid", "a return on the note"};

// Notes of the other till's own kind for the stamped client: pending, owing 116.
inline int noteToInvoice()
{
    const int id = otherDocument(0, 0, "116");
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update documents set id_client = ?, amount = 116 where id = ?"),
                 {StampedClient, id});
    return id;
}

// The working copy as the editor fills it from the notes: two cables of 50 plus
// 16 %. Each invoice of the run names its own cable, so no two are sealed alike
// and the service never answers one with the stamp of another.
inline void notesLines()
{
    static int n = 0;
    dmData->ClearTempParts();
    qvtest::exec(dmData->dbLocal(),
                 QStringLiteral("insert into parts (seq, id, id_prod, code, qty, desc_short, unid, clv_unidad, "
                                "clv_producto, unitario_neto, importe_neto, monto_desc, clv_iva, factor_iva, "
                                "tasa_cuota_iva, price, tax, total) values (1, 1, 0, 'C1', 2, ?, 'PIEZA', "
                                "'H87', '01010101', 50, 100, 0, '002', 'Tasa', '0.160000', 50, 0, 100)"),
                 {QStringLiteral("CABLE USB %1").arg(++n)});
}

// While a step invoices: invoicing on, and the working copy emptied on every way out.
struct InvoicingOn {
    bool was = dmData->FBElectronicBills;
    InvoicingOn() { dmData->FBElectronicBills = true; }
    ~InvoicingOn()
    {
        dmData->ClearTempParts();
        dmData->FBElectronicBills = was;
    }
    InvoicingOn(const InvoicingOn &) = delete;
    InvoicingOn &operator=(const InvoicingOn &) = delete;
};

// What the finish reads of the editor for the invoice of `notes` (several picked,
// or one note only stamped), with the notes as they are now.
inline qv::checkout::FinishForm notesInvoiceForm(const QList<int> &notes, bool picked)
{
    qv::checkout::FinishForm f;
    f.kind = picked ? 4 : 0;
    f.stampOnly = !picked;
    f.metodo = 1;
    f.forma = 1; // cash
    f.client = StampedClient;
    f.clientLabel = QStringLiteral("CLIENTE CON FACTURA");
    f.rfc = QStringLiteral("XIQB891116QE4");
    f.billVisible = f.billChecked = true;
    f.usoCfdi = 3;
    f.sub = Currency::fromUnits(100);
    f.tax = Currency::fromUnits(16);
    f.total = Currency::fromUnits(116);
    f.invoice.subTotalNeto = f.sub;
    f.invoice.condicionPago = QStringLiteral("CONTADO");
    if (picked)
        for (int id : notes)
            f.invoice.notas << QString::number(id);
    else
        f.invoice.idDocumento = notes.value(0);
    f.invoice.notesAsLoaded = qv::checkout::notesAsLoaded(dmData->dbQXV2(), notes);
    return f;
}

inline qv::checkout::FinishDialogs chargedInCash()
{
    qv::checkout::FinishDialogs d;
    d.charge = [](const qv::checkout::ChargeRequest &r, qv::checkout::ChargeResult &c) {
        c.tenders[qv::checkout::Efectivo] = r.total;
        c.received = r.total;
        c.print = false;
        return true;
    };
    return d;
}

// A stamped XML passes the schemas, the filling guide and the seal check.
inline void checkStampedFile(const QString &xml)
{
    const QString work = simStamping().dir.path();
    const QString errors = cfditest::schemaErrors(xml, work);
    if (!errors.isEmpty())
        RC_FAIL("the stamped invoice " + xml.toStdString() + " is no valid CFDI: " + errors.toStdString());
    QFile f(xml);
    RC_ASSERT(f.open(QIODevice::ReadOnly));
    QXmlStreamReader r(&f);
    r.readNextStartElement();
    const QByteArray seal = r.attributes().value(QStringLiteral("Sello")).toLatin1();
    RC_ASSERT(cfditest::sealVerifies(cfditest::satChain(xml), seal, cfditest::satCer(), work));
}
inline void checkStampedCfdi(int bill)
{
    checkStampedFile(
        value("select trim(str_ruta) || '/' || trim(uid) || '.xml' from electronic_bill where id = ?", {bill}).toString());
}

// The invoice of a note opened on this till ("&Timbrar" of the note, or it and
// another note picked with "Cargar notas"), another till meanwhile invoices the
// note itself, cancels it, pays it, returns part of it or does nothing; then this
// till finishes the invoice. It is stamped only when the notes are as loaded, and
// then each note carries its bill.
struct StaleInvoiceNotes : Command {
    enum Meanwhile { Nothing, Invoiced, Cancelled, Paid, Returned };
    int meanwhile = Nothing, till = 0;
    bool picked = false;
    StaleInvoiceNotes(int what, bool several, int by = 0) : meanwhile(what), till(by), picked(several) {}
    explicit StaleInvoiceNotes(const Model &)
        : meanwhile(choice(5)), till(choice(OtherTills)), picked(*rc::gen::arbitrary<bool>())
    {
    }
    bool saved() const { return meanwhile == Nothing; }
    void checkPreconditions(const Model &m) const override
    {
        // The invoice's lines are the working copy's: no other window holds it.
        RC_PRE(!m.windowOpen());
        RC_PRE(meanwhile >= Nothing && meanwhile <= Returned);
    }
    // The other till's payment is cash of a note outside the model's sales.
    void apply(Model &m) const override
    {
        if (meanwhile == Paid)
            m.otherMoney += Currency::fromUnits(116);
    }
    void run(const Model &m, Shop &s) const override
    {
        cfditest::StampingService &service = stampingOn();
        std::optional<InvoicingOn> invoicing(std::in_place);
        // The note the other till changes is the last one the editor loaded.
        QList<int> notes{noteToInvoice()};
        if (picked)
            notes.prepend(noteToInvoice());
        const int note = notes.last();
        const QString row = QStringLiteral("select id_status || '/' || coalesce(b_timbrado, 0) || '/' || "
                                           "coalesce(id_bill, 0) || '/' || amount_total || '/' || amount_saldo from "
                                           "documents where id = ?");
        std::string said;
        qv::checkout::FinishOutcome out;
        int stampsBefore = 0;
        double billsBefore = 0;
        QVariant folioBefore;
        {
            ProgramWindows program;
            notesLines();
            const qv::checkout::FinishForm f = notesInvoiceForm(notes, picked);
            const std::string step = shownAs(*this);
            switch (meanwhile) {
            case Invoiced: {
                // The other till's own "&Timbrar" of the note, from its own sale screen.
                OtherTerminal screen;
                notesLines();
                const qv::checkout::FinishOutcome first =
                    qv::checkout::finishDocument(notesInvoiceForm({note}, false), chargedInCash());
                if (!first.saved)
                    RC_FAIL(tillName(till) + std::string("'s invoice of the note was not stored: ") + program.said());
                break;
            }
            case Cancelled:
                otherTillChanges(step, till, QStringLiteral("update documents set id_status = 2 where id = ?"), {note},
                                 row);
                break;
            case Paid:
                otherTillChanges(step, till, row, {note}, [&] {
                    onTill(till,
                           QStringLiteral("insert into documents_cred_payment (id_doc, monto, status, fecha) values "
                                          "(?, 116, 1, current_date)"),
                           {note});
                    onTill(till,
                           QStringLiteral("update documents set amount_payment = 116, amount_saldo = 0, id_status = 1 "
                                          "where id = ?"),
                           {note});
                });
                break;
            case Returned:
                otherTillChanges(step, till,
                                 QStringLiteral("update documents set amount_total = amount_total - 58, amount_saldo = "
                                                "amount_saldo - 58 where id = ?"),
                                 {note}, row);
                break;
            default: break;
            }
            stampsBefore = service.stamps.load();
            billsBefore = number("select count(*) from electronic_bill");
            folioBefore = value("select id_electronicbill from cat_company where id = ?", {dmData->FIDCompany});
            out = qv::checkout::finishDocument(f, chargedInCash());
            if (!program.stuck().empty())
                RC_FAIL("a window was left open: " + program.stuck());
            said = program.said();
        }
        invoicing.reset();
        if (out.saved != saved())
            RC_FAIL(std::string(saved() ? "the invoice of the notes was not stored: " : "the invoice was stamped: ") +
                    said);
        if (saved()) {
            RC_ASSERT(service.stamps.load() == stampsBefore + 1);
            for (int id : notes)
                RC_ASSERT(value("select b_timbrado || '/' || id_bill from documents where id = ?", {id}).toString() ==
                          QStringLiteral("1/%1").arg(out.invoice.billId));
            checkStampedCfdi(out.invoice.billId);
        } else {
            if (QString::fromStdString(said) != qv::ChangedMeanwhileMessage)
                RC_FAIL("the invoice said \"" + said + "\", not the program's words for a change meanwhile");
            // Refused before sealing: nothing sent, stored, numbered or marked.
            RC_ASSERT(service.stamps.load() == stampsBefore);
            RC_ASSERT(number("select count(*) from electronic_bill") == billsBefore);
            RC_ASSERT(value("select id_electronicbill from cat_company where id = ?", {dmData->FIDCompany}) ==
                      folioBefore);
            if (picked)
                RC_ASSERT(number("select coalesce(b_timbrado, 0) + coalesce(id_bill, 0) from documents where id = ?",
                                 {notes.first()}) == 0);
        }
        // The note the other till invoiced names its bill, never this till's.
        if (meanwhile == Invoiced)
            RC_ASSERT(number("select count(*) from documents d join electronic_bill b on b.id = d.id_bill where d.id = "
                             "? and b.status_factura = 1",
                             {note}) == 1);
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleInvoiceNotes(" << (picked ? "two notes picked" : "a note stamped") << " while "
           << StampNotesMeanwhile[meanwhile] << byTill(meanwhile != Nothing, till) << ")";
    }
};

inline const char *const PaymentStampMeanwhile[] = {"nothing", "its complement stamped", "the payment cancelled"};

// A stamped deferred invoice ("PPD") of a note of the other till's own kind, owing
// 116, and a payment of 58 on it stored without complement, as a payment window
// leaves it; the payment's id.
inline int paymentToStamp(int &note)
{
    note = noteToInvoice();
    const int invoice = stampedInvoice(freshUuid("6F708192"), QStringLiteral("116.00"));
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("update electronic_bill set amount_sub = 100, amount_tax = 16, id_metodopago = 2, "
                                "saldo = 116, pagado = 0 where id = ?"),
                 {invoice});
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("update documents set amount_sub = 100, amount_tax = 16, amount_payment = 58, "
                                "amount_saldo = 58, id_bill = ? where id = ?"),
                 {invoice, note});
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("insert into documents_total_imp (id_doc, importe, tasaocuota, tipofactor, impuesto, "
                                "base, b_retencion) values (?, 16, '0.160000', 'Tasa', '002', 100, 0)"),
                 {note});
    return qv::insertReturning(dmData->dbQXV2(),
                               QStringLiteral("insert into documents_cred_payment (id_doc, monto, subtotal, iva, status, "
                                              "fecha, hora, id_formapago, saldo_anterior, saldo_insoluto, no_letra, "
                                              "id_bill, b_facturado) values (?, 58, 50, 8, 1, current_date, "
                                              "current_time, 1, 116, 58, 0, ?, 0)"),
                               {note, invoice}, QStringLiteral("id"))
        .toInt();
}

// "Consultar abonos" open on such a note with its payment chosen, another till
// meanwhile stamps the payment's complement, cancels the payment, or does
// nothing; then "&Timbrar". The payment gets one complement, by whichever till
// came first, and a cancelled payment none.
struct StalePaymentStamp : Command {
    enum Meanwhile { Nothing, Stamped, Cancelled };
    int meanwhile = Nothing, till = 0;
    StalePaymentStamp(int what, int by) : meanwhile(what), till(by) {}
    explicit StalePaymentStamp(const Model &) : meanwhile(choice(3)), till(choice(OtherTills)) {}
    bool saved() const { return meanwhile == Nothing; }
    void checkPreconditions(const Model &m) const override
    {
        // The complement's concept is staged in the working copy: no other window holds it.
        RC_PRE(!m.windowOpen());
        RC_PRE(meanwhile >= Nothing && meanwhile <= Cancelled);
    }
    // The payment's cash, outside the model's sales, while it stands.
    void apply(Model &m) const override
    {
        if (meanwhile != Cancelled)
            m.otherMoney += Currency::fromUnits(58);
    }
    void run(const Model &m, Shop &s) const override
    {
        cfditest::StampingService &service = stampingOn();
        int note = 0;
        const int id = paymentToStamp(note);
        std::string said;
        int stampsBefore = 0;
        double complementsBefore = 0;
        int theirs = 0;
        {
            ProgramWindows program;
            Tfrmconsultabonos w;
            w.FID = note;
            qvtest::showActive(&w);
            RC_ASSERT(!choosePayment(w, id).hasComplement());
            const std::string step = shownAs(*this);
            if (meanwhile == Stamped) {
                // The other till's own "&Timbrar" of the payment.
                OtherTerminal screen;
                qv::cfdi::CertificadoEmpresa cert;
                RC_ASSERT(qv::cfdi::cargarCertificado(*dmData, cert));
                theirs = pay::stampStoredPayment(*dmData, id, cert).idComplemento;
                dmData->ClearTempParts();
                if (theirs <= 0)
                    RC_FAIL(tillName(till) + std::string("'s complement was not stored: ") + program.said());
            } else if (meanwhile == Cancelled) {
                otherTillChanges(step, till, QStringLiteral("select status from documents_cred_payment where id = ?"),
                                 {id}, [&] {
                                     onTill(till,
                                            QStringLiteral("update documents_cred_payment set status = 2 where id = ?"),
                                            {id});
                                     onTill(till,
                                            QStringLiteral("update documents set amount_payment = 0, amount_saldo = "
                                                           "116 where id = ?"),
                                            {note});
                                 });
            }
            stampsBefore = service.stamps.load();
            complementsBefore = number("select count(*) from electronic_comple");
            QTest::mouseClick(w.cmdTimbrar, Qt::LeftButton);
            if (!program.stuck().empty())
                RC_FAIL("a window was left open: " + program.stuck());
            said = program.said();
            w.close();
        }
        dmData->ClearTempParts();
        const int complement = int(number("select coalesce(id_complemento, 0) from documents_cred_payment where id = ?",
                                          {id}));
        if (saved()) {
            if (complement <= 0)
                RC_FAIL("the payment's complement was not stored: " + said);
            RC_ASSERT(service.stamps.load() == stampsBefore + 1);
            const QString uuid = value("select trim(uid_complemento) from electronic_comple where id = ?", {complement})
                                     .toString();
            checkStampedFile(dmData->FRutaFolderResponse + uuid + QLatin1Char('/') + uuid + QStringLiteral(".xml"));
        } else {
            const QString expected = meanwhile == Stamped ? QStringLiteral("El pago ya cuenta con un complemento de pago.")
                                                          : QStringLiteral("El pago se encuentra cancelado.");
            if (QString::fromStdString(said) != expected)
                RC_FAIL("\"&Timbrar\" said \"" + said + "\", not \"" + expected.toStdString() + "\"");
            // Refused before the stamp: nothing sent or stored, the payment as the other till left it.
            RC_ASSERT(service.stamps.load() == stampsBefore);
            RC_ASSERT(number("select count(*) from electronic_comple") == complementsBefore);
            RC_ASSERT(complement == theirs);
        }
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StalePaymentStamp(while " << PaymentStampMeanwhile[meanwhile] << byTill(meanwhile != Nothing, till)
           << ")";
    }
};

} // namespace qvsim
