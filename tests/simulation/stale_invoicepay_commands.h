// Payments of invoices confirmed on one till after another till changed what
// their window read: "Saldar varias notas" on an invoice of several notes,
// confirmed after another till paid one of its notes, cancelled a payment of
// one, or paid a note outside the invoice. The complement states the previous
// balance the window listed; a stamp cannot be taken back, so a refusal comes
// before anything is sent, in the program's words, and writes nothing.
#pragma once

#include "stale_cfdi_commands.h"
#include "stale_supplier_commands.h"
#include "accounts/payments/frm_pagoslote.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

namespace qvsim {

// An owing note of the stamped client outside the model's sales, net `netCents`
// with its 16 %; its id.
inline int invoicedNote(int netCents, int invoice)
{
    const Currency net = Currency::fromUnits(netCents) / Currency::fromUnits(100);
    const Currency tax = Currency::fromUnits(netCents * 16 / 100) / Currency::fromUnits(100);
    const int id = otherDocument(0, 0, (net + tax).toString(2).toLatin1().constData());
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("update documents set id_client = ?, amount_sub = ?, amount_tax = ?, id_bill = ? "
                                "where id = ?"),
                 {StampedClient, net.toSql(), tax.toSql(), invoice, id});
    return id;
}

// An invoice of notes as "&Timbrar" leaves it: the bill row of the client, owing
// its total, and its XML (payment deferred, one concept per note at 16 %) in
// its folder; the notes' ids.
inline std::vector<int> invoiceOfNotes(const std::vector<int> &netCents, int &invoice)
{
    const QString uuid = freshUuid("7A8B9C0D");
    const QString folder = dmData->PATH_TMP + QStringLiteral("/facturas");
    QDir().mkpath(folder);
    Currency sub, tax;
    QString concepts;
    for (const int n : netCents) {
        const Currency net = Currency::fromUnits(n) / Currency::fromUnits(100);
        const Currency t = Currency::fromUnits(n * 16 / 100) / Currency::fromUnits(100);
        sub += net;
        tax += t;
        concepts += QStringLiteral("<cfdi:Concepto Importe=\"%1\"><cfdi:Impuestos><cfdi:Traslados><cfdi:Traslado "
                                   "Base=\"%1\" Impuesto=\"002\" TipoFactor=\"Tasa\" TasaOCuota=\"0.160000\" "
                                   "Importe=\"%2\"/></cfdi:Traslados></cfdi:Impuestos></cfdi:Concepto>")
                        .arg(net.toString(2), t.toString(2));
    }
    const Currency total = sub + tax;
    invoice = qv::insertReturning(dmData->dbQXV2(),
                                  QStringLiteral("insert into electronic_bill (uid, status_factura, id_cliente, "
                                                 "id_tipocomprobante, amount_sub, amount_tax, amount_total, no_folio, "
                                                 "date_, b_tipoxml, id_metodopago, saldo, pagado, str_ruta) values "
                                                 "(?, 1, ?, 1, ?, ?, ?, 0, current_date, 2, 2, ?, 0, ?)"),
                                  {uuid, StampedClient, sub.toSql(), tax.toSql(), total.toSql(), total.toSql(), folder},
                                  QStringLiteral("id"))
                  .toInt();
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update electronic_bill set no_folio = id where id = ?"), {invoice});
    QFile f(folder + QLatin1Char('/') + uuid + QStringLiteral(".xml"));
    RC_ASSERT(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante "
                           "xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" xmlns:tfd=\"http://www.sat.gob.mx/"
                           "TimbreFiscalDigital\" Version=\"4.0\" Folio=\"%1\" SubTotal=\"%2\" Total=\"%3\" "
                           "TipoDeComprobante=\"I\" MetodoPago=\"PPD\"><cfdi:Conceptos>%4</cfdi:Conceptos>"
                           "<cfdi:Complemento><tfd:TimbreFiscalDigital UUID=\"%5\"/></cfdi:Complemento>"
                           "</cfdi:Comprobante>\n")
                .arg(invoice)
                .arg(sub.toString(2), total.toString(2), concepts, uuid)
                .toUtf8());
    f.close();
    std::vector<int> notes;
    for (const int n : netCents)
        notes.push_back(invoicedNote(n, invoice));
    return notes;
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

inline const char *const InvoiceNotesMeanwhile[] = {"nothing", "a note of the invoice paid",
                                                    "a payment of a note of the invoice cancelled",
                                                    "a note outside the invoice paid"};

// "Agregar Pago" on an invoice of two or three notes, one of them paid in part
// before: "Saldar varias notas" lists the notes with their balances, the amount
// is the whole of them or, "Modificar" ticked, a typed part, the tender cash.
// Meanwhile another till pays one of the notes (in part or whole), cancels the
// earlier payment, pays a note outside the invoice or does nothing; then
// "Aplicar". The complement is stamped only on notes as the window listed them:
// its previous balance is theirs, and it is the invoice's.
struct StaleInvoiceNotesPay : Command {
    enum Meanwhile { Nothing, NotePaid, PaymentCancelled, OtherPaid };
    std::vector<int> nets;   // each note's net, in cents, a multiple of 25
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
            nets.push_back(25 * *rc::gen::resize(100, rc::gen::inRange(4, 400)));
        meanwhile = choice(4);
        if (meanwhile == PaymentCancelled || *rc::gen::arbitrary<bool>())
            prepaid = *rc::gen::resize(100, rc::gen::inRange(1, grossCents(nets.back())));
        const int owed = listed();
        if (*rc::gen::arbitrary<bool>())
            partCents = *rc::gen::resize(100, rc::gen::inRange(1, owed));
        target = choice(count);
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
    void checkPreconditions(const Model &) const override
    {
        const bool valid = nets.size() >= 2 && target >= 0 && target < int(nets.size()) && prepaid >= 0 &&
                           prepaid < grossCents(nets.back()) && partCents >= 0 && partCents <= listed() &&
                           (meanwhile != NotePaid || (otherCents > 0 && otherCents <= owing(target))) &&
                           (meanwhile != PaymentCancelled || prepaid > 0) && (meanwhile != OtherPaid || otherCents > 0);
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
            QTest::mouseClick(w.edMonto, Qt::LeftButton);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            typeKeys(centsOf(partCents).toString(2));
            pressKey(&w, Qt::Key_Tab);
            RC_ASSERT(Currency::fromDouble(w.edMonto->value()) == centsOf(partCents));
        }
        // Cash, as the cashier picks it from the list.
        const int cash = w.lucbFormaPago->findData(1);
        RC_ASSERT(cash >= 0);
        QTest::mouseClick(w.lucbFormaPago, Qt::LeftButton);
        if (QWidget *popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        while (w.lucbFormaPago->currentIndex() < cash)
            QTest::keyClick(w.lucbFormaPago, Qt::Key_Down);
        while (w.lucbFormaPago->currentIndex() > cash)
            QTest::keyClick(w.lucbFormaPago, Qt::Key_Up);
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
        else if (meanwhile == OtherPaid)
            os << " (" << otherCents << "c)";
        os << ")";
    }
};

} // namespace qvsim
