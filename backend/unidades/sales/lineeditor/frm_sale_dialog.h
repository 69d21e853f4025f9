#pragma once
// Shared pieces of the touch dialogs of the sale screens: F-keys press their
// button only while it is visible and enabled, Enter in a box runs the box's
// action, a large heading and a read-only grid of whole rows.

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QObject>
#include <QShortcut>
#include <QWidget>
#include <functional>

namespace qv::ui {

inline void pressOnKey(QWidget *window, int key, QAbstractButton *button)
{
    auto *sc = new QShortcut(QKeySequence(key), window);
    sc->setContext(Qt::WindowShortcut);
    QObject::connect(sc, &QShortcut::activated, button, [button] {
        if (button->isVisible() && button->isEnabled())
            button->click();
    });
}

class EnterFilter : public QObject {
public:
    EnterFilter(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_action();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// Enter in `box` (a spin box's line edit included) runs `action` instead of the dialog's default.
inline void onEnter(QWidget *box, std::function<void()> action)
{
    auto *filter = new EnterFilter(box, std::move(action));
    box->installEventFilter(filter);
    for (QWidget *child : box->findChildren<QWidget *>())
        child->installEventFilter(filter);
}

// "Guardar F1" (btnGuardar, calls `save`) and a cancel button (Cancel on a
// click or F2) at the right below `layout`; returns the save button.
inline QPushButton *saveCancelRow(QDialog *dlg, QBoxLayout *layout, const QString &cancelCaption,
                                  const char *cancelName, std::function<void()> save)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *bSave = new QPushButton(QStringLiteral("Guardar F1"));
    bSave->setObjectName(QStringLiteral("btnGuardar"));
    auto *bCancel = new QPushButton(cancelCaption);
    bCancel->setObjectName(QLatin1String(cancelName));
    for (QPushButton *b : {bSave, bCancel}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);
    QObject::connect(bSave, &QPushButton::clicked, dlg, std::move(save));
    QObject::connect(bCancel, &QPushButton::clicked, dlg, &QDialog::reject);
    pressOnKey(dlg, Qt::Key_F1, bSave);
    pressOnKey(dlg, Qt::Key_F2, bCancel);
    return bSave;
}

inline QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    QFont big = label->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    label->setFont(big);
    return label;
}

inline QTableView *rowGrid(QAbstractItemModel *model, const char *name)
{
    auto *view = new QTableView;
    view->setObjectName(QLatin1String(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

} // namespace qv::ui
