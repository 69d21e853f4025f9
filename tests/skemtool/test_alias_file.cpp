#include "aliasfile.h"
#include "secretkey.h"
#include "skemsettings.h"
#include "skem_test_db.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace skem::config;

namespace {

QByteArray int32(qint32 v)
{
    char b[4];
    qToLittleEndian<qint32>(v, b);
    return QByteArray(b, 4);
}

QByteArray str(const QByteArray &s)
{
    return int32(qint32(s.size())) + s;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Older files hold fewer strings per alias; the missing backup and restore
// files are derived as the older program did.
TEST(AliasFile, OlderVersionsReadWithDerivedBackupAndRestoreFiles)
{
    struct Case
    {
        int version;
        QByteArray entry;
        QString backup;
        QString restore;
    };
    const Case cases[] = {
        {1, str("srv:C:\\data\\shop.gdb") + str("Shop") + str("SYSDBA") + str("pw1"), "C:\\data\\shop.gbk",
         "C:\\data\\shop.gbk"},
        {1, str("localhost:/srv/db/sales.fdb") + str("Sales") + str("SYSDBA") + str("pw1"), "/srv/db/sales.gbk",
         "/srv/db/sales.gbk"},
        {2, str("/db/a.fdb") + str("A") + str("SYSDBA") + str("pw2") + str("/bk/a.gbk"), "/bk/a.gbk", "/bk/a.gbk"},
        {3, str("/db/b.fdb") + str("B") + str("") + str("pw3") + str("/bk/b.gbk") + str(""), "/bk/b.gbk", ""},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        writeFile(dir.filePath("skemalias.cfg"), int32(c.version) + int32(1) + c.entry);
        AliasList list;
        TDbManager(dir.path()).LoadAliases(list);
        ASSERT_EQ(list.size(), 1u) << c.version;
        EXPECT_EQ(list[0].BackupFile, c.backup) << c.version;
        EXPECT_EQ(list[0].RestoreFile, c.restore) << c.version;
        EXPECT_TRUE(list[0].Password.startsWith("pw")) << c.version;
    }
}

// The written file is version 4, keeps every field (empty ones too), and holds
// no password in the clear; the key file is the owner's alone.
TEST(AliasFile, VersionFourSealsPasswordsAndReadsBack)
{
    QTemporaryDir dir;
    AliasList list;
    list.push_back({"/db/x.fdb", "X", "SYSDBA", "Very-Secret-42", "/bk/x.gbk", "/bk/x2.gbk"});
    list.push_back({"/db/y.fdb", "Y", "", "", "", ""});
    TDbManager manager(dir.path());
    manager.SaveAliases(list);

    QFile f(manager.AliasFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData()), 4);
    EXPECT_FALSE(bytes.contains("Very-Secret-42"));
    EXPECT_FALSE(bytes.contains(QByteArray("Very-Secret-42").toBase64()));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(SecretKey::keyFileName())).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    AliasList back;
    manager.LoadAliases(back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Password, "Very-Secret-42");
    EXPECT_EQ(back[0].RestoreFile, "/bk/x2.gbk");
    EXPECT_EQ(back[1].Alias, "Y");
    EXPECT_TRUE(back[1].Password.isEmpty());

    // Another user's key (here: a new key) cannot open the password.
    QFile::remove(dir.filePath(SecretKey::keyFileName()));
    AliasList foreign;
    manager.LoadAliases(foreign);
    EXPECT_TRUE(foreign[0].Password.isEmpty());
    EXPECT_TRUE(foreign[0].passwordLost);
}

// A file cut short keeps what was read before the fault and reports it.
TEST(AliasFile, TruncatedFileKeepsEarlierAliasesAndThrows)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("skemalias.cfg"),
              int32(3) + int32(2) + str("/a") + str("A") + str("U") + str("P") + str("b") + str("r") + str("/b"));
    AliasList list;
    EXPECT_THROW(TDbManager(dir.path()).LoadAliases(list), std::runtime_error);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Alias, "A");
}

// Without a file every kind box and view option starts checked and "Break on
// error" unchecked; written values read back, the generator box under CmpCnr.
TEST(SettingsIni, DefaultsAndRoundTrip)
{
    QTemporaryDir dir;
    SkemSettings s = SkemSettings::load(dir.path());
    EXPECT_EQ(s.compareMask(), 0xFFFF);
    EXPECT_TRUE(s.ShowDbTree && s.ShowMetadata && s.RepeatCompareUpdate);
    EXPECT_FALSE(s.BreakOnError);
    EXPECT_EQ(s.UpdateScript, SkemSettings::defaultUpdateScript(dir.path()));

    s.CmpCnr = false;
    s.BreakOnError = true;
    s.MasterAlias = "M";
    s.UpdateTreeMode = 1;
    s.DefaultAdminPassword = "admin-pw-9";
    s.save(dir.path());
    QFile f(SkemSettings::fileName(dir.path()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("CmpCnr=0"));
    EXPECT_TRUE(text.contains("BreakOnError=1"));
    EXPECT_FALSE(text.contains("admin-pw-9"));

    const SkemSettings back = SkemSettings::load(dir.path());
    EXPECT_FALSE(back.CmpCnr);
    EXPECT_TRUE(back.BreakOnError);
    EXPECT_EQ(back.MasterAlias, "M");
    EXPECT_EQ(back.UpdateTreeMode, 1);
    EXPECT_EQ(back.DefaultAdminPassword, "admin-pw-9");
    EXPECT_EQ(back.compareMask(), 0xFFFF & ~0x0004);
}
