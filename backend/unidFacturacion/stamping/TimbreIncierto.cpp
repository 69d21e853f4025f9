/*
 * Stamps a document and remembers, per folio kind, one try that went out without an answer.
 * timbrarDocumento looks for a kept try, compares it with the new XML, sends one of the two
 * through timbrar_factura, and acts on the keys of the returned map. The state lives in two files
 * in the work folder, the sealed XML and its folio, and only the pair together counts as a kept
 * try.
 */
#include "stamping/TimbreIncierto.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "stamping/Timbrado.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace qv::cfdi {

namespace {

QString base(const QString &workFolder, TipoFolio tipo)
{
    // One pair of files per folio kind, told apart by the enum's number: changing those numbers
    // would detach tries already kept.
    return workFolder + QStringLiteral("timbre_incierto_%1").arg(int(tipo));
}

// The document without what a new seal of it changes.
QString sinSello(const QString &path)
{
    QFile f(path);
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f, true))
        return {};
    QDomElement root = doc.documentElement();
    for (const char *a : {"Folio", "Fecha", "Sello", "NoCertificado", "Certificado"})
        root.removeAttribute(QLatin1String(a));
    // -1 makes toString add no white space of its own to the text compared.
    return doc.toString(-1);
}

void olvidar(const QString &workFolder, TipoFolio tipo)
{
    // timbreIncierto needs both files, so losing either one is enough to forget the try.
    QFile::remove(base(workFolder, tipo) + QStringLiteral(".xml"));
    QFile::remove(base(workFolder, tipo) + QStringLiteral(".folio"));
}

void guardar(const QString &workFolder, TipoFolio tipo, const QString &folio, const QString &xmlPath)
{
    const QString b = base(workFolder, tipo);
    // On a resend xmlPath is the kept copy itself, and removing the target would delete the
    // source. Otherwise the old copy goes first, since QFile::copy does not overwrite.
    if (QFileInfo(xmlPath).absoluteFilePath() != QFileInfo(b + QStringLiteral(".xml")).absoluteFilePath()) {
        QFile::remove(b + QStringLiteral(".xml"));
        if (!QFile::copy(xmlPath, b + QStringLiteral(".xml")))
            TdmData::Bitacora(QStringLiteral("No se pudo conservar el XML sellado del folio %1: %2").arg(folio, xmlPath));
    }
    QFile f(b + QStringLiteral(".folio"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(folio.toUtf8()) < 0)
        TdmData::Bitacora(QStringLiteral("No se pudo conservar el folio %1 del timbrado sin respuesta.").arg(folio));
}

} // namespace

std::optional<TimbreIncierto> timbreIncierto(const QString &workFolder, TipoFolio tipo)
{
    const QString b = base(workFolder, tipo);
    QFile f(b + QStringLiteral(".folio"));
    if (!QFile::exists(b + QStringLiteral(".xml")) || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString folio = QString::fromUtf8(f.readAll()).trimmed();
    if (folio.isEmpty())
        return std::nullopt;
    return TimbreIncierto{folio, b + QStringLiteral(".xml")};
}

bool mismoDocumento(const QString &xmlA, const QString &xmlB)
{
    const QString a = sinSello(xmlA);
    // The empty test is needed because two unreadable files would both give an empty text and pass
    // for the same document.
    return !a.isEmpty() && a == sinSello(xmlB);
}

QMap<QString, QString> timbrarDocumento(TdmData &dm, TipoFolio tipo, QString &folio, const QString &xmlPath,
                                        int nTipoDoc, int nIDRet, const QDate &dtFechaExpiracion,
                                        const QString &strNotas)
{
    QString enviado = xmlPath;
    const std::optional<TimbreIncierto> previo = timbreIncierto(dm.PATH_TMP, tipo);
    const bool reenvio = previo && mismoDocumento(previo->xmlPath, xmlPath);
    if (reenvio) {
        enviado = previo->xmlPath;
        // folio changes for the caller as well, since the kept XML carries the earlier one.
        folio = previo->folio;
    }
    const QByteArray json = stampingRequestBody(enviado, uuidBill(dm.dbQXV2(), dm.FIDCompany));
    QStringList response;
    QMap<QString, QString> files =
        timbrar_factura(dm, dm.FBillUrl, json, response, dm.FBillPw, nTipoDoc, nIDRet, dtFechaExpiracion, strNotas);
    if (files.contains(QStringLiteral("uuid"))) {
        // A stamp of a different document leaves the kept try alone; its outcome is still unknown.
        if (reenvio)
            olvidar(dm.PATH_TMP, tipo);
        return files;
    }
    if (!files.contains(QLatin1String(ResultadoIncierto))) {
        if (reenvio)
            olvidar(dm.PATH_TMP, tipo);
        return files;
    }
    // There is room for one try per kind, so the replaced one is named in the log before its files
    // are overwritten.
    if (previo && !reenvio)
        TdmData::Bitacora(QStringLiteral("El timbrado sin respuesta del folio %1 (%2) se reemplaza por el del folio %3.")
                              .arg(previo->folio, previo->xmlPath, folio));
    // No other document may take the folio the service may have stamped.
    if (!reenvio && !updateFolio(dm.dbQXV2(), dm.FIDCompany, tipo, folio.toInt()))
        TdmData::Bitacora(QStringLiteral("El folio %1 del timbrado sin respuesta no quedó guardado.").arg(folio));
    // For a resend enviado is already the kept file, so only the folio file is written again.
    guardar(dm.PATH_TMP, tipo, folio, enviado);
    TSpanishDialog::MessageDlg(QStringLiteral("El servicio de timbrado no respondió después de recibir el documento con "
                                              "el folio %1: no se sabe si quedó timbrado. El folio y el XML sellado se "
                                              "conservan; el siguiente intento enviará el mismo documento.")
                                   .arg(folio),
                               mtWarning, mbOK, 0);
    return files;
}

} // namespace qv::cfdi
