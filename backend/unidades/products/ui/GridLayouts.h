#pragma once
// Read-only row grids of the products windows and their layouts, kept in the
// layout storage under "frmMain\views\<name>".

#include "core/modules/dm_styles.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/ViewLayout.h"

#include <QScreen>
#include <QSplitter>
#include <QTableView>

namespace qv::products::ui {

// A grid over `model` that selects whole rows, one at a time, and edits nothing.
inline QTableView *rowGrid(const char *name, QAbstractItemModel *model)
{
    auto *view = qv::ui::named(new QTableView, name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

inline QString viewKey(const QString &name)
{
    return QStringLiteral("frmMain\\views\\") + name;
}

// A grid's layout under the whole storage key `key`.
inline void restoreGridAt(QTableView *view, const QString &key)
{
    if (!dmStyles)
        return;
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    s.load();
    qv::ui::restoreViewLayout(view, s.readString(key));
}

inline void storeGridAt(const QTableView *view, const QString &key)
{
    if (!dmStyles)
        return;
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    s.load();
    s.writeString(key, qv::ui::viewLayoutText(view));
    s.save();
}

inline void restoreGrid(QTableView *view, const QString &name) { restoreGridAt(view, viewKey(name)); }
inline void storeGrid(const QTableView *view, const QString &name) { storeGridAt(view, viewKey(name)); }

// A window's position and size under `path` ("frmX\"), kept within the screen it opens on.
inline void restoreWindow(QWidget *w, const QString &path)
{
    if (!dmStyles)
        return;
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    s.load();
    const int width = s.readInteger(path + QStringLiteral("Width")), height = s.readInteger(path + QStringLiteral("Height"));
    if (width <= 0 || height <= 0)
        return;
    const QRect screen = w->screen() ? w->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size(qMin(width, screen.width()), qMin(height, screen.height()));
    w->resize(size);
    const QPoint at(qBound(screen.left(), s.readInteger(path + QStringLiteral("Left")), screen.right() - size.width()),
                    qBound(screen.top(), s.readInteger(path + QStringLiteral("Top")), screen.bottom() - size.height()));
    w->move(at);
}

// Writes without reading or saving the file: a window storing several values saves once.
inline void writeWindow(qv::FormStorage &s, const QWidget *w, const QString &path)
{
    s.writeInteger(path + QStringLiteral("Left"), w->x());
    s.writeInteger(path + QStringLiteral("Top"), w->y());
    s.writeInteger(path + QStringLiteral("Width"), w->width());
    s.writeInteger(path + QStringLiteral("Height"), w->height());
}

inline void storeWindow(const QWidget *w, const QString &path)
{
    if (!dmStyles)
        return;
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    s.load();
    writeWindow(s, w, path);
    s.save();
}

// The width of a splitter's last panel under `key`.
inline void restoreSplitter(QSplitter *splitter, const QString &key)
{
    if (!dmStyles || splitter->count() < 2)
        return;
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    const int width = s.readInteger(key);
    const int total = splitter->width();
    if (width > 0 && width < total)
        splitter->setSizes({total - width, width});
}

inline void writeSplitter(qv::FormStorage &s, const QSplitter *splitter, const QString &key)
{
    if (splitter->count() >= 2)
        s.writeInteger(key, splitter->sizes().constLast());
}

} // namespace qv::products::ui
