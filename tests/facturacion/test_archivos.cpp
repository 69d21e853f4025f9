// Stamped-document files and pickers: stored Windows folders, what the picker and
// the file tool list, copies of files and folders, and the one-line PEM texts of
// the receiver operations made without a file on disk.
#include "cfdi_fixture.h"

#include "core/db/Query.h"
#include "dialogs/SeleccionCfdi.h"
#include "ssl/ClaseOpenSSL.h"
#include "tools/ArchivosCfdi.h"

#include <QDirIterator>
#include <openssl/bio.h>
#include <openssl/pem.h>

using namespace cfditest;
using namespace qv::cfdi;

namespace {

// Inserts bills and complements into the test database and writes real files under the fixture's
// work folder, then checks what the listing and copying functions make of both. Rows go in through
// addBill and addComple and come back from the listing functions, which the tests compare by uid,
// composed path and status text. In the copy test the listed rows are handed on to moverArchivos,
// so the stored folder has to lead to files written beforehand. The remaining tests work on files
// alone: a small stamped XML, and the test key and certificate.
class Archivos : public InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
    }
    // Returns the generated id. The argument status goes to status_factura and idStatus to the
    // separate id_status. Client 50, the amount and folio 7 are the same in each row, so tests
    // tell bills apart by uid.
    int addBill(const QString &uid, int tipo, int status, const QString &folder, const QDate &date = QDate::currentDate(),
                int idStatus = 0)
    {
        return qv::insertReturning(dmData->dbQXV2(),
                                   QStringLiteral("insert into electronic_bill (uid, id_tipocomprobante, status_factura, "
                                                  "id_status, str_ruta, str_rutapdf, date_, id_cliente, amount_total, "
                                                  "no_folio) values (?,?,?,?,?,?,?,50,116.5,7)"),
                                   {uid, tipo, status, idStatus, folder, folder + QStringLiteral("\\") + uid + ".pdf", date},
                                   QStringLiteral("id"))
            .toInt();
    }
    // The date is the database server's current_date, while the filters below use
    // QDate::currentDate(), so both clocks must be on the same day.
    void addComple(const QString &uid, int idUser, int cancelado = 0)
    {
        main(QStringLiteral("insert into electronic_comple (uid_complemento, id_user, st_cancelado, fecha, id_cliente, "
                            "amount, no_doc, ruta_general) values (?,?,?, current_date, 50, 20, 3, ?)"),
             {uid, idUser, cancelado, QStringLiteral("C:\\QV\\comp")});
    }
    // Keeps the order of the rows, so comparing against a list also checks the order in which the
    // query returned them.
    static QStringList uids(const std::vector<FilaBill> &rows)
    {
        QStringList s;
        for (const FilaBill &r : rows)
            s << r.uid;
        return s;
    }
};

// Income invoices only, by state and date; complements of a user only; paths
// composed from stored Windows folders.
TEST_F(Archivos, PickerListsWhatItShould)
{
    // The three folders are stored differently: with a trailing backslash, without one, and with
    // forward slashes. "C:\QV\Timbrados\FAC-1\" must give "C:/QV/Timbrados/FAC-1/FAC-1.xml", with
    // no doubled separator.
    addBill(QStringLiteral("FAC-1"), 1, 1, QStringLiteral("C:\\QV\\Timbrados\\FAC-1\\"));
    addBill(QStringLiteral("FAC-2"), 1, 2, QStringLiteral("C:\\QV\\Timbrados\\FAC-2"));
    // In force by status_factura, but with id_status 1: listed when no state is chosen and absent
    // under estatus 2.
    addBill(QStringLiteral("FAC-3"), 1, 1, QStringLiteral("/srv/qv/FAC-3"), QDate::currentDate(), 1);
    addBill(QStringLiteral("NC-1"), 2, 1, QStringLiteral("C:\\QV"));
    addBill(QStringLiteral("TR-1"), 3, 1, QStringLiteral("C:\\QV"));
    // Left out by the one-day range, then counted once the date filter is off.
    addBill(QStringLiteral("FAC-OLD"), 1, 1, QStringLiteral("C:\\QV"), QDate::currentDate().addDays(-3));
    addComple(QStringLiteral("PAG-1"), 1);
    addComple(QStringLiteral("PAG-2"), 1, 1);
    addComple(QStringLiteral("PAG-0"), 0);

    FiltroBills f;
    f.date1 = f.date2 = QDate::currentDate();
    std::vector<FilaBill> rows = listarBills(dmData->dbQXV2(), f);
    EXPECT_EQ(uids(rows), (QStringList{"FAC-1", "FAC-2", "FAC-3"}));
    EXPECT_EQ(rows[0].ruta, QStringLiteral("C:/QV/Timbrados/FAC-1/FAC-1.xml"));
    EXPECT_EQ(rows[1].estatus, QStringLiteral("Cancelado"));
    EXPECT_EQ(rows[2].ruta, QStringLiteral("/srv/qv/FAC-3/FAC-3.xml"));
    EXPECT_EQ(rows[0].amount_total.toString(2), QStringLiteral("116.50"));
    // Option 1 keeps the cancelled bills, here the one stored with status_factura 2.
    f.estatus = 1;
    EXPECT_EQ(uids(listarBills(dmData->dbQXV2(), f)), QStringList{"FAC-2"});
    f.estatus = 2;
    EXPECT_EQ(uids(listarBills(dmData->dbQXV2(), f)), (QStringList{"FAC-1", "FAC-2"}));
    f.estatus = 0;
    // Without dates and by client, the old invoice joins the three of today, which makes 4; the
    // two bills of other kinds stay out.
    f.porFechas = false;
    f.porCliente = true;
    f.idCliente = 50;
    EXPECT_EQ(listarBills(dmData->dbQXV2(), f).size(), 4u);
    f.idCliente = 51;
    EXPECT_TRUE(listarBills(dmData->dbQXV2(), f).empty());

    FiltroBills c;
    // tipo 1 makes the same function read complements. PAG-0 is dropped because its user is 0.
    c.tipo = 1;
    c.date1 = c.date2 = QDate::currentDate();
    rows = listarBills(dmData->dbQXV2(), c);
    EXPECT_EQ(uids(rows), (QStringList{"PAG-1", "PAG-2"}));
    EXPECT_EQ(rows[0].Tipo_comprobante, QStringLiteral("Pago"));
    EXPECT_EQ(rows[0].estatus, QStringLiteral("No Cancelado"));
    c.estatus = 1;
    EXPECT_EQ(uids(listarBills(dmData->dbQXV2(), c)), QStringList{"PAG-2"});
    EXPECT_EQ(estatusOpciones(1), (QStringList{"Todos", "Cancelados"}));
    EXPECT_EQ(estatusOpciones(0).size(), 3);
}

TEST_F(Archivos, StampedXmlKindAndUuid)
{
    const QString path = work + QStringLiteral("doc.xml");
    // Each call truncates and rewrites the same file, which is closed when the lambda returns, so
    // the next read sees the new kind. The kind and UUID are padded with spaces to show that the
    // reader trims them.
    const auto make = [&](const char *kind) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
                               "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" TipoDeComprobante=\" %1 \">"
                               "<cfdi:Complemento><tfd:TimbreFiscalDigital UUID=\" ABC-1 \"/></cfdi:Complemento>"
                               "</cfdi:Comprobante>")
                    .arg(QLatin1String(kind))
                    .toUtf8());
    };
    make("T");
    EXPECT_EQ(leerXmlCfdi(path).tipo, QStringLiteral("T"));
    make("I");
    const XmlCfdi x = leerXmlCfdi(path);
    EXPECT_EQ(x.tipo, QStringLiteral("I"));
    EXPECT_EQ(x.uuid, QStringLiteral("ABC-1"));
    // A missing file gives an empty kind instead of an exception.
    EXPECT_TRUE(leerXmlCfdi(work + QStringLiteral("falta.xml")).tipo.isEmpty());

    EXPECT_EQ(motivoRefusal(QString(), QString()), QStringLiteral("No se seleccionó la clave de cancelación."));
    // Reason 01 needs a substitute UUID, and a lone space does not count as one; reason 02 passes
    // without it.
    EXPECT_FALSE(motivoRefusal(QStringLiteral("01"), QStringLiteral(" ")).isEmpty());
    EXPECT_TRUE(motivoRefusal(QStringLiteral("02"), QString()).isEmpty());
}

// XML, PDF or whole folders of the selected rows, replacing what is there; a
// missing source is reported and the others still copied.
TEST_F(Archivos, FilesAndFoldersAreCopied)
{
    const QString store = work + QStringLiteral("Timbrados/");
    QDir().mkpath(store + QStringLiteral("U-1/sub"));
    const auto put = [](const QString &p, const QByteArray &b) {
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(b);
    };
    put(store + QStringLiteral("U-1/U-1.xml"), "<xml nuevo/>");
    put(store + QStringLiteral("U-1/U-1.pdf"), "%PDF");
    put(store + QStringLiteral("U-1/sub/nota.txt"), "nota");
    // Stored with backslashes, as a Windows station would, so the listing must convert the path
    // back before the files can be found.
    const QString stored = QString(store + QStringLiteral("U-1")).replace(QLatin1Char('/'), QLatin1Char('\\'));
    addBill(QStringLiteral("U-1"), 1, 1, stored);
    // This folder does not exist, so it accounts for the single failure expected from each copy
    // below.
    addBill(QStringLiteral("U-2"), 1, 1, QStringLiteral("C:\\no\\existe"));

    std::vector<DocumentoArchivo> rows = listarFacturasArchivos(dmData->dbQXV2(), QDate::currentDate(), QDate::currentDate());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].tipo, QStringLiteral("Ingreso"));
    EXPECT_TRUE(listarComplementosArchivos(dmData->dbQXV2(), QDate::currentDate(), QDate::currentDate()).empty());
    const QString dest = work + QStringLiteral("destino");
    QDir().mkpath(dest);
    // An older file of the same name, so that the later content check proves it was replaced.
    put(dest + QStringLiteral("/U-1.xml"), "<xml viejo/>");
    EXPECT_TRUE(moverArchivos(rows, QueMover::Xml, dest).isEmpty()) << "nothing selected";
    // Rows are listed unselected, and moverArchivos passes over those without b_selec.
    for (auto &r : rows)
        r.b_selec = true;
    const QStringList failed = moverArchivos(rows, QueMover::Xml, dest);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().endsWith(QStringLiteral("U-2.xml")));
    QFile copied(dest + QStringLiteral("/U-1.xml"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("<xml nuevo/>"));

    // The folder itself is recreated inside the destination, subfolders included.
    EXPECT_EQ(moverArchivos(rows, QueMover::Carpeta, dest).size(), 1);
    EXPECT_TRUE(QFile::exists(dest + QStringLiteral("/U-1/sub/nota.txt")));
    EXPECT_TRUE(QFile::exists(dest + QStringLiteral("/U-1/U-1.pdf")));
}

// The key as PKCS#8 PEM without its frame and the certificate behind its public
// key, each on one line, the key the company's own; nothing is written to disk.
TEST_F(Archivos, PemTextsAreMadeInMemory)
{
    const QStringList before = QDir(work).entryList(QDir::Files);
    const QString key = pemLlave(satKey(), QString::fromLatin1(SatPassword));
    const QString cer = pemCertificado(satCer());
    EXPECT_EQ(QDir(work).entryList(QDir::Files), before);
    EXPECT_FALSE(key.contains(QLatin1Char('\n')));
    EXPECT_FALSE(key.contains(QStringLiteral("-----")));
    EXPECT_FALSE(cer.contains(QLatin1Char('\n')));
    // Base64 of a DER sequence with a two-byte length starts with "MII": bytes 30 82 give "MI",
    // and a following byte below 40 hex gives the second "I". Here it marks the start of the
    // public key, and after the END line that of the certificate.
    EXPECT_TRUE(cer.startsWith(QStringLiteral("-----BEGIN PUBLIC KEY-----MII")));
    EXPECT_TRUE(cer.contains(QStringLiteral("-----END PUBLIC KEY-----MII")));
    EXPECT_FALSE(cer.contains(QStringLiteral("CERTIFICATE")));

    // The key text is the decrypted key of the certificate.
    const QByteArray der = QByteArray::fromBase64(key.toLatin1());
    // d2i_AutoPrivateKey moves the pointer it is given, so it gets a copy and der keeps the buffer
    // alive.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    EVP_PKEY *k = d2i_AutoPrivateKey(nullptr, &p, long(der.size()));
    ASSERT_NE(k, nullptr);
    TOpenSSL ssl;
    // An equal modulus proves that key and certificate are a pair. The decoded key belongs to the
    // caller and is freed afterwards.
    EXPECT_EQ(TOpenSSL::modulusOf(k), ssl.ObtenerModulusDeCertificado(satCer()));
    EVP_PKEY_free(k);

    // A wrong password and a missing certificate both throw; neither comes back as an empty text.
    EXPECT_THROW(pemLlave(satKey(), QStringLiteral("otra")), FacturaError);
    EXPECT_THROW(pemCertificado(work + QStringLiteral("falta.cer")), FacturaError);
}

} // namespace
