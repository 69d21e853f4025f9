/*
 * Lets a user pick a widget in a running window, drag it about and stretch it by eight small
 * frames. setSelectControl is the hub: it vets the candidate, moves the event filter from the old
 * control to the new one and places the frames. From then on eventFilter sends events of the
 * frames to nodeEvent and those of the control to controlEvent. Both follow the mouse in global
 * coordinates and end by placing the frames again. The frames move to the control's own parent
 * when shown, so they share its coordinates and can lie above it.
 */
#include "cashier/layout/ui/SelectOnRunTime.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QMouseEvent>
#include <QWidget>

namespace {

constexpr int NodeSize = 4;

// Opposite handles i and i + 4 share a cursor: 0 (top left) and 4 (bottom right) lie on the same
// diagonal. The default serves 3 and 7, the middles of the right and left sides.
Qt::CursorShape nodeCursor(int i)
{
    switch (i) {
    case 0:
    case 4: return Qt::SizeFDiagCursor;
    case 2:
    case 6: return Qt::SizeBDiagCursor;
    case 1:
    case 5: return Qt::SizeVerCursor;
    default: return Qt::SizeHorCursor;
    }
}

// The cast is unchecked, so pass mouse events only. Global positions are needed because the widget
// itself moves under the pointer during a drag.
QPoint globalPos(const QEvent *e)
{
    return static_cast<const QMouseEvent *>(e)->globalPosition().toPoint();
}

} // namespace

TSelectOnRunTime::TSelectOnRunTime(QWidget *owner) : QObject(owner), m_owner(owner)
{
    for (int i = 0; i < 8; ++i) {
        auto *n = new QFrame(owner);
        n->setObjectName(QStringLiteral("Node%1").arg(i));
        n->setFixedSize(NodeSize, NodeSize);
        // The mark colour is set on the Window palette role, which a child widget does not paint
        // unless it fills its background.
        n->setAutoFillBackground(true);
        n->setCursor(nodeCursor(i));
        n->hide();
        n->installEventFilter(this);
        m_nodes[size_t(i)] = n;
    }
    setMarkColor(m_markColor);
    setMarkers3D(false);
}

void TSelectOnRunTime::setMarkColor(const QColor &c)
{
    m_markColor = c;
    for (QFrame *n : m_nodes) {
        QPalette p = n->palette();
        p.setColor(QPalette::Window, c);
        n->setPalette(p);
    }
}

void TSelectOnRunTime::setMarkers3D(bool raised)
{
    m_markers3D = raised;
    for (QFrame *n : m_nodes)
        n->setFrameStyle(raised ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame);
}

// The callback decides first and the tag test can only refuse further. A control without a "Tag"
// property reads as 0. controlEvent asks again at each press, so the answer may change after
// selection.
bool TSelectOnRunTime::allowed(QWidget *control)
{
    bool select = true;
    if (OnBeforeSelect)
        OnBeforeSelect(this, control, select);
    if (select && SelectTaggedControls && control->property("Tag").toInt() != SelectTag)
        select = false;
    return select;
}

void TSelectOnRunTime::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // The filter must go here when switching off: m_active is already false, so setSelectControl
    // would skip its own release. Either way the switch ends with nothing selected.
    if (active && m_control && !m_captured)
        capture();
    else if (!active && m_captured)
        release();
    setSelectControl(nullptr);
}

void TSelectOnRunTime::setSelected(bool selected)
{
    m_selected = selected && m_control;
    if (selected && m_control) {
        placeNodes(m_control, true);
    } else {
        if (m_control)
            m_control->unsetCursor();
        setSelectControl(nullptr);
    }
}

void TSelectOnRunTime::setSelectControl(QWidget *control)
{
    // A window or the owner is treated as null, so asking for one clears the present selection.
    if (control && (control->isWindow() || control == m_owner))
        control = nullptr;
    if (control && control == m_control)
        return;
    if (control) {
        if (!allowed(control)) {
            // A refused control also clears the selection. The recursion is one level deep, since
            // null skips this branch.
            setSelectControl(nullptr);
            return;
        }
        // Must run before m_control changes, because release takes the filter off whatever
        // m_control points to.
        if (m_control && m_captured)
            release();
        if (m_control)
            m_control->unsetCursor();
    } else {
        if (m_control)
            m_control->unsetCursor();
        if (m_active && m_captured)
            release();
    }
    m_control = control;
    m_selected = control != nullptr;
    if (control) {
        control->setCursor(Qt::SizeAllCursor);
        if (m_active)
            capture();
        placeNodes(control, true);
    } else {
        showNodes(false);
    }
}

void TSelectOnRunTime::capture()
{
    if (!m_control)
        return;
    m_control->installEventFilter(this);
    m_captured = true;
}

void TSelectOnRunTime::release()
{
    if (m_control)
        m_control->removeEventFilter(this);
    m_captured = false;
    m_inReposition = false;
}

void TSelectOnRunTime::placeNodes(QWidget *c, bool show)
{
    const QRect g = c->geometry();
    // Keeps the 4-pixel frames 2 pixels inside the edges. With x = 10 and width = 100 the columns
    // are 12, 58 and 104; the last frame covers 104 to 107 and the control ends at 109. At width 8
    // the three columns coincide.
    const int xs[3] = {g.x() + 2, g.x() + g.width() / 2 - 2, g.x() + g.width() - 6};
    const int ys[3] = {g.y() + 2, g.y() + g.height() / 2 - 2, g.y() + g.height() - 6};
    // Handle i: its column and row among the three positions.
    static constexpr int col[8] = {0, 1, 2, 2, 2, 1, 0, 0};
    static constexpr int row[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    QWidget *from = c->parentWidget();
    for (int i = 0; i < 8; ++i) {
        QFrame *n = m_nodes[size_t(i)];
        QPoint p(xs[col[i]], ys[row[i]]);
        // The geometry is in the control's parent's coordinates, while the frames may still belong
        // to another widget, so the point is converted by way of the screen.
        if (from && n->parentWidget())
            p = n->parentWidget()->mapFromGlobal(from->mapToGlobal(p));
        n->move(p);
        n->raise();
    }
    m_nodeControl = c;
    if (show)
        showNodes(true);
}

void TSelectOnRunTime::showNodes(bool show)
{
    bool moved = false;
    // Reparenting hides a widget and resets its position, so it comes before setVisible, and the
    // frames are placed once more afterwards. That second placeNodes passes false, which keeps the
    // two methods from calling each other endlessly.
    if (show && m_control && m_control->parentWidget() && m_nodes[0]->parentWidget() != m_control->parentWidget()) {
        for (QFrame *n : m_nodes)
            n->setParent(m_control->parentWidget());
        moved = true;
    }
    for (QFrame *n : m_nodes) {
        n->setVisible(show);
        if (!show)
            n->move(0, 0);
    }
    if (moved && m_control)
        placeNodes(m_control, false);
}

bool TSelectOnRunTime::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < 8; ++i)
        if (watched == m_nodes[size_t(i)])
            return nodeEvent(i, event);
    if (watched == m_control && m_active)
        return controlEvent(event);
    return false;
}

bool TSelectOnRunTime::controlEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (!allowed(m_control))
            return true;
        m_inReposition = true;
        m_selected = true;
        // The grab keeps moves and the release coming here when the pointer runs off the control.
        m_control->grabMouse();
        m_oldPos = globalPos(event);
        placeNodes(m_control, true);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_inReposition)
            return true;
        bool canMove = true, outParent = false;
        if (OnCanMove)
            OnCanMove(this, m_control, canMove, outParent);
        if (!canMove)
            return true;
        const QPoint now = globalPos(event);
        QWidget *parent = m_control->parentWidget();
        int left = m_control->x() + now.x() - m_oldPos.x();
        int top = m_control->y() + now.y() - m_oldPos.y();
        if (parent && !outParent) {
            // With a parent 200 wide and a control 50 wide, a left of 180 becomes 150. If the
            // control is larger than its parent the limit is negative and the outer max gives 0.
            left = std::max(0, std::min(left, parent->width() - m_control->width()));
            top = std::max(0, std::min(top, parent->height() - m_control->height()));
        }
        m_control->move(left, top);
        // Each move is measured from the last one, so the reference point has to follow.
        m_oldPos = now;
        placeNodes(m_control, true);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_inReposition) {
            m_control->releaseMouse();
            m_inReposition = false;
        }
        return true;
    case QEvent::MouseButtonDblClick: return true;
    case QEvent::Resize:
    case QEvent::Move:
        // Keeps the frames attached when a layout or other code changes the geometry; during a
        // drag the move branch does it. Returning false lets the control handle the event too.
        if (!m_inReposition)
            placeNodes(m_control, true);
        return false;
    default: return false;
    }
}

bool TSelectOnRunTime::nodeEvent(int index, QEvent *event)
{
    QFrame *n = m_nodes[size_t(index)];
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!m_active)
            return true;
        m_nodePositioning = true;
        n->grabMouse();
        m_oldPos = globalPos(event);
        return true;
    case QEvent::MouseMove: {
        if (!m_nodePositioning || !m_nodeControl)
            return true;
        bool canResize = true;
        // The callback receives the dragged frame as sender, whereas OnCanMove receives this
        // object.
        if (OnCanResize)
            OnCanResize(n, canResize);
        if (!canResize)
            return true;
        QWidget *c = m_nodeControl;
        const QPoint now = globalPos(event);
        const QPoint p = c->parentWidget() ? c->parentWidget()->mapFromGlobal(now) : now;
        // Works on the four edges and moves just those the handle touches. With x = 10 and width =
        // 100, r is 110; dragging handle 3 to 150 changes r alone and gives width 140. Corners
        // change two edges.
        int l = c->x(), t = c->y(), r = c->x() + c->width(), b = c->y() + c->height();
        if (index == 0 || index == 6 || index == 7)
            l = p.x();
        if (index == 2 || index == 3 || index == 4)
            r = p.x();
        if (index == 0 || index == 1 || index == 2)
            t = p.y();
        if (index == 4 || index == 5 || index == 6)
            b = p.y();
        // Pulling an edge past the opposite one gives size 0 instead of a negative size.
        c->setGeometry(l, t, std::max(0, r - l), std::max(0, b - t));
        m_oldPos = now;
        placeNodes(c, true);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_nodePositioning) {
            n->releaseMouse();
            m_nodePositioning = false;
        }
        return true;
    default: return false;
    }
}
