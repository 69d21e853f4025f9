// After installProgramWiring() every upward call of every unit is filled, so no
// button of the running program is disabled or silent for want of its window.
// The few calls left empty on purpose are listed with the reason and what the
// user sees instead.

#include "TestEnv.h"
#include "app/ProgramWiring.h"
#include "accounts/seams/AccountsSeams.h"
#include "cashier/seams/CashierSeams.h"
#include "cloud/seams/CloudSeams.h"
#include "core/modules/dm_data.h"
#include "core/seams/CoreSeams.h"
#include "inventory/seams/InventorySeams.h"
#include "main/seams/MainSeams.h"
#include "products/editor/frm_product_dialogs.h"
#include "products/editor/frm_product_editor.h"
#include "products/seams/ProductsSeams.h"
#include "sales/checkout/Finish.h"
#include "sales/checkout/InvoiceStage.h"
#include "sales/lineeditor/frm_product_editor_ex.h"
#include "sales/seams/SalesSeams.h"
#include "sales/workingcopy/LineDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

struct Member {
    std::string name;
    bool filled;
};

#define QV_MEMBER(object, member) Member{#object "." #member, bool((object).member)}

// Calls left empty because the action belongs to another program or is shown
// elsewhere; the text says why and what the user meets.
const std::map<std::string, std::string> &leftEmpty()
{
    static const std::map<std::string, std::string> list = {
    };
    return list;
}

// Calls whose window exists but that nothing installs yet; each entry fails the
// test once it is installed, so the list only shrinks.
const std::map<std::string, std::string> &notYetInstalled()
{
    static const std::map<std::string, std::string> list = {
    };
    return list;
}

std::vector<Member> globalMembers()
{
    const qv::CoreSeams &core = qv::coreSeams();
    const qv::SalesSeams &sales = qv::salesSeams();
    const qv::InventorySeams &inventory = qv::inventorySeams();
    const qv::products::ProductsSeams &products = qv::products::productsSeams();
    const qv::mainwin::DocumentWindows &documents = qv::mainwin::documentWindows();
    const qv::cloud::CloudSeams &cloud = qv::cloud::cloudSeams();
    const qv::acct::AccountsSeams &accounts = qv::acct::accountsSeams();
    const qv::CashierSeams &cashier = qv::cashierSeams();
    const qv::checkout::CheckoutSeams &checkout = qv::checkout::checkoutSeams();
    const qv::checkout::InvoiceSeams &invoice = qv::checkout::invoiceSeams();
    const qv::sales::LineDialogs &lines = qv::sales::lineDialogs();
    return {
        QV_MEMBER(core, selectPrinter), QV_MEMBER(core, openCatalogueManager), QV_MEMBER(core, checkBranchKey),
        QV_MEMBER(core, editPriceList), QV_MEMBER(core, askQuantity), QV_MEMBER(core, askWeightForPrice),
        QV_MEMBER(core, askAmount), QV_MEMBER(core, openInventoryEntry), QV_MEMBER(core, sendWhatsApp),

        QV_MEMBER(sales, openProductManager), QV_MEMBER(sales, finishDocument), QV_MEMBER(sales, previewInvoice),
        QV_MEMBER(sales, showRentalCalendar), QV_MEMBER(sales, pickClient), QV_MEMBER(sales, showClientCard),
        QV_MEMBER(sales, askDeletionReason), QV_MEMBER(sales, editProduct), QV_MEMBER(sales, showImages),
        QV_MEMBER(sales, showLots), QV_MEMBER(sales, refundContainers), QV_MEMBER(sales, pickAssociation),
        QV_MEMBER(sales, openBranchStock), QV_MEMBER(sales, openOptionsMenu), QV_MEMBER(sales, pickWaitingRecord),
        QV_MEMBER(sales, askParkDetails), QV_MEMBER(sales, confirmBags), QV_MEMBER(sales, openAccountMenu),
        QV_MEMBER(sales, pickFreeTable), QV_MEMBER(sales, showKitchenStatus), QV_MEMBER(sales, pickKindFilter),
        QV_MEMBER(sales, openOrderCalendar), QV_MEMBER(sales, syncTodayOnline),
        QV_MEMBER(sales, pickDocumentToConvert), QV_MEMBER(sales, pickDocumentsToLoad),
        QV_MEMBER(sales, pickNotesForInvoice), QV_MEMBER(sales, openPendingPayments),
        QV_MEMBER(sales, askSpeedProduct), QV_MEMBER(sales, loadSaleFromOtherDb),
        QV_MEMBER(sales, newBalanceInFavour), QV_MEMBER(sales, consultPrices), QV_MEMBER(sales, openCatalogues),
        QV_MEMBER(sales, editDollarRate), QV_MEMBER(sales, editLineTotal),
        QV_MEMBER(sales, editKitPartQuantity), QV_MEMBER(sales, pickSatProductKey),

        QV_MEMBER(inventory, openSupplierAdmin), QV_MEMBER(inventory, openCatalogueManager),
        QV_MEMBER(inventory, openProductAdmin), QV_MEMBER(inventory, createProduct),
        QV_MEMBER(inventory, servedOnlineSale),

        QV_MEMBER(products, deleteOnlineRecord), QV_MEMBER(products, pickClient),

        QV_MEMBER(documents, creditPayment), QV_MEMBER(documents, downPayment),
        QV_MEMBER(documents, payInstalments), QV_MEMBER(documents, payNotesOfInvoice),
        QV_MEMBER(documents, batchPayments), QV_MEMBER(documents, documentPayments),
        QV_MEMBER(documents, editReturn), QV_MEMBER(documents, creditNote), QV_MEMBER(documents, editLayaway),
        QV_MEMBER(documents, editExpense), QV_MEMBER(documents, deliverLayaway),
        QV_MEMBER(documents, layawayOutput), QV_MEMBER(documents, complements),
        QV_MEMBER(documents, relatedEgress), QV_MEMBER(documents, cloudPayment),

        QV_MEMBER(cloud, openOrderCapture), QV_MEMBER(cloud, openOrderCalendar), QV_MEMBER(cloud, printPurchaseList),
        QV_MEMBER(cloud, printWaitingTicket), QV_MEMBER(cloud, selectDriver), QV_MEMBER(cloud, chargeWaitingRecord),
        QV_MEMBER(cloud, payDocument), QV_MEMBER(cloud, openBrowser),

        QV_MEMBER(accounts, salesDocumentsSelect), QV_MEMBER(accounts, offersRestock),
        QV_MEMBER(accounts, cancelSalesDocument), QV_MEMBER(accounts, askInvoiceFilter),
        QV_MEMBER(accounts, creditPayment),

        QV_MEMBER(cashier, uploadSwitches), QV_MEMBER(cashier, uploadCashMove), QV_MEMBER(cashier, selectDriver),
        QV_MEMBER(cashier, pickDeliveryClient),

        QV_MEMBER(checkout, cloudPush), QV_MEMBER(checkout, askPickup), QV_MEMBER(checkout, workshop),
        QV_MEMBER(checkout, downPayment), QV_MEMBER(checkout, askDriver), QV_MEMBER(checkout, stageRemoteSales),
        QV_MEMBER(checkout, balancesCreditNote),

        QV_MEMBER(invoice, stamp), QV_MEMBER(invoice, afterSave), QV_MEMBER(invoice, askRelatedUuid),
        QV_MEMBER(invoice, preview),

        QV_MEMBER(lines, openPrice), QV_MEMBER(lines, priceLevel), QV_MEMBER(lines, extraPrice),
        QV_MEMBER(lines, pickLot), QV_MEMBER(lines, pickSize), QV_MEMBER(lines, promotion),
        QV_MEMBER(lines, pendingEntry), QV_MEMBER(lines, pickProduct), QV_MEMBER(lines, parts.pickIngredients),
        QV_MEMBER(lines, parts.pickCategoryProducts), QV_MEMBER(lines, parts.fillSlots),
    };
}

// Every member empty that is not on the list, and every listed one that is filled
// after all (the list must not outlive its reason).
void expectFilled(const std::vector<Member> &members)
{
    for (const Member &m : members) {
        const bool excused = leftEmpty().count(m.name) > 0 || notYetInstalled().count(m.name) > 0;
        if (excused)
            EXPECT_FALSE(m.filled) << m.name << " is installed now: take it off the list";
        else
            EXPECT_TRUE(m.filled) << m.name << " is empty after installProgramWiring()";
    }
}

class ProgramWiring : public qvtest::CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
        qv::app::installProgramWiring();
    }
};

} // namespace

TEST_F(ProgramWiring, EveryUnitsUpwardCallIsInstalled)
{
    expectFilled(globalMembers());
}

// The windows that open others through hooks their callers would otherwise set.
TEST_F(ProgramWiring, WindowsOpenTheirWindowsWithoutTheirCallersHelp)
{
    TfrmProductEditorEx lineEditor;
    expectFilled({QV_MEMBER(lineEditor, selectProductQty), QV_MEMBER(lineEditor, pickIngredients),
                  QV_MEMBER(lineEditor, editPartQuantity), QV_MEMBER(lineEditor, pickSatKey)});
}

// Closing a dialog gives the activation back to the window it was opened over,
// with or without a window manager, so that window's keys work again.
TEST_F(ProgramWiring, TheWindowBelowAClosedDialogIsActiveAgain)
{
    QMainWindow w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QDialog d(&w);
    QTimer::singleShot(100, &d, [&d] { d.accept(); });
    d.exec();
    EXPECT_TRUE(QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }, 2000));
}

// A kit part opened from the sale's line editor or the product editor keeps the
// quantity and fraction it was opened with; only "Aplicar" turns the fraction
// into a quantity.
TEST_F(ProgramWiring, TheKitPartWindowKeepsThePartsQuantityUntilApplied)
{
    struct Case {
        double qty;
        int fraction;
        bool apply;
        double qtyAfter;
    };
    const Case cases[] = {{3, 2, false, 3}, {3, 2, true, 0.5}, {2.5, 12, true, 0.08333}, {7, 0, false, 7}};
    TfrmProductEditorEx lineEditor;
    TfrmProductEditor productEditor;
    const std::vector<std::pair<const char *, std::function<bool(double &, int &)>>> callers = {
        {"line editor", lineEditor.editPartQuantity}, {"product editor", productEditor.askKitPart}};
    for (const auto &[caller, open] : callers)
        for (const Case &c : cases) {
            QTimer::singleShot(50, [&c] {
                QWidget *w = QApplication::activeModalWidget();
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(w->objectName(), "frmeditorpartskits");
                if (c.apply)
                    QTest::mouseClick(w->findChild<QPushButton *>("cmdAplicar"), Qt::LeftButton);
                QTest::mouseClick(w->findChild<QPushButton *>("cmdOk"), Qt::LeftButton);
                if (w->isVisible())
                    static_cast<QDialog *>(w)->reject();
            });
            double qty = c.qty;
            int fraction = c.fraction;
            EXPECT_TRUE(open(qty, fraction)) << caller;
            EXPECT_DOUBLE_EQ(qty, c.qtyAfter) << caller << " opened with " << c.qty << " and " << c.fraction;
            EXPECT_EQ(fraction, c.fraction) << caller;
        }
}
