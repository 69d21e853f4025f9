// The entry and output histories, the movement report and the pick-up list
// driven as a user would, each left as a screenshot for a reader.

#include "../../sales/ui/sale_dialog_helpers.h"
#include "../inventory_fixture.h"
#include "core/seams/UiPort.h"
#include "inventory/history/frm_in_hist.h"
#include "inventory/history/frm_out_hist.h"
#include "inventory/kardex/frm_view_io_hist.h"
#include "inventory/rentals/frm_Flotante.h"
#include "inventory/supplierpay/frm_pagosaproveedor.h"

#include "report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QTest>

namespace {

// Fixture for the history windows. It stores the product, employee and suppliers that the tests
// refer to by id, and turns previews into a PDF whose path is left in previewed. Tests add their
// own movements with SQL, open a window, and check what it shows and what it writes back.
class HistoryWindows : public qvtest::EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        dmData->SetLoginData(1, 1);
        dmData->FIdUser = 1;
        dmData->FB_TALO_VEX = true;
        dmData->FViewDataCosto = true;
        // Product 40 starts with 10 in stock, which PickupList uses to check that 2 returned units
        // make 12.
        product(40, 10, "50");
        main(QStringLiteral("insert into cat_employees (id, name) values (5, 'LUPITA')"));
        main(QStringLiteral("insert into cat_provs (id, name, rfc) values (7, 'Aceros del Norte', 'ANO010101AAA')"));
        main(QStringLiteral("insert into cat_provs (id, name, rfc) values (9, 'Pinturas Sur', 'PSU010101AAA')"));
        // The file name is fixed, so a second preview in the same test would replace the first.
        qv::uiPort().previewReport = [this](const QvReport::Report &r, const QString &, int, QString *) {
            previewed = QDir(qvtest::outputFolder()).filePath(QStringLiteral("historial.pdf"));
            return r.printToPdf(previewed);
        };
    }
    void TearDown() override
    {
        qv::uiPort().previewReport = nullptr;
        // OutputHistory installs a lambda that refers to one of its local variables. It must not
        // stay in place once the test has ended, so it is cleared here for every test.
        qv::uiPort().fileName = nullptr;
        EntryFixture::TearDown();
    }
    // Stores an entry without going through the editor. The paid amount is derived as total minus
    // balance, which keeps the three figures consistent: a total of 250 with balance 0 is stored
    // as 250 paid. Callers pass state 2 with a balance owed and state 1 with none, and the bill
    // number is built from the id, as in F-50.
    void entry(int id, int supplier, int state, const char *total, const char *balance)
    {
        main(QStringLiteral("insert into depot_in (id, id_prov, id_type, bill_no, date_movement, date_create, id_user, "
                            "amount_total, amount_pagado, amount_saldo, id_estatus, date_limitepago) "
                            "values (?, ?, 1, ?, current_date, current_date, 5, ?, ?, ?, ?, '2027-01-15')"),
             {id, supplier, QStringLiteral("F-%1").arg(id), money(total).toSql(),
              (money(total) - money(balance)).toSql(), money(balance).toSql(), state});
    }
    // Also checks that the window fits 1024 x 768, so it is called once the window is shown and
    // has its final size.
    void screenshot(QWidget &w, const char *name)
    {
        EXPECT_LE(w.width(), 1024);
        EXPECT_LE(w.height(), 768);
        w.grab().save(QDir(qvtest::outputFolder()).filePath(QString::fromLatin1(name)));
    }
    QString previewed;
};

// Entries with their lines beneath, the pay button only for a pending one,
// a payment made through it, and the supplier filter.
TEST_F(HistoryWindows, EntryHistory)
{
    entry(50, 7, 2, "1000", "1000");
    entry(51, 9, 1, "250", "0");
    // Entry 50 has its line described, while entry 51 has an empty description, which makes the
    // window fall back to the product's own name.
    main(QStringLiteral("insert into depot_in_items (id_in, id_product, qty, price, price_orig, qty_pendiente_in, "
                        "b_recibido, desc_) values (50, 40, 10, 100, 100, 4, 0, 'VARILLA 3/8')"));
    main(QStringLiteral("insert into depot_in_items (id_in, id_product, qty, price, price_orig, b_recibido, desc_) "
                        "values (51, 40, 2, 125, 125, 1, '')"));
    TfrmInHist w;
    qvtest::showActive(&w);
    // The window opens with no rows, and cmdFiltrar loads them. With no entry focused, there is
    // nothing to pay.
    EXPECT_EQ(w.tvIn->model()->rowCount(), 0);
    EXPECT_FALSE(w.cmdAgregarPago->isVisible());
    w.cmdFiltrar->click();
    QAbstractItemModel *m = w.tvIn->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("F-50"));
    // Each entry is a parent row in the tree. Its child row 0 holds the captions, so the first
    // real line is child row 1.
    const QModelIndex first = m->index(0, 0);
    ASSERT_EQ(m->rowCount(first), 2); // the caption row and the line
    EXPECT_EQ(m->index(0, 2, first).data().toString(), QStringLiteral("Descripción"));
    EXPECT_EQ(m->index(1, 2, first).data().toString(), QStringLiteral("VARILLA 3/8"));
    EXPECT_EQ(m->index(1, 2, m->index(1, 0)).data().toString(),
              QStringLiteral("P40")); // an empty line text shows the product's
    EXPECT_EQ(w.lbSaldo->text(), QStringLiteral("$1,000.00"));
    w.tvIn->expandAll();
    w.tvIn->setCurrentIndex(first);
    EXPECT_TRUE(w.cmdAgregarPago->isVisible());
    w.tvIn->setCurrentIndex(m->index(1, 0));
    EXPECT_FALSE(w.cmdAgregarPago->isVisible());
    // Entry 51 was stored with a payment limit like the other, but it is already paid, so the
    // limit is shown as not applicable.
    EXPECT_EQ(w.focusedEntry()->limit, QStringLiteral("NO APLICA"));
    w.tvIn->setCurrentIndex(m->index(1, 1, first)); // a line focuses its entry
    EXPECT_EQ(w.focusedEntry()->id, 50);
    screenshot(w, "historial-de-entradas.png");

    // Armed before cmdAgregarPago is clicked, because the dialog is modal. The steps run in order:
    // 400 of 1,000 leaves 600, ticking chSaldar leaves 0, and 1000.01 is one cent too much and
    // must keep the dialog open. The last 400 is the payment that is really made.
    qvtest::answerNextModal([](QWidget *d) {
        auto *pay = static_cast<Tfrmpagosaproveedor *>(d);
        EXPECT_EQ(pay->lbSaldo->text(), QStringLiteral("$1,000.00"));
        pay->edAbono->setText(QStringLiteral("400"));
        EXPECT_EQ(pay->lbPendiente->text(), QStringLiteral("$600.00"));
        pay->chSaldar->setChecked(true);
        EXPECT_EQ(pay->lbPendiente->text(), QStringLiteral("$0.00"));
        pay->edAbono->setText(QStringLiteral("1000.01"));
        pay->cmdOk->click(); // refused: the dialog stays open
        EXPECT_TRUE(pay->isVisible());
        pay->edAbono->setText(QStringLiteral("400"));
        pay->cmdOk->click();
    });
    w.cmdAgregarPago->click();
    EXPECT_TRUE(messages->saw(QStringLiteral("No se puede capturar una aportación mayor al saldo.")));
    // 1,000 - 400 = 600. The window shows it without pressing cmdFiltrar, so it has to reload
    // after the payment.
    EXPECT_EQ(w.entries().front().balance, money("600"));
    EXPECT_EQ(w.lbSaldo->text(), QStringLiteral("$600.00"));

    // The supplier filter is switched on with no supplier chosen, so the first click is answered
    // with a message. The supplier is then found by its id, 9.
    w.chProveedor->setChecked(true);
    w.cmdFiltrar->click();
    EXPECT_TRUE(messages->saw(QStringLiteral("El proveedor es obligatorio.")));
    w.lucbProveedor->setCurrentIndex(w.lucbProveedor->findData(9));
    EXPECT_EQ(w.lucbProveedor->currentText(), QStringLiteral("PSU010101AAA - PINTURAS SUR"));
    w.cmdFiltrar->click();
    ASSERT_EQ(w.tvIn->model()->rowCount(), 1);
    EXPECT_EQ(w.tvIn->model()->index(0, 0).data().toString(), QStringLiteral("F-51"));
}

// "Saldar" pays the balance as it is stored, also when it has four decimals: the
// entry is left owing nothing and marked paid.
TEST_F(HistoryWindows, SettleTheWholeBalance)
{
    // Amounts are shown with two decimals, and these values break a payment taken from the shown
    // text: 28.9884 would become 28.99, more than is owed, and 28.9849 would become 28.98, leaving
    // 0.0049 unpaid. 1000 is the plain case.
    const char *balances[] = {"28.9884", "28.9849", "1000", "0.0050"};
    int id = 60;
    for (const char *balance : balances) {
        SCOPED_TRACE(balance);
        entry(++id, 7, 2, "1500", balance);
        Tfrmpagosaproveedor pay;
        // The dialog gets its entry, supplier and amount from these fields, so they are set before
        // it is shown. FTotal receives the balance still owed, not the entry's total of 1500.
        pay.FIDIn = id;
        pay.FProvID = 7;
        pay.FTotal = money(balance);
        qvtest::showActive(&pay);
        QTest::keyClick(pay.chSaldar, Qt::Key_Space);
        EXPECT_EQ(pay.lbPendiente->text(), QStringLiteral("$0.00"));
        QTest::mouseClick(pay.cmdOk, Qt::LeftButton);
        EXPECT_EQ(pay.result(), QDialog::Accepted) << qPrintable(messages->last());
        EXPECT_EQ(qv::Currency::fromVariant(mainValue(QStringLiteral("select amount_saldo from depot_in where id = ?"),
                                                      {id})),
                  qv::Currency());
        EXPECT_EQ(mainValue(QStringLiteral("select id_estatus from depot_in where id = ?"), {id}).toInt(), 1);
        // In depot_in_pagos, id_out holds the id of the entry. The payment must equal the balance
        // to the fourth decimal.
        EXPECT_EQ(qv::Currency::fromVariant(
                      mainValue(QStringLiteral("select sum(amount) from depot_in_pagos where id_out = ?"), {id})),
                  money(balance));
    }
}

// With no outputs both buttons say so; "Generar" writes the focused output's
// file, and a cancelled save dialog writes nothing.
TEST_F(HistoryWindows, OutputHistory)
{
    // An empty answer is what a cancelled save dialog returns. The lambda refers to this variable,
    // so assigning it later changes the next answer.
    QString answer;
    qv::uiPort().fileName = [&answer](const qv::FileRequest &) { return answer; };
    {
        TfrmOutHist empty;
        qvtest::showActive(&empty);
        empty.cmdImprimir->click();
        empty.cmdGenerar->click();
        // Both buttons give the same text, so the messages are counted: one from each click.
        EXPECT_EQ(std::count_if(messages->asked.begin(), messages->asked.end(),
                                [](const TMessageRequest &r) {
                                    return r.msg == QStringLiteral("No hay salidas registradas en la base de datos.");
                                }),
                  2);
    }
    main(QStringLiteral("insert into cat_out_desc (id, name) values (1, 'TRASPASO')"));
    main(QStringLiteral("insert into depot_out (id, id_type, date_movement, date_create, id_user, items_count, notes) "
                        "values (80, 1, current_date, current_date, 5, 2, 'A SUCURSAL NORTE')"));
    main(QStringLiteral("insert into depot_out_items (id_out, id_product, qty, price, tax, total, desc_, price_orig) "
                        "values (80, 40, 2, 100, 16, 232, 'VARILLA', 116)"));
    TfrmOutHist w;
    qvtest::showActive(&w);
    // Unlike the entry history, this window loads its rows on opening, and the first one is
    // focused without a click.
    ASSERT_EQ(w.tvOut->model()->rowCount(), 1);
    EXPECT_EQ(w.tvOut->model()->index(0, 1).data().toString(), QStringLiteral("TRASPASO"));
    EXPECT_EQ(w.tvOut->model()->index(0, 5).data().toString(), QStringLiteral("LUPITA"));
    EXPECT_EQ(w.focusedOutput(), 80);
    const QString file = QDir(qvtest::outputFolder()).filePath(QStringLiteral("salida-80"));
    // A file left by an earlier run would make the cancelled case look as if it had written one.
    QFile::remove(file + QStringLiteral(".xml"));
    w.cmdGenerar->click(); // cancelled
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".xml")));
    // The answer has no extension. The window adds .xml, both to the file and to the message.
    answer = file;
    w.cmdGenerar->click();
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".xml")));
    EXPECT_TRUE(messages->saw(QStringLiteral("XML generado en : \n\r") + file + QStringLiteral(".xml")));
    screenshot(w, "historial-de-salidas.png");
}

// Product 40 gets two movements today, an entry of 5 at 08:00 and an adjustment of -2 at 19:00,
// and the sum must be 5 - 2 = 3.00. The 10 units already in stock are not a movement and do not
// count.
TEST_F(HistoryWindows, MovementReport)
{
    main(QStringLiteral("insert into depot_in (id, id_prov, bill_no, date_movement, date_create, time_create, id_user, "
                        "b_devolucion) values (70, 7, 'F-70', current_date, current_date, '08:00:00', 5, 0)"));
    // The doubled quote stores O'BRIEN, so the report is also tried with an apostrophe in a
    // description.
    main(QStringLiteral("insert into depot_in_items (id_in, id_product, qty, price, tax, total, desc_) "
                        "values (70, 40, 5, 100, 16, 580, 'VARILLA O''BRIEN')"));
    main(QStringLiteral("insert into in_inventori_app (id_producto, qty, id_user, date_, time_, str_phone) "
                        "values (40, -2, 5, current_date, '19:00:00', 'APP-1')"));
    TfrmViewIOHist w;
    w.FPID = 40;
    qvtest::showActive(&w);
    EXPECT_EQ(w.edCode->text(), QStringLiteral("C40"));
    EXPECT_EQ(w.dtDel->date(), QDate::currentDate().addMonths(-1));
    ASSERT_EQ(w.tvKardex->model()->rowCount(), 2);
    EXPECT_EQ(w.tvKardex->model()->index(0, 3).data().toString(), QStringLiteral("ENTRADA"));
    EXPECT_EQ(w.lbSuma->text(), QStringLiteral("3.00"));
    // Lower-case text is enough to leave the adjustment alone in the list. Clearing the box brings
    // both rows back.
    w.edBuscar->setText(QStringLiteral("ajuste"));
    EXPECT_EQ(w.tvKardex->model()->rowCount(), 1);
    w.edBuscar->clear();
    // The minimum date of each box counts as no date chosen. The filter then refuses, and the rows
    // already listed stay.
    w.dtDel->setDate(w.dtDel->minimumDate());
    w.dtAl->setDate(w.dtAl->minimumDate());
    w.cmdFiltro->click();
    EXPECT_TRUE(messages->saw(QStringLiteral("No ha seleccionado las fechas de corte.")));
    EXPECT_EQ(w.tvKardex->model()->rowCount(), 2);
    w.cmdImprimir->click();
    EXPECT_TRUE(QFile::exists(previewed));
    screenshot(w, "historial-por-producto.png");
}

// A floating tool window above the others; a date card shows its day, a mark
// takes the line out and shows again what is due up to today.
TEST_F(HistoryWindows, PickupList)
{
    QWidget owner;
    main(QStringLiteral("insert into cat_clients (id, name) values (8, 'JUAN PÉREZ')"));
    const QDate today = QDate::currentDate();
    // One rental was due yesterday and the other is due in two days, so the opening list and the
    // date cards must differ. The lines get the ids 1000 and 1010, ten times their document's.
    for (const auto &[id, due] : {std::pair{100, today.addDays(-1)}, std::pair{101, today.addDays(2)}}) {
        main(QStringLiteral("insert into documents (id, id_class, id_status, id_client, date_recoger, time_recoger, "
                            "notas_) values (?, 0, 0, 8, ?, '17:30:00', 'PORTON AZUL')"),
             {id, due});
        main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, desc_short, b_renta_activa) "
                            "values (?, ?, 1, 40, 2, 'ANDAMIO TUBULAR DE 2 METROS', 1)"),
             {id * 10, id});
    }
    // The window is a child of owner, which deletes it at the end of the test.
    auto *w = new TfrmFlotante(&owner);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    qvtest::showActive(w);
    EXPECT_TRUE(w->hasLinesDue());
    ASSERT_EQ(w->tvData->model()->rowCount(), 1);
    EXPECT_EQ(w->edNotas->toPlainText(), QStringLiteral("PORTON AZUL"));
    // The list shows what is due up to today, one line, while the cards cover both dates.
    ASSERT_EQ(w->lvFechas->model()->rowCount(), 2);
    screenshot(*w, "pendientes-para-recoger.png");
    const QModelIndex later = w->lvFechas->model()->index(1, 0);
    EXPECT_TRUE(later.data().toString().endsWith(today.addDays(2).toString(QStringLiteral("dd/MM/yyyy"))));
    // The signal is emitted directly, so the card's day is shown without having to work out where
    // the card is drawn.
    emit w->lvFechas->clicked(later);
    ASSERT_EQ(w->tvData->model()->rowCount(), 1);
    EXPECT_EQ(w->memData->row(0).id, 1010);
    w->cmdRecibido->click();
    // 10 in stock plus the 2 units returned.
    EXPECT_DOUBLE_EQ(product(40, "inv_qty").toDouble(), 12);
    EXPECT_TRUE(messages->saw(QStringLiteral("¿Está seguro de marcar como entrada el producto seleccionado?")));
    // Back to the lines due up to today: the one due yesterday.
    ASSERT_EQ(w->tvData->model()->rowCount(), 1);
    EXPECT_EQ(w->memData->row(0).id, 1000);
    // The day in two days' time has no lines left, so its card goes too.
    EXPECT_EQ(w->lvFechas->model()->rowCount(), 1);
}

} // namespace
