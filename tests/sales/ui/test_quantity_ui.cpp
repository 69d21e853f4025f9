// The quantity, amount-or-weight and weight windows driven as a cashier would, the
// weight window reading a real pseudo-terminal as its scale.

#include "SerialPair.h"
#include "test_working_copy_fixture.h"

#include "core/money/TypedNumber.h"
#include "sales/lineeditor/frm_editComunprd.h"
#include "sales/quantity/QuantityRules.h"
#include "sales/selection/frm_selection_dialogs.h"
#include "sales/quantity/frm_CatidadCovert.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/quantity/frm_pesoproducto.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using qv::quantity::ZeroAmount;
using qv::quantity::ZeroQuantity;

class QuantityWindows : public qvtest::SaleFixture {
protected:
    static void click(QWidget &w, const char *name)
    {
        auto *b = w.findChild<QPushButton *>(QLatin1String(name));
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Shortcuts act on the active window only.
    static void showActive(QWidget &w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    static void type(QDoubleSpinBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    void useScale(const QString &port, int baud, int use = 1)
    {
        local("update config_hardware set b_use = ?, str_port = ?, n_velocidad = ?, str_send = 'P', n_restarchar = 2 "
              "where n_tipo = 0",
              {use, port, baud});
    }
};

// 0 and negative quantities are refused on "Guardar" and on Enter alike; a
// positive one closes with OK.
TEST_F(QuantityWindows, QtyRefusesZeroOnSaveAndEnter)
{
    TfrmQty dlg;
    dlg.show();
    type(dlg.spnQty, QStringLiteral("0"));
    click(dlg, "cmdOk");
    QTest::keyClick(dlg.spnQty, Qt::Key_Return);
    EXPECT_EQ(messages->last(), ZeroQuantity);
    type(dlg.spnQty, QStringLiteral("-2"));
    QTest::keyClick(dlg.spnQty, Qt::Key_Enter);
    EXPECT_EQ(messages->asked.size(), 3u);
    EXPECT_EQ(messages->last(), QStringLiteral("La cantidad debe estar entre 0 y 999,999,999.9999."));
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(dlg.isVisible());
    type(dlg.spnQty, QStringLiteral("2.5"));
    QTest::keyClick(dlg.spnQty, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dlg.spnQty->value(), 2.5);
}

// What the quantity box takes is what was typed, a comma as the decimal mark;
// beyond its bounds (a discount above 100 %) it refuses naming the limit, keeps
// the text and does not close.
TEST_F(QuantityWindows, QtyReadsTheCommaAndRefusesBeyondItsBounds)
{
    struct Row { bool percentage; const char *typed; double value; const char *refusal; };
    const Row rows[] = {
        {false, "2,5", 2.5, nullptr},
        {false, "1.234,5", 1234.5, nullptr},
        {false, "123456789012", 0, "La cantidad debe estar entre 0 y 999,999,999.9999."},
        {false, "2.5.1", 0, "Escriba un número"},
        {true, "12,5", 12.5, nullptr},
        {true, "150", 0, "El descuento debe estar entre 0 y 100."},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.typed);
        messages->asked.clear();
        TfrmQty dlg;
        if (r.percentage)
            dlg.chDescuento->show();
        dlg.show();
        type(dlg.spnQty, QString::fromLatin1(r.typed));
        QTest::keyClick(dlg.spnQty, Qt::Key_Return);
        if (!r.refusal) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_DOUBLE_EQ(dlg.spnQty->value(), r.value);
            continue;
        }
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(messages->last().startsWith(QString::fromUtf8(r.refusal))) << qPrintable(messages->last());
        EXPECT_EQ(dlg.spnQty->text(), QString::fromLatin1(r.typed));
        click(dlg, "cmdOk");
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
}

// Used for a percentage ("% Global" shown), 0 is accepted as no discount.
TEST_F(QuantityWindows, QtyAsPercentageTakesZero)
{
    TfrmQty dlg;
    dlg.chDescuento->show();
    dlg.show();
    type(dlg.spnQty, QStringLiteral("0"));
    QTest::keyClick(dlg.spnQty, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(messages->asked.empty());
}

// Notes with quantities on: a line's notes are shown and kept; Tag 10 never shows them.
TEST_F(QuantityWindows, QtyNotesPanel)
{
    setConfig(QStringLiteral("b_shownotasqty"), 1);
    TfrmQty edit;
    edit.Tag = qv::quantity::EditLine;
    edit.FstrNotasEdit = QStringLiteral("sin cebolla");
    edit.show();
    EXPECT_TRUE(edit.edNotas->isVisible());
    EXPECT_EQ(edit.edNotas->text(), QStringLiteral("sin cebolla"));
    EXPECT_FALSE(edit.findChild<QPushButton *>(QStringLiteral("cmdBalanza"))->isVisible());

    TfrmQty number;
    number.Tag = qv::quantity::NumberOnly;
    number.FBBalanza = true;
    number.show();
    EXPECT_FALSE(number.edNotas->isVisible());
    EXPECT_TRUE(number.findChild<QPushButton *>(QStringLiteral("cmdBalanza"))->isVisible());
}

// "Balanza F5" opens the weight window over the scale; its OK fills the quantity.
TEST_F(QuantityWindows, QtyTakesTheScalesWeight)
{
    qvtest::SerialPair pair;
    useScale(pair.port(), 7);
    pair.answer("P", "  1.250kg\r");
    TfrmQty dlg;
    dlg.FBBalanza = true;
    showActive(dlg);
    QTimer::singleShot(0, [] {
        auto *peso = qobject_cast<Tfrmpesoproducto *>(QApplication::activeModalWidget());
        if (!peso)
            return;
        if (QTest::qWaitFor([peso] { return peso->edPeso->text().endsWith(QLatin1Char('\r')); }, 3000))
            peso->cmdOkClick();
        if (peso->isVisible())
            peso->reject();
    });
    QTest::keyClick(&dlg, Qt::Key_F5);
    EXPECT_DOUBLE_EQ(dlg.spnQty->value(), 1.25);
    EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
}

// The weight window shows the answer as it arrives; OK cuts and converts it.
TEST_F(QuantityWindows, WeightWindowReadsTheScale)
{
    qvtest::SerialPair pair;
    useScale(pair.port(), 7);
    pair.answer("P", "  1.250kg\r");
    Tfrmpesoproducto dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.edPeso->text() == QStringLiteral("  1.250kg\r"); }, 3000))
        << qPrintable(dlg.edPeso->text());
    EXPECT_EQ(pair.received(), "P");
    EXPECT_EQ(dlg.FrestarChar, 2);
    // Enter takes the weight, as "Ok" does.
    showActive(dlg);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dlg, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dlg.fqty, 1.25);
}

// A scale not in use gives no reading ("No se ha capturado el peso."); a rate the
// port cannot take is refused with a message naming it.
TEST_F(QuantityWindows, WeightWindowRefusals)
{
    qvtest::SerialPair pair;
    useScale(pair.port(), 7, 0);
    {
        Tfrmpesoproducto dlg;
        dlg.show();
        dlg.cmdOkClick();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(messages->last(), qv::quantity::NoWeight);
    }
    useScale(pair.port(), 16);
    Tfrmpesoproducto dlg;
    dlg.show();
    EXPECT_TRUE(messages->last().startsWith(qv::quantity::ScaleNotConnected));
    EXPECT_TRUE(messages->last().contains(QStringLiteral("velocidad de valor 16")));
    EXPECT_FALSE(dlg.ComPort.isOpen());
}

// Unit price 80 and an amount of 100: 1.25; the first Enter in the amount only
// recomputes, the second saves.
TEST_F(QuantityWindows, AmountBecomesQuantity)
{
    TfrmCatidadCovert dlg;
    dlg.FPreciounitario = 80;
    dlg.show();
    type(dlg.edTotal, QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(dlg.spnQty->value(), 1.25);
    QTest::keyClick(dlg.edTotal, Qt::Key_Return);
    EXPECT_TRUE(dlg.Freturn);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(dlg.edTotal, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// F1 refuses a quantity or an amount of 0; at a unit price of 0 the typed
// quantity stays; F2 cancels.
TEST_F(QuantityWindows, AmountDialogRefusals)
{
    TfrmCatidadCovert dlg;
    showActive(dlg);
    type(dlg.spnQty, QStringLiteral("0.5"));
    type(dlg.edTotal, QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(dlg.spnQty->value(), 0.5);
    type(dlg.edTotal, QStringLiteral("0"));
    QTest::keyClick(&dlg, Qt::Key_F1);
    EXPECT_EQ(messages->last(), ZeroAmount);
    type(dlg.spnQty, QStringLiteral("0"));
    QTest::keyClick(dlg.spnQty, Qt::Key_Return);
    EXPECT_EQ(messages->last(), ZeroQuantity);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_F2);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
}

} // namespace

namespace {

// Every window that asks a quantity takes Enter as its OK, the boxes typed as a
// cashier types them (a decimal comma, Tab to the next box); what is no number
// is refused with what a number looks like, even in a price box (not as a
// price of zero), and the window stays.
TEST_F(QuantityWindows, EnterAcceptsEveryQuantityWindowAndLettersAreNoNumber)
{
    struct Window {
        const char *name;
        std::function<QDialog *()> make;
        const char *box; // the box the value is read from
    };
    const Window windows[] = {
        {"cantidad", [] { return new TfrmQty; }, "spnQty"},
        {"cantidad a devolver", [] {
             auto *d = new TfrmQtyreturn;
             d->Tag = 100;
             d->FQty = 5;
             return d;
         }, "spnQty"},
        {"producto de precio abierto", [] { return new TfrmeditComunprd; }, "edTotal"},
    };
    struct Typed {
        const char *keys; // \t is Tab to the next box
        double value;     // what the box holds once accepted; 0: refused
    };
    for (const Window &w : windows) {
        for (const Typed &t : {Typed{"2,5", 2.5}, Typed{"abc", 0}}) {
            SCOPED_TRACE(std::string(w.name) + " " + t.keys);
            messages->asked.clear();
            std::unique_ptr<QDialog> dlg(w.make());
            showActive(*dlg);
            // The open-price window starts on its description: Tab to the quantity, then to the price.
            QString keys = QString::fromLatin1(t.keys);
            if (QByteArray(w.name) == "producto de precio abierto")
                keys = QStringLiteral("Varios\t1\t") + keys;
            for (const QChar c : std::as_const(keys)) {
                QWidget *focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                if (c == QLatin1Char('\t')) {
                    QTest::keyClick(focus, Qt::Key_Tab);
                    continue;
                }
                if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus->parentWidget()); spin && spin->hasFocus())
                    focus = spin;
                QTest::keyClick(focus, c.toLatin1());
            }
            auto *box = dlg->findChild<QDoubleSpinBox *>(QLatin1String(w.box));
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(box->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (t.value) {
                EXPECT_EQ(dlg->result(), QDialog::Accepted) << qPrintable(messages->asked.empty() ? QString()
                                                                                                   : messages->last());
                EXPECT_DOUBLE_EQ(box->value(), t.value);
            } else {
                EXPECT_NE(dlg->result(), QDialog::Accepted);
                EXPECT_TRUE(dlg->isVisible());
                ASSERT_FALSE(messages->asked.empty());
                EXPECT_EQ(messages->last(), qv::notANumberMessage());
            }
        }
    }
}

} // namespace
