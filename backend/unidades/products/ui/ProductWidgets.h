#pragma once
// Small widget helpers of the products windows.

#include "core/db/SqlScript.h"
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

// Runs a read or write of the window; a database error is shown and answers false.
template <typename F>
bool guarded(F &&work)
{
    try {
        work();
        return true;
    } catch (const qv::DbError &e) {
        showRefusal(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace qv::products::ui
