// The charge window's account copy: opened under the edit lock, lines removed
// in the working copy, and the write-back in one transaction with its numbering,
// kit rows, tax rows, kitchen rounds and the kitchen ticket of cancelled lines.

#include "test_working_copy_fixture.h"
#include "kitchen_pdf.h"

#include "cashier/accounts/AccountCharge.h"
#include "core/seams/UiPort.h"
#include "report.h"

#include <QDir>

namespace acc = qv::accounts;

namespace {

using qvtest::pdfText;

// Stores account 40 with three lines numbered with gaps, so renumbering is visible, and redirects
// printing to PDF files that the tests can read back.
class AccountCharge : public qvtest::SaleFixture {
protected:
    static constexpr int Id = 40;

    void SetUp() override
    {
        SaleFixture::SetUp();
        main("insert into cat_print_area (id, name, print_name) values (1, 'Cocina', 'cocina')");
        main("insert into cat_cats (id, name, b_impresora, id_print_area) values (1, 'Platillos', 1, 1)");
        addProduct({10, "Tacos", 100, 0, 0, {}, 1});
        addProduct({11, "Sopa", 100, 0, 0, {}, 1});
        addProduct({12, "Agua", 100, 0, 0, {}, 1});
        main("insert into tbl_espera (id, name, tipo_oper, id_mesa) values (?, 'MESA 1', 1, 3)", {Id});
        // Lines 2, 5 and 9 from two rounds; line 5 is a kit with a noted part, line 9 has a tax row.
        storedLine(2, 10, "Tacos", 2, 1, QTime(13, 0, 5));
        storedLine(5, 11, "Sopa", 1, 1, QTime(13, 0, 5));
        storedLine(9, 12, "Agua", 3, 2, QTime(13, 45, 10));
        main("insert into tbl_espera_items_kit (id_espera, seq, qty, desc_, id_producto, ntipo, no_comanda, notas_) "
             "values (?, 5, 1, 'Crema', 0, 1, 1, 'sin crema')",
             {Id});
        main("insert into tbl_espera_items_imp (id_master, id_parts, importe, tasaocuota, tipofactor, impuesto, base, "
             "order_) values (9, ?, 4.8, '0.160000', 'Tasa', '002', 30, 1)",
             {Id});
        // Writes each report to its own numbered PDF in the test's folder. The path is recorded
        // before printing, so prints counts attempts, not successes.
        qv::uiPort().printReport = [this](const QvReport::Report &r, const QString &, int, QString *) {
            const QString path = QDir(folder->path()).filePath(QStringLiteral("cancelados-%1.pdf").arg(prints.size()));
            prints << path;
            return r.printToPdf(path);
        };
        // Preview takes the same route, so a ticket sent there would be caught as well.
        qv::uiPort().previewReport = qv::uiPort().printReport;
    }
    void TearDown() override
    {
        // Both callbacks capture this fixture and must not outlive it. The edit lock is released
        // here too, so a test that stops before closing the account does not leave it held.
        qv::uiPort().printReport = nullptr;
        qv::uiPort().previewReport = nullptr;
        dmDatalocal->liberar_edicion(Id);
        SaleFixture::TearDown();
    }
    // Amounts follow from a net unit price of 10 plus 1.6 tax: quantity 2 gives a total of 23.2
    // and a net amount of 20. The tax column holds the unit's tax, not the line's.
    void storedLine(int seq, int product, const char *desc, double qty, int round, const QTime &time)
    {
        main("insert into tbl_espera_items (id_espera, seq, id_prod, qty, desc_short, price, tax, total, precio_real, "
             "unitario_neto, importe_neto, tasa_cuota_iva, no_comanda, date_comanda, time_comanda) "
             "values (?, ?, ?, ?, ?, 10, 1.6, ?, 11.6, 10, ?, '0.160000', ?, ?, ?)",
             {Id, seq, product, qty, QString::fromLatin1(desc), 11.6 * qty, 10 * qty, round, QDate(2026, 12, 16), time});
    }
    // One text per line in number order, such as "5 Sopa r1 13:00:05", so a single comparison
    // covers number, product, round and time. The date is not included and is checked apart.
    QStringList storedLines()
    {
        QStringList out;
        QSqlQuery q = dmData->mainQuery();
        q.prepare("select seq, desc_short, no_comanda, time_comanda from tbl_espera_items where id_espera = ? "
                  "order by seq");
        q.addBindValue(Id);
        EXPECT_TRUE(q.exec());
        while (q.next())
            out << QStringLiteral("%1 %2 r%3 %4")
                       .arg(q.value(0).toInt())
                       .arg(qv::dbText(q.value(1)))
                       .arg(q.value(2).toInt())
                       .arg(q.value(3).toTime().toString(QStringLiteral("hh:mm:ss")));
        return out;
    }
    // Binds the account id as the sole parameter, so the query must contain exactly one
    // placeholder.
    int count(const QString &sql) { return mainValue(sql, {Id}).toInt(); }
    QStringList prints;
};

// Removing line 2 and writing back: the cancelled line goes to the kitchen
// marked "CANCELAR -> " once the account is stored; the rest is numbered 1, 2
// with its kit part (notes and round) and tax row under the new numbers, and
// every line keeps its round, date and time.
TEST_F(AccountCharge, WriteBackRenumbersAndKeepsKitPartsAndRounds)
{
    setConfig("B_PRINT_CANCELADOS_R", 1);
    ASSERT_EQ(acc::openAccountCopy(Id), acc::Opening::Opened);
    // Opening flags the stored account as being edited and copies its three lines into the local
    // parts table; removals work on that copy.
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {Id}).toInt(), 1);
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 3);
    // The argument is the line's number, not its position; the detail returned describes the line
    // for the audit text.
    const acc::RemovedLine removed = acc::removeWorkingLine(2);
    ASSERT_TRUE(removed.removed);
    EXPECT_EQ(removed.detail, "Cantidad : 2  Producto : Tacos");
    EXPECT_EQ(acc::removalReason(removed.detail, "MESA 1", "Error"),
              "Se eliminó Cantidad : 2  Producto : Tacos de la cuenta MESA 1\n\rError");

    // The removed numbers are passed along because the working copy no longer has those lines.
    // They are the numbers the account had when it was opened, before renumbering.
    const acc::SaveChanges s = acc::saveAccountChanges(Id, "MESA 1", {2}, acc::Charge);
    ASSERT_TRUE(s.ok) << qPrintable(s.error);
    EXPECT_EQ(storedLines(), QStringList({"1 Sopa r1 13:00:05", "2 Agua r2 13:45:10"}));
    EXPECT_EQ(mainValue("select date_comanda from tbl_espera_items where id_espera = ? and seq = 2", {Id}).toDate(),
              QDate(2026, 12, 16));
    EXPECT_EQ(count("select count(*) from tbl_espera_items_kit where id_espera = ? and seq = 1 and notas_ = 'sin crema' "
                    "and no_comanda = 1"),
              1);
    // Together with the check above, a total of one shows that the kit part was moved to number 1
    // and not left behind under 5 as well.
    EXPECT_EQ(count("select count(*) from tbl_espera_items_kit where id_espera = ?"), 1);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_imp where id_parts = ? and id_master = 2 and importe = 4.8"),
              1);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_imp where id_parts = ?"), 1);
    EXPECT_EQ(count("select count(*) from bitacora where id_espera = ? and use_tipo = 5"), 1);
    // A successful save empties the working copy, so the account has to be opened again before
    // more changes.
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 0);
    ASSERT_EQ(prints.size(), 1);
    const QString ticket = pdfText(prints[0]);
    EXPECT_TRUE(ticket.contains("CANCELAR -> Tacos")) << qPrintable(ticket);
    EXPECT_FALSE(ticket.contains("Sopa"));

    // An order delivered from the waiting list prints no cancellation.
    prints.clear();
    acc::closeAccountCopy(Id);
    ASSERT_EQ(acc::openAccountCopy(Id), acc::Opening::Opened);
    ASSERT_TRUE(acc::removeWorkingLine(1).removed);
    // The print setting is still on, so it is the DeliverOrder caller that keeps the ticket from
    // printing.
    ASSERT_TRUE(acc::saveAccountChanges(Id, "MESA 1", {1}, acc::DeliverOrder).ok);
    EXPECT_TRUE(prints.isEmpty());
    EXPECT_EQ(storedLines(), QStringList({"1 Agua r2 13:45:10"}));
    acc::closeAccountCopy(Id);
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {Id}).toInt(), 0);
}

// A trigger failing the write-back's last insert: the stored account keeps its
// lines, descriptions (no cancellation mark), kit and tax rows; the working
// copy stays for another try, and nothing is printed or audited.
TEST_F(AccountCharge, FailedWriteBackLeavesTheAccountAsItWas)
{
    setConfig("B_PRINT_CANCELADOS_R", 1);
    const QStringList before = storedLines();
    unprepared("create exception E_FORZADO 'falla forzada'");
    unprepared("create trigger T_FORZADO for TBL_ESPERA_ITEMS_KIT active before insert as begin "
               "exception E_FORZADO; end");
    ASSERT_EQ(acc::openAccountCopy(Id), acc::Opening::Opened);
    ASSERT_TRUE(acc::removeWorkingLine(2).removed);
    const acc::SaveChanges s = acc::saveAccountChanges(Id, "MESA 1", {2}, acc::Charge);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.error.contains("falla forzada")) << qPrintable(s.error);
    EXPECT_EQ(storedLines(), before);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_kit where id_espera = ? and seq = 5"), 1);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_imp where id_parts = ? and id_master = 9"), 1);
    EXPECT_EQ(count("select count(*) from bitacora where id_espera = ? and use_tipo = 5"), 0);
    // Three lines minus the removed one: the removal survives in the working copy although the
    // save failed.
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 2);
    EXPECT_TRUE(prints.isEmpty());

    unprepared("drop trigger T_FORZADO");
    // The retry neither reopens the account nor removes the line again; it uses the working copy
    // as the failure left it.
    ASSERT_TRUE(acc::saveAccountChanges(Id, "MESA 1", {2}, acc::Charge).ok);
    EXPECT_EQ(storedLines(), QStringList({"1 Sopa r1 13:00:05", "2 Agua r2 13:45:10"}));
}

// Which buttons each caller gets; the stock switch only for an order delivery.
TEST(ChargeControls, ByCaller)
{
    // The tag and mayEdit are the inputs, the rest what is expected. The column value is checked
    // against both the button column and the client bar, which go together.
    struct Case {
        int tag;
        bool mayEdit;
        bool column, edit, del, save, charge, cancel, stock;
    };
    // The two Charge rows differ in mayEdit and so in price editing alone. The permission does not
    // decide everything: ViewProducts gets no editing with it, and EditPrices gets it without.
    const Case cases[] = {
        {acc::Charge, false, true, false, true, true, true, true, false},
        {acc::Charge, true, true, true, true, true, true, true, false},
        {acc::ViewProducts, true, false, false, false, false, false, false, false},
        {acc::CancelProducts, true, true, false, true, true, false, false, false},
        {acc::EditPrices, false, true, true, false, true, false, false, false},
        {acc::DeliverOrder, true, true, true, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        const acc::ChargeControls k = acc::chargeControls(c.tag, c.mayEdit);
        EXPECT_EQ(k.buttonColumn, c.column);
        EXPECT_EQ(k.clientBar, c.column);
        EXPECT_EQ(k.editPrice, c.edit);
        EXPECT_EQ(k.deleteLine, c.del);
        EXPECT_EQ(k.saveChanges, c.save);
        EXPECT_EQ(k.charge, c.charge);
        EXPECT_EQ(k.cancel, c.cancel);
        EXPECT_EQ(k.stockSwitch, c.stock);
    }
    // Delivering an order starts with the client passed in, here 7; charging starts with 0.
    EXPECT_EQ(acc::startingClient(acc::DeliverOrder, 7), 7);
    EXPECT_EQ(acc::startingClient(acc::Charge, 7), 0);
}

} // namespace
