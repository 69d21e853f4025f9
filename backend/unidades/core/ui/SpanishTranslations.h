#pragma once
// Qt's own texts (standard buttons, file and colour dialogs, context menus) in
// Spanish, and dates, months and days written as in Mexico. The program's
// application object installs them at start-up (QvApplication).

#include <QCoreApplication>

namespace qv::ui {

// Loads Qt's Spanish translations (Debian's qt6-translations-l10n) into `app`
// and makes Spanish (Mexico) the default locale. False, with the locale still
// set, when the translations are not installed.
bool installSpanishTranslations(QCoreApplication &app);

// Before the application object exists: the system locale's dates Qt's own
// windows write (the file dialog's "Fecha de modificación") are Mexico's, the
// rest of the user's locale left as it is. Qt reads them once, from the
// environment.
void useMexicanSystemDates();

} // namespace qv::ui
