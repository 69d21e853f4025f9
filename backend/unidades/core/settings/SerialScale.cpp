/*
 * Asks a serial scale for a weight and turns its answer into a number. readOnce opens the port
 * through openConfigured, which applies the line settings one by one and closes the port again at
 * the first refusal. The raw text it returns is not parsed here; the caller hands it to
 * weightFromReading with the cut that belongs to that scale.
 */
#include "core/settings/SerialScale.h"

#include "core/settings/TerminalSettings.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>

namespace qv::scale {

std::optional<double> weightFromReading(const QString &reading, int restar, bool removeBlanks)
{
    if (reading.trimmed().isEmpty())
        return std::nullopt;
    QString s = terminal::trimReading(reading, restar).trimmed(); // trimmed() also drops \r and \n
    // Only plain spaces go. With "+ 1,250" this leaves "+1,250", which reads as 1.25; without the
    // removal the inner blank makes the pattern below fail.
    if (removeBlanks)
        s.remove(QLatin1Char(' '));
    // The cut can use up the whole reading, so emptiness is tested again.
    if (s.isEmpty())
        return std::nullopt;
    // Digits with one decimal mark, nothing else: the number parser would also
    // take "inf", "nan" and exponents as weights.
    static const QRegularExpression plainNumber(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    if (!plainNumber.match(s).hasMatch())
        return std::nullopt;
    // The C locale takes the point as decimal mark whatever the terminal's locale is.
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

namespace {

QString refusal(const QSerialPort &port, const QString &what)
{
    return QStringLiteral("El puerto %1 no admite %2.").arg(port.portName(), what);
}

// The stored ordinal must be one of the enumeration's; an unknown one would
// otherwise fall silently to a default the scale may not speak.
QString applyChecked(QSerialPort &port, const serial::LineSettings &s)
{
    // An empty result means every setting was taken. Each range test stands before its conversion,
    // so the conversions see known ordinals only.
    if (s.baudOrdinal < 0 || s.baudOrdinal > 15)
        return refusal(port, QStringLiteral("la velocidad de valor %1").arg(s.baudOrdinal));
    // A speed of 0 from the conversion skips the call and leaves the port's speed as it is.
    if (const qint32 baud = serial::baudFromOrdinal(s.baudOrdinal); baud && !port.setBaudRate(baud))
        return refusal(port, QStringLiteral("la velocidad %1").arg(baud));
    if (s.dataBitsOrdinal < 0 || s.dataBitsOrdinal > 3
        || !port.setDataBits(serial::dataBitsFromOrdinal(s.dataBitsOrdinal)))
        return refusal(port, QStringLiteral("los bits de datos de valor %1").arg(s.dataBitsOrdinal));
    if (s.parityOrdinal < 0 || s.parityOrdinal > 4 || !port.setParity(serial::parityFromOrdinal(s.parityOrdinal)))
        return refusal(port, QStringLiteral("la paridad de valor %1").arg(s.parityOrdinal));
    if (s.stopBitsOrdinal < 0 || s.stopBitsOrdinal > 2
        || !port.setStopBits(serial::stopBitsFromOrdinal(s.stopBitsOrdinal)))
        return refusal(port, QStringLiteral("los bits de parada de valor %1").arg(s.stopBitsOrdinal));
    serial::applyFlow(port, serial::flowFromName(s.flow));
    // applyFlow gives no result that is used here, so a refusal shows only in the port's error
    // state.
    if (port.error() != QSerialPort::NoError)
        return refusal(port, QStringLiteral("el control de flujo %1").arg(s.flow));
    return {};
}

} // namespace

bool openConfigured(QSerialPort &port, const serial::LineSettings &line, QString *refused)
{
    if (refused)
        refused->clear();
    if (port.isOpen())
        port.close();
    // A blank name keeps the one `port` already carries.
    if (!line.port.isEmpty())
        port.setPortName(line.port);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    // An error left from before would be taken for a refused flow control in applyChecked.
    port.clearError();
    const QString why = applyChecked(port, line);
    if (why.isEmpty())
        return true;
    port.close();
    if (refused)
        *refused = why;
    return false;
}

QuickReading readOnce(const serial::LineSettings &line, const QString &request, int waitMs, int pollMs)
{
    QuickReading r;
    QSerialPort port;
    if (!openConfigured(port, line, &r.refused))
        return r;
    if (!request.isEmpty() && (port.write(request.toLatin1()) < 0 || !port.waitForBytesWritten(waitMs))) {
        port.close();
        return r;
    }
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < waitMs) {
        // waitForReadyRead reports new arrivals only; bytesAvailable catches those already
        // buffered. With the default poll, pieces 60 ms apart are joined, while a silent poll of
        // 100 ms after the first piece ends the reading.
        const bool more = port.waitForReadyRead(pollMs) || port.bytesAvailable() > 0;
        if (more)
            got += port.readAll();
        else if (!got.isEmpty())
            break;
        // A poll without data sets TimeoutError, which is normal while the scale is still silent;
        // other errors end the wait.
        if (port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError)
            break;
    }
    got += port.readAll();
    port.close();
    // Latin-1 makes one character of each byte, so a cut counted in characters matches the bytes
    // sent.
    r.text = QString::fromLatin1(got);
    return r;
}

} // namespace qv::scale
