/*
 * Default WorkHost answers, taken from the model's shared log and terminate flag.
 */
#include "workhost.h"

#include "skemcommon.h"

namespace skem::exec {

void WorkHost::log(const QString &message)
{
    model::log(message);
}

bool WorkHost::terminated() const
{
    return model::FTerminated;
}

} // namespace skem::exec
