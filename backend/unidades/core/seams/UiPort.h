#pragma once
// The one way the services reach the user.
//
// qv_core and the other service libraries link no Qt Widgets. Whatever they need
// of the screen (a message box, a report's preview, a printer, a file name) goes
// through this port: backend/main.cpp installs the real widgets
// (qv::installWidgetUiPort, core/ui/WidgetUiPort.h) and tests install recorders.
// Each member says what the services do while it is not installed.

#include "core/seams/SpanishMessageDialog.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace QvReport {
class Report;
}

namespace qv {

// What a file dialog is asked for. `purpose` names the caller's question (the
// set-up wizard's "ConfigFile", "Logo", ...), so a test can answer by it.
struct FileRequest {
    enum Kind { Open, Save, Folder };
    Kind kind = Open;
    QString purpose;
    QString title;
    QString folder;
    QString filter;
};

struct UiPort {
    // TSpanishDialog::MessageDlg. Unset: the text goes to standard error and
    // the answer is the safe one (Cancel, else No, else OK).
    std::function<int(const TMessageRequest &)> message;
    // The preview window of a report; printing from it goes to `printer`.
    // Unset: false with a reason.
    std::function<bool(const QvReport::Report &, const QString &printer, int copies, QString *error)> previewReport;
    // Prints on a printer queue by name (the default one when empty). Unset:
    // false with a reason; nothing is printed.
    std::function<bool(const QvReport::Report &, const QString &printer, int copies, QString *error)> printReport;
    // The system's default printer. Unset: empty.
    std::function<QString()> defaultPrinterName;
    // The printers the system knows. Unset: none.
    std::function<QStringList()> printerNames;
    // A file or folder chosen by the user; empty when cancelled. Unset: empty.
    std::function<QString(const FileRequest &)> fileName;
    // The set-up wizard's own message window (tag as TfrmmessageWizard::Tag).
    // Unset: the text goes to standard error.
    std::function<void(int tag, const QString &text)> wizardMessage;
    // An administrator's password asked in the administrator's confirmation
    // window (the release of a folio lock another till holds); empty when
    // cancelled. Unset: empty.
    std::function<QString()> administratorPassword;
};

// The port of this process. Set its members once at start-up (main thread).
UiPort &uiPort();

// The port's calls, with the fallbacks above.
QString defaultPrinterName();
QStringList printerNames();
QString askFileName(const FileRequest &request);
void showWizardMessage(int tag, const QString &text);

} // namespace qv
