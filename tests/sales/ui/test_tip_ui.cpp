// The tip editor driven as a cashier would.

#include "TestEnv.h"
#include "sale_dialog_helpers.h"
#include "sales/tip/frm_editopropina.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using qv::Currency;
using qvtest::find;

namespace {

class TipEditorWindow : public ::testing::Test {
protected:
    void open(const char *total)
    {
        dlg.FTotalVenta = *Currency::fromString(QString::fromLatin1(total));
        qvtest::showActive(&dlg);
    }
    QLineEdit *amount() { return find<QLineEdit>(&dlg, "edEfectivo"); }
    void click(const char *name) { find<QAbstractButton>(&dlg, name)->click(); }

    qvtest::MessageRecorder messages;
    TfrmEditopropina dlg;
};

} // namespace

// The initial 10 % of 250 is saved as 25 paid by credit card.
TEST_F(TipEditorWindow, TenPercentOfTheSaleByCardOnOk)
{
    open("250");
    EXPECT_EQ(amount()->text(), QStringLiteral("25.00"));
    EXPECT_FALSE(amount()->isEnabled());
    EXPECT_TRUE(find<QLabel>(&dlg, "lblTotal")->text().contains(QStringLiteral("250.00")));
    click("cmdOk");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.FIDPagPropina, 1);
    EXPECT_EQ(dlg.FTotalPropina, Currency::fromUnits(25));
}

// "+" stops at 100; "-" down to 0 leaves no tip, and the window refuses to save it.
TEST_F(TipEditorWindow, StepsStopAtTheEndsAndZeroIsRefused)
{
    open("80");
    auto *percent = find<QDoubleSpinBox>(&dlg, "spnPercent");
    percent->setValue(99);
    click("cmdMas");
    click("cmdMas");
    EXPECT_EQ(percent->value(), 100);
    EXPECT_EQ(amount()->text(), QStringLiteral("80.00"));
    percent->setValue(1);
    click("cmdMenos");
    click("cmdMenos");
    EXPECT_EQ(percent->value(), 0);
    EXPECT_EQ(amount()->text(), QStringLiteral("0.00"));
    click("cmdOk");
    EXPECT_TRUE(messages.saw(QStringLiteral("No se ha capturado el monto de la propina.")));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.FTotalPropina, Currency());
}

// A typed amount paid in cash; going back to the percentage keeps it until the percentage moves.
TEST_F(TipEditorWindow, ManualAmountInCash)
{
    open("250");
    click("rbManual");
    EXPECT_TRUE(amount()->isEnabled());
    EXPECT_FALSE(find<QDoubleSpinBox>(&dlg, "spnPercent")->isEnabled());
    amount()->clear();
    QTest::keyClicks(amount(), "15.50");
    find<QComboBox>(&dlg, "lucbPmtMtd")->setCurrentIndex(0);
    click("rbPorcentual");
    EXPECT_EQ(amount()->text(), QStringLiteral("15.50"));
    click("rbManual");
    click("cmdOk");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.FIDPagPropina, 0);
    EXPECT_EQ(dlg.FTotalPropina, *Currency::fromString(u"15.5"));
}

// With a sale total of 0 no percentage gives a tip that can be saved.
TEST_F(TipEditorWindow, NothingToTipOnAZeroSale)
{
    open("0");
    find<QDoubleSpinBox>(&dlg, "spnPercent")->setValue(100);
    EXPECT_EQ(amount()->text(), QStringLiteral("0.00"));
    click("cmdOk");
    EXPECT_TRUE(messages.saw(QStringLiteral("No se ha capturado el monto de la propina.")));
    EXPECT_NE(dlg.result(), QDialog::Accepted);
}
