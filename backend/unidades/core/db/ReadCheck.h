#pragma once
// What a save read, checked again in the transaction that writes.
//
// A window reads rows when it opens and its save writes them back, or decides
// from them (hand back a return's cash, split a balance, mark a payment paid,
// store a plan). Another till may change those rows in between. The save states
// what its decision rests on as a ReadCheck: rows by table and key with the
// values of the columns it used (amounts, quantities, states, rights, or a
// change counter), and queries with the rows they gave (counts, sums, child
// rows). In the save's own transaction every stated row is locked
// (SELECT ... WITH LOCK) and everything is read again; when anything differs,
// nothing of the save is written and the window says ChangedMeanwhileMessage.
//
// The lock is what makes the check hold until the commit: in the snapshot
// transaction a row committed by another till after ours began cannot be
// locked (that reads as changed), and a till that changes it later waits for
// our commit and then fails itself. Rows a decision depends on but that only a
// query reads (a join, a count) should be stated as rows too, or their parent
// row, so that they are locked.
//
// A save states what it read like this:
//
//     qv::ReadCheck read;
//     read.row(QStringLiteral("saldos"), shown.id, {{"monto", shown.monto}, {"f_aplicate", 0}});
//     const qv::CheckedSave saved = qv::executeChecked(*dmData, read, script);
//     if (saved.changedMeanwhile())
//         TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
//
// or, inside a ScriptTransaction it already holds, asks `read.holds(dm.dbQXV2())`
// before its statements and rolls back when it is false. A window that has not
// kept the values it showed reads them when it opens with readRow / readQuery.
//
// Values compare as the save's decision uses them: NULL only equals NULL;
// numbers at four decimals (money as the program keeps it, whether given as a
// Currency, a double or its SQL text); dates and times as such; anything else as
// text. Table, key and column names come from code and are checked as
// identifiers; every value is bound.

#include "core/db/SqlScript.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

class TdmData;

namespace qv {

inline const QString ChangedMeanwhileMessage = QStringLiteral("Otra terminal modificó este registro; vuelva a abrirlo.");

class ReadCheck {
public:
    using Columns = std::vector<std::pair<QString, QVariant>>;

    // Row `id` of `table` (found by `key`) had these column values when the window read it.
    ReadCheck &row(const QString &table, const QVariant &id, const Columns &columns,
                   const QString &key = QStringLiteral("id"));
    // Row `id` of `table` was not there when the window read it (a plan not yet stored).
    ReadCheck &rowMissing(const QString &table, const QVariant &id, const QString &key = QStringLiteral("id"));
    // The columns of the row as stored now, for a window to keep what it loaded
    // and state later the ones its save writes; empty when there is no row or no
    // column is asked for. Throws DbError.
    static Columns columnsNow(const QSqlDatabase &db, const QString &table, const QVariant &id,
                              const QStringList &columns, const QString &key = QStringLiteral("id"));
    // Reads the columns of the row now and states them; a missing row is stated missing.
    // Throws DbError.
    ReadCheck &readRow(const QSqlDatabase &db, const QString &table, const QVariant &id, const QStringList &columns,
                       const QString &key = QStringLiteral("id"));
    // A query of the code's and the rows it gave, compared whole, in order.
    ReadCheck &query(const QString &sql, const QVariantList &values, const std::vector<QVariantList> &rows);
    // Runs the query now and states its rows. Throws DbError.
    ReadCheck &readQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
    // Everything `other` states, after what this one does.
    ReadCheck &add(const ReadCheck &other);

    bool isEmpty() const { return m_rows.empty() && m_queries.empty(); }

    // In the caller's transaction on `db`: locks the stated rows, reads all
    // again and compares. False when anything differs or a row cannot be locked
    // because another till changed it; other database errors throw DbError.
    bool holds(const QSqlDatabase &db) const;

    // Whether two values are the same as a check compares them.
    static bool same(const QVariant &read, const QVariant &now);

private:
    struct Row {
        QString table, key;
        QVariant id;
        Columns columns;
        bool missing = false;
    };
    struct Query {
        QString sql;
        QVariantList values;
        std::vector<QVariantList> rows;
    };
    std::vector<Row> m_rows;
    std::vector<Query> m_queries;
};

enum class SaveOutcome { Saved, ChangedMeanwhile, Failed };

struct CheckedSave {
    SaveOutcome outcome = SaveOutcome::Failed;
    QString error; // the engine's text of a failure, for the log
    bool saved() const { return outcome == SaveOutcome::Saved; }
    bool changedMeanwhile() const { return outcome == SaveOutcome::ChangedMeanwhile; }
};

// TdmData::executeScript with the check: one transaction that holds the script
// lock, checks `read` and, when it holds, runs `script` and commits. Nothing is
// written unless the check holds and every statement succeeds. An update
// conflict met by the script itself (another till wrote the same row after the
// check's snapshot) counts as changed meanwhile too. Failures go to the log.
CheckedSave executeChecked(TdmData &dm, const ReadCheck &read, const SqlScript &script);

} // namespace qv
