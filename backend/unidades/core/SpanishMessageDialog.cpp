/*
 * Shows modal message boxes with Spanish titles and button captions, and answers with dialog
 * result codes. A request gets its title from its type, then goes to the installed hook if there
 * is one; otherwise a QMessageBox is built and run. One button table serves both directions, from
 * requested flags to Qt buttons and from the clicked button back to a result. The hook is state
 * shared by the whole process.
 */
#include "SpanishMessageDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
TSpanishDialog::Hook &hook()
{
    static TSpanishDialog::Hook h;
    return h;
}

struct ButtonMap {
    TMsgDlgBtn ours;
    QMessageBox::StandardButton qt;
    const char *caption; // null keeps the platform's caption
    TModalResult result;
};

// Each Qt button may appear in one row only, since the way back takes the first match. So
// mbYesToAll borrows SaveAll: YesToAll already stands for mbAll and would return mrAll.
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

void TSpanishDialog::setHook(Hook h)
{
    // An empty hook brings the message box back.
    hook() = std::move(h);
}

QString TSpanishDialog::titleFor(TMsgDlgType type)
{
    switch (type) {
    case mtConfirmation: return QStringLiteral("Confirmación");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Información");
    case mtWarning: return QStringLiteral("Advertencia");
    case mtCustom: break;
    }
    return QApplication::applicationName();
}

int TSpanishDialog::MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int)
{
    const QString title = titleFor(DlgType);
    if (hook())
        return hook()(TMessageRequest{Msg, DlgType, Buttons, title});

    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(Msg);
    switch (DlgType) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: break;
    }
    // Applies to the box only; a hook has already received the 0 unchanged.
    if (Buttons == 0)
        Buttons = mbOK;
    for (const ButtonMap &b : kButtons) {
        if (!(Buttons & b.ours))
            continue;
        QPushButton *button = box.addButton(b.qt);
        if (b.caption)
            button->setText(QString::fromUtf8(b.caption));
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonMap &b : kButtons)
        if (b.qt == clicked)
            return b.result;
    // Reached when no table row matches the click, as when the box closes without a clicked
    // button.
    return (Buttons & mbCancel) ? mrCancel : mrNone;
}

int TSpanishDialog::ShowError(const QString &Msg)
{
    return MessageDlg(Msg, mtError, mbOK);
}
