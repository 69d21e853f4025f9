#pragma once
// The application object of qvdesk. An exception that a window's handler lets
// through (a database or print error) would otherwise unwind the event loop and
// end the program; here it is shown in the message dialog, written to the text
// log, and the loop goes on with the next event. It also installs Qt's Spanish
// texts and the Mexican date format (SpanishTranslations.h).

#include <QApplication>
#include <functional>

namespace qv::ui {

// Runs `deliver`; an exception it throws is reported as above and gives false.
bool runGuarded(const std::function<bool()> &deliver);

} // namespace qv::ui

class TQvApplication : public QApplication {
public:
    TQvApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
