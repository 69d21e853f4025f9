// The payment window and the complement editor offscreen: what they show for a
// document, a down payment's locked amount, a payment stamped from the window and a
// complement issued from the editor; screenshots under test-output.
#include "payment_fixture.h"

#include "accounts/complements/frm_editorcomplemento.h"
#include "accounts/payments/frm_consultabonos.h"
#include "accounts/payments/frm_credpayment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace paytest;

namespace {

// Drives the payment, complement and history dialogs without running their modal loop: input
// fields are set, the dialog is shown, and its click handlers are called directly. Outcomes are
// read from three places: the widgets, the dialog's result() with the last recorded message, and
// the rows left in the database. Documents and bills are seeded before a dialog opens on them, and
// later checks in a test build on the balances its earlier steps left.
class PaymentWindows : public PaymentFixture {
protected:
    // Uses EXPECT, so an oversized window is reported and the rest of the test still runs.
    static void fits(QWidget &w)
    {
        EXPECT_LE(w.width(), 1024);
        EXPECT_LE(w.height(), 768);
    }
};

TEST_F(PaymentWindows, CreditPaymentShowsLocksAndStamps)
{
    // The document totals 100 + 16 = 116 and has 16 already paid, which leaves the balance of 100
    // that the second window shows.
    addBill(1, uuidOf(980), "100", "16");
    addDoc({1, "100", "16", {{"0.160000", "100", "16"}}, 1, "16"});
    {
        // The down payment of 30 leaves 100 - 30 = 70 pending. This window is cancelled, so the
        // next one still finds the whole 100 owing.
        TfrmCredpayment down;
        down.FID = 1;
        down.FbEnganche = true;
        down.FAmountEnganche = money("30");
        down.show();
        EXPECT_FALSE(down.edMonto->isEnabled());
        EXPECT_FALSE(down.chSaldar->isEnabled());
        EXPECT_DOUBLE_EQ(down.edMonto->value(), 30);
        EXPECT_EQ(down.lbPendiente->text(), QStringLiteral("$70.00"));
        down.cmdCancelClick();
    }
    TfrmCredpayment w;
    w.FID = 1;
    w.FBTibrado = true;
    w.show();
    fits(w);
    EXPECT_TRUE(w.pcMain->isTabVisible(w.pcMain->indexOf(w.tsFacturacion)));
    EXPECT_FALSE(w.edUUID->isVisible());
    EXPECT_TRUE(w.chSaldar->isChecked());
    EXPECT_DOUBLE_EQ(w.edMonto->value(), 100);
    EXPECT_EQ(w.lbSaldo->text(), QStringLiteral("$100.00"));
    EXPECT_EQ(w.lbPendiente->text(), QStringLiteral("$0.00"));
    EXPECT_FALSE(w.edCuenta->isEnabled());
    EXPECT_FALSE(w.edRfcOrdenante->isEnabled());
    // Selected by the item's data, not its position in the list; the same 5 is expected in
    // id_formapago once the payment is saved.
    w.lucbFormaPago->setCurrentIndex(w.lucbFormaPago->findData(5));
    EXPECT_TRUE(w.edCuenta->isEnabled());
    EXPECT_TRUE(w.edRfcOrdenante->isEnabled());

    // setChecked() emits toggled but not clicked, so the click handler is called by hand.
    w.chSaldar->setChecked(false);
    w.chSaldarClick();
    w.edMonto->setValue(58);
    EXPECT_EQ(w.lbPendiente->text(), QStringLiteral("$42.00"));
    w.chFacturar->setChecked(true);
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + QStringLiteral("/credpayment.png")));
    w.cmdOkClick();
    // The last message is read only if the assertion fails, so a save without messages does not
    // touch the list.
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    ASSERT_GT(w.FIDCredito, 0);
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id = ? and monto = 58 and id_complemento > 0 "
                    "and id_formapago = 5 and saldo_anterior = 100 and saldo_insoluto = 42",
                    {w.FIDCredito}),
              1);
    EXPECT_EQ(qvtest::localValue("select count(*) from parts").toInt(), 0);
}

TEST_F(PaymentWindows, EditorIssuesAComplementAndHistoryShowsIt)
{
    addBill(1, uuidOf(990), "100", "16");
    addDoc({1, "100", "16", {{"0.160000", "100", "16"}}, 1});
    Tfrmeditorcomplemento w;
    w.show();
    fits(w);
    // Replaces the interactive choice. Every call returns the same invoice with 50 to pay, which
    // makes the second click below a duplicate.
    w.chooseInvoice = [](Tfrmeditorcomplemento::Choice &c) {
        c.invoice = qv::acct::complements::invoiceFromList(dmData->dbQXV2(), uuidOf(990), 1, QString());
        c.letra = c.invoice.letra;
        c.saldoAnterior = c.invoice.saldoAnterior;
        c.monto = money("50");
        return true;
    };
    // With no client loaded, OK must refuse and leave the editor usable for the steps that follow.
    w.cmdOkClick();
    EXPECT_EQ(messages->last(), QStringLiteral("No se ha seleccionado cliente."));
    w.loadClient(50);
    EXPECT_EQ(w.lbCliente->text(), QStringLiteral("CLIENTE DE PRUEBA"));
    w.cmdFacturasClick();
    w.cmdFacturasClick();
    EXPECT_EQ(messages->last(), QStringLiteral("El UUID de la factura ya se encuentrá la lista. "));
    // The refused duplicate added neither a row nor its amount: the sum stays 50, not 100.
    ASSERT_EQ(w.rows().size(), 1u);
    EXPECT_EQ(w.lbSuma->text(), QStringLiteral("$50.00"));
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + QStringLiteral("/editorcomplemento.png")));
    w.cmdOkClick();
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    // 116 - 50 = 66, so issuing the complement also lowered the document's balance.
    EXPECT_EQ(amount("select amount_saldo from documents where id = 1"), money("66"));

    // The history opens on the same document and must list the single payment the editor recorded.
    Tfrmconsultabonos h;
    h.FID = 1;
    h.show();
    fits(h);
    ASSERT_EQ(h.payments().size(), 1u);
    EXPECT_EQ(h.payments()[0].ESTATUS, QStringLiteral("Activo"));
    EXPECT_TRUE(h.cmdTimbrar->isVisible());
    EXPECT_FALSE(h.pcMain->isTabVisible(h.pcMain->indexOf(h.tsDevoluciones)));
    EXPECT_TRUE(h.grab().save(qvtest::outputFolder() + QStringLiteral("/consultabonos.png")));
}

// A payment taken in the cloud, as the main window's "Aplicar" opens it: the
// caption says so, the amount is the cloud's, and only that amount is stored.
TEST_F(PaymentWindows, CloudPaymentStoresTheCloudAmount)
{
    // Nothing is paid yet, so the balance is 116 and a cloud payment of 58 leaves 58.
    addDoc({1, "100", "16", {{"0.160000", "100", "16"}}});
    TfrmCredpayment w;
    w.FID = 1;
    w.FBAbonoOnline = true;
    w.FCAbonoOnline = 58;
    w.show();
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" [El abono se realizó usando la nube]")));
    EXPECT_FALSE(w.chSaldar->isChecked());
    EXPECT_DOUBLE_EQ(w.edMonto->value(), 58);
    EXPECT_EQ(w.lbPendiente->text(), QStringLiteral("$58.00"));
    // 50 is below the cloud's 58: the save is refused and the dialog is not accepted, so the same
    // window can retry.
    w.edMonto->setValue(50);
    w.cmdOkClick();
    EXPECT_EQ(messages->last(), QStringLiteral("El abono que intenta guardar es menor al descargado desde la nube."));
    EXPECT_NE(w.result(), QDialog::Accepted);
    w.edMonto->setValue(58);
    w.cmdOkClick();
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_doc = 1 and monto = 58"), 1);
    // 116 - 58 = 58 also shows that the refused 50 took nothing from the balance.
    EXPECT_EQ(amount("select amount_saldo from documents where id = 1"), money("58"));

    // The cloud paid the whole note: "Saldar" is checked and the amount cannot be changed.
    addDoc({2, "100", "16", {{"0.160000", "100", "16"}}});
    TfrmCredpayment whole;
    whole.FID = 2;
    whole.FBAbonoOnline = true;
    whole.FCAbonoOnline = 116;
    whole.show();
    EXPECT_TRUE(whole.chSaldar->isChecked());
    EXPECT_TRUE(whole.edMonto->isReadOnly());
    EXPECT_DOUBLE_EQ(whole.edMonto->value(), 116);
    whole.cmdCancelClick();
}

} // namespace
