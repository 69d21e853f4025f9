/*
 * Literal text substitution and the reading of a whole file into base64 text; neither routine
 * keeps state.
 */
#include "core/modules/Utilities.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

QString reemplazar_cadena(const QString &cadena, const QString &textoAReemplazar, const QString &textoNuevo)
{
    // An empty search text is found at every position without moving `from` on, so the loop would
    // never end.
    if (textoAReemplazar.isEmpty())
        return cadena;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = cadena.indexOf(textoAReemplazar, from);
        if (at < 0)
            break;
        out += cadena.mid(from, at - from) + textoNuevo;
        // Resumes after the match: "aaa" with "aa" replaced by "b" gives "ba".
        from = at + textoAReemplazar.size();
    }
    return out + cadena.mid(from);
}

QString FileToBase64(const QString &fileName)
{
    QFile f(fileName);
    if (!QFileInfo::exists(fileName) || !f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("No existe el archivo: %1").arg(fileName).toStdString());
    return QString::fromLatin1(f.readAll().toBase64());
}
