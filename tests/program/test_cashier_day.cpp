// A cashier's day at "Módulo cajero": the float put in and cash taken out at
// "Fondo de caja", a sale paid part by debit card and part in cash, a sale in
// cash with change, and the cash cut printed from the till, whose figures are
// the day's documents, payments and cash movements to the cent.

#include "shop_fixture.h"

#include "core/money/Currency.h"

#include <QRegularExpression>

using namespace qvtest::shop;
using qv::Currency;

namespace {

class CashierDay : public ShopDay {
protected:
    // The row of the cut's summary that starts with the tender's name, its blanks made single.
    static QString cutRow(const QString &cut, const QString &tender)
    {
        for (QString line : cut.split(QLatin1Char('\n'))) {
            line = line.simplified();
            if (line.startsWith(tender + QLatin1Char(' ')))
                return line;
        }
        return {};
    }
};

QString figure(Currency c) { return c.toString(2); }

} // namespace

// Float 500 in and 120 out; sale 1: two coffees and a biscuit pack, 133.50, paid 100
// by debit card (F2) and 50 in cash, 16.50 change; sale 2: a biscuit pack, 17.50,
// 20 in cash. The cut (the till's "CORTE DE CAJA") shows per tender the movements,
// the sales and the result, each equal to what the documents and payments hold.
TEST_F(CashierDay, MixedTendersCashMovesAndTheCut)
{
    layOutAsInstalled();
    openShop();
    printToPdf(QStringLiteral("caja"));
    for (const auto &[id, barcode, name, price] :
         {std::tuple{600, "750200", "CAFE MOLIDO", 58.0}, std::tuple{601, "750201", "GALLETAS", 17.5}}) {
        addShelfProduct(id, QStringLiteral("P%1").arg(id), QString::fromLatin1(barcode), QString::fromLatin1(name), price,
                        20);
    }

    // The cashier's module is one of the shop's optional modules.
    EXPECT_FALSE(mainWindow->elementShown(QStringLiteral("cmdCajero")));
    clickTab(mainWindow.get(), QStringLiteral("Configuraciones"));
    inWindowOver(mainWindow.get(), [](QWidget *settings) {
        clickTab(settings, QStringLiteral("Módulos y operaciones"));
        clickOn(settings, "chModPTV");
        clickOn(settings, "cmdGuardar");
    });
    press("cmdConfigG");
    clickTab(mainWindow.get(), QStringLiteral("Operaciones"));
    ASSERT_TRUE(mainWindow->elementShown(QStringLiteral("cmdCajero"))) << qPrintable(messages->last());

    recordCashMove(true, QStringLiteral("500"), QStringLiteral("Fondo"));
    recordCashMove(false, QStringLiteral("120"), QStringLiteral("Hielo"));
    ASSERT_EQ(qvtest::mainValue("select count(*) from tbl_fondocaja").toInt(), 2) << qPrintable(messages->last());
    const int receipts = printed.size();
    EXPECT_EQ(receipts, 2); // one receipt per movement

    QString cut;
    inWindowOver(mainWindow.get(), [&](QWidget *till) {
        for (const char *code : {"750200", "750200", "750201"}) {
            typeText(QString::fromLatin1(code));
            pressKey(Qt::Key_Return);
        }
        inWindowOver(till, [](QWidget *pay) {
            clickOn(pay, "chMixto");
            pressKey(Qt::Key_F2); // debit card
            typeText(QStringLiteral("100"));
            auto *cash = pay->findChild<QLineEdit *>(QStringLiteral("edEfectivo"));
            QTest::mouseClick(cash, Qt::LeftButton, {}, cash->rect().center());
            typeText(QStringLiteral("50"));
            pressKey(Qt::Key_Return);
        });
        pressKey(Qt::Key_F6);
        backTo(till);

        typeText(QStringLiteral("750201"));
        pressKey(Qt::Key_Return);
        inWindowOver(till, [](QWidget *) {
            typeText(QStringLiteral("20")); // over the proposed cash
            pressKey(Qt::Key_Return);
        });
        pressKey(Qt::Key_F6);
        backTo(till);

        inWindowOver(till, [](QWidget *filter) { clickOn(filter, "cmdOk"); }); // today, this user
        clickOn(till, "SpeedButton7");
        backTo(till);
        if (!printed.isEmpty())
            cut = reportText(printed.back());
        pressKey(Qt::Key_F9);
    });
    press("cmdCajero");

    // The day's documents and payments.
    ASSERT_EQ(qvtest::mainValue("select count(*) from documents").toInt(), 2) << qPrintable(messages->last());
    EXPECT_EQ(mainMoney("select sum(amount_total) from documents"), *Currency::fromString(u"151.00"));
    EXPECT_EQ(mainMoney("select monto from documents_cred_payment where id_formapago = 2"), Currency::fromUnits(100));
    EXPECT_EQ(mainMoney("select sum(monto) from documents_cred_payment where id_formapago = 0"), *Currency::fromString(u"51.00"));
    EXPECT_EQ(mainMoney("select sum(cambio) from documents_cred_payment where id_formapago = 0"), *Currency::fromString(u"19.00"));
    EXPECT_EQ(qvtest::mainValue("select inv_qty from products where id = 601").toDouble(), 18.0);
    ASSERT_EQ(printed.size(), receipts + 3) << "two tickets and the cut";

    // The cut, tender by tender, against those rows.
    const Currency in = mainMoney("select sum(amount) from tbl_fondocaja where b_tipo = 0");
    const Currency out = mainMoney("select sum(amount) from tbl_fondocaja where b_tipo = 1");
    const Currency cash = mainMoney("select sum(monto) from documents_cred_payment where id_formapago = 0 and status = 1");
    const Currency card = mainMoney("select sum(monto) from documents_cred_payment where id_formapago = 2 and status = 1");
    EXPECT_EQ(cash + card, mainMoney("select sum(amount_total) from documents"));
    const Currency zero;
    const QStringList cashRow{figure(in), figure(out), figure(cash), figure(zero), figure(zero), figure(zero),
                              figure(zero), figure(zero), figure(cash + in - out), figure(cash + in - out)};
    const QStringList cardRow{figure(zero), figure(zero), figure(card), figure(zero), figure(zero), figure(zero),
                              figure(zero), figure(zero), figure(card), figure(card)};
    EXPECT_EQ(cutRow(cut, QStringLiteral("EFECTIVO")), QStringLiteral("EFECTIVO ") + cashRow.join(QLatin1Char(' ')))
        << qPrintable(cut);
    EXPECT_EQ(cutRow(cut, QStringLiteral("TARJETA DE DÉBITO")),
              QStringLiteral("TARJETA DE DÉBITO ") + cardRow.join(QLatin1Char(' ')))
        << qPrintable(cut);
    EXPECT_EQ(cutRow(cut, QStringLiteral("Totales")),
              QStringLiteral("Totales %1 %2 %3 0.00 0.00 0.00 0.00 0.00 %4 %4")
                  .arg(figure(in), figure(out), figure(cash + card), figure(cash + card + in - out)))
        << qPrintable(cut);
    EXPECT_TRUE(cut.contains(QStringLiteral("Ingreso de los pagos: $%1").arg(figure(cash + card)))) << qPrintable(cut);
    EXPECT_EQ(figure(cash + in - out), QStringLiteral("431.00"));
    // The taxes of the lines sold (16 % included in the prices).
    const Currency taxes = mainMoney("select sum(qty * tax) from documents_parts");
    EXPECT_TRUE(cut.contains(QStringLiteral("Impuestos: $%1").arg(figure(taxes)))) << qPrintable(cut);
    EXPECT_EQ(figure(taxes), QStringLiteral("20.83"));
}
