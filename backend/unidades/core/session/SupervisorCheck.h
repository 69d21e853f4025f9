#pragma once
// Supervisor confirmations: another employee authorises an operation of the
// logged user by typing a password (TfrmconfirmCancel), or the logged user
// types his own credentials again (Tfrmpasswordconfirm).
//
// Passwords are stored as hashes, so "the employee whose password was typed" is
// every employee the credential check (Credentials.h) finds for it; the
// confirmation passes when any of them holds the right the caller asks for. A right number that no caller uses
// refuses. Nothing here includes a widget header.

#include "core/session/Credentials.h"

#include <QList>

namespace qv::session {

// The rights of TfrmconfirmCancel's Tag.
enum ConfirmRight {
    RightCancelar = 0,      // B_CANCELAR = 1
    RightAdministrador = 1, // uprivs passes Config::CheckAccess for bit 0
    RightDevolucion = 2,    // B_DEV_CONFIRMACION = 0: own returns need no confirmation
};

// True when one of the employees found for the typed password holds the right `tag` asks.
bool confirmCancelPasses(const QList<Credential> &matches, int tag);

enum class ConfirmResult { NotFound, LoggedUser, OtherUser };
// What Tfrmpasswordconfirm makes of the employee id the credentials matched (0: none).
ConfirmResult confirmLoggedUser(int matchedEmployee, int loggedUser);

} // namespace qv::session
