// Terminal and server settings loaders, the settings record and the one-query readers.

#include "core/session/Config.h"
#include "core/secrets/ConnectionFileCipher.h"
#include "core/secrets/InstallationSettings.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// The assignments text is pasted into the SQL as it stands, so each "?" in it needs one entry in
// values, in the same order. A failed ASSERT here returns from this helper only; the calling test
// is marked as failed but goes on running.
void setTerminal(const QString &assignments, const QVariantList &values = {}, int id = 1)
{
    QSqlQuery q = dmData->localQuery();
    ASSERT_TRUE(q.prepare("update config set " + assignments + " where id = ?"));
    for (const QVariant &v : values)
        q.addBindValue(v);
    // The id is bound last because the placeholder of the where clause comes after the ones in the
    // assignments.
    q.addBindValue(id);
    ASSERT_TRUE(q.exec());
}

class Settings : public qvtest::CoreTest {
protected:
    // AppConfig is a global that outlives the fixture, so it is emptied before the base set-up
    // runs. Without this, a value left by an earlier test could pass for one that the loader under
    // test had read.
    void SetUp() override
    {
        AppConfig = TConfig{};
        qvtest::CoreTest::SetUp();
        connectMain();
    }
    // Clearing the record again keeps these settings from reaching tests that use other fixtures.
    void TearDown() override
    {
        AppConfig = TConfig{};
        qvtest::CoreTest::TearDown();
    }
};

} // namespace

TEST(SettingsRecord, TermIdIsAlwaysOne)
{
    // The record holds 7 and the reader still answers 1, so the answer does not come from FTermID.
    // This is a plain TEST without the fixture, so it has to reset AppConfig itself at the end.
    AppConfig.FTermID = 7;
    EXPECT_EQ(Config::TermID(), 1);
    AppConfig = TConfig{};
}

// Only the first letter decides, upper case only; anything else keeps the number.
TEST(SettingsRecord, ParityWordsByFirstLetter)
{
    // The number passed in is 9, outside the codes 0 to 4, so a result of 9 can only be the kept
    // number and not a matched word.
    struct Case {
        const char *word;
        int expected;
    } cases[] = {{"Ninguna", 0}, {"Par", 1}, {"Impar", 2}, {"Marca", 3}, {"Espacio", 4}, {"par", 9}, {"", 9}, {"Xx", 9}};
    for (const Case &c : cases)
        EXPECT_EQ(Config::parityFromWord(c.word, 9), c.expected) << c.word;
}

// The terminal row fills printers, previews and serial settings; COM10 is port 10.
TEST_F(Settings, TerminalRowFillsTheRecord)
{
    // The four placeholders take the list in order: TICKETS, HOJAS, ETIQUETAS, then the key path.
    // The previews are written both as a bare 1 and as quoted '1' and '0', and both forms must
    // load as numbers.
    setTerminal("printer_tickets = ?, printer_non_tickets = ?, printer_marbs = ?, preview_ticket = 1, "
                "preview_report = '1', preview_marbs = '0', id_terminal = 4, b_server = 1, ruta_key = ?, "
                "phw_scale_use = 1, phw_scale_comport = 'COM10', phw_scale_speed = '4800', phw_scale_databits = '8', "
                "phw_scale_stopbits = '2', phw_scale_parity = 'Impar', phw_display_comport = 'COM3', "
                "phw_display_speed = '9600', phw_display_databits = '7', phw_display_stopbits = '1', "
                "phw_display_parity = 'Par'",
                {"TICKETS", "HOJAS", "ETIQUETAS", "/llaves/csd.key"});
    ASSERT_TRUE(dmData->LoadTermConfig());
    EXPECT_EQ(AppConfig.FPrnTickets, "TICKETS");
    EXPECT_EQ(Config::PrnBill(), "HOJAS");
    EXPECT_EQ(Config::PrnMarbs(), "ETIQUETAS");
    EXPECT_EQ(AppConfig.FBPrnTickets, 1);
    EXPECT_EQ(AppConfig.FBPrnBill, 1);
    EXPECT_EQ(AppConfig.FBPrnMarbs, 0);
    // The record takes 4 from id_terminal, although Config::TermID() answers 1 whatever the record
    // holds.
    EXPECT_EQ(AppConfig.FTermID, 4);
    EXPECT_EQ(dmData->FBServer, 1);
    EXPECT_EQ(dmData->FRutaFileKey, "/llaves/csd.key");
    const TComCfg &s = AppConfig.FScale;
    EXPECT_TRUE(s.bEnabled);
    // The update above sets port, speed and framing for the display but no switch for it, so its
    // enabled flag stays false while the scale's is true.
    EXPECT_FALSE(s.bEnableddisplay);
    // A two-digit port shows that the whole number after "COM" is read; taking one digit would
    // give 1.
    EXPECT_EQ(s.nCom, 10);
    EXPECT_EQ(s.nSpeed, 4800);
    EXPECT_EQ(s.nDBits, 8);
    EXPECT_EQ(s.nSBits, 2);
    // The words go through the parity codes checked above: Impar gives 2 for the scale and Par
    // gives 1 for the display.
    EXPECT_EQ(s.nParity, 2);
    EXPECT_EQ(s.nComdisplay, 3);
    EXPECT_EQ(s.nParitydisplay, 1);
}

// Serial settings that are not numbers all take the fallback values, and the load still succeeds.
TEST_F(Settings, UnreadableSerialSettingsTakeTheFallback)
{
    // COMX is the one value set here that is not a number, and it belongs to the display. The
    // scale loses its settings too: COM4 with 8 data bits ends up as port 1 with 7.
    setTerminal("phw_scale_comport = 'COM4', phw_scale_speed = '9600', phw_scale_databits = '8', "
                "phw_scale_stopbits = '1', phw_display_comport = 'COMX', phw_display_speed = '9600', "
                "phw_display_databits = '8', phw_display_stopbits = '1'");
    ASSERT_TRUE(dmData->LoadTermConfig());
    const TComCfg &s = AppConfig.FScale;
    // The two devices have different fallbacks: 7 data bits and parity 4 for the scale, 8 and 0
    // for the display. Comparing whole lists shows all five values at once when one differs.
    EXPECT_EQ(std::vector<int>({s.nCom, s.nSpeed, s.nDBits, s.nSBits, s.nParity}), std::vector<int>({1, 9600, 7, 1, 4}));
    EXPECT_EQ(std::vector<int>({s.nComdisplay, s.nSpeeddisplay, s.nDBitsdisplay, s.nSBitsdisplay, s.nParitydisplay}),
              std::vector<int>({1, 9600, 8, 1, 0}));
}

// A failed terminal load keeps what it read and never touches the server settings.
TEST_F(Settings, FailedTerminalLoadLeavesServerSettingsAlone)
{
    // The server value is loaded as a known 0 first, so that the checks after each failed terminal
    // load can tell whether it was disturbed.
    ASSERT_TRUE(dmData->executeScript({{"update config set tax_included = 0 where id = 1", {}}}));
    ASSERT_TRUE(dmData->LoadConfig());
    ASSERT_EQ(AppConfig.FTaxIncluded, 0);

    // The text 'abc' in preview_report stops the load. Fields are read in a fixed order and
    // nothing is rolled back: b_server has already reached dmData, while the new printer name has
    // not reached the record.
    setTerminal("b_server = 1, preview_report = 'abc', printer_non_tickets = 'NUEVA'");
    EXPECT_FALSE(dmData->LoadTermConfig());
    EXPECT_EQ(dmData->FBServer, 1) << "read before the bad value";
    EXPECT_NE(AppConfig.FPrnBill, "NUEVA") << "read after it";
    EXPECT_EQ(AppConfig.FTaxIncluded, 0);

    // FID_BD chooses the station row. With no row 42 the load answers false, and the printer name
    // set by hand on the next line must survive it.
    dmData->FID_BD = 42; // no such data source: never another station's row
    AppConfig.FPrnTickets = "PREVIA";
    EXPECT_FALSE(dmData->LoadTermConfig());
    EXPECT_EQ(AppConfig.FPrnTickets, "PREVIA");
    EXPECT_EQ(AppConfig.FTaxIncluded, 0);
}

// Server switches: NULL is off in the record and in every reader.
TEST_F(Settings, NullServerSwitchesReadAsOff)
{
    ASSERT_TRUE(dmData->executeScript({{"update config set tax_included = null, use_ret_iva = null, "
                                        "b_mesas = null, b_printpedido = null, b_billglob_no_ticket = null where id = 1",
                                        {}}}));
    // The Config readers see the nulls only through this reload, whereas activate_mesas() asks the
    // database itself.
    ASSERT_TRUE(dmData->LoadConfig());
    EXPECT_FALSE(Config::TaxIncluded());
    EXPECT_FALSE(Config::RetIVA());
    EXPECT_FALSE(dmData->activate_mesas());
    EXPECT_FALSE(dmData->PrintPedido());
    EXPECT_EQ(dmData->noFolioInDescBillGlobal(), 0);
}

// Readers answer from the database now; the record changes only when reloaded.
TEST_F(Settings, ReadersAnswerAtOnceRecordOnReload)
{
    // Both switches start at 0 and are loaded, so the later update to 1 makes the table and the
    // record disagree. That gap is what tells the two kinds of reader apart.
    ASSERT_TRUE(dmData->executeScript({{"update config set b_mesas = 0, tax_included = 0, use_cat_grupo1 = 1 where id = 1", {}}}));
    ASSERT_TRUE(dmData->LoadConfig());
    ASSERT_TRUE(dmData->executeScript({{"update config set b_mesas = 1, tax_included = 1 where id = 1", {}}}));
    EXPECT_TRUE(dmData->activate_mesas());
    // The table already holds 1 here, but the record still has the 0 from the first load.
    EXPECT_FALSE(Config::TaxIncluded());
    EXPECT_TRUE(Config::UseCat_Grupo1());
    ASSERT_TRUE(dmData->LoadConfig());
    EXPECT_TRUE(Config::TaxIncluded());
}

// Without CONFIG row 1 the row-1 readers read nothing and answer false.
TEST_F(Settings, MissingConfigRowReadsFalse)
{
    // There is no where clause, so the flags are set in every CONFIG row and do not depend on
    // which row a reader picks.
    ASSERT_TRUE(dmData->executeScript({{"update config set b_vendedor = 1, b_edit_datedoc = 1", {}}}));
    EXPECT_TRUE(dmData->activate_vendedor());
    // Renumbering the row keeps its flags at 1. A false answer afterwards therefore comes from the
    // missing id 1 and not from a changed value.
    ASSERT_TRUE(dmData->executeScript({{"update config set id = 2 where id = 1", {}}}));
    EXPECT_FALSE(dmData->activate_vendedor());
    EXPECT_TRUE(dmData->Habilitar_edicionFechaDoc()) << "first-row readers take whatever row comes first";
}

// The stamping access unscrambles into user, password and address with the installation's offset.
TEST_F(Settings, StampingAccessIsReadFromItsFile)
{
    // The file must be scrambled with the same offset that the reader takes from the installation
    // settings, otherwise the fields would not come back.
    const int offset = qv::InstallationSettings::load().billAccessOffset;
    // The folder path is joined without a separator, so it has to end in one.
    QFile f(folder->path() + "configdatabill.bill");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The three fields are separated by "|" in a fixed order: user, password, address. The "@" in
    // the user and the colon and slashes in the address must come through unchanged.
    f.write(qv::encryp_text("usuario@pac|cl4ve|https://pac.example/api", offset).toLatin1());
    f.close();
    dmData->read_dataBillsconexion();
    EXPECT_TRUE(dmData->FBElectronicBills);
    EXPECT_EQ(dmData->FBillUser, "usuario@pac");
    EXPECT_EQ(dmData->FBillPw, "cl4ve");
    EXPECT_EQ(dmData->FBillUrl, "https://pac.example/api");

    // Opening with WriteOnly alone truncates the file, so nothing of the valid access remains. The
    // second read must then switch electronic bills off and clear the password that the first one
    // left in dmData.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no es un acceso");
    f.close();
    dmData->read_dataBillsconexion();
    EXPECT_FALSE(dmData->FBElectronicBills);
    EXPECT_TRUE(dmData->FBillPw.isEmpty());
}
