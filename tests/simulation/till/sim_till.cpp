// A second till of the shop simulator, a process of its own over its copy of the
// program folder (data source 1 on the server). It opens what its save needs,
// prints "ready", waits until the file GO exists, then saves and prints
// "saved ID steps N" or "refused MESSAGE steps N". The simulator kills it at any
// point.
//
//   sim_till GO sell                        a cash note of 2 units of product 10 at 100 + 16
//   sim_till GO edit DOC                    the line editor of DOC loaded, then "&Finalizar"
//   sim_till GO pay DOC CENTS [PART QTY]    a credit payment, PART paid by product
//   sim_till GO cancel PAYMENT              the payment's cancellation
//   sim_till GO return DOC PART UNITS favour|money
//   sim_till GO deliver LAYAWAY PART UNITS paid|owed
//   sim_till GO charge ACCOUNT SUB TAX      the account opened in "Módulo de cobros", then "Cobrar" in cash
//   sim_till GO payrun DOC PICK...          a pay run: per pending instalment "-" skipped, else
//                                           CENTS to collect, "r" first for its late charge removed
//   sim_till GO apply ONLINE DOC CENTS      "Aplicar" on a payment made through the cloud
//   sim_till GO entry lot|plain QTY         an inventory entry
//
//   sim_till -                              one operation a line on its input, each as above without
//                                           GO ("pay DOC CENTS"), and "go" on its input for GO; an
//                                           operation it cannot open says "refused unopened"
//
// Amounts are in cents. With QV_TILL_PAUSE=N in its environment the till stops
// before the Nth statement or commit it sends to the server after GO, prints
// "paused N" and waits to be killed there.

#include "TillProgram.h"
#include "accounts/editing/DocumentLines.h"
#include "accounts/layaway/Deliveries.h"
#include "accounts/payments/CreditPayment.h"
#include "accounts/payments/PaymentHistory.h"
#include "accounts/payrun/PayRun.h"
#include "accounts/returns/ReturnLines.h"
#include "accounts/returns/ReturnSave.h"
#include "cashier/accounts/AccountCharge.h"
#include "inventory/entries/EntrySave.h"
#include "main/sync/OnlinePayments.h"
#include "sales/checkout/DocumentTransaction.h"
#include "sales/checkout/PaymentSchedule.h"
#include "sales/parking/ChargeAccount.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <vector>
#include <dlfcn.h>
#include <ibase.h>
#include <unistd.h>

namespace {

// ---- The pause between statements -------------------------------------------------
// The driver's calls into the client library pass through here (the program
// exports these names): once GO is seen, each statement run and each commit is
// one step.

int pauseAt = 0;   // 0: never
int steps = -1;    // -1: before GO
void step()
{
    if (steps < 0)
        return;
    if (++steps == pauseAt) {
        std::printf("paused %d\n", steps);
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
}

template <typename F>
F next(const char *name)
{
    static_assert(std::is_pointer_v<F>);
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {
ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS *st, isc_tr_handle *tr, isc_stmt_handle *stmt, unsigned short d,
                                       const XSQLDA *in)
{
    static const auto real = next<decltype(&isc_dsql_execute)>("isc_dsql_execute");
    step();
    return real(st, tr, stmt, d, in);
}
ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS *st, isc_tr_handle *tr, isc_stmt_handle *stmt, unsigned short d,
                                        const XSQLDA *in, const XSQLDA *out)
{
    static const auto real = next<decltype(&isc_dsql_execute2)>("isc_dsql_execute2");
    step();
    return real(st, tr, stmt, d, in, out);
}
ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS *st, isc_tr_handle *tr)
{
    static const auto real = next<decltype(&isc_commit_transaction)>("isc_commit_transaction");
    step();
    return real(st, tr);
}
ISC_STATUS ISC_EXPORT isc_commit_retaining(ISC_STATUS *st, isc_tr_handle *tr)
{
    static const auto real = next<decltype(&isc_commit_retaining)>("isc_commit_retaining");
    step();
    return real(st, tr);
}
}

namespace {

using qv::Currency;
namespace ed = qv::acct::editing;
namespace pay = qv::acct::pay;
namespace lay = qv::acct::layaway;
namespace payrun = qv::acct::payrun;

Currency cents(const char *text) { return Currency::fromUnits(std::atoll(text)) / Currency::fromUnits(100); }
int number(const char *text) { return std::atoi(text); }

// "-" for GO: the till serves one operation after another, and "go" comes on its input.
bool piped(const char *go)
{
    return std::strcmp(go, "-") == 0;
}

void waitForGo(const char *go)
{
    if (piped(go)) {
        std::printf("ready\n");
        std::fflush(stdout);
        char line[64];
        while (std::fgets(line, sizeof line, stdin) && std::strncmp(line, "go", 2) != 0) {
        }
    } else {
        qvtest::till::readyThenWait(go);
    }
    steps = 0;
}

int report(bool saved, int id, const QString &error)
{
    if (saved)
        std::printf("saved %d steps %d\n", id, steps);
    else
        std::printf("refused %s steps %d\n", qPrintable(error), steps);
    std::fflush(stdout);
    return 0;
}

qv::checkout::DocumentInput cashNote()
{
    qv::checkout::DocumentInput in;
    in.kind = 0;
    in.client = 1;
    in.status = 1;
    in.pmtForm = 1;
    in.paymentMethod = 1;
    in.user = 1;
    qv::checkout::DocumentLine l;
    l.seq = 1;
    l.idProd = 10;
    l.code = QStringLiteral("C10");
    l.descShort = QStringLiteral("SENCILLO");
    l.qty = 2;
    l.price = Currency::fromUnits(100);
    l.tax = Currency::fromUnits(16);
    l.unitarioNeto = l.price;
    l.importeNeto = l.price * Currency::fromUnits(2);
    l.precioReal = l.price + l.tax;
    l.total = l.precioReal * Currency::fromUnits(2);
    l.claveIva = QStringLiteral("002");
    l.tasaCuotaIva = QStringLiteral("0.160000");
    l.factorIva = QStringLiteral("Tasa");
    in.lines.push_back(l);
    in.sub = l.importeNeto;
    in.tax = l.tax * Currency::fromUnits(2);
    in.total = l.total;
    in.tenders[qv::checkout::Efectivo] = in.total;
    in.received = in.total;
    in.notes = QStringLiteral("SEGUNDA CAJA");
    return in;
}

// The credit payment window's input for `amount` on `doc` as read now.
std::optional<pay::CreditPaymentInput> paymentOn(int doc, Currency amount)
{
    const auto read = pay::readCreditDocument(dmData->dbQXV2(), doc);
    if (!read)
        return std::nullopt;
    pay::CreditPaymentInput in;
    in.doc = *read;
    in.saldo = in.doc.total - in.doc.payment;
    in.amount = amount;
    in.tenderKey = QStringLiteral("01");
    in.date = QDate::currentDate();
    in.time = QTime(15, 0);
    return in;
}

int payment(const char *go, int argc, char **argv)
{
    auto in = paymentOn(number(argv[3]), cents(argv[4]));
    if (!in)
        return 65;
    if (argc == 7)
        in->linesPaid = {{number(argv[5]), std::atof(argv[6])}};
    waitForGo(go);
    const pay::SaveResult r = pay::saveCreditPayment(*dmData, *in);
    return report(r.saved(), r.saved() ? r.paymentIds.front() : 0, r.error);
}

int cancellation(const char *go, char **argv)
{
    waitForGo(go);
    const int r = pay::reversePayments(*dmData, number(argv[3]), 0);
    return report(r == 1, number(argv[3]), QString::number(r));
}

int giveBack(const char *go, char **argv)
{
    namespace acct = qv::acct;
    const int doc = number(argv[3]), part = number(argv[4]);
    const auto sale = acct::returnSale(dmData->dbQXV2(), doc);
    if (!sale)
        return 65;
    dmData->Load_parts(doc);
    acct::clearReturned(dmData->dbLocal());
    const int seq = qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select seq from documents_parts where id = ?"), {part});
    bool moved = false;
    for (const acct::SaleLine &l : acct::saleLines(dmData->dbLocal()))
        if (l.seq == seq) {
            acct::moveToReturn(dmData->dbLocal(), l, std::atof(argv[5]), true);
            moved = true;
        }
    if (!moved)
        return 65;
    acct::ReturnInput in = acct::returnInput(dmData->dbQXV2(), dmData->dbLocal(), *sale, 1, 1);
    if (in.money.d > Currency())
        in.kind = std::strcmp(argv[6], "favour") == 0 ? acct::BalanceInFavour : acct::MoneyBack;
    in.note = QStringLiteral("devolución");
    waitForGo(go);
    const acct::ReturnResult r = acct::saveReturn(*dmData, in);
    return report(r.ok(), r.id, r.error);
}

int delivery(const char *go, char **argv)
{
    const int layaway = number(argv[3]), part = number(argv[4]);
    const bool paid = std::strcmp(argv[6], "paid") == 0;
    dmData->ClearTempParts();
    bool added = false;
    std::vector<lay::LayawayLine> lines = lay::layawayLines(dmData->dbQXV2(), layaway);
    for (lay::LayawayLine &l : lines)
        if (l.id == part)
            added = lay::addDelivery(*dmData, l, l.price + l.tax, std::atof(argv[5]));
    if (!added)
        return 65;
    lay::NoteInput in;
    in.layaway = layaway;
    in.client = 1;
    in.state = paid ? lay::Pagado : lay::Pendiente;
    in.pmtForm = paid ? qv::checkout::Efectivo : 7;
    in.user = 1;
    in.paymentDate = in.delivery = QDate::currentDate();
    in.expires = QDate::currentDate().addDays(15);
    in.lines = ed::workLines(dmData->dbLocal());
    waitForGo(go);
    const lay::NoteResult r = lay::saveDelivery(*dmData, in);
    return report(r.ok(), r.note, r.error);
}

int charge(const char *go, char **argv)
{
    namespace pk = qv::parking;
    const int id = number(argv[3]);
    // The window opens before GO: a kill while it waits leaves its mark behind.
    if (qv::accounts::openAccountCopy(id) != qv::accounts::Opening::Opened) {
        std::printf("ready\nrefused busy steps 0\n");
        std::fflush(stdout);
        return 0;
    }
    pk::AccountCharge c;
    c.idEspera = id;
    c.client = 1;
    c.cuenta = QStringLiteral("CUENTA");
    c.sub = cents(argv[4]);
    c.tax = cents(argv[5]);
    c.total = c.sub + c.tax;
    c.tenders[qv::checkout::Efectivo] = c.received = c.total;
    waitForGo(go);
    const pk::NoteResult r = pk::writeAccountNote(*dmData, c);
    qv::accounts::closeAccountCopy(id);
    return report(r.ok(), r.idDoc, r.error);
}

int payRun(const char *go, int argc, char **argv)
{
    const int doc = number(argv[3]);
    const auto loaded =
        payrun::pendingInstalments(dmData->dbQXV2(), doc, QDate::currentDate(), qv::checkout::creditSettings());
    if (int(loaded.size()) != argc - 4 || !payrun::writeScratch(*dmData, loaded))
        return 65;
    std::vector<payrun::Instalment> rows = payrun::scratchInstalments(dmData->dbLocal());
    for (int k = 0; k < argc - 4; ++k)
        if (argv[4 + k][0] == 'r' && rows[k].plan.monto > Currency())
            (rows[k].plan.penalizacion > Currency() ? payrun::removePenalty : payrun::removeSurcharge)(*dmData, rows[k]);
    rows = payrun::scratchInstalments(dmData->dbLocal());
    for (int k = 0; k < argc - 4; ++k) {
        const char *pick = argv[4 + k] + (argv[4 + k][0] == 'r' ? 1 : 0);
        if (std::strcmp(pick, "-") != 0 && !payrun::choose(*dmData, rows[k], cents(pick)))
            return 65;
    }
    rows = payrun::scratchInstalments(dmData->dbLocal());
    auto in = paymentOn(doc, payrun::totalToPay(rows));
    if (!in)
        return 65;
    in->saldo = payrun::totalDebt(rows);
    in->extra = [rows](int paymentId) { return payrun::planStatements(rows, paymentId); };
    in->balanceTake = payrun::balancePaid(rows);
    waitForGo(go);
    const pay::SaveResult r = pay::saveCreditPayment(*dmData, *in);
    return report(r.saved(), r.saved() ? r.paymentIds.front() : 0, r.error);
}

int applyOnline(const char *go, char **argv)
{
    namespace mw = qv::mainwin;
    const qint64 online = std::atoll(argv[3]);
    const int doc = number(argv[4]);
    if (mw::isApplied(*dmData, online) || !mw::paymentTarget(*dmData, doc).refusal.isEmpty()) {
        std::printf("ready\nrefused applied steps 0\n");
        std::fflush(stdout);
        return 0;
    }
    auto in = paymentOn(doc, cents(argv[5]));
    if (!in)
        return 65;
    in->onlinePayment = online;
    waitForGo(go);
    const pay::SaveResult r = pay::saveCreditPayment(*dmData, *in);
    if (r.saved())
        mw::markApplied(*dmData, online); // this till's file knows no cloud: the notice waits
    return report(r.saved(), r.saved() ? r.paymentIds.front() : 0, r.error);
}

int stockEntry(const char *go, char **argv)
{
    namespace inv = qv::inventory;
    const bool lot = std::strcmp(argv[3], "lot") == 0;
    const int qty = number(argv[4]);
    inv::InItem l;
    l.id = 1;
    l.id_prod = lot ? 30 : 10;
    l.qty = qty;
    l.price = Currency::fromUnits(10);
    l.tax = Currency::fromDouble(1.6);
    l.price_orig = l.price + l.tax;
    l.total = l.price_orig * Currency::fromDouble(qty);
    l.precio_costo = l.price_orig;
    l.desc_short = QStringLiteral("ENTRADA");
    l.B_RECIBIDO = 1;
    if (lot) {
        l.b_caducidad = 1;
        l.NO_LOTE = QStringLiteral("S-%1").arg(qty);
    }
    inv::EntryHeader h;
    h.billNo = QStringLiteral("C2-%1").arg(qty);
    h.date = QDate::currentDate();
    h.userId = 1;
    h.updateCost = false;
    waitForGo(go);
    const inv::SaveResult r = inv::saveInventoryEntry(*dmData, h, {l});
    return report(r.id > 0, r.id, QString());
}

int operation(int argc, char **argv)
{
    const char *go = argv[1];
    const auto is = [&](const char *op, int least) { return std::strcmp(argv[2], op) == 0 && argc >= least; };
    if (is("sell", 3)) {
        const qv::checkout::DocumentInput in = cashNote();
        waitForGo(go);
        const qv::checkout::DocumentResult r = qv::checkout::writeDocument(*dmData, in);
        return report(r.ok(), r.id, QString());
    }
    if (is("edit", 4)) {
        const int doc = number(argv[3]);
        ed::Ledger ledger;
        ed::loadLines(*dmData, doc, ledger);
        waitForGo(go);
        const ed::SaveResult r = ed::saveDocument(*dmData, {doc, ed::Note, 1, QString()}, ledger);
        return report(r.saved, doc, r.error);
    }
    if (is("pay", 5))
        return payment(go, argc, argv);
    if (is("cancel", 4))
        return cancellation(go, argv);
    if (is("return", 7))
        return giveBack(go, argv);
    if (is("deliver", 7))
        return delivery(go, argv);
    if (is("charge", 6))
        return charge(go, argv);
    if (is("payrun", 5))
        return payRun(go, argc, argv);
    if (is("apply", 6))
        return applyOnline(go, argv);
    if (is("entry", 5))
        return stockEntry(go, argv);
    return 64;
}

// Operations read from the input until it closes, on the one connection.
int serve(char *self)
{
    std::printf("connected\n");
    std::fflush(stdout);
    char line[512];
    while (std::fgets(line, sizeof line, stdin)) {
        std::vector<char *> args{self, const_cast<char *>("-")};
        for (char *word = std::strtok(line, " \n"); word; word = std::strtok(nullptr, " \n"))
            args.push_back(word);
        if (args.size() < 3 || std::strcmp(args[2], "go") == 0)
            continue; // a "go" for an operation refused before it waited
        steps = -1;
        if (operation(int(args.size()), args.data()) != 0) {
            std::printf("refused unopened steps 0\n");
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || (argc < 3 && !piped(argv[1])))
        return 64;
    pauseAt = qEnvironmentVariableIntValue("QV_TILL_PAUSE");
    if (!qvtest::till::connect())
        return 1;
    return argc == 2 ? serve(argv[0]) : operation(argc, argv);
}
