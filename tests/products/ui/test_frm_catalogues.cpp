// The catalogue manager, its editors, the employee editor and the supplier
// editor, driven offscreen by object name.

#include "../../core/ui/test_frm_helpers.h"
#include "../products_fixture.h"
#include "OtherTill.h"
#include "core/db/ReadCheck.h"
#include "products/catalogues/frm_catalogue_editor.h"
#include "products/catalogues/frm_catman.h"
#include "products/editor/frm_product_dialogs.h"
#include "products/list/frm_list_tools.h"
#include "products/employees/frm_emp_editor.h"
#include "products/suppliers/frm_suppliers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>

using namespace qv::products;
using qvtest::mainValue;

using qvtest::child;
using qvtest::onNextModal;

namespace {

// Drives the windows as a user would, with clicks and keys sent to widgets found by object name,
// then checks window results, recorded messages and stored rows. A modal dialog holds up the click
// that opens it, so its handler is queued with onNextModal beforehand and works from inside the
// dialog. Answers to questions are likewise put in messages->answers before the click that asks.
// Rights and switches are set before a window is built. Tests of concurrent edits let another till
// write after the editor is shown and before OK is clicked.
void click(QWidget *w, const char *name) { QTest::mouseClick(child(w, name), Qt::LeftButton); }

// Clears the box directly but sends the text as key events, so the widget's own input handling
// takes part, which setting the text from code could bypass.
void typeInto(QWidget *w, const char *name, const QString &text)
{
    auto *e = child<QLineEdit>(w, name);
    e->clear();
    QTest::keyClicks(e, text);
}

using CatalogueWindows = qvtest::ProductsTest;

// privileges is the bit mask given to SetLoginData; active is the catalogue number expected from
// activeCatalogue, or -1 for none.
struct ManagerCase {
    const char *name;
    int privileges;
    int active;
    QString editorCaption; // what "Añadir" opens
};

// Who sees what: the first shown tab is active and "Añadir" adds there; without
// either right nothing is active and the buttons are off.
TEST_F(CatalogueWindows, ManagerActivatesTheFirstTabTheUserMaySee)
{
    // With brands switched off, catalogue 0 cannot be the first tab, so the first case has to land
    // on 4.
    AppConfig.FUseCat_Marcas = 0;
    AppConfig.FUseCat_Categoria = 0;
    const std::vector<ManagerCase> cases = {
        {"catalogues, brands off", 1 << 17, 4, "Unidad de medida"},
        {"mechanics with auto parts", 1 << 19, 21, "Editor de mecánicos"},
        {"neither", 0, -1, {}},
    };
    for (const ManagerCase &c : cases) {
        // Only the rights change, the logged user stays the same. Each case then builds its own
        // manager, so no tab state carries over.
        dmData->SetLoginData(dmData->GetLoggedUser(), c.privileges);
        TfrmCatMan w;
        w.show();
        EXPECT_EQ(w.activeCatalogue(), c.active) << c.name;
        EXPECT_EQ(child(&w, "cmdAdd")->isEnabled(), c.active >= 0) << c.name;
        EXPECT_EQ(child(&w, "cmdDelete")->isEnabled(), c.active >= 0) << c.name;
        // The add button is disabled in this case, so a click would open no dialog for the handler
        // to meet.
        if (c.active < 0)
            continue;
        QString opened;
        // Notes the caption and rejects, so the editor closes and nothing is added.
        onNextModal([&opened](QWidget *m) {
            opened = m->windowTitle();
            static_cast<QDialog *>(m)->reject();
        });
        click(&w, "cmdAdd");
        EXPECT_EQ(opened, c.editorCaption) << c.name;
        if (c.active == 4)
            w.grab().save(qvtest::outputFolder() + "/catalogos.png"); // for a reader to look at
    }
}

// A brand added, renamed and deleted through the one-field dialog.
TEST_F(CatalogueWindows, BrandAddedRenamedAndDeletedThroughTheNameDialog)
{
    AppConfig.FUseCat_Marcas = 1;
    TfrmCatMan w;
    w.show();
    // Catalogue 0 is the brands tab, whose model the checks below read.
    ASSERT_EQ(w.activeCatalogue(), 0);
    onNextModal([](QWidget *m) {
        typeInto(m, "edElement", "toyota");
        click(m, "cmdOk");
    });
    click(&w, "cmdAdd");
    // An assert, because the next line reads row 0. The new brand must be listed without reopening
    // the window.
    ASSERT_EQ(w.model(0)->rowCount(), 1);
    EXPECT_EQ(w.model(0)->row(0).values.value(0).toString(), "TOYOTA");

    QString shown;
    onNextModal([&shown](QWidget *m) {
        // Read before typeInto clears the box: the dialog must open with the stored name.
        shown = child<QLineEdit>(m, "edElement")->text();
        typeInto(m, "edElement", "lexus");
        click(m, "cmdOk");
    });
    click(&w, "cmdEdit");
    EXPECT_EQ(shown, "TOYOTA");
    EXPECT_EQ(mainValue("select name from cat_brands").toString(), "LEXUS");

    // The delete asks its question during the click, so the answer has to be waiting.
    messages->answers = {mrYes};
    click(&w, "cmdDelete");
    EXPECT_TRUE(messages->saw("¿Está seguro de eliminar el registro seleccionado?"));
    EXPECT_EQ(w.model(0)->rowCount(), 0);
    EXPECT_EQ(count("select count(*) from cat_brands"), 0);
    // With the list empty, edit only shows a message. No dialog opens, hence no handler is queued.
    click(&w, "cmdEdit");
    EXPECT_EQ(messages->last(), "No hay elementos en la vista seleccionada.");
}

// At 1024 x 768 the tab strip holds more catalogues than it shows: a user who
// picks a tab can still reach every later one by the strip's scroll arrows, and
// the tab picked stays in view.
TEST_F(CatalogueWindows, EveryTabReachableByTheStripAt1024x768)
{
    // Both switches on, so that the brand and category tabs also take up room in the strip.
    AppConfig.FUseCat_Marcas = AppConfig.FUseCat_Categoria = 1;
    TfrmCatMan w;
    bool reached = false;
    // The checks run inside the manager's own modal loop, since exec below returns only when the
    // window closes. That is also why the handler ends with accept.
    onNextModal([&](QWidget *) {
        // Drops any maximised state first, so that the size set next is the one that applies.
        w.setWindowState(Qt::WindowNoState);
        w.setGeometry(0, 0, 1024, 768);
        auto *tabs = w.findChild<QTabWidget *>("gridCatMan");
        QTabBar *bar = tabs->tabBar();
        // Lets pending layout events run, so that the tab and arrow positions read below belong to
        // the new size.
        QTest::qWait(0);
        // The part of the strip the scroll arrows leave uncovered.
        const auto uncovered = [bar] {
            // Cuts the bottom to the pixel above each visible arrow. A strip 600 pixels high with
            // an arrow starting at 560 goes from bottom 599 to 559. Only the bottom is cut,
            // because the strip is vertical with its arrows at the lower end.
            QRect r = bar->rect();
            for (QToolButton *b : bar->findChildren<QToolButton *>())
                if (b->isVisible())
                    r.setBottom(qMin(r.bottom(), b->geometry().top() - 1));
            return r;
        };
        // The whole tab must fit: one partly under an arrow or past the edge counts as not shown.
        const auto shown = [&](int index) { return uncovered().contains(bar->tabRect(index)); };
        // Clicks a tab by its caption, scrolling the strip down or up to it first.
        const auto pick = [&](const QString &caption) {
            // Hidden tabs keep their index, so they are in count() and must be passed over. If no
            // visible tab has the caption, index stays -1 and the pick fails.
            int index = -1;
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i) && bar->tabText(i) == caption)
                    index = i;
            if (index < 0)
                return false;
            // The limit of 60 clicks makes a strip that never brings the tab into view fail the
            // test instead of hanging it.
            for (int tries = 0; tries < 60 && !shown(index); ++tries) {
                // A tab that ends below the uncovered part needs scrolling down; any other hidden
                // tab lies above it.
                const bool below = bar->tabRect(index).bottom() > uncovered().bottom();
                QToolButton *arrow = nullptr;
                // Accepts the vertical or the horizontal arrow for each direction, so the search
                // does not depend on which pair the strip draws. Disabled arrows are passed over:
                // at the end of the strip no arrow is found and the pick fails.
                for (QToolButton *b : bar->findChildren<QToolButton *>())
                    if (b->isVisible() && b->isEnabled() && (b->arrowType() == (below ? Qt::DownArrow : Qt::UpArrow)
                                                             || b->arrowType() == (below ? Qt::RightArrow : Qt::LeftArrow)))
                        arrow = b;
                if (!arrow)
                    return false;
                QTest::mouseClick(arrow, Qt::LeftButton);
            }
            if (!shown(index))
                return false;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
            // Looks again after the click, because making a tab current can itself scroll the
            // strip.
            return shown(index) && bar->currentIndex() == index;
        };
        // Begins and ends with the same caption, so the strip must also scroll back after going to
        // the later tabs. The captions hold accented letters, hence fromUtf8.
        for (const char *caption : {"Marcas", "I.V.A.", "Mot. entradas", "Motivos de eliminación (TMP)", "Países",
                                    "Marcas"})
            EXPECT_TRUE(pick(QString::fromUtf8(caption))) << caption;
        // Set after the picks, so the check behind exec shows that the handler ran through to
        // here.
        reached = true;
        w.accept();
    });
    w.exec();
    EXPECT_TRUE(reached);
    // Brands was the last tab picked, so the window must agree with the strip about which
    // catalogue is active.
    EXPECT_EQ(w.activeCatalogue(), 0);
}

// A delete the database refuses shows its message and the row stays listed.
TEST_F(CatalogueWindows, RefusedDeleteShowsTheMessageAndKeepsTheRow)
{
    execMain("insert into cat_banks (id, name) values (901, 'BANCO UNO')");
    // The condition 1 = 1 refuses every delete on this table, whichever row is selected.
    refuseWhen("CAT_BANKS", "delete", "1 = 1", "banco en uso");
    TfrmCatMan w;
    w.show();
    // view(15) is the table itself, while setCurrentWidget needs the tab page, which is the
    // table's parent.
    w.findChild<QTabWidget *>("gridCatMan")->setCurrentWidget(w.view(15)->parentWidget());
    ASSERT_EQ(w.activeCatalogue(), 15);
    // Answering yes takes the delete as far as the database, where the refusal happens.
    messages->answers = {mrYes};
    click(&w, "cmdDelete");
    EXPECT_TRUE(messages->last().contains("banco en uso")) << qPrintable(messages->last());
    EXPECT_EQ(w.model(15)->rowCount(), 1);
}

// A statement the database refuses keeps the editor open with its message;
// the dependent look-ups follow the country chosen.
TEST_F(CatalogueWindows, EditorStaysOpenWhenTheDatabaseRefuses)
{
    // The country goes in first, because the state refers to it through id_pais.
    execMain("insert into cat_countries (id, name) values (901, 'PAIS UNO')");
    execMain("insert into cat_states (id, id_pais, name) values (901, 901, 'ESTADO UNO')");
    TfrmCatalogueEditor loc(EditorKind::Localidad);
    loc.show();
    auto *country = child<QComboBox>(&loc, "lucbPais");
    // Finds the country by its key, not its position. Changing the index fills the state box,
    // which must then hold the single state of country 901.
    country->setCurrentIndex(country->findData(901));
    EXPECT_EQ(child<QComboBox>(&loc, "lucbState")->count(), 1);

    TfrmCatalogueEditor state(EditorKind::Estado);
    state.show();
    auto *c = child<QComboBox>(&state, "lucbPais");
    c->setCurrentIndex(c->findData(901));
    // A name of 26 characters passes the edit box and is turned down by the database, whose
    // message must name the table.
    typeInto(&state, "edName", QString(26, QLatin1Char('N')));
    click(&state, "cmdOk");
    EXPECT_TRUE(state.isVisible());
    EXPECT_NE(state.result(), QDialog::Accepted);
    EXPECT_TRUE(messages->last().contains("CAT_STATES", Qt::CaseInsensitive)) << qPrintable(messages->last());
    // Reuses the same window: after a refusal, correcting the text and pressing OK again has to
    // save exactly one row.
    typeInto(&state, "edName", "NUEVO");
    click(&state, "cmdOk");
    EXPECT_EQ(state.result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from cat_states where name = 'NUEVO'"), 1);
}

// Point-of-sale only empties the rights at once and locks the back office; a
// non-administrator cannot tick the administrator right.
TEST_F(CatalogueWindows, EmployeeEditorRightsFollowThePointOfSaleMarkAndTheEditor)
{
    TfrmEmpEditor w;
    w.show();
    auto *privs = child<QListWidget>(&w, "lstPrivs");
    // Rows 4 and 17 behave differently under the point-of-sale mark: both lose their tick, but
    // only 4 is locked.
    privs->item(4)->setCheckState(Qt::Checked);
    privs->item(17)->setCheckState(Qt::Checked);
    child<QCheckBox>(&w, "dbPtv")->setChecked(true);
    EXPECT_EQ(privs->item(4)->checkState(), Qt::Unchecked);
    EXPECT_EQ(privs->item(17)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(privs->item(4)->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(privs->item(17)->flags() & Qt::ItemIsEnabled);
    // Taking the mark off unlocks row 4 but does not bring its tick back, as the cleared rights
    // are not remembered.
    child<QCheckBox>(&w, "dbPtv")->setChecked(false);
    EXPECT_TRUE(privs->item(4)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(privs->item(4)->checkState(), Qt::Unchecked);

    // Holds bit 18 alone, so this user lacks the rights of rows 0 and 17, and the editor must show
    // both disabled. The mask is set before the second editor is built.
    dmData->SetLoginData(dmData->GetLoggedUser(), 1 << 18);
    TfrmEmpEditor limited;
    limited.show();
    EXPECT_FALSE(child<QListWidget>(&limited, "lstPrivs")->item(0)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(child<QListWidget>(&limited, "lstPrivs")->item(17)->flags() & Qt::ItemIsEnabled);
    // The name is left out on purpose: the first OK must refuse and leave the window usable for a
    // second try.
    typeInto(&limited, "edUser", "eva");
    typeInto(&limited, "edPassword", "clave-eva");
    click(&limited, "cmdOk");
    EXPECT_EQ(messages->last(), "Es obligatorio introducir el nombre del empleado.");
    typeInto(&limited, "edName", "eva");
    click(&limited, "cmdOk");
    ASSERT_EQ(limited.result(), QDialog::Accepted);
    // The employee's name is stored in capitals while the user name stays as typed, so the look-up
    // uses 'eva' and expects EVA.
    EXPECT_EQ(mainValue("select name from cat_employees where username = 'eva'").toString(), "EVA");
    // The password is the first argument and the user name the second.
    EXPECT_TRUE(dmData->Validate_clave("clave-eva", "eva"));
}

// An employee editor left open while another administrator changes the
// user's rights saves nothing and says so, so that change is not undone; one
// left alone saves.
TEST_F(CatalogueWindows, EmployeeEditorDoesNotUndoRightsChangedMeanwhile)
{
    dmData->SetLoginData(dmData->GetLoggedUser(), 1);
    // Luis starts with 1 << 17, which is 131072. "granted" adds 16, bit 4, giving 131088, and
    // "revoked" leaves 0. The rights column is what must be stored at the end, so a refused save
    // has to keep the other till's value.
    const struct { const char *name; const char *meanwhile; int rights; bool saved; } cases[] = {
        {"granted", "update cat_employees set uprivs = uprivs + 16 where username = 'luis'", (1 << 17) | 16, false},
        {"revoked", "update cat_employees set uprivs = 0 where username = 'luis'", 0, false},
        {"untouched", nullptr, 1 << 17, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh row for each case, with the same rights and no phone. Its id changes every time
        // and is therefore looked up.
        execMain("delete from cat_employees where username = 'luis'");
        execMain("insert into cat_employees (name, username, uprivs) values ('LUIS', 'luis', ?)", {1 << 17});
        TfrmEmpEditor w;
        // Tag 1 with an id means editing an existing row. Both are set before show, so the editor
        // has that row when the other till writes.
        w.Tag = 1;
        w.FID = mainValue("select id from cat_employees where username = 'luis'").toInt();
        w.show();
        // Must come after show: a change made earlier would simply be loaded and there would be no
        // conflict.
        if (c.meanwhile)
            qvtest::otherTill(QString::fromLatin1(c.meanwhile));
        // Only the phone is edited. The rights are not touched here, yet a change to them alone
        // must stop the save.
        auto *phone = child<QLineEdit>(&w, "edPhone");
        phone->setFocus();
        QTest::keyClicks(phone, "6181112233");
        click(&w, "cmdOk");
        EXPECT_EQ(w.result() == QDialog::Accepted, c.saved) << qPrintable(messages->last());
        if (!c.saved) {
            EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
        }
        // Both columns are checked: a refused save may write neither its old rights nor the new
        // phone.
        EXPECT_EQ(mainValue("select uprivs from cat_employees where id = ?", {w.FID}).toInt(), c.rights);
        EXPECT_EQ(mainValue("select phone from cat_employees where id = ?", {w.FID}).toString(),
                  c.saved ? QStringLiteral("6181112233") : QString());
    }
}

// A catalogue row edited here while another till changes it: the save writes
// every column back, so it refuses rather than undo the other change. The tax
// editor writes derived columns too, and they count as written.
TEST_F(CatalogueWindows, CatalogueEditorDoesNotUndoAChangeMadeMeanwhile)
{
    // row inserts the record, meanwhile is the other till's statement or null, box and typed are
    // the edit made here, and stored is a query that joins the columns of interest into one text.
    // For the deleted unit it is a count instead, so that the result is 0 and not missing.
    const struct {
        const char *name;
        EditorKind kind;
        const char *row, *meanwhile, *box, *typed, *stored;
        bool saved;
    } cases[] = {
        {"unit factor changed", EditorKind::Unidad, "insert into cat_units (id, name, factor, clave) values (901, 'CAJA', 12, 'XBX')",
         "update cat_units set factor = 24 where id = 901", "edClave", "H87", "select name || '/' || factor || '/' || clave from cat_units where id = 901", false},
        {"unit renamed", EditorKind::Unidad, "insert into cat_units (id, name, factor, clave) values (901, 'CAJA', 12, 'XBX')",
         "update cat_units set name = 'CAJON' where id = 901", "edClave", "H87", "select name || '/' || factor || '/' || clave from cat_units where id = 901", false},
        {"unit deleted", EditorKind::Unidad, "insert into cat_units (id, name, factor, clave) values (901, 'CAJA', 12, 'XBX')",
         "delete from cat_units where id = 901", "edClave", "H87", "select count(*) from cat_units where id = 901", false},
        {"unit untouched", EditorKind::Unidad, "insert into cat_units (id, name, factor, clave) values (901, 'CAJA', 12, 'XBX')",
         nullptr, "edClave", "H87", "select name || '/' || factor || '/' || clave from cat_units where id = 901", true},
        {"tax made exempt", EditorKind::Impuesto, "insert into cat_taxes (id, tipo, clave, name, perc, b_exento, factor) values (901, 0, '002', 'IVA', 16, 0, 'Tasa')",
         "update cat_taxes set b_exento = 1 where id = 901", "edDesc", "IVA GENERAL", "select name || '/' || b_exento from cat_taxes where id = 901", false},
        {"tax untouched", EditorKind::Impuesto, "insert into cat_taxes (id, tipo, clave, name, perc, b_exento, factor) values (901, 0, '002', 'IVA', 16, 0, 'Tasa')",
         nullptr, "edDesc", "IVA GENERAL", "select name || '/' || b_exento from cat_taxes where id = 901", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share id 901, so both tables are emptied of it, whichever one the last case
        // used.
        execMain("delete from cat_units where id = 901");
        execMain("delete from cat_taxes where id = 901");
        execMain(c.row);
        TfrmCatalogueEditor w(c.kind);
        w.Tag = 1;
        w.FID = 901;
        w.show();
        if (c.meanwhile)
            qvtest::otherTill(QString::fromLatin1(c.meanwhile));
        // Read after the other till's change and before OK, so it holds what a refused save must
        // leave: factor 24 in the first case, a count of 0 for the deleted unit, which must not
        // come back.
        const QString left = mainValue(QString::fromLatin1(c.stored)).toString();
        auto *box = child<QLineEdit>(&w, c.box);
        box->setFocus();
        // Selecting everything makes the typed keys replace the old text instead of adding to it.
        QTest::keySequence(box, QKeySequence::SelectAll);
        QTest::keyClicks(box, c.typed);
        click(&w, "cmdOk");
        EXPECT_EQ(w.result() == QDialog::Accepted, c.saved) << qPrintable(messages->last());
        if (c.saved) {
            // Uses contains because the stored text joins several columns and the typed value is
            // only one of them.
            EXPECT_TRUE(mainValue(QString::fromLatin1(c.stored)).toString().contains(QString::fromLatin1(c.typed)));
        } else {
            EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
            // The window stays open after the refusal, so the user's typing is not lost.
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(mainValue(QString::fromLatin1(c.stored)).toString(), left);
        }
    }
}

// A user name another employee has is refused in the program's words, with
// nothing written; the engine's text never reaches the user.
TEST_F(CatalogueWindows, EmployeeEditorRefusesAUserNameInUse)
{
    dmData->SetLoginData(dmData->GetLoggedUser(), 1);
    execMain("insert into cat_employees (name, username) values ('ANA', 'ana')");
    // Both counts are taken after ANA is inserted. The second covers bitacora, because a refused
    // save may not leave an entry there either.
    const int employees = mainValue("select count(*) from cat_employees").toInt();
    const int audits = mainValue("select count(*) from bitacora").toInt();
    TfrmEmpEditor w;
    w.Tag = 0;
    w.show();
    // The name differs from the existing employee's, so the user name is the only clash.
    typeInto(&w, "edName", "otra ana");
    typeInto(&w, "edUser", "ana");
    click(&w, "cmdOk");
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(messages->last(), QStringLiteral("El usuario «ana» ya es de otro empleado; escriba otro nombre de usuario."));
    EXPECT_EQ(mainValue("select count(*) from cat_employees").toInt(), employees);
    EXPECT_EQ(mainValue("select count(*) from bitacora").toInt(), audits);
    // Goes through every message shown, not just the last, for the name of the database's unique
    // index.
    for (const TMessageRequest &m : messages->asked)
        EXPECT_FALSE(m.msg.contains(QStringLiteral("UX_CAT_EMPLOYEES_USERNAME"))) << qPrintable(m.msg);
}

// A staged list is removed only after its question; removed before OK, nothing is written.
TEST_F(CatalogueWindows, SupplierEditorAsksBeforeRemovingAStagedList)
{
    // Set before the editor is built, so that it works with price lists.
    AppConfig.FUsePriceProv = 1;
    TfrmProvEditor w;
    w.Tag = 0;
    w.show();
    // Fills the price dialog that cmdAnadir opens. The text is typed in lower case and must be
    // listed in capitals.
    onNextModal([](QWidget *m) {
        typeInto(m, "edDesc", "menudeo");
        child<QCheckBox>(m, "chMain")->setChecked(true);
        click(m, "cmdOk");
    });
    click(&w, "cmdAnadir");
    ASSERT_EQ(w.prices()->rowCount(), 1);
    EXPECT_EQ(w.prices()->row(0).name, "MENUDEO");
    // The first answer is no, and the row must survive it. The same click with yes then removes
    // it.
    messages->answers = {mrNo};
    click(&w, "cmdEliminar");
    EXPECT_EQ(messages->last(), "¿Está seguro de eliminar el precio seleccionado?");
    EXPECT_EQ(w.prices()->rowCount(), 1);
    messages->answers = {mrYes};
    click(&w, "cmdEliminar");
    EXPECT_EQ(w.prices()->rowCount(), 0);
    // The tax id is still empty, so this OK is refused and the same window is filled in and
    // confirmed again.
    click(&w, "cmdOk");
    EXPECT_EQ(messages->last(), "El Registro Federal de Causantes es un dato requerido.");
    typeInto(&w, "edRfc", "abc010101xyz");
    typeInto(&w, "edName", "proveedor nuevo");
    click(&w, "cmdOk");
    ASSERT_EQ(w.result(), QDialog::Accepted);
    // After an accepted save FID holds the new supplier's key. The count is 0 because the one
    // staged list was removed before OK.
    EXPECT_EQ(count("select count(*) from price_forproveedor where id_provedor = ?", {w.FID}), 0);
    EXPECT_EQ(mainValue("select name from cat_provs where id = ?", {w.FID}).toString(), "PROVEEDOR NUEVO");
}

// Every window of the unit fits a 1024 x 768 screen.
TEST_F(CatalogueWindows, WindowsFitTheSmallestScreen)
{
    // The vector owns the windows, which are created without a parent, and destroys them when the
    // test ends.
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(new TfrmCatMan);
    windows.emplace_back(new TfrmEmpEditor);
    windows.emplace_back(new TfrmProvAdmin);
    windows.emplace_back(new TfrmProvEditor);
    windows.emplace_back(new TfrmEditorpriceprov);
    for (EditorKind k : {EditorKind::Camion, EditorKind::AreaImpresion, EditorKind::Impuesto, EditorKind::Localidad})
        windows.emplace_back(createCatalogueEditor(k, nullptr));
    for (auto &w : windows) {
        // A maximised window would report the size of the screen and not the one it asks for.
        w->setWindowState(Qt::WindowNoState);
        w->show();
        // frameGeometry includes the title bar and borders, which take up screen space too.
        EXPECT_LE(w->frameGeometry().width(), 1024) << qPrintable(w->objectName());
        EXPECT_LE(w->frameGeometry().height(), 768) << qPrintable(w->objectName());
        // The minimum hint is checked as well, because it is the size the layout needs whatever
        // the window's present size.
        EXPECT_LE(w->minimumSizeHint().width(), 1024) << qPrintable(w->objectName());
        EXPECT_LE(w->minimumSizeHint().height(), 768) << qPrintable(w->objectName());
    }
}

} // namespace

// The bulk editor's "Seleccionar" opens the SAT key picker, and "Catálogos" the
// catalogue manager, after which the brand list holds what was added there.
TEST_F(CatalogueWindows, BulkEditorOpensTheKeyPickerAndTheCatalogues)
{
    TfrmEditfull w;
    bool picker = false, manager = false, brandListed = false;
    // Handlers are nested: this one runs inside the bulk editor's loop, and each further dialog
    // gets its own handler just before the click that opens it.
    onNextModal([&](QWidget *) {
        auto *select = child(&w, "cmdSeleccionar");
        EXPECT_FALSE(select->isEnabled());
        // The select button stays disabled until this box is ticked. The click lands 6 pixels from
        // the left, on the tick mark itself, not on the middle of the widget.
        QTest::mouseClick(w.chSat, Qt::LeftButton, {}, QPoint(6, w.chSat->height() / 2));
        onNextModal([&](QWidget *m) {
            // The cast gives null for any other window, so the flag proves which dialog was
            // opened.
            picker = qobject_cast<TfrmSelectclvProd *>(m) != nullptr;
            static_cast<QDialog *>(m)->reject();
        });
        QTest::mouseClick(select, Qt::LeftButton);
        onNextModal([&](QWidget *m) {
            manager = qobject_cast<TfrmCatMan *>(m) != nullptr;
            // Inserted while the manager is open, after the bulk editor was built, so the brand
            // can reach its list only through a reload once the manager closes.
            execMain("insert into cat_brands (id, name) values (77, 'MARCA NUEVA')");
            static_cast<QDialog *>(m)->accept();
        });
        auto *bar = w.findChild<QToolBar *>();
        ASSERT_NE(bar, nullptr);
        QAction *cats = w.findChild<QAction *>("tbCats");
        ASSERT_NE(cats, nullptr);
        // An action has no geometry of its own to click, so the button the tool bar made for it is
        // used.
        QTest::mouseClick(bar->widgetForAction(cats), Qt::LeftButton);
        // Looks the brand up by its key, 77; findData gives -1 when it is not in the list.
        brandListed = w.options[TfrmEditfull::Brand].value->findData(77) >= 0;
        // Closes the bulk editor, which lets the exec below return.
        w.reject();
    });
    w.exec();
    EXPECT_TRUE(picker);
    EXPECT_TRUE(manager);
    EXPECT_TRUE(brandListed);
}
