#pragma once
// Small widget helpers of the products windows.

#include "core/seams/SpanishMessageDialog.h"

#include <QLineEdit>

namespace qv::products::ui {

// The box turns what is typed into upper case, keeping the cursor where it was.
inline void upperCaseAsTyped(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &t) {
        const int pos = edit->cursorPosition();
        edit->setText(t.toUpper());
        edit->setCursorPosition(pos);
    });
}

// A database's refusal, as the user reads it.
inline void showRefusal(const QString &message)
{
    if (!message.isEmpty())
        TSpanishDialog::MessageDlg(message, mtError, mbOK);
}

} // namespace qv::products::ui
