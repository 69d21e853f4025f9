// Every number box of the windows a shop's day goes through reads the same
// table of typed numbers alike: the back office, the sales editor, the till and
// its payment form, the entry and output editors and the cash moves, and the
// smaller windows the shop's settings, reports, orders, jugs, transfers and
// invoices open. The boxes are found, not listed, and printed as they are typed into.

#include "number_boxes.h"
#include "shop_fixture.h"

#include "accounts/clients/frm_ClientEditor.h"
#include "accounts/payrun/frm_configcobranza.h"
#include "accounts/uuid/frm_EditorItemsBills.h"
#include "cashier/branchstock/frm_branchstock.h"
#include "cashier/jugs/frm_jugs.h"
#include "cashier/orders/frm_StockCheck.h"
#include "core/settings/frm_ticket_formats.h"
#include "main/reports/frm_report_editors.h"
#include "main/reports/frm_report_filters.h"
#include "products/lookup/frm_consulta_precios.h"
#include "products/quick/frm_speedproduct.h"
#include "products/suppliers/frm_suppliers.h"
#include "sales/tip/frm_editopropina.h"
#include "transfer/frm_cfdi_traslado.h"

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

template <class W> QDialog *shownOver(QWidget *parent)
{
    return new W(parent);
}

// The windows a shop's settings, reports and orders open, each shown over the
// main window as its caller shows it; `arrange` clicks what enables its boxes.
TEST_F(NumberBoxesOfTheProgram, TheSmallerWindowsBoxesHoldWhatWasTypedOrSayWhy)
{
    struct Window
    {
        const char *name;
        std::function<QDialog *(QWidget *)> open;
        std::function<void(QWidget *)> arrange;
    };
    const auto clicks = [](std::initializer_list<const char *> names) {
        return [names = std::vector<const char *>(names)](QWidget *w) {
            for (const char *n : names)
                clickOn(w, n);
        };
    };
    const Window windows[] = {
        {"TfrmProductReportEditor", &shownOver<TfrmProductReportEditor>,
         [](QWidget *w) {
             clickOn(w, "chExistencia");
             chooseIn(w, "rgFiltro", QStringLiteral("Límite inferior y superior"));
         }},
        {"TfrmProductReportWH", &shownOver<TfrmProductReportWH>, clicks({"chExistencia"})},
        {"Tfrmeditorprecios", &shownOver<Tfrmeditorprecios>, {}},
        {"TfrmConfigcobranza", &shownOver<TfrmConfigcobranza>, {}},
        {"TfrmClientEditor", &shownOver<TfrmClientEditor>, {}},
        {"TfrmEditorItemsBills", &shownOver<TfrmEditorItemsBills>, {}},
        {"TfrmEditorcaja", &shownOver<TfrmEditorcaja>, {}},
        {"TfrmeditorCon", &shownOver<TfrmeditorCon>, {}},
        {"TfrmconfigAddbotellones", &shownOver<TfrmconfigAddbotellones>, {}},
        {"TfrmasistenteInstalacion", &shownOver<TfrmasistenteInstalacion>, {}},
        {"Tfrmajustarcompra", &shownOver<Tfrmajustarcompra>, {}},
        {"TfrmAddSustitucionPedido", &shownOver<TfrmAddSustitucionPedido>, {}},
        {"TfrmlistpriceOnline", &shownOver<TfrmlistpriceOnline>, {}},
        {"TfrmShowpromocion", &shownOver<TfrmShowpromocion>, {}},
        {"TfrmCfdiTrasladoUbi", &shownOver<TfrmCfdiTrasladoUbi>, {}},
        {"TfrmEditopropina", &shownOver<TfrmEditopropina>, {}},
        {"TfrmEditopropina (manual)", &shownOver<TfrmEditopropina>, clicks({"rbManual"})},
        {"TfrmEditorspeedproduct", &shownOver<TfrmEditorspeedproduct>, {}},
        {"TfrmEditorpriceprov", &shownOver<TfrmEditorpriceprov>, {}},
    };
    for (const Window &row : windows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QDialog> w(row.open(mainWindow.get()));
        w->show();
        QApplication::setActiveWindow(w.get());
        if (row.arrange)
            row.arrange(w.get());
        EXPECT_GT(qvtest::numbers::typeTable(w.get(), row.name, true), 0) << "no number box was found";
        w->reject();
        backTo(mainWindow.get());
    }
}

} // namespace
