/*
 * Translates serial settings between stored ordinals and the values QSerialPort takes, and puts a
 * whole set on a port. The ordinal converters come in pairs, one for each direction, and a value
 * outside the known ones falls to a fixed default instead of an error. applyLineSettings runs the
 * stored-to-Qt converters and ends with applyFlow. Nothing here keeps state between calls.
 */
#include "core/settings/SerialSettings.h"

#include <array>

namespace qv::serial {
namespace {
// The index is the stored ordinal, so inserting or moving a rate would change the meaning of rows
// already saved. Slot 0 marks custom: ordinal 7 gives 9600, ordinal 0 gives 0.
constexpr std::array<qint32, 16> kBauds = {0, 110, 300, 600, 1200, 2400, 4800, 9600, 14400,
                                           19200, 38400, 56000, 57600, 115200, 128000, 256000};
} // namespace

qint32 baudFromOrdinal(int ordinal)
{
    return (ordinal > 0 && ordinal < int(kBauds.size())) ? kBauds[size_t(ordinal)] : 0;
}

int ordinalFromBaud(qint32 baud)
{
    for (size_t i = 1; i < kBauds.size(); ++i)
        if (kBauds[i] == baud)
            return int(i);
    return 0;
}

QSerialPort::DataBits dataBitsFromOrdinal(int ordinal)
{
    switch (ordinal) {
    case 0: return QSerialPort::Data5;
    case 1: return QSerialPort::Data6;
    case 2: return QSerialPort::Data7;
    default: return QSerialPort::Data8;
    }
}

int ordinalFromDataBits(QSerialPort::DataBits bits)
{
    switch (bits) {
    case QSerialPort::Data5: return 0;
    case QSerialPort::Data6: return 1;
    case QSerialPort::Data7: return 2;
    default: return 3;
    }
}

QSerialPort::Parity parityFromOrdinal(int ordinal)
{
    // Qt numbers its parities differently (odd is ordinal 1 here but 3 in QSerialPort), so a cast
    // cannot replace this switch.
    switch (ordinal) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

int ordinalFromParity(QSerialPort::Parity parity)
{
    switch (parity) {
    case QSerialPort::OddParity: return 1;
    case QSerialPort::EvenParity: return 2;
    case QSerialPort::MarkParity: return 3;
    case QSerialPort::SpaceParity: return 4;
    default: return 0;
    }
}

QSerialPort::StopBits stopBitsFromOrdinal(int ordinal)
{
    switch (ordinal) {
    case 1: return QSerialPort::OneAndHalfStop;
    case 2: return QSerialPort::TwoStop;
    default: return QSerialPort::OneStop;
    }
}

int ordinalFromStopBits(QSerialPort::StopBits bits)
{
    switch (bits) {
    case QSerialPort::OneAndHalfStop: return 1;
    case QSerialPort::TwoStop: return 2;
    default: return 0;
    }
}

Flow flowFromName(const QString &name)
{
    const QString n = name.trimmed();
    if (n.compare(QLatin1String("Hardware"), Qt::CaseInsensitive) == 0)
        return Flow::Hardware;
    if (n.compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        return Flow::Software;
    if (n.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
        return Flow::None;
    // Empty and unknown names end here. flowName turns the result into "Custom", so the original
    // text does not survive a round trip.
    return Flow::Custom;
}

QString flowName(Flow flow)
{
    switch (flow) {
    case Flow::Hardware: return QStringLiteral("Hardware");
    case Flow::Software: return QStringLiteral("Software");
    case Flow::None: return QStringLiteral("None");
    case Flow::Custom: break;
    }
    return QStringLiteral("Custom");
}

void applyFlow(QSerialPort &port, Flow flow)
{
    switch (flow) {
    case Flow::Hardware: port.setFlowControl(QSerialPort::HardwareControl); break;
    case Flow::Software: port.setFlowControl(QSerialPort::SoftwareControl); break;
    case Flow::None: port.setFlowControl(QSerialPort::NoFlowControl); break;
    case Flow::Custom: break;
    }
}

void applyLineSettings(QSerialPort &port, const LineSettings &s)
{
    if (!s.port.isEmpty())
        port.setPortName(s.port);
    // A rate of 0 means custom or out of range, as with ordinal 16, and the port then keeps the
    // rate it had. An empty port name is skipped in the same way.
    if (const qint32 baud = baudFromOrdinal(s.baudOrdinal))
        port.setBaudRate(baud);
    port.setDataBits(dataBitsFromOrdinal(s.dataBitsOrdinal));
    port.setParity(parityFromOrdinal(s.parityOrdinal));
    port.setStopBits(stopBitsFromOrdinal(s.stopBitsOrdinal));
    applyFlow(port, flowFromName(s.flow));
}

} // namespace qv::serial
