// The payment form driven as a cashier would, offscreen: the tender keys,
// Enter, the refusals and the keypad remembered by the terminal.

#include "../../../sales/ui/sale_dialog_helpers.h"
#include "../cart_fixture.h"

#include "cashier/checkout/frm_formapagocajero.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace qvtest;

class CheckoutWindows : public CartFixture {
protected:
    static void expectFits(QWidget &w)
    {
        const QSize s = w.size().expandedTo(w.minimumSizeHint());
        EXPECT_LE(s.width(), 1024) << qPrintable(w.objectName());
        EXPECT_LE(s.height(), 768) << qPrintable(w.objectName());
    }
    static void key(QWidget *w, Qt::Key k) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k); }
    // Typed as a cashier types: into whatever box has the focus.
    static void type(const QString &text)
    {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClicks(w, text);
    }
    int keypadState() { return localValue(QStringLiteral("select b_tecladocobro from tbl_configkeytouch where id = 1")).toInt(); }
};

// The tender keys fill their fields; a card chosen alone carries the amount
// read-only; Enter pays with the ticket and F6 without it; short payments stay.
TEST_F(CheckoutWindows, PaymentFormKeys)
{
    {
        Tfrmformapagocajero f;
        f.FTotal = money("100");
        showActive(&f);
        auto *cash = find<QLineEdit>(&f, "edEfectivo");
        auto *credit = find<QLineEdit>(&f, "edTarjetaC");
        EXPECT_EQ(cash->text(), QStringLiteral("100.00"));
        EXPECT_EQ(find<QLabel>(&f, "lblTotal")->text(), QStringLiteral("$100.00"));
        key(&f, Qt::Key_F3);
        EXPECT_TRUE(credit->isEnabled());
        EXPECT_TRUE(credit->isReadOnly());
        EXPECT_FALSE(cash->isEnabled());
        EXPECT_EQ(credit->text(), QStringLiteral("100.00"));
        key(&f, Qt::Key_F1);
        EXPECT_EQ(QApplication::focusWidget(), cash);
        type(QStringLiteral("90"));
        EXPECT_EQ(find<QLabel>(&f, "lbPorPagar")->text(), QStringLiteral("-$10.00"));
        key(&f, Qt::Key_Return);
        EXPECT_TRUE(messages->saw(QStringLiteral("No se ha saldado por completo el total de la venta.")));
        EXPECT_TRUE(f.isVisible());
        key(&f, Qt::Key_F1);
        type(QStringLiteral("500"));
        key(&f, Qt::Key_Return);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.FRecibed, money("500"));
        EXPECT_EQ(f.FEfectivo, money("100"));
        EXPECT_EQ(f.FChange, money("400"));
        EXPECT_TRUE(f.FPrint);
    }
    {
        Tfrmformapagocajero f;
        f.FTotal = money("80");
        showActive(&f);
        key(&f, Qt::Key_F2);
        key(&f, Qt::Key_F6);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.FTarjetaD, money("80"));
        EXPECT_EQ(f.FEfectivo, Currency());
        EXPECT_FALSE(f.FPrint);
    }
    {
        Tfrmformapagocajero f;
        f.FTotal = money("80");
        showActive(&f);
        key(&f, Qt::Key_F8);
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }
}

// The cash typed as the form opens, or into a box reached by a click, replaces
// the amount it shows instead of being appended to it.
TEST_F(CheckoutWindows, TypedCashReplacesTheProposedAmount)
{
    {
        Tfrmformapagocajero f;
        f.FTotal = money("100");
        showActive(&f);
        EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>(&f, "edEfectivo"));
        type(QStringLiteral("500"));
        key(&f, Qt::Key_Return);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.FRecibed, money("500"));
        EXPECT_EQ(f.FEfectivo, money("100"));
        EXPECT_EQ(f.FChange, money("400"));
    }
    // Mixed: 60 on the debit card, then a click into the cash box and 50 typed.
    Tfrmformapagocajero f;
    f.FTotal = money("100");
    showActive(&f);
    QTest::mouseClick(find<QCheckBox>(&f, "chMixto"), Qt::LeftButton);
    ASSERT_TRUE(find<QCheckBox>(&f, "chMixto")->isChecked());
    key(&f, Qt::Key_F2);
    auto *debit = find<QLineEdit>(&f, "edTarjetaD");
    EXPECT_EQ(QApplication::focusWidget(), debit);
    type(QStringLiteral("60"));
    auto *cash = find<QLineEdit>(&f, "edEfectivo");
    QTest::mouseClick(cash, Qt::LeftButton, {}, cash->rect().center());
    EXPECT_EQ(QApplication::focusWidget(), cash);
    type(QStringLiteral("50"));
    EXPECT_EQ(find<QLabel>(&f, "lbPorPagar")->text(), QStringLiteral("$10.00"));
    key(&f, Qt::Key_Return);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.FRecibed, money("50"));
    EXPECT_EQ(f.FEfectivo, money("40"));
    EXPECT_EQ(f.FTarjetaD, money("60"));
    EXPECT_EQ(f.FChange, money("10"));
}

// F5 switches mixed payment as its caption says, at the keyboard alone: on,
// F2 opens the debit box beside the cash, off again leaves one tender.
TEST_F(CheckoutWindows, F5SwitchesMixedPayment)
{
    Tfrmformapagocajero f;
    f.FTotal = money("100");
    showActive(&f);
    auto *mixed = find<QCheckBox>(&f, "chMixto");
    key(&f, Qt::Key_F5);
    ASSERT_TRUE(mixed->isChecked());
    EXPECT_EQ(mixed->text(), QStringLiteral("Pago Mixto F5  Si "));
    key(&f, Qt::Key_F2);
    auto *debit = find<QLineEdit>(&f, "edTarjetaD");
    EXPECT_TRUE(debit->isEnabled());
    EXPECT_TRUE(find<QLineEdit>(&f, "edEfectivo")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), debit);
    key(&f, Qt::Key_F5);
    EXPECT_FALSE(mixed->isChecked());
    EXPECT_FALSE(find<QLineEdit>(&f, "edEfectivo")->isEnabled());
    EXPECT_EQ(debit->text(), QStringLiteral("100.00"));
}

// Cash typed with a decimal comma is the same cash as with a point; a number the
// box cannot hold is refused with its limit and nothing is charged.
TEST_F(CheckoutWindows, CashTypedWithACommaOrBeyondTheBox)
{
    struct Row { const char *typed; const char *received; const char *change; const char *refusal; };
    const Row rows[] = {
        {"200,50", "200.50", "84.50", nullptr},
        {"1.234,50", "1234.50", "1118.50", nullptr},
        {"1234567890123", nullptr, nullptr, "El importe debe estar entre 0 y 999,999,999,999.9999."},
        {"20O", nullptr, nullptr, "Escriba un número"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.typed);
        Tfrmformapagocajero f;
        f.FTotal = money("116");
        showActive(&f);
        type(QString::fromLatin1(r.typed));
        key(&f, Qt::Key_Return);
        if (r.received) {
            EXPECT_EQ(f.result(), QDialog::Accepted);
            EXPECT_EQ(f.FRecibed, money(r.received));
            EXPECT_EQ(f.FChange, money(r.change));
        } else {
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(messages->last().startsWith(QString::fromUtf8(r.refusal))) << qPrintable(messages->last());
            EXPECT_EQ(find<QLineEdit>(&f, "edEfectivo")->text(), QString::fromLatin1(r.typed));
        }
    }
}

// "Tec. F9" shows the keypad beside the form and the terminal keeps the choice
// for the next charge; a terminal file that refuses it changes nothing.
TEST_F(CheckoutWindows, KeypadRememberedByTheTerminal)
{
    int narrow = 0;
    {
        Tfrmformapagocajero f;
        f.FTotal = money("10");
        showActive(&f);
        EXPECT_FALSE(f.keypadVisible());
        narrow = f.width();
        QTest::mouseClick(find<QPushButton>(&f, "spnKey"), Qt::LeftButton);
        EXPECT_TRUE(f.keypadVisible());
        EXPECT_EQ(f.width(), narrow + Tfrmformapagocajero::KeypadWidth);
        EXPECT_EQ(find<QPushButton>(&f, "spnKey")->text(), QStringLiteral("Ocultar"));
        EXPECT_EQ(keypadState(), 1);
        expectFits(f);
        EXPECT_TRUE(f.grab().save(outputFolder() + QStringLiteral("/payment_form.png")));
    }
    {
        Tfrmformapagocajero f;
        f.FTotal = money("10");
        showActive(&f);
        EXPECT_TRUE(f.keypadVisible());
        EXPECT_EQ(f.width(), narrow + Tfrmformapagocajero::KeypadWidth);
        QTest::mouseClick(find<QPushButton>(&f, "spnKey"), Qt::LeftButton);
        EXPECT_FALSE(f.keypadVisible());
        EXPECT_EQ(f.width(), narrow);
        EXPECT_EQ(find<QPushButton>(&f, "spnKey")->text(), QStringLiteral("Mostrar"));
        EXPECT_EQ(keypadState(), 0);

        local(QStringLiteral("drop table tbl_configkeytouch"));
        QTest::mouseClick(find<QPushButton>(&f, "spnKey"), Qt::LeftButton);
        EXPECT_FALSE(f.keypadVisible());
        EXPECT_EQ(f.width(), narrow);
        EXPECT_EQ(find<QPushButton>(&f, "spnKey")->text(), QStringLiteral("Mostrar"));
    }
    // Without the row the form opens without the keypad, and the choice adds the row.
    local(QStringLiteral("create table tbl_configkeytouch (id INTEGER PRIMARY KEY, b_tecladocobro INTEGER DEFAULT 0)"));
    Tfrmformapagocajero f;
    showActive(&f);
    EXPECT_FALSE(f.keypadVisible());
    QTest::mouseClick(find<QPushButton>(&f, "spnKey"), Qt::LeftButton);
    EXPECT_EQ(keypadState(), 1);
}

} // namespace
