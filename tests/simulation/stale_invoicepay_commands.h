// Payments of invoices confirmed on one till after another till changed what
// their window read: "Saldar varias notas" on an invoice of several notes,
// confirmed after another till paid one of its notes, cancelled a payment of
// one, or paid a note outside the invoice; and the "Editor de complementos"
// on an invoice another till paid, issued a complement of or cancelled a
// payment of. A complement states the previous balance its window read; a
// stamp cannot be taken back, so a refusal comes before anything is sent, in
// the program's words, and writes nothing.
#pragma once

#include "stale_cfdi_commands.h"
#include "stale_invoice_commands.h"
#include "stale_supplier_commands.h"
#include "accounts/returns/ReturnLines.h"
#include "accounts/returns/ReturnSave.h"
#include "accounts/clients/frm_ClientAdmin.h"
#include "accounts/complements/ComplementEditor.h"
#include "accounts/complements/frm_editorcomplemento.h"
#include "accounts/payments/frm_pagoslote.h"
#include "dialogs/SeleccionCfdi.h"
#include "dialogs/frm_lista_bills.h"
#include "ssl/CertificadoEmpresa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

namespace qvsim {

// The product of the invoiced notes' lines: one whose stock the ledger leaves alone.
constexpr int InvoicedProduct = 50;

// An owing note of the stamped client outside the model's sales, net `netCents`
// (a multiple of 50) with its 16 %, of two units of one line; its id.
inline int invoicedNote(int netCents, int invoice)
{
    const Currency net = Currency::fromUnits(netCents) / Currency::fromUnits(100);
    const Currency tax = Currency::fromUnits(netCents * 16 / 100) / Currency::fromUnits(100);
    const int id = otherDocument(0, 0, (net + tax).toString(2).toLatin1().constData());
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("update documents set id_client = ?, amount = ?, amount_sub = ?, amount_tax = ?, "
                                "id_bill = ?, doc_date = current_date where id = ?"),
                 {StampedClient, net.toSql(), net.toSql(), tax.toSql(), invoice, id});
    const Currency unit = Currency::fromUnits(netCents / 2) / Currency::fromUnits(100);
    const Currency unitTax = Currency::fromUnits(netCents / 2 * 16 / 100) / Currency::fromUnits(100);
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("insert into documents_parts (id_doc, seq, id_prod, qty, qty_real, price, tax, total, "
                                "unitario_neto, importe_neto, desc_short, id_status) values (?, 1, ?, 2, 2, ?, ?, ?, ?, "
                                "?, 'CON IEPS', 1)"),
                 {id, InvoicedProduct, unit.toSql(), unitTax.toSql(), (net + tax).toSql(), unit.toSql(), net.toSql()});
    return id;
}

// Another till's return of one unit of an owing note's line, off what it owes.
inline void oneUnitReturned(int doc)
{
    namespace acct = qv::acct;
    const auto sale = acct::returnSale(dmData->dbQXV2(), doc);
    RC_ASSERT(sale.has_value());
    dmData->Load_parts(doc);
    acct::clearReturned(dmData->dbLocal());
    const std::vector<acct::SaleLine> lines = acct::saleLines(dmData->dbLocal());
    RC_ASSERT(lines.size() == 1u);
    acct::moveToReturn(dmData->dbLocal(), lines.front(), 1, true);
    acct::ReturnInput in = acct::returnInput(dmData->dbQXV2(), dmData->dbLocal(), *sale, 1, 1);
    RC_ASSERT(in.money.d == Currency());
    in.note = QStringLiteral("devolución");
    RC_ASSERT(acct::saveReturn(*dmData, in).ok());
}

// The notes stamped as one invoice, payment deferred, picked with "Cargar
// notas": the working copy holds one line of each note, named for this
// invoice alone so that no two invoices are sealed alike. The stamped CFDI is
// checked as every one the run makes; the notes' ids, the bill in `invoice`.
inline std::vector<int> invoiceOfNotes(const std::vector<int> &netCents, int &invoice)
{
    static int made = 0;
    ++made;
    std::vector<int> notes;
    QList<int> picked;
    Currency sub, tax;
    for (const int n : netCents) {
        notes.push_back(invoicedNote(n, 0));
        picked << notes.back();
        sub += centsOf(n);
        tax += centsOf(n * 16 / 100);
    }
    std::optional<InvoicingOn> invoicing(std::in_place);
    ProgramWindows program;
    dmData->ClearTempParts();
    for (size_t i = 0; i < netCents.size(); ++i)
        qvtest::exec(dmData->dbLocal(),
                     QStringLiteral("insert into parts (seq, id, id_prod, code, qty, desc_short, unid, clv_unidad, "
                                    "clv_producto, unitario_neto, importe_neto, monto_desc, clv_iva, factor_iva, "
                                    "tasa_cuota_iva, price, tax, total) values (?, ?, 0, 'C1', 2, ?, 'PIEZA', 'H87', "
                                    "'01010101', ?, ?, 0, '002', 'Tasa', '0.160000', ?, 0, ?)"),
                     {int(i) + 1, int(i) + 1, QStringLiteral("ACEITE %1-%2").arg(made).arg(i + 1),
                      centsOf(netCents[i] / 2).toSql(), centsOf(netCents[i]).toSql(), centsOf(netCents[i] / 2).toSql(),
                      centsOf(netCents[i]).toSql()});
    qv::checkout::FinishForm f = notesInvoiceForm(picked, true);
    f.metodo = 2; // deferred: the invoice is paid by complements, its tender to be defined
    const QVariant toDefine = value("select first 1 id from cat_pmtmtd where trim(clave) = '99'");
    f.forma = toDefine.isNull() ? value("select coalesce(max(id), 0) + 1 from cat_pmtmtd").toInt() : toDefine.toInt();
    f.sub = f.invoice.subTotalNeto = sub;
    f.tax = tax;
    f.total = sub + tax;
    const qv::checkout::FinishOutcome out = qv::checkout::finishDocument(f, chargedInCash());
    if (!out.saved)
        RC_FAIL("the invoice of the notes was not stamped: " + program.said());
    invoice = out.invoice.billId;
    checkStampedCfdi(invoice);
    return notes;
}

// The last complement of the invoice passes the checks every stamped CFDI passes.
inline void checkStampedComplement(int invoice)
{
    checkStampedFile(value("select first 1 trim(c.ruta_general) || '/' || trim(c.uid_complemento) || '.xml' from "
                          "electronic_comple c join electronic_relational r on r.id_rel = c.id where r.id_detail = ? "
                          "order by c.id desc",
                          {invoice})
                        .toString());
}

// A payment in cash of an outside note, as the payment window saves it; its id.
inline int cashPaymentOf(int doc, Currency amount)
{
    namespace pay = qv::acct::pay;
    pay::CreditPaymentInput in;
    const auto read = pay::readCreditDocument(dmData->dbQXV2(), doc);
    RC_ASSERT(read.has_value());
    in.doc = *read;
    in.saldo = in.doc.total - in.doc.payment;
    in.amount = amount;
    in.tender = 1;
    in.tenderKey = QStringLiteral("01");
    in.date = QDate::currentDate();
    in.time = QTime(10, 0);
    const pay::SaveResult r = pay::saveCreditPayment(*dmData, in);
    RC_ASSERT(r.saved());
    return r.paymentIds.front();
}

// A note's total: its net and 16 %.
inline int grossCents(int netCents) { return netCents + netCents * 16 / 100; }

// A number box typed over as a cashier does: clicked, its text selected, the value typed.
inline void typeOver(QAbstractSpinBox *box, const QString &text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QWidget *typed = QApplication::focusWidget();
    if (!typed || (typed != box && !box->isAncestorOf(typed)))
        typed = box;
    QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typed, text);
    QTest::keyClick(typed, Qt::Key_Tab);
}
// The tender of `id` picked from the list with the arrow keys.
inline bool pickTender(QComboBox *box, int id)
{
    const int wanted = box->findData(id);
    if (wanted < 0)
        return false;
    QTest::mouseClick(box, Qt::LeftButton);
    if (QWidget *popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    while (box->currentIndex() < wanted)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > wanted)
        QTest::keyClick(box, Qt::Key_Up);
    return box->currentIndex() == wanted;
}

inline const char *const InvoiceNotesMeanwhile[] = {"nothing", "a note of the invoice paid",
                                                    "a payment of a note of the invoice cancelled",
                                                    "a note outside the invoice paid", "a unit of a note returned"};

// "Agregar Pago" on an invoice of two or three notes, one of them paid in part
// before: "Saldar varias notas" lists the notes with their balances, the amount
// is the whole of them or, "Modificar" ticked, a typed part, the tender cash.
// Meanwhile another till pays one of the notes (in part or whole), cancels the
// earlier payment, pays a note outside the invoice, returns a unit of a note
// not paid before or does nothing; then
// "Aplicar". The complement is stamped only on notes as the window listed them:
// its previous balance is theirs, and it is the invoice's.
struct StaleInvoiceNotesPay : Command {
    enum Meanwhile { Nothing, NotePaid, PaymentCancelled, OtherPaid, NoteReturned };
    std::vector<int> nets;   // each note's net, in cents, a multiple of 50
    int prepaid = 0;         // what the first listed note was paid before, in cents
    int partCents = 0;       // a typed amount, 0 for the whole
    int meanwhile = Nothing;
    int target = 0;          // the note the other till pays
    int otherCents = 0;      // what it pays
    StaleInvoiceNotesPay(std::vector<int> n, int before, int part, int what, int on, int cents)
        : nets(std::move(n)), prepaid(before), partCents(part), meanwhile(what), target(on), otherCents(cents)
    {
    }
    explicit StaleInvoiceNotesPay(const Model &)
    {
        const int count = 2 + choice(2);
        for (int i = 0; i < count; ++i)
            nets.push_back(50 * *rc::gen::resize(100, rc::gen::inRange(2, 200)));
        meanwhile = choice(5);
        if (meanwhile == PaymentCancelled || *rc::gen::arbitrary<bool>())
            prepaid = *rc::gen::resize(100, rc::gen::inRange(1, grossCents(nets.back())));
        const int owed = listed();
        if (*rc::gen::arbitrary<bool>())
            partCents = *rc::gen::resize(100, rc::gen::inRange(1, owed));
        // A note paid before might owe less than the unit: a return then gives money back.
        target = choice(meanwhile == NoteReturned && prepaid > 0 ? count - 1 : count);
        if (meanwhile == NotePaid)
            otherCents = *rc::gen::weightedOneOf<int>(
                {{1, rc::gen::just(owing(target))}, {3, rc::gen::resize(100, rc::gen::inRange(1, owing(target) + 1))}});
        else if (meanwhile == OtherPaid)
            otherCents = *rc::gen::resize(100, rc::gen::inRange(1, 10000));
    }
    // The window lists the notes newest first; the one paid before is the last made, listed first.
    int owing(int note) const { return grossCents(nets[note]) - (note == int(nets.size()) - 1 ? prepaid : 0); }
    int listed() const
    {
        int n = 0;
        for (size_t i = 0; i < nets.size(); ++i)
            n += owing(int(i));
        return n;
    }
    int paidCents() const { return partCents > 0 ? partCents : listed(); }
    bool saved() const { return meanwhile == Nothing || meanwhile == OtherPaid; }
    void checkPreconditions(const Model &m) const override
    {
        // Its window and the other till's return work in this till's working tables.
        RC_PRE(!m.windowOpen());
        const bool valid = nets.size() >= 2 && target >= 0 && target < int(nets.size()) && prepaid >= 0 &&
                           prepaid < grossCents(nets.back()) && partCents >= 0 && partCents <= listed() &&
                           (meanwhile != NotePaid || (otherCents > 0 && otherCents <= owing(target))) &&
                           (meanwhile != PaymentCancelled || prepaid > 0) && (meanwhile != OtherPaid || otherCents > 0) &&
                           (meanwhile != NoteReturned || prepaid == 0 || target < int(nets.size()) - 1) &&
                           std::all_of(nets.begin(), nets.end(), [](int n) { return n > 0 && n % 50 == 0; });
        RC_PRE(valid);
    }
    // Every payment is in cash, outside the model's sales.
    void apply(Model &m) const override
    {
        Currency cents = centsOf(prepaid);
        if (meanwhile == NotePaid || meanwhile == OtherPaid)
            cents += centsOf(otherCents);
        if (meanwhile == PaymentCancelled)
            cents -= centsOf(prepaid);
        if (saved())
            cents += centsOf(paidCents());
        m.otherMoney += cents;
    }
    // The other till's turn while the window is open.
    void meantime(const std::vector<int> &notes, int earlier) const
    {
        OtherTerminal held;
        if (meanwhile == NotePaid)
            cashPaymentOf(notes[target], centsOf(otherCents));
        else if (meanwhile == PaymentCancelled)
            RC_ASSERT(qv::acct::pay::reversePayments(*dmData, earlier, 0) == 1);
        else if (meanwhile == OtherPaid)
            cashPaymentOf(otherDocument(0, 0, "100.00"), centsOf(otherCents));
        else if (meanwhile == NoteReturned)
            oneUnitReturned(notes[target]);
    }
    // What the window lists and holds when it opens; then what is typed and chosen.
    void fill(TfrmAddpaymentFacturaToNotas &w, const std::vector<int> &notes) const
    {
        const auto *rows = w.tvNotas->model();
        RC_ASSERT(rows->rowCount() == int(notes.size()));
        RC_ASSERT(centsOf(listed()) == Currency::fromDouble(w.edSaldoA->value()));
        RC_ASSERT(centsOf(listed()) == Currency::fromDouble(w.edMonto->value()));
        if (partCents > 0) {
            QTest::mouseClick(w.chModificar, Qt::LeftButton, {}, QPoint(4, w.chModificar->height() / 2));
            RC_ASSERT(!w.edMonto->isReadOnly());
            typeOver(w.edMonto, centsOf(partCents).toString(2));
            RC_ASSERT(Currency::fromDouble(w.edMonto->value()) == centsOf(partCents));
        }
        RC_ASSERT(pickTender(w.lucbFormaPago, 1)); // cash
    }
    static QString balances(const std::vector<int> &notes)
    {
        QString out;
        for (const int n : notes)
            out += value("select amount_saldo || '/' || id_status from documents where id = ?", {n}).toString() +
                   QLatin1Char(' ');
        return out;
    }
    void run(const Model &m, Shop &s) const override
    {
        cfditest::StampingService &service = stampingOn();
        int invoice = 0;
        const std::vector<int> notes = invoiceOfNotes(nets, invoice);
        const int earlier = prepaid > 0 ? cashPaymentOf(notes.back(), centsOf(prepaid)) : 0;
        const QString written = QStringLiteral("select (select count(*) from documents_cred_payment) || '/' || (select "
                                               "count(*) from electronic_comple) || '/' || (select count(*) from "
                                               "electronic_relational) from rdb$database");
        std::string failure, said, secondSaid;
        int stampsBefore = -1, focus = 0;
        QString before, left, leftAfterSecond;
        {
            ProgramWindows program;
            WindowAnswer window("frmAddpaymentFacturaToNotas", [&](QWidget *widget) {
                auto &w = *static_cast<TfrmAddpaymentFacturaToNotas *>(widget);
                try {
                    fill(w, notes);
                    meantime(notes, earlier);
                    before = value(written).toString();
                    left = balances(notes);
                    stampsBefore = service.stamps.load();
                    const int shown = program.count();
                    QTest::mouseClick(w.cmdAplicar, Qt::LeftButton);
                    if (w.isVisible()) {
                        // Refused: the window stays, and a second press is refused as well.
                        said = program.count() > shown ? program.said() : std::string();
                        QTest::mouseClick(w.cmdAplicar, Qt::LeftButton);
                        secondSaid = program.count() > shown + 1 ? program.said() : std::string();
                        leftAfterSecond = value(written).toString() + balances(notes);
                        QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
                    }
                } catch (const rc::detail::CaseResult &r) {
                    failure = r.description;
                    w.reject();
                }
            });
            focus = qv::mainwin::documentWindows().payNotesOfInvoice(nullptr, invoice);
            if (!window.answered())
                RC_FAIL("\"Saldar varias notas\" did not open: " + program.said());
            if (!program.stuck().empty())
                RC_FAIL("a window was left open: " + program.stuck() + " (" + program.said() + ")");
            if (said.empty() && focus == 0 && failure.empty())
                said = program.said();
        }
        if (!failure.empty())
            RC_FAIL(failure);
        const bool accepted = focus != 0;
        if (accepted != saved())
            RC_FAIL(std::string(saved() ? "the payment was not stored: " : "the payment was stored: ") + said);
        if (saved()) {
            RC_ASSERT(service.stamps.load() == stampsBefore + 1);
            checkStampedComplement(invoice);
            // The complement's previous balance is what the invoice's notes owed, and the invoice owes the rest.
            const Currency stated =
                amount("select amount_saldo_anterior from electronic_relational where id_detail = ?", {invoice});
            if (stated != centsOf(listed()))
                RC_FAIL("the complement states a previous balance of " + stated.toString(2).toStdString() +
                        ", the notes owed " + centsOf(listed()).toString(2).toStdString());
            RC_ASSERT(amount("select saldo from electronic_bill where id = ?", {invoice}) ==
                      amount("select sum(amount_saldo) from documents where id_bill = ?", {invoice}));
        } else {
            const std::string expected = qv::acct::pay::BalanceMoved;
            if (said != expected || secondSaid != expected)
                RC_FAIL("\"Saldar varias notas\" said \"" + said + "\" and then \"" + secondSaid +
                        "\", not the program's words for a balance another till changed");
            RC_ASSERT(service.stamps.load() == stampsBefore);
            RC_ASSERT(leftAfterSecond == before + left);
        }
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleInvoiceNotesPay(notes of net";
        for (const int n : nets)
            os << " " << n << "c";
        if (prepaid > 0)
            os << ", the first paid " << prepaid << "c before";
        os << ", " << (partCents > 0 ? std::to_string(partCents) + "c typed" : std::string("the whole")) << " while "
           << InvoiceNotesMeanwhile[meanwhile];
        if (meanwhile == NotePaid)
            os << " (note " << target << ", " << otherCents << "c)";
        else if (meanwhile == NoteReturned)
            os << " (note " << target << ")";
        else if (meanwhile == OtherPaid)
            os << " (" << otherCents << "c)";
        os << ")";
    }
};

// "Saldar varias notas" saved for `amount` of the invoice as its window opens on
// it, in cash, on this till's connection.
inline qv::acct::pay::SaveResult invoiceOfNotesPaid(int invoice, Currency amount)
{
    namespace pay = qv::acct::pay;
    const auto inv = pay::readInvoiceOfNotes(dmData->dbQXV2(), invoice);
    RC_ASSERT(inv.has_value() && inv->refusal.isEmpty());
    qv::cfdi::CertificadoEmpresa cert;
    RC_ASSERT(qv::cfdi::cargarCertificado(*dmData, cert));
    pay::InvoiceNotesInput in;
    in.invoice = *inv;
    in.amount = amount;
    in.saldoAnterior = inv->amount;
    in.letra = inv->letra;
    in.tender = 1;
    in.tenderKey = QStringLiteral("01");
    in.date = QDate::currentDate();
    in.time = QTime(10, 0);
    in.cert = &cert;
    return pay::saveInvoiceNotes(*dmData, in);
}

// The "Editor de complementos" holding one row for `paid` of the invoice, in
// cash: the invoice picked from today's list of the client's invoices, its
// instalment and previous balance as "Datos del complemento" takes them (an
// invoice of several notes has them typed, as its list and links show them),
// and the row's taxes staged as "&Facturas" stages them.
inline qv::acct::complements::ComplementInput complementEditorHolding(int invoice, Currency paid)
{
    namespace cpl = qv::acct::complements;
    qv::cfdi::FiltroBills f;
    f.porCliente = true;
    f.idCliente = StampedClient;
    f.date1 = f.date2 = QDate::currentDate();
    std::optional<qv::cfdi::FilaBill> listed;
    for (const qv::cfdi::FilaBill &r : qv::cfdi::listarBills(dmData->dbQXV2(), f))
        if (r.id == invoice)
            listed = r;
    RC_ASSERT(listed.has_value());
    const cpl::InvoiceChoice c = cpl::invoiceFromList(dmData->dbQXV2(), listed->uid, listed->id, listed->ruta);
    RC_ASSERT(c.refusal.isEmpty() && cpl::choiceRefusal(c).isEmpty());
    int letra = c.letra;
    Currency saldo = c.saldoAnterior;
    if (c.FIDDoc == 0) {
        letra = value("select coalesce(max(no_letra), 0) + 1 from electronic_relational where id_detail = ? and "
                      "coalesce(st_cancel, 0) = 0",
                      {invoice})
                    .toInt();
        saldo = amount("select saldo from electronic_bill where id = ?", {invoice});
    }
    cpl::ComplementInput in;
    in.client = StampedClient;
    in.clientName = QStringLiteral("CLIENTE CON FACTURA");
    in.tender = 1;
    in.tenderKey = QStringLiteral("01");
    in.date = QDate::currentDate();
    in.time = QTime(11, 0);
    in.rows = {cpl::rowFor({}, c, letra, saldo, paid)};
    cpl::stageRowTaxes(*dmData, c, in.rows.front());
    RC_ASSERT(cpl::stampRefusal(in.client, in.rows).isEmpty());
    return in;
}

// Its "&Aceptar".
inline qv::acct::pay::SaveResult complementEditorSaved(const qv::acct::complements::ComplementInput &held)
{
    qv::cfdi::CertificadoEmpresa cert;
    RC_ASSERT(qv::cfdi::cargarCertificado(*dmData, cert));
    qv::acct::complements::ComplementInput in = held;
    in.cert = &cert;
    return qv::acct::complements::saveComplement(*dmData, in);
}

inline const char *const ComplementEditMeanwhile[] = {"nothing", "the invoice paid through \"Saldar varias notas\"",
                                                      "another complement of the invoice issued",
                                                      "the earlier payment cancelled", "its note paid"};

// The "Editor de complementos" holding a row for part or all of an invoice of
// one note or of two, perhaps paid in part before through "Saldar varias
// notas"; meanwhile another till pays the invoice, issues another complement of
// it in the editor, cancels the earlier payment, pays the invoice's one note,
// or does nothing; then "&Aceptar", and again. The complement is stamped only
// on the previous balance the invoice still has: every complement of it in
// force states what the ones before it left.
struct StaleComplementEdit : Command {
    enum Meanwhile { Nothing, InvoicePaid, OtherComplement, PaymentCancelled, NotePaid };
    std::vector<int> nets;
    int prepaid = 0, payCents = 0, meanwhile = Nothing, otherCents = 0;
    StaleComplementEdit(std::vector<int> n, int before, int paid, int what, int other)
        : nets(std::move(n)), prepaid(before), payCents(paid), meanwhile(what), otherCents(other)
    {
    }
    explicit StaleComplementEdit(const Model &)
    {
        const int count = 1 + choice(2);
        for (int i = 0; i < count; ++i)
            nets.push_back(50 * *rc::gen::resize(100, rc::gen::inRange(2, 200)));
        meanwhile = choice(count == 1 ? 5 : 4);
        if (meanwhile == PaymentCancelled || *rc::gen::arbitrary<bool>())
            prepaid = *rc::gen::resize(100, rc::gen::inRange(1, total()));
        payCents = *rc::gen::weightedOneOf<int>(
            {{1, rc::gen::just(owed())}, {3, rc::gen::resize(100, rc::gen::inRange(1, owed() + 1))}});
        if (meanwhile == InvoicePaid || meanwhile == OtherComplement || meanwhile == NotePaid)
            otherCents = *rc::gen::resize(100, rc::gen::inRange(1, owed() + 1));
    }
    int total() const
    {
        int n = 0;
        for (const int net : nets)
            n += grossCents(net);
        return n;
    }
    int owed() const { return total() - prepaid; }
    bool several() const { return nets.size() > 1; }
    bool saved() const { return meanwhile == Nothing; }
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(!m.windowOpen());
        const bool valid = !nets.empty() && nets.size() <= 2 &&
                           std::all_of(nets.begin(), nets.end(), [](int n) { return n > 0 && n % 50 == 0; }) &&
                           prepaid >= 0 && prepaid < total() && payCents > 0 &&
                           payCents <= owed() && (meanwhile != PaymentCancelled || prepaid > 0) &&
                           (meanwhile != NotePaid || !several()) &&
                           ((meanwhile == InvoicePaid || meanwhile == OtherComplement || meanwhile == NotePaid) ==
                            (otherCents > 0)) &&
                           otherCents <= owed();
        RC_PRE(valid);
    }
    // In cash; a complement of an invoice of several notes pays no note, so no money is counted for it.
    void apply(Model &m) const override
    {
        Currency cents = centsOf(prepaid);
        if (meanwhile == InvoicePaid || meanwhile == NotePaid || (meanwhile == OtherComplement && !several()))
            cents += centsOf(otherCents);
        if (meanwhile == PaymentCancelled)
            cents -= centsOf(prepaid);
        if (saved() && !several())
            cents += centsOf(payCents);
        m.otherMoney += cents;
    }
    // The client picked by its name, cash, and the invoice's row added through
    // "&Facturas": picked from "Lista de facturas", its instalment and previous
    // balance typed for an invoice of several notes (as its links and balance
    // show them), the amount typed.
    void fill(Tfrmeditorcomplemento &w, int invoice) const
    {
        {
            WindowAnswer picker("frmClientAdmin", [](QWidget *p) {
                auto &c = *static_cast<TfrmClientAdmin *>(p);
                QTest::mouseClick(c.edSearch, Qt::LeftButton);
                typeKeys(QStringLiteral("CLIENTE CON FACTURA"));
                pressKey(p, Qt::Key_Return);
                QTest::keyClick(c.tvClients, Qt::Key_F4);
            });
            QTest::mouseClick(w.lbCliente, Qt::LeftButton);
            RC_ASSERT(picker.answered());
        }
        RC_ASSERT(w.FIDCliente == StampedClient);
        RC_ASSERT(pickTender(w.lucbFormaPago, 1));
        const QString uuid = value("select uid from electronic_bill where id = ?", {invoice}).toString().trimmed();
        const int letra = value("select coalesce(max(no_letra), 0) + 1 from electronic_relational where id_detail = ? "
                                "and coalesce(st_cancel, 0) = 0",
                                {invoice})
                              .toInt();
        const Currency saldo = amount("select saldo from electronic_bill where id = ?", {invoice});
        bool listed = false;
        {
            WindowAnswer manual("frmeditormanualcomplx", [&](QWidget *p) {
                auto &d = *static_cast<Tfrmeditormanualcomplx *>(p);
                WindowAnswer list("frmListaBills", [&](QWidget *l) {
                    auto &b = *static_cast<TfrmListaBills *>(l);
                    const QAbstractItemModel *rows = b.tvBilluuid->model();
                    for (int r = 0; r < rows->rowCount(); ++r) {
                        const QModelIndex cell = rows->index(r, int(TfrmListaBills::Column::UUID));
                        if (cell.data().toString().trimmed() == uuid) {
                            b.tvBilluuid->scrollTo(cell);
                            QTest::mouseClick(b.tvBilluuid->viewport(), Qt::LeftButton, {},
                                              b.tvBilluuid->visualRect(cell).center());
                            listed = true;
                        }
                    }
                    QTest::mouseClick(listed ? b.cmdOk : b.findChild<QPushButton *>(QStringLiteral("cmdCancel")),
                                      Qt::LeftButton);
                    if (l->isVisible())
                        static_cast<QDialog *>(l)->reject();
                });
                QTest::mouseClick(d.cmdLista, Qt::LeftButton);
                if (several()) {
                    typeOver(d.spnLetra, QString::number(letra));
                    typeOver(d.edSaldoA, saldo.toString(2));
                }
                typeOver(d.edMonto, centsOf(payCents).toString(2));
                QTest::mouseClick(d.cmdOk, Qt::LeftButton);
                if (p->isVisible())
                    d.reject();
            });
            QTest::mouseClick(w.cmdFacturas, Qt::LeftButton);
            RC_ASSERT(manual.answered());
        }
        if (!listed)
            RC_FAIL("\"Lista de facturas\" does not list invoice " + std::to_string(invoice));
        // The row holds what the invoice owes now and the amount typed.
        RC_ASSERT(w.rows().size() == 1u);
        const qv::cfdi::DocumentoPagado &row = w.rows().front();
        RC_ASSERT(row.id_factura == invoice && row.NumParcialidad == letra);
        if (row.ImpSaldoAnt != saldo || row.ImpPagado != centsOf(payCents))
            RC_FAIL("the editor's row holds " + row.ImpSaldoAnt.toString(2).toStdString() + " owed and " +
                    row.ImpPagado.toString(2).toStdString() + " paid");
    }
    // The other till's turn, in a terminal file of its own.
    void meantime(int invoice, const std::vector<int> &notes, const qv::acct::pay::SaveResult &earlier) const
    {
        OtherTerminal held;
        if (meanwhile == InvoicePaid) {
            RC_ASSERT(invoiceOfNotesPaid(invoice, centsOf(otherCents)).saved());
        } else if (meanwhile == OtherComplement) {
            const qv::acct::pay::SaveResult r = complementEditorSaved(complementEditorHolding(invoice, centsOf(otherCents)));
            if (!r.saved())
                RC_FAIL("the other till's complement was not stored: " + r.error.toStdString());
        } else if (meanwhile == PaymentCancelled) {
            RC_ASSERT(qv::acct::pay::reversePayments(*dmData, earlier.paymentIds.front(), earlier.idComplemento) ==
                      int(earlier.paymentIds.size()));
        } else if (meanwhile == NotePaid) {
            cashPaymentOf(notes.front(), centsOf(otherCents));
        }
    }
    // Every complement of the invoice in force states as its previous balance what
    // the invoice's total less the ones before it leaves.
    static void checkChain(int invoice)
    {
        Currency left = amount("select amount_total from electronic_bill where id = ?", {invoice});
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select amount_saldo_anterior, amout_pagado, amount_saldo from "
                                             "electronic_relational where id_detail = ? and coalesce(st_cancel, 0) = 0 "
                                             "order by id"),
                              {invoice});
        while (q.next()) {
            invariant(Currency::fromVariant(q.value(0)) == left,
                      "a complement states as previous balance what the invoice owed (" +
                          Currency::fromVariant(q.value(0)).toString(2).toStdString() + " stated, " +
                          left.toString(2).toStdString() + " owed)");
            left -= Currency::fromVariant(q.value(1));
            invariant(Currency::fromVariant(q.value(2)) == left, "a complement's unpaid balance is what it leaves");
        }
        invariant(amount("select saldo from electronic_bill where id = ?", {invoice}) == left,
                  "an invoice owes what its complements in force leave");
    }
    void run(const Model &m, Shop &s) const override
    {
        cfditest::StampingService &service = stampingOn();
        int invoice = 0;
        const std::vector<int> notes = invoiceOfNotes(nets, invoice);
        qv::acct::pay::SaveResult earlier;
        if (prepaid > 0) {
            earlier = invoiceOfNotesPaid(invoice, centsOf(prepaid));
            RC_ASSERT(earlier.saved());
        }
        const QString written = QStringLiteral("select (select count(*) from documents_cred_payment) || '/' || (select "
                                               "count(*) from electronic_comple) || '/' || (select count(*) from "
                                               "electronic_relational) || '/' || (select saldo from electronic_bill "
                                               "where id = ?) || '/' || (select sum(amount_saldo) from documents where "
                                               "id_bill = ?) from rdb$database");
        std::string failure, said, secondSaid;
        QString before, afterSecond;
        int stamps = -1;
        bool stored = false;
        {
            ProgramWindows program;
            WindowAnswer editor("frmeditorcomplemento", [&](QWidget *widget) {
                auto &w = *static_cast<Tfrmeditorcomplemento *>(widget);
                try {
                    fill(w, invoice);
                    meantime(invoice, notes, earlier);
                    before = value(written, {invoice, invoice}).toString();
                    stamps = service.stamps.load();
                    const int shown = program.count();
                    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
                    stored = w.stored.saved();
                    if (w.isVisible()) {
                        // Refused: the editor stays, and a second press is refused as well.
                        said = program.count() > shown ? program.said() : std::string();
                        QTest::mouseClick(w.cmdOk, Qt::LeftButton);
                        secondSaid = program.count() > shown + 1 ? program.said() : std::string();
                        afterSecond = value(written, {invoice, invoice}).toString();
                        QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
                    }
                } catch (const rc::detail::CaseResult &r) {
                    failure = r.description;
                    w.reject();
                }
            });
            qv::mainwin::documentWindows().complements(nullptr);
            if (!editor.answered())
                RC_FAIL("the complement editor did not open: " + program.said());
            if (!program.stuck().empty())
                RC_FAIL("a window was left open: " + program.stuck() + " (" + program.said() + ")");
        }
        if (!failure.empty())
            RC_FAIL(failure);
        if (stored != saved())
            RC_FAIL(std::string(saved() ? "the complement was not stored: " : "the complement was stored: ") + said);
        if (saved()) {
            RC_ASSERT(service.stamps.load() == stamps + 1);
            checkStampedComplement(invoice);
        } else {
            const std::string expected = qv::acct::pay::BalanceMoved;
            if (said != expected || secondSaid != expected)
                RC_FAIL("the complement editor said \"" + said + "\" and then \"" + secondSaid +
                        "\", not the program's words for a balance another till changed");
            // Refused before the stamp, twice, and nothing written.
            RC_ASSERT(service.stamps.load() == stamps);
            RC_ASSERT(afterSecond == before);
        }
        checkChain(invoice);
        Model after = m;
        apply(after);
        checkLedger(after, s);
        checkStaleRows();
    }
    void show(std::ostream &os) const override
    {
        os << "StaleComplementEdit(" << (several() ? "an invoice of notes of net" : "an invoice of one note of net");
        for (const int n : nets)
            os << " " << n << "c";
        if (prepaid > 0)
            os << ", " << prepaid << "c paid before";
        os << ", " << payCents << "c while " << ComplementEditMeanwhile[meanwhile];
        if (otherCents > 0)
            os << " (" << otherCents << "c)";
        os << ")";
    }
};

} // namespace qvsim
