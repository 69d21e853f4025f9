// The balances-in-favour window in apply and browse mode: ticked balances paying
// a sale, stamped and unstamped kept apart, the split, and the shortcuts of each mode.

#include "../../core/ui/test_frm_helpers.h"
#include "../sales_money.h"
#include "test_working_copy_fixture.h"
#include "sales/balances/frm_Editorsaldos.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using qv::Currency;
using qvtest::money;
using qvtest::child;

namespace {

class BalancesDialog : public qvtest::SaleFixture {
protected:
    int addBalance(const char *amount, const QString &uuid = {})
    {
        int doc = 0;
        if (!uuid.isEmpty()) {
            doc = 100 + qvtest::mainInt("select count(*) from documents");
            qvtest::execMain("insert into documents (id) values (?)", {doc});
            qvtest::execMain("insert into electronic_bill (id_doc, uid) values (?, ?)", {doc, uuid});
        }
        qvtest::execMain("insert into saldos (id_cliente, fecha, monto, id_tipo, f_aplicate, id_doc_generate) "
                         "values (5, ?, ?, 1, 0, ?)",
                         {QDate(2026, 1, 15), QString::fromLatin1(amount), doc});
        return qvtest::mainInt("select max(id) from saldos");
    }

    std::unique_ptr<TfrmEditorsaldos> open(int tag, const char *total, int ticked)
    {
        auto w = std::make_unique<TfrmEditorsaldos>();
        w->Tag = tag;
        w->FIDCliente = 5;
        w->FTotal = money(total);
        w->FBDefault = ticked;
        w->FstrCliente = QStringLiteral("CLIENTE CINCO");
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    static QTableView *grid(TfrmEditorsaldos &w) { return child<QTableView>(&w, "gridVenta"); }
    static void tick(TfrmEditorsaldos &w, int row, bool on)
    {
        QAbstractItemModel *m = grid(w)->model();
        m->setData(m->index(row, 3), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    static int pending() { return qvtest::mainInt("select count(*) from saldos where f_aplicate = 0"); }
};

// Sale 500 with balances of 200 and 100, both ticked: 300 applied, 200 left to charge (F6).
TEST_F(BalancesDialog, TwoBalancesPayPartOfTheSale)
{
    addBalance("200");
    addBalance("100");
    auto w = open(0, "500", 1);
    EXPECT_EQ(child<QWidget>(w.get(), "pnPrecio")->property("text").toString(), "Total de la compra : $500.00");
    EXPECT_FALSE(child<QWidget>(w.get(), "pnOptions")->isVisibleTo(w.get()));
    QTest::keyClick(grid(*w), Qt::Key_F6);
    ASSERT_EQ(w->result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(w->FTotalN, money("300"));
    EXPECT_EQ(w->FTotalE, money("200"));
    EXPECT_FALSE(w->FBTimbrado);
    ASSERT_EQ(w->tmpSaldos().size(), 2u);
    for (const auto &r : w->tmpSaldos())
        EXPECT_EQ(r.select_, 1);
}

// A stamped and an unstamped balance are refused together; the stamped one alone is applied.
TEST_F(BalancesDialog, StampedAndUnstampedAreKeptApart)
{
    addBalance("100", QStringLiteral("0F1E2D3C-AAAA"));
    addBalance("50");
    auto w = open(0, "500", 1);
    child(w.get(), "cmdOk")->click();
    EXPECT_TRUE(messages->saw("No se puede seleccionar saldos timbrados y no timbrados\n\r"
                              "para un mismo documento de ingreso."));
    EXPECT_TRUE(w->isVisible());
    tick(*w, 1, false);
    child(w.get(), "cmdOk")->click();
    ASSERT_EQ(w->result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_TRUE(w->FBTimbrado);
    EXPECT_EQ(w->FTotalN, money("100"));
    EXPECT_EQ(w->FTotalE, money("400"));
}

// "Dividir registro" refuses the whole balance or more, splits below it, and is hidden on a stamped balance.
TEST_F(BalancesDialog, SplitRefusedAtOrAboveTheBalance)
{
    const int id = addBalance("300");
    addBalance("80", QStringLiteral("STAMPED-UUID"));
    auto w = open(0, "120", 0);
    auto *divide = child(w.get(), "cmdDivide");
    grid(*w)->setCurrentIndex(grid(*w)->model()->index(1, 0));
    EXPECT_FALSE(divide->isVisibleTo(w.get()));
    grid(*w)->setCurrentIndex(grid(*w)->model()->index(0, 0));
    ASSERT_TRUE(divide->isVisibleTo(w.get()));
    for (const char *typed : {"300", "300.5"}) {
        qvtest::onNextModal([typed](QWidget *dlg) {
            child<QLineEdit>(dlg, "edValor")->setText(QString::fromLatin1(typed));
            child(dlg, "cmdOk")->click();
        });
        w->activateWindow();  // back from the nested dialog
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(grid(*w), Qt::Key_F4);
        EXPECT_EQ(messages->last(), "El monto a dividir debe ser menor al saldo del registro.") << typed;
        EXPECT_EQ(pending(), 2) << typed;
    }
    qvtest::onNextModal([](QWidget *dlg) {
        EXPECT_EQ(child<QLineEdit>(dlg, "edValor")->text(), "120.00");  // pre-set to the sale
        child(dlg, "cmdOk")->click();
    });
    divide->click();
    EXPECT_EQ(pending(), 3);
    EXPECT_EQ(qvtest::mainValue("select monto from saldos where id = ?", {id}).toDouble(), 180.0);
    EXPECT_EQ(w->tmpSaldos().size(), 3u);
}

// Each shortcut acts only in its mode: F5 cancels nothing while applying, and in
// browse mode it asks before cancelling; F6 saves nothing while browsing.
TEST_F(BalancesDialog, ShortcutsActOnlyThroughVisibleButtons)
{
    addBalance("200");
    {
        auto w = open(0, "500", 1);
        QTest::keyClick(grid(*w), Qt::Key_F5);
        EXPECT_TRUE(messages->asked.empty());
        EXPECT_EQ(pending(), 1);
    }
    auto w = open(1, "0", 0);
    EXPECT_EQ(child<QWidget>(w.get(), "pnPrecio")->property("text").toString(), "CLIENTE CINCO");
    QTest::keyClick(grid(*w), Qt::Key_F6);
    QTest::keyClick(grid(*w), Qt::Key_F4);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(messages->asked.empty());
    messages->answers.push_back(mrNo);
    QTest::keyClick(grid(*w), Qt::Key_F5);
    ASSERT_EQ(messages->asked.size(), 1u);
    EXPECT_EQ(messages->asked.back().type, mtConfirmation);
    EXPECT_EQ(pending(), 1);
    QTest::keyClick(grid(*w), Qt::Key_F5);  // answered yes
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(qvtest::mainInt("select f_aplicate from saldos"), 2);
    EXPECT_EQ(w->tmpSaldos().size(), 0u);
}

// "Nuevo" in browse mode captures a pending balance of the client.
TEST_F(BalancesDialog, NewBalanceIsListed)
{
    auto w = open(1, "0", 0);
    qvtest::onNextModal([](QWidget *dlg) {
        child(dlg, "cmdOk")->click();  // 0 is refused
        child<QLineEdit>(dlg, "edValor")->setText("45.25");
        child(dlg, "cmdOk")->click();
    });
    child(w.get(), "cmdNew")->click();
    EXPECT_TRUE(messages->saw("No se ha capturado un monto valido."));
    ASSERT_EQ(w->tmpSaldos().size(), 1u);
    EXPECT_EQ(w->tmpSaldos()[0].monto, money("45.25"));
    EXPECT_EQ(w->tmpSaldos()[0].fecha, QDate::currentDate());
}

} // namespace

namespace {

// "Usar" as a cashier works it: the list has the keys when the window opens, so
// Space ticks the focused balance (and does not press "Cerra"); a click on the
// date of another row and Space tick that one; a click anywhere in a "Usar"
// cell, not only on its small box, ticks or unticks it. F6 applies what shows ticked.
TEST_F(BalancesDialog, OneClickOrOneSpaceTicksABalance)
{
    addBalance("200");
    addBalance("100");
    addBalance("40");
    auto w = open(0, "500", 0);
    QTableView *g = grid(*w);
    const auto ticked = [g](int row) {
        return g->model()->index(row, 3).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    const auto cell = [g](int row, int column) { return g->visualRect(g->model()->index(row, column)).center(); };
    QWidget *focus = QApplication::focusWidget();
    ASSERT_EQ(focus, g) << (focus ? focus->objectName().toStdString() : "nothing has the focus");
    QTest::keyClick(focus, Qt::Key_Space);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(ticked(0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell(1, 0));
    EXPECT_FALSE(ticked(1)) << "a click on the date only focuses the row";
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_TRUE(ticked(1));
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_FALSE(ticked(1)) << "a second Space unticks it";
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell(2, 3));
    EXPECT_TRUE(ticked(2));
    EXPECT_EQ(g->currentIndex().row(), 2) << "the clicked balance has the focus";
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell(0, 3));
    EXPECT_FALSE(ticked(0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell(1, 3));
    EXPECT_TRUE(ticked(1));
    QTest::keyClick(g, Qt::Key_F6);
    ASSERT_EQ(w->result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(w->FTotalN, money("140"));
    EXPECT_EQ(w->FTotalE, money("360"));
}

} // namespace
