// The ticket a note prints after "Finalizar F6", read back from its PDF: the
// money the sale stored, the discount the screen showed, the shop's address
// without its empty parts and the amount in words with single blanks.

#include "doc_editor_window.h"
#include "sales/checkout/frm_finish.h"

#include <QRegularExpression>

namespace {

using qvtest::find;

class EditorTicket : public qvtest::EditorWindowTest {};

// Answers the quantity dialog of "Desc Ctrl + D" by typing into its box.
void typePercent(const QString &percent)
{
    qvtest::answerNextModal([percent](QWidget *m) {
        QWidget *box = m->focusWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, percent);
        QTest::keyClick(box, Qt::Key_Return);
    });
}

// One line 10 % off, a second line, paid with 50 in cash and 6 on a debit card.
TEST_F(EditorTicket, TicketPrintsWhatTheSaleStored)
{
    taxIncluded(1);
    priced(10, "Taza", 26);
    priced(11, "Cuchara", 2.6);
    main("update cat_company set direccion = 'Hidalgo', no_ext = 0, no_int = 0, colonia = '', cp = '42501' "
         "where id = ?",
         {dmData->FIDCompany});
    capturePrints();
    qv::checkout::installCheckout();
    auto w = open();
    scan(*w, "B10");
    typePercent("10");
    press(*w, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(total(*w), "$23.40");
    scan(*w, "B11");
    EXPECT_EQ(total(*w), "$26.00");

    QString change;
    qvtest::answerNextModal([&change](QWidget *m) {
        QWidget *cash = m->focusWidget();
        ASSERT_NE(cash, nullptr);
        EXPECT_EQ(cash->objectName(), "edEfectivo");
        QTest::keyClicks(cash, "50");
        QTest::keyClick(cash, Qt::Key_Tab);
        QTest::keyClick(m->focusWidget(), Qt::Key_Tab);
        QWidget *debit = m->focusWidget();
        EXPECT_EQ(debit->objectName(), "edTarjetaD");
        QTest::keyClicks(debit, "6");
        change = find<QLabel>(m, "lbPorPagar")->text();
        QTest::keyClick(debit, Qt::Key_F7);
    });
    press(*w, Qt::Key_F6);
    EXPECT_EQ(change, "$30.00");
    ASSERT_EQ(mainValue("select count(*) from documents").toInt(), 1) << qPrintable(messages->last());
    EXPECT_EQ(mainValue("select count(*) from documents_cred_payment").toInt(), 2);
    ASSERT_EQ(printed.size(), 1u);
    const QString ticket = printed[0];
    const auto shows = [&ticket](const QString &pattern) {
        return QRegularExpression(pattern).match(ticket).hasMatch();
    };
    EXPECT_TRUE(shows(QStringLiteral("Pagó con:\\s+\\$50\\.00"))) << qPrintable(ticket);
    EXPECT_TRUE(shows(QStringLiteral("Su cambio:\\s+\\$30\\.00"))) << qPrintable(ticket);
    EXPECT_TRUE(ticket.contains(QStringLiteral("Descuento 10%: -$2.60"))) << qPrintable(ticket);
    EXPECT_TRUE(ticket.contains(QStringLiteral("Hidalgo, C.P. 42501"))) << qPrintable(ticket);
    EXPECT_FALSE(ticket.contains(QStringLiteral("Col. ,"))) << qPrintable(ticket);
    EXPECT_TRUE(ticket.contains(QStringLiteral("(SON VEINTISEIS PESOS 00/100 M.N.)"))) << qPrintable(ticket);
}

} // namespace
