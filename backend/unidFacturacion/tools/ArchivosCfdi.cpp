#include "tools/ArchivosCfdi.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "ssl/ClaseCertificadoSellos.h"
#include "ssl/ClaseOpenSSL.h"
#include "ssl/FacturaTipos.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace qv::cfdi {

namespace {

QString memText(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QString::fromLatin1(data, int(size));
}

QString joinedLines(const QString &pem, const QStringList &dropped)
{
    QString out;
    for (const QString &line : pem.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (!l.isEmpty() && !dropped.contains(l))
            out += l;
    }
    return out;
}

bool copyFile(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to) && !QFile::remove(to))
        return false;
    return QFile::copy(from, to);
}

std::vector<DocumentoArchivo> listar(const QSqlDatabase &db, const QString &sql, const QDate &d1, const QDate &d2,
                                     bool withKind)
{
    std::vector<DocumentoArchivo> rows;
    QSqlQuery q = qv::run(db, sql, {d1, d2});
    while (q.next()) {
        DocumentoArchivo d;
        d.no_folio = q.value(QStringLiteral("no_folio")).toInt();
        d.uuid = qv::dbText(q.value(QStringLiteral("uid"))).trimmed();
        d.cliente = qv::dbText(q.value(QStringLiteral("name")));
        if (withKind)
            d.tipo = qv::dbText(q.value(QStringLiteral("tipo")));
        d.rutag = qv::dbText(q.value(QStringLiteral("str_ruta")));
        d.rutapdf = qv::dbText(q.value(QStringLiteral("str_rutapdf")));
        d.amount = qv::Currency::fromVariant(q.value(withKind ? QStringLiteral("amount_total") : QStringLiteral("amount")));
        rows.push_back(d);
    }
    return rows;
}

} // namespace

QString rutaLocal(const QString &stored)
{
    QString p = stored.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(p);
}

QString rutaXml(const QString &storedFolder, const QString &uuid)
{
    QString folder = rutaLocal(storedFolder);
    while (folder.endsWith(QDir::separator()))
        folder.chop(1);
    return folder + QDir::separator() + uuid.trimmed() + QStringLiteral(".xml");
}

std::vector<DocumentoArchivo> listarFacturasArchivos(const QSqlDatabase &db, const QDate &date1, const QDate &date2)
{
    return listar(db,
                  QStringLiteral("select e.no_folio, e.uid, c.name, t.name tipo, e.str_ruta, e.str_rutapdf, "
                                 "e.amount_total from electronic_bill e left join cat_clients c on c.id = e.id_cliente "
                                 "left join sat_tcomprobante t on t.id = e.id_tipocomprobante "
                                 "where e.date_ between ? and ? order by e.id"),
                  date1, date2, true);
}

std::vector<DocumentoArchivo> listarComplementosArchivos(const QSqlDatabase &db, const QDate &date1, const QDate &date2)
{
    return listar(db,
                  QStringLiteral("select e.no_doc no_folio, e.uid_complemento uid, e.amount, c.name, "
                                 "e.ruta_general str_ruta, e.ruta_pdf str_rutapdf from electronic_comple e "
                                 "left join cat_clients c on c.id = e.id_cliente "
                                 "where e.fecha between ? and ? order by e.id"),
                  date1, date2, false);
}

QString origenArchivo(const DocumentoArchivo &d, QueMover que)
{
    switch (que) {
    case QueMover::Xml:
        return rutaXml(d.rutag, d.uuid);
    case QueMover::Pdf:
        return rutaLocal(d.rutapdf);
    case QueMover::Carpeta:
        break;
    }
    QString folder = rutaLocal(d.rutag);
    while (folder.endsWith(QDir::separator()))
        folder.chop(1);
    return folder;
}

bool copiarEnCarpeta(const QString &origen, const QString &destino)
{
    const QFileInfo src(origen);
    if (!src.exists() || origen.isEmpty())
        return false;
    const QDir target(destino);
    if (src.isFile())
        return copyFile(src.absoluteFilePath(), target.filePath(src.fileName()));
    const QString root = target.filePath(src.fileName());
    const QDir from(src.absoluteFilePath());
    if (!QDir().mkpath(root))
        return false;
    bool ok = true;
    QDirIterator it(src.absoluteFilePath(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString to = root + QLatin1Char('/') + from.relativeFilePath(path);
        if (it.fileInfo().isDir())
            ok = QDir().mkpath(to) && ok;
        else
            ok = copyFile(path, to) && ok;
    }
    return ok;
}

QStringList moverArchivos(const std::vector<DocumentoArchivo> &rows, QueMover que, const QString &destino)
{
    QStringList failed;
    for (const DocumentoArchivo &d : rows) {
        if (!d.b_selec)
            continue;
        const QString src = origenArchivo(d, que);
        if (!copiarEnCarpeta(src, destino))
            failed << src;
    }
    return failed;
}

QString pemLlave(const QString &keyPath, const QString &password)
{
    TOpenSSL ssl;
    PrivateKey key = ssl.AbrirLlavePrivada(keyPath, password);
    BIO *bio = BIO_new(BIO_s_mem());
    const bool ok = PEM_write_bio_PKCS8PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    QString pem = ok ? memText(bio) : QString();
    BIO_free(bio);
    if (!ok)
        throw FacturaError(QStringLiteral("No se pudo convertir la llave privada."));
    const QString out =
        joinedLines(pem, {QStringLiteral("-----BEGIN PRIVATE KEY-----"), QStringLiteral("-----END PRIVATE KEY-----")});
    pem.fill(QLatin1Char(' '));
    return out;
}

QString pemCertificado(const QString &cerPath)
{
    QFile f(cerPath);
    if (!f.open(QIODevice::ReadOnly))
        throw EFECertificadoNoExisteException(cerPath);
    const QByteArray der = f.readAll();
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *x = d2i_X509(nullptr, &p, long(der.size()));
    if (!x)
        throw ECertificadoFallaLecturaException();
    BIO *bio = BIO_new(BIO_s_mem());
    const bool ok = PEM_write_bio_PUBKEY(bio, X509_get0_pubkey(x)) == 1 && PEM_write_bio_X509(bio, x) == 1;
    const QString pem = ok ? memText(bio) : QString();
    BIO_free(bio);
    X509_free(x);
    if (!ok)
        throw ECertificadoFallaLecturaException();
    return joinedLines(pem, {QStringLiteral("-----BEGIN CERTIFICATE-----"), QStringLiteral("-----END CERTIFICATE-----")});
}

} // namespace qv::cfdi
