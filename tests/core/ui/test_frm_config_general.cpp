// The general configuration (CONFIG row 1, price lists) and the company editor.

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/seams/CoreSeams.h"
#include "core/settings/CompanyRecord.h"
#include "core/secrets/SealedSecret.h"
#include "core/settings/ConfigGeneral.h"
#include "core/secrets/ConnectionFileCipher.h"
#include "core/secrets/InstallationSettings.h"
#include "OtherTill.h"
#include "TestEnv.h"
#include "core/settings/frm_company.h"
#include "core/settings/frm_config_general.h"
#include "test_frm_helpers.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTableView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QSet>
#include <QSpinBox>
#include <QSqlRecord>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

using namespace qv::config;
using qvtest::child;
using qvtest::mainInt;

using GeneralConfig = qvtest::CoreTest;

// Each of the 73 switches names a real CONFIG column and a control of its own.
TEST_F(GeneralConfig, SwitchTableNamesRealColumnsOnce)
{
    connectMain();
    ASSERT_EQ(generalSwitches().size(), 73u);
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select first 1 * from config"));
    QSet<QString> columns, controls;
    for (const GeneralSwitch &s : generalSwitches()) {
        EXPECT_GE(q.record().indexOf(QLatin1String(s.column)), 0) << s.column;
        columns.insert(QString::fromLatin1(s.column).toUpper());
        controls.insert(QLatin1String(s.control));
    }
    EXPECT_EQ(columns.size(), 73);
    EXPECT_EQ(controls.size(), 73);
    EXPECT_EQ(QString::fromLatin1(generalSwitches().front().column), "TAX_INCLUDED");
    EXPECT_EQ(QString::fromLatin1(generalSwitches().back().column), "B_PRINT_CANCELADOS_R");
}

// Saving writes what the controls show into row 1, forcing the dependent values
// off, and touches no other row.
TEST_F(GeneralConfig, SavedSwitchesReadBackWithDependentValuesForcedOff)
{
    connectMain();
    qvtest::execMain("insert into config (id, b_mesas, day_limiteprestamo) values (2, 0, 0)");
    TfrmConfigG w;
    w.show();
    auto *tax = qobject_cast<QCheckBox *>(w.switchControl("TAX_INCLUDED"));
    auto *percent = qobject_cast<QCheckBox *>(w.switchControl("PERCENT_G_WITHTAX"));
    auto *loan = qobject_cast<QCheckBox *>(w.switchControl("B_SERVICIOS_PRESTAMO"));
    auto *days = qobject_cast<QSpinBox *>(w.switchControl("DAY_LIMITEPRESTAMO"));
    ASSERT_TRUE(tax && percent && loan && days);
    tax->setChecked(true);
    percent->setChecked(true);
    loan->setChecked(true);
    days->setValue(15);
    EXPECT_TRUE(days->isEnabled());
    loan->setChecked(false); // the days box still shows 15
    EXPECT_FALSE(days->isEnabled());
    tax->setChecked(false);
    EXPECT_FALSE(percent->isChecked());
    EXPECT_FALSE(percent->isEnabled());
    qobject_cast<QCheckBox *>(w.switchControl("B_MESAS"))->setChecked(true);
    qobject_cast<QCheckBox *>(w.switchControl("B_PRINT_CANCELADOS_R"))->setChecked(true);
    qobject_cast<QSpinBox *>(w.switchControl("N_SIZE_IMG"))->setValue(9);

    child(&w, "cmdGuardar")->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(mainInt("select b_mesas from config where id = 1"), 1);
    EXPECT_EQ(mainInt("select b_print_cancelados_r from config where id = 1"), 1);
    EXPECT_EQ(mainInt("select n_size_img from config where id = 1"), 9);
    EXPECT_EQ(mainInt("select day_limiteprestamo from config where id = 1"), 0);
    EXPECT_EQ(mainInt("select percent_g_withtax from config where id = 1"), 0);
    EXPECT_EQ(mainInt("select tax_included from config where id = 1"), 0);
    EXPECT_EQ(mainInt("select b_mesas from config where id = 2"), 0);
    EXPECT_TRUE(dmData->activate_mesas()); // readers answer from the database at once

    // A new window shows the saved values.
    TfrmConfigG again;
    EXPECT_EQ(valueOf(again.controlValues(), "B_MESAS"), 1);
    EXPECT_EQ(valueOf(again.controlValues(), "N_SIZE_IMG"), 9);
}

// Another administrator saves the settings while this window is open: saving
// here writes every switch back, so it refuses rather than undo that change.
TEST_F(GeneralConfig, SaveDoesNotUndoSettingsChangedMeanwhile)
{
    connectMain();
    const struct { const char *name; const char *meanwhile; bool saved; } cases[] = {
        {"tables switched on", "update config set b_mesas = 1 where id = 1", false},
        {"image size changed", "update config set n_size_img = 7 where id = 1", false},
        {"untouched", nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::execMain("update config set b_mesas = 0, n_size_img = 3, b_print_cancelados_r = 0 where id = 1");
        TfrmConfigG w;
        w.show();
        if (c.meanwhile)
            qvtest::otherTill(QString::fromLatin1(c.meanwhile));
        const QString left = qvtest::mainValue("select b_mesas || '/' || n_size_img from config where id = 1").toString();
        auto *box = qobject_cast<QCheckBox *>(w.switchControl("B_PRINT_CANCELADOS_R"));
        ASSERT_TRUE(box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        child(&w, "cmdGuardar")->click();
        EXPECT_EQ(w.result() == QDialog::Accepted, c.saved) << qPrintable(messages->last());
        EXPECT_EQ(mainInt("select b_print_cancelados_r from config where id = 1"), c.saved ? 1 : 0);
        EXPECT_EQ(qvtest::mainValue("select b_mesas || '/' || n_size_img from config where id = 1").toString(), left);
        if (!c.saved)
            EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
    }
}

// The script itself forces the dependencies, whatever the caller hands it.
TEST(GeneralConfigScript, ForcesDependentValuesAndBindsRowOne)
{
    GeneralValues v(generalSwitches().size(), 0);
    setValue(v, "PERCENT_G_WITHTAX", 1);
    setValue(v, "DAY_LIMITEPRESTAMO", 30);
    const qv::SqlScript s = saveGeneralScript(v);
    ASSERT_EQ(s.size(), 1);
    EXPECT_TRUE(s[0].sql.startsWith("update config set TAX_INCLUDED = ?,"));
    EXPECT_TRUE(s[0].sql.endsWith(" where id = ?"));
    ASSERT_EQ(s[0].values.size(), 74);
    EXPECT_EQ(s[0].values[switchIndex("PERCENT_G_WITHTAX")].toInt(), 0);
    EXPECT_EQ(s[0].values[switchIndex("DAY_LIMITEPRESTAMO")].toInt(), 0);
    EXPECT_EQ(s[0].values.last().toInt(), 1);
}

// Only the three tax switches that change stored prices ask for a recalculation.
TEST(GeneralConfigScript, PriceRecalculationFollowsTheTaxSwitchesOnly)
{
    const GeneralValues loaded(generalSwitches().size(), 0);
    struct Case {
        const char *column;
        bool recalculate;
    } cases[] = {{"TAX_INCLUDED_COMPRA", true}, {"TAX_INCLUDED", true}, {"PERCENT_G_WITHTAX", true},
                 {"N_SIZE_IMG", false}, {"B_MESAS", false}};
    for (const Case &c : cases) {
        GeneralValues saved = loaded;
        setValue(saved, c.column, 1);
        EXPECT_EQ(needsPriceRecalculation(loaded, saved), c.recalculate) << c.column;
    }
}

// Lists none of which is main: the first becomes main and the user is told; no lists: nothing said.
TEST_F(GeneralConfig, SaveMarksTheFirstPriceListMainWhenNoneIs)
{
    connectMain();
    qvtest::execMain("delete from price_definitions");
    {
        TfrmConfigG w;
        w.show();
        child(&w, "cmdGuardar")->click();
        EXPECT_FALSE(messages->saw("No especificó un precio por default"));
    }
    qvtest::execMain("insert into price_definitions (id, name, is_main, b_comparativo) values (20, 'MAYOREO', 0, 0)");
    qvtest::execMain("insert into price_definitions (id, name, is_main, b_comparativo) values (10, 'PUBLICO', 0, 0)");
    TfrmConfigG w;
    w.show();
    child(&w, "cmdGuardar")->click();
    EXPECT_TRUE(messages->saw("No especificó un precio por default, se marcará el primero como precio de venta."));
    EXPECT_EQ(mainInt("select is_main from price_definitions where id = 10"), 1);
    EXPECT_EQ(mainInt("select is_main from price_definitions where id = 20"), 0);
}

// Marking one list main clears every other one in the same script.
TEST_F(GeneralConfig, MainPriceStepClearsTheOtherLists)
{
    connectMain();
    qvtest::execMain("delete from price_definitions");
    qvtest::execMain("insert into price_definitions (id, name, is_main, b_comparativo) values (1, 'A', 1, 0)");
    qvtest::execMain("insert into price_definitions (id, name, is_main, b_comparativo) values (2, 'B', 0, 0)");
    qv::coreSeams().editPriceList = [](QWidget *, int tag, TPriceDefinition &row, bool &isMain) {
        EXPECT_EQ(tag, 1);
        row.PERCENT = -5; // the editor's own check resets negatives; the save never stores one
        isMain = true;
        return true;
    };
    TfrmConfigG w;
    w.show();
    child<QTableView>(&w, "grdPrices")->selectRow(1);
    child(&w, "cmdEditPrice")->click();
    qv::coreSeams().editPriceList = {};
    EXPECT_EQ(mainInt("select is_main from price_definitions where id = 2"), 1);
    EXPECT_EQ(mainInt("select is_main from price_definitions where id = 1"), 0);
    EXPECT_EQ(mainInt("select cast(percent as integer) from price_definitions where id = 2"), 0);
}

// A price list's editor open while another till changes the same list: its save
// writes every column back, so it refuses and leaves the other till's values.
TEST_F(GeneralConfig, PriceListEditNotSavedOverAChangeMadeMeanwhile)
{
    connectMain();
    const struct { const char *name; const char *meanwhile; bool saved; } cases[] = {
        {"its percent", "update price_definitions set percent = 25 where id = 2", false},
        {"its name", "update price_definitions set name = 'MAYOREO' where id = 2", false},
        {"another list", "update price_definitions set percent = 40 where id = 1", true},
        {"nothing", nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::execMain("delete from price_definitions");
        qvtest::execMain("insert into price_definitions (id, name, percent, is_main, b_comparativo) values (1, 'A', 0, 1, 0)");
        qvtest::execMain("insert into price_definitions (id, name, percent, is_main, b_comparativo) values (2, 'B', 10, 0, 0)");
        qv::coreSeams().editPriceList = [&](QWidget *, int, TPriceDefinition &row, bool &) {
            if (c.meanwhile)
                qvtest::otherTill(QString::fromLatin1(c.meanwhile));
            row.NAME = QStringLiteral("MEDIO MAYOREO");
            return true;
        };
        TfrmConfigG w;
        w.show();
        child<QTableView>(&w, "grdPrices")->selectRow(1);
        child(&w, "cmdEditPrice")->click();
        qv::coreSeams().editPriceList = {};
        const QString row = qvtest::mainValue("select name || '/' || cast(percent as integer) from price_definitions "
                                              "where id = 2").toString();
        if (c.saved) {
            EXPECT_EQ(row, "MEDIO MAYOREO/10");
        } else {
            EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
            EXPECT_EQ(row, c.name == std::string("its name") ? "MAYOREO/10" : "B/25");
        }
    }
}

// A picture of the switches for a reader of the test output.
TEST_F(GeneralConfig, ScreenshotOfTheModulesPage)
{
    connectMain();
    TfrmConfigG w;
    w.show();
    child<QTabWidget>(&w, "cxPageControl1")->setCurrentIndex(1);
    const QString file = qvtest::outputFolder() + "/configuracion_general.png";
    ASSERT_TRUE(w.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 0);
}

// Even on a 1024 x 768 screen every switch page of "Módulos y operaciones"
// shows its columns whole: nothing is left to scroll sideways.
TEST_F(GeneralConfig, SwitchPagesNeedNoSidewaysScroll)
{
    connectMain();
    TfrmConfigG w;
    w.show();
    w.setWindowState(Qt::WindowNoState);
    w.setGeometry(0, 0, 1024, 740);
    child<QTabWidget>(&w, "cxPageControl1")->setCurrentIndex(1);
    auto *modules = child<QTabWidget>(&w, "pcModulos");
    for (int page = 0; page < modules->count(); ++page) {
        modules->setCurrentIndex(page);
        QApplication::processEvents();
        auto *area = qobject_cast<QScrollArea *>(modules->widget(page));
        ASSERT_TRUE(area) << page;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
            << qPrintable(modules->tabText(page)) << ": " << area->widget()->minimumSizeHint().width() << " in "
            << area->viewport()->width();
    }
}

using CompanyEditor = qvtest::CoreTest;

namespace {
void openEditor(TfrmCompanyEditor &e, int id)
{
    e.Tag = 1;
    e.FidCompany = id;
    ASSERT_TRUE(e.loadRow());
    e.show();
}
} // namespace

// Two companies can't both be main; unchecking is always allowed.
TEST_F(CompanyEditor, RefusesASecondMainCompany)
{
    connectMain();
    qvtest::execMain("insert into cat_company (id, rfc, nombre, cp, bdefault) values (2, 'AAA010101AAA', 'SUCURSAL', '28000', 0)");
    TfrmCompanyEditor e;
    openEditor(e, 2);
    child<QCheckBox>(&e, "chPrincipal")->setChecked(true);
    child(&e, "cmdAceptar")->click();
    EXPECT_EQ(messages->last(), "No se puede cambiar por que ya existe una empresa principal.");
    EXPECT_EQ(messages->asked.back().type, mtWarning);
    EXPECT_NE(e.result(), QDialog::Accepted);

    TfrmCompanyEditor main;
    openEditor(main, 1);
    child<QLineEdit>(&main, "edCP")->setText("28010");
    child<QCheckBox>(&main, "chPrincipal")->setChecked(false);
    child(&main, "cmdAceptar")->click();
    EXPECT_EQ(main.result(), QDialog::Accepted);
}

// Name, tax id and postal code are required; blanks count as missing.
TEST_F(CompanyEditor, RefusesAMissingRfcAndSavesACompleteRow)
{
    connectMain();
    TfrmCompanyEditor e;
    openEditor(e, 1);
    child<QLineEdit>(&e, "edRFC")->setText("   ");
    child<QLineEdit>(&e, "edCP")->setText("28000");
    child(&e, "cmdAceptar")->click();
    EXPECT_EQ(messages->last(), "Todos los campos son necesarios.");
    EXPECT_NE(e.result(), QDialog::Accepted);

    child<QLineEdit>(&e, "edRFC")->setText("EKU9003173C9");
    child<QSpinBox>(&e, "spnNote")->setValue(57);
    child(&e, "cmdAceptar")->click();
    ASSERT_EQ(e.result(), QDialog::Accepted);
    qv::company::CompanyRow row;
    ASSERT_TRUE(qv::company::loadCompany(dmData->dbQXV2(), 1, &row));
    EXPECT_EQ(row.rfc, "EKU9003173C9");
    EXPECT_EQ(row.idNote, 57);
    EXPECT_TRUE(row.foto.isEmpty()); // no logo stores a null
}

// The key password is shown, masked, to a configuration user only; for anyone
// else it is neither shown nor overwritten.
TEST_F(CompanyEditor, KeyPasswordOnlyForConfigurationUsers)
{
    connectMain();
    dmData->FBElectronicBills = true;
    qvtest::execMain("update cat_company set clave_key = ? where id = 1", {"s3cr3t"});
    struct Case {
        int privileges;
        bool visible;
    } cases[] = {{1 << 14, false}, {1 << 16, true}, {1, true}};
    for (const Case &c : cases) {
        dmData->SetLoginData(5, c.privileges);
        TfrmCompanyEditor e;
        openEditor(e, 1);
        auto *key = child<QLineEdit>(&e, "edClave");
        EXPECT_EQ(e.keyVisible(), c.visible) << c.privileges;
        EXPECT_EQ(key->isVisibleTo(key->parentWidget()), c.visible);
        EXPECT_EQ(key->echoMode(), QLineEdit::Password);
        EXPECT_EQ(key->text(), c.visible ? "s3cr3t" : "");
        child<QLineEdit>(&e, "edCP")->setText("28010");
        child(&e, "cmdAceptar")->click();
        ASSERT_EQ(e.result(), QDialog::Accepted) << qPrintable(messages->last());
        EXPECT_EQ(qv::companyKeyPassword(dmData->dbQXV2(), 1), "s3cr3t");
    }
}

// On a till whose installation key cannot open the stored key password the
// editor says so and shows it empty; a save of any other field keeps it as
// stored, and only a password typed in its place replaces it.
TEST_F(CompanyEditor, KeyPasswordThatDoesNotOpenHereIsKept)
{
    connectMain();
    dmData->FBElectronicBills = true;
    dmData->SetLoginData(5, 1 << 16);
    const struct { const char *typed; const char *opensTo; } cases[] = {{"", nullptr}, {"nueva-77", "nueva-77"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Sealed on another till: this one's key file is a different one.
        const QString other = qv::sealSecret(QStringLiteral("s3cr3t"));
        ASSERT_TRUE(QFile::remove(qv::installationKeyFileName()));
        qvtest::execMain("update cat_company set clave_key = ?, cp = '28000' where id = 1", {other});
        TfrmCompanyEditor e;
        openEditor(e, 1);
        auto *key = child<QLineEdit>(&e, "edClave");
        EXPECT_EQ(key->text(), "");
        auto *phone = child<QLineEdit>(&e, "edTelefono");
        phone->setFocus();
        QTest::keyClicks(phone, "6181234567");
        if (*c.typed) {
            key->setFocus();
            QTest::keyClicks(key, c.typed);
        }
        child(&e, "cmdAceptar")->click();
        ASSERT_EQ(e.result(), QDialog::Accepted) << qPrintable(messages->last());
        const QString stored = qv::dbText(qv::scalar(dmData->dbQXV2(), "select clave_key from cat_company where id = 1"));
        if (c.opensTo)
            EXPECT_EQ(qv::openSealedSecret(stored).value_or("?"), c.opensTo);
        else
            EXPECT_EQ(stored, other);
        auto *note = child<QLabel>(&e, "lbClaveIlegible");
        ASSERT_TRUE(note);
        EXPECT_TRUE(note->isVisibleTo(note->parentWidget()));
        EXPECT_TRUE(note->text().contains("no se puede leer en esta terminal")) << qPrintable(note->text());
    }
    // A password that opens shows no note.
    qvtest::execMain("update cat_company set clave_key = ? where id = 1", {qv::sealSecret(QStringLiteral("abc"))});
    TfrmCompanyEditor e;
    openEditor(e, 1);
    EXPECT_EQ(child<QLineEdit>(&e, "edClave")->text(), "abc");
    auto *note = child<QLabel>(&e, "lbClaveIlegible");
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isVisibleTo(note->parentWidget()));
}

// Tills number documents while the editor is open: a save writes back only the counters the
// user changed, and refuses when one of those moved meanwhile.
TEST_F(CompanyEditor, SaveKeepsCountersThatTillsAdvanced)
{
    connectMain();
    qvtest::execMain("update cat_company set cp = '28000', id_note = 10, id_order = 20 where id = 1");
    {
        TfrmCompanyEditor e;
        openEditor(e, 1);
        qvtest::execMain("update cat_company set id_note = id_note + 1 where id = 1"); // a till saves note 10 meanwhile
        child<QSpinBox>(&e, "spnOrder")->setValue(25);
        child<QLineEdit>(&e, "edNombre")->setText("ABARROTES");
        child(&e, "cmdAceptar")->click();
        ASSERT_EQ(e.result(), QDialog::Accepted);
    }
    EXPECT_EQ(mainInt("select id_note from cat_company where id = 1"), 11);
    EXPECT_EQ(mainInt("select id_order from cat_company where id = 1"), 25);
    {
        TfrmCompanyEditor e;
        openEditor(e, 1);
        qvtest::execMain("update cat_company set id_note = id_note + 1 where id = 1");
        child<QSpinBox>(&e, "spnNote")->setValue(50);
        child<QLineEdit>(&e, "edNombre")->setText("OTRO NOMBRE");
        child(&e, "cmdAceptar")->click();
        EXPECT_EQ(e.result(), QDialog::Rejected);
        EXPECT_EQ(messages->last(), qv::company::movedText());
    }
    EXPECT_EQ(mainInt("select id_note from cat_company where id = 1"), 12);
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select nombre from cat_company where id = 1") && q.next());
    EXPECT_EQ(q.value(0).toString(), "ABARROTES") << "a refused save writes nothing";
}

// Another till changes the company while the editor is open: a save would write
// back what the editor read over it, so it writes nothing and says so. A change
// to a column the save does not write (a folio) lets it through.
TEST_F(CompanyEditor, SaveDoesNotUndoWhatAnotherTillChanged)
{
    connectMain();
    const struct { const char *name; const char *meanwhile; bool saved; } cases[] = {
        {"renamed", "update cat_company set nombre = 'RENOMBRADA' where id = 1", false},
        {"phone cleared", "update cat_company set telefono = null where id = 1", false},
        {"main switched off", "update cat_company set bdefault = 0 where id = 1", false},
        {"a note numbered", "update cat_company set id_note = coalesce(id_note, 0) + 1 where id = 1", true},
        {"untouched", nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::execMain("update cat_company set nombre = 'ABARROTES', telefono = '6180000000', bdefault = 1, "
                         "cp = '28000', alias_comercial = null where id = 1");
        const QString before = qvtest::mainValue("select nombre || '/' || coalesce(telefono, '-') || '/' || bdefault "
                                                 "from cat_company where id = 1").toString();
        TfrmCompanyEditor e;
        openEditor(e, 1);
        if (c.meanwhile)
            qvtest::otherTill(QString::fromLatin1(c.meanwhile));
        const QString left = qvtest::mainValue("select nombre || '/' || coalesce(telefono, '-') || '/' || bdefault "
                                               "from cat_company where id = 1").toString();
        auto *alias = child<QLineEdit>(&e, "edAlias");
        alias->setFocus();
        QTest::keySequence(alias, QKeySequence::SelectAll);
        QTest::keyClicks(alias, "LA ESQUINA");
        child(&e, "cmdAceptar")->click();
        EXPECT_EQ(e.result() == QDialog::Accepted, c.saved) << qPrintable(messages->last());
        const QString alias2 = qvtest::mainValue("select coalesce(alias_comercial, '') from cat_company where id = 1").toString();
        if (c.saved) {
            EXPECT_EQ(alias2, "LA ESQUINA");
        } else {
            EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
            EXPECT_NE(alias2, "LA ESQUINA");
            EXPECT_NE(left, before);
            EXPECT_EQ(qvtest::mainValue("select nombre || '/' || coalesce(telefono, '-') || '/' || bdefault from "
                                        "cat_company where id = 1").toString(),
                      left);
        }
    }
}

// Country, state and city ids that are not in the loaded lists are kept, not saved as 0;
// the key password is read only for a user who may see it.
TEST_F(CompanyEditor, StoredIdsMissingFromTheListsAreKept)
{
    connectMain();
    qvtest::execMain("update cat_company set cp = '28000', id_pais = 9901, id_estado = 9902, id_ciudad = 9903, "
                     "clave_key = 'k' where id = 1");
    TfrmCompanyEditor e;
    openEditor(e, 1);
    EXPECT_TRUE(e.FRow.claveKey.isEmpty());
    child(&e, "cmdAceptar")->click();
    ASSERT_EQ(e.result(), QDialog::Accepted);
    ASSERT_EQ(e.saveRow(), qv::company::SaveOutcome::Saved);
    EXPECT_EQ(mainInt("select id_pais from cat_company where id = 1"), 9901);
    EXPECT_EQ(mainInt("select id_estado from cat_company where id = 1"), 9902);
    EXPECT_EQ(mainInt("select id_ciudad from cat_company where id = 1"), 9903);
}

// Buttons whose windows another module provides are disabled, with a reason, until it is installed.
TEST_F(CompanyEditor, ButtonsOfMissingWindowsAreDisabled)
{
    connectMain();
    for (const bool installed : {false, true}) {
        auto &seams = qv::coreSeams();
        if (installed) {
            seams.openCatalogueManager = [](QWidget *) {};
            seams.checkBranchKey = [](const QString &) { return true; };
            seams.editPriceList = [](QWidget *, int, TPriceDefinition &, bool &) { return false; };
        }
        TfrmCompanyEditor e;
        auto *catalogs = e.findChild<QAction *>("actCatalogos");
        ASSERT_TRUE(catalogs);
        auto *probar = child(&e, "cmdProbarClave");
        TfrmConfigG w;
        auto *add = child(&w, "cmdAddPrice");
        auto *edit = child(&w, "cmdEditPrice");
        for (const auto &[name, enabled, tip] :
             {std::tuple{"Catálogos", catalogs->isEnabled(), catalogs->toolTip()},
              std::tuple{"Probar clave", probar->isEnabled(), probar->toolTip()},
              std::tuple{"Añadir", add->isEnabled(), add->toolTip()},
              std::tuple{"Editar", edit->isEnabled(), edit->toolTip()}}) {
            EXPECT_EQ(enabled, installed) << name;
            EXPECT_EQ(tip.contains("no está disponible"), !installed) << name;
        }
        seams = {};
    }
}

// The stamping client id can't be typed until its check is on.
TEST_F(CompanyEditor, StampingClientIdNeedsItsCheck)
{
    connectMain();
    dmData->FBElectronicBills = true;
    TfrmCompanyEditor e;
    openEditor(e, 1);
    auto *uuid = child<QLineEdit>(&e, "edUUID");
    EXPECT_TRUE(uuid->isReadOnly());
    child<QCheckBox>(&e, "chFacturacion")->setChecked(true);
    EXPECT_FALSE(uuid->isReadOnly());
}

// The connection file for the other terminals carries this computer's name and
// the row's database; without a folder it fails with the message.
TEST_F(GeneralConfig, GenerarConexionWritesTheEncipheredLine)
{
    connectMain();
    qvtest::execLocal("update config set db_path = '/srv/BD', db_name = 'QXDATA.FDB', RUTA_RESPONSE = '' where id = 1");
    TfrmConfigG w;
    EXPECT_FALSE(w.generateConnectionFile(QString()));
    EXPECT_EQ(messages->last(), "Ha ocurrido un error procesando el archivo.");
    const QString target = folder->path() + "cadenadeconex.ini";
    ASSERT_TRUE(w.generateConnectionFile(folder->path()));
    EXPECT_EQ(messages->last(), "Archivo " + target + " encriptado.");
    const auto line = qv::readConnectionFile(target, qv::InstallationSettings::load().connectionPassPhrase);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->host, dmData->GetPCName());
    EXPECT_EQ(line->path, "/srv/BD");
    EXPECT_EQ(line->response, "S/D");
}

// "&Editar" opens the company editor when no other terminal is attached and
// saves the row on "&Aceptar".
TEST_F(GeneralConfig, EditarSavesTheCompanyThroughItsEditor)
{
    connectMain();
    qvtest::execMain("update cat_company set cp = '28000' where id = 1");
    TfrmConfigG w;
    w.show();
    bool opened = false;
    qvtest::onNextModal([&](QWidget *dlg) {
        opened = dlg->objectName() == "frmCompanyEditor";
        dlg->findChild<QLineEdit *>("edNombre")->setText("FERRETERIA LA LLAVE");
        dlg->findChild<QPushButton *>("cmdAceptar")->click();
    });
    child(&w, "cmdEditar")->click();
    EXPECT_TRUE(opened);
    QSqlQuery q = dmData->mainQuery();
    ASSERT_TRUE(q.exec("select nombre from cat_company where id = 1") && q.next());
    EXPECT_EQ(q.value(0).toString(), "FERRETERIA LA LLAVE");
}

// Texts typed past their column are stopped by their boxes; a key password that
// cannot be stored sealed is refused by name with the editor still open, and
// what was typed is saved whole once it fits.
TEST_F(CompanyEditor, OverLongTextsAreStoppedOrRefusedByTheirField)
{
    connectMain();
    dmData->FBElectronicBills = true;
    dmData->SetLoginData(5, 1);
    qvtest::execMain("update cat_company set nombre = '', telefono = '', direccion = '', rfc = 'EKU9003173C9', "
                     "cp = '42501' where id = 1");
    const QString key = QString::fromUtf8("\xF0\x9F\x94\x91");
    auto typeText = [](QWidget *box, const QString &text, int times) {
        for (int i = 0; i < times; ++i)
            if (text.size() == 1 && text[0].unicode() < 128)
                QTest::keyClick(box, char(text[0].unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text, {});
    };
    TfrmConfigG w;
    w.show();
    bool refusedOpen = false;
    QString refusal;
    qvtest::onNextModal([&](QWidget *dlg) {
        QWidget *name = dlg->focusWidget();
        ASSERT_TRUE(name);
        EXPECT_EQ(name->objectName(), "edNombre");
        typeText(name, key, 201);
        QTest::keyClick(name, Qt::Key_Tab); // R.F.C.
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Tab);
        QWidget *phone = dlg->focusWidget();
        EXPECT_EQ(phone->objectName(), "edTelefono");
        typeText(phone, "5", 31);
        auto *address = dlg->findChild<QPlainTextEdit *>("memoDireccion");
        QTest::mouseClick(address->viewport(), Qt::LeftButton);
        typeText(address->viewport(), "a", 251);

        auto *pages = dlg->findChild<QTabWidget *>("cxPageControl1");
        const int billing = [&] {
            for (int i = 0; i < pages->count(); ++i)
                if (pages->tabText(i).startsWith("Facturaci"))
                    return i;
            return -1;
        }();
        ASSERT_GE(billing, 0);
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(billing).center());
        auto *clave = dlg->findChild<QLineEdit *>("edClave");
        QTest::mouseClick(clave, Qt::LeftButton);
        typeText(clave, QString::fromUtf8("ñ"), 50); // 100 bytes: more than a sealed 50 characters hold
        QTest::mouseClick(dlg->findChild<QPushButton *>("cmdAceptar"), Qt::LeftButton);
        refusedOpen = dlg->isVisible();
        refusal = messages->last();
        EXPECT_EQ(dlg->focusWidget(), clave);
        QTest::keyClick(clave, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(clave, "clave-corta");
        QTest::mouseClick(dlg->findChild<QPushButton *>("cmdAceptar"), Qt::LeftButton);
    });
    child(&w, "cmdEditar")->click();
    EXPECT_TRUE(refusedOpen);
    EXPECT_EQ(refusal, "«Clave del archivo .KEY» es demasiado larga para guardarse.");
    QString hundredKeys;
    for (int i = 0; i < 100; ++i)
        hundredKeys += key;
    EXPECT_EQ(qvtest::mainValue("select nombre from cat_company where id = 1").toString(), hundredKeys);
    EXPECT_EQ(qvtest::mainValue("select telefono from cat_company where id = 1").toString(), QString(30, '5'));
    EXPECT_EQ(qvtest::mainValue("select direccion from cat_company where id = 1").toString(), QString(250, 'a'));
    EXPECT_EQ(qv::companyKeyPassword(dmData->dbQXV2(), 1), "clave-corta");
}

// A text the box would let through but the column cannot hold (four-byte
// characters, a row from elsewhere) is refused by its caption; the save itself
// goes through the checked path and writes nothing of the row.
TEST_F(CompanyEditor, RefusalNamesTheFieldByItsCaption)
{
    connectMain();
    const QSqlDatabase db = dmData->dbQXV2();
    qv::company::CompanyRow row;
    ASSERT_TRUE(qv::company::loadCompany(db, 1, &row));
    const qv::company::CompanyRow loaded = row;
    EXPECT_EQ(qv::company::tooLongText(db, row, {}), "");
    row.telefono = QString(31, '5');
    row.nombre = "NUEVO";
    EXPECT_EQ(qv::company::tooLongText(db, row, {}), "«Teléfono» admite hasta 30 caracteres y tiene 31.");
    EXPECT_EQ(qv::company::tooLongColumn(db, row, {}), "TELEFONO");
    QString error;
    EXPECT_EQ(qv::company::saveCompany(db, row, loaded, {}, &error), qv::company::SaveOutcome::Failed);
    EXPECT_TRUE(error.contains("TELEFONO")) << qPrintable(error);
    EXPECT_NE(qvtest::mainValue("select nombre from cat_company where id = 1").toString(), "NUEVO");
}
