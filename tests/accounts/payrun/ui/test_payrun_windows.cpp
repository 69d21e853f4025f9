// The pay run and the collection settings offscreen: a penalty above the
// document's balance chosen through "Guardar pago" and paid through the credit
// payment window, a cancelled payment that leaves the plan, the plan printed with
// its template, and settings typed in a comma-decimal locale; screenshots under
// test-output.

#include "../payrun_fixture.h"
#include "../../../sales/ui/sale_dialog_helpers.h"
#include "../../print_catcher.h"

#include "accounts/payments/frm_credpayment.h"
#include "accounts/payrun/frm_configcobranza.h"
#include "accounts/payrun/frm_pagarCorrida.h"
#include "accounts/payrun/frm_savepagol.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace payruntest;

namespace {

// Drives the real windows over the fixture's database and compares what they show with what they
// store. A ticked instalment yields an amount, from the askAmount hook or the real amount dialog.
// OK then hands that amount to takePayment, whose result decides whether the plan row is marked
// paid. Tests seed credit settings, documents and instalments before building a window, and read
// the tables back after it closes.
class PayRunWindows : public PayRunFixture {
protected:
    static void fits(QWidget &w)
    {
        EXPECT_LE(w.width(), 1024);
        EXPECT_LE(w.height(), 768);
    }
    static QString shot(const char *name) { return QDir(qvtest::outputFolder()).filePath(QLatin1String(name)); }
};

// The order matters: the cancelled run must leave the tables untouched, because the paid run works
// on the same rows and the last query reads the payments table without a filter.
TEST_F(PayRunWindows, PenaltyAboveTheBalanceIsPaid)
{
    setCredit("50", 10, 5);
    addDocument(1, "100", "100");
    addInstalment(1, 1, -6, "100");
    addInstalment(1, 2, 20, "0", 1);
    // Declared ahead of the windows so the replaced preview and print functions outlast them; its
    // destructor puts the former ones back.
    accttest::PrintCatcher prints;

    // Cancelled in the payment window: nothing is marked and the run stays open.
    {
        TfrmPagarcorrida w;
        w.FIDDoc = 1;
        // Replaces the amount dialog and accepts the full charge. The second window leaves this
        // hook unset, so ticking there opens the real dialog.
        w.askAmount = [](const qv::acct::payrun::Instalment &i, Currency &amount) {
            amount = i.plan.totalCobrar;
            return true;
        };
        w.takePayment = [](TfrmCredpayment &p) {
            p.show();
            p.cmdCancelClick();
            return p.result();
        };
        w.show();
        w.toggleRow(0);
        w.cmdOkClick();
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_cred_payment")).toInt(), 0);
        EXPECT_EQ(mainValue(QStringLiteral("select estatus from documents_corrida where id = 101")).toInt(), 0);
    }

    TfrmPagarcorrida w;
    w.FIDDoc = 1;
    qvtest::showActive(&w);
    fits(w);
    // Two instalments were added, but only the first is listed. Its 100 plus the 50 penalty gives
    // the 150 owed, above the document's balance of 100.
    ASSERT_EQ(w.model().rowCount(), 1);
    EXPECT_EQ(w.edTotalDeuda->text(), QStringLiteral("$150.00"));
    EXPECT_EQ(w.lbTotalPagar->text(), QStringLiteral("Total a pagar : $0.00"));

    // Queued before toggleRow, which does not return until the modal dialog closes. A failed
    // ASSERT here leaves only the lambda, not the test.
    qvtest::answerNextModal([](QWidget *d) {
        auto *amount = qobject_cast<Tfrmsavepagol *>(d);
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->lbPenalizacion->text(), QStringLiteral("$50.00"));
        EXPECT_DOUBLE_EQ(amount->edMonto->value(), 150);
        amount->grab().save(shot("guardar-pago.png"));
        amount->cmdOk->click();
    });
    w.toggleRow(0);
    EXPECT_EQ(w.lbTotalPagar->text(), QStringLiteral("Total a pagar : $150.00"));
    w.grab().save(shot("pagar-corrida.png"));

    w.cmdImprimirClick();
    EXPECT_TRUE(prints.printed(QStringLiteral("PLAN DE PAGOS")));
    EXPECT_TRUE(prints.printed(QStringLiteral("PUBLICO EN GENERAL")));

    w.takePayment = [](TfrmCredpayment &p) {
        p.show();
        EXPECT_DOUBLE_EQ(p.edMonto->value(), 150);
        // The amount was settled when the row was ticked, so the payment window shows it locked.
        EXPECT_FALSE(p.edMonto->isEnabled());
        EXPECT_EQ(p.lbSaldo->text(), QStringLiteral("$150.00"));
        p.cmdOkClick();
        return p.result();
    };
    w.cmdOkClick();
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(mainValue(QStringLiteral("select estatus from documents_corrida where id = 101")).toInt(), 1);
    EXPECT_GT(mainValue(QStringLiteral("select id_payment from documents_corrida where id = 101")).toInt(), 0);
    // The 150 payment brings the balance of 100 to exactly zero, not to -50, while the payment row
    // keeps the whole 150.
    EXPECT_EQ(mainAmount(QStringLiteral("select amount_saldo from documents where id = 1")), Currency());
    EXPECT_EQ(mainValue(QStringLiteral("select id_status from documents where id = 1")).toInt(), 1);
    EXPECT_EQ(mainAmount(QStringLiteral("select monto from documents_cred_payment")), money("150"));
}

// "Quitar penalización" asks first; a No keeps the penalty.
TEST_F(PayRunWindows, RemovingAPenaltyAsksFirst)
{
    setCredit("50", 10, 5);
    addDocument(1, "200", "200");
    addInstalment(1, 1, -6, "100");
    addInstalment(1, 2, 20, "100");
    TfrmPagarcorrida w;
    w.FIDDoc = 1;
    w.show();
    w.tvCorrida->selectRow(0);
    // One scripted answer, used up by the first click: the total stays 100 + 100 + 50 = 250. The
    // second click goes through and drops it to 200.
    messages->answers = {mrNo};
    w.cmdQuitarPenalizacionClick();
    EXPECT_EQ(w.edTotalDeuda->text(), QStringLiteral("$250.00"));
    w.cmdQuitarPenalizacionClick();
    EXPECT_TRUE(messages->saw(QStringLiteral("¿Está seguro de realizar la operación?")));
    EXPECT_EQ(w.edTotalDeuda->text(), QStringLiteral("$200.00"));
}

// The six settings shown and written back, the penalty typed with a decimal comma.
TEST_F(PayRunWindows, CollectionSettingsInACommaLocale)
{
    const QLocale previous;
    // Set before the window is built, since widgets take the default locale on construction.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    setCredit("20", 7, 3);
    {
        TfrmConfigcobranza w;
        qvtest::showActive(&w);
        fits(w);
        EXPECT_DOUBLE_EQ(w.edPenalizacion->value(), 20);
        EXPECT_EQ(w.edLimite->value(), 3);
        // Selects the shown 20 so the typed text replaces it. Real key presses make the spin box
        // parse the comma, which setValue would bypass.
        w.edPenalizacion->selectAll();
        QTest::keyClicks(w.edPenalizacion, QStringLiteral("75,25"));
        w.cbPeriodicidad->setCurrentIndex(2);
        w.edDescripcion->setText(QStringLiteral("Cobro mensual"));
        w.grab().save(shot("configuracion-cobranza.png"));
        w.cmdOk->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    // Only EXPECT checks precede this, so a failed one cannot skip the restore and leak the locale
    // into later tests.
    QLocale::setDefault(previous);
    EXPECT_EQ(mainAmount(QStringLiteral("select mont_penalizacion from config_credito where id = 1")), money("75.25"));
    EXPECT_EQ(mainValue(QStringLiteral("select periodicidad_pagos from config_credito where id = 1")).toInt(), 2);
    // Never edited in the window, so the 7 from setCredit must survive the save.
    EXPECT_DOUBLE_EQ(mainValue(QStringLiteral("select perc_moratorio from config_credito where id = 1")).toDouble(), 7);
}

} // namespace
