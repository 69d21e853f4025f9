/*
 * Connects the program's user interface port to real widgets. Installing it stores one function
 * per service in the shared port object, and code that goes through the port then opens modal
 * dialogs or reaches the printers without naming a widget class. Message boxes translate the
 * program's button set into Qt's standard buttons through a table, and the same table translates
 * the clicked button back into a result code.
 */
#include "core/ui/WidgetUiPort.h"

#include "core/firstrun/frm_messageWizard.h"
#include "core/session/SupervisorCheck.h"
#include "core/session/frm_confirmcancel.h"
#include "core/seams/DefaultAnswer.h"
#include "core/seams/UiPort.h"

#include "report_preview.h"
#include "report_printer.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>

namespace {
struct ButtonMap {
    TMsgDlgBtn ours;
    QMessageBox::StandardButton qt;
    const char *caption; // null keeps the platform's caption
    TModalResult result;
};

// The answer is found by the Qt button, so each row needs a different one. That is why mbYesToAll
// borrows SaveAll: YesToAll already stands for mbAll, and the caption hides the difference.
const ButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, "&Si", mrYes},
    {mbNo, QMessageBox::No, "&No", mrNo},
    {mbOK, QMessageBox::Ok, nullptr, mrOk},
    {mbCancel, QMessageBox::Cancel, "&Cancelar", mrCancel},
    {mbAbort, QMessageBox::Abort, nullptr, mrAbort},
    {mbRetry, QMessageBox::Retry, "&Reintentar", mrRetry},
    {mbIgnore, QMessageBox::Ignore, "&Ignorar", mrIgnore},
    {mbAll, QMessageBox::YesToAll, "&Todos", mrAll},
    {mbNoToAll, QMessageBox::NoToAll, "&No a todos", mrNoToAll},
    {mbYesToAll, QMessageBox::SaveAll, "&Si a todos", mrYesToAll},
    {mbHelp, QMessageBox::Help, "&Ayuda", mrHelp},
    {mbClose, QMessageBox::Close, nullptr, mrClose},
};
} // namespace

namespace qv {

int showMessageBox(const TMessageRequest &request)
{
    QMessageBox box;
    box.setWindowTitle(request.title);
    box.setText(request.msg);
    switch (request.type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: break;
    }
    // A request without buttons would leave the table loop nothing to add, so it gets OK.
    const TMsgDlgButtons buttons = request.buttons == 0 ? TMsgDlgButtons(mbOK) : request.buttons;
    for (const ButtonMap &b : kButtons) {
        if (!(buttons & b.ours))
            continue;
        QPushButton *button = box.addButton(b.qt);
        // The caption is set after addButton, which gives a standard button the platform's text.
        if (b.caption)
            button->setText(QString::fromUtf8(b.caption));
        if (qv::defaultButtonOfAsked() & b.ours)
            box.setDefaultButton(button);
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonMap &b : kButtons)
        if (b.qt == clicked)
            return b.result;
    // Reached when the box closed without a button from the table. It counts as Cancel if Cancel
    // was offered, otherwise as no answer.
    return (buttons & mbCancel) ? mrCancel : mrNone;
}

namespace {

// Runs the dialog for the requested kind and returns the chosen path; a cancelled dialog gives an
// empty string, so callers must test for that. The folder kind ignores the filter.
QString chooseFile(const FileRequest &r)
{
    QWidget *parent = QApplication::activeWindow();
    switch (r.kind) {
    case FileRequest::Open: return QFileDialog::getOpenFileName(parent, r.title, r.folder, r.filter);
    case FileRequest::Save: return QFileDialog::getSaveFileName(parent, r.title, r.folder, r.filter);
    case FileRequest::Folder: return QFileDialog::getExistingDirectory(parent, r.title, r.folder);
    }
    return {};
}

} // namespace

// Overwrites the port's members, so it must run before anything asks through the port. The lambdas
// capture nothing and look up the active window at each call, so a dialog gets the window in use
// at that moment as its parent.
void installWidgetUiPort()
{
    UiPort &port = uiPort();
    port.message = showMessageBox;
    // The unnamed last parameter is the error text, which stays untouched: the preview reports
    // success once its window closes, whether or not the user printed.
    port.previewReport = [](const QvReport::Report &report, const QString &printer, int copies, QString *) {
        QvReportUi::PreviewWindow window(report);
        window.setPrinterName(printer);
        window.setCopies(copies);
        window.exec();
        return true;
    };
    port.printReport = [](const QvReport::Report &report, const QString &printer, int copies, QString *error) {
        return QvReportUi::printReport(report, printer, copies, error);
    };
    port.defaultPrinterName = [] { return QvReportUi::defaultPrinterName(); };
    port.printerNames = [] { return QPrinterInfo::availablePrinterNames(); };
    port.fileName = chooseFile;
    // Every start mode (the ribbon window, the table list) reaches it.
    port.administratorPassword = [] {
        TfrmconfirmCancel confirm(QApplication::activeWindow());
        // The tag must be set before exec, while the dialog can still use it. Cancelling returns
        // an empty string, the same as accepting with an empty password.
        confirm.Tag = qv::session::RightAdministrador;
        return confirm.exec() == QDialog::Accepted ? confirm.password() : QString();
    };
    port.wizardMessage = [](int tag, const QString &text) {
        TfrmmessageWizard w(QApplication::activeWindow());
        w.Tag = tag;
        w.FstrMSG = text;
        w.exec();
    };
}

} // namespace qv
