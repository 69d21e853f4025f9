/*
 * Gathers general helpers of the main data module: the text log, rounding, text clean-up, export
 * of a list to a spreadsheet and image scaling. They do not call one another and can be used in
 * any order. Failures are handled on the spot: the log falls back to standard error, the export
 * shows a message, and the scaling helpers return early on an empty image.
 */
#include "core/modules/dm_data.h"

#include "core/seams/SpanishMessageDialog.h"
#include "core/modules/Utilities.h"
#include "core/seams/UiPort.h"

#include <QDate>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTextStream>
#include <QTime>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <xlsx/XlsxWriter.h>

void TdmData::Bitacora(const QString &strCadena)
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const QString line = locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" - ")
        + locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" : ") + strCadena;
    // The log is written by steps that already failed: it must never raise in their place, so a log
    // that cannot be written goes to standard error.
    QFile f(programFolder() + QStringLiteral("LogEntradas.txt"));
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (f.open(QIODevice::Append | QIODevice::Text, ownerOnly)) {
        f.setPermissions(ownerOnly); // a log written before may be readable by others
        const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
        // The flush is part of the test because write may only fill the buffer; a full disk can
        // show up first when the buffer goes out.
        if (f.write(bytes) == bytes.size() && f.flush())
            return;
    }
    std::fprintf(stderr, "LogEntradas.txt (%s): %s\n", qPrintable(f.errorString()), line.toUtf8().constData());
}

// Rounds half away from zero to the power of ten ADigit: -2 means hundredths, 2 means hundreds.
// FnRound(2.345, -2) takes 234.5 + 0.500000001, truncates to 235 and gives 2.35; 1234 with 2 gives
// 1200. The extra 0.000000001 lifts halves that binary division leaves just short.
double TdmData::FnRound(double AValue, int ADigit)
{
    const double p = std::pow(10.0, ADigit);
    if (AValue < 0)
        return p * std::trunc(AValue / p - 0.500000001);
    return p * std::trunc(AValue / p + 0.500000001);
}

QString TdmData::reemplazarTexto(const QString &cadena, const QString &textoAReemplazar, const QString &textoNuevo)
{
    return reemplazar_cadena(cadena, textoAReemplazar, textoNuevo);
}

// Removes only the plain space character, inner ones included; tabs and non-breaking spaces stay.
QString TdmData::clear_espacios(const QString &strCadena)
{
    QString s = strCadena;
    s.remove(QLatin1Char(' '));
    return s;
}

void TdmData::Export_gird(const QAbstractItemModel *Vista, QWidget *parent)
{
    if (!Vista || Vista->rowCount() == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontro información para exportar en la lista."),
                                   mtInformation, mbOK);
        return;
    }
    Q_UNUSED(parent);
    const QString file = qv::askFileName({qv::FileRequest::Save, QStringLiteral("Export_gird"), QString(), QString(),
                                          QStringLiteral("*.xlsx")});
    // An empty name means no file was chosen, so it ends without a message.
    if (file.isEmpty())
        return;
    QString error;
    qv::XlsxChanges changes;
    if (!qv::writeModelToXlsx(*Vista, file, &error, &changes)) {
        TSpanishDialog::ShowError(error);
        return;
    }
    // The file is not quite the list when cells had to change: say what changed.
    const QString done = QStringLiteral("Exportacion finalizada.");
    TSpanishDialog::MessageDlg(changes.any() ? done + QStringLiteral("\n\n") + changes.description() : done,
                               mtInformation, mbOK);
}

// Stretches to exactly the given size without keeping proportions. The file name is fixed, so each
// call replaces the previous picture: use the returned file before calling again.
QString TdmData::RedimensionarYGuardarImagen(const QImage &ImagenOriginal, int AnchoDestino, int AltoDestino)
{
    if (ImagenOriginal.isNull())
        return {};
    const QImage scaled = ImagenOriginal.scaled(AnchoDestino, AltoDestino, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString path = PATH_TMP + QStringLiteral("imgRedimensionado.bmp");
    scaled.save(path, "BMP");
    return path;
}

void TdmData::Proporcional(QImage &Imagen, int Ancho, int Alto)
{
    if (Imagen.isNull() || Imagen.width() == 0 || Imagen.height() == 0)
        return;
    const double w = Imagen.width(), h = Imagen.height();
    int nw, nh;
    // The smaller ratio limits the size, so the result fits inside the box: 400x200 into 100x100
    // compares 0.25 with 0.5 and becomes 100x50.
    if (Ancho / w >= Alto / h) {
        nh = Alto;
        nw = int(std::lround(Alto * w / h));
    } else {
        nw = Ancho;
        nh = int(std::lround(Ancho * h / w));
    }
    Imagen = Imagen.scaled(nw, nh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Qt recognises the format from the bytes; an empty or unreadable blob leaves Bitmap null,
// replacing its earlier picture.
void TdmData::LoadBitmapFromBlob(QImage &Bitmap, const QVariant &Blob)
{
    Bitmap.loadFromData(Blob.toByteArray());
}
