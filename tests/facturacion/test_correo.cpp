// Printing and mailing of stamped documents: the archive, the mail bodies, the PDF
// viewer, and a mail to a loopback TLS SMTP peer that must carry the archive.
#include "loopback_peers.h"

#include "cloud/mail/MailSender.h"
#include "cloud/mail/MailSettings.h"
#include "mail/CorreoCfdi.h"

#include <QRegularExpression>
#include <QThread>
#include <zip.h>

using namespace cfditest;
using namespace qv::cfdi;

namespace {

struct Entry {
    QString name;
    int method;
    QByteArray data;
};

std::vector<Entry> entries(const QByteArray &zipBytes)
{
    std::vector<Entry> out;
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = zip_source_buffer_create(zipBytes.constData(), zip_uint64_t(zipBytes.size()), 0, &err);
    zip_t *z = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out.push_back({QString::fromUtf8(st.name), int(st.comp_method), data});
    }
    zip_close(z);
    return out;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class Correo : public InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        folder1 = work + QStringLiteral("AB12CD34/");
        QDir().mkpath(folder1);
        pdf = folder1 + QStringLiteral("AB12CD34.pdf");
        xml = folder1 + QStringLiteral("AB12CD34.xml");
        write(pdf, QByteArray("%PDF-1.4 ") + QByteArray(4000, 'p'));
        write(xml, "<?xml version=\"1.0\"?><cfdi:Comprobante/>" + QByteArray(4000, ' '));
    }
    QString folder1, pdf, xml;
};

// PDF then XML, deflated, under their bare names; an older archive is replaced.
TEST_F(Correo, ArchiveHoldsExactlyThePdfAndTheXml)
{
    const QString zip = work + QStringLiteral("AB12CD34.zip");
    write(zip, "not a zip at all");
    ASSERT_TRUE(zipArchivos(zip, {pdf, xml}));
    ASSERT_TRUE(zipArchivos(zip, {pdf, xml}));
    const auto e = entries(readAll(zip));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].name, QStringLiteral("AB12CD34.pdf"));
    EXPECT_EQ(e[1].name, QStringLiteral("AB12CD34.xml"));
    EXPECT_EQ(e[0].method, ZIP_CM_DEFLATE);
    EXPECT_EQ(e[1].data, readAll(xml));
    EXPECT_FALSE(zipArchivos(zip, {pdf, work + QStringLiteral("falta.xml")}));
    EXPECT_FALSE(QFile::exists(zip)) << "a failed archive is not left half written";
}

// The shared layout: no image line for a blank logo, the format's lines with
// "<br>", the folio of a cancellation, and a missing row with no text at all.
TEST_F(Correo, BodiesFollowTheStoredFormats)
{
    main(QStringLiteral("update cat_format_mail set body_email = ?, top_logo = ? where id = 2"),
         {QStringLiteral("Estimado cliente:\r\nAdjuntamos su factura."), QByteArray("https://ejemplo.mx/logo.png")});
    const QStringList factura = create_email_factura(dmData->dbQXV2(), 2);
    EXPECT_EQ(factura.first(), QStringLiteral("<html>"));
    EXPECT_EQ(factura.last(), QStringLiteral("</html>"));
    EXPECT_TRUE(factura.contains(QStringLiteral("<title>Correo</title>")));
    EXPECT_TRUE(factura.contains(QStringLiteral("<img src=\"https://ejemplo.mx/logo.png\" align=\"middle\">")));
    const int first = int(factura.indexOf(QStringLiteral("Estimado cliente:<br>")));
    ASSERT_GT(first, 0);
    EXPECT_EQ(factura.at(first + 1), QStringLiteral("Adjuntamos su factura.<br>"));
    EXPECT_EQ(factura.at(first + 2), QStringLiteral("<br>"));
    EXPECT_EQ(factura.at(first + 3), QStringLiteral("</td>"));

    const QStringList cancel = create_email_cancelar(dmData->dbQXV2(), QStringLiteral("AB12CD34"));
    EXPECT_FALSE(cancel.join(QString()).contains(QStringLiteral("<img")));
    EXPECT_TRUE(cancel.contains(QStringLiteral("Folio : AB12CD34")));

    const QStringList none = create_email_factura(dmData->dbQXV2(), 99);
    EXPECT_EQ(none.filter(QStringLiteral("<br>")).size(), 2) << "only the opening and the closing breaks";
    EXPECT_TRUE(none.filter(QStringLiteral("<img")).isEmpty());
}

// The viewer gets the path as one argument, blanks and all, and is not waited
// for; a missing file is reported and starts nothing.
TEST_F(Correo, ViewerGetsTheQuotedPath)
{
    const QString out = work + QStringLiteral("args.txt");
    const QString viewer = work + QStringLiteral("visor.sh");
    write(viewer, QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '%1'\n").arg(out).toUtf8());
    QFile::setPermissions(viewer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    AjustesCorreo a;
    a.visorPdf = viewer;
    ASSERT_TRUE(a.save());
    const QString spaced = work + QStringLiteral("mi factura 1.pdf");
    QFile::copy(pdf, spaced);
    EXPECT_TRUE(billPrint(spaced));
    for (int i = 0; i < 100 && readAll(out).isEmpty(); ++i)
        QThread::msleep(20);
    EXPECT_EQ(QString::fromUtf8(readAll(out)), QStringLiteral("1|") + spaced);

    EXPECT_FALSE(billPrint(work + QStringLiteral("no existe.pdf")));
    EXPECT_EQ(messages->last(), QStringLiteral("No se encontró el archivo."));
}

TEST_F(Correo, TextFileIsOneLineReplaced)
{
    const QString path = work + QStringLiteral("cadena.txt");
    write(path, "una cadena anterior mucho más larga");
    ASSERT_TRUE(save_To_File(path, QStringLiteral("||4.0|A|15||")));
    EXPECT_EQ(readAll(path), QByteArray("||4.0|A|15||\r\n"));
}

// A stamped invoice mailed to its client over TLS: the account's login, the
// client's address and the archive with exactly the PDF and the XML.
TEST_F(Correo, StampedInvoiceIsMailedWithItsArchive)
{
    QTemporaryDir certs;
    LoopbackCertificate cert(certs.path());
    SmtpPeer smtp(cert);
    qv::cloud::mail::MailSettings a = qv::cloud::mail::MailSettings::load();
    a.caFile = cert.cert;
    a.timeoutMs = 10000;
    ASSERT_TRUE(a.save());
    // The account as the mail settings store it: STARTTLS, the password scrambled.
    main(QStringLiteral("update config_databills set tipo = 0, str_server = '127.0.0.1', no_puerto = ?, b_connect = 0, "
                        "str_usuario = 'facturas@empresa.mx', str_password = ?, str_asunto = 'Su factura' where id = 1"),
         {smtp.port, qv::cloud::mail::storeSecret(*dmData, QStringLiteral("clave\"secreta"))});
    main(QStringLiteral("update cat_clients set email = 'cliente@ejemplo.mx' where id = 50"));

    const QString zip = work + QStringLiteral("AB12CD34.zip");
    write(zip, "archivo anterior");
    ASSERT_TRUE(send_email(*dmData, 50, zip, pdf, xml, QStringLiteral("AB12CD34"))) << messages->last().toStdString();
    const auto sent = smtp.messages();
    ASSERT_EQ(sent.size(), 1u);
    const SmtpPeer::Message &m = sent.front();
    EXPECT_TRUE(m.overTls);
    EXPECT_EQ(m.from, QStringLiteral("<facturas@empresa.mx>"));
    EXPECT_EQ(m.to, QStringList{QStringLiteral("<cliente@ejemplo.mx>")});
    EXPECT_EQ(m.auth, QChar(0) + QStringLiteral("facturas@empresa.mx") + QChar(0) + QStringLiteral("clave\"secreta"));
    EXPECT_TRUE(m.data.contains("Factura adjunta : AB12CD34.pdf") ||
                m.data.contains(QByteArray("Factura adjunta : AB12CD34.pdf").toBase64()))
        << m.data.left(400).constData();
    // The attachment is the archive with exactly the PDF and the XML.
    const QRegularExpression part(
        QStringLiteral("filename=\"AB12CD34.zip\"\r\n(?:[^\r\n]+\r\n)*\r\n([A-Za-z0-9+/=\r\n]+)--"));
    const QRegularExpressionMatch match = part.match(QString::fromLatin1(m.data));
    ASSERT_TRUE(match.hasMatch()) << m.data.left(600).constData();
    QByteArray b64 = match.captured(1).toLatin1();
    b64.replace("\r\n", "");
    const auto e = entries(QByteArray::fromBase64(b64));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].name, QStringLiteral("AB12CD34.pdf"));
    EXPECT_EQ(e[1].name, QStringLiteral("AB12CD34.xml"));
    EXPECT_EQ(e[0].data, readAll(pdf));

    // A client without an address still gets the archive made; nothing is sent.
    main(QStringLiteral("update cat_clients set email = null where id = 50"));
    QFile::remove(zip);
    EXPECT_FALSE(send_email(*dmData, 50, zip, pdf, xml, {}));
    EXPECT_TRUE(QFile::exists(zip));
    EXPECT_EQ(smtp.messages().size(), 1u);
}

} // namespace
