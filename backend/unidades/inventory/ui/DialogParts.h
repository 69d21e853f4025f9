#pragma once
// Pieces the inventory dialogs share: a right-aligned row of their buttons, a
// read-only grid that selects whole rows, a date box that may stay empty and
// the search panel above a grid.

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QDateEdit>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <initializer_list>

namespace qv::inventory::ui {

inline void addButtonRow(QBoxLayout *layout, std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    layout->addLayout(row);
}

inline void readOnlyRows(QTableView *grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
}

// A date box whose lowest value stands for "no date" and shows blank.
inline QDateEdit *blankableDate(const char *name)
{
    auto *d = new QDateEdit;
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setMinimumDate(QDate(1899, 12, 30));
    d->setSpecialValueText(QStringLiteral(" "));
    return d;
}
// The box's date; invalid when it is blank.
inline QDate dateOf(const QDateEdit *d)
{
    return d->date() == d->minimumDate() ? QDate() : d->date();
}
inline void clearDate(QDateEdit *d)
{
    d->setDate(d->minimumDate());
}

// The search panel: rows of any level whose text in any column holds what is typed.
inline QSortFilterProxyModel *searchPanel(QLineEdit *search, QAbstractItemModel *source, QObject *owner)
{
    auto *proxy = new QSortFilterProxyModel(owner);
    proxy->setSourceModel(source);
    proxy->setFilterKeyColumn(-1);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy->setRecursiveFilteringEnabled(true);
    search->setPlaceholderText(QStringLiteral("Buscar..."));
    search->setClearButtonEnabled(true);
    QObject::connect(search, &QLineEdit::textChanged, proxy,
                     [proxy](const QString &text) { proxy->setFilterFixedString(text); });
    return proxy;
}

} // namespace qv::inventory::ui
