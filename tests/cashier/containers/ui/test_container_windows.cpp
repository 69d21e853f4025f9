// The container windows driven offscreen: a folio found and refunded with its
// upload and receipt, the refusals, and the list by state with its replacement.

#include "../../../sales/ui/sale_dialog_helpers.h"
#include "../containers_fixture.h"

#include "cashier/containers/frm_envases.h"
#include "cashier/seams/CashierSeams.h"
#include "OtherTill.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using namespace qvtest;
namespace cs = qv::cashier;

class ContainerWindows : public ContainersFixture {
protected:
    void TearDown() override
    {
        // A test may install a callback that captures its own local variables by reference.
        // Clearing the seams here keeps such a callback from being called after those variables
        // are gone.
        qv::cashierSeams() = {};
        ContainersFixture::TearDown();
    }
    static void expectFits(QWidget &w)
    {
        // Takes the larger of the current size and the size the contents need, so a window that
        // opens small but cannot show its widgets within 1024 x 768 still fails.
        const QSize s = w.size().expandedTo(w.minimumSizeHint());
        EXPECT_LE(s.width(), 1024) << qPrintable(w.objectName());
        EXPECT_LE(s.height(), 768) << qPrintable(w.objectName());
    }
};

// Walks the refund as a cashier does: type a folio, press Return to list it, press OK to pay. The
// seams stand in for the upload, so the test can see which movement was sent.
TEST_F(ContainerWindows, RefundByFolio)
{
    std::vector<int> uploaded;
    // All the switches are on, so none of them can hold the upload back.
    qv::cashierSeams().uploadSwitches = [] { return qv::cash::UploadSwitches{true, true, true, true}; };
    qv::cashierSeams().uploadCashMove = [&uploaded](int id) {
        uploaded.push_back(id);
        return true;
    };
    TfrmdevEnvase w;
    showActive(&w);
    expectFits(w);
    // Nothing listed yet, then a folio that is not a number, then one that does not exist.
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(messages->last(), QString::fromUtf8(cs::ListaVacia));
    // Text that is not a number gets the same message as an unknown folio, and the window keeps
    // document id 0, which stands for no note listed.
    for (const char *text : {"abc", "999"}) {
        w.edFolio->setText(QString::fromLatin1(text));
        QTest::keyClick(w.edFolio, Qt::Key_Return);
        EXPECT_EQ(messages->last(), QString::fromUtf8(cs::FolioNoEncontrado)) << text;
        EXPECT_EQ(w.documentId(), 0);
    }
    w.edFolio->setText(QStringLiteral("500"));
    QTest::keyClick(w.edFolio, Qt::Key_Return);
    EXPECT_EQ(w.grid->model()->rowCount(), 2);
    EXPECT_EQ(w.documentId(), 1);
    EXPECT_EQ(w.amount(), *qv::Currency::fromString(u"160"));
    EXPECT_TRUE(w.grab().save(outputFolder() + QStringLiteral("/container_refund.png")));
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The table was empty before, so the highest id is the movement just paid. The upload must
    // have been called once, with that id.
    const int movement = mainValue(QStringLiteral("select max(id) from tbl_fondocaja")).toInt();
    EXPECT_GT(movement, 0);
    EXPECT_EQ(uploaded, std::vector<int>{movement});

    // A second refund of the folio finds nothing.
    TfrmdevEnvase again;
    showActive(&again);
    again.edFolio->setText(QStringLiteral("500"));
    QTest::keyClick(again.edFolio, Qt::Key_Return);
    EXPECT_EQ(messages->last(), QString::fromUtf8(cs::FolioNoEncontrado));
}

// Another till refunds the folio while it is listed here: the refund says so
// and pays nothing.
TEST_F(ContainerWindows, FolioRefundedMeanwhileIsNotPaidTwice)
{
    TfrmdevEnvase w;
    showActive(&w);
    QTest::keyClicks(w.edFolio, QStringLiteral("500"));
    QTest::keyClick(w.edFolio, Qt::Key_Return);
    ASSERT_EQ(w.grid->model()->rowCount(), 2);
    // Marks both deposit lines returned while the window still shows them as pending; b_prestamo_p
    // = 1 leaves the plain line out.
    otherTill(QStringLiteral("update documents_parts set b_tarifa_prestamo = 1 where id_doc = 1 and b_prestamo_p = 1"));
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl_fondocaja")), 0);
    EXPECT_DOUBLE_EQ(stock(10), 10);
}

// Six days of age against a five-day loan. The folio is still found and listed with both lines;
// the refusal comes when OK is pressed, and the window is not accepted.
TEST_F(ContainerWindows, OverdueFolioIsNotPaid)
{
    main(QStringLiteral("update documents set doc_date = ? where id = 1"), {QDate::currentDate().addDays(-6)});
    TfrmdevEnvase w;
    showActive(&w);
    w.edFolio->setText(QStringLiteral("500"));
    QTest::keyClick(w.edFolio, Qt::Key_Return);
    ASSERT_EQ(w.grid->model()->rowCount(), 2);
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(messages->last(), QString::fromUtf8(cs::FolioVencido));
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl_fondocaja")), 0);
}

// The list opens on the pending lines; the other states are reached through the combo box and the
// filter button.
TEST_F(ContainerWindows, ListByStateAndReplace)
{
    note(5, 600, 1, QDate::currentDate().addDays(-30));
    depositLine(5, 1, 10, 4, "200", cs::Vencido);
    TfrmlistaEnvases w;
    showActive(&w);
    expectFits(w);
    // Two rows from note 1, with quantities 2 + 1 = 3 and totals 100 + 60. Note 5 is stored as
    // overdue and does not count here.
    EXPECT_EQ(w.grid->model()->rowCount(), 2);
    EXPECT_EQ(w.lbCantidad->text(), QStringLiteral("3"));
    EXPECT_EQ(w.lbTotal->text(), QStringLiteral("$160.00"));
    EXPECT_EQ(w.grid->model()->index(0, 5).data().toString(), QStringLiteral("PENDIENTES PARA DEVOLVER"));
    QTest::mouseClick(w.cmdRepuesto, Qt::LeftButton);
    EXPECT_EQ(messages->last(), cs::replaceRefusal(cs::Pendiente));

    // The state's value is used directly as the combo index, so the entries must stay in the order
    // of the states.
    w.cmTipo->setCurrentIndex(cs::Vencido);
    QTest::mouseClick(w.cmdFiltrar, Qt::LeftButton);
    ASSERT_EQ(w.grid->model()->rowCount(), 1);
    // The answer is queued before the click because the question is asked and answered while the
    // click is being handled. With No the row stays; with Yes it leaves the overdue list and its 4
    // containers are restocked, 10 + 4 = 14.
    messages->answers.push_back(mrNo);
    QTest::mouseClick(w.cmdRepuesto, Qt::LeftButton);
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("¿Está seguro de marcar como repuesto")));
    EXPECT_EQ(w.grid->model()->rowCount(), 1);
    messages->answers.push_back(mrYes);
    QTest::mouseClick(w.cmdRepuesto, Qt::LeftButton);
    EXPECT_EQ(w.grid->model()->rowCount(), 0);
    EXPECT_DOUBLE_EQ(stock(10), 14);

    w.cmTipo->setCurrentIndex(cs::Repuesto);
    QTest::mouseClick(w.cmdFiltrar, Qt::LeftButton);
    ASSERT_EQ(w.grid->model()->rowCount(), 1);
    EXPECT_EQ(w.grid->model()->index(0, 0).data().toInt(), 600);
    // The row is now replaced, so a further attempt gets the refusal for that state.
    QTest::mouseClick(w.cmdRepuesto, Qt::LeftButton);
    EXPECT_EQ(messages->last(), cs::replaceRefusal(cs::Repuesto));
}

} // namespace
