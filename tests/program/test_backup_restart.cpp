// The server terminal's backup as the owner meets it at closing time: switched on
// in the terminal's settings, offered when the main window closes, written where
// the owner says; then the program starts again on the same data.

#include "shop_fixture.h"
#include "../main/backup_fixture.h"

#include "main/backup/BackupArchive.h"

#include <QFileDialog>
#include <QFileInfo>

using namespace qvtest::shop;

namespace {

using ShopBackup = ShopDay;

} // namespace

// "Activar respaldo" ticked in the terminal's settings shows "Respaldar". A supplier
// and a cash movement are recorded; closing asks for the backup, the owner says yes
// and names the file in the save dialog. The archive holds the main database (with
// the day's rows), the terminal's file and the program copy; started again, the
// program shows the same rows and still makes the backups.
TEST_F(ShopBackup, BackupAtClosingThenEverythingIsStillThere)
{
    openShop();
    printToPdf(QStringLiteral("respaldo-fondo"));
    ASSERT_EQ(dmData->FBServer, 1);
    EXPECT_FALSE(mainWindow->elementShown(QStringLiteral("cmdRespaldar")));
    inWindowOver(mainWindow.get(), [](QWidget *settings) {
        clickTab(settings, QStringLiteral("Rutas de trabajo"));
        clickOn(settings, "chRespaldo");
        clickOn(settings, "cmdOk");
    });
    press("cmdSetup");
    EXPECT_TRUE(mainWindow->elementShown(QStringLiteral("cmdRespaldar")));

    addSupplier(QStringLiteral("LAC010203AB1"), QStringLiteral("Lácteos del Valle"));
    recordCashMove(true, QStringLiteral("350"), QStringLiteral("Fondo inicial"));
    ASSERT_EQ(qvtest::mainValue("select count(*) from tbl_fondocaja").toInt(), 1) << qPrintable(messages->last());

    // The program copy the set-up laid out is this test program, hundreds of
    // megabytes with its debug data: a small stand-in keeps the archive quick.
    {
        QFile copy(qv::mainwin::programCopyPath());
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write(QByteArray("copia del programa ").repeated(500));
    }
    const QString archive = QDir(folder->path()).filePath(QStringLiteral("cierre.zip"));
    QString asked;
    onNextModal([&](QWidget *dialog) {
        // With the cloud module the destination comes first: the computer's own disk.
        if (!qobject_cast<QFileDialog *>(dialog)) {
            QApplication::setActiveWindow(dialog);
            pressKey(Qt::Key_Up); // from "en línea" to "en unidad local"
            clickOn(dialog, "cmdOk");
            onNextModal([&](QWidget *save) {
                QApplication::setActiveWindow(save);
                asked = save->metaObject()->className();
                typeText(archive);
                pressKey(Qt::Key_Return);
            });
            return;
        }
        QApplication::setActiveWindow(dialog);
        asked = dialog->metaObject()->className();
        typeText(archive); // the file name box has the focus
        pressKey(Qt::Key_Return);
    });
    messages->asked.clear();
    messages->answers = {mrYes};
    EXPECT_TRUE(mainWindow->close());
    EXPECT_EQ(asked, QStringLiteral("QFileDialog"));
    ASSERT_TRUE(messages->saw(QStringLiteral("¿Desea realizar un respaldo de la base de datos?")));
    EXPECT_TRUE(messages->saw(QStringLiteral("Respaldo finalizado."))) << qPrintable(messages->last());

    const std::vector<qvtest::ArchiveEntry> entries = qvtest::readArchive(archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, QFileInfo(folder->mainDatabase()).fileName());
    EXPECT_EQ(entries[1].name, QStringLiteral("local.ABS"));
    EXPECT_EQ(entries[2].name, QFileInfo(qv::mainwin::programCopyPath()).fileName());
    EXPECT_EQ(entries[2].data, QByteArray("copia del programa ").repeated(500));
    // The archived database opens alone and holds the day.
    const QString restored = QDir(folder->path()).filePath(QStringLiteral("restaurada.fdb"));
    {
        QFile out(restored);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(entries[0].data);
    }
    EXPECT_EQ(qvtest::valueInFile(QStringLiteral("QIBASE"), restored,
                                  QStringLiteral("select name from cat_provs where rfc = 'LAC010203AB1'"))
                  .toString(),
              QStringLiteral("LÁCTEOS DEL VALLE"));
    EXPECT_EQ(qvtest::valueInFile(QStringLiteral("QIBASE"), restored,
                                  QStringLiteral("select amount from tbl_fondocaja"))
                  .toDouble(),
              350.0);
    EXPECT_EQ(qvtest::mainValue("select count(*) from bitacora where motivo = 'Se respaldo la información'").toInt(),
              1);

    // Started again: the same company, supplier and movement; the terminal still backs up.
    mainWindow.reset();
    qvtest::deleteDataModules();
    startProgram();
    EXPECT_EQ(qvtest::mainValue("select nombre from cat_company where id = 1").toString(), Company);
    EXPECT_EQ(qvtest::mainValue("select name from cat_provs where rfc = 'LAC010203AB1'").toString(),
              QStringLiteral("LÁCTEOS DEL VALLE"));
    EXPECT_EQ(qvtest::mainValue("select amount from tbl_fondocaja where b_tipo = 0 and comment_ = 'Fondo inicial'")
                  .toDouble(),
              350.0);
    EXPECT_TRUE(mainWindow->elementShown(QStringLiteral("cmdRespaldar")));
}
