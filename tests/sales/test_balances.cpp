// Balances in favour: the pending list of a client, their application to a
// sale, the split and the scripts of a new and a cancelled balance.

#include "OtherTill.h"
#include "sales/balances/Balances.h"
#include "sales_money.h"
#include "test_working_copy_fixture.h"

#include <QDate>

namespace {

using qv::Currency;
using qvtest::money;
using namespace qv::sales;

class Balances : public qvtest::SaleFixture {
protected:
    // A pending balance of the client; `uuid` makes its document a stamped invoice.
    int addBalance(int client, const char *amount, int kind = 2, int applied = 0, int doc = 0,
                   const QString &uuid = {})
    {
        if (doc != 0) {
            main("insert into documents (id) values (?)", {doc});
            if (!uuid.isEmpty())
                main("insert into electronic_bill (id_doc, uid) values (?, ?)", {doc, uuid});
        }
        main("insert into saldos (id_cliente, fecha, monto, id_tipo, f_aplicate, id_doc_generate, id_user_generate, "
             "b_online) values (?, ?, ?, ?, ?, ?, 7, 1)",
             {client, QDate(2026, 1, 15), QString::fromLatin1(amount), kind, applied, doc});
        return mainValue("select max(id) from saldos").toInt();
    }
    std::vector<SaldoRow> list(int client, bool ticked = true) { return loadSaldos(dmData->dbQXV2(), client, ticked); }
};

// Only pending balances of kinds 1 and 2 of the client are listed, stamped ones marked.
TEST_F(Balances, ListsPendingBalancesOfTheClient)
{
    const int returned = addBalance(5, "200", 1);
    const int stamped = addBalance(5, "100", 2, 0, 40, QStringLiteral("A1B2-C3"));
    addBalance(5, "50", 0);      // money to give back
    addBalance(5, "60", 2, 1);   // applied
    addBalance(5, "70", 2, 2);   // cancelled
    addBalance(6, "80", 2);      // another client
    const std::vector<SaldoRow> rows = list(5);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, returned);
    EXPECT_EQ(rows[0].monto, money("200"));
    EXPECT_EQ(rows[0].fecha, QDate(2026, 1, 15));
    EXPECT_EQ(rows[0].b_timbrado, 0);
    EXPECT_TRUE(canDivide(rows[0]));
    EXPECT_EQ(rows[1].id, stamped);
    EXPECT_EQ(rows[1].uuid, "A1B2-C3");
    EXPECT_EQ(rows[1].b_timbrado, 1);
    EXPECT_EQ(rows[1].id_doc, 40);
    EXPECT_FALSE(canDivide(rows[1]));
    EXPECT_EQ(list(5, false)[0].select_, 0);
}

SaldoRow row(const char *amount, bool ticked, bool stamped = false)
{
    SaldoRow r;
    r.monto = money(amount);
    r.select_ = ticked ? 1 : 0;
    r.b_timbrado = stamped ? 1 : 0;
    r.uuid = stamped ? QStringLiteral("UUID") : QString();
    return r;
}

// Each row: the balances ticked against a sale, and what "Guardar" answers.
TEST(BalanceApplicationRules, AppliesTickedBalancesToTheSale)
{
    const QString mixed = QStringLiteral("No se puede seleccionar saldos timbrados y no timbrados\n\r"
                                         "para un mismo documento de ingreso.");
    const QString none = QStringLiteral("No se ha seleccionado información en lista.");
    const QString tooMuch = QStringLiteral("El total del saldo a favor no puede ser mayor al total de la venta.");
    struct Case {
        const char *name;
        std::vector<SaldoRow> rows;
        const char *total;
        QString refusal;
        const char *totalN, *totalE;
        bool timbrado;
    } cases[] = {
        {"two balances", {row("200", true), row("100", true), row("40", false)}, "500", {}, "300", "200", false},
        {"exactly the sale", {row("200", true), row("50", true)}, "250", {}, "250", "0", false},
        {"above the sale", {row("300", true)}, "250", tooMuch},
        {"stamped with unstamped", {row("100", true, true), row("50", true)}, "500", mixed},
        {"two stamped", {row("100", true, true), row("50", true, true)}, "500", {}, "150", "350", true},
        // an unticked unstamped balance does not stop a stamped application
        {"stamped, unstamped left out", {row("100", true, true), row("50", false)}, "500", {}, "100", "400", true},
        {"nothing ticked", {row("100", false)}, "500", none},
    };
    for (const Case &c : cases) {
        const BalanceApplication a = applyBalances(c.rows, money(c.total));
        EXPECT_EQ(a.message, c.refusal) << c.name;
        EXPECT_EQ(a.accepted, c.refusal.isEmpty()) << c.name;
        if (!a.accepted)
            continue;
        EXPECT_EQ(a.totalN, money(c.totalN)) << c.name;
        EXPECT_EQ(a.totalE, money(c.totalE)) << c.name;
        EXPECT_EQ(a.timbrado, c.timbrado) << c.name;
    }
}

// A split must leave something on both rows: at or above the balance is refused.
TEST(BalanceApplicationRules, SplitNeedsAnAmountBelowTheBalance)
{
    const QString below = QStringLiteral("El monto a dividir debe ser menor al saldo del registro.");
    const QString invalid = QStringLiteral("No se ha capturado un monto valido.");
    struct Case {
        const char *amount;
        QString refusal;
    } cases[] = {{"120", {}}, {"299.9999", {}}, {"300", below}, {"300.01", below}, {"0", invalid}, {"-1", invalid}};
    for (const Case &c : cases)
        EXPECT_EQ(splitRefusal(money("300"), money(c.amount)), c.refusal) << c.amount;
}

// Dividing 300 with 120: two pending rows, 120 dated today and 180; the other columns equal.
TEST_F(Balances, SplitKeepsTheSumAndTheColumns)
{
    const int id = addBalance(5, "300", 1, 0, 41);
    const QDate today = QDate::currentDate();
    ASSERT_TRUE(dmData->executeScript(splitBalanceScript(id, money("120"), today)));
    const std::vector<SaldoRow> rows = list(5);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].monto, money("180"));
    EXPECT_EQ(rows[0].fecha, QDate(2026, 1, 15));
    EXPECT_EQ(rows[1].monto, money("120"));
    EXPECT_EQ(rows[1].fecha, today);
    const QString same = QStringLiteral("select count(distinct id_cliente || '-' || id_doc_generate || '-' || id_tipo "
                                        "|| '-' || id_user_generate || '-' || b_online) from saldos where id_cliente = 5");
    EXPECT_EQ(mainValue(same).toInt(), 1);
}

// "Nuevo" adds a pending captured balance; "Cancelar " takes one off the list with the user and date.
TEST_F(Balances, NewAndCancelledBalances)
{
    const QDate today = QDate::currentDate();
    ASSERT_TRUE(dmData->executeScript(newBalanceScript(9, money("75.5"), today, 3)));
    std::vector<SaldoRow> rows = list(9);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].monto, money("75.5"));
    EXPECT_EQ(mainValue("select id_tipo || '/' || id_user_generate || '/' || id_doc_generate from saldos where id = ?",
                        {rows[0].id}).toString(), "2/3/0");
    ASSERT_TRUE(dmData->executeScript(cancelBalanceScript(rows[0].id, today, 4)));
    EXPECT_TRUE(list(9).empty());
    EXPECT_EQ(mainValue("select f_aplicate || '/' || id_user_change from saldos where id = ?", {rows[0].id}).toString(),
              "2/4");
}

// A split or a cancel acts on the balance as the list showed it: when another
// till has applied, cancelled or split it since, nothing is written and the
// window says so; the other till's change stands and no row goes below zero.
TEST_F(Balances, SplitAndCancelRefusedWhenAnotherTillChangedTheBalance)
{
    struct Case {
        const char *name;
        const char *change; // on the listed balance, by the other till
        const char *monto, *f_aplicate; // the balance after our split of 200 or our cancel
    } cases[] = {
        {"nothing", "", nullptr, nullptr},
        {"split 150 off", "update saldos set monto = monto - 150 where id = ?", "150", "0"},
        {"applied to a sale", "update saldos set f_aplicate = 1 where id = ?", "300", "1"},
        {"cancelled", "update saldos set f_aplicate = 2 where id = ?", "300", "2"},
    };
    const QDate today = QDate::currentDate();
    int client = 20;
    for (const Case &c : cases) {
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cancel ? ", then cancel" : ", then split"));
            ++client;
            addBalance(client, "300", 1);
            const SaldoRow listed = list(client).at(0);
            if (*c.change)
                qvtest::otherTill(QString::fromLatin1(c.change), {listed.id});
            const qv::CheckedSave r = cancel ? cancelBalance(*dmData, listed, today, 4)
                                             : splitBalance(*dmData, listed, money("200"), today);
            const QString after = QStringLiteral("select monto || '/' || f_aplicate from saldos where id = ?");
            if (!c.monto) {
                EXPECT_TRUE(r.saved()) << qPrintable(r.error);
                EXPECT_EQ(mainValue(after, {listed.id}).toString(), cancel ? "300.0000/2" : "100.0000/0");
                continue;
            }
            EXPECT_TRUE(r.changedMeanwhile()) << qPrintable(r.error);
            EXPECT_EQ(mainValue(after, {listed.id}).toString(),
                      QString::fromLatin1(c.monto) + ".0000/" + QString::fromLatin1(c.f_aplicate));
            EXPECT_EQ(mainValue("select count(*) from saldos where id_cliente = ?", {client}).toInt(), 1);
        }
    }
}

} // namespace
