#pragma once
// TSelectOnRunTime: selects one control of a window while the program runs,
// frames it with eight 4 x 4 handles ("Node0".."Node7", clockwise from the top
// left), moves it by dragging and resizes it by dragging a handle.
//
// While active, the selected control's mouse events go to the designer (an
// event filter takes them before the control's own handlers); deselecting or
// switching off gives them back. A drag keeps the control inside its parent
// unless OnCanMove sets CanMoveOutParent. Forms, windows and the owner are
// never selected; with SelectTaggedControls only controls whose "Tag" property
// equals SelectTag are.

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <array>
#include <functional>

class QFrame;
class QWidget;

class TSelectOnRunTime : public QObject {
    Q_OBJECT
public:
    explicit TSelectOnRunTime(QWidget *owner);

    QWidget *SelectControl() const { return m_control; }
    void setSelectControl(QWidget *control);
    bool Active() const { return m_active; }
    void setActive(bool active);
    bool Selected() const { return m_selected; }
    void setSelected(bool selected);
    QColor MarkColor() const { return m_markColor; }
    void setMarkColor(const QColor &c);
    bool Markers3D() const { return m_markers3D; }
    void setMarkers3D(bool raised);

    bool SelectTaggedControls = false;
    int SelectTag = 9999;

    std::function<void(TSelectOnRunTime *sender, QWidget *selected, bool &select)> OnBeforeSelect;
    std::function<void(TSelectOnRunTime *sender, QWidget *control, bool &canMove, bool &canMoveOutParent)> OnCanMove;
    std::function<void(QObject *sender, bool &canResize)> OnCanResize;

    QFrame *node(int i) const { return m_nodes[size_t(i)]; }
    bool moving() const { return m_inReposition; }
    bool resizing() const { return m_nodePositioning; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool allowed(QWidget *control);
    void placeNodes(QWidget *control, bool show);
    void showNodes(bool show);
    void capture();
    void release();
    bool controlEvent(QEvent *event);
    bool nodeEvent(int index, QEvent *event);

    QWidget *m_owner;
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_nodeControl;
    std::array<QFrame *, 8> m_nodes{};
    bool m_active = false;
    bool m_selected = false;
    bool m_captured = false;
    bool m_inReposition = false;
    bool m_nodePositioning = false;
    QPoint m_oldPos;
    QColor m_markColor = Qt::black;
    bool m_markers3D = false;
};
