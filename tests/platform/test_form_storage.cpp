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
