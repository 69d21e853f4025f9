// A stamped invoice sent by WhatsApp through the cloud service: the request's
// fields and files, the reply shown as it is, a failure shown not at all.

#include "cloud_fixture.h"

#include "cloud/calls/WhatsApp.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/CoreSeams.h"

#include <QFile>

using namespace cloudtest;

namespace {

// Connects the core's sendWhatsApp seam to the real cloud call, so the test can start from
// EnviarWhatsApp in the core module and follow the request to the fake and the reply back to the
// message shown. The seam is set after the base fixture is up, because the function behind it uses
// dmData.
class WhatsApp : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        qv::coreSeams().sendWhatsApp = [](const QString &pdf, const QString &xml, const QString &phone) {
            return qv::cloud::sendInvoiceWhatsApp(*dmData, pdf, xml, phone);
        };
    }
    void TearDown() override
    {
        // The seam is reached through a global accessor and not held by the fixture, so it is
        // emptied here, before the base fixture takes down what the function relies on.
        qv::coreSeams().sendWhatsApp = nullptr;
        CloudTest::TearDown();
    }
};

TEST_F(WhatsApp, PostsBothFilesAndShowsTheReply)
{
    const QString pdf = folder->path() + QStringLiteral("F-12.pdf");
    const QString xml = folder->path() + QStringLiteral("F-12.xml");
    for (const auto &[path, body] : {std::pair{pdf, QByteArray("%PDF-1.4 x")}, std::pair{xml, QByteArray("<cfdi/>")}}) {
        // Each QFile closes at the end of its round, so both files are complete before they are
        // sent.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    cloud->reply("s9", "Mensaje enviado a 5512345678");
    dmdataPermisos->EnviarWhatsApp(pdf, xml, QStringLiteral("5512345678"));

    const Request r = cloud->requests("s9").at(0);
    EXPECT_EQ(r.order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "tipoLista", "telefono", "facturapdf",
                                                 "facturaxml"}));
    EXPECT_TRUE(r.digestOk);
    EXPECT_EQ(r["tipoLista"], "25");
    EXPECT_EQ(r["telefono"], "5512345678");
    // The file parts must carry the exact bytes written above, each with its own content type.
    EXPECT_EQ(r["facturapdf"], "%PDF-1.4 x");
    EXPECT_EQ(r.contentTypes.at("facturapdf"), "application/pdf");
    EXPECT_EQ(r["facturaxml"], "<cfdi/>");
    EXPECT_EQ(r.contentTypes.at("facturaxml"), "application/xml");
    EXPECT_TRUE(messages->saw(QStringLiteral("Mensaje enviado a 5512345678")));

    // A service that cannot be reached shows nothing.
    messages->asked.clear();
    // The message list was emptied first, since the earlier reply would make the final check fail.
    qvtest::exec(dmData->dbLocal(), "update tbl_urlservices set url_name = 'http://127.0.0.1:1/x' where id = 9");
    dmdataPermisos->EnviarWhatsApp(pdf, xml, QStringLiteral("5512345678"));
    EXPECT_TRUE(messages->asked.empty());
}

} // namespace
