// The charge dialog and the one-amount dialog, driven as a cashier would:
// tenders typed, tips set through the tip editor, keys and buttons.

#include "../../core/ui/test_frm_helpers.h"
#include "../sales_money.h"
#include "test_working_copy_fixture.h"
#include "sales/charge/frm_Addcaja.h"
#include "sales/charge/frm_charge.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using qv::Currency;
using qvtest::money;
using qvtest::child;

namespace {

class ChargeDialog : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        qvtest::execMain("update config set b_print_espera_cate = 1");
    }

    using TipEditor = decltype(TfrmCharge::editTip);

    // A shown dialog for a sale of `total`, with the tender `tipo` pre-filled.
    std::unique_ptr<TfrmCharge> open(const char *total, int tipo = 0, TipEditor editTip = {})
    {
        auto w = std::make_unique<TfrmCharge>();
        w->editTip = std::move(editTip);
        w->FTotal = money(total);
        w->FTIPO = tipo;
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    static void type(TfrmCharge &w, const char *edit, const char *amount)
    {
        auto *e = child<QLineEdit>(&w, edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromLatin1(amount));
    }

    static QString label(TfrmCharge &w, const char *name) { return child<QLabel>(&w, name)->text(); }
};

// Cash 150 for a sale of 100: the change shows 50; Enter saves and prints.
TEST_F(ChargeDialog, CashOnlyGivesTheChange)
{
    auto w = open("100");
    EXPECT_EQ(child<QLineEdit>(w.get(), "edEfectivo")->text(), "100.00");
    EXPECT_EQ(label(*w, "lbPorPagar"), "$0.00");
    type(*w, "edEfectivo", "150");
    EXPECT_EQ(label(*w, "lbPorPagar"), "$50.00");
    QTest::keyClick(child<QLineEdit>(w.get(), "edEfectivo"), Qt::Key_Return);
    ASSERT_EQ(w->result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(w->FRecibed, money("150"));
    EXPECT_EQ(w->FEfectivo, money("100"));
    EXPECT_EQ(w->FChange, money("50"));
    EXPECT_TRUE(w->FPrint);
}

// Card 60 and cash 40, saved with F6: no change, the cash applied is what was given.
TEST_F(ChargeDialog, MixedTendersSavedWithF6)
{
    auto w = open("100", 1);
    EXPECT_EQ(child<QLineEdit>(w.get(), "edTarjetaC")->text(), "100.00");
    type(*w, "edTarjetaC", "60");
    EXPECT_EQ(label(*w, "lbPorPagar"), "$0.00");  // still owed: the change is never negative
    type(*w, "edEfectivo", "40");
    QTest::keyClick(child<QLineEdit>(w.get(), "edEfectivo"), Qt::Key_F6);
    ASSERT_EQ(w->result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_FALSE(w->FPrint);
    EXPECT_EQ(w->FTarjetaC, money("60"));
    EXPECT_EQ(w->FEfectivo, money("40"));
    EXPECT_EQ(w->FRecibed, money("40"));
    EXPECT_EQ(w->FChange, Currency());
}

// Refusals leave the window open with the message; a later good tender still closes it.
TEST_F(ChargeDialog, UnpaidOrOverpaidSaleIsRefused)
{
    auto w = open("100");
    type(*w, "edEfectivo", "99.99");
    child(w.get(), "cmdCharge")->click();
    EXPECT_TRUE(messages->saw("No se ha saldado por completo el total de la venta."));
    EXPECT_TRUE(w->isVisible());
    type(*w, "edEfectivo", "0");
    type(*w, "edTarjetaC", "120");
    child(w.get(), "cmdOnlysave")->click();
    EXPECT_TRUE(messages->saw("El monto pagado es mayor al total de la venta."));
    EXPECT_TRUE(w->isVisible());
    type(*w, "edTarjetaC", "100");
    child(w.get(), "cmdOnlysave")->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->FRecibed, Currency());
    EXPECT_EQ(w->FEfectivo, Currency());
}

// The tip editor's answer: 10 % of 250 in cash, or 15.50 typed on the card.
TEST_F(ChargeDialog, TipByPercentageAndByAmount)
{
    struct Case {
        const char *name;
        int tender;
        const char *tip;
        const char *edit, *paid;
        const char *total, *change;
    } cases[] = {
        {"percentage in cash", 0, "25", "edEfectivo", "300", "$275.00", "$25.00"},
        {"amount on the card", 1, "15.50", "edTarjetaC", "265.50", "$265.50", "$0.00"},
    };
    for (const Case &c : cases) {
        Currency askedFor;
        auto w = open("250", 0, [&](QWidget *, Currency saleTotal, qv::sales::ChargeTip &tip) {
            askedFor = saleTotal;
            tip = {c.tender, money(c.tip)};
            return true;
        });
        child(w.get(), "SpeedButton1")->click();
        EXPECT_EQ(askedFor, money("250")) << c.name;
        EXPECT_EQ(label(*w, "lblTotal"), c.total) << c.name;
        EXPECT_EQ(label(*w, "lbCuenta"), "$250.00") << c.name;
        type(*w, "edEfectivo", "0");
        type(*w, c.edit, c.paid);
        EXPECT_EQ(label(*w, "lbPorPagar"), c.change) << c.name;
        child(w.get(), "cmdCharge")->click();
        ASSERT_EQ(w->result(), QDialog::Accepted) << c.name << qPrintable(messages->last());
        EXPECT_EQ(w->FTipoProp, c.tender) << c.name;
        EXPECT_EQ(w->FAmountProp, money(c.tip)) << c.name;
        EXPECT_EQ(w->FEfectivo.isZero(), c.tender != 0) << c.name;
    }
}

// A cash tip the cashier was not given is refused, not paid out as a negative change.
TEST_F(ChargeDialog, UncoveredCashTipIsRefused)
{
    auto w = open("100", 0, [](QWidget *, Currency, qv::sales::ChargeTip &tip) {
        tip = {0, money("10")};
        return true;
    });
    child(w.get(), "SpeedButton1")->click();
    type(*w, "edEfectivo", "100");
    child(w.get(), "cmdCharge")->click();
    EXPECT_TRUE(messages->saw(QString::fromUtf8("La propina en efectivo no está cubierta por el monto pagado.")));
    EXPECT_NE(w->result(), QDialog::Accepted);
    type(*w, "edEfectivo", "110");
    child(w.get(), "cmdCharge")->click();
    ASSERT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->FChange, Currency());
    EXPECT_EQ(w->FRecibed, money("110"));
    EXPECT_EQ(w->FEfectivo, money("100"));
}

// F8 cancels and the tip set before is not handed back.
TEST_F(ChargeDialog, CancelClearsTheTip)
{
    auto w = open("100", 0, [](QWidget *, Currency, qv::sales::ChargeTip &tip) {
        tip = {1, money("10")};
        return true;
    });
    child(w.get(), "SpeedButton1")->click();
    EXPECT_EQ(w->FAmountProp, money("10"));
    QTest::keyClick(child<QLineEdit>(w.get(), "edEfectivo"), Qt::Key_F8);
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(w->FTipoProp, 0);
    EXPECT_EQ(w->FAmountProp, Currency());
}

// An invoiced sale is paid only in the tender chosen in the editor, filled with the whole amount.
TEST_F(ChargeDialog, InvoiceTakesOnlyTheChosenTender)
{
    auto w = std::make_unique<TfrmCharge>();
    w->FTotal = money("100");
    w->FTIPO = 5;
    w->bFactura = true;
    w->editTip = {};
    w->show();
    for (const char *name : {"edEfectivo", "edTarjetaC", "edTarjetaD", "edCheque", "edVales"})
        EXPECT_FALSE(child<QLineEdit>(w.get(), name)->isEnabled()) << name;
    auto *transfer = child<QLineEdit>(w.get(), "edTransferencia");
    EXPECT_TRUE(transfer->isEnabled());
    EXPECT_EQ(transfer->text(), "100.00");
    EXPECT_FALSE(child(w.get(), "SpeedButton1")->isEnabled());  // the tip editor taken away
}

// A picture of the charge dialog with a mixed payment, for a reader of the test output.
TEST_F(ChargeDialog, ScreenshotOfTheCharge)
{
    auto w = open("1234.5");
    type(*w, "edTarjetaD", "1000");
    type(*w, "edEfectivo", "300");
    const QString file = qvtest::outputFolder() + "/charge.png";
    ASSERT_TRUE(w->grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 0);
}

using AmountDialog = qvtest::CoreTest;

// Zero or nothing typed is refused and the window stays; a positive amount is taken on Enter.
TEST_F(AmountDialog, TakesOnlyAPositiveAmount)
{
    TfrmAddcaja w;
    w.show();
    EXPECT_EQ(w.lbCliente->text(), "Precio temporal");
    for (const char *typed : {"", "0"}) {
        w.edMonto->setText(QString::fromLatin1(typed));
        child(&w, "cmdOk")->click();
        EXPECT_EQ(messages->last(), "No se ha capturado el monto") << typed;
        EXPECT_TRUE(w.isVisible());
    }
    w.edMonto->clear();
    // A sign is refused with the box's bounds, the text left as typed.
    QTest::keyClicks(w.edMonto, "-12.5");
    QTest::keyClick(w.edMonto, Qt::Key_Return);
    EXPECT_EQ(w.edMonto->text(), "-12.5");
    EXPECT_EQ(messages->last(), "El importe debe estar entre 0 y 999,999,999,999.9999.");
    EXPECT_TRUE(w.isVisible());
    w.edMonto->selectAll();
    QTest::keyClicks(w.edMonto, "12,5");
    QTest::keyClick(w.edMonto, Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(w.FMonto, 12.5);
}

} // namespace
