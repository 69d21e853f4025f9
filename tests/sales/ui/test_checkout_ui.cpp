// The finish through the editor's own button, and the serial-number picker as
// a user drives it.

#include "sale_dialog_helpers.h"
#include "../sale_products.h"

#include "sales/checkout/frm_finish.h"
#include "sales/checkout/frm_select_drawer_codes.h"
#include "sales/editor/frm_document_editor.h"
#include "sales/seams/SalesSeams.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace {

using qvtest::find;

class CheckoutWindows : public qvtest::PricedSale {
protected:
    void TearDown() override
    {
        qv::salesSeams().finishDocument = {};
        PricedSale::TearDown();
    }
};

// "Finalizar F6" on a quotation: the document is written from the working
// copy and the editor is empty for the next sale.
TEST_F(CheckoutWindows, FinishButtonSavesAndResets)
{
    priced(10, QStringLiteral("Martillo"), 116);
    qv::checkout::installCheckout();
    TfrmDocEditor w;
    qvtest::showActive(&w);
    auto *box = find<QLineEdit>(&w, "edCodebar");
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("B10"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(localValue(QStringLiteral("select count(*) from parts")).toInt(), 1);
    w.setKind(3);
    QTest::mouseClick(find<QPushButton>(&w, "cmdFinalizar"), Qt::LeftButton);
    EXPECT_EQ(mainValue(QStringLiteral("select id_class from documents")).toInt(), 3);
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from documents_parts")).toInt(), 1);
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts")).toInt(), 0);
    EXPECT_EQ(w.lines()->rowCount(), 0);
    EXPECT_TRUE(find<QPushButton>(&w, "cmdFinalizar")->isEnabled());
}

// The picker lists the product's free serials, refuses a count that does not
// match the units and returns the ticked ones joined in list order.
TEST_F(CheckoutWindows, SerialPicker)
{
    addProduct({60, QStringLiteral("Taladro"), 5});
    for (const char *s : {"T-1", "T-2", "T-3"})
        main(QStringLiteral("insert into products_serials (id_prod, serial, f_used) values (60, ?, 0)"),
             {QString::fromLatin1(s)});
    main(QStringLiteral("update products_serials set f_used = 1 where serial = 'T-2'"));
    TfrmSelectDrawerCodes dlg;
    dlg.FIDProd = 60;
    dlg.fQty = 2;
    dlg.lbName->setText(QStringLiteral("Taladro"));
    qvtest::showActive(&dlg);
    auto *model = dlg.memSeries();
    ASSERT_EQ(model->rowCount(), 2);
    const QRect screen(0, 0, 1024, 768);
    EXPECT_LE(dlg.frameGeometry().width(), screen.width());
    EXPECT_LE(dlg.frameGeometry().height(), screen.height());
    model->setData(model->index(0, 1), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(find<QPushButton>(&dlg, "cmdOk"), Qt::LeftButton);
    EXPECT_EQ(messages->last(), QStringLiteral("No se ha selecionado 2 número(s) de serie."));
    EXPECT_TRUE(dlg.isVisible());
    model->setData(model->index(1, 1), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(find<QPushButton>(&dlg, "cmdOk"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.FCodes, QStringLiteral("T-1|T-3"));
}

} // namespace
