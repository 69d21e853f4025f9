/*
 * Turns a table's horizontal header state into Base64 text and back; a null view gives empty text,
 * and restoring empty text changes nothing.
 */
#include "core/ui/ViewLayout.h"

#include <QHeaderView>
#include <QTableView>

namespace qv::ui {

QString viewLayoutText(const QTableView *view)
{
    return view ? QString::fromLatin1(view->horizontalHeader()->saveState().toBase64()) : QString();
}

void restoreViewLayout(QTableView *view, const QString &text)
{
    if (view && !text.isEmpty())
        view->horizontalHeader()->restoreState(QByteArray::fromBase64(text.toLatin1()));
}

} // namespace qv::ui
