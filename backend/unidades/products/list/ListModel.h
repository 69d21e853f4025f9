#pragma once
// A list shown from a MemoryTable: the same rows under the screen's captions, with
// an optional colour per row. The export of a list writes these captions.

#include <QColor>
#include <QHash>
#include <QIdentityProxyModel>

#include <functional>
#include <optional>
#include <utility>

namespace qv {
class MemoryTable;
}

namespace qv::products {

class CaptionedList : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit CaptionedList(qv::MemoryTable *rows, QObject *parent = nullptr);

    // Captions by field name (case-insensitive); fields without one show their name.
    void setCaptions(const QList<std::pair<const char *, const char *>> &captions);
    // Fields (case-insensitive) shown as money, right-aligned, as the rest of the program shows amounts.
    void setMoneyFields(const QStringList &fields);
    // Background and text colour of a source row, or none.
    std::function<std::optional<std::pair<QColor, QColor>>(int row)> rowColours;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    qv::MemoryTable *m_rows;
    QHash<QString, QString> m_captions;
    QStringList m_money;
};

} // namespace qv::products
