#pragma once
// The serial line settings of config_hardware are stored as ordinals of fixed
// enumerations (and the flow control by name). This is the one mapping between
// those stored values and Qt Serial Port's, shared by the terminal settings
// window and the scale.

#include <QSerialPort>
#include <QString>

namespace qv::serial {

// 0 custom, 1 = 110, 2 = 300, ... 15 = 256000; custom and unknown give 0.
qint32 baudFromOrdinal(int ordinal);
// Exact rate to ordinal; a rate outside the table is 0 (custom).
int ordinalFromBaud(qint32 baud);
// 0 five, 1 six, 2 seven, 3 eight.
QSerialPort::DataBits dataBitsFromOrdinal(int ordinal);
int ordinalFromDataBits(QSerialPort::DataBits bits);
// 0 none, 1 odd, 2 even, 3 mark, 4 space.
QSerialPort::Parity parityFromOrdinal(int ordinal);
int ordinalFromParity(QSerialPort::Parity parity);
// 0 one, 1 one and a half, 2 two.
QSerialPort::StopBits stopBitsFromOrdinal(int ordinal);
int ordinalFromStopBits(QSerialPort::StopBits bits);

enum class Flow { Hardware, Software, None, Custom };
// "Hardware", "Software", "None" without regard to case; anything else is custom.
Flow flowFromName(const QString &name);
QString flowName(Flow flow);
// Custom leaves the port's flow setting as it is.
void applyFlow(QSerialPort &port, Flow flow);

struct LineSettings {
    QString port;
    int baudOrdinal = 7;
    int dataBitsOrdinal = 3;
    int parityOrdinal = 0;
    int stopBitsOrdinal = 0;
    QString flow = QStringLiteral("None");
};
// Sets name, rate, bits, parity, stop bits and flow on a port (before or after open).
void applyLineSettings(QSerialPort &port, const LineSettings &s);

} // namespace qv::serial
