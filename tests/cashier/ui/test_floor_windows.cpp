// The restaurant's windows driven offscreen: the floor plan as the program's
// main window from the login to a cancelled account, the layout file and the
// designer's drag, the customer display beside a till that keeps the focus,
// and the waiting list's scanner and finished records.

#include "../../sales/ui/sale_dialog_helpers.h"
#include "../cashier_fixture.h"
#include "OtherTill.h"

#include "cashier/accounts/frm_AddServicios.h"
#include "cashier/display/frm_screnservice.h"
#include "cashier/floor/frm_Editorplaca.h"
#include "cashier/floor/frm_TablePickers.h"
#include "cashier/frm_mesas.h"
#include "cashier/layout/IniFile.h"
#include "cashier/layout/ui/SaveComps.h"
#include "cashier/layout/ui/SelectOnRunTime.h"
#include "cashier/usersw/frm_changeUsersoft.h"
#include "cashier/waiting/frm_ListaEspera.h"
#include "core/secrets/PasswordHash.h"
#include "core/seams/UiPort.h"
#include "report.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace {

using qvtest::answerNextModal;
using qvtest::find;

template <typename W>
W *modal(QWidget *w)
{
    auto *d = qobject_cast<W *>(w);
    EXPECT_NE(d, nullptr) << (w ? qPrintable(w->objectName()) : "none");
    return d;
}

class FloorWindows : public qvtest::CashierFixture {
protected:
    void SetUp() override
    {
        CashierFixture::SetUp();
        qv::uiPort().printReport = [](const QvReport::Report &, const QString &, int, QString *) { return true; };
    }
    void TearDown() override
    {
        qv::uiPort().printReport = nullptr;
        CashierFixture::TearDown();
    }
    int state(int mesa) { return mainValue("select estatus from cat_mesas where id = ?", {mesa}).toInt(); }
    int audits(int code) { return mainValue("select count(*) from bitacora where use_tipo = ?", {code}).toInt(); }
    QLabel *tileLabel(Tfrmmesas &w, int mesa) { return w.ListaSchedeL1.value(w.memPanel.at(mesa)); }
    static QByteArray digest(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1) : QByteArray();
    }
};

// The whole evening of one table with the plan as main window: a login through
// the user switch, an available table taken and a round captured (its total on
// the tile), the account moved to another table, the first table marked
// available again and the account cancelled; states and audit codes checked.
TEST_F(FloorWindows, PlanAsMainWindow)
{
    main("update cat_employees set passwrd = ?, uprivs = ?, b_change_user_close_ptv = 1, b_deltmp = 1, "
         "b_comandero_pedidos = 1, b_transfer_comanda = 1 where id = 7",
         {qv::hashPassword(QStringLiteral("1234"), 1000), 1 | (1 << 14)});
    main("insert into cat_mesas (id, no_mesa, name, estatus) values (1, 1, 'Terraza 1', 0)");
    main("insert into cat_mesas (id, no_mesa, name, estatus) values (2, 2, 'Terraza 2', 0)");
    main("insert into cat_cats (id, name) values (1, 'Platillos')");
    addProduct({10, "Enchiladas", 100, 0, 0, {}, 1});
    main("insert into products_prices (id_product, id_pdef, price_name, price, is_main) values (10, 1, 'P', 85.5, 1)");

    Tfrmmesas w;
    w.Tag = 100;
    answerNextModal([](QWidget *m) {
        auto *login = modal<TfrmChangeUsersoft>(m);
        if (!login)
            return;
        find<QPushButton>(login, "card7")->click();
        QTest::keyClicks(login->edPwd, "1234");
        login->cmdOk->click();
    });
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.loaded(), 20000);
    EXPECT_EQ(w.lbUser->text(), "ANA");
    EXPECT_EQ(dmData->FIdUser, Ana);
    ASSERT_EQ(w.ListaSchede.size(), 2);
    EXPECT_EQ(w.ListaSchede[0]->objectName(), "mesa_1");
    EXPECT_FALSE(w.Modificar->isHidden());
    // As the program's main window, Esc leaves the plan open too.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && w.isAncestorOf(focus) ? focus : &w, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &w);

    // Terraza 1: "Asignar mesa", then one product captured as the first round.
    answerNextModal([](QWidget *m) {
        auto *status = modal<TfrmchangeStatus>(m);
        if (!status)
            return;
        EXPECT_TRUE(status->cmdAsig->isEnabled());
        answerNextModal([](QWidget *m2) {
            auto *capture = modal<TfrmAddServicios>(m2);
            if (!capture)
                return;
            emit capture->cardCategoria->clicked(capture->sqlCate->index(0));
            emit capture->cardSpeedproductos->clicked(capture->sqlSearchCate->index(0));
            capture->cmdOk->click();
        });
        status->cmdAsig->click();
    });
    w.Asignacioncuarto(tileLabel(w, 1));
    EXPECT_EQ(state(1), 1);
    const int account = mainValue("select id from tbl_espera where id_mesa = 1").toInt();
    ASSERT_GT(account, 0);
    const qv::Currency total =
        qv::Currency::fromVariant(mainValue("select sum(total) from tbl_espera_items where id_espera = ?", {account}));
    EXPECT_GT(total, qv::Currency());
    EXPECT_EQ(tileLabel(w, 1)->text(), qv::plan::tileText("Terraza 1", total));
    w.ListaSchede[1]->move(130, 10);
    QDir().mkpath(qvtest::outputFolder());
    w.grab().save(qvtest::outputFolder() + QStringLiteral("/floor_plan.png"));

    // The account moves to Terraza 2, the only free table the picker lists.
    answerNextModal([](QWidget *m) {
        auto *menu = modal<TfrmEditorplaca>(m);
        if (!menu)
            return;
        EXPECT_TRUE(menu->cmdTransfer->isEnabled());
        answerNextModal([](QWidget *m2) {
            auto *tables = modal<TfrmlistaMesas>(m2);
            if (!tables)
                return;
            EXPECT_EQ(tables->tables.size(), 1u);
            find<QPushButton>(tables, "card2")->click();
        });
        menu->cmdTransfer->click();
    });
    w.Asignacioncuarto(tileLabel(w, 1));
    EXPECT_EQ(state(1), 3);
    EXPECT_EQ(state(2), 1);
    EXPECT_EQ(audits(8), 1);
    EXPECT_EQ(tileLabel(w, 2)->text(), qv::plan::tileText("Terraza 2", total));

    // The dirty table is marked available again.
    answerNextModal([](QWidget *m) {
        if (auto *status = modal<TfrmchangeStatus>(m)) {
            EXPECT_FALSE(status->cmdAsig->isEnabled());
            status->cmdDisponible->click();
        }
    });
    w.Asignacioncuarto(tileLabel(w, 1));
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(audits(7), 1);

    // The account is cancelled (the confirmation answered yes).
    answerNextModal([](QWidget *m) {
        if (auto *menu = modal<TfrmEditorplaca>(m))
            menu->cmdCancel->click();
    });
    w.Asignacioncuarto(tileLabel(w, 2));
    EXPECT_TRUE(messages->saw("¿Desea eliminar el registro Terraza 2?"));
    EXPECT_EQ(state(2), 3);
    EXPECT_EQ(audits(3), 1);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera").toInt(), 0);
    const QSize s = w.minimumSizeHint();
    EXPECT_LE(s.width(), 1024);
    EXPECT_LE(s.height(), 768);
}

// The state dialog and the account menu stay open while another till takes
// the table or adds a round to its account: the button pressed afterwards
// writes nothing and says another till changed it.
TEST_F(FloorWindows, TableDialogsAfterAnotherTillChangedTheTable)
{
    main("update cat_employees set uprivs = 1, b_deltmp = 1, b_transfer_comanda = 1 where id = 7");
    main("insert into cat_mesas (id, no_mesa, name, estatus) values (1, 1, 'Terraza 1', 0)");
    main("insert into cat_mesas (id, no_mesa, name, estatus, id_user_open) values (2, 2, 'Terraza 2', 1, 7)");
    main("insert into cat_mesas (id, no_mesa, name, estatus) values (3, 3, 'Terraza 3', 0)");
    main("insert into tbl_espera (id, name, tipo_oper, id_mesa, id_user) values (40, 'Terraza 2', 1, 2, 7)");
    main("insert into tbl_espera_items (id_espera, seq, qty, desc_short, total) values (40, 1, 1, 'Sopa', 50)");
    login(Ana, 1);
    Tfrmmesas w;
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.loaded(), 20000);
    const QString changed = qv::ChangedMeanwhileMessage;

    answerNextModal([](QWidget *m) {
        if (auto *status = modal<TfrmchangeStatus>(m)) {
            qvtest::otherTill(QStringLiteral("update cat_mesas set estatus = 1, id_user_open = 8 where id = 1"));
            status->cmdReserv->click();
        }
    });
    w.Asignacioncuarto(tileLabel(w, 1));
    EXPECT_TRUE(messages->saw(changed));
    EXPECT_EQ(state(1), 1);
    EXPECT_EQ(audits(7), 0);

    const auto menuThen = [&](const char *meanwhile, auto press) {
        answerNextModal([=](QWidget *m) {
            if (auto *menu = modal<TfrmEditorplaca>(m)) {
                if (*meanwhile)
                    qvtest::otherTill(QString::fromLatin1(meanwhile));
                press(menu);
            }
        });
        w.Asignacioncuarto(tileLabel(w, 2));
    };
    messages->asked.clear();
    menuThen("insert into tbl_espera_items (id_espera, seq, qty, desc_short, total) values (40, 2, 1, 'Agua', 20)",
             [](TfrmEditorplaca *menu) { menu->cmdCancel->click(); });
    EXPECT_TRUE(messages->saw(changed));
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = 40").toInt(), 2);
    EXPECT_EQ(state(2), 1);

    messages->asked.clear();
    menuThen("", [](TfrmEditorplaca *menu) {
        answerNextModal([](QWidget *m) {
            if (auto *tables = modal<TfrmlistaMesas>(m)) {
                qvtest::otherTill(QStringLiteral("update cat_mesas set estatus = 2 where id = 3"));
                find<QPushButton>(tables, "card3")->click();
            }
        });
        menu->cmdTransfer->click();
    });
    EXPECT_TRUE(messages->saw(changed));
    EXPECT_EQ(mainValue("select id_mesa from tbl_espera where id = 40").toInt(), 2);
    EXPECT_EQ(state(3), 2);
    EXPECT_EQ(audits(8) + audits(3), 0);
}

// The layout file: one section per named object with exactly the keys of the
// list, string lists in their own sections, -99 read as missing, and the first
// save moving an older file to ".bak".
TEST_F(FloorWindows, LayoutFileRoundTrip)
{
    const QString file = folder->path() + QStringLiteral("croquis_mesas.dst");
    QWidget owner;
    auto *plan = new QWidget(&owner);
    plan->setObjectName("pnlPlano");
    plan->setGeometry(0, 0, 600, 400);
    auto *tile = new QFrame(plan);
    tile->setObjectName("mesa_12");
    tile->setProperty("ClassName", QStringLiteral("TPanel"));
    tile->setProperty("Tag", 12);
    tile->setGeometry(40, 50, 100, 110);
    auto *notes = new QObject(&owner);
    notes->setObjectName("lista");
    notes->setProperty("Items", QStringList{"uno", "dos"});
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[STALE]\r\nA=1\r\n");
    }
    TSaveComps saver(&owner);
    saver.Active = false;
    saver.IniFileName = file;
    saver.SavedProperties << "Tag" << "Items";
    saver.SaveComponentsProps();
    EXPECT_TRUE(QFile::exists(folder->path() + QStringLiteral("croquis_mesas.bak")));

    const qv::layout::IniFile ini(file);
    EXPECT_FALSE(ini.hasSection("STALE"));
    using Values = qv::layout::IniFile::Values;
    EXPECT_EQ(ini.values("mesa_12"), (Values{{"Left", "40"}, {"Top", "50"}, {"Width", "100"}, {"Height", "110"},
                                             {"Tag", "12"}, {"ClassName", "TPanel"}, {"Parent", "pnlPlano"}}));
    EXPECT_EQ(ini.values("lista@#$Items"), (Values{{"Items@#$0", "uno"}, {"Items@#$1", "dos"}}));
    EXPECT_EQ(ini.read("lista", "ClassName"), "QObject");

    // A second save updates the file in place: the ".bak" stays the first one's.
    tile->move(70, 80);
    saver.SaveComponentsProps();
    EXPECT_EQ(qv::layout::IniFile(file).read("mesa_12", "Left"), "70");

    qv::layout::IniFile edited(file);
    edited.writeInt("mesa_12", "Top", -99);
    edited.write("STYLE", "SKIN", "Caramel");
    ASSERT_TRUE(edited.save(file));
    tile->setGeometry(1, 2, 3, 4);
    notes->setProperty("Items", QStringList{});
    QStringList orphans;
    saver.OnNotExistComponentEvent = [&](TSaveComps *, const QString &name, const QString &, const QString &,
                                         const QStringList &) { orphans << name; };
    saver.LoadComponentsProps();
    EXPECT_EQ(tile->geometry(), QRect(70, 2, 100, 110));
    EXPECT_EQ(notes->property("Items").toStringList(), QStringList({"uno", "dos"}));
    EXPECT_TRUE(orphans.contains("STYLE"));
    EXPECT_TRUE(orphans.contains("lista@#$Items"));
}

// Esc on the plan leaves it open (the ribbon would take a rejected plan for a
// refused user switch and end the program): leaving is "Salir del módulo", OK.
TEST_F(FloorWindows, EscapeLeavesThePlanOpen)
{
    login(Ana, 1);
    main("insert into cat_mesas (id, no_mesa, name, estatus) values (1, 1, 'Terraza 1', 0)");
    Tfrmmesas w;
    w.lbUser->setText(dmData->FStrUser);
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.loaded(), 20000);
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && w.isAncestorOf(focus) ? focus : &w, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.userSwitchRefused());
    QTest::mouseClick(w.cmdCloseM, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.userSwitchRefused());
}

// A fresh shop's plan has no tiles and says where tables are made; a table the
// catalogue writes while the plan is open gets its tile at the next redraw,
// beside the others, and the hint goes.
TEST_F(FloorWindows, EmptyPlanSaysWhereTablesAreMadeAndTakesNewOnes)
{
    login(Ana, 1);
    Tfrmmesas w;
    w.lbUser->setText(dmData->FStrUser);
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.loaded(), 20000);
    auto *hint = find<QLabel>(&w, "lbSinMesas");
    EXPECT_TRUE(w.ListaSchede.isEmpty());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("\"Catálogos\" -> \"Mesas\""))) << qPrintable(hint->text());

    main("insert into cat_mesas (id, no_mesa, name, estatus) values (1, 1, 'Terraza 1', 0)");
    main("insert into cat_mesas (id, no_mesa, name, estatus) values (2, 2, 'Barra', 0)");
    main("insert into cat_mesas (id, no_mesa, name, estatus) values (3, 3, 'Bodega', 5)");
    QTest::mouseClick(find<QPushButton>(&w, "cxButton1"), Qt::LeftButton);
    ASSERT_EQ(w.ListaSchede.size(), 2);
    EXPECT_TRUE(tileLabel(w, 1)->text().contains("Terraza 1"));
    EXPECT_TRUE(tileLabel(w, 2)->text().contains("Barra"));
    EXPECT_FALSE(w.ListaSchede[0]->geometry().intersects(w.ListaSchede[1]->geometry()));
    EXPECT_FALSE(hint->isVisible());
    QTest::mouseClick(find<QPushButton>(&w, "cxButton1"), Qt::LeftButton);
    EXPECT_EQ(w.ListaSchede.size(), 2);
}

// The floor plan saves and loads its layout through its own file only: the
// program's ini file, whatever it holds, is left as it was.
TEST_F(FloorWindows, PlanLayoutLeavesTheProgramIniAlone)
{
    login(Ana, 1);
    main("insert into cat_mesas (id, no_mesa, name, estatus) values (12, 12, 'Patio', 0)");
    const QString programIni = TSaveComps(nullptr).fileName();
    const QByteArray before = digest(programIni);
    {
        Tfrmmesas w;
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.loaded(), 20000);
        w.ListaSchede[0]->move(200, 150);
        w.cmdSaveClick();
        EXPECT_TRUE(messages->saw("El croquis se ha guardado. "));
    }
    const qv::layout::IniFile saved(Tfrmmesas::croquisFile());
    EXPECT_EQ(saved.read("mesa_12", "Left"), "200");
    EXPECT_EQ(saved.read("mesa_12", "Parent"), "pnlPlano");
    EXPECT_EQ(saved.read("mesa_12", "ClassName"), "TPanel");
    Tfrmmesas again;
    again.show();
    QTRY_VERIFY_WITH_TIMEOUT(again.loaded(), 20000);
    EXPECT_EQ(again.ListaSchede[0]->pos(), QPoint(200, 150));
    EXPECT_EQ(digest(programIni), before);
}

// A tile dragged past the plan's edge stops at it; with CanMoveOutParent it leaves.
TEST_F(FloorWindows, DragStaysInsideThePlan)
{
    QWidget owner;
    owner.resize(500, 400);
    auto *plan = new QWidget(&owner);
    plan->setGeometry(0, 0, 300, 200);
    auto *tile = new QFrame(plan);
    tile->setObjectName("mesa_1");
    tile->setGeometry(10, 10, 100, 110);
    owner.show();
    TSelectOnRunTime designer(&owner);
    designer.setActive(true);
    designer.setSelectControl(tile);
    ASSERT_EQ(designer.SelectControl(), tile);
    EXPECT_EQ(designer.node(4)->parentWidget(), plan);
    EXPECT_EQ(designer.node(4)->pos(), QPoint(104, 114));
    const auto drag = [&](QPoint by) {
        const QPoint start = tile->mapToGlobal(QPoint(5, 5));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(start), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(tile, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(start + by), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(start + by), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &release);
    };
    drag({1000, 1000});
    EXPECT_EQ(tile->pos(), QPoint(200, 90));
    drag({-5000, -5000});
    EXPECT_EQ(tile->pos(), QPoint(0, 0));
    designer.OnCanMove = [](TSelectOnRunTime *, QWidget *, bool &, bool &out) { out = true; };
    drag({350, 0});
    EXPECT_EQ(tile->pos(), QPoint(350, 0));
    // Deselected, the tile's own events are its own again.
    designer.setSelectControl(nullptr);
    drag({-100, 0});
    EXPECT_EQ(tile->pos(), QPoint(350, 0));
}

// The customer display over a till whose code box has the focus: the focus
// stays there, and the display follows the working copy's lines and total.
TEST_F(FloorWindows, CustomerDisplayKeepsTheFocus)
{
    QWidget till;
    auto *code = new QLineEdit(&till);
    code->setObjectName("edCodebar");
    qvtest::showActive(&till);
    code->setFocus();
    ASSERT_TRUE(code->hasFocus());
    Tfrmscrenservice display;
    bool open = false;
    display.codeBox = code;
    display.openChanged = [&](bool o) { open = o; };
    display.show();
    EXPECT_TRUE(open);
    EXPECT_TRUE(display.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(display.testAttribute(Qt::WA_ShowWithoutActivating));
    QTest::keyClicks(QApplication::focusWidget(), "750");
    EXPECT_EQ(code->text(), "750");
    addLine({1, 10, 2, "Tacos", 0, 100.5});
    local("update parts set unitario_neto = 50.25 where seq = 1");
    QTRY_COMPARE(display.parts->rowCount(), 1);
    EXPECT_EQ(display.edTotal->text(), "$100.50");
    addLine({2, 11, 1, "Agua", 0, 15});
    QTRY_COMPARE(display.edTotal->text(), QStringLiteral("$115.50"));
    EXPECT_EQ(display.parts->row(1).desc, "Agua");
    local("delete from parts");
    QTRY_COMPARE(display.parts->rowCount(), 0);
    EXPECT_TRUE(code->hasFocus());
    display.close();
    EXPECT_FALSE(open);
}

// The cashier's scanner: "25#marker" and "25" pick record 25; a missing id or
// a code that is not a number says "No encontrado." and the list stays open.
TEST_F(FloorWindows, WaitingListScannerAndFinished)
{
    login(Ana, 1);
    main("insert into tbl_espera (id, name, tipo_oper, id_user, b_finalizado) values (25, 'Pedido', 2, 7, 1)");
    main("insert into tbl_espera (id, name, tipo_oper, id_user) values (26, 'Mesa 4', 1, 8)");
    for (const char *code : {"25#AB12CD", "25"}) {
        SCOPED_TRACE(code);
        TfrmListaEspera w;
        w.Tag = qv::waiting::FromCashier;
        qvtest::showActive(&w);
        EXPECT_TRUE(w.pnBottom->isVisible() && w.edCodebar->isVisible() && w.cxButton1->isHidden());
        EXPECT_EQ(w.cxButton2->text(), "Seleccionar pedido");
        QTest::keyClicks(w.edCodebar, QString::fromLatin1(code));
        QTest::keyClick(w.edCodebar, Qt::Key_Return);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.FID, 25);
    }
    for (const char *code : {"99", "X#1"}) {
        SCOPED_TRACE(code);
        TfrmListaEspera w;
        w.Tag = qv::waiting::FromCashier;
        qvtest::showActive(&w);
        QTest::keyClicks(w.edCodebar, QString::fromLatin1(code));
        QTest::keyClick(w.edCodebar, Qt::Key_Return);
        EXPECT_EQ(messages->last(), "No encontrado.");
        EXPECT_TRUE(w.isVisible());
    }
    TfrmListaEspera finished;
    finished.Tag = qv::waiting::Finished;
    qvtest::showActive(&finished);
    ASSERT_EQ(finished.qryTickets->rowCount(), 1);
    EXPECT_EQ(finished.qryTickets->row(0).id, 25);
    EXPECT_TRUE(finished.pnBottom->isHidden());
    EXPECT_FALSE(finished.cmdCobrar->isHidden());
    EXPECT_TRUE(finished.cmdCancelar->isHidden()); // B_DELTMP off
}

// The user switch offers only the employees who may take over a till and
// refuses a blank or wrong password, staying open; the bag count must reach
// the labels printed before the delivery is confirmed.
TEST_F(FloorWindows, UserSwitchAndBags)
{
    {
        TfrmChangeUsersoft none;
        qvtest::showActive(&none);
        none.cmdOk->click();
        EXPECT_EQ(messages->last(), "No se encontró información de usuarios.");
    }
    main("update cat_employees set passwrd = ?, b_change_user_close_ptv = 1 where id = 8",
         {qv::hashPassword(QStringLiteral("luis9"), 1000)});
    TfrmChangeUsersoft w;
    qvtest::showActive(&w);
    ASSERT_EQ(w.employees.size(), 1u);
    EXPECT_EQ(w.lbUser->text(), "LUIS");
    w.cmdOk->click();
    EXPECT_EQ(messages->last(), "No se ha capturado la clave de acceso.");
    QTest::keyClicks(w.edPwd, "mal");
    QTest::keyClick(w.edPwd, Qt::Key_Return);
    EXPECT_EQ(messages->last(), "No se encontró al usuario.");
    EXPECT_TRUE(w.isVisible());
    w.edPwd->clear();
    QTest::keyClicks(w.edPwd, "luis9");
    w.cmdOk->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(dmData->FIdUser, Luis);
    EXPECT_EQ(dmData->FStrUser, "LUIS");

    struct Case {
        int counted;
        bool accepted;
    } cases[] = {{2, false}, {3, true}, {4, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.counted);
        TfrmconfirmacionBolsas bags;
        bags.FNumero = 3;
        qvtest::showActive(&bags);
        EXPECT_EQ(bags.lbBolsas->text(), "3");
        EXPECT_EQ(bags.spnqty->value(), 1);
        bags.spnqty->setValue(c.counted);
        bags.cmdOk->click();
        EXPECT_EQ(bags.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(messages->last(), c.accepted ? QStringLiteral("¿Desea finalizar la entrega?")
                                               : QStringLiteral("No se ha capturado la totalidad de las bolsas."));
    }
}

} // namespace
