/*
 * Answers two questions about employees already matched: whether one of them holds a given right,
 * and whether a matched id is the logged user.
 */
#include "core/session/SupervisorCheck.h"

#include "core/session/Config.h"

namespace qv::session {

namespace {
bool holdsRight(const Credential &c, int tag)
{
    switch (tag) {
    case RightCancelar: return c.bCancelar == 1;
    case RightAdministrador: return Config::CheckAccess(c.uprivs, 1);
    case RightDevolucion: return c.bDevConfirmacion == 0;
    default: return false;
    }
}
} // namespace

bool confirmCancelPasses(const QList<Credential> &matches, int tag)
{
    // One match with the right is enough; an empty list falls through to a refusal.
    for (const Credential &c : matches)
        if (holdsRight(c, tag))
            return true;
    return false;
}

ConfirmResult confirmLoggedUser(int matchedEmployee, int loggedUser)
{
    if (matchedEmployee <= 0)
        return ConfirmResult::NotFound;
    return matchedEmployee == loggedUser ? ConfirmResult::LoggedUser : ConfirmResult::OtherUser;
}

} // namespace qv::session
