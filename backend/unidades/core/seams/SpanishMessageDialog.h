#pragma once
// The one message dialog of the program, with Spanish captions.
//
// Every screen asks the user through TSpanishDialog::MessageDlg, which hands the
// request to the UI port (core/seams/UiPort.h): the message box of the program,
// or in tests a recorder that answers, so no test ever blocks on a dialog.

#include <QString>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
    mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9, mbHelp = 1u << 10, mbClose = 1u << 11,
};
using TMsgDlgButtons = unsigned;

enum TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14,
};

struct TMessageRequest {
    QString msg;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    QString title;
};

class TSpanishDialog {
public:
    TSpanishDialog() = delete;

    static int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int nDummy = 0);
    static int ShowError(const QString &Msg);

    // The title a dialog of this type carries.
    static QString titleFor(TMsgDlgType type);
};
