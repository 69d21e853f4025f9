#pragma once
// The serial scale: the config_hardware row with n_tipo 0 names the port, its line
// settings (ordinals, SerialSettings.h), the request written to ask for a weight
// and how many characters to cut from the answer (n_restarchar).
//
// The weight window, the terminal settings test and the quick reading of the
// secondary data module all speak to it through this file. A stored setting that
// the port does not take is refused with a message naming it, instead of leaving
// the line at a value the scale does not speak. Nothing here includes a widget
// header; the quick reading blocks the calling thread for at most its wait.

#include "core/settings/SerialSettings.h"

#include <QSerialPort>
#include <QString>
#include <optional>

namespace qv::scale {

// The text read turned into a weight: the `restar` characters before the last one
// are cut (TerminalSettings.h trimReading), blanks and control characters are
// trimmed at both ends, and with `removeBlanks` every blank inside goes too.
// The scale writes its own format, not the terminal's: one point or comma is the
// decimal mark and nothing groups thousands, so "1.250" is 1.25 kg also where the
// terminal's locale groups with a point. Empty when nothing is left or the rest is
// not such a number.
std::optional<double> weightFromReading(const QString &reading, int restar, bool removeBlanks = false);

// Opens `line.port` for reading and writing and then sets each line setting,
// checking what the port answers. Empty when the port is open and set; otherwise
// the port is closed and `*refused` (when given) holds the message naming the
// refused setting, or stays empty when the port itself did not open.
bool openConfigured(QSerialPort &port, const serial::LineSettings &line, QString *refused = nullptr);

struct QuickReading {
    QString text;    // what the scale answered; empty when nothing came
    QString refused; // a line setting the port did not take
};

// Opens the port, writes `request` as it stands (no terminator) and collects the
// answer: it polls every `pollMs` for at most `waitMs`; once something arrived it
// stops at the first poll that brings nothing more, so an answer sent in pieces
// is read whole. The port is closed in every case.
QuickReading readOnce(const serial::LineSettings &line, const QString &request, int waitMs = 5000,
                      int pollMs = 100);

} // namespace qv::scale
