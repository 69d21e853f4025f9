#pragma once
// The real UI port: message boxes with Spanish captions, the report preview, CUPS
// printers through Qt Print Support, file dialogs and the wizard's message window.

#include "core/seams/SpanishMessageDialog.h"

namespace qv {

// Fills every member of uiPort() with its widget. Needs a QApplication.
void installWidgetUiPort();

// The one message box, as installWidgetUiPort sets it for uiPort().message.
int showMessageBox(const TMessageRequest &request);

} // namespace qv
