#pragma once
// Start-up decisions that need no window: which main window a start mode opens,
// and the message that refuses a second copy.

enum class MainWindowKind { Ribbon, Tables };

// Start mode 1 makes the restaurant table list the main window; any other value the ribbon.
MainWindowKind mainWindowKindFor(int startMode);
