/*
 * Provides the bold dialog heading and a scrolling grid of card buttons that fills row by row and
 * can be emptied and filled again.
 */
#include "cashier/floor/ui/CardGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace qv::plan::ui {

// The label has no parent; it gets an owner when the caller adds it to a layout.
QLabel *heading(const QString &text, int pointSize)
{
    auto *l = new QLabel(text);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(true);
    l->setFont(f);
    return l;
}

CardGrid::CardGrid(QWidget *parent, int columns) : QScrollArea(parent), m_columns(columns)
{
    setWidgetResizable(true);
    m_inner = new QWidget;
    m_grid = new QGridLayout(m_inner);
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setWidget(m_inner);
}

// takeAt hands over only the layout item, so the button and the item are deleted separately. The
// button goes at once, so a card's own click handler must not call this.
void CardGrid::clear()
{
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_count = 0;
}

QPushButton *CardGrid::add(int id, const QString &text, std::function<void()> clicked, const QColor &back,
                           const QColor &fore)
{
    auto *b = new QPushButton(text, m_inner);
    b->setObjectName(QStringLiteral("card%1").arg(id));
    b->setAutoDefault(false);
    b->setMinimumSize(150, 80);
    b->setMaximumWidth(190);
    b->setCursor(Qt::PointingHandCursor);
    // The text colour is used only together with a valid background; if fore is invalid the text
    // is black.
    if (back.isValid())
        b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; font-weight: bold; }")
                             .arg(back.name(), fore.isValid() ? fore.name() : QStringLiteral("black")));
    QObject::connect(b, &QPushButton::clicked, b, std::move(clicked));
    // With four columns the fifth card (m_count = 4) goes to row 1, column 0.
    m_grid->addWidget(b, m_count / m_columns, m_count % m_columns);
    ++m_count;
    return b;
}

} // namespace qv::plan::ui
