// The finish of the document editor over a real working copy and main
// database: the stops before anything is written, the dialogs in their order,
// the credit limit, the save and what follows it.

#include "OtherTill.h"
#include "checkout_fixture.h"
#include "core/db/ReadCheck.h"
#include "core/session/FolioLock.h"
#include "sales/checkout/Finish.h"
#include "sales/checkout/InstalmentPlan.h"
#include "sales/checkout/SerialCodes.h"

namespace {

using namespace qvtest;

// Runs finishDocument() as the editor would: cartLine() fills the working copy, note() builds the
// form that goes with it, and cashDialogs() stands in for the windows. The form's totals are not
// read from the cart, so each test has to keep both in step. documents() and cartLines() then show
// on which side, main database or working copy, something changed.
class CheckoutFinish : public SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        // The product layout is a free function, so the fixture lends it its own main() through
        // this lambda.
        layOutCheckoutProducts([this](const QString &sql, const QVariantList &v) { main(sql, v); });
        dmData->FIdUser = 1;
    }
    // A working-copy line of `qty` units at 100 + 16 % VAT.
    void cartLine(int seq, int product, double qty, int serial = 0)
    {
        // Price, tax and precio_real are per unit; total and importe_neto are multiplied by the
        // quantity, so 2 units store 232 and 200. The line's id repeats its seq, so every call in
        // a test needs a different seq.
        local(QStringLiteral("insert into parts (seq, id, id_prod, code, qty, desc_short, price, tax, total, "
                             "precio_real, unitario_neto, importe_neto, clv_iva, tasa_cuota_iva, factor_iva, "
                             "is_serial, id_moneda, cambio) values (?, ?, ?, ?, ?, ?, 100, 16, ?, 116, 100, ?, '002', "
                             "'0.160000', 'Tasa', ?, 1, 1)"),
              {seq, seq, product, QStringLiteral("C%1").arg(product), qty, QStringLiteral("P%1").arg(product),
               116 * qty, 100 * qty, serial});
    }
    // `lines` counts units of 100 + 16, not cart rows: note(3) gives 300, 48 and 348 and fits a
    // cart of one line of 2 units and another of 1. The default `metodo` 1 goes through the charge
    // dialog, while the tests of credit and of instalment plans pass 2.
    FinishForm note(double lines, int metodo = 1)
    {
        FinishForm f;
        f.kind = 0;
        f.metodo = metodo;
        f.forma = 0;
        f.client = 1;
        f.clientLabel = QStringLiteral("PUBLICO EN GENERAL");
        f.sub = Currency::fromDouble(100 * lines);
        f.tax = Currency::fromDouble(16 * lines);
        f.total = f.sub + f.tax;
        f.notes = QStringLiteral("sin bolsa");
        return f;
    }
    // A charge dialog paying everything in cash, saving without the ticket.
    static FinishDialogs cashDialogs(std::vector<QString> *opened = nullptr)
    {
        FinishDialogs d;
        // The pointer is captured by value, so the vector must outlive the returned dialogs. With
        // no vector the charge is simply not recorded.
        d.charge = [opened](const ChargeRequest &r, ChargeResult &c) {
            if (opened)
                opened->push_back(QStringLiteral("charge"));
            c.tenders[Efectivo] = r.total;
            // Received equals the total, so no change is due.
            c.received = r.total;
            c.print = false;
            return true;
        };
        return d;
    }
    int documents() { return mainValue(QStringLiteral("select count(*) from documents")).toInt(); }
    int cartLines() { return localValue(QStringLiteral("select count(*) from parts")).toInt(); }
};

// The checks that stop the finish before anything is written, each with its
// message (or none), the working copy kept.
TEST_F(CheckoutFinish, StopsWriteNothing)
{
    // `setUp` runs inside the loop, after the default form and dialogs are built, so a case states
    // only what differs from a payable note. It may also change settings, which the end of the
    // loop puts back.
    struct Case {
        const char *name;
        std::function<void(FinishForm &, FinishDialogs &)> setUp;
        const char *message; // nullptr: no message
    };
    const Case cases[] = {
        {"unpaid notes invoiced paid",
         [](FinishForm &f, FinishDialogs &) {
             // A global flag, not part of the form: it would leak into the next case if the loop
             // did not switch it off again.
             dmData->FBElectronicBills = true;
             f.billPendientes = 1;
         },
         "Cuando se seleccionan notas que estan sin pagar no se puede generar una factura pagada."},
        {"invoice refused while stamping is not available",
         [](FinishForm &f, FinishDialogs &) {
             f.billVisible = f.billChecked = true;
             f.rfc = QStringLiteral("XAXX010101000");
         },
         "La facturación no esta activada para este sistema."},
        // A converted note only finishes as an invoice: without one it says what is missing.
        {"converted note without the stamping access", [](FinishForm &f, FinishDialogs &) { f.stampOnly = true; },
         "La facturación electrónica no está configurada en esta terminal: falta el acceso al servicio de timbrado. "
         "Solicite su configuración al administrador."},
        {"notes to invoice by a user who may not invoice",
         [](FinishForm &f, FinishDialogs &) {
             dmData->FBElectronicBills = true;
             f.kind = 4;
         },
         "Su usuario no tiene permiso para facturar. Solicite la factura a un usuario autorizado."},
        {"method blank", [](FinishForm &f, FinishDialogs &) { f.metodo = -1; },
         "Es obligatorio seleccionar el método de pago."},
        {"form blank", [](FinishForm &f, FinishDialogs &) { f.forma = -1; },
         "Es obligatorio seleccionar el forma de pago para el documento."},
        {"no client", [](FinishForm &f, FinishDialogs &) { f.clientLabel.clear(); },
         "El nombre del cliente es obligatorio."},
        {"expiry blank",
         [](FinishForm &f, FinishDialogs &) {
             f.expiraVisible = true;
             f.expiration = {};
         },
         "La fecha de expiración es obligatoria."},
        {"charge cancelled after the balances", [](FinishForm &f, FinishDialogs &d) {
             f.saldoVisible = f.saldoChecked = true;
             // Accepts a balance of 10, which leaves 222 of the 232 to charge. The charge is then
             // cancelled, and the balance already chosen must not leave anything written either.
             d.balances = [](int, Currency total, BalanceChoice &b) {
                 b.toCharge = total - Currency::fromUnits(10);
                 b.applied = Currency::fromUnits(10);
                 return true;
             };
             d.charge = [](const ChargeRequest &, ChargeResult &) { return false; };
         },
         nullptr},
        {"seller cancelled",
         [this](FinishForm &, FinishDialogs &) { setConfig(QStringLiteral("b_vendedor"), 1); }, nullptr},
    };
    // One line serves every case, because a stopped finish must keep the cart. A case that emptied
    // it would show in the count after the loop.
    cartLine(1, 10, 2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, last() could return the message of an earlier case and hide a missing one.
        messages->asked.clear();
        FinishForm f = note(2);
        FinishDialogs d = cashDialogs();
        c.setUp(f, d);
        const FinishOutcome out = finishDocument(f, d);
        EXPECT_FALSE(out.wrote);
        if (c.message)
            EXPECT_EQ(messages->last(), QString::fromUtf8(c.message));
        else
            EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
        // Undoes the settings the cases may have changed, whether or not this one did.
        dmData->FBElectronicBills = false;
        setConfig(QStringLiteral("b_vendedor"), 0);
    }
    // Checked once for all the cases: a document saved by any of them would still be here.
    EXPECT_EQ(documents(), 0);
    EXPECT_EQ(cartLines(), 1);
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
}

// A setting that asks for a window the till lacks stops the sale with a
// message naming it; nothing is written and the lock stays free.
TEST_F(CheckoutFinish, MissingWindowStopsWithMessage)
{
    // `window` is only the name that goes into the MissingWindow text. Each case switches on what
    // calls for a window and leaves its dialog unset.
    struct Case {
        const char *name;
        std::function<void(FinishForm &, FinishDialogs &)> setUp;
        const char *window;
    };
    const Case cases[] = {
        {"driver", [this](FinishForm &, FinishDialogs &) { setConfig(QStringLiteral("b_select_chofer"), 1); },
         "selección de chofer"},
        {"rental pick-up",
         [this](FinishForm &, FinishDialogs &) {
             setConfig(QStringLiteral("b_show_dt_recoger_ped"), 1);
             // The case sets both the option and a rental line in the cart, and the loop resets
             // both.
             local(QStringLiteral("update parts set b_tarifarenta = 1"));
         },
         "datos de renta"},
        {"workshop",
         [this](FinishForm &, FinishDialogs &) {
             // No setting is involved here: a vehicle registered to client 1, the client of the
             // note, is enough to ask for the workshop window.
             main(QStringLiteral("insert into vehiculos (id, id_cliente, placa) values (1, 1, 'ABC-1')"));
         },
         "taller"},
        {"instalment plan",
         [this](FinishForm &f, FinishDialogs &) {
             setConfig(QStringLiteral("b_activate_cred_corrida"), 1);
             f.metodo = 2;
         },
         "plan de pagos"},
        {"down payment of the plan",
         [this](FinishForm &f, FinishDialogs &d) {
             setConfig(QStringLiteral("b_activate_cred_corrida"), 1);
             f.metodo = 2;
             // Supplying the plan window takes the finish one step further than the case before.
             // The row with seq -1 is the down payment, here 50, and it is what asks for the next
             // window.
             d.instalmentPlan = [this](int, Currency) {
                 local(QStringLiteral("insert into DOCUMENTS_CORRIDA (seq, total_cobrar, tipo_cobro) values "
                                      "(-1, 50, 0)"));
                 return true;
             };
         },
         "anticipo"},
    };
    cartLine(1, 10, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages->asked.clear();
        FinishForm f = note(1);
        FinishDialogs d = cashDialogs();
        c.setUp(f, d);
        const FinishOutcome out = finishDocument(f, d);
        EXPECT_FALSE(out.wrote);
        // Exactly one message: the finish must not go on to a later check after naming the window.
        ASSERT_EQ(messages->asked.size(), 1u);
        EXPECT_EQ(messages->last(), QString::fromUtf8(MissingWindow).arg(QString::fromUtf8(c.window)));
        for (const char *column : {"b_select_chofer", "b_show_dt_recoger_ped", "b_activate_cred_corrida"})
            setConfig(QString::fromLatin1(column), 0);
        local(QStringLiteral("update parts set b_tarifarenta = 0"));
        main(QStringLiteral("delete from vehiculos"));
    }
    EXPECT_EQ(documents(), 0);
    EXPECT_EQ(cartLines(), 1);
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
}

// An order with an empty working copy stops at once, before the date or client checks.
TEST_F(CheckoutFinish, EmptyOrderStopsFirst)
{
    // The client label is cleared as well, so the form breaks two rules; the single message
    // expected below proves which one is checked first.
    FinishForm f = note(0);
    f.kind = 2;
    f.clientLabel.clear();
    const FinishOutcome out = finishDocument(f, {});
    EXPECT_FALSE(out.wrote);
    ASSERT_EQ(messages->asked.size(), 1u);
    EXPECT_EQ(messages->last(), QStringLiteral("No se tienen productos en la lista."));
}

// A paid note: the charge decides the tenders, the document is saved with its
// audit row naming the folio, and no ticket is printed for "Solo guardar".
TEST_F(CheckoutFinish, PaidNoteSaves)
{
    cartLine(1, 10, 2);
    cartLine(2, 21, 1);
    std::vector<QString> opened;
    // Read before the finish, since the audit row is expected to carry the number the counter held
    // at this point.
    const int folio = mainValue(QStringLiteral("select id_note from cat_company where id = 1")).toInt();
    const FinishOutcome out = finishDocument(note(3), cashDialogs(&opened));
    ASSERT_TRUE(out.saved) << qPrintable(out.document.error);
    // The charge is the only window that records itself here, and it must open once.
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("charge")});
    EXPECT_FALSE(out.printTicket);
    EXPECT_EQ(mainValue(QStringLiteral("select id_status from documents where id = ?"), {out.document.id}).toInt(), 1);
    EXPECT_EQ(qv::dbText(mainValue(QStringLiteral("select notas_ from documents where id = ?"), {out.document.id})),
              QStringLiteral("sin bolsa"));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_parts where id_doc = ?"), {out.document.id})
                  .toInt(),
              2);
    // The payment's subtotal is the net of the 3 units, 3 x 100, without the 48 of tax.
    EXPECT_EQ(Currency::fromVariant(mainValue(
                  QStringLiteral("select subtotal from documents_cred_payment where id_doc = ?"), {out.document.id})),
              money("300"));
    EXPECT_EQ(qv::dbText(mainValue(QStringLiteral("select motivo from bitacora where use_tipo = 26"))),
              QStringLiteral("Se guardo la nota de venta con folio %1 Cliente : PUBLICO EN GENERAL").arg(folio));
    // The stock laid out was 50 and the first line takes 2.
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select inv_qty from products where id = 10")).toDouble(), 48);
    EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
}

// Credit limit 1000 and debt 900: a note of 150 on credit is refused with the
// amount still allowed; one of 100 is saved as owed, with no payment row.
TEST_F(CheckoutFinish, CreditLimit)
{
    main(QStringLiteral("update cat_clients set limit_credito = 1000 where id = 1"));
    // The debt is created as an earlier note of the same client with 900 still owed in
    // amount_saldo.
    main(QStringLiteral("insert into documents (id, id_class, id_client, id_status, amount_saldo) values (900, 0, 1, 0, "
                        "900)"));
    // The message function is tried on its own first: the credit still allowed is the limit less
    // the debt, 1000 - 900 = 100, and the size of the refused sale does not appear in the text.
    EXPECT_EQ(creditLimitMessage(money("1000"), money("900"), money("150")),
              QStringLiteral("El cliente ha superado su límte de crédito :\n\rLímite de crédito : $1,000.00\n\r"
                             "Deuda actual : $900.00\n\rCrédito permitido : $100.00"));
    local(QStringLiteral("insert into parts (seq, id, id_prod, qty, desc_short, price, tax, total) "
                         "values (1, 1, 10, 1, 'P', 129.3103, 20.6897, 150)"));
    FinishForm f = note(1, 2);
    f.sub = money("129.3103");
    f.tax = money("20.6897");
    f.total = money("150");
    // 900 + 150 is over the limit of 1000. No dialogs are passed because a sale on credit does not
    // go through the charge.
    EXPECT_FALSE(finishDocument(f, {}).wrote);
    EXPECT_TRUE(messages->last().endsWith(QStringLiteral("Crédito permitido : $100.00")));
    // Now 900 + 100 lands exactly on the limit, which is still accepted. The cart line keeps its
    // total of 150, so the 100 expected in amount_saldo comes from the form.
    f.sub = money("86.2069");
    f.tax = money("13.7931");
    f.total = money("100");
    const FinishOutcome out = finishDocument(f, {});
    ASSERT_TRUE(out.saved) << qPrintable(out.document.error);
    EXPECT_TRUE(out.printTicket); // a note on credit always prints
    EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select amount_saldo from documents where id = ?"),
                                              {out.document.id})),
              money("100"));
    // Counts the whole table, which works because no payment was inserted earlier in this test.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_cred_payment")).toInt(), 0);
}

// A failed save says so once, keeps the working copy and frees the lock.
TEST_F(CheckoutFinish, FailedSaveKeepsTheSale)
{
    cartLine(1, 10, 1);
    // The exception has to exist before the trigger that names it is created.
    unprepared(QStringLiteral("create exception E_FORZADO 'falla forzada'"));
    // Failing on the payment, and not on the document itself, shows that the save is undone as a
    // whole: no documents row may remain.
    unprepared(QStringLiteral("create trigger T_FORZADO for DOCUMENTS_CRED_PAYMENT active before insert as begin "
                              "exception E_FORZADO; end"));
    const FinishOutcome out = finishDocument(note(1), cashDialogs());
    // `wrote` tells that the save was attempted, not that it succeeded. The stops of the earlier
    // tests leave it false; here it is true with `saved` false.
    EXPECT_TRUE(out.wrote);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(messages->last(), QString::fromLatin1(NotProcessed));
    // The outcome hands the notes back, so the text typed by the user is not lost with the failed
    // save.
    EXPECT_EQ(out.notes, QStringLiteral("sin bolsa"));
    EXPECT_EQ(documents(), 0);
    EXPECT_EQ(cartLines(), 1);
    EXPECT_FALSE(qv::folio::state(dmData->dbQXV2(), 1).locked);
}

// An order with order printing off tells the user it was made; a quotation
// with a serialised line asks for no serials and moves nothing.
TEST_F(CheckoutFinish, OrderAndQuotation)
{
    cartLine(1, 60, 2, 1);
    setConfig(QStringLiteral("b_use_no_series"), 1);
    FinishForm f = note(2);
    f.kind = 3;
    FinishDialogs d;
    bool asked = false;
    // The assignment is also the return value: the window is recorded as opened and accepted, with
    // no codes filled in.
    d.serials = [&](const QString &, int, int, QString &) { return asked = true; };
    ASSERT_TRUE(finishDocument(f, d).saved);
    EXPECT_TRUE(asked); // serials are captured for every kind but 4 ...
    // Accepting the window for a quotation must not mark any serial as used.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from products_serials where f_used = 1")).toInt(), 0);
    // This query and the next have no filter, so they must run while the quotation is the only
    // document, before the order below is saved.
    EXPECT_EQ(mainValue(QStringLiteral("select id_status from documents")).toInt(), 4);
    // The form asked for method 1, yet the quotation is stored with 7.
    EXPECT_EQ(mainValue(QStringLiteral("select id_pmtmtd from documents")).toInt(), 7);
    // Switched off because the next finish gets no dialogs, and the cart still holds a serialised
    // line.
    setConfig(QStringLiteral("b_use_no_series"), 0);
    f.kind = 2;
    // The order reuses the cart line of the quotation, so this also needs the working copy to
    // survive that save: with an empty one it would stop as in EmptyOrderStopsFirst.
    ASSERT_TRUE(finishDocument(f, {}).saved);
    EXPECT_EQ(messages->last(), QStringLiteral("El pedido fue realizado con exito."));
}

// Serials: the picker offers what the cart has not taken, a cancelled pick
// stops on the code box, picked numbers are marked used by the sale.
TEST_F(CheckoutFinish, SerialNumbers)
{
    setConfig(QStringLiteral("b_use_no_series"), 1);
    cartLine(1, 60, 2, 1);
    cartLine(2, 60, 1, 1);
    local(QStringLiteral("update parts set no_serial = 'S-3' where seq = 2"));
    EXPECT_EQ(availableSerials(dmData->dbQXV2(), dmData->dbLocal(), 60),
              (QStringList{QStringLiteral("S-1"), QStringLiteral("S-2")}));
    // The first argument is the number of serials needed. An exact match gives no error, while too
    // many, too few and none each have their own message.
    EXPECT_EQ(serialChoiceError(2, {QStringLiteral("S-1"), QStringLiteral("S-2")}), QString());
    EXPECT_EQ(serialChoiceError(1, {QStringLiteral("S-1"), QStringLiteral("S-2")}),
              QStringLiteral("Se ha selecionado mas de 1 número(s) de serie."));
    EXPECT_EQ(serialChoiceError(2, {QStringLiteral("S-1")}), QStringLiteral("No se ha selecionado 2 número(s) de serie."));
    EXPECT_TRUE(serialChoiceError(0, {}).startsWith(QStringLiteral("No se han introducido")));

    FinishDialogs d = cashDialogs();
    // Returning false is how the user's cancel reaches the finish.
    d.serials = [](const QString &, int, int, QString &) { return false; };
    const FinishOutcome stopped = finishDocument(note(3), d);
    EXPECT_FALSE(stopped.wrote);
    EXPECT_EQ(stopped.focus, FinishFocus::Codebar);
    // The serials typed before are cleared by every finish.
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts where no_serial <> ''")).toInt(), 0);

    std::vector<int> quantities;
    d.serials = [&](const QString &, int qty, int, QString &codes) {
        quantities.push_back(qty);
        // Several serials travel in one string separated by a bar. The line of 2 units gets two of
        // them and the line of 1 gets S-3, which is free again since the stopped finish cleared
        // it.
        codes = qty == 2 ? QStringLiteral("S-1|S-2") : QStringLiteral("S-3");
        return true;
    };
    const FinishOutcome out = finishDocument(note(3), d);
    ASSERT_TRUE(out.saved) << qPrintable(out.document.error);
    // The window opens once per cart line, in seq order, with that line's quantity.
    EXPECT_EQ(quantities, (std::vector<int>{2, 1}));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from products_serials where f_used = 1 and id_doc = ?"),
                        {out.document.id})
                  .toInt(),
              3);
}

// A kit whose component lacks stock, tables off: the message names the component.
TEST_F(CheckoutFinish, KitComponentWithoutStock)
{
    local(QStringLiteral("insert into parts (seq, id, id_prod, qty, desc_short, price, tax, total, is_kit) "
                         "values (1, 1, 20, 3, 'PAQUETE', 100, 16, 348, 1)"));
    // One of each component per kit, so the 3 kits sold need 3 units of products 21 and 22.
    local(QStringLiteral("insert into parts_parts (id, seq, qty, tipo, desc_, id_producto) values (1, 1, 1, 0, 'A', 21), "
                         "(2, 1, 1, 0, 'B', 22)"));
    // The kit was laid out with a stock of 0; raising it leaves the component as the only possible
    // cause of the refusal.
    main(QStringLiteral("update products set inv_qty = 100 where id = 20"));
    // 2 units against the 3 needed, while product 21 keeps its 40. The message takes the name from
    // the product, PARTE B, and not the 'B' of the cart's component row.
    main(QStringLiteral("update products set inv_qty = 2 where id = 22"));
    EXPECT_FALSE(finishDocument(note(3), cashDialogs()).wrote);
    EXPECT_EQ(messages->last(), QStringLiteral("El producto PARTE B no cuenta con stock suficiente."));
}

// A plan with a down payment of 500 and three instalments on a note: the
// payment window expects 500; four rows are stored in one go, the down payment
// paid with the recorded payment. An order's down payment asks for nothing.
TEST_F(CheckoutFinish, InstalmentPlan)
{
    // Class 0 is the note and class 2 the order; the down payment is asked for only on the first.
    main(QStringLiteral("insert into documents (id, id_class, id_client) values (500, 0, 1)"));
    main(QStringLiteral("insert into documents (id, id_class, id_client) values (501, 2, 1)"));
    // In the working copy the down payment is the row with seq -1 and tipo_cobro 0; the
    // instalments are numbered from 1.
    local(QStringLiteral("insert into DOCUMENTS_CORRIDA (seq, total_cobrar, tipo_cobro) values (-1, 500, 0)"));
    for (int i = 1; i <= 3; ++i)
        local(QStringLiteral("insert into DOCUMENTS_CORRIDA (seq, date_corrida, monto, recargo, total_cobrar, "
                             "tipo_cobro, perc_moratorio, estatus) values (?, ?, 300, 10, 310, 1, 5, 0)"),
              {i, QDate(2027, i, 15)});
    Currency expected;
    bool stamped = false;
    QString uuid;
    // Stands in for the payment window: it keeps what it was given for the checks below and
    // answers with payment 44 and its date.
    const auto downPayment = [&](int, Currency amount, bool isStamped, const QString &itsUuid, int &payment,
                                 QDate &date) {
        expected = amount;
        stamped = isStamped;
        uuid = itsUuid;
        payment = 44;
        date = QDate(2026, 12, 16);
        return true;
    };
    // A stamped sale's down payment window knows the invoice, for its payment complement.
    EXPECT_EQ(storeInstalmentPlan(500, true, QStringLiteral("5F0C2A1B-7D3E-4C5A-9B8F-0123456789AB"), downPayment),
              PlanResult::Stored);
    EXPECT_EQ(expected, money("500"));
    EXPECT_TRUE(stamped);
    EXPECT_EQ(uuid, QStringLiteral("5F0C2A1B-7D3E-4C5A-9B8F-0123456789AB"));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_corrida where id_doc = 500")).toInt(), 4);
    // The row that was -1 in the working copy is stored with seq 0, already paid and tied to
    // payment 44.
    EXPECT_EQ(mainValue(QStringLiteral("select id_payment from documents_corrida where id_doc = 500 and seq = 0 and "
                                       "estatus = 1 and date_cobro = '2026-12-16'"))
                  .toInt(),
              44);
    // Of the 4 rows stored only the 3 instalments are owed, as the down payment is paid. A
    // document without a plan counts 0.
    EXPECT_EQ(numero_adeudos_c(500), 3);
    EXPECT_EQ(numero_adeudos_c(777), 0);

    // Cleared so that a zero afterwards proves the window was not opened for the order. The plan
    // rows are not inserted again: storing the first plan left them in the working copy.
    expected = {};
    EXPECT_EQ(storeInstalmentPlan(501, false, {}, downPayment), PlanResult::Stored);
    EXPECT_EQ(expected, Currency());
    EXPECT_EQ(mainValue(QStringLiteral("select id_payment from documents_corrida where id_doc = 501 and seq = 0"))
                  .toInt(),
              0);

    // A cancelled down payment stores nothing; a failing instalment stores nothing either.
    main(QStringLiteral("insert into documents (id, id_class, id_client) values (502, 0, 1)"));
    // With no window supplied, a down payment that is needed counts as cancelled.
    EXPECT_EQ(storeInstalmentPlan(502, false, {}, {}), PlanResult::Cancelled);
    unprepared(QStringLiteral("create exception E_FORZADO 'falla forzada'"));
    // Only the last instalment fails, so the rows before it would stay behind if the plan were not
    // stored in a single transaction.
    unprepared(QStringLiteral("create trigger T_FORZADO for DOCUMENTS_CORRIDA active before insert as begin "
                              "if (new.seq = 3) then exception E_FORZADO; end"));
    EXPECT_EQ(storeInstalmentPlan(502, false, {}, downPayment), PlanResult::Failed);
    EXPECT_EQ(messages->last(), QString::fromUtf8(PlanNotStored));
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_corrida where id_doc = 502")).toInt(), 0);
}

// A note has one plan: when another till stores its plan first, before this
// till asks for the down payment or while its window is open, this till stores
// nothing and says so; the other till's plan stands alone.
TEST_F(CheckoutFinish, SecondInstalmentPlanOfANoteIsRefused)
{
    local(QStringLiteral("insert into DOCUMENTS_CORRIDA (seq, total_cobrar, tipo_cobro) values (-1, 500, 0)"));
    local(QStringLiteral("insert into DOCUMENTS_CORRIDA (seq, date_corrida, monto, recargo, total_cobrar, tipo_cobro, "
                         "perc_moratorio, estatus) values (1, '2027-01-15', 300, 0, 300, 1, 0, 0)"));
    // One row of 800, an amount not found in this till's plan, so the final check can tell whose
    // plan remains.
    const QString otherPlan = QStringLiteral("insert into documents_corrida (id_doc, tipo_cobro, seq, monto, "
                                             "total_cobrar, estatus) values (?, 1, 1, 800, 800, 0)");
    for (const bool duringDownPayment : {false, true}) {
        SCOPED_TRACE(duringDownPayment ? "while the down payment window is open" : "before");
        // A document of its own for each round, since the first one already has a plan.
        const int doc = duringDownPayment ? 601 : 600;
        main(QStringLiteral("insert into documents (id, id_class, id_client) values (?, 0, 1)"), {doc});
        if (!duringDownPayment)
            otherTill(otherPlan, {doc});
        bool asked = false;
        // In the second round the other till stores its plan from inside this window, after the
        // finish has already found the note without one.
        const auto downPayment = [&](int, Currency, bool, const QString &, int &payment, QDate &) {
            asked = true;
            if (duringDownPayment)
                otherTill(otherPlan, {doc});
            payment = 45;
            return true;
        };
        EXPECT_EQ(storeInstalmentPlan(doc, false, {}, downPayment), PlanResult::ChangedMeanwhile);
        // A plan that is already there must be noticed before the user is asked for money; one
        // that arrives later is caught after the window closes, before the rows are written.
        EXPECT_EQ(asked, duringDownPayment);
        EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
        // Any row of this till would raise the count above 1.
        EXPECT_EQ(mainValue(QStringLiteral("select count(*) || '/' || sum(monto) from documents_corrida where id_doc = ?"),
                            {doc}).toString(), "1/800.0000");
    }
}

} // namespace
