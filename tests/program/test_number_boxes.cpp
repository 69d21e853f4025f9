// Every number box of the windows a shop's day goes through reads the same
// table of typed numbers alike: the back office, the sales editor, the till and
// its payment form, the entry and output editors and the cash moves. The boxes
// are found, not listed, and printed as they are typed into.

#include "number_boxes.h"
#include "shop_fixture.h"

#include <QAbstractButton>
#include <QDialog>

using namespace qvtest::shop;

namespace {

class NumberBoxesOfTheProgram : public ShopDay {
protected:
    void SetUp() override
    {
        ShopDay::SetUp();
        ASSERT_TRUE(runFirstRunWizard());
        qvtest::createDataModules();
        ASSERT_TRUE(dmData->conectar_BD(1));
        qvtest::exec(dmData->dbQXV2(), QStringLiteral("update config set b_mod_ad_ptv = 1, b_showareaventas = 1"));
        dmData->dbQXV2().commit();
        qvtest::deleteDataModules();
        startProgram();
        addShelfProduct(600, QStringLiteral("P600"), QStringLiteral("750200"), QStringLiteral("CAFE MOLIDO"), 116.0, 20);
    }

    // The window `button` opens, its boxes typed into, then closed unsaved.
    void typeIntoWindowOf(const char *button, const char *name,
                          const std::function<void(QWidget *)> &more = {})
    {
        bool opened = false;
        inWindowOver(mainWindow.get(), [&](QWidget *w) {
            opened = true;
            qvtest::numbers::typeTable(w, name);
            if (more)
                more(w);
            shut(w);
        });
        press(button);
        EXPECT_TRUE(opened) << name;
        backTo(mainWindow.get());
    }

    static void shut(QWidget *w)
    {
        QPointer<QWidget> guard(w);
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
        if (guard && guard->isVisible())
            guard->hide();
    }
};

TEST_F(NumberBoxesOfTheProgram, EveryNumberBoxHoldsWhatWasTypedOrSaysWhy)
{
    qvtest::numbers::typeTable(mainWindow.get(), "TfrmMain");
    // The sales editor, and with a line in it, its discount's percentage box.
    typeIntoWindowOf("cmdOperVentas", "TfrmDocEditor", [](QWidget *editor) {
        auto *code = editor->findChild<QLineEdit *>(QStringLiteral("edCodebar"));
        ASSERT_NE(code, nullptr);
        QTest::mouseClick(code, Qt::LeftButton);
        typeText(QStringLiteral("750200"));
        pressKey(Qt::Key_Return);
        auto *discount = editor->findChild<QAbstractButton *>(QStringLiteral("cmdAplicarDesc"));
        ASSERT_TRUE(discount && discount->isVisible());
        bool asked = false;
        inWindowOver(editor, [&asked](QWidget *percent) {
            asked = true;
            qvtest::numbers::typeTable(percent, "TfrmQty (descuento)");
            shut(percent);
        });
        QTest::mouseClick(discount, Qt::LeftButton);
        EXPECT_TRUE(asked);
        backTo(editor);
    });
    typeIntoWindowOf("lblInvIn", "TfrmInEditor");
    typeIntoWindowOf("lblInvOut", "TfrmOutEditor");
    typeIntoWindowOf("cmdFondoCaja", "TfrmEditorFondoCaja");
    // The till with a sale of 116.00, and its payment form.
    typeIntoWindowOf("cmdCajero", "TfrmModuloCaja", [](QWidget *till) {
        auto *code = till->findChild<QLineEdit *>(QStringLiteral("edCodebar"));
        ASSERT_NE(code, nullptr);
        QTest::mouseClick(code, Qt::LeftButton);
        typeText(QStringLiteral("750200"));
        pressKey(Qt::Key_Return);
        bool paid = false;
        inWindowOver(till, [&paid](QWidget *pay) {
            paid = true;
            qvtest::numbers::typeTable(pay, "Tfrmformapagocajero");
            shut(pay);
        });
        pressKey(Qt::Key_F6);
        EXPECT_TRUE(paid);
        backTo(till);
    });
}

} // namespace
