// The cashier sale screen driven offscreen: codes typed and scanned (with the
// quantity-in-code setting on and off), an order's ticket code replacing the
// cart under the order's edit lock, the keypad's plus and minus on lot and
// size lines, the price edit for any seller, "MESAS" with lines, and the
// park of a cart as one transaction (kept on failure), and a sale made by
// touch through the on-screen keypads. Screenshot in
// build/test-output/till_screen.png.

#include "../../../sales/ui/sale_dialog_helpers.h"
#include "KeyboardProgram.h"
#include "../../cashier_fixture.h"
#include "active_modal.h"

#include "cashier/accounts/frm_AddServicios.h"
#include "cashier/checkout/frm_formapagocajero.h"
#include "cashier/orders/OrderCapture.h"
#include "cashier/till/frm_ModuloCaja.h"
#include "sales/editor/frm_document_editor.h"
#include "core/secrets/InstallationSettings.h"
#include "core/ui/TouchKeyboard.h"
#include "core/money/MoneyText.h"
#include "core/seams/UiPort.h"
#include "report.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/seams/SalesSeams.h"
#include "sales/workingcopy/CartOwner.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QListView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using qv::Currency;
namespace tl = qv::till;

class TillScreen : public qvtest::CashierFixture
{
protected:
    void SetUp() override
    {
        CashierFixture::SetUp();
        login(Ana, 1);
        qv::uiPort().printReport = [this](const QvReport::Report &report, const QString &, int copies, QString *) {
            printedCopies.push_back(copies);
            lastTicket = report.layout();
            return true;
        };
        main("insert into cat_clients (id, name) values (9, 'DOÑA ROSA')");
        addTax(1, "002", 16, 0);
        addProduct({30, "Pastel", 10, 0, 0, QStringLiteral("ABC"), 0, 1});
        main("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (30, 1, 'P', 116, 1)");
        // Order 60 of another till's waiter, table 3, with its ticket token.
        main("insert into tbl_espera (id, name, id_cliente, id_mesa, id_user, token) values (60, 'Mesa 3', 9, 3, 8, "
             "'K7Q2ZX')");
        main("insert into tbl_espera_items (id_espera, seq, id_prod, qty, desc_short, price, tax, total, precio_real) "
             "values (60, 1, 30, 3, 'Pastel', 100, 16, 348, 116)");
        parkKitRow(60, 1, 41, 3);
        main("insert into tbl_espera (id, name, token) values (61, 'Para llevar', 'QQ11ZZ')");
        main("insert into tbl_espera_items (id_espera, seq, id_prod, qty, desc_short, total) values (61, 1, 30, 1, "
             "'Pastel', 116)");
    }
    void TearDown() override
    {
        qv::uiPort().printReport = nullptr;
        qv::salesSeams() = {};
        CashierFixture::TearDown();
    }

    static void enter(TfrmModuloCaja &w, const QString &text)
    {
        w.edCodebar->setFocus();
        w.edCodebar->setText(text);
        QTest::keyClick(w.edCodebar, Qt::Key_Return);
    }
    // Typed as a cashier types: into whatever box has the focus.
    static void type(const QString &text)
    {
        QWidget *w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClicks(w, text);
    }
    static void press(QWidget *window, Qt::Key key)
    {
        QWidget *w = QApplication::focusWidget();
        QTest::keyClick(w ? w : window, key);
    }
    // The program stopped and started again on this terminal: a new attachment, and
    // nothing kept in memory; the working copy is the same file.
    void restartProgram()
    {
        qvtest::deleteDataModules();
        qvtest::createDataModules();
        connectMain();
        login(Ana, 1);
    }
    double cartQty(int product) { return localValue("select coalesce(sum(qty),0) from parts where id_prod = ?", {product}).toDouble(); }
    int editMode(int id) { return mainValue("select b_edit_mode from tbl_espera where id = ?", {id}).toInt(); }

    std::vector<int> printedCopies;
    QvReport::Document lastTicket;
};

struct CodeCase {
    const char *text;
    bool qtyInCode;
    double qty; // of the product in the cart afterwards
    const char *message;
};

TEST_F(TillScreen, CodesTypedIntoTheCodeField)
{
    TfrmModuloCaja w;
    qvtest::showActive(&w);
    const QSize fit = w.size().expandedTo(w.minimumSizeHint());
    EXPECT_LE(fit.width(), 1024);
    EXPECT_LE(fit.height(), 768);
    EXPECT_EQ(w.lbCliente->text(), "PUBLICO EN GENERAL");
    main("update products set code_ex = 'PROV-30' where id = 30");
    const CodeCase cases[] = {
        {"ABC", false, 1, nullptr},
        {" abc ", false, 1, nullptr},
        {"ABC*2.5", true, 2.5, nullptr},
        {"ABC*2,5", true, 2.5, nullptr},
        {"ABC*2.5", false, 0, tl::NoEncontrado},
        // A quantity that is no number, or more than the box holds, is refused: nothing is added.
        {"ABC*x", true, 0, "Escriba un número"},
        {"ABC*123456789012", true, 0, "La cantidad debe estar entre 0.001 y 999,999,999.999."},
        {"ABC#1", false, 1, nullptr},
        {"C30", false, 1, nullptr},     // the product's own code
        {" c30 ", false, 1, nullptr},
        {"PROV-30", false, 1, nullptr}, // its supplier's code
        {"C3", false, 0, tl::NoEncontrado},
        {"ZZZ", false, 0, tl::NoEncontrado},
        {"   ", false, 0, tl::SinCodigo},
    };
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.text);
        dmData->ClearTempParts();
        w.refreshTotals();
        setConfig(QStringLiteral("B_QTY_CODE_BAR"), c.qtyInCode ? 1 : 0);
        messages->asked.clear();
        enter(w, QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(cartQty(30), c.qty);
        if (c.message)
            EXPECT_TRUE(messages->saw(QString::fromUtf8(c.message))) << qPrintable(messages->last());
        else
            EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
        EXPECT_DOUBLE_EQ(w.spnQty->value(), 1);
        EXPECT_EQ(w.partsModel->rowCount(), c.qty > 0 ? 1 : 0);
    }
    // A code scanned twice raises its line; the bar shows one line and the cart's total.
    enter(w, QStringLiteral("ABC"));
    enter(w, QStringLiteral("ABC"));
    EXPECT_DOUBLE_EQ(cartQty(30), 2);
    EXPECT_EQ(w.edQtyT->text(), "1");
    EXPECT_EQ(w.edTotal->text(),
              qv::formatMoney(Currency::fromVariant(localValue("select sum(total) from parts"))));
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + QStringLiteral("/till_screen.png")));
}

// At 1024 x 768 each button of the bottom row reads what it does beside its
// key, whole; the key named does it (Ctrl+F3 one more, Ctrl+F2 one less).
TEST_F(TillScreen, TheBottomRowSaysWhatEachKeyDoes)
{
    TfrmModuloCaja w;
    w.resize(1024, 768);
    qvtest::showActive(&w);
    const std::pair<QPushButton *, const char *> row[] = {
        {w.cmdCarr, "Cantidad\nCtrl+F1"}, {w.cmdinc, "- 1\nCtrl+F2"},      {w.cmdDec, "+ 1\nCtrl+F3"},
        {w.cmdEdit, "Precio\nCtrl+F4"},   {w.cmdDelete, "Eliminar\nCtrl+F5"}, {w.cmdLetra, "Letra\nCtrl+F6"},
        {w.cmdPantalla, "Pantalla\nCtrl+F7"}};
    for (const auto &[b, caption] : row) {
        EXPECT_EQ(b->text(), QString::fromUtf8(caption));
        for (const QString &line : b->text().split(QLatin1Char('\n')))
            EXPECT_LE(b->fontMetrics().horizontalAdvance(line), b->contentsRect().width()) << qPrintable(line);
    }
    type(QStringLiteral("ABC"));
    press(&w, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(cartQty(30), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(cartQty(30), 1);
}

TEST_F(TillScreen, TicketCodeReplacesTheCartUnderTheOrdersLock)
{
    TfrmModuloCaja w;
    qvtest::showActive(&w);
    enter(w, QStringLiteral("61#QQ11ZZ"));
    EXPECT_EQ(w.FIDEspera, 61);
    EXPECT_EQ(editMode(61), 1);
    enter(w, QStringLiteral("ABC"));
    EXPECT_DOUBLE_EQ(cartQty(30), 2);

    // Order 60 replaces the cart without asking; 61 is let go as it was.
    enter(w, QStringLiteral("60#K7Q2ZX"));
    EXPECT_EQ(w.FIDEspera, 60);
    EXPECT_EQ(editMode(60), 1);
    EXPECT_EQ(editMode(61), 0);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = 61").toInt(), 1);
    EXPECT_EQ(w.FIDMesa, 3);
    EXPECT_EQ(w.FIDUserMesa, 8);
    EXPECT_EQ(w.FIDCliente, 9);
    EXPECT_EQ(w.lbCliente->text(), QStringLiteral("DOÑA ROSA"));
    ASSERT_EQ(w.partsModel->rowCount(), 1);
    EXPECT_DOUBLE_EQ(cartQty(30), 3);
    EXPECT_EQ(localValue("select count(*) from parts_parts where seq = 1 and id_producto = 41").toInt(), 1);

    // Another order's token is no ticket: "60" is looked up as a product code.
    messages->asked.clear();
    enter(w, QStringLiteral("60#QQ11ZZ"));
    EXPECT_TRUE(messages->saw(QString::fromUtf8(tl::NoEncontrado)));
    EXPECT_EQ(w.FIDEspera, 60);
    EXPECT_EQ(w.partsModel->rowCount(), 1);

    // Held by another terminal: "No" leaves the cart and the loaded order.
    main("update tbl_espera set b_edit_mode = 1 where id = 61");
    messages->answers = {mrNo};
    enter(w, QStringLiteral("61#QQ11ZZ"));
    EXPECT_TRUE(messages->saw(QString::fromUtf8(tl::OtraTerminal)));
    EXPECT_EQ(w.FIDEspera, 60);
    EXPECT_EQ(editMode(60), 1);
    EXPECT_DOUBLE_EQ(cartQty(30), 3);
    messages->answers = {mrYes};
    enter(w, QStringLiteral("61#QQ11ZZ"));
    EXPECT_EQ(w.FIDEspera, 61);
    EXPECT_EQ(editMode(60), 0);
    EXPECT_DOUBLE_EQ(cartQty(30), 1);

    // Closing with the sale in the cart keeps the order for the next opening;
    // once its lines are removed, closing lets it go.
    w.cmdClose->click();
    EXPECT_EQ(editMode(61), 1);
    TfrmModuloCaja again;
    qvtest::showActive(&again);
    EXPECT_EQ(again.FIDEspera, 61);
    ASSERT_EQ(again.partsModel->rowCount(), 1);
    messages->answers = {mrYes};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(again.partsModel->rowCount(), 0);
    again.cmdClose->click();
    EXPECT_EQ(editMode(61), 0);
}

TEST_F(TillScreen, KeypadPlusAndMinusOnLotAndSizeLines)
{
    addProduct({31, "Vestido", 100});
    main("insert into products_tallascolores (id, id_producto, existencia, tallas) values (77, 31, 2, 'M')");
    addProduct({32, "Yogur", 50});
    main("insert into products_lote (id, id_producto, qty, no_lote) values (5, 32, 3, 'L-5')");
    TfrmModuloCaja w;
    qvtest::showActive(&w);
    local("insert into parts (seq, id, id_prod, qty, desc_short, price, tax, total, unitario_neto, b_talla, id_talla, "
          "clv_producto, clv_unidad, id_moneda) values (1, 1, 31, 2, 'Vestido M', 100, 16, 232, 100, 1, 77, '01010101', "
          "'H87', 1)");
    local("insert into parts (seq, id, id_prod, qty, desc_short, price, tax, total, unitario_neto, b_caducidad, "
          "id_lote, clv_producto, clv_unidad, id_moneda) values (2, 2, 32, 2, 'Yogur', 10, 0, 20, 10, 1, 5, "
          "'01010101', 'H87', 1)");
    local("insert into parts (seq, id, id_prod, qty, desc_short, price, tax, total, unitario_neto, b_caducidad, "
          "id_lote, clv_producto, clv_unidad, id_moneda) values (3, 3, 32, 1, 'Yogur', 10, 0, 10, 10, 1, 5, "
          "'01010101', 'H87', 1)");
    w.refreshTotals();
    const auto qty = [this](int seq) { return localValue("select qty from parts where seq = ?", {seq}).toDouble(); };
    const auto key = [&](int row, Qt::Key k, Qt::KeyboardModifiers m = Qt::KeypadModifier) {
        w.tvPartsAddS->setFocus();
        w.tvPartsAddS->selectRow(row);
        QTest::keyClick(w.tvPartsAddS, k, m);
    };

    // The size line is checked against its variant (2 in stock), not the product's 100.
    messages->asked.clear();
    key(0, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(qty(1), 2);
    EXPECT_TRUE(messages->saw(QString::fromUtf8(tl::SinExistencias)));
    key(0, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(qty(1), 1);
    EXPECT_DOUBLE_EQ(localValue("select total from parts where seq = 1").toDouble(), 116);
    key(0, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(qty(1), 1); // never to 0
    key(0, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(qty(1), 2);

    // The lot holds 3 and the cart's two lines take all of it: one more would pass it.
    messages->asked.clear();
    key(1, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(qty(2), 2);
    EXPECT_TRUE(messages->saw(QString::fromUtf8(tl::SinExistencias)));
    key(1, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(qty(2), 1);
    key(1, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(qty(2), 1);
    local("update parts set qty = 1.5 where seq = 2");
    key(1, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(qty(2), 0.5);

    // The keyboard's own "+" is no keypad key: it only empties the code field.
    w.edCodebar->setText(QStringLiteral("algo"));
    key(2, Qt::Key_Plus, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(qty(3), 1);
    EXPECT_TRUE(w.edCodebar->text().isEmpty());
    EXPECT_EQ(w.edTotal->text(), qv::formatMoney(Currency::fromDouble(232 + 5 + 10)));

    // A lot line whose lot is gone asks for one and takes the lot chosen.
    local("update parts set id_lote = 0 where seq = 3");
    w.refreshTotals(3);
    w.pickLot = [](int product, double, const QString &, int &lot, QString &noLote, QDate &date) {
        EXPECT_EQ(product, 32);
        lot = 5;
        noLote = QStringLiteral("L-5");
        date = QDate(2027, 1, 31);
        return true;
    };
    messages->answers = {mrYes};
    w.tvPartsAddS->selectRow(2);
    w.cmdCarr->click();
    EXPECT_EQ(localValue("select id_lote from parts where seq = 3").toInt(), 5);
}

TEST_F(TillScreen, PriceEditForAnySellerAndTablesNeedAnEmptyCart)
{
    login(Ana, 1 << 14); // sales only: the till's price edit asks for no further right
    int edits = 0, tables = 0;
    TfrmModuloCaja w;
    w.editPrice = [&](int) { return ++edits, true; };
    w.openTables = [&] { return ++tables, true; };
    qvtest::showActive(&w);
    enter(w, QStringLiteral("ABC"));
    ASSERT_EQ(w.partsModel->rowCount(), 1);
    EXPECT_TRUE(w.cmdEdit->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(edits, 1);
    EXPECT_FALSE(messages->saw(QString::fromUtf8(qv::orders::SinPermiso)));

    w.tablesClick();
    EXPECT_EQ(tables, 0);
    EXPECT_TRUE(messages->saw(QString::fromUtf8(tl::ConMesas)));
    messages->answers = {mrYes};
    w.cmdCancel->click();
    EXPECT_EQ(w.partsModel->rowCount(), 0);
    w.tablesClick();
    EXPECT_EQ(tables, 1);

    // The lettering size goes where the screen reads it at its next opening.
    w.askLettering = [](int &size) {
        EXPECT_EQ(size, 0);
        size = 18;
        return true;
    };
    QTest::keyClick(&w, Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(dmDatalocal->Size_font_cajero(), 18);
    EXPECT_EQ(w.cmdOk->font().pointSize(), 18);

}

// Parking the cart loaded from order 60 writes a new order with the lines,
// kit rows and advance, lets 60 go untouched and empties the cart.
TEST_F(TillScreen, ParkWritesANewOrderAndReleasesTheLoadedOne)
{
    TfrmModuloCaja w;
    qvtest::showActive(&w);
    enter(w, QStringLiteral("60#K7Q2ZX"));
    ASSERT_EQ(w.FIDEspera, 60);
    enter(w, QStringLiteral("ABC"));
    w.askPark = [](tl::ParkInput &in, const QString &client) {
        EXPECT_EQ(client, QStringLiteral("DOÑA ROSA"));
        EXPECT_EQ(in.copies, 1);
        in.header.name = QStringLiteral("Recoge Rosa");
        in.header.tipoOper = 2;
        in.header.advance = true;
        in.header.advanceAmount = *Currency::fromString(QStringLiteral("100.50"));
        in.header.advanceForm = 1;
        in.copies = 2;
        return true;
    };
    QTest::keyClick(&w, Qt::Key_F5);
    const int id = mainValue("select max(id) from tbl_espera where id not in (60, 61)").toInt();
    ASSERT_GT(id, 0) << qPrintable(messages->last());
    EXPECT_EQ(mainValue("select id_cliente from tbl_espera where id = ?", {id}).toInt(), 9);
    EXPECT_EQ(mainValue("select tipo_oper from tbl_espera where id = ?", {id}).toInt(), 2);
    EXPECT_EQ(mainValue("select b_pagado from tbl_espera where id = ?", {id}).toInt(), 1);
    EXPECT_EQ(qv::dbText(mainValue("select token from tbl_espera where id = ?", {id})).trimmed().size(), 6);
    EXPECT_DOUBLE_EQ(mainValue("select sum(qty) from tbl_espera_items where id_espera = ? and no_comanda = 1", {id})
                         .toDouble(),
                     4);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items_kit where id_espera = ? and id_producto = 41", {id}).toInt(), 1);
    EXPECT_EQ(mainValue("select count(*) from saldos where id_espera = ? and id_tipo = 2 and f_aplicate = 0 and "
                        "monto = 100.5 and id_cliente = 9 and id_formapago = 1",
                        {id})
                  .toInt(),
              1);
    EXPECT_EQ(mainValue("select count(*) from bitacora where id_espera = ? and use_tipo = 4", {id}).toInt(), 1);
    EXPECT_EQ(printedCopies, std::vector<int>{2});
    EXPECT_EQ(editMode(60), 0);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = 60").toInt(), 1);
    EXPECT_EQ(w.FIDEspera, 0);
    EXPECT_EQ(w.FIDMesa, 0);
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 0);
    EXPECT_EQ(w.lbCliente->text(), "PUBLICO EN GENERAL");
}

TEST_F(TillScreen, RefusedParkWritesNothingAndKeepsTheCart)
{
    unprepared("create exception e_sin_lineas 'sin lineas'");
    unprepared("create trigger espera_items_no for tbl_espera_items active before insert position 10 as "
               "begin exception e_sin_lineas; end");
    TfrmModuloCaja w;
    qvtest::showActive(&w);
    enter(w, QStringLiteral("61#QQ11ZZ"));
    enter(w, QStringLiteral("ABC"));
    w.askPark = [](tl::ParkInput &in, const QString &) {
        in.header.name = QStringLiteral("Pedido");
        in.header.advance = true;
        in.header.advanceAmount = *Currency::fromString(QStringLiteral("50"));
        return true;
    };
    w.SpeedButton1->click();
    EXPECT_TRUE(messages->saw(QString::fromUtf8(qv::orders::NoGuardado)));
    EXPECT_EQ(mainValue("select count(*) from tbl_espera").toInt(), 2);
    EXPECT_EQ(mainValue("select count(*) from saldos").toInt(), 0);
    EXPECT_TRUE(printedCopies.empty());
    EXPECT_DOUBLE_EQ(cartQty(30), 2);
    EXPECT_EQ(w.FIDEspera, 61);
    EXPECT_EQ(editMode(61), 1);
}

// "PEDIDOS F4" over a cart: "No" keeps cart and order; "Yes" cancels the sale
// (its audit keeps the lines and the client) and loads the order picked.
TEST_F(TillScreen, OrdersOverACartAskFirst)
{
    TfrmModuloCaja w;
    int picks = 0;
    w.pickOrder = [&] { return ++picks, 60; };
    qvtest::showActive(&w);
    enter(w, QStringLiteral("61#QQ11ZZ"));
    messages->answers = {mrNo};
    QTest::keyClick(&w, Qt::Key_F4);
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(w.FIDEspera, 61);
    EXPECT_EQ(editMode(61), 1);

    messages->answers = {mrYes, mrYes};
    QTest::keyClick(&w, Qt::Key_F4);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(editMode(61), 0);
    EXPECT_EQ(w.FIDEspera, 60);
    EXPECT_EQ(editMode(60), 1);
    EXPECT_DOUBLE_EQ(cartQty(30), 3);
    const QString detail = qv::dbText(mainValue("select notas_ from bitacora where use_tipo = 22"));
    EXPECT_TRUE(detail.contains(QStringLiteral("Pastel"))) << qPrintable(detail);
    EXPECT_TRUE(qv::dbText(mainValue("select motivo from bitacora where use_tipo = 22"))
                    .endsWith(QStringLiteral("PUBLICO EN GENERAL")));
}

// "COBRAR F6" on a cart loaded from order 60: a cancelled payment form keeps
// cart and lock; a paid one leaves an empty cart, no loaded order, the switch
// off and the charge in the audit with the order's lines.
TEST_F(TillScreen, ChargeEmptiesTheCartOnlyAfterASave)
{
    TfrmModuloCaja w;
    qvtest::showActive(&w);
    enter(w, QStringLiteral("60#K7Q2ZX"));
    ASSERT_EQ(w.FIDEspera, 60);
    qvtest::answerNextModal([](QWidget *m) {
        auto *form = qobject_cast<Tfrmformapagocajero *>(m);
        ASSERT_NE(form, nullptr);
        form->reject();
    });
    QTest::keyClick(&w, Qt::Key_F6);
    EXPECT_EQ(mainValue("select count(*) from documents").toInt(), 0);
    EXPECT_DOUBLE_EQ(cartQty(30), 3);
    EXPECT_EQ(w.FIDEspera, 60);
    EXPECT_EQ(editMode(60), 1);
    EXPECT_TRUE(w.cmdOk->isEnabled());
    EXPECT_TRUE(w.Panel9->isEnabled());

    qvtest::answerNextModal([](QWidget *m) {
        auto *form = qobject_cast<Tfrmformapagocajero *>(m);
        ASSERT_NE(form, nullptr);
        form->finalizar(false);
    });
    w.cmdOk->click();
    ASSERT_EQ(mainValue("select count(*) from documents").toInt(), 1);
    EXPECT_EQ(mainValue("select id_mesa from documents").toInt(), 3);
    EXPECT_EQ(mainValue("select id_user_comanda from documents").toInt(), 8);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera where id = 60").toInt(), 0);
    EXPECT_EQ(localValue("select count(*) from parts").toInt(), 0);
    EXPECT_EQ(w.FIDEspera, 0);
    EXPECT_EQ(w.FIDMesa, 0);
    EXPECT_EQ(w.lbCliente->text(), "PUBLICO EN GENERAL");
    EXPECT_TRUE(w.cmdOk->isEnabled());
    const QString detail = qv::dbText(mainValue("select notas_ from bitacora where use_tipo = 9 and id_espera = 60"));
    EXPECT_TRUE(detail.contains(QStringLiteral("Pastel"))) << qPrintable(detail);
    EXPECT_TRUE(w.lbEmpty->isVisible());
}

// A sale as the cashier makes it at 1024 x 768: two codes typed, F6, and in
// the payment form 100 on the debit card and 200 in cash, typed over the
// amounts each box proposes; the change is what the cash left over.
TEST_F(TillScreen, ASaleByTheCashiersKeys)
{
    TfrmModuloCaja w;
    w.resize(1024, 768);
    qvtest::showActive(&w);
    EXPECT_EQ(QApplication::focusWidget(), w.edCodebar);
    type(QStringLiteral("ABC"));
    press(&w, Qt::Key_Return);
    type(QStringLiteral("ABC"));
    press(&w, Qt::Key_Return);
    ASSERT_DOUBLE_EQ(cartQty(30), 2);
    const Currency total = Currency::fromVariant(localValue("select sum(total) from parts"));
    ASSERT_EQ(total, Currency::fromUnits(232));
    qvtest::answerActiveModal([](QWidget *m) {
        auto *form = qobject_cast<Tfrmformapagocajero *>(m);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), form->findChild<QLineEdit *>("edEfectivo"));
        QTest::mouseClick(form->findChild<QCheckBox *>("chMixto"), Qt::LeftButton);
        press(form, Qt::Key_F2);
        type(QStringLiteral("100"));
        auto *cash = form->findChild<QLineEdit *>("edEfectivo");
        QTest::mouseClick(cash, Qt::LeftButton, {}, cash->rect().center());
        type(QStringLiteral("200"));
        press(form, Qt::Key_Return);
    });
    press(&w, Qt::Key_F6);
    ASSERT_EQ(mainValue("select count(*) from documents").toInt(), 1);
    EXPECT_EQ(Currency::fromVariant(mainValue("select sum(monto) from documents_cred_payment")), total);
    EXPECT_EQ(Currency::fromVariant(mainValue("select monto from documents_cred_payment where id_formapago = 2")),
              Currency::fromUnits(100));
    EXPECT_EQ(Currency::fromVariant(mainValue("select recibido from documents_cred_payment where id_formapago = 0")),
              Currency::fromUnits(200));
    EXPECT_EQ(Currency::fromVariant(mainValue("select cambio from documents_cred_payment where id_formapago = 0")),
              Currency::fromUnits(68));
    EXPECT_EQ(w.Fcambio, Currency::fromUnits(68));
    EXPECT_EQ(w.partsModel->rowCount(), 0);
}

// The on-screen keypad's key captioned `caption`, tapped.
void tapKey(QWidget *dialog, const QString &caption)
{
    auto *pad = dialog->findChild<TouchKeyboard *>();
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(pad->isVisible());
    QPushButton *key = nullptr;
    for (QPushButton *b : pad->findChildren<QPushButton *>())
        if (b->text() == caption)
            key = b;
    ASSERT_NE(key, nullptr) << qPrintable(caption);
    QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
}
// Digits and the point tapped one by one on the keypad.
void tapKeys(QWidget *dialog, const QString &digits)
{
    for (const QChar c : digits)
        tapKey(dialog, QString(c));
}
void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
// `handle` answers the next modal window; one it leaves open fails and is closed, so the test goes on.
void answerByTouch(std::function<void(QWidget *)> handle)
{
    qvtest::answerActiveModal([handle](QWidget *m) {
        handle(m);
        if (m->isVisible()) {
            ADD_FAILURE() << m->metaObject()->className() << " left open";
            m->close();
        }
    });
}
void tapRow(QTableView *grid, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
}

// A sale made by touch alone at 1024 x 768, on a terminal with the on-screen
// keyboard: two products from the "F10 " cards, "+ 1" on one, 3 on the other
// through the quantity dialog's keypad; "COBRAR F6", the payment form's keypad
// shown with "Tec. F9", a tap on the cash box and 500 typed over it, then
// "Cancelar F8"; "CERRAR SISTEMA". Back at the till the sale is whole, the
// keypad shows by itself, and the sale is paid 150.25 on the debit card and
// 200 in cash with the keypad's Enter: the change is 48.65.
TEST_F(TillScreen, ASaleByTouchWithTheOnScreenKeypads)
{
    ASSERT_TRUE(qvtest::installKeyboardProgram(folder->path() + QStringLiteral("binPTV/Tools/teclado")));
    local("update config set b_virtualkey = 1 where id = ?", {dmData->FID_BD});
    ASSERT_TRUE(dmData->virtual_key_active());
    main("insert into cat_cats (id, name, b_show) values (1, 'Postres', 1)");
    main("update products set id_cat = 1 where id = 30");
    addProduct({33, "Cafe", 20, 0, 0, QStringLiteral("CAF"), 1, 1});
    main("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (33, 1, 'P', 23.20, 1)");
    const auto rowOf = [](TfrmModuloCaja &w, int product) {
        for (int r = 0; r < w.partsModel->rowCount(); ++r)
            if (w.partsModel->row(r).product == product)
                return r;
        return -1;
    };
    const Currency total = *Currency::fromString(QStringLiteral("301.60"));
    {
        TfrmModuloCaja w;
        w.resize(1024, 768);
        qvtest::showActive(&w);
        answerByTouch([](QWidget *m) {
            auto *touch = qobject_cast<TfrmAddServiciosTouch *>(m);
            ASSERT_NE(touch, nullptr) << m->metaObject()->className();
            QListView *cats = touch->cardCategoria;
            QTest::mouseClick(cats->viewport(), Qt::LeftButton, {}, cats->visualRect(touch->memCate->index(1)).center());
            QListView *cards = touch->cardSpeedproductos;
            ASSERT_EQ(touch->sqlSearchCate->rowCount(), 2);
            for (int r = 0; r < 2; ++r)
                QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                                  cards->visualRect(touch->sqlSearchCate->index(r)).center());
            tap(touch->cmdOk);
        });
        tap(w.cmdCategorias);
        ASSERT_EQ(w.partsModel->rowCount(), 2);
        tapRow(w.tvPartsAddS, rowOf(w, 30));
        tap(w.cmdDec);
        tapRow(w.tvPartsAddS, rowOf(w, 33));
        answerByTouch([](QWidget *m) {
            ASSERT_NE(qobject_cast<TfrmQty *>(m), nullptr) << m->metaObject()->className();
            tap(m->findChild<QPushButton *>("spnKey"));
            EXPECT_EQ(QApplication::focusWidget(), m->findChild<QDoubleSpinBox *>("spnQty"));
            tapKeys(m, QStringLiteral("3"));
            tapKey(m, QStringLiteral("Enter"));
        });
        tap(w.cmdCarr);
        EXPECT_DOUBLE_EQ(cartQty(30), 2);
        EXPECT_DOUBLE_EQ(cartQty(33), 3);
        ASSERT_EQ(Currency::fromVariant(localValue("select sum(total) from parts")), total);
        EXPECT_EQ(w.edTotal->text(), qv::formatMoney(total));

        answerByTouch([](QWidget *m) {
            auto *form = qobject_cast<Tfrmformapagocajero *>(m);
            ASSERT_NE(form, nullptr) << m->metaObject()->className();
            ASSERT_FALSE(form->keypadVisible());
            tap(form->findChild<QPushButton *>("spnKey"));
            ASSERT_TRUE(form->keypadVisible());
            EXPECT_LE(form->width(), 1024);
            EXPECT_LE(form->height(), 768);
            auto *cash = form->findChild<QLineEdit *>("edEfectivo");
            tap(cash);
            tapKeys(form, QStringLiteral("500"));
            EXPECT_EQ(cash->text(), QStringLiteral("500")) << qPrintable(cash->text());
            EXPECT_EQ(form->findChild<QLabel *>("lbPorPagar")->text(),
                      qv::formatMoney(*Currency::fromString(QStringLiteral("198.40"))));
            tap(form->findChild<QPushButton *>("cmdCancel"));
        });
        tap(w.cmdOk);
        EXPECT_EQ(mainValue("select count(*) from documents").toInt(), 0);
        tap(w.cmdClose);
        EXPECT_FALSE(w.isVisible());
    }

    TfrmModuloCaja w;
    w.resize(1024, 768);
    qvtest::showActive(&w);
    EXPECT_DOUBLE_EQ(cartQty(30), 2);
    EXPECT_DOUBLE_EQ(cartQty(33), 3);
    EXPECT_EQ(w.partsModel->rowCount(), 2);
    EXPECT_EQ(w.edTotal->text(), qv::formatMoney(total));
    answerByTouch([](QWidget *m) {
        auto *form = qobject_cast<Tfrmformapagocajero *>(m);
        ASSERT_NE(form, nullptr) << m->metaObject()->className();
        EXPECT_TRUE(form->keypadVisible());
        tap(form->findChild<QCheckBox *>("chMixto"));
        tap(form->findChild<QPushButton *>("cmdTjDebito"));
        tapKeys(form, QStringLiteral("150.25"));
        tap(form->findChild<QLineEdit *>("edEfectivo"));
        tapKeys(form, QStringLiteral("200"));
        tapKey(form, QStringLiteral("Enter"));
    });
    tap(w.cmdOk);
    ASSERT_EQ(mainValue("select count(*) from documents").toInt(), 1);
    EXPECT_EQ(Currency::fromVariant(mainValue("select amount_total from documents")), total);
    EXPECT_DOUBLE_EQ(mainValue("select sum(qty) from documents_parts where id_prod = 33").toDouble(), 3);
    const Currency debit = *Currency::fromString(QStringLiteral("150.25"));
    const Currency change = *Currency::fromString(QStringLiteral("48.65"));
    struct Row {
        int tender;
        Currency monto;
    };
    for (const Row &r : {Row{2, debit}, Row{0, total - debit}}) {
        SCOPED_TRACE(r.tender);
        EXPECT_EQ(Currency::fromVariant(mainValue("select monto from documents_cred_payment where id_formapago = ?",
                                                  {r.tender})),
                  r.monto);
        EXPECT_EQ(Currency::fromVariant(mainValue("select recibido from documents_cred_payment where id_formapago = ?",
                                                  {r.tender})),
                  Currency::fromUnits(200));
        EXPECT_EQ(Currency::fromVariant(mainValue("select cambio from documents_cred_payment where id_formapago = ?",
                                                  {r.tender})),
                  change);
    }
    EXPECT_EQ(mainValue("select count(*) from documents_cred_payment").toInt(), 2);
    EXPECT_EQ(w.Frecibido, Currency::fromUnits(200));
    EXPECT_EQ(w.Fcambio, change);
    EXPECT_EQ(w.partsModel->rowCount(), 0);
    EXPECT_TRUE(w.lbEmpty->text().contains(QStringLiteral("Cambio : ") + qv::formatMoney(change)))
        << qPrintable(w.lbEmpty->text());
    EXPECT_EQ(printedCopies.size(), 1u);
}

// Esc or "CERRAR SISTEMA" with lines in the cart: the next opening shows the
// same sale, its order still held by this terminal. A cart another screen of
// the terminal emptied meanwhile is not taken up, and the order is let go.
TEST_F(TillScreen, ClosingKeepsTheSaleForTheNextOpening)
{
    {
        TfrmModuloCaja w;
        qvtest::showActive(&w);
        type(QStringLiteral("61#QQ11ZZ"));
        press(&w, Qt::Key_Return);
        ASSERT_EQ(w.FIDEspera, 61);
        type(QStringLiteral("ABC"));
        press(&w, Qt::Key_Return);
        ASSERT_DOUBLE_EQ(cartQty(30), 2);
        press(&w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(editMode(61), 1);
    for (const Qt::Key close : {Qt::Key_F9, Qt::Key_Escape}) {
        TfrmModuloCaja w;
        qvtest::showActive(&w);
        EXPECT_EQ(w.FIDEspera, 61);
        EXPECT_DOUBLE_EQ(cartQty(30), 2);
        EXPECT_EQ(w.partsModel->rowCount(), localValue("select count(*) from parts").toInt());
        EXPECT_EQ(w.edTotal->text(), qv::formatMoney(Currency::fromVariant(localValue("select sum(total) from parts"))));
        EXPECT_EQ(QApplication::focusWidget(), w.edCodebar);
        press(&w, close);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(editMode(61), 1);
    }
    dmData->ClearTempParts();
    TfrmModuloCaja w;
    qvtest::showActive(&w);
    EXPECT_EQ(w.FIDEspera, 0);
    EXPECT_EQ(w.partsModel->rowCount(), 0);
    EXPECT_EQ(editMode(61), 0);
}

// A sale left on the till with the order it loaded, then the sales editor
// opened on the same cart: the order goes with the cart, so the editor's charge
// closes it; closed unsold, the editor hands both back to the till.
TEST_F(TillScreen, TheSalesEditorTakesTheTillsOrderWithItsCart)
{
    {
        TfrmModuloCaja w;
        qvtest::showActive(&w);
        type(QStringLiteral("61#QQ11ZZ"));
        press(&w, Qt::Key_Return);
        ASSERT_EQ(w.FIDEspera, 61);
        press(&w, Qt::Key_Escape);
    }
    ASSERT_EQ(editMode(61), 1);
    {
        TfrmDocEditor editor;
        qvtest::showActive(&editor);
        EXPECT_EQ(editor.FIDEspera, 61) << "the cart's order is the editor's now";
        EXPECT_DOUBLE_EQ(cartQty(30), 1);
        editor.reject();
    }
    EXPECT_EQ(editMode(61), 1);
    TfrmModuloCaja w;
    qvtest::showActive(&w);
    EXPECT_EQ(w.FIDEspera, 61) << "back on the till with its cart";
    EXPECT_DOUBLE_EQ(cartQty(30), 1);
    press(&w, Qt::Key_Escape);
}

// The till closed with a sale, and the program ended: at the next start the
// till shows the same lines, total and client, and holds the order again (a
// cancel lets it go). An order another terminal took meanwhile is not taken
// back: the till starts empty and the order stays theirs.
TEST_F(TillScreen, AKeptSaleSurvivesARestart)
{
    for (const bool takenMeanwhile : {false, true}) {
        SCOPED_TRACE(takenMeanwhile ? "taken by another terminal" : "still this terminal's");
        {
            TfrmModuloCaja w;
            qvtest::showActive(&w);
            type(QStringLiteral("60#K7Q2ZX"));
            press(&w, Qt::Key_Return);
            ASSERT_EQ(w.FIDEspera, 60);
            type(QStringLiteral("ABC"));
            press(&w, Qt::Key_Return);
            ASSERT_DOUBLE_EQ(cartQty(30), 4);
            press(&w, Qt::Key_Escape);
        }
        restartProgram();
        if (takenMeanwhile)
            main("update tbl_espera set b_edit_mode = 1, id_conex_edit = current_connection where id = 60");
        TfrmModuloCaja w;
        qvtest::showActive(&w);
        if (takenMeanwhile) {
            EXPECT_EQ(w.FIDEspera, 0);
            EXPECT_EQ(w.partsModel->rowCount(), 0);
            EXPECT_EQ(editMode(60), 1);
            break;
        }
        EXPECT_EQ(w.FIDEspera, 60);
        EXPECT_EQ(w.FIDMesa, 3);
        EXPECT_EQ(w.lbCliente->text(), QStringLiteral("DOÑA ROSA"));
        EXPECT_DOUBLE_EQ(cartQty(30), 4);
        EXPECT_EQ(w.partsModel->rowCount(), localValue("select count(*) from parts").toInt());
        EXPECT_EQ(w.edTotal->text(), qv::formatMoney(Currency::fromVariant(localValue("select sum(total) from parts"))));
        EXPECT_TRUE(dmDatalocal->edicion_propia(60));
        messages->answers = {mrYes};
        press(&w, Qt::Key_F7);
        EXPECT_EQ(editMode(60), 0);
        EXPECT_EQ(w.partsModel->rowCount(), 0);
        press(&w, Qt::Key_Escape);
    }
}

// The sale one cashier left on the till is there after a restart for the
// next one, who is told whose it is; taken up, it is the new cashier's.
TEST_F(TillScreen, ASaleLeftByAnotherCashierIsSaidToBeTheirs)
{
    {
        TfrmModuloCaja w;
        qvtest::showActive(&w);
        type(QStringLiteral("ABC"));
        press(&w, Qt::Key_Return);
        ASSERT_DOUBLE_EQ(cartQty(30), 1);
        press(&w, Qt::Key_Escape);
    }
    for (const bool sameCashier : {false, true}) {
        SCOPED_TRACE(sameCashier ? "the same cashier again" : "another cashier");
        restartProgram();
        login(Luis, 1);
        messages->asked.clear();
        TfrmModuloCaja w;
        qvtest::showActive(&w);
        EXPECT_EQ(w.partsModel->rowCount(), 1);
        EXPECT_EQ(messages->saw(qv::sales::cartLeftByMessage(QStringLiteral("ANA"))), !sameCashier)
            << qPrintable(messages->last());
        press(&w, Qt::Key_Escape);
    }
}

// "F10 " closed with Esc after a product was touched: the line is in the grid
// and in the total, as after "Salir F5".
TEST_F(TillScreen, TouchPickerLinesShowHoweverItCloses)
{
    main("insert into cat_cats (id, name, b_show) values (1, 'Postres', 1)");
    main("update products set id_cat = 1 where id = 30");
    for (const Qt::Key close : {Qt::Key_Escape, Qt::Key_F5}) {
        SCOPED_TRACE(close == Qt::Key_Escape ? "Esc" : "F5");
        dmData->ClearTempParts();
        TfrmModuloCaja w;
        qvtest::showActive(&w);
        bool touched = false;
        qvtest::answerNextModal([this, &touched, close](QWidget *m) {
            auto *touch = qobject_cast<TfrmAddServiciosTouch *>(m);
            if (!touch) {
                ADD_FAILURE() << qPrintable(m->objectName());
                m->close();
                return;
            }
            QListView *cats = touch->cardCategoria;
            EXPECT_EQ(touch->memCate->rowCount(), 2);
            QTest::mouseClick(cats->viewport(), Qt::LeftButton, {}, cats->visualRect(touch->memCate->index(1)).center());
            QListView *cards = touch->cardSpeedproductos;
            EXPECT_GT(touch->sqlSearchCate->rowCount(), 0);
            if (touch->sqlSearchCate->rowCount() > 0)
                QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                                  cards->visualRect(touch->sqlSearchCate->index(0)).center());
            touched = localValue("select count(*) from parts").toInt() == 1;
            press(touch, close);
            if (touch->isVisible())
                touch->reject();
        });
        press(&w, Qt::Key_F10);
        ASSERT_TRUE(touched);
        EXPECT_EQ(w.partsModel->rowCount(), 1);
        EXPECT_EQ(w.edQtyT->text(), "1");
        EXPECT_EQ(w.edTotal->text(), qv::formatMoney(Currency::fromUnits(116)));
        qv::till::takeKeptSale();
        dmData->ClearTempParts();
    }
}

// The park dialog proposes the copies the account ticket's template keeps,
// and the ticket carries the order's code as a barcode; the scanner, typing it
// into the code box with Enter, loads that order.
TEST_F(TillScreen, TheParkTicketsCopiesAndBarcode)
{
    main("update reports set report = replace(report, '<report name=\"Cuenta en espera\">', "
         "'<report name=\"Cuenta en espera\" copies=\"3\">') where id_internal = 1020");
    TfrmModuloCaja w;
    qvtest::showActive(&w);
    type(QStringLiteral("ABC"));
    press(&w, Qt::Key_Return);
    int proposed = 0;
    w.askPark = [&proposed](tl::ParkInput &in, const QString &) {
        proposed = in.copies;
        in.header.name = QStringLiteral("Para llevar");
        return true;
    };
    press(&w, Qt::Key_F5);
    EXPECT_EQ(proposed, 3);
    EXPECT_EQ(printedCopies, std::vector<int>{3});
    const int id = mainValue("select max(id) from tbl_espera where id not in (60, 61)").toInt();
    ASSERT_GT(id, 0) << qPrintable(messages->last());
    ASSERT_EQ(w.partsModel->rowCount(), 0);
    QString scanned;
    for (const QvReport::RenderedPage &page : lastTicket.pages)
        for (const QvReport::DrawItem &item : page.items)
            if (item.kind == QvReport::DrawItem::Kind::Barcode && item.barcode && !item.barcode->bars.empty())
                scanned = item.barcode->text;
    const QString token = qv::dbText(mainValue("select token from tbl_espera where id = ?", {id})).trimmed();
    ASSERT_EQ(scanned, QString::number(id) + QLatin1Char('#') + token);
    type(scanned);
    press(&w, Qt::Key_Return);
    EXPECT_EQ(w.FIDEspera, id);
    EXPECT_EQ(editMode(id), 1);
    EXPECT_DOUBLE_EQ(cartQty(30), 1);
}

} // namespace
