// The window-layout file: values survive a save and a load, booleans read the
// accepted words, names that cannot be XML elements are made safe.

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <persist/FormStorage.h>

TEST(FormStorage, RoundTripsNestedValues)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("persist.xml");
    {
        qv::FormStorage s(file);
        s.writeInteger("frmMain\\Width", 1024);
        s.writeString("frmLogin\\edtUser", "ana");
        s.writeBoolean("frmMain\\views\\grid 1\\Visible", true);
        ASSERT_TRUE(s.save());
    }
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray xml = raw.readAll();
    EXPECT_TRUE(xml.contains("<Configuration>"));
    EXPECT_TRUE(xml.contains("<grid_1>"));
    EXPECT_TRUE(xml.contains("TRUE"));

    qv::FormStorage again(file);
    EXPECT_EQ(again.readInteger("frmMain\\Width"), 1024);
    EXPECT_EQ(again.readString("frmLogin/edtUser"), "ana");
    EXPECT_TRUE(again.readBoolean("frmMain\\views\\grid 1\\Visible"));
    EXPECT_EQ(again.readInteger("frmMain\\Height", 600), 600);
}

// The layouts are for the till's user alone, also when an older file was readable by others.
TEST(FormStorage, SavedFileIsReadableByItsOwnerOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("persist.xml");
    for (bool older : {false, true}) {
        if (older) {
            ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        qv::FormStorage s(file);
        s.writeInteger("frmMain\\Width", 1024);
        ASSERT_TRUE(s.save());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        EXPECT_EQ(QFile::permissions(file) & others, QFileDevice::Permissions()) << older;
    }
}

TEST(FormStorage, ReadsEveryBooleanWord)
{
    QTemporaryDir dir;
    qv::FormStorage s(dir.filePath("p.xml"));
    const struct { const char *word; bool value; } rows[] = {
        {"TRUE", true}, {"yes", true}, {"Y", true}, {"FALSE", false}, {"no", false}, {"N", false}};
    for (const auto &r : rows) {
        s.writeString("b", r.word);
        EXPECT_EQ(s.readBoolean("b", !r.value), r.value) << r.word;
    }
    s.writeString("b", "maybe");
    EXPECT_TRUE(s.readBoolean("b", true));
}

// A key with any letter (one an XML reader refuses as a name included) is stored so that it and
// every layout after it read back.
TEST(FormStorage, OddLettersInKeysLoseNoLaterValues)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("persist.xml");
    const QStringList odd = {QString::fromUtf8("frmAño\\Ancho"), QString(QChar(0x02B0)) + "\\v", QString(QChar(0x0220)) + "x\\v",
                             "9lista\\v", "a:b<c>\\v", QString::fromUtf8("Ω·\\v")};
    {
        qv::FormStorage s(file);
        for (int i = 0; i < odd.size(); ++i)
            s.writeInteger(odd[i], i);
        s.writeString("zzz\\ultimo", "sigue");
        ASSERT_TRUE(s.save());
    }
    qv::FormStorage again(file);
    ASSERT_TRUE(again.load());
    for (int i = 0; i < odd.size(); ++i)
        EXPECT_EQ(again.readInteger(odd[i], -1), i) << odd[i].toStdString();
    EXPECT_EQ(again.readString("zzz\\ultimo"), "sigue");
    EXPECT_EQ(qv::FormStorage::xmlName(QString::fromUtf8("grid 1ñ")), "grid_1_x00F1_");
}

// A damaged file nested thousands deep loads its sound values and ignores what lies too deep.
TEST(FormStorage, DamagedDeepFileKeepsItsShallowValues)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("persist.xml");
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("<?xml version=\"1.0\"?><Configuration><frmMain><Width>800</Width></frmMain><deep>");
    const int depth = 50000;
    for (int i = 0; i < depth; ++i)
        raw.write("<n><leaf>1</leaf>");
    for (int i = 0; i < depth; ++i)
        raw.write("</n>");
    raw.write("</deep><frmLogin><edtUser>ana</edtUser></frmLogin></Configuration>");
    raw.close();

    qv::FormStorage s(file);
    EXPECT_EQ(s.readInteger("frmMain\\Width"), 800);
    EXPECT_EQ(s.readString("frmLogin\\edtUser"), "ana");
    EXPECT_EQ(s.readString("deep\\n\\leaf"), "1");
    QString deepest = "deep";
    for (int i = 0; i < qv::FormStorage::MaxDepth; ++i)
        deepest += "\\n";
    EXPECT_FALSE(s.hasValue(deepest + "\\leaf"));

    // A file cut short keeps what was read before the break.
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("<Configuration><frmMain><Width>640</Width></frmMain><frmLogin><edtUs");
    raw.close();
    qv::FormStorage cut(file);
    EXPECT_EQ(cut.readInteger("frmMain\\Width"), 640);
}
