// A counter note in the sales document editor, as the shop's owner makes it from
// the back office: a scanned product, a discount, cash with change, the ticket as
// a PDF and the stock taken.

#include "shop_fixture.h"
#include "core/seams/UiPort.h"

#include "report.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QProcess>

using namespace qvtest::shop;

namespace {

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class CounterSale : public ShopDay {
protected:
    void SetUp() override
    {
        ShopDay::SetUp();
        // The ticket goes to a PDF where a printer would print it.
        qv::uiPort().printReport = [this](const QvReport::Report &r, const QString &, int, QString *) {
            tickets << QDir(qvtest::outputFolder()).filePath(QStringLiteral("nota-mostrador-%1.pdf").arg(tickets.size()));
            return r.printToPdf(tickets.back());
        };
        qv::uiPort().previewReport = qv::uiPort().printReport;
    }
    void TearDown() override
    {
        qv::uiPort().printReport = nullptr;
        qv::uiPort().previewReport = nullptr;
        ShopDay::TearDown();
    }
    QStringList tickets;
};

} // namespace

// Two soaps scanned, 10 % off the note (Ctrl+D), "Finalizar", $50 typed over the
// proposed cash, "Guardar y imprimir" (F7): $36.00 paid, $14.00 change, the ticket
// says so and the stock is two less, also after a restart.
TEST_F(CounterSale, NoteWithDiscountCashAndChange)
{
    openShop();
    addShelfProduct(500, QStringLiteral("JAB"), QStringLiteral("750100"), QStringLiteral("JABON"), 20);
    bool charged = false;
    onModalOver(mainWindow.get(), [&](QWidget *editor) {
        // The code box has the focus when the editor opens (offscreen, a window is
        // made active by hand, as a display would on showing it).
        QApplication::setActiveWindow(editor);
        typeText(QStringLiteral("750100"));
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("750100"));
        pressKey(Qt::Key_Return);
        onModalOver(editor, [](QWidget *percent) {
            QApplication::setActiveWindow(percent);
            typeText(QStringLiteral("10"));
            pressKey(Qt::Key_Return);
        });
        pressKey(Qt::Key_D, Qt::ControlModifier);
        onModalOver(editor, [&](QWidget *pay) {
            QApplication::setActiveWindow(pay);
            typeText(QStringLiteral("50"));
            pressKey(Qt::Key_F7); // "Guardar y imprimir"
            charged = true;
        });
        clickOn(editor, "cmdFinalizar");
        static_cast<QDialog *>(editor)->reject();
    });
    mainWindow->action(QStringLiteral("cmdOperVentas"))->trigger();
    ASSERT_TRUE(charged) << qPrintable(messages->last());
    EXPECT_EQ(qvtest::mainValue("select count(*) from documents").toInt(), 1) << qPrintable(messages->last());
    EXPECT_EQ(qvtest::mainValue("select amount_total from documents").toDouble(), 36.0);
    EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = 500").toDouble(), 8.0);
    EXPECT_EQ(qvtest::mainValue("select recibido from documents_cred_payment").toDouble(), 50.0);
    EXPECT_EQ(qvtest::mainValue("select cambio from documents_cred_payment").toDouble(), 14.0);
    ASSERT_EQ(tickets.size(), 1);
    const QString ticket = pdfText(tickets.front());
    EXPECT_TRUE(ticket.contains(QStringLiteral("JABON"))) << qPrintable(ticket);
    EXPECT_TRUE(ticket.contains(QStringLiteral("36.00"))) << qPrintable(ticket);
    EXPECT_TRUE(ticket.contains(QStringLiteral("14.00"))) << qPrintable(ticket);

    // Closed and started again, the note and the stock are still there.
    mainWindow->close();
    mainWindow.reset();
    qvtest::deleteDataModules();
    startProgram();
    EXPECT_EQ(qvtest::mainValue("select amount_total from documents").toDouble(), 36.0);
    EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = 500").toDouble(), 8.0);
}
