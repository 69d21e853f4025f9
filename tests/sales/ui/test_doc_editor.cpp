// The sales document editor driven as a cashier would: codes scanned into the
// code box, "*" quantities, a weighed product read from a scale on a
// pseudo-terminal, a kit with choices, discounts on one line and on all, a card
// surcharge with two taxes and a kind switch with a dollar line; the totals are
// checked to the cent in each of the three ways they are computed.

#include "doc_editor_window.h"
#include "SerialPair.h"
#include "core/money/MoneyText.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QBuffer>
#include <QLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QListWidget>
#include <QScreen>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QDoubleSpinBox>
#include <QTableView>
#include <QTabWidget>

using qv::Currency;
using qvtest::find;

namespace {

class DocEditorWindow : public qvtest::EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        setConfig("B_QTY_CODE_BAR", 1);
        setConfig("B_PERC_COMISION_PAGOTRJ", 1);
    }
    // A product picture as the product editor stores it.
    static QByteArray redPicture()
    {
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        red.save(&buffer, "PNG");
        return png;
    }
    // Answers the percentage dialog of the discount or the surcharge.
    static void answerPercent(double value, bool global)
    {
        qvtest::answerNextModal([value, global](QWidget *m) {
            auto *qty = qobject_cast<TfrmQty *>(m);
            ASSERT_NE(qty, nullptr);
            qty->spnQty->setValue(value);
            qty->chDescuento->setChecked(global);
            QTest::keyClick(qty->spnQty, Qt::Key_Return);
        });
    }
};

// A whole note with one tax, prices with tax: scans, "*", the scale, a kit with
// choices, a discount on one line and on all; totals to the cent and a picture.
TEST_F(DocEditorWindow, CashierCapturesANote)
{
    taxIncluded(1);
    for (int i = 0; i < 7; ++i)
        priced(10 + i, QStringLiteral("Producto %1").arg(i), 11.6 * (i + 1));
    priced(30, "Queso", 116);
    setProduct(30, "f_is_weighted", 1);
    priced(40, "Combo", 232, 0);
    setProduct(40, "f_is_kit", 1);
    priced(41, "Refresco", 10);
    addKitPart(40, 41, 1);
    addKitPart(40, 8, 1, 5);
    qvtest::SerialPair pair;
    local("update config_hardware set b_use = 1, str_port = ?, n_velocidad = 7, str_send = 'P', n_restarchar = 2 "
          "where n_tipo = 0",
          {pair.port()});

    auto w = open();
    // The category slot's choice, answered here instead of the editor's own list window.
    qv::sales::lineDialogs().parts.pickCategoryProducts = [](int, int, std::vector<qv::sales::PickedItem> &chosen) {
        chosen = {{16, QStringLiteral("Producto 6")}};
        return true;
    };
    EXPECT_EQ(find<QLabel>(w.get(), "lbNameC")->text(), "NOTA DE VENTA");
    EXPECT_FALSE(find<QPushButton>(w.get(), "cmdFinalizar")->isEnabled());
    scan(*w, "B10");
    scan(*w, "b10");          // the same product again: one line of 2
    scan(*w, "B11*3");        // quantity 3
    scan(*w, "B12*x");        // not a number: refused, nothing added
    ASSERT_TRUE(messages->last().startsWith(QStringLiteral("Escriba un número"))) << qPrintable(messages->last());
    messages->asked.clear();
    scan(*w, "B12");
    pair.answer("P", "  1.250kg\r");
    scan(*w, "B30");
    scan(*w, "B40");
    ASSERT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
    EXPECT_EQ(localValue("select qty from parts where id_prod = 10").toDouble(), 2);
    EXPECT_EQ(localValue("select qty from parts where id_prod = 11").toDouble(), 3);
    EXPECT_EQ(localValue("select qty from parts where id_prod = 12").toDouble(), 1);
    EXPECT_EQ(localValue("select qty from parts where id_prod = 30").toDouble(), 1.25);
    EXPECT_EQ(localValue("select count(*) from parts_parts where id_producto = 16").toInt(), 1);
    // 23.20 + 69.60 + 34.80 + 145.00 + 232.00
    EXPECT_EQ(total(*w), "$504.60");
    EXPECT_EQ(w->FTTotal, Currency::fromDouble(504.6));

    // 10 % on the focused line (the kit), then 5 % on every line.
    answerPercent(10, false);
    click(*w, "cmdAplicarDesc");
    EXPECT_EQ(total(*w), "$481.40");
    answerPercent(5, true);
    click(*w, "cmdAplicarDesc");
    EXPECT_EQ(w->FTTotal, w->FTSub + w->FTTax);
    EXPECT_EQ(total(*w), qv::formatMaskMoney(w->FTTotal));
    EXPECT_EQ(w->FTTotal, Currency::fromDouble(457.33));

    for (int i : {13, 14, 15, 16, 41})
        scan(*w, QStringLiteral("B%1").arg(i));
    EXPECT_EQ(find<QTableView>(w.get(), "tvParts")->model()->rowCount(), 10);
    EXPECT_LE(w->width(), 1024);
    EXPECT_LE(w->height(), 768);
    EXPECT_TRUE(w->grab().save(qvtest::outputFolder() + "/doc_editor_10_lines.png"));

    // Closing a plain note keeps its lines for the next opening.
    w->reject();
    EXPECT_EQ(lineCount(), 10);
}

// Several taxes per product: the card surcharge recomputes each line through the
// cascade and the document's tax is the sum of the lines' tax rows.
// A product sold by lots asks for its lot in the program's lot list; the line
// takes the lot chosen there, and a cancelled list adds nothing.
TEST_F(DocEditorWindow, LotProductTakesTheLotChosenInTheList)
{
    priced(50, "Vacuna", 116);
    setProduct(50, "b_lote", 1);
    main("insert into products_lote (id, id_producto, qty, no_lote, dt_caducidad, precio_venta, b_caducidad) "
         "values (70, 50, 5, 'L-7', '2027-03-01', 116, 1)");
    auto w = open();
    const auto choose = [](bool take) {
        qvtest::answerNextModal([take](QWidget *m) {
            auto *lots = dynamic_cast<Tfrmlistalotesptv *>(m);
            ASSERT_NE(lots, nullptr);
            if (!take) {
                lots->reject();
                return;
            }
            lots->tvLotes->selectRow(0);
            QTest::mouseClick(lots->cmdPrint, Qt::LeftButton);
        });
    };
    choose(false);
    scan(*w, "B50");
    EXPECT_EQ(lineCount(), 0);
    choose(true);
    scan(*w, "B50");
    ASSERT_EQ(lineCount(), 1);
    EXPECT_EQ(localValue("select id_lote from parts").toInt(), 70);
    EXPECT_EQ(localValue("select no_lote from parts").toString(), "L-7");
}

TEST_F(DocEditorWindow, CardSurchargeWithTwoTaxes)
{
    setConfig("B_MUTIIMPUESTOS", 1);
    taxIncluded(0);
    priced(10, "Licor", 100);
    giveTax(10, 1);
    giveTax(10, 2);
    priced(11, "Botana", 50);
    giveTax(11, 1);
    auto w = open();
    scan(*w, "B10*2");
    scan(*w, "B11");
    // 2 x (100 + 25.28) + (50 + 8)
    EXPECT_EQ(total(*w), "$308.56");
    click(*w, "cmdPercTarjeta");
    EXPECT_EQ(messages->last(), "No se ha seleccionado una forma de pago por tarjeta.");
    find<QComboBox>(w.get(), "lucbPmtMtd")->setCurrentIndex(find<QComboBox>(w.get(), "lucbPmtMtd")->findData(1));
    answerPercent(5, true);
    click(*w, "cmdPercTarjeta");
    const double rows = localValue("select sum(importe) from parts_impuestos").toDouble();
    EXPECT_EQ(w->FTTax, Currency::fromDouble(rows).roundTo(-2));
    EXPECT_EQ(w->FTSub, Currency::fromDouble(262.5));
    EXPECT_EQ(w->FTTotal, Currency::fromDouble(323.99));
    EXPECT_EQ(total(*w), "$323.99");
}

// A quotation keeps a dollar product in dollars; switching to a note makes it
// pesos at the active rate, once; an invoice of notes to the general public
// totals the notes' saved taxes.
TEST_F(DocEditorWindow, KindSwitchAndInvoiceOfNotes)
{
    taxIncluded(0);
    main("insert into cat_stmoneda (id, desc_, cambio, status) values (3, 'USD', 17.5, 1)");
    priced(10, "Importado", 10);
    setProduct(10, "id_moneda", 3);
    dmData->FBElectronicBills = true;
    auto w = open();
    auto *kind = find<QComboBox>(w.get(), "lucbTipoDocs");
    kind->setCurrentIndex(kind->findData(3));
    EXPECT_EQ(find<QLabel>(w.get(), "lbNameC")->text(), "GENERAR COTIZACIÓN");
    EXPECT_EQ(w->formaPago(), 7);
    EXPECT_EQ(w->metodoPago(), -1);
    EXPECT_TRUE(find<QWidget>(w.get(), "pndtExpira")->isVisible());
    scan(*w, "B10*2");
    EXPECT_EQ(localValue("select moneda from parts").toString(), "USD");
    EXPECT_EQ(total(*w), "$23.20");
    kind->setCurrentIndex(kind->findData(0));
    EXPECT_EQ(localValue("select moneda from parts").toString(), "MXN");
    EXPECT_EQ(total(*w), "$406.00");
    kind->setCurrentIndex(kind->findData(2));
    EXPECT_EQ(total(*w), "$406.00");
    EXPECT_TRUE(find<QWidget>(w.get(), "pndtEntrega")->isVisible());

    kind->setCurrentIndex(kind->findData(4));
    EXPECT_EQ(lineCount(), 0);
    EXPECT_FALSE(find<QPushButton>(w.get(), "cmdAdd")->isEnabled());
    EXPECT_EQ(w->FCID, 1);
    main("insert into documents (id, id_class) values (500, 0)");
    main("insert into documents_parts (id, id_doc, qty, price, importe_neto, precio_real, tasa_cuota_iva, clv_iva, "
         "factor_iva) values (1, 500, 1, 100, 100, 116, '0.160000', '002', 'Tasa')");
    main("insert into documents_parts (id, id_doc, qty, price, importe_neto, precio_real, tasa_cuota_iva, clv_iva, "
         "factor_iva) values (2, 500, 1, 40, 40, 40, '0.000000', '002', 'Tasa')");
    addLine({1, 500, 1});
    local("update parts set importe_neto = 140 where seq = 1");
    w->calcular_totales();
    EXPECT_EQ(total(*w), "$156.00");
    w->reject();
    EXPECT_EQ(lineCount(), 0); // an invoice of notes empties the copy on closing
}

// Line keys: keypad "-" on a line of 1 changes nothing; "Subir" with two lines
// changes nothing; a quantity of 0 is refused with Enter.
TEST_F(DocEditorWindow, LineKeys)
{
    taxIncluded(1);
    priced(10, "Uno", 10);
    priced(11, "Dos", 20);
    auto w = open();
    scan(*w, "B10");
    scan(*w, "B11");
    auto *grid = find<QTableView>(w.get(), "tvParts");
    grid->selectRow(1);
    QTest::keyClick(grid, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(localValue("select qty from parts where seq = 2").toDouble(), 1);
    QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(localValue("select qty from parts where seq = 2").toDouble(), 2);
    EXPECT_EQ(total(*w), "$50.00");
    QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(localValue("select id_prod from parts where seq = 2").toInt(), 11);
    auto *qty = find<QDoubleSpinBox>(w.get(), "spnQty");
    qty->setValue(0);
    scan(*w, "B10");
    EXPECT_EQ(messages->last(), "No se ha capturado una cantidad valida de producto.");
    EXPECT_EQ(localValue("select qty from parts where seq = 1").toDouble(), 1);
}

// The finish button calls the installed finish, and is off without one.
TEST_F(DocEditorWindow, FinishGoesThroughItsSeam)
{
    int finished = 0;
    qv::salesSeams().finishDocument = [&finished](TfrmDocEditor &) { ++finished; };
    auto w = open();
    EXPECT_TRUE(find<QPushButton>(w.get(), "cmdFinalizar")->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_F6);
    EXPECT_EQ(finished, 1);
}

} // namespace

namespace {

// The quick-product cards follow the card settings; "Sucursales" is offered to
// employees who sell between branches; the grids' layouts and "Asociaciones"
// come back at the next opening; the waiting-records notice stands near the
// screen's lower right corner.
TEST_F(DocEditorWindow, CardsBranchesStoredLayoutAndNotice)
{
    priced(10, "Taza", 50);
    main("insert into cat_cats (id, name, b_show) values (7, 'Cocina', 1)");
    const QByteArray png = redPicture();
    main("update products set id_cat = 7, pic_big = ? where id = 10", {png});
    main("update config set b_view_img = 1, n_tipo_img = 3, n_size_img = 2, b_view_code = 1 where id = 1");
    main("update cat_employees set b_ventaintra_suc = 1 where id = 5");

    auto w = open();
    auto *sucursales = find<QPushButton>(w.get(), "cmdSucursal");
    EXPECT_TRUE(sucursales->isVisible());
    EXPECT_FALSE(sucursales->isEnabled()); // the branch query is not installed here
    auto *categories = find<QListWidget>(w.get(), "cardCategoria");
    ASSERT_EQ(categories->count(), 1);
    QTest::mouseClick(categories->viewport(), Qt::LeftButton, {},
                      categories->visualItemRect(categories->item(0)).center());
    auto *cards = find<QListWidget>(w.get(), "cardSpeedproductos");
    ASSERT_EQ(cards->count(), 1);
    EXPECT_EQ(cards->item(0)->text(), mainValue("select code from products where id = 10").toString() + "\nTaza");
    EXPECT_FALSE(cards->item(0)->icon().isNull());
    EXPECT_EQ(cards->iconSize().height(), 2 * cards->fontMetrics().lineSpacing());

    find<QTableView>(w.get(), "tvTk")->horizontalHeader()->resizeSection(1, 333);
    find<QCheckBox>(w.get(), "chAsociacion")->setChecked(true);
    w->reject();

    main("update cat_employees set b_ventaintra_suc = 0 where id = 5");
    w = open();
    EXPECT_FALSE(find<QPushButton>(w.get(), "cmdSucursal")->isVisible());
    EXPECT_EQ(find<QTableView>(w.get(), "tvTk")->horizontalHeader()->sectionSize(1), 333);
    EXPECT_TRUE(find<QCheckBox>(w.get(), "chAsociacion")->isChecked());

    w->reject();

    // A record waiting: the notice stands apart from the window, near the screen's corner.
    local("update config set view_notif_pedientes = 1");
    main("insert into tbl_espera (id, name, tipo_oper, id_user) values (1, 'MESA 1', 1, 5)");
    w = open();
    w->timerPendientesTimer();
    auto *notice = find<QLabel>(w.get(), "lbAlerta");
    ASSERT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->isWindow());
    EXPECT_EQ(notice->text(), "Se encontró 1 registros en espera.");
    const QRect area = w->screen()->availableGeometry();
    EXPECT_EQ(notice->x(), area.right() + 1 - 210);
    EXPECT_EQ(notice->geometry().bottom() + 1, area.bottom() + 1 - 90);
}

// A client with an agreed list: the list loads behind the wait window, which is
// up while a lot is chosen for one of its products and gone once it is loaded.
TEST_F(DocEditorWindow, AClientsListLoadsBehindTheWaitWindow)
{
    setConfig("B_CATS_PRODS_CLIENTE", 1);
    main("insert into cat_clients (id, name) values (9, 'Abarrotes')");
    priced(11, "Frijol", 30);
    setProduct(11, "b_lote", 1);
    main("insert into cat_clients_prods (id_cliente, id_producto, id_unidad, seq, precio_neto, precio_costo, "
         "qty_sugerido, b_activate) values (9, 11, 1, 1, 30, 7, 2, 1)");
    qv::salesSeams().pickClient = [](QWidget *, int &client) {
        client = 9;
        return true;
    };
    const auto waitShown = [] {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == "frmSplash" && t->isVisible())
                return true;
        return false;
    };
    auto w = open();
    // After the opening, which installs the editor's own lot window.
    bool waitedForTheLot = false;
    qv::sales::lineDialogs().pickLot = [&](qv::sales::LotChoice &) {
        waitedForTheLot = waitShown();
        return false;
    };
    QTest::mouseClick(find<QPushButton>(w.get(), "cmdCliente"), Qt::LeftButton);
    EXPECT_TRUE(waitedForTheLot);
    EXPECT_FALSE(waitShown());
}

// "Rentas" of "Búsqueda rápida" is there only with the rental calendar that keeps stock.
TEST_F(DocEditorWindow, RentalsShowOnlyWithTheRentalCalendar)
{
    main("update cat_employees set b_search_desc = 1 where id = 5");
    for (const int calendar : {0, 1}) {
        SCOPED_TRACE(calendar);
        setConfig("B_CALENDARIO_RENTA", calendar);
        auto w = open();
        auto *tabs = find<QTabWidget>(w.get(), "pcOptions");
        tabs->setCurrentWidget(find<QWidget>(w.get(), "tabBusqueda"));
        EXPECT_EQ(find<QPushButton>(w.get(), "cmdRentas")->isVisible(), calendar == 1);
        w->reject();
    }
}

} // namespace

namespace {

// "Ocultar/Mostrar opciones": a new till (its stored panel width 0) shows the
// options panel at its own width; the button closes and opens it, leaving the
// cashier in "Código F12". Closing the editor keeps the width the panel opens
// at, also while it is closed, and the next opening finds the panel as it was
// left; a width stored for the till is the one a closed panel opens at.
TEST_F(DocEditorWindow, OptionsPanelClosesOpensAndIsKept)
{
    ASSERT_EQ(localValue("select coalesce(widthPanelPTV, 0) from config where id = ?", {dmData->FID_BD}).toInt(), 0);
    // What the cashier sees of the panel.
    const auto panelWidth = [](TfrmDocEditor &w) {
        auto *panel = find<QWidget>(&w, "pnOptionVenta");
        return panel->isVisible() ? panel->width() : 0;
    };
    const auto stored = [this] {
        return localValue("select widthPanelPTV from config where id = ?", {dmData->FID_BD}).toInt();
    };
    auto w = open();
    auto *code = find<QLineEdit>(w.get(), "edCodebar");
    EXPECT_EQ(panelWidth(*w), 330);
    click(*w, "cmdShow");
    EXPECT_EQ(panelWidth(*w), 0);
    EXPECT_EQ(QApplication::focusWidget(), code);
    click(*w, "cmdShow");
    EXPECT_EQ(panelWidth(*w), 330);
    EXPECT_EQ(QApplication::focusWidget(), code);
    w->reject();
    EXPECT_EQ(stored(), 330);

    w = open();
    EXPECT_EQ(panelWidth(*w), 330);
    click(*w, "cmdShow");
    w->reject();
    EXPECT_EQ(stored(), 330);

    w = open();
    EXPECT_EQ(panelWidth(*w), 0);
    local("update config set widthPanelPTV = 280 where id = ?", {dmData->FID_BD});
    click(*w, "cmdShow");
    EXPECT_EQ(panelWidth(*w), 280);
    w->reject();
    EXPECT_EQ(stored(), 280);
}

} // namespace

namespace {

// "Tarjetas" shows the lines as cards, each with its product's picture, its
// description, quantity by price and total, kept up as lines come; the card
// chosen is the line "Eliminar F4" takes; unchecked, the table is back. The
// company's logo stands in the top bar when its file is there.
TEST_F(DocEditorWindow, LinesAsCardsAndTheLogo)
{
    taxIncluded(1);
    priced(10, "Taza", 50);
    priced(11, "Plato", 20);
    const QByteArray png = redPicture();
    main("update products set pic_big = ? where id = 10", {png});
    const QString logoFile = folder->path() + "logo.png";
    QImage logo(300, 100, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(logoFile));
    dmData->FLogo = logoFile;

    auto w = open();
    auto *logoBox = find<QLabel>(w.get(), "cxImage2");
    EXPECT_TRUE(logoBox->isVisible());
    EXPECT_FALSE(logoBox->pixmap().isNull());
    EXPECT_LE(logoBox->pixmap().width(), 140);
    EXPECT_LE(logoBox->pixmap().height(), 60);
    scan(*w, "B10");
    scan(*w, "B10");
    scan(*w, "B11");
    auto *grid = find<QTableView>(w.get(), "tvParts");
    auto *cards = find<QListWidget>(w.get(), "tvPartsC");
    auto *view = find<QCheckBox>(w.get(), "chView");
    EXPECT_FALSE(cards->isVisible());
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(4, view->height() / 2));
    ASSERT_TRUE(view->isChecked());
    EXPECT_FALSE(grid->isVisible());
    EXPECT_TRUE(cards->isVisible());
    ASSERT_EQ(cards->count(), 2);
    EXPECT_EQ(cards->item(0)->text(), "Taza\n2.000 x $50.00\n$100.00");
    EXPECT_FALSE(cards->item(0)->icon().isNull());
    EXPECT_TRUE(cards->item(1)->icon().isNull());
    scan(*w, "B11");
    ASSERT_EQ(cards->count(), 2);
    EXPECT_EQ(cards->item(1)->text(), "Plato\n2.000 x $20.00\n$40.00");

    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualItemRect(cards->item(0)).center());
    press(*w, Qt::Key_F4);
    EXPECT_TRUE(messages->last().endsWith("Taza?")) << qPrintable(messages->last());
    ASSERT_EQ(lineCount(), 1);
    EXPECT_EQ(localValue("select id_prod from parts").toInt(), 11);
    ASSERT_EQ(cards->count(), 1);
    EXPECT_TRUE(cards->item(0)->text().startsWith("Plato\n"));

    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(4, view->height() / 2));
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(cards->isVisible());
    w->reject();

    QFile::remove(logoFile);
    w = open();
    EXPECT_FALSE(find<QLabel>(w.get(), "cxImage2")->isVisible());
}

} // namespace

namespace {

// A client with a long name, a balance in favour and a debt of many digits, on a
// till that weighs: every figure is shown, and the editor still fits the till's
// 1024 x 768 screen.
TEST_F(DocEditorWindow, FitsTheScreenWithEveryFigureOfALongNamedClient)
{
    main("update cat_clients set name = 'Comercializadora y Distribuidora de Abarrotes del Centro SA de CV' "
         "where b_main = 1");
    const int client = qvtest::mainValue("select first 1 id from cat_clients where b_main = 1").toInt();
    main("insert into saldos (id_cliente, fecha, monto, id_tipo, f_aplicate) values (?, current_date, 123456.78, 1, 0)",
         {client});
    main("insert into documents (id, id_class, id_client, id_status, amount_saldo) values (900, 0, ?, 0, 987654.32)",
         {client});
    auto w = open();
    for (const char *figure : {"pnKilogramo", "pnSaldo", "pnAdeudo"})
        EXPECT_TRUE(find<QWidget>(w.get(), figure)->isVisible()) << figure;
    const QSize least = w->layout()->totalMinimumSize();
    EXPECT_LE(least.width(), 1024);
    EXPECT_LE(least.height(), 768);
    EXPECT_LE(w->frameGeometry().width(), 1024);
    EXPECT_LE(w->frameGeometry().height(), 768);
}

} // namespace
