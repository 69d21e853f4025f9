#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

class QSqlQuery;

namespace QvReport {

// A named data set that templates read as [NAME.FIELD]. Rows are copied in
// when the pipeline is built, so a query may be closed or reused afterwards;
// names of pipelines and fields match without regard to case, as database
// column names come back upper case while templates are written by hand.
class Pipeline
{
public:
    explicit Pipeline(const QString &name = {});

    // Reads every remaining row of an active query, from its current position.
    static Pipeline fromQuery(const QString &name, QSqlQuery &query);
    static Pipeline fromRows(const QString &name, const QList<QVariantMap> &rows);

    QString name() const { return m_name; }
    const QStringList &fields() const { return m_fields; }
    int rowCount() const { return int(m_rows.size()); }
    // -1 when the pipeline has no such field.
    int fieldIndex(const QString &field) const;
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;

    int addField(const QString &field);
    void appendRow(const QVariantMap &row);

private:
    QString m_name;
    QStringList m_fields;
    QHash<QString, int> m_index;
    std::vector<std::vector<QVariant>> m_rows;
};

// The pipelines one print reads, found by name without regard to case.
class PipelineSet
{
public:
    // Replaces a pipeline of the same name.
    void add(const Pipeline &pipeline);
    void clear();
    const Pipeline *find(const QString &name) const;
    QStringList names() const;

private:
    std::vector<Pipeline> m_pipelines;
};

} // namespace QvReport
