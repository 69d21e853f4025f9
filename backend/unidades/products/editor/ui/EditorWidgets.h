#pragma once
// Widgets of the product editor and its dialogs: look-up boxes of catalogue
// rows (the id as item data, the name as text), number and text boxes, and the
// message box of a refusal.

#include "core/ui/NumberBoxes.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace qv::products::ui {

inline void say(const QString &text, TMsgDlgType kind = mtError)
{
    TSpanishDialog::MessageDlg(text, kind, mbOK);
}

// A number box of the program (core/ui/NumberBoxes.h); `what` names the value in a refusal.
inline QDoubleSpinBox *numberBox(const char *name, int decimals, double min = -1e9, double max = 1e9,
                                 const QString &what = QStringLiteral("El valor"))
{
    return qv::ui::numberSpin(name, decimals, min, max, what);
}

// A text box of at most maxLength characters; with `upper` what is typed turns to upper case.
inline QLineEdit *textBox(const char *name, int maxLength, bool upper)
{
    auto *edit = qv::ui::named(new QLineEdit, name);
    edit->setMaxLength(maxLength);
    if (upper)
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &t) {
            const int pos = edit->cursorPosition();
            edit->setText(t.toUpper());
            edit->setCursorPosition(pos);
        });
    return edit;
}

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
