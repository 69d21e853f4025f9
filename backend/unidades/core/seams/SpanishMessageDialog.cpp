/*
 * Turns each message into a request for the UI port and returns the port's answer. With no handler
 * installed it writes to standard error and picks an answer itself, preferring the default that
 * askWithDefault keeps in a global while its question is open.
 */
#include "core/seams/SpanishMessageDialog.h"

#include "core/seams/DefaultAnswer.h"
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
    // An empty button set becomes OK, so the request offers at least one button.
    const TMessageRequest request{Msg, DlgType, Buttons == 0 ? TMsgDlgButtons(mbOK) : Buttons, titleFor(DlgType)};
    if (qv::uiPort().message)
        return qv::uiPort().message(request);
    // No screen to ask: say it where an operator can read it and take the answer
    // that changes nothing.
    std::fprintf(stderr, "%s: %s\n", request.title.toLocal8Bit().constData(), Msg.toLocal8Bit().constData());
    // The chosen default outranks Cancel and No: asking Yes/No with mbYes as default answers mrYes
    // here, while a plain Yes/No answers mrNo.
    if (const TMsgDlgButtons chosen = qv::defaultButtonOfAsked())
        return qv::resultOfButton(TMsgDlgBtn(chosen));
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

namespace qv {

namespace {
TMsgDlgButtons g_askedDefault = 0; // main thread only, as every message
} // namespace

int askWithDefault(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
    // The destructor puts the previous default back even if the handler throws, and a nested
    // question restores the outer one's.
    struct Asking {
        TMsgDlgButtons outer = g_askedDefault;
        explicit Asking(TMsgDlgButtons chosen) { g_askedDefault = chosen; }
        ~Asking() { g_askedDefault = outer; }
    } asking(defaultButton);
    return TSpanishDialog::MessageDlg(msg, type, buttons | defaultButton);
}

TMsgDlgButtons defaultButtonOfAsked()
{
    return g_askedDefault;
}

// Button bits and results are numbered differently (mbYes is 1, mrYes is 6), so a cast will not
// do.
int resultOfButton(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
    }
    return mrNone;
}

} // namespace qv
