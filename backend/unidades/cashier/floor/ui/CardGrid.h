#pragma once
// What the restaurant dialogs share: their bold heading, and the card pickers
// (one button per row, four to a line, in a scroll area; a card is named
// "card" + its id).

#include <QColor>
#include <QScrollArea>
#include <QString>
#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;

namespace qv::plan::ui {

// A centred bold heading.
QLabel *heading(const QString &text = {}, int pointSize = 14);

class CardGrid : public QScrollArea {
public:
    explicit CardGrid(QWidget *parent = nullptr, int columns = 4);
    void clear();
    // A card; `colours` invalid keeps the default style.
    QPushButton *add(int id, const QString &text, std::function<void()> clicked, const QColor &back = {},
                     const QColor &fore = {});
    int count() const { return m_count; }

private:
    QWidget *m_inner;
    QGridLayout *m_grid;
    int m_columns;
    int m_count = 0;
};

} // namespace qv::plan::ui
