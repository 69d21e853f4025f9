/*
 * Copies rows from a SQL query or from maps into an in-memory table, and keeps such tables in a
 * set searched by name. Both builders register names through addField, whose index is also the
 * cell's position in a row. Readers resolve a name with fieldIndex and fetch the cell with value,
 * which answers a missing row or field with an invalid QVariant.
 */
#include "report_pipeline.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace QvReport {

Pipeline::Pipeline(const QString &name)
    : m_name(name)
{
}

Pipeline Pipeline::fromQuery(const QString &name, QSqlQuery &query)
{
    Pipeline p(name);
    const QSqlRecord record = query.record();
    // Maps query columns to field indexes. Repeated names share one: ID, NAME, ID gives 0, 1, 0,
    // so the last ID column supplies the cell.
    std::vector<int> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.push_back(p.addField(record.fieldName(i)));
    while (query.next()) {
        std::vector<QVariant> row(p.m_fields.size());
        for (int i = 0; i < record.count(); ++i)
            row[columns[i]] = query.value(i);
        p.m_rows.push_back(std::move(row));
    }
    return p;
}

Pipeline Pipeline::fromRows(const QString &name, const QList<QVariantMap> &rows)
{
    Pipeline p(name);
    for (const QVariantMap &row : rows)
        p.appendRow(row);
    return p;
}

int Pipeline::fieldIndex(const QString &field) const
{
    // Templates mostly name fields as the database returns them.
    if (auto it = m_index.constFind(field); it != m_index.constEnd())
        return *it;
    // Keys are stored upper case, so total misses above and is found here as TOTAL.
    return m_index.value(field.toUpper(), -1);
}

QVariant Pipeline::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0)
        return {};
    const auto &r = m_rows[row];
    // Rows stored before a later appendRow added fields are shorter than m_fields.
    return field < int(r.size()) ? r[field] : QVariant();
}

QVariant Pipeline::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

int Pipeline::addField(const QString &field)
{
    const QString key = field.toUpper();
    if (auto it = m_index.constFind(key); it != m_index.constEnd())
        return *it;
    m_fields.append(field);
    const int i = int(m_fields.size()) - 1;
    m_index.insert(key, i);
    return i;
}

void Pipeline::appendRow(const QVariantMap &row)
{
    std::vector<QVariant> values(m_fields.size());
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        const int i = addField(it.key());
        if (i >= int(values.size()))
            values.resize(i + 1);
        values[i] = it.value();
    }
    m_rows.push_back(std::move(values));
}

void PipelineSet::add(const Pipeline &pipeline)
{
    for (Pipeline &p : m_pipelines) {
        if (p.name().compare(pipeline.name(), Qt::CaseInsensitive) == 0) {
            p = pipeline;
            return;
        }
    }
    m_pipelines.push_back(pipeline);
}

void PipelineSet::clear()
{
    m_pipelines.clear();
}

// The pointer leads into the vector: an add that appends, or a clear, can invalidate it.
const Pipeline *PipelineSet::find(const QString &name) const
{
    for (const Pipeline &p : m_pipelines) {
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

QStringList PipelineSet::names() const
{
    QStringList out;
    for (const Pipeline &p : m_pipelines)
        out << p.name();
    return out;
}

} // namespace QvReport
