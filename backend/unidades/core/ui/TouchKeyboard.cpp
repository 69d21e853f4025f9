/*
 * Builds an on-screen keyboard from rows of key captions and turns each click into key events for
 * whichever widget has the focus. Changing the layout name discards the buttons and lays out the
 * new set, and every button hands its own caption to one routine that translates it into a key
 * code and text. This depends on the buttons never taking the focus, since the target is looked up
 * at the moment of the click.
 */
#include "core/ui/TouchKeyboard.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

TouchKeyboard::TouchKeyboard(QWidget *parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("keyT"));
    m_grid->setSpacing(2);
    rebuild();
}

void TouchKeyboard::setLayoutName(const QString &name)
{
    // Any other name is stored as "Standard", so m_layout holds one of two values and an unchanged
    // layout is not rebuilt.
    const QString n = name == QLatin1String("NumPad") ? name : QStringLiteral("Standard");
    if (n == m_layout)
        return;
    m_layout = n;
    rebuild();
}

void TouchKeyboard::rebuild()
{
    // takeAt hands over the layout item but not its button, so both are deleted; otherwise the old
    // buttons would stay as children of this widget.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QStringList rows = {QStringLiteral("7 8 9"), QStringLiteral("4 5 6"), QStringLiteral("1 2 3"),
                        QStringLiteral("0 . ←"), QStringLiteral("Enter")};
    if (m_layout != QLatin1String("NumPad"))
        rows = QStringList{QStringLiteral("1 2 3 4 5 6 7 8 9 0 ←"), QStringLiteral("Q W E R T Y U I O P"),
                           QStringLiteral("A S D F G H J K L Ñ"), QStringLiteral("Z X C V B N M , . -"),
                           QStringLiteral("Espacio Enter")};
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList keys = rows[r].split(QLatin1Char(' '));
        for (int c = 0; c < keys.size(); ++c) {
            auto *b = new QPushButton(keys[c], this);
            b->setFocusPolicy(Qt::NoFocus);
            b->setMinimumHeight(36);
            // The caption is copied into the lambda because `keys` is gone by the time the button
            // is clicked.
            const QString key = keys[c];
            connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
            m_grid->addWidget(b, r, c);
        }
    }
}

void TouchKeyboard::press(const QString &key)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return;
    int code = 0;
    QString text = key;
    if (key == QStringLiteral("←")) {
        code = Qt::Key_Backspace;
        text.clear();
    } else if (key == QLatin1String("Enter")) {
        code = Qt::Key_Return;
        text = QStringLiteral("\r");
    } else if (key == QLatin1String("Espacio")) {
        code = Qt::Key_Space;
        text = QStringLiteral(" ");
    } else {
        // Qt's key codes for these characters equal their Unicode values: "A" gives 65, which is
        // Qt::Key_A.
        code = key.at(0).unicode();
        text = key;
    }
    QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}
