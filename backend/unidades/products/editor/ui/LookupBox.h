#pragma once
// Look-up boxes of the product editor: a combo box of catalogue rows (the id as
// item data, the name as text) read from the main database.

#include "core/db/DbValues.h"
#include "core/db/Query.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace qv::products::ui {

// Refills the box from `sql` (id, name) and selects `selectId` (none when absent).
inline void fillLookup(QComboBox *box, const QSqlDatabase &db, const QString &sql, const QVariantList &values = {},
                       int selectId = -1)
{
    const QSignalBlocker block(box);
    box->clear();
    try {
        QSqlQuery q = qv::run(db, sql, values);
        while (q.next())
            box->addItem(qv::dbText(q.value(1)).trimmed(), q.value(0).toInt());
    } catch (const qv::DbError &) {
        // An unreadable catalogue leaves the box empty; the save then refuses it.
    }
    box->setCurrentIndex(box->findData(selectId));
}

// The chosen id, 0 when the box shows nothing.
inline int lookupId(const QComboBox *box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

inline bool lookupShown(const QComboBox *box)
{
    return box->currentIndex() >= 0 && !box->currentText().trimmed().isEmpty();
}

} // namespace qv::products::ui
