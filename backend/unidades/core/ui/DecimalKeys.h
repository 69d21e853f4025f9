#pragma once
// In a number box a point or a comma typed is always the decimal mark. The box
// reads its text in the terminal's locale, so where that locale groups thousands
// with a point, "0.5" typed on the numeric keypad would otherwise be read as 5.
// Installed once on the application; it rewrites only such key presses in a
// QDoubleSpinBox that is no NumberSpinBox (which reads both marks itself) and
// passes every other event on.

class QCoreApplication;

namespace qv::ui {

void installDecimalKeys(QCoreApplication &app);

} // namespace qv::ui
