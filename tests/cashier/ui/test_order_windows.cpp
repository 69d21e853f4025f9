// The order capture driven offscreen: an order with a kit line, a sized line
// and a line of two taxes saved as one parked record with its tax and kit
// rows paired, the working copy emptied and the default client back; a
// header that the database refuses leaves nothing written and the capture as
// it was. The bag window's "Etiquetar" with nothing ticked.

#include "../../sales/ui/sale_dialog_helpers.h"
#include "../cashier_fixture.h"

#include "cashier/bags/frm_MainEtiquetado.h"
#include "cashier/board/frm_calendar.h"
#include "cashier/orders/frm_AddTmpPedidos.h"
#include "core/seams/UiPort.h"
#include "report.h"
#include "sales/seams/SalesSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Fixture for the order tests. Every test starts with user 1 logged in, client 9 to pick, and
// products 30 and 31 carrying both taxes. Tests prepare the capture in the local working copy
// (local, localValue) and check what was saved in the main database (main, mainValue).
class OrderCapture : public qvtest::CashierFixture
{
protected:
    void SetUp() override
    {
        CashierFixture::SetUp();
        login(1, 1);
        // Replaces printing with a counter that reports success, so an order can finish without a
        // printer. The lambda holds this and the port outlives the fixture, which is why TearDown
        // clears it before the base class is torn down.
        qv::uiPort().printReport = [this](const QvReport::Report &, const QString &, int, QString *) {
            ++printed;
            return true;
        };
        main("insert into cat_clients (id, name) values (9, 'DOÑA ROSA')");
        addTax(1, "002", 16, 0);
        addTax(2, "003", 8, 1);
        addProduct({30, "Pastel de tres leches", 0, 0, 0, {}, 0, 1});
        giveTax(30, 1);
        giveTax(30, 2);
        main("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (30, 1, 'P', 100, "
             "1)");
        addProduct({31, "Vestido", 10, 0, 0, {}, 0, 1});
        giveTax(31, 1);
        giveTax(31, 2);
        setConfig("B_MUTIIMPUESTOS", 1);
    }
    void TearDown() override
    {
        qv::uiPort().printReport = nullptr;
        CashierFixture::TearDown();
    }
    // Starts at 0 in every test, because GoogleTest builds a new fixture object for each one.
    int printed = 0;
};

// Puts three kinds of line in the working copy, edits them through the window, and saves with one
// click on cmdOk. The checks then follow the order number through each table written, and end with
// the window ready for the next order.
TEST_F(OrderCapture, SavesTheOrderWithItsRowsPaired)
{
    TfrmAddTmpPedidos w;
    qvtest::showActive(&w);
    EXPECT_LE(w.width(), 1024);
    EXPECT_LE(w.height(), 768);
    // A kit line (seq 1) with two parts and a sized line (seq 2, size 77) of product 31.
    local("insert into parts (seq, id, id_prod, qty, desc_short, is_kit, total, clv_producto, clv_unidad, id_moneda) "
          "values (1, 1, 40, 1, 'Paquete fiesta', 1, 300, '01010101', 'H87', 1)");
    addComponent(1, 41, 2);
    addComponent(1, 42, 1);
    // The tax of 25.28 on a price of 100 compounds the two rates: 8% of 100 is 8, then 16% of 108
    // is 17.28. This insert writes no parts_impuestos rows, so the two counted after the edit come
    // from the window.
    local(
        "insert into parts (seq, id, id_prod, qty, desc_short, price, tax, total, unitario_neto, b_talla, id_talla, "
        "clv_producto, clv_unidad, id_moneda) values (2, 2, 31, 1, 'Vestido talla M', 100, 25.28, 125.28, 100, 1, 77, "
        "'01010101', 'H87', 1)");
    EXPECT_EQ(w.lbCliente->text(), "PUBLICO EN GENERAL");
    // One hook answers both quantity questions, told apart by edit: adding a product gives 2
    // without notes, editing a line gives 3 with a note that must reach obs_.
    w.askQuantity = [](double &qty, bool, QString &notes, bool edit) {
        qty = edit ? 3 : 2;
        notes = edit ? QStringLiteral("sin moño") : QString();
        return true;
    };
    // A product added beyond its stock (0), then the sized line raised to 3.
    QTest::keyClicks(w.edSearch, "tres LECHES");
    // The typed words differ in case from "Pastel de tres leches" and start in mid-name, yet must
    // find exactly that product.
    QTest::keyClick(w.edSearch, Qt::Key_Return);
    ASSERT_EQ(w.sqlProductos->rowCount(), 1);
    w.cmdProcesarS->click();
    w.refreshLines(2);
    ASSERT_EQ(w.sqlParts->rowCount(), 3);
    // Rows count from 0, so row 1 is the sized line with seq 2.
    w.tvPartespd->selectRow(1);
    w.lineDoubleClicked();
    EXPECT_EQ(localValue("select qty from parts where seq = 2").toDouble(), 3);
    // The sized line's taxes are its product's.
    EXPECT_EQ(localValue("select count(*) from parts_impuestos where id_parts = 2").toInt(), 2);

    // The seam is shared by the whole program, so it is cleared right after the click to keep this
    // answer out of later tests.
    qv::salesSeams().pickClient = [](QWidget *, int &id) {
        id = 9;
        return true;
    };
    w.cmdCliente->click();
    qv::salesSeams().pickClient = nullptr;
    EXPECT_EQ(w.lbCliente->text(), QStringLiteral("DOÑA ROSA"));
    // Stands in for the details dialog. Asking to collect 150 is what makes the later checks
    // expect b_pagado 1 and a row in saldos.
    w.askDetails = [](qv::ParkDetails &d) {
        d.desc = QStringLiteral("Cumpleaños Rosa");
        d.notas = QStringLiteral("Entregar en salón");
        d.date = QDate(2026, 12, 24);
        d.time = QTime(18, 30);
        d.cobrar = true;
        d.monto = *qv::Currency::fromString(QStringLiteral("150"));
        d.formaPago = 1;
        return true;
    };
    w.cmdOk->click();

    // On an empty table max(id) is null and reads as 0, so the assertion below stops the test if
    // nothing was saved.
    const int id = mainValue("select max(id) from tbl_espera").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(mainValue("select id_cliente from tbl_espera where id = ?", {id}).toInt(), 9);
    EXPECT_EQ(qv::dbText(mainValue("select name from tbl_espera where id = ?", {id})),
              QStringLiteral("Cumpleaños Rosa"));
    EXPECT_EQ(mainValue("select date_e from tbl_espera where id = ?", {id}).toDate(), QDate(2026, 12, 24));
    EXPECT_EQ(mainValue("select b_pagado from tbl_espera where id = ?", {id}).toInt(), 1);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = ? and no_comanda = 1 "
                        "and date_comanda is not null",
                        {id})
                  .toInt(),
              3);
    EXPECT_EQ(qv::dbText(mainValue("select obs_ from tbl_espera_items where id_espera = ? and seq = 2", {id})),
              QStringLiteral("sin moño"));
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items_kit where id_espera = ? and seq = 1", {id}).toInt(), 2);
    // Only the two taxed lines are checked; the kit line was given no taxes. In
    // tbl_espera_items_imp, id_parts holds the order's id and id_master the line's seq, unlike the
    // local parts_impuestos, where id_parts is the line.
    for (int seq : {2, 3}) {
        SCOPED_TRACE(seq);
        EXPECT_EQ(mainValue("select count(*) from tbl_espera_items_imp where id_parts = ? and id_master = ?", {id, seq})
                      .toInt(),
                  2);
        const double qty =
            mainValue("select qty from tbl_espera_items where id_espera = ? and seq = ?", {id, seq}).toDouble();
        const double tax =
            mainValue("select tax from tbl_espera_items where id_espera = ? and seq = ?", {id, seq}).toDouble();
        const double rows =
            mainValue("select sum(importe) from tbl_espera_items_imp where id_parts = ? and id_master = ?", {id, seq})
                .toDouble();
        // The item's tax is per unit while importe covers the whole line: at 25.28 a unit and a
        // quantity of 3, the rows must add up to 75.84, within half a cent.
        EXPECT_NEAR(rows, qty * tax, 0.005);
    }
    EXPECT_EQ(mainValue("select count(*) from saldos where id_espera = ? and id_tipo = 2 and f_aplicate = 0 "
                        "and monto = 150 and id_cliente = 9",
                        {id})
                  .toInt(),
              1);
    EXPECT_EQ(mainValue("select count(*) from bitacora where id_espera = ? and use_tipo = 4", {id}).toInt(), 1);
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 0);
    EXPECT_EQ(localValue("select count(*) from parts_parts").toInt(), 0);
    EXPECT_EQ(w.lbCliente->text(), "PUBLICO EN GENERAL");
    EXPECT_EQ(w.sqlParts->rowCount(), 0);
    EXPECT_TRUE(w.isVisible());
}

// Makes the database itself refuse the header, so the failure comes in the middle of the save and
// not from a check in the window.
TEST_F(OrderCapture, RefusedHeaderWritesNothingAndKeepsTheCapture)
{
    // The exception has to exist before the trigger that raises it can be created.
    unprepared("create exception e_no_pedidos 'sin pedidos'");
    unprepared("create trigger tbl_espera_no for tbl_espera active before insert position 10 as "
               "begin exception e_no_pedidos; end");
    TfrmAddTmpPedidos w;
    qvtest::showActive(&w);
    // A kit line with a component leaves rows in both parts and parts_parts, so losing either
    // would show.
    addLine({1, 40, 1, "Paquete fiesta", 1, 300});
    addComponent(1, 41, 2);
    w.refreshLines();
    // Asks to collect 50, so that the empty saldos below proves the deposit was dropped with the
    // order.
    w.askDetails = [](qv::ParkDetails &d) {
        d.desc = QStringLiteral("Pedido");
        d.cobrar = true;
        d.monto = *qv::Currency::fromString(QStringLiteral("50"));
        return true;
    };
    w.cmdOk->click();
    EXPECT_EQ(mainValue("select count(*) from tbl_espera").toInt(), 0);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items").toInt(), 0);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items_kit").toInt(), 0);
    EXPECT_EQ(mainValue("select count(*) from saldos").toInt(), 0);
    EXPECT_TRUE(messages->saw(QString::fromUtf8(qv::orders::NoGuardado)));
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 1);
    EXPECT_EQ(localValue("select count(*) from parts_parts").toInt(), 1);
    EXPECT_EQ(w.sqlParts->rowCount(), 1);
    // An order that was not saved must not print anything.
    EXPECT_EQ(printed, 0);
}

// "Etiquetar" with nothing ticked leaves every line out of the bags.
TEST_F(OrderCapture, LabellingNothingTickedChangesNothing)
{
    main("insert into tbl_espera (id, name) values (80, 'Pedido')");
    main("insert into tbl_espera_items (id_espera, seq, qty, desc_short) values (80, 1, 1, 'Pastel')");
    main("insert into tbl_espera_items (id_espera, seq, qty, desc_short) values (80, 2, 2, 'Flan')");
    TfrmMainEtiquetado w;
    // The order is chosen before the window is shown, and its two lines are expected in the list
    // straight after.
    w.FID = 80;
    qvtest::showActive(&w);
    EXPECT_LE(w.width(), 1024);
    ASSERT_EQ(w.memNotEtiquetado->rowCount(), 2);
    EXPECT_EQ(w.lucbReport->count(), 3);
    w.cmdEtiquetar->click();
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where no_etiqueta > 0").toInt(), 0);
    EXPECT_EQ(w.memNotEtiquetado->rowCount(), 2);
    // The same button with everything ticked is the counterpart: both lines go into bag 1 and
    // leave the list.
    w.chSelect->setChecked(true);
    w.cmdEtiquetar->click();
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = 80 and no_etiqueta = 1").toInt(), 2);
    EXPECT_EQ(w.memNotEtiquetado->rowCount(), 0);
    EXPECT_EQ(w.focusedBag(), 1);
}

// The board of today's orders: a line moved to "Finalizado" through the
// state picker finishes the order, the list shows it finished; in purchase
// adjustment only the lines to buy are listed.
TEST_F(OrderCapture, BoardMovesLinesAndListsByMode)
{
    main("insert into tbl_espera (id, name, date_e, tipo_oper, id_mesa) values (81, 'Pedido', ?, 0, 0)",
         {QDate::currentDate()});
    // This line is already in kitchen state 2, so moving the other one there is enough to finish
    // the order.
    main("insert into tbl_espera_items (id_espera, seq, qty, desc_short, b_estatus_cocina, b_estatus_existencia, "
         "qty_compra) values (81, 1, 1, 'Pastel', 2, 1, 0)");
    // The only line with something to buy (qty_compra 3), hence the only one expected in purchase
    // adjustment.
    main("insert into tbl_espera_items (id_espera, seq, qty, desc_short, b_estatus_cocina, b_estatus_existencia, "
         "qty_compra) values (81, 2, 4, 'Flan', 0, 2, 3)");
    {
        Tfrmcalendar w;
        qvtest::showActive(&w);
        EXPECT_LE(w.width(), 1024);
        EXPECT_LE(w.height(), 768);
        ASSERT_EQ(w.qryPedidosTmp->rowCount(), 1);
        EXPECT_EQ(w.qryPedidosTmp->row(0).estatus, "PENDIENTE");
        ASSERT_EQ(w.qryTicketsItems->rowCount(), 2);
        EXPECT_TRUE(w.cmdFinalizar->isEnabled());
        // Answers the picker with state 2 for the selected line alone; row 1, selected below, is
        // seq 2.
        w.pickKitchenState = [](int &state, bool &all) {
            state = 2;
            all = false;
            return true;
        };
        w.tvPartsSt->selectRow(1);
        w.cmdEstatus->click();
        EXPECT_EQ(mainValue("select b_finalizado from tbl_espera where id = 81").toInt(), 1);
        EXPECT_EQ(w.qryPedidosTmp->row(0).estatus, "FINALIZADO");
    }
    Tfrmcalendar adjust;
    // The mode and the order are set before showing, as the list is checked as soon as the window
    // is up.
    adjust.Tag = qv::board::PurchaseAdjustment;
    adjust.FIDPedido = 81;
    qvtest::showActive(&adjust);
    ASSERT_EQ(adjust.qryTicketsItems->rowCount(), 1);
    EXPECT_EQ(adjust.qryTicketsItems->row(0).seq, 2);
    EXPECT_FALSE(adjust.tvPartsSt->isColumnHidden(int(Tfrmcalendar::LineColumn::Comprar)));
    EXPECT_TRUE(adjust.cmdAjustar->isVisible());
    EXPECT_FALSE(adjust.cmdAgregar->isVisible());
}

} // namespace
