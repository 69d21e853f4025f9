#pragma once
// The fixture of the cloud tests: a connected main database, the installation's
// cloud settings written, the branch key set and every service address of the
// terminal pointing at one loopback fake of the cloud service.

#include "FakeCloud.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "cloud/CloudSettings.h"
#include "core/modules/dm_data.h"

namespace cloudtest {

inline const char *Shared = "Qv7sharedTEXT16c";

class CloudTest : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
        settings.sharedText = QString::fromLatin1(Shared);
        settings.keyWord = QStringLiteral("QVRX");
        settings.connectTimeoutMs = 2000;
        settings.timeoutMs = 3000;
        ASSERT_TRUE(settings.save());
        execMain("update cat_company set clv_sucursal = 'SUC-Ñ1' where id = 1");
        cloud = std::make_unique<FakeCloud>(Shared);
        pointServicesAt(*cloud);
    }
    void TearDown() override
    {
        cloud.reset();
        CoreTest::TearDown();
    }
    // Services 1-9 at paths s1 ... s9 of the fake.
    void pointServicesAt(const FakeCloud &fake)
    {
        qvtest::exec(dmData->dbLocal(), "delete from tbl_urlservices");
        for (int s = 1; s <= 9; ++s)
            qvtest::exec(dmData->dbLocal(), "insert into tbl_urlservices (id, url_name) values (?, ?)",
                         {s, fake.url(QStringLiteral("s%1").arg(s).toLatin1().constData())});
    }
    static void execMain(const QString &sql, const QVariantList &values = {})
    {
        ASSERT_TRUE(dmData->executeScript({{sql, values}})) << qPrintable(dmData->lastScriptError());
    }
    static int count(const QString &sql, const QVariantList &values = {})
    {
        return qvtest::mainValue(sql, values).toInt();
    }
    static QString logText()
    {
        QFile f(TdmData::programFolder() + QStringLiteral("LogEntradas.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    qv::cloud::CloudSettings settings;
    std::unique_ptr<FakeCloud> cloud;
};

} // namespace cloudtest
