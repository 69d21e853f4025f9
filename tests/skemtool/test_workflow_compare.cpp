/*
 * Drives the main window through compare, update and batch runs against Firebird files, and checks
 * what a user would see: the log, the buttons, the statement list and the saved script. The
 * fixture writes an alias file into its own temporary folder, opens a window over it, and turns
 * message boxes into entries of a list and questions into "yes", so that no box waits for an
 * answer. A test picks databases, clicks a button, waits until the window is idle and then reads
 * the results. kMaster and kTarget supply the two shapes that several tests compare.
 */
#include "test_workflow_support.h"

#include "sqlexec.h"

#include <QtCore/QFile>
#include <QtCore/QStringEncoder>
#include <QtGui/QTextBlock>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "skem_dialogs.h"

using namespace skemtest;
using skem::ui::TSKEMForm;

namespace {

const char *const kMaster = R"(
CREATE GENERATOR GEN_CUSTOMERS;
CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, NAME VARCHAR(40), CITY VARCHAR(30));
ALTER TABLE CUSTOMERS ADD CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID);
CREATE INDEX IDX_CITY ON CUSTOMERS (CITY);
CREATE VIEW V_NAMES (NAME) AS SELECT NAME FROM CUSTOMERS;
)";

// Lacks the generator, CITY, the primary key, the index and the view, and has NAME at 20
// characters where the master has 40. An update thus has to create objects and also alter a table
// that already holds a row.
const char *const kTarget = R"(
CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, NAME VARCHAR(20));
INSERT INTO CUSTOMERS (ID, NAME) VALUES (1, 'Ann');
)";

// Each test gets a fresh fixture, hence its own folder and an empty message list; a test that
// loops shares both between its rounds and has to clear the list itself.
class WorkflowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    // A window over an alias file of its own.
    std::unique_ptr<TSKEMForm> makeForm(const skem::config::AliasList &aliases)
    {
        // The aliases have to be on disk before the window is built, since it is given no more
        // than the folder.
        skem::config::TDbManager(m_config.path()).SaveAliases(aliases);
        auto form = std::make_unique<TSKEMForm>(m_config.path());
        // The hook keeps a pointer to the fixture, so a window must not outlive the test that made
        // it.
        form->messageHook = [this](const QString &m) { messages << m; };
        form->questionHook = [](const QString &) { return true; };
        // Lies in the temporary folder, so the script a compare saves goes away with the fixture.
        form->EditFileNameUpd->setText(m_config.filePath("Result.SQL"));
        form->show();
        return form;
    }

    // A window with the two databases chosen as "Master" and "Target".
    std::unique_ptr<TSKEMForm> makeCompareForm(const TestDatabase &master, const TestDatabase &target)
    {
        auto form = makeForm({alias("Master", master.path()), alias("Target", target.path())});
        form->MComboBox->setCurrentIndex(form->MComboBox->findText("Master"));
        form->TComboBox->setCurrentIndex(form->TComboBox->findText("Target"));
        return form;
    }

    QString log(TSKEMForm &form) const { return form.LogMemo->toPlainText(); }

    QTemporaryDir m_config;
    QStringList messages;
};

// Compare, update, compare again: the second compare finds nothing, and the
// target kept its rows. The window is captured after the first compare.
TEST_F(WorkflowTest, CompareUpdateCompareAgainIsClean)
{
    TestDatabase master(QString::fromUtf8(kMaster));
    TestDatabase target(QString::fromUtf8(kTarget));
    ASSERT_TRUE(master.ok()) << master.error().toStdString();
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    auto form = makeCompareForm(master, target);

    QTest::mouseClick(form->CompareBtn, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(*form));
    ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_TRUE(log(*form).contains("Comparing:  Need Update Target-DB...")) << log(*form).toStdString();
    EXPECT_TRUE(log(*form).contains("< Compare finished! >"));
    EXPECT_TRUE(form->UpdateBtn->isEnabled());
    EXPECT_EQ(form->lblTStatus->text(), "Ok");
    EXPECT_TRUE(form->UpdMemo->toPlainText().contains("CREATE TABLE") || form->UpdMemo->toPlainText().contains("ALTER TABLE"));
    EXPECT_GT(form->TreeView->topLevelItemCount(), 0);
    EXPECT_GT(form->TreeViewDb->topLevelItemCount(), 0);
    EXPECT_TRUE(form->MemoMetaDataM->toPlainText().contains("V_NAMES"));
    EXPECT_TRUE(QFile::exists(form->EditFileNameUpd->text()));

    // grab() paints the pages that are in front, so they are chosen first.
    form->PageControl->setCurrentIndex(1);
    form->PageControlCmp->setCurrentIndex(0);
    const QString shot = outputFolder() + "/skemtool_main_window_after_compare.png";
    ASSERT_TRUE(form->grab().save(shot));

    QTest::mouseClick(form->UpdateBtn, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(*form));
    ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString() << log(*form).toStdString();
    EXPECT_FALSE(log(*form).contains("!!! Error")) << log(*form).toStdString();
    EXPECT_TRUE(log(*form).contains("<Script finished!>"));
    EXPECT_FALSE(form->UpdateBtn->isEnabled());

    // Empties the log so that what is checked next can only come from the second compare.
    form->CmdClearLogExecute();
    QTest::mouseClick(form->CompareBtn, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(*form));
    EXPECT_TRUE(log(*form).contains("Comparing: No differences encountered...")) << form->UpdMemo->toPlainText().toStdString();
    // The button follows a compare that finished, not the differences found: it is on here with
    // nothing to update, and was off after the script had run.
    EXPECT_TRUE(form->UpdateBtn->isEnabled());
}

// A master script the reader refuses ends the compare with a message box that
// names the first error's line and column; Update stays off and the saved
// update script keeps what it held.
TEST_F(WorkflowTest, RejectedMasterScriptStopsTheCompare)
{
    TestDatabase target(QString::fromUtf8(kTarget));
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    // One database serves as both sides, since the script file takes the master's place below.
    auto form = makeCompareForm(target, target);
    QFile saved(form->EditFileNameUpd->text());
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("-- the update script of yesterday\n");
    saved.close();

    const struct
    {
        QByteArray script;
        const char *message;
    } cases[] = {
        {QByteArray(kMaster) + QByteArray(16, '\0'), "Unexpected character: #0"},
        {QByteArray(8, '\0') + " \n\t", "Master database script is empty..."},
    };
    for (const auto &c : cases) {
        // Cleared before the file is loaded, so the single message asserted below covers loading
        // and comparing together.
        messages.clear();
        const QString scriptFile = m_config.filePath("master.sql");
        QFile script(scriptFile);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(c.script);
        script.close();
        form->cbMScript->setChecked(true);
        form->FilenameEditM->setText(scriptFile);
        form->FilenameEditMAfterDialog(scriptFile);

        QTest::mouseClick(form->CompareBtn, Qt::LeftButton);
        ASSERT_TRUE(waitIdle(*form));
        ASSERT_EQ(messages.size(), 1) << log(*form).toStdString();
        EXPECT_TRUE(messages[0].startsWith(c.message)) << messages[0].toStdString();
        if (c.script.startsWith(kMaster))
            EXPECT_TRUE(messages[0].contains("Line:7 Pos:1")) << messages[0].toStdString();
        EXPECT_FALSE(form->UpdateBtn->isEnabled());
        EXPECT_FALSE(log(*form).contains("< Compare finished! >"));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // The old text still being there shows that the compare stopped before it saved a script
        // of its own.
        EXPECT_EQ(saved.readAll(), "-- the update script of yesterday\n");
        saved.close();
    }
}

// A master script whose CREATE DATABASE names no character set is read as
// UTF-8: one-byte Cyrillic refuses it with the line, and the editor stays
// empty; with the set typed into "Character set:" the same file reads, and its
// message equals the database's.
TEST_F(WorkflowTest, MasterScriptIsReadInTheCharacterSetTypedForIt)
{
    TestDatabaseOptions cyrillic;
    cyrillic.charset = "WIN1251";
    cyrillic.isqlCharset = "WIN1251";
    const char *const ddl = "CREATE TABLE T (A INTEGER);\nCREATE EXCEPTION E_STOCK 'Нет товара';\n";
    TestDatabase target(QString::fromUtf8(ddl), cyrillic);
    ASSERT_TRUE(target.ok()) << target.error().toStdString();
    auto form = makeCompareForm(target, target);
    const QString scriptFile = m_config.filePath("master.sql");
    QFile script(scriptFile);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    QStringEncoder win1251("windows-1251");
    script.write(win1251.encode(QString::fromUtf8(ddl)));
    script.close();
    form->cbMScript->setChecked(true);
    // setChecked() emits no clicked signal, so the handler is called by hand.
    form->cbMScriptClick();
    form->FilenameEditM->setText(scriptFile);

    form->FilenameEditMAfterDialog(scriptFile);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Line 2 of the master script holds bytes that are no UTF-8 text"))
        << messages[0].toStdString();
    EXPECT_TRUE(form->SynMemoM->toPlainText().isEmpty());

    messages.clear();
    QTest::mouseClick(form->EditScriptCharset, Qt::LeftButton);
    // Key events take the same way as a user's typing, which setText() would bypass.
    QTest::keyClicks(form->EditScriptCharset, "WIN1251");
    // The character set matters when the file is read, so the file is loaded again.
    form->FilenameEditMAfterDialog(scriptFile);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_TRUE(form->SynMemoM->toPlainText().contains(QString::fromUtf8("'Нет товара'")));
    QTest::mouseClick(form->CompareBtn, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(*form));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_TRUE(log(*form).contains("Comparing: No differences encountered...")) << form->UpdMemo->toPlainText().toStdString();
}

// A side whose metadata cannot be read (a comment the database's character set
// cannot carry) ends the compare as failed, master or target: a message box,
// Update off, the saved update script untouched.
TEST_F(WorkflowTest, FailedExtractionStopsTheCompare)
{
    TestDatabaseOptions cyrillic;
    cyrillic.charset = "WIN1251";
    TestDatabase unreadable(QString::fromUtf8("CREATE TABLE T (A INTEGER);\nCOMMENT ON TABLE T IS '中文';\n"), cyrillic);
    // Storing the comment succeeds; it is reading it back that fails, so the error arises inside
    // the compare.
    ASSERT_TRUE(unreadable.ok()) << unreadable.error().toStdString();
    TestDatabase plain(QString::fromUtf8(kTarget));
    ASSERT_TRUE(plain.ok()) << plain.error().toStdString();

    for (const bool masterFails : {true, false}) {
        auto form = masterFails ? makeCompareForm(unreadable, plain) : makeCompareForm(plain, unreadable);
        QFile saved(form->EditFileNameUpd->text());
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
        saved.write("-- the update script of yesterday\n");
        saved.close();
        messages.clear();

        QTest::mouseClick(form->CompareBtn, Qt::LeftButton);
        ASSERT_TRUE(waitIdle(*form));
        ASSERT_EQ(messages.size(), 1) << masterFails << log(*form).toStdString();
        // The word comes from Firebird's own error text, so the message box must pass on the
        // server's reason.
        EXPECT_TRUE(messages[0].contains("transliterate")) << messages[0].toStdString();
        EXPECT_FALSE(form->UpdateBtn->isEnabled()) << masterFails;
        EXPECT_FALSE(log(*form).contains("< Compare finished! >")) << masterFails;
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), "-- the update script of yesterday\n") << masterFails;
        saved.close();
    }
}

// A password typed into the CONNECT statement is used for the run but never
// reaches the log, the script editor or the saved script.
TEST_F(WorkflowTest, PasswordTypedIntoConnectStaysOutOfLogAndSavedScript)
{
    TestDatabase master(QString::fromUtf8(kMaster));
    TestDatabase target(QString::fromUtf8(kTarget));
    ASSERT_TRUE(master.ok() && target.ok());
    auto form = makeCompareForm(master, target);
    QTest::mouseClick(form->CompareBtn, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(*form));

    QTreeWidgetItem *connectNode = nullptr;
    for (int i = 0; i < form->TreeView->topLevelItemCount(); ++i)
        if (form->TreeView->topLevelItem(i)->text(0).startsWith("CONNECT"))
            connectNode = form->TreeView->topLevelItem(i);
    ASSERT_NE(connectNode, nullptr);
    form->TreeView->setCurrentItem(connectNode);
    const QString secret = "Typed-Secret-77";
    // Runs in place of the modal dialog, which would otherwise wait for a user. An ASSERT in here
    // leaves only the lambda, and the test goes on.
    form->dialogHook = [&](QDialog *d) {
        auto *edit = qobject_cast<skem::ui::TEditSQLDlg *>(d);
        ASSERT_NE(edit, nullptr);
        QString line = edit->lines().value(0);
        // Puts the PASSWORD clause right behind the user name; whatever follows the name in the
        // statement stays as it was.
        line.replace(" USER 'SYSDBA'", " USER 'SYSDBA' PASSWORD '" + secret + "'");
        edit->setLines({line});
        d->setResult(QDialog::Accepted);
    };
    form->CmdItemEdtExecute();
    EXPECT_FALSE(form->UpdMemo->toPlainText().contains(secret));
    EXPECT_FALSE(connectNode->text(0).contains(secret));
    form->CmdUpdScriptSaveExecute();

    QTest::mouseClick(form->UpdateBtn, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(*form));
    EXPECT_TRUE(log(*form).contains("Connect: \"" + target.path() + "\"")) << log(*form).toStdString();
    EXPECT_FALSE(log(*form).contains(secret));
    EXPECT_FALSE(form->LogMemoSum->toPlainText().contains(secret));
    QFile saved(form->EditFileNameUpd->text());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // Without this the next check would pass for an empty file as well.
    EXPECT_TRUE(bytes.contains("CONNECT '"));
    EXPECT_FALSE(bytes.contains(secret.toUtf8()));
}

// A batch over a target that cannot be opened and one that can: the broken one
// gets no update; "Break on error" decides whether its further passes are tried.
TEST_F(WorkflowTest, BatchWithOneFailingTargetUpdatesTheOtherOnly)
{
    for (bool breakOnError : {false, true}) {
        SCOPED_TRACE(breakOnError ? "break on error" : "go on");
        messages.clear();
        // Made anew for each round, since the first round updates the good target.
        TestDatabase master(QString::fromUtf8(kMaster));
        TestDatabase target(QString::fromUtf8(kTarget));
        ASSERT_TRUE(master.ok() && target.ok());
        // The folder exists but the file does not, so connecting to Broken fails on each try.
        auto form = makeForm({alias("Master", master.path()), alias("Broken", master.folder() + "/missing.fdb"),
                              alias("Good", target.path())});
        form->MComboBox->setCurrentIndex(form->MComboBox->findText("Master"));
        form->cbBreakOnError->setChecked(breakOnError);
        // With repeat on, a target gets up to three passes, which gives the counts below: 3
        // connect errors when the batch goes on, 1 when it breaks off.
        form->cbRepeat->setChecked(true);
        form->cbBatch->setChecked(true);
        form->cbMScriptClick();
        EXPECT_FALSE(form->CompareBtn->isEnabled());
        ASSERT_TRUE(form->BtnBatchUpdate->isEnabled());
        QListWidget *list = form->CheckListBoxCompSel;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            if (item->text() == "Master")
                EXPECT_FALSE(item->flags() & Qt::ItemIsEnabled) << "the master cannot be its own target";
            else
                item->setCheckState(Qt::Checked);
        }
        QTest::mouseClick(form->BtnBatchUpdate, Qt::LeftButton);
        ASSERT_TRUE(waitIdle(*form));

        const QString summary = form->LogMemoSum->toPlainText();
        EXPECT_TRUE(summary.contains("## Batch Compare/Update started."));
        EXPECT_TRUE(summary.contains("## Batch Compare/Update finisted."));
        // One connect error per compare pass of the broken target.
        EXPECT_EQ(messages.size(), breakOnError ? 1 : 3) << messages.join("\n").toStdString();
        // Only the good target ran scripts: up to three passes.
        const int runs = int(summary.count("Run Result Script..."));
        // At least one run proves that the failure of Broken did not stop the batch; more than
        // three would exceed the passes of a single target.
        EXPECT_GE(runs, 1);
        EXPECT_LE(runs, 3);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() != "Master") {
                // Both entries lose their tick, so a target that failed is not left marked either.
                EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked) << list->item(i)->text().toStdString();
            }

        // The good target now has the master's shape.
        form->cbBatch->setChecked(false);
        // Leaves batch mode: as above, the handler has to be run by hand after setChecked(),
        // before the single compare is clicked.
        form->cbMScriptClick();
        form->TComboBox->setCurrentIndex(form->TComboBox->findText("Good"));
        form->CmdClearLogExecute();
        QTest::mouseClick(form->CompareBtn, Qt::LeftButton);
        ASSERT_TRUE(waitIdle(*form));
        EXPECT_TRUE(log(*form).contains("Comparing: No differences encountered...")) << log(*form).toStdString();
    }
}

// "Move Down" mirrors "Move Up": the statement and its neighbour change places
// in the list, the editor and the view, and moving back restores the script.
TEST_F(WorkflowTest, MoveDownMirrorsMoveUp)
{
    TestDatabase master(QString::fromUtf8(kMaster));
    TestDatabase target(QString::fromUtf8(kTarget));
    ASSERT_TRUE(master.ok() && target.ok());
    auto form = makeCompareForm(master, target);
    QTest::mouseClick(form->CompareBtn, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(*form));
    // Rows 1 and 2 change places, so at least three are needed.
    ASSERT_GE(form->TreeView->topLevelItemCount(), 3);

    const QString before = form->UpdMemo->toPlainText();
    QTreeWidgetItem *second = form->TreeView->topLevelItem(1);
    QTreeWidgetItem *third = form->TreeView->topLevelItem(2);
    const QString secondText = second->text(0);
    const QString thirdText = third->text(0);
    form->TreeView->setCurrentItem(second);
    form->CmdItemMoveDnExecute();
    EXPECT_EQ(form->TreeView->topLevelItem(1)->text(0), thirdText);
    EXPECT_EQ(form->TreeView->topLevelItem(2)->text(0), secondText);
    // The selection goes with the statement, which is why Move Up below can undo the move without
    // selecting again.
    EXPECT_EQ(form->TreeView->currentItem(), form->TreeView->topLevelItem(2));
    EXPECT_NE(form->UpdMemo->toPlainText(), before);
    // Each statement's first line is where the editor shows it.
    for (auto &s : form->session().statements.Items)
        if (!s->Lines.isEmpty()) {
            // FirstLine counts from 0, like block numbers. Statements without lines are skipped,
            // since first() needs a list that is not empty.
            EXPECT_EQ(form->UpdMemo->document()->findBlockByNumber(s->FirstLine).text(), s->Lines.first())
                << s->Lines.first().toStdString();
        }

    form->CmdItemMoveUpExecute();
    EXPECT_EQ(form->UpdMemo->toPlainText(), before);
    EXPECT_EQ(form->TreeView->topLevelItem(1)->text(0), secondText);

    // In tree mode neither moves anything.
    form->CmdStatSeqTreeExecute();
    // Read after the switch, so a change made by the switch itself does not count.
    const QString inTree = form->UpdMemo->toPlainText();
    form->CmdItemMoveDnExecute();
    EXPECT_EQ(form->UpdMemo->toPlainText(), inTree);
}

// Without aliases the compare stops at the missing master, connecting nothing.
TEST_F(WorkflowTest, EmptyAliasListReportsMissingMaster)
{
    auto form = makeForm({});
    EXPECT_EQ(form->MComboBox->currentIndex(), -1);
    QTest::mouseClick(form->CompareBtn, Qt::LeftButton);
    ASSERT_TRUE(waitIdle(*form));
    // Compares the whole list, so a second message, such as a failed connect, would fail the test
    // too.
    EXPECT_EQ(messages, QStringList{"Master alias not defined..."});
    EXPECT_FALSE(form->UpdateBtn->isEnabled());
    EXPECT_TRUE(form->CompareBtn->isEnabled());
}

// Three window-size steps bring the window back to 648 by 480.
TEST_F(WorkflowTest, WindowSizePresetsCycle)
{
    auto form = makeForm({});
    // The cycle is entered in its middle: from 808 by 578 one step leads to the largest size, and
    // the next wraps round to the smallest.
    EXPECT_EQ(form->size(), QSize(808, 578));
    form->CmdWindowSizeExecute();
    EXPECT_EQ(form->size(), QSize(1032, 746));
    form->CmdWindowSizeExecute();
    EXPECT_EQ(form->size(), QSize(648, 480));
    EXPECT_EQ(form->CmdWindowSize->text(), "-> 800x600");
}

} // namespace
