/*
 * Puts captions, money formatting and row colours over a MemoryTable without touching its data. As
 * an identity proxy it keeps rows and columns in place, so a column number here is also the
 * position in the table's field list. Captions and money fields are stored in upper case and
 * looked up by the upper-cased field name, which makes both case-insensitive.
 */
#include "products/list/ListModel.h"

#include "core/db/MemoryTable.h"
#include "core/money/MoneyText.h"

namespace qv::products {

CaptionedList::CaptionedList(qv::MemoryTable *rows, QObject *parent) : QIdentityProxyModel(parent), m_rows(rows)
{
    setSourceModel(rows);
}

void CaptionedList::setCaptions(const QList<std::pair<const char *, const char *>> &captions)
{
    m_captions.clear();
    for (const auto &[field, caption] : captions)
        m_captions.insert(QString::fromLatin1(field).toUpper(), QString::fromUtf8(caption));
    // Views already attached redraw their header. A table without columns would give a last
    // section of -1, which qMax raises to 0.
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

// Answers colour roles first, then the money fields, and leaves the rest to the base class. A row
// without a colour pair gets an empty QVariant, so the view uses its own colours.
QVariant CaptionedList::data(const QModelIndex &index, int role) const
{
    if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && rowColours && index.isValid()) {
        const auto colours = rowColours(mapToSource(index).row());
        if (colours)
            return role == Qt::BackgroundRole ? colours->first : colours->second;
        return {};
    }
    if ((role == Qt::DisplayRole || role == Qt::TextAlignmentRole) && index.isValid() && !m_money.isEmpty()
        && m_money.contains(m_rows->fields().value(index.column()).toUpper())) {
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        const QVariant v = QIdentityProxyModel::data(index, role);
        // Null and empty amounts pass through unformatted, so a blank cell stays blank instead of
        // turning into an amount.
        if (v.isNull() || v.toString().isEmpty())
            return v;
        return qv::formatMoney(qv::Currency::fromVariant(v));
    }
    return QIdentityProxyModel::data(index, role);
}

// Emits no change signal, so call it before a view has drawn the rows.
void CaptionedList::setMoneyFields(const QStringList &fields)
{
    m_money.clear();
    for (const QString &f : fields)
        m_money << f.toUpper();
}

QVariant CaptionedList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString field = m_rows->fields().value(section);
        return m_captions.value(field.toUpper(), field);
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

} // namespace qv::products
