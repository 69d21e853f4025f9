#pragma once
// A question whose Enter presses a chosen button.
//
// The message box answers Enter with its first button; a question after a
// failure, which a cashier dismisses by habit, must answer Enter with the choice
// that changes nothing. Whoever answers for the user (the message box, a
// recorder, no screen at all) reads the default of the question being asked.

#include "core/seams/SpanishMessageDialog.h"

namespace qv {

// TSpanishDialog::MessageDlg whose default is `defaultButton` (one of `buttons`).
int askWithDefault(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton);

// While such a question is being asked, its default button; otherwise 0.
TMsgDlgButtons defaultButtonOfAsked();

// What choosing `button` answers (mbNo gives mrNo, ...).
int resultOfButton(TMsgDlgBtn button);

} // namespace qv
