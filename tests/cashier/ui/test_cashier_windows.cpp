// The cashier's windows driven as a user would, offscreen: the options menu of
// the sale editor, the cash movements window and the cash-cut filter.

#include "../../sales/ui/sale_dialog_helpers.h"
#include "../cashier_fixture.h"

#include "cashier/cash/frm_EditorFondoCaja.h"
#include "cashier/cashcut/frm_filtercut.h"
#include "cashier/jugs/frm_jugs.h"
#include "cashier/menu/frm_MenuPtv.h"
#include "cashier/seams/CashierSeams.h"
#include "core/seams/CoreSeams.h"
#include "core/settings/frm_ticket_formats.h"
#include "sales/charge/frm_sale_widgets.h"

#include "cashier/cashcut/CashCut.h"

#include "core/db/MemoryTable.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>

namespace {

using qv::Currency;

class CashierWindows : public qvtest::CashierFixture
{
protected:
    void TearDown() override
    {
        qv::coreSeams().openInventoryEntry = nullptr;
        qv::cashierSeams() = {};
        CashierFixture::TearDown();
    }
    static void expectFits(QWidget &w)
    {
        const QSize s = w.size().expandedTo(w.minimumSizeHint());
        EXPECT_LE(s.width(), 1024) << qPrintable(w.objectName());
        EXPECT_LE(s.height(), 768) << qPrintable(w.objectName());
    }
    static void screenshot(QWidget &w, const char *file)
    {
        EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + QLatin1Char('/') + QLatin1String(file)));
    }
};

// The float asked when a cashier logs in names what is asked; the amount typed
// into the box that has the focus is what the dialog gives back.
TEST_F(CashierWindows, TheOpeningFloatIsLabelled)
{
    TfrmEditorcaja w;
    qvtest::showActive(&w);
    auto *caption = qvtest::find<QLabel>(&w, "lbMonto");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("&Fondo de caja:"));
    EXPECT_EQ(caption->buddy(), QApplication::focusWidget());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("500"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w.monto(), qv::Currency::fromUnits(500));
}

// Each naming button closes the menu with OK and its code; "Cerrar" closes it
// with Cancel and no code.
TEST_F(CashierWindows, MenuButtonsNameTheirActions)
{
    login(Ana, 0x1);
    const std::pair<const char *, int> buttons[] = {
        {"SpeedButton7", 1},  {"SpeedButton6", 2},  {"cmdLoadInfo", 3},   {"SpeedButton4", 4},   {"prodRapido", 5},
        {"cmdOtherbd", 6},    {"cmdLastventas", 7}, {"cmdSaldo", 8},      {"spnDevolver", 10},   {"SpeedButton13", 11},
        {"cmdCatalogos", 13}, {"cmdCambio", 15},    {"cmdFondoCaja", 16}, {"cmdSalidaCaja", 17}, {"cmdClose", -1},
    };
    for (const auto &[name, code] : buttons) {
        TfrmMenuPtv menu;
        qvtest::showActive(&menu);
        EXPECT_EQ(menu.FTipoAccion, -1);
        QTest::mouseClick(qvtest::find<QPushButton>(&menu, name), Qt::LeftButton);
        EXPECT_EQ(menu.FTipoAccion, code) << name;
        EXPECT_EQ(menu.result(), code < 0 ? QDialog::Rejected : QDialog::Accepted) << name;
    }
}

// "Entrada de inventario" shows only with privilege 11 and leaves the menu
// open; so does a cash cut, cancelled at its filter.
TEST_F(CashierWindows, MenuActionsThatStayInTheMenu)
{
    int entries = 0;
    qv::coreSeams().openInventoryEntry = [&entries] { return ++entries > 0; };
    login(Ana, 0x800);
    {
        TfrmMenuPtv menu;
        qvtest::showActive(&menu);
        EXPECT_TRUE(menu.cmdIn->isVisible());
        QTest::mouseClick(menu.cmdIn, Qt::LeftButton);
        EXPECT_EQ(entries, 1);
        bool filterShown = false;
        qvtest::answerNextModal([&filterShown](QWidget *w) {
            filterShown = qobject_cast<Tfrmfiltercut *>(w) != nullptr;
            static_cast<QDialog *>(w)->reject();
        });
        QTest::mouseClick(menu.cmdCorte, Qt::LeftButton);
        EXPECT_TRUE(filterShown);
        EXPECT_TRUE(menu.isVisible());
        EXPECT_EQ(menu.FTipoAccion, -1);
        expectFits(menu);
        screenshot(menu, "menu_ptv.png");
    }
    login(Ana, 0);
    TfrmMenuPtv menu;
    qvtest::showActive(&menu);
    EXPECT_FALSE(menu.cmdIn->isVisible());
}

// The editor's menu as the editor opens it: "Catálogos adicionales" needs
// privilege 17, "Tipo de cambio" an active currency 2; "Cerrar" gives -1.
TEST_F(CashierWindows, TheEditorsMenuFollowsRightsAndSettings)
{
    struct Case
    {
        int privileges;
        int currencyStatus;
        bool catalogues, exchange;
    };
    main("update or insert into cat_stmoneda (id, desc_, status) values (2, 'DOLAR', 0) matching (id)");
    for (const Case &c : {Case{0x20000, 1, true, true}, Case{0x800, 0, false, false}}) {
        login(Ana, c.privileges);
        main("update cat_stmoneda set status = ? where id = 2", {c.currencyStatus});
        bool catalogues = !c.catalogues, exchange = !c.exchange;
        qvtest::answerNextModal([&](QWidget *w) {
            auto *menu = static_cast<TfrmMenuPtv *>(w);
            catalogues = menu->cmdCatalogos->isVisible();
            exchange = menu->cmdCambio->isVisible();
            QTest::mouseClick(menu->cmdClose, Qt::LeftButton);
        });
        EXPECT_EQ(openOptionsMenu(nullptr), -1);
        EXPECT_EQ(catalogues, c.catalogues);
        EXPECT_EQ(exchange, c.exchange);
    }
}

// An administrator records a movement for another employee: it is stored for
// that till with the capturing user, the fields reset, and "Filtrar" lists it.
TEST_F(CashierWindows, AnAdministratorRecordsForAnotherEmployee)
{
    login(Ana, 0x1);
    std::vector<int> uploaded;
    qv::cashierSeams().uploadSwitches = [] { return qv::cash::UploadSwitches{true, true, true, true}; };
    qv::cashierSeams().uploadCashMove = [&uploaded](int id) {
        uploaded.push_back(id);
        return true;
    };
    TfrmEditorFondoCaja w;
    qvtest::showActive(&w);
    EXPECT_TRUE(w.cmdDelete->isVisible());
    EXPECT_TRUE(w.lucbEmps->isEnabled());
    EXPECT_EQ(w.lucbEmps->currentData().toInt(), Ana);
    w.lucbEmps->setCurrentIndex(w.lucbEmps->findData(Luis));
    w.cbTipo->setCurrentIndex(1);
    QTest::keyClicks(w.edMonto, QStringLiteral("75.5"));
    w.memComentario->setPlainText(QStringLiteral("retiro"));
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_TRUE(messages->saw(QStringLiteral("¿Está seguro de finalizar la operación?")));
    EXPECT_EQ(messages->last(), QStringLiteral("Operación finalizada con éxito. "));
    const int id = mainValue("select max(id) from tbl_fondocaja").toInt();
    EXPECT_EQ(uploaded, std::vector<int>{id});
    EXPECT_EQ(mainValue("select id_user from tbl_fondocaja where id = ?", {id}).toInt(), Luis);
    EXPECT_EQ(mainValue("select id_user_change from tbl_fondocaja where id = ?", {id}).toInt(), Ana);
    EXPECT_EQ(mainValue("select b_tipo from tbl_fondocaja where id = ?", {id}).toInt(), 1);
    EXPECT_EQ(Currency::fromVariant(mainValue("select amount from tbl_fondocaja where id = ?", {id})),
              *Currency::fromString(u"75.5"));
    EXPECT_EQ(qv::ui::amountOf(w.edMonto), Currency());
    EXPECT_TRUE(w.memComentario->toPlainText().isEmpty());
    EXPECT_EQ(w.lucbEmps->currentData().toInt(), Luis);
    EXPECT_EQ(w.sqlListaCaja->rowCount(), 0);
    QTest::mouseClick(w.cmdFilter, Qt::LeftButton);
    ASSERT_EQ(w.sqlListaCaja->rowCount(), 1);
    EXPECT_EQ(w.sqlListaCaja->rows()[0].operacion, QStringLiteral("Salida en caja"));
    EXPECT_EQ(w.sqlListaCaja->index(0, 3).data().toString(), QStringLiteral("$75.50")) << "in the money format of the rest";

    // Deleting asks first; No keeps the row.
    w.tvcajaCH->setCurrentIndex(w.sqlListaCaja->index(0, 0));
    messages->answers = {mrNo};
    QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
    EXPECT_EQ(w.sqlListaCaja->rowCount(), 1);
    messages->answers = {mrYes};
    QTest::mouseClick(w.cmdDelete, Qt::LeftButton);
    EXPECT_EQ(w.sqlListaCaja->rowCount(), 0);
    expectFits(w);
    screenshot(w, "editor_fondo_caja.png");
}

// A cashier records only for themselves and sees no delete; an empty amount,
// a "No" and "&Cancelar" store nothing, and "&Cancelar" never closes the window.
TEST_F(CashierWindows, ACashierRecordsOnlyForThemselves)
{
    login(Luis, 0);
    TfrmEditorFondoCaja w;
    qvtest::showActive(&w);
    EXPECT_FALSE(w.cmdDelete->isVisible());
    EXPECT_FALSE(w.lucbEmps->isEnabled());
    EXPECT_EQ(w.lucbEmps->currentData().toInt(), Luis);
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(messages->last(), QStringLiteral("Debe capturar el valor de la entrada."));
    QTest::keyClicks(w.edMonto, QStringLiteral("10"));
    messages->answers = {mrNo};
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(messages->last(), QStringLiteral("Operación cancelada."));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(qv::ui::amountOf(w.edMonto), Currency());
    EXPECT_EQ(mainValue("select count(*) from tbl_fondocaja").toInt(), 0);

    // Enter in the amount saves as "&Ok" does, a decimal comma read as the point.
    w.edMonto->setFocus();
    w.edMonto->selectAll();
    QTest::keyClicks(w.edMonto, QStringLiteral("12,5"));
    messages->answers = {mrYes};
    QTest::keyClick(w.edMonto, Qt::Key_Return);
    EXPECT_EQ(messages->last(), QStringLiteral("Operación finalizada con éxito. "));
    EXPECT_EQ(Currency::fromVariant(mainValue("select max(amount) from tbl_fondocaja")), *Currency::fromString(u"12.5"));
}

// The cut's filter: the hour filter proposes 08:00 without a cut mark and the
// last mark with one; "Cliente..." alone enables the picker.
TEST_F(CashierWindows, TheCutFilterProposesTheStartHour)
{
    login(Ana, 0x1);
    Tfrmfiltercut w;
    qvtest::showActive(&w);
    EXPECT_FALSE(w.chCut->isVisible());
    EXPECT_FALSE(w.spnTmini->isEnabled());
    w.chTm->setChecked(true);
    EXPECT_TRUE(w.spnTmini->isEnabled());
    EXPECT_EQ(w.spnTmini->time(), QTime(8, 0));
    w.chTm->setChecked(false);
    ASSERT_TRUE(dmData->executeScript(qv::cashcut::cutMarkScript(QDate::currentDate(), QTime(14, 15), Ana)));
    w.chTm->setChecked(true);
    EXPECT_EQ(w.spnTmini->time(), QTime(14, 15));

    EXPECT_FALSE(w.lbCliente->isEnabled());
    w.cbCliente->setCurrentIndex(3);
    EXPECT_TRUE(w.lbCliente->isEnabled());
    w.cbCliente->setCurrentIndex(1);
    EXPECT_EQ(w.lbCliente->text(), QStringLiteral("Público en General"));
    main("insert into cat_clients (id, name, rfc) values (40, 'PUBLICO', 'XAXX010101000')");
    main("insert into cat_clients (id, name, rfc) values (41, 'OTRO', 'XAXX010101000 ')");
    QTest::mouseClick(w.cmdOk, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.FStrCliente, QStringLiteral("1,40,41")); // 1 is the seeded public client
    expectFits(w);
}

} // namespace

// The jug settings editor opens on the stored relation, so saving other settings keeps
// it; unticking the module clears the choice and disables the relation.
TEST_F(CashierWindows, JugEditorKeepsTheStoredRelation)
{
    ASSERT_TRUE(dmData->executeScript(
        {{"insert into products (id, desc_short, inv_qty, b_activate, b_favoritos, b_tipo_botellones, id_botella_llena) "
          "values (9701, 'Vacío', 3, 1, 1, 0, 9702)",
          {}},
         {"insert into products (id, desc_short, inv_qty, b_activate, b_favoritos, b_tipo_botellones) "
          "values (9702, 'Lleno', 0, 1, 1, 1)",
          {}}}));
    TfrmconfigAddbotellones jugs;
    expectFits(jugs);
    QString shown;
    jugs.runEditor = [&shown](TfrmeditorCon &editor) {
        editor.show();
        shown = editor.lbProd->text();
        editor.edComision->setValue(4);
        return true;
    };
    for (int r = 0; r < jugs.sqlConfigProd->rowCount(); ++r)
        if (jugs.sqlConfigProd->value(r, QStringLiteral("ID")).toInt() == 9701)
            jugs.tvConfig->setCurrentIndex(jugs.sqlConfigProd->index(r, 0));
    jugs.cmdConfigurarClick();
    EXPECT_EQ(shown, QStringLiteral("Lleno"));
    EXPECT_EQ(qvtest::mainValue("select id_botella_llena from products where id = 9701").toInt(), 9702);
    EXPECT_EQ(qvtest::mainValue("select comision_botellon from products where id = 9701").toDouble(), 4);

    TfrmeditorCon editor;
    editor.cxTipoprod->setChecked(true);
    editor.setRgProducto(0);
    editor.setRelation(9702, QStringLiteral("Lleno"));
    editor.cxTipoprod->setChecked(false);
    EXPECT_EQ(editor.rgProducto(), -1);
    EXPECT_FALSE(editor.cmdRelacionar->isEnabled());
    EXPECT_EQ(editor.lbProd->text(), QStringLiteral("SIN RELACIÓN"));
}
