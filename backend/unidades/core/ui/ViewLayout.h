#pragma once
// A grid view's stored layout (column order, widths, hidden columns) as the
// text the layout storage keeps. A text that does not read back, or one stored
// by another version of the view, leaves the view as designed.

#include <QString>

class QTableView;

namespace qv::ui {

// Empty for no view.
QString viewLayoutText(const QTableView *view);
void restoreViewLayout(QTableView *view, const QString &text);

} // namespace qv::ui
