// An evening at a small restaurant that also sells to take away: an order put
// on hold at the till and charged there later, and a table that opens, takes a
// round, is split in two and is charged account by account.

#include "journey_helpers2.h"

#include "cashier/accounts/frm_AddServicios.h"
#include "cashier/accounts/frm_Editordivpartesiguales.h"
#include "cashier/accounts/frm_EditorsaveTmp.h"
#include "cashier/accounts/frm_cobrar.h"
#include "cashier/checkout/frm_formapagocajero.h"
#include "cashier/floor/frm_Editorplaca.h"
#include "cashier/floor/frm_TablePickers.h"
#include "cashier/frm_mesas.h"
#include "cashier/till/frm_ModuloCaja.h"
#include "cashier/waiting/frm_ListaEspera.h"
#include "core/money/Currency.h"
#include "products/catalogues/frm_catalogue_editor.h"
#include "products/catalogues/frm_catman.h"
#include "sales/charge/frm_charge.h"

#include <QAction>
#include <QLabel>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

using namespace qvtest::shop;
using qv::Currency;

namespace {

bool waitFor(const std::function<bool()> &done, int ms = 20000) { return QTest::qWaitFor(done, ms); }

class HeldOrderAndTable : public ShopDay {
protected:
    void addProduct(int id, const char *code, const char *desc, double price)
    {
        addShelfProduct(id, QString::fromUtf8(code), QString::fromUtf8(code), QString::fromUtf8(desc), price);
    }
    static double stock(int product)
    {
        return qvtest::mainValue("select inv_qty from products where id = ?", {product}).toDouble();
    }
    static Currency money(const QString &sql, const QVariantList &values = {})
    {
        return Currency::fromVariant(qvtest::mainValue(sql, values));
    }
};

} // namespace

// The till: two tortas scanned and put on hold as "Para llevar Juan" (F5), its
// account ticket printed; later the order is picked with F4, charged with F6 and
// $100 in cash. One note of $90 with $10 change, the order gone, the stock down.
TEST_F(HeldOrderAndTable, AnOrderOnHoldIsChargedLaterAtTheTill)
{
    openShop();
    addProduct(600, "750200", "TORTA DE JAMON", 45);
    PrintedTickets tickets(QStringLiteral("pedido-en-espera"));
    bool parked = false, charged = false;
    int order = 0;
    whenOpen<TfrmModuloCaja>([&](TfrmModuloCaja *till) {
        ASSERT_EQ(focusedBox(), till->edCodebar);
        typeText(QStringLiteral("750200"));
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("750200"));
        pressKey(Qt::Key_Return);
        ASSERT_EQ(till->partsModel->rowCount(), 1) << qPrintable(said(*messages));

        // "PEDIDO F5": the order's name typed over the client's, Enter.
        whenOpen<TfrmEditorsaveTmp>([&](TfrmEditorsaveTmp *park) {
            EXPECT_EQ(focusedBox(), park->edDesc);
            pressKey(Qt::Key_A, Qt::ControlModifier);
            typeText(QStringLiteral("Para llevar Juan"));
            pressKey(Qt::Key_Return);
            parked = true;
        });
        pressKey(Qt::Key_F5);
        ASSERT_TRUE(parked);
        EXPECT_EQ(till->partsModel->rowCount(), 0);
        order = qvtest::mainValue("select max(id) from tbl_espera").toInt();
        ASSERT_GT(order, 0) << qPrintable(said(*messages));

        // Later: "PEDIDOS F4", the order chosen, "COBRAR F6" with $100 typed over the proposed cash.
        bool picked = false;
        whenOpen<TfrmListaEspera>([&](TfrmListaEspera *list) {
            clickOn(list, "cxButton2");
            picked = true;
        });
        pressKey(Qt::Key_F4);
        EXPECT_TRUE(picked) << qPrintable(said(*messages));
        EXPECT_EQ(till->FIDEspera, order);
        EXPECT_EQ(till->partsModel->rowCount(), 1);
        whenOpen<Tfrmformapagocajero>([&](Tfrmformapagocajero *) {
            typeText(QStringLiteral("100"));
            pressKey(Qt::Key_Return);
            charged = true;
        });
        pressKey(Qt::Key_F6);
        EXPECT_EQ(till->partsModel->rowCount(), 0);
        pressKey(Qt::Key_Escape);
    });
    mainWindow->action(QStringLiteral("cmdCajero"))->trigger();
    ASSERT_TRUE(charged) << qPrintable(said(*messages));

    EXPECT_EQ(qvtest::mainValue("select count(*) from documents").toInt(), 1) << qPrintable(said(*messages));
    EXPECT_EQ(money("select amount_total from documents"), Currency::fromUnits(90));
    EXPECT_EQ(money("select recibido from documents_cred_payment"), Currency::fromUnits(100));
    EXPECT_EQ(money("select cambio from documents_cred_payment"), Currency::fromUnits(10));
    EXPECT_EQ(money("select sum(monto) from documents_cred_payment"), Currency::fromUnits(90));
    EXPECT_EQ(qvtest::mainValue("select count(*) from tbl_espera").toInt(), 0);
    EXPECT_EQ(qvtest::mainValue("select count(*) from tbl_espera_items").toInt(), 0);
    EXPECT_EQ(stock(600), 8.0);
    // Two tickets: the order's account when it was put on hold, then the note.
    ASSERT_EQ(tickets.files.size(), 2);
    const QString account = pdfText(tickets.files[0]), note = pdfText(tickets.files[1]);
    EXPECT_TRUE(account.contains(QStringLiteral("TORTA DE JAMON"))) << qPrintable(account);
    EXPECT_TRUE(account.contains(QStringLiteral("90.00"))) << qPrintable(account);
    EXPECT_TRUE(note.contains(QStringLiteral("TORTA DE JAMON"))) << qPrintable(note);
    EXPECT_TRUE(note.contains(QStringLiteral("10.00"))) << qPrintable(note);
}

// The floor plan: table "Terraza 1" taken, a round of two enchiladas and an
// agua captured, the account split in two equal parts, and each part charged
// in cash. Two notes of $102.50 on the table, nothing left open, the table
// dirty, the stock down by the whole round.
TEST_F(HeldOrderAndTable, ATableWithARoundSplitAndCharged)
{
    openShop();
    addProduct(610, "ENCH", "ENCHILADAS VERDES", 90);
    addProduct(611, "AGUA", "AGUA DE JAMAICA", 25);
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("insert into cat_mesas (id, no_mesa, name, estatus) values (1, 1, 'Terraza 1', 0)"));
    PrintedTickets tickets(QStringLiteral("mesa"));
    int notesCharged = 0;
    const auto chargeInCash = [&](const QString &cash) {
        whenOpen<Tfrmcobrar>([&, cash](Tfrmcobrar *account) {
            whenOpen<TfrmCharge>([&, cash](TfrmCharge *) {
                typeText(cash);
                pressKey(Qt::Key_F7);
                ++notesCharged;
            });
            clickOn(account, "cmdSave");
        });
    };
    bool planShown = false;
    whenOpen<Tfrmmesas>(
        [&](Tfrmmesas *plan) {
        planShown = true;
        ASSERT_EQ(plan->ListaSchedeL1.size(), 1);
        QLabel *tile = plan->ListaSchedeL1.front();

        // "Asignar mesa", then the round: each dish found by name and touched on its card.
        bool captured = false;
        whenOpen<TfrmchangeStatus>([&](TfrmchangeStatus *status) {
            whenOpen<TfrmAddServicios>([&](TfrmAddServicios *capture) {
                EXPECT_EQ(focusedBox(), capture->edCodebar);
                typeText(QStringLiteral("enchiladas"));
                pressKey(Qt::Key_Return);
                clickCard(capture->cardSpeedproductos, 0);
                clickCard(capture->cardSpeedproductos, 0);
                typeText(QStringLiteral("jamaica"));
                pressKey(Qt::Key_Return);
                clickCard(capture->cardSpeedproductos, 0);
                captured = capture->sqlParts->rowCount() > 0;
                clickOn(capture, "cmdOk");
            });
            clickOn(status, "cmdAsig");
        });
        QTest::mouseClick(tile, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return captured && QApplication::activeModalWidget() == plan; }));
        const int account = qvtest::mainValue("select id from tbl_espera where id_mesa = 1").toInt();
        ASSERT_GT(account, 0) << qPrintable(said(*messages));
        EXPECT_EQ(money("select sum(total) from tbl_espera_items where id_espera = ?", {account}),
                  Currency::fromUnits(205));
        EXPECT_EQ(qvtest::mainValue("select estatus from cat_mesas where id = 1").toInt(), 1);
        EXPECT_TRUE(tile->text().contains(QStringLiteral("205.00"))) << qPrintable(tile->text());

        // The account menu: "Dividir en partes iguales", two accounts, "Guardar".
        bool split = false;
        whenOpen<TfrmEditorplaca>([&](TfrmEditorplaca *menu) {
            whenOpen<TfrmEditordivpartesiguales>([&](TfrmEditordivpartesiguales *parts) {
                clickOn(parts, "cxButton3");
                split = true;
            });
            clickOn(menu, "cmdDivIguales");
        });
        QTest::mouseClick(tile, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return split && QApplication::activeModalWidget() == plan; }));
        EXPECT_TRUE(messages->saw(QStringLiteral("¿Está seguro de dividir la cuenta?")));
        ASSERT_EQ(qvtest::mainValue("select count(*) from tbl_espera where id_mesa = 1").toInt(), 2);

        // The first part: the table's two accounts offered, the first chosen, "Pagar cuenta", "Cobrar".
        whenOpen<TfrmRegEsperasMesas>([&](TfrmRegEsperasMesas *pick) {
            whenOpen<TfrmEditorplaca>([&](TfrmEditorplaca *menu) {
                chargeInCash(QStringLiteral("200"));
                clickOn(menu, "cmdPayment");
            });
            clickOn(pick, qPrintable(QStringLiteral("card%1").arg(account)));
        });
        QTest::mouseClick(tile, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return notesCharged == 1 && QApplication::activeModalWidget() == plan; }));
        EXPECT_EQ(qvtest::mainValue("select estatus from cat_mesas where id = 1").toInt(), 1);

        // The second part: the only account left opens its menu at once.
        whenOpen<TfrmEditorplaca>([&](TfrmEditorplaca *menu) {
            chargeInCash(QStringLiteral("102.50"));
            clickOn(menu, "cmdPayment");
        });
        QTest::mouseClick(tile, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return notesCharged == 2 && QApplication::activeModalWidget() == plan; }));
        clickOn(plan, "cmdCloseM");
        },
        [](Tfrmmesas *plan) { return plan->loaded(); });
    mainWindow->action(QStringLiteral("cmdMesas"))->trigger();
    ASSERT_TRUE(planShown);
    ASSERT_EQ(notesCharged, 2) << qPrintable(said(*messages));

    EXPECT_EQ(qvtest::mainValue("select count(*) from documents where id_mesa = 1").toInt(), 2);
    EXPECT_EQ(qvtest::mainValue("select count(*) from documents where amount_total = 102.5").toInt(), 2);
    EXPECT_EQ(money("select sum(monto) from documents_cred_payment"), Currency::fromUnits(205));
    EXPECT_EQ(money("select sum(cambio) from documents_cred_payment"), *Currency::fromString(QStringLiteral("97.50")));
    EXPECT_EQ(qvtest::mainValue("select count(*) from tbl_espera").toInt(), 0);
    EXPECT_EQ(qvtest::mainValue("select count(*) from tbl_espera_items").toInt(), 0);
    EXPECT_EQ(qvtest::mainValue("select estatus from cat_mesas where id = 1").toInt(), 3);
    EXPECT_EQ(stock(610), 8.0);
    EXPECT_EQ(stock(611), 9.0);
    QString charged;
    for (const QString &f : tickets.files)
        charged += pdfText(f);
    EXPECT_EQ(charged.count(QStringLiteral("102.50")) >= 2, true) << qPrintable(charged);
}

// A restaurant on a fresh install: no table yet, so the plan says where they are
// made; "Terraza" made in "Catálogos" -> "Mesas" appears on the plan, takes an
// account and a round, and the round's kitchen ticket is read back from its PDF.
TEST_F(HeldOrderAndTable, TheFirstTableMadeInTheCatalogueTakesARound)
{
    openShop();
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update config set b_mesas = 1 where id = 1"));
    qvtest::exec(dmData->dbQXV2(),
                 QStringLiteral("insert into cat_print_area (id, name, print_name) values (1, 'Cocina', 'cocina')"));
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("insert into cat_cats (id, name, b_impresora, id_print_area) "
                                                  "values (1, 'Platillos', 1, 1)"));
    addProduct(620, "POZ", "POZOLE ROJO", 110);
    qvtest::exec(dmData->dbQXV2(), QStringLiteral("update products set id_cat = 1 where id = 620"));
    PrintedTickets tickets(QStringLiteral("comanda"));

    // The plan of a shop without tables.
    bool hinted = false;
    whenOpen<Tfrmmesas>(
        [&](Tfrmmesas *plan) {
            auto *hint = plan->findChild<QLabel *>(QStringLiteral("lbSinMesas"));
            hinted = plan->ListaSchedeL1.isEmpty() && hint && hint->isVisible()
                     && hint->text().contains(QStringLiteral("\"Catálogos\" -> \"Mesas\""));
            clickOn(plan, "cmdCloseM");
        },
        [](Tfrmmesas *plan) { return plan->loaded(); });
    mainWindow->action(QStringLiteral("cmdMesas"))->trigger();
    EXPECT_TRUE(hinted);

    // "Catálogos", the tab "Mesas", "Añadir": number 1, "Terraza".
    bool made = false;
    whenOpen<TfrmCatMan>([&](TfrmCatMan *catalogues) {
        QTabBar *bar = catalogues->findChild<QTabWidget *>(QStringLiteral("gridCatMan"))->tabBar();
        int tab = -1;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->isTabVisible(i) && bar->tabText(i) == QStringLiteral("Mesas"))
                tab = i;
        ASSERT_GE(tab, 0) << "no tab Mesas";
        bar->setCurrentIndex(tab);
        whenOpen<TfrmCatalogueEditor>([&](TfrmCatalogueEditor *editor) {
            auto *number = editor->findChild<QSpinBox *>(QStringLiteral("spnNoMesa"));
            QTest::mouseClick(number, Qt::LeftButton);
            number->selectAll();
            typeText(QStringLiteral("1"));
            QTest::mouseClick(editor->findChild<QLineEdit *>(QStringLiteral("edDesc")), Qt::LeftButton);
            typeText(QStringLiteral("Terraza"));
            clickOn(editor, "cmdOk");
            made = true;
        });
        clickOn(catalogues, "cmdAdd");
        QTimer::singleShot(200, catalogues, [catalogues] { catalogues->accept(); });
    });
    mainWindow->action(QStringLiteral("cmdCatMan"))->trigger();
    ASSERT_TRUE(made) << qPrintable(said(*messages));
    const int mesa = qvtest::mainValue("select id from cat_mesas where no_mesa = 1").toInt();
    ASSERT_GT(mesa, 0) << qPrintable(said(*messages));

    // The plan again: the table's tile, "Asignar mesa", a round of two pozoles.
    bool captured = false;
    whenOpen<Tfrmmesas>(
        [&](Tfrmmesas *plan) {
            ASSERT_EQ(plan->ListaSchedeL1.size(), 1);
            EXPECT_FALSE(plan->findChild<QLabel *>(QStringLiteral("lbSinMesas"))->isVisible());
            QLabel *tile = plan->ListaSchedeL1.front();
            EXPECT_TRUE(tile->text().contains(QStringLiteral("TERRAZA"), Qt::CaseInsensitive)) << qPrintable(tile->text());
            whenOpen<TfrmchangeStatus>([&](TfrmchangeStatus *status) {
                whenOpen<TfrmAddServicios>([&](TfrmAddServicios *capture) {
                    typeText(QStringLiteral("pozole"));
                    pressKey(Qt::Key_Return);
                    clickCard(capture->cardSpeedproductos, 0);
                    clickCard(capture->cardSpeedproductos, 0);
                    captured = capture->sqlParts->rowCount() > 0;
                    clickOn(capture, "cmdOk");
                });
                clickOn(status, "cmdAsig");
            });
            QTest::mouseClick(tile, Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return captured && QApplication::activeModalWidget() == plan; }));
            clickOn(plan, "cmdCloseM");
        },
        [](Tfrmmesas *plan) { return plan->loaded(); });
    mainWindow->action(QStringLiteral("cmdMesas"))->trigger();
    ASSERT_TRUE(captured) << qPrintable(said(*messages));

    const int account = qvtest::mainValue("select id from tbl_espera where id_mesa = ?", {mesa}).toInt();
    ASSERT_GT(account, 0) << qPrintable(said(*messages));
    EXPECT_EQ(money("select sum(total) from tbl_espera_items where id_espera = ?", {account}), Currency::fromUnits(220));
    ASSERT_FALSE(tickets.files.isEmpty()) << qPrintable(said(*messages));
    const QString kitchen = tickets.textFrom(0);
    QStringList lines;
    for (const QString &l : kitchen.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lines << l.simplified();
    EXPECT_TRUE(lines.contains(QStringLiteral("2 POZOLE ROJO"))) << qPrintable(kitchen);
    EXPECT_TRUE(lines.contains(QStringLiteral("Terraza"))) << qPrintable(kitchen);
}
