#pragma once
// A terminal that makes backups: its station row enabled, the program copy in
// binPTV/versionSoft, and the archive read back entry by entry.

#include "TestDb.h"
#include "TestEnv.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/UiPort.h"
#include "main/backup/BackupArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

namespace qvtest {

struct ArchiveEntry {
    QString name;
    int method = -1;
    QByteArray data;
};

// Every entry of a ZIP file in archive order; empty when it does not open.
inline std::vector<ArchiveEntry> readArchive(const QString &path)
{
    std::vector<ArchiveEntry> out;
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        ArchiveEntry e{QString::fromUtf8(st.name), int(st.comp_method), QByteArray(qsizetype(st.size), '\0')};
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, e.data.data(), st.size);
        zip_fclose(f);
        out.push_back(std::move(e));
    }
    zip_close(z);
    return out;
}

class BackupFixture : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        prepareMain();
        connectMain();
        exec(dmData->dbLocal(), QStringLiteral("update config set b_respaldar = 1 where id = 1"));
        QDir().mkpath(QFileInfo(qv::mainwin::programCopyPath()).path());
        QFile program(qv::mainwin::programCopyPath());
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write(QByteArray("programa de prueba ").repeated(200));
        program.close();
        dmData->FBNubeOrvalisTools = false;
        target = QDir(folder->path()).filePath(QStringLiteral("copia.zip"));
        qv::uiPort().fileName = [this](const qv::FileRequest &r) {
            proposed = r.folder;
            return target;
        };
        hooks.wait = [this](const QString &text) { waits << text; };
    }
    // Points data source 1 elsewhere before it connects.
    virtual void prepareMain() {}
    void TearDown() override
    {
        qv::uiPort().fileName = nullptr;
        CoreTest::TearDown();
    }
    qv::mainwin::BackupResult backup() { return qv::mainwin::cmdRespaldar(*dmData, *dmDatalocal, hooks, &archive); }
    // The database entry written to a file and asked one value.
    QVariant askArchivedDatabase(const ArchiveEntry &e, const QString &sql)
    {
        const QString file = QDir(folder->path()).filePath(QStringLiteral("restaurada.fdb"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(e.data);
        out.close();
        return valueInFile(QStringLiteral("QIBASE"), file, sql);
    }
    bool askedConfirmation() const { return messages->saw(QStringLiteral("¿Desea realizar un respaldo de la base de datos?")); }

    qv::mainwin::BackupHooks hooks;
    QString target, proposed, archive;
    QStringList waits;
};

} // namespace qvtest
