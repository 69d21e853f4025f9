#include "core/seams/SpanishMessageDialog.h"

#include "core/seams/UiPort.h"

#include <QCoreApplication>
#include <cstdio>

QString TSpanishDialog::titleFor(TMsgDlgType type)
{
    switch (type) {
    case mtConfirmation: return QStringLiteral("Confirmación");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Información");
    case mtWarning: return QStringLiteral("Advertencia");
    case mtCustom: break;
    }
    return QCoreApplication::applicationName();
}

int TSpanishDialog::MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int)
{
    const TMessageRequest request{Msg, DlgType, Buttons == 0 ? TMsgDlgButtons(mbOK) : Buttons, titleFor(DlgType)};
    if (qv::uiPort().message)
        return qv::uiPort().message(request);
    // No screen to ask: say it where an operator can read it and take the answer
    // that changes nothing.
    std::fprintf(stderr, "%s: %s\n", request.title.toLocal8Bit().constData(), Msg.toLocal8Bit().constData());
    if (request.buttons & mbCancel)
        return mrCancel;
    if (request.buttons & mbNo)
        return mrNo;
    return mrOk;
}

int TSpanishDialog::ShowError(const QString &Msg)
{
    return MessageDlg(Msg, mtError, mbOK);
}
