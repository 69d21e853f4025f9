// The embedded main database after an unclean stop: a run that never closed
// leaves its mark, and the next connection validates the file before anyone logs
// in and says what it found.

#include "TestEnv.h"
#include "core/db/DbValidation.h"
#include "core/modules/dm_data.h"

#include <QFile>

using UncleanStop = qvtest::CoreTest;

namespace {
QString databaseFile()
{
    return dmData->dbQXV2().databaseName();
}
} // namespace

TEST_F(UncleanStop, NextConnectionValidatesTheFileAndSaysWhatItFound)
{
    connectMain();
    ASSERT_TRUE(dmData->dbQXV2().hostName().isEmpty()) << "a one-till shop on the embedded engine";
    const QString file = databaseFile();
    const QString mark = qv::openMarkFile(file);
    ASSERT_TRUE(QFile::exists(mark)) << "the file is marked open while the program has it";
    QFile in(mark);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray left = in.readAll(); // what a killed run leaves behind
    in.close();
    qvtest::deleteDataModules();
    EXPECT_FALSE(QFile::exists(mark)) << "a clean close removes the mark";

    // A clean start validates nothing.
    qvtest::createDataModules();
    connectMain();
    EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
    qvtest::deleteDataModules();

    // After a kill: the file is validated before the connection and found sound.
    auto killedRun = [&] {
        QFile out(mark);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(left);
    };
    killedRun();
    qvtest::createDataModules();
    connectMain();
    ASSERT_FALSE(messages->asked.empty());
    EXPECT_EQ(messages->last(), "El programa no se cerró correctamente la última vez. Se revisó la base de datos y "
                                "no se encontraron errores.");
    EXPECT_EQ(messages->asked.back().type, mtInformation);
    qvtest::deleteDataModules();

    // A page damaged by the stop: the validation's findings are shown as a warning.
    {
        QFile db(file);
        ASSERT_TRUE(db.open(QIODevice::ReadWrite));
        const qint64 at = db.size() / 2 / 8192 * 8192 + 8192;
        db.seek(at + 16);
        db.write(QByteArray(4000, char(0x5a)));
    }
    killedRun();
    messages->asked.clear();
    qvtest::createDataModules();
    dmData->conectar_BD(1);
    ASSERT_FALSE(messages->asked.empty());
    const TMessageRequest &told = messages->asked.front();
    EXPECT_EQ(told.type, mtWarning) << qPrintable(told.msg);
    EXPECT_TRUE(told.msg.startsWith("El programa no se cerró correctamente la última vez.")) << qPrintable(told.msg);
    EXPECT_FALSE(told.msg.contains("no se encontraron errores")) << qPrintable(told.msg);
}
