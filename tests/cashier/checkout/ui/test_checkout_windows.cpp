// The payment form and the checkout driven as a cashier would, offscreen: the
// tender keys, Enter, the refusals, the keypad remembered by the terminal, a
// comma-decimal locale, and Save_Documento's paths to a note or to nothing.

#include "../../../sales/ui/sale_dialog_helpers.h"
#include "../cart_fixture.h"

#include "cashier/checkout/frm_formapagocajero.h"
#include "cashier/checkout/ui/CashierCheckout.h"
#include "core/ui/TouchKeyboard.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

using namespace qvtest;
namespace cs = qv::cashier;

class CheckoutWindows : public CartFixture {
protected:
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        CartFixture::TearDown();
    }
    static void expectFits(QWidget &w)
    {
        const QSize s = w.size().expandedTo(w.minimumSizeHint());
        EXPECT_LE(s.width(), 1024) << qPrintable(w.objectName());
        EXPECT_LE(s.height(), 768) << qPrintable(w.objectName());
    }
    static void key(QWidget *w, Qt::Key k) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k); }
    static void typeInto(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    int keypadState() { return localValue(QStringLiteral("select b_tecladocobro from tbl_configkeytouch where id = 1")).toInt(); }
};

// The tender keys fill their fields; a card chosen alone carries the amount
// read-only; Enter pays with the ticket and F6 without it; short payments stay.
TEST_F(CheckoutWindows, PaymentFormKeys)
{
    {
        Tfrmformapagocajero f;
        f.FTotal = money("100");
        showActive(&f);
        auto *cash = find<QLineEdit>(&f, "edEfectivo");
        auto *credit = find<QLineEdit>(&f, "edTarjetaC");
        EXPECT_EQ(cash->text(), QStringLiteral("100.00"));
        EXPECT_EQ(find<QLabel>(&f, "lblTotal")->text(), QStringLiteral("$100.00"));
        key(&f, Qt::Key_F3);
        EXPECT_TRUE(credit->isEnabled());
        EXPECT_TRUE(credit->isReadOnly());
        EXPECT_FALSE(cash->isEnabled());
        EXPECT_EQ(credit->text(), QStringLiteral("100.00"));
        key(&f, Qt::Key_F1);
        typeInto(cash, QStringLiteral("90"));
        EXPECT_EQ(find<QLabel>(&f, "lbPorPagar")->text(), QStringLiteral("-$10.00"));
        key(&f, Qt::Key_Return);
        EXPECT_TRUE(messages->saw(QStringLiteral("No se ha saldado por completo el total de la venta.")));
        EXPECT_TRUE(f.isVisible());
        typeInto(cash, QStringLiteral("500"));
        key(&f, Qt::Key_Return);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.FRecibed, money("500"));
        EXPECT_EQ(f.FEfectivo, money("100"));
        EXPECT_EQ(f.FChange, money("400"));
        EXPECT_TRUE(f.FPrint);
    }
    {
        Tfrmformapagocajero f;
        f.FTotal = money("80");
        showActive(&f);
        key(&f, Qt::Key_F2);
        key(&f, Qt::Key_F6);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.FTarjetaD, money("80"));
        EXPECT_EQ(f.FEfectivo, Currency());
        EXPECT_FALSE(f.FPrint);
    }
    {
        Tfrmformapagocajero f;
        f.FTotal = money("80");
        showActive(&f);
        key(&f, Qt::Key_F8);
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }
}

// "Tec. F9" shows the keypad beside the form and the terminal keeps the choice
// for the next charge; a terminal file that refuses it changes nothing.
TEST_F(CheckoutWindows, KeypadRememberedByTheTerminal)
{
    int narrow = 0;
    {
        Tfrmformapagocajero f;
        f.FTotal = money("10");
        showActive(&f);
        EXPECT_FALSE(f.keypadVisible());
        narrow = f.width();
        QTest::mouseClick(find<QPushButton>(&f, "spnKey"), Qt::LeftButton);
        EXPECT_TRUE(f.keypadVisible());
        EXPECT_EQ(f.width(), narrow + Tfrmformapagocajero::KeypadWidth);
        EXPECT_EQ(find<QPushButton>(&f, "spnKey")->text(), QStringLiteral("Ocultar"));
        EXPECT_EQ(keypadState(), 1);
        expectFits(f);
        EXPECT_TRUE(f.grab().save(outputFolder() + QStringLiteral("/payment_form.png")));
    }
    {
        Tfrmformapagocajero f;
        f.FTotal = money("10");
        showActive(&f);
        EXPECT_TRUE(f.keypadVisible());
        EXPECT_EQ(f.width(), narrow + Tfrmformapagocajero::KeypadWidth);
        QTest::mouseClick(find<QPushButton>(&f, "spnKey"), Qt::LeftButton);
        EXPECT_FALSE(f.keypadVisible());
        EXPECT_EQ(f.width(), narrow);
        EXPECT_EQ(find<QPushButton>(&f, "spnKey")->text(), QStringLiteral("Mostrar"));
        EXPECT_EQ(keypadState(), 0);

        local(QStringLiteral("drop table tbl_configkeytouch"));
        QTest::mouseClick(find<QPushButton>(&f, "spnKey"), Qt::LeftButton);
        EXPECT_FALSE(f.keypadVisible());
        EXPECT_EQ(f.width(), narrow);
        EXPECT_EQ(find<QPushButton>(&f, "spnKey")->text(), QStringLiteral("Mostrar"));
    }
    // Without the row the form opens without the keypad, and the choice adds the row.
    local(QStringLiteral("create table tbl_configkeytouch (id INTEGER PRIMARY KEY, b_tecladocobro INTEGER DEFAULT 0)"));
    Tfrmformapagocajero f;
    showActive(&f);
    EXPECT_FALSE(f.keypadVisible());
    QTest::mouseClick(find<QPushButton>(&f, "spnKey"), Qt::LeftButton);
    EXPECT_EQ(keypadState(), 1);
}

// Where the comma is the decimal separator the keypad's point still types
// cents, and the sale is stored to the cent.
TEST_F(CheckoutWindows, CommaDecimalLocale)
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    local(QStringLiteral("update tbl_configkeytouch set b_tecladocobro = 1 where id = 1"));
    cartLine({1, 10, 1, "86.64", "13.86", "SENCILLO"});
    cs::CashierSale s;
    s.idCliente = 1;
    s.sub = money("86.64");
    s.tax = money("13.86");
    s.total = money("100.50");
    answerNextModal([](QWidget *w) {
        auto *cash = w->findChild<QLineEdit *>(QStringLiteral("edEfectivo"));
        ASSERT_NE(cash, nullptr);
        cash->setFocus();
        cash->selectAll();
        auto *pad = w->findChild<TouchKeyboard *>(QStringLiteral("TouchKeyboard1"));
        ASSERT_NE(pad, nullptr);
        ASSERT_TRUE(pad->isVisible());
        for (const char *k : {"2", "0", "0", ".", "7", "5"}) {
            for (QPushButton *b : pad->findChildren<QPushButton *>())
                if (b->text() == QLatin1String(k)) {
                    b->click();
                    break;
                }
        }
        for (QPushButton *b : pad->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Enter"))
                b->click();
    });
    const int id = cs::saveDocumento(nullptr, s, false, 0);
    ASSERT_GT(id, 0) << qPrintable(messages->last());
    EXPECT_EQ(s.recibido, money("200.75"));
    EXPECT_EQ(s.cambio, money("100.25"));
    EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select amount_total from documents where id = ?"), {id})),
              money("100.50"));
    EXPECT_EQ(Currency::fromVariant(mainValue(QStringLiteral("select recibido from documents_cred_payment where "
                                                             "id_doc = ?"),
                                              {id})),
              money("200.75"));
}

// Save_Documento: a cancelled payment writes nothing; a failing transaction
// shows the runner's error and keeps the cart; a credit sale asks nothing.
TEST_F(CheckoutWindows, SaveDocumentoPaths)
{
    fillCart();
    cs::CashierSale s;
    s.idCliente = 1;
    s.idEspera = 77;
    s.sub = money("480");
    s.tax = money("86.08");
    s.total = money("566.08");

    answerNextModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_F8); });
    EXPECT_EQ(cs::saveDocumento(nullptr, s, false, 0), 0);
    EXPECT_EQ(count(QStringLiteral("documents")), 0);
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts")).toInt(), 5);

    unprepared(QStringLiteral("create exception E_FORZADO 'falla forzada'"));
    unprepared(QStringLiteral("create trigger T_FORZADO for DOCUMENTS_CRED_PAYMENT active before insert position 10 "
                              "as begin exception E_FORZADO; end"));
    answerNextModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_EQ(cs::saveDocumento(nullptr, s, false, 0), 0);
    EXPECT_TRUE(messages->last().contains(QStringLiteral("falla forzada"))) << qPrintable(messages->last());
    EXPECT_EQ(count(QStringLiteral("documents")), 0);
    EXPECT_EQ(count(QStringLiteral("tbl_espera")), 1);
    EXPECT_EQ(localValue(QStringLiteral("select count(*) from parts")).toInt(), 5);
    unprepared(QStringLiteral("drop trigger T_FORZADO"));

    const int id = cs::saveDocumento(nullptr, s, true, 0);
    ASSERT_GT(id, 0) << qPrintable(messages->last());
    EXPECT_EQ(mainValue(QStringLiteral("select id_status from documents where id = ?"), {id}).toInt(), 0);
    EXPECT_EQ(s.totalComparativo, money("240"));
    EXPECT_EQ(count(QStringLiteral("tbl_espera")), 0);

    // Validate_saveDocs tells the cashier why.
    local(QStringLiteral("delete from parts"));
    EXPECT_FALSE(cs::validateSaveDocs(nullptr));
    ASSERT_FALSE(messages->asked.empty());
    EXPECT_EQ(messages->asked.back().msg, QStringLiteral("No se tiene productos en la lista de venta."));
    EXPECT_EQ(messages->asked.back().type, mtError);
}

} // namespace
