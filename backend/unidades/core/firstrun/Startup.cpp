/*
 * Maps a start mode number to a main window kind.
 */
#include "core/firstrun/Startup.h"

MainWindowKind mainWindowKindFor(int startMode)
{
    return startMode == 1 ? MainWindowKind::Tables : MainWindowKind::Ribbon;
}
