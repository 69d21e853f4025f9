/*
 * Moves rows and generator values from the master database to the target with plain SQL over the
 * session's two connections. A full synchronisation sets the generators, strips keys and active
 * triggers from the target, refills its tables and then lets the session compare and update the
 * structure, which is how the stripped parts return. A transfer of chosen tables stops before that
 * last step. Separate entry points check generators against the highest ID and drop constraints by
 * type. The helpers share the session's transactions and expect them to be active, and names pass
 * through sqlName, which depends on the current dialect.
 */
#include "datatransfer.h"

#include "fb_error.h"
#include "fb_statement.h"
#include "skemcommon.h"

#include <QtCore/QRegularExpression>

namespace skem::transfer {

using fb::FbError;
using fb::Statement;

// Makes a catalogue name usable inside SQL text. In dialect 3 the name is quoted; otherwise it
// must be a plain identifier, because the older dialects have no quoted names. There MY$TAB1
// passes, while "MY TAB" or "1TAB" throws, so callers must expect an FbError before any statement
// is prepared.
QString sqlName(const QString &raw)
{
    const QString name = raw.trimmed();
    if (model::CurrentDialect == 3)
        return model::QuoteName(name);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!plain.match(name).hasMatch())
        throw FbError(QStringLiteral("Name cannot be used in dialect %1: %2").arg(model::CurrentDialect).arg(name));
    return name;
}

namespace {

// An FbError carries its message as a QString already; only other exceptions need the conversion
// from the local 8-bit encoding.
QString errorText(const std::exception &e)
{
    const auto *fbe = dynamic_cast<const FbError *>(&e);
    return fbe ? fbe->message() : QString::fromLocal8Bit(e.what());
}

// The null test is needed because in SQL a null flag compared with <> 1 is not true, and such a
// table would be lost. Views are recognised by having either source or compiled form, and both
// must be absent.
const char *const UserTables = "select rdb$relation_name from rdb$relations "
                               "where (rdb$system_flag <> 1 or rdb$system_flag is null) "
                               "and rdb$view_source is null and rdb$view_blr is null "
                               "order by rdb$relation_name";

// Names are trimmed because the system tables may hand them out padded with blanks. Errors are
// thrown to the caller.
QStringList userTables(fb::Database &db, fb::Transaction &tr)
{
    Statement q(db, tr);
    q.prepare(QLatin1String(UserTables));
    q.execute();
    QStringList names;
    while (q.next())
        names << q.value(0).toString().trimmed();
    return names;
}

struct Field
{
    QString name;
    int type = 0;
};

// Whether a column is computed is recorded with its field source in rdb$fields, hence the join.
// Ordering by name after position keeps the order stable when positions are equal. A table without
// matching columns gives an empty list.
std::vector<Field> copyableFields(fb::Database &db, fb::Transaction &tr, const QString &table)
{
    Statement q(db, tr);
    q.prepare(QStringLiteral("select R.rdb$field_name, F.rdb$field_type from rdb$relation_fields R, rdb$fields F "
                             "where R.rdb$relation_name = ? and F.rdb$field_name = R.rdb$field_source "
                             "and F.rdb$computed_blr is null "
                             "order by R.rdb$field_position, R.rdb$field_name"));
    q.bind(0, table);
    q.execute();
    std::vector<Field> fields;
    while (q.next())
        fields.push_back({q.value(0).toString().trimmed(), int(q.value(1).toLongLong())});
    return fields;
}

// Empties the target's table; the delete is committed before any row arrives.
void clearTable(fb::Database &db, fb::Transaction &tr, const QString &table)
{
    {
        // The inner block destroys the statement before the commit. commitRetaining then keeps the
        // transaction open, so the caller can go on to insert without starting one.
        Statement del(db, tr);
        del.prepare(QStringLiteral("delete from ") + sqlName(table));
        del.execute();
    }
    tr.commitRetaining();
}

// The select on the master and the insert on the target that copy a table's
// stored columns (computed ones are left to the server), in the master's order.
struct CopySql
{
    QString select;
    QString insert;
    int columns = 0;
};

// Select column i and insert parameter i always belong together, since both texts are built from
// the same list. In dialect 1, a table T with ID and NAME gives "select ID, NAME from T", "insert
// into T (ID, NAME) values (?, ?)" and 2 columns. The names come from the connection passed in,
// here the master, so the target must have the same columns for the insert to prepare.
CopySql copySql(fb::Database &db, fb::Transaction &tr, const QString &table)
{
    const std::vector<Field> fields = copyableFields(db, tr, table);
    QStringList names;
    QStringList marks;
    for (const Field &f : fields) {
        names << sqlName(f.name);
        marks << QStringLiteral("?");
    }
    return {QStringLiteral("select ") + names.join(QStringLiteral(", ")) + QStringLiteral(" from ") + sqlName(table),
            QStringLiteral("insert into ") + sqlName(table) + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                + QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
            int(fields.size())};
}

} // namespace

// An inactive transaction is skipped, because an earlier failure may have left one without a
// start. An FbError goes to the caller.
void DataTransfer::commitBoth()
{
    for (fb::Transaction *tr : {&m_s.data.MTransaction, &m_s.data.TTransaction})
        if (tr->isActive())
            tr->commitRetaining();
}

// Gives the target a fresh attachment, with everything done so far committed for good and nothing
// of the old attachment still held. No statement on the target may be in use across this call. On
// return a new transaction is active, which the next step relies on.
void DataTransfer::reconnectTarget()
{
    fb::Database &db = m_s.data.TDb;
    if (m_s.data.TTransaction.isActive())
        m_s.data.TTransaction.commit();
    db.disconnect();
    db.connect();
    m_s.data.TTransaction.start();
}

// Goes through the master's user generators and gives those of the same name on the target the
// same value. The first failure ends the loop and returns false, which keeps SyncData from
// dropping keys or moving rows.
bool DataTransfer::CopyGeneratorValues()
{
    auto &d = m_s.data;
    Statement list(d.MDb, d.MTransaction);
    list.prepare(QStringLiteral("select rdb$generator_name from rdb$generators "
                                "where (rdb$system_flag <> 1 or rdb$system_flag is null) "
                                "order by rdb$generator_name"));
    list.execute();
    bool ok = true;
    while (ok && list.next()) {
        const QString name = list.value(0).toString().trimmed();
        QString value;
        try {
            Statement read(d.MDb, d.MTransaction);
            // An increment of 0 returns the current value without advancing the master's
            // generator. rdb$database holds exactly one row, so a single next() fetches the
            // answer.
            read.prepare(QStringLiteral("select gen_id(") + sqlName(name) + QStringLiteral(", 0) from rdb$database"));
            read.execute();
            read.next();
            value = QString::number(read.value(0).toLongLong());
            Statement set(d.TDb, d.TTransaction);
            set.prepare(QStringLiteral("SET GENERATOR ") + sqlName(name) + QStringLiteral(" TO ") + value);
            set.execute();
        } catch (const std::exception &e) {
            m_host.error(errorText(e));
            ok = false;
        }
        m_host.log(QStringLiteral("Set Generator ") + name + QStringLiteral(" To ") + value + QLatin1Char(';'));
    }
    list.close();
    // Runs after a failure as well, so values set before the error are kept.
    d.TTransaction.commitRetaining();
    return ok;
}

// Prepares the target for loading tables in any order. Foreign keys go first, because a primary
// key cannot be dropped while a foreign key refers to it; then primary keys, and last the triggers
// are switched off. Check and unique constraints stay in force. A false result does not mean an
// untouched target: the reconnects commit whatever was dropped before the error.
bool DataTransfer::DropKeysAndTriggers()
{
    auto &d = m_s.data;
    bool ok = true;
    auto dropAll = [&](const char *title, const char *type) {
        m_host.log(QLatin1String(title));
        // The names are collected first and the query is destroyed before any ALTER, because each
        // drop changes the very system table being read.
        std::vector<std::pair<QString, QString>> pairs;
        {
            Statement q(d.TDb, d.TTransaction);
            q.prepare(QStringLiteral("select rdb$constraint_name, rdb$relation_name from rdb$relation_constraints "
                                     "where rdb$constraint_type = ? order by rdb$relation_name, rdb$constraint_name"));
            q.bind(0, QString::fromLatin1(type));
            q.execute();
            while (q.next())
                pairs.emplace_back(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
        }
        // `ok` is shared by both calls of this lambda and the trigger step, so one failed drop
        // ends this loop and skips the later stages.
        for (const auto &[name, table] : pairs) {
            if (!ok)
                break;
            try {
                Statement drop(d.TDb, d.TTransaction);
                drop.prepare(QStringLiteral("ALTER TABLE ") + sqlName(table) + QStringLiteral(" DROP CONSTRAINT ")
                             + sqlName(name));
                drop.execute();
                m_host.log(QStringLiteral("DROP CONSTRAINT ") + sqlName(name) + QLatin1Char(';'));
            } catch (const std::exception &e) {
                m_host.error(errorText(e));
                ok = false;
            }
        }
    };
    try {
        dropAll("Drop Foreign Keys...", "FOREIGN KEY");
        reconnectTarget();
        if (ok)
            dropAll("Drop Primary Keys...", "PRIMARY KEY");
        reconnectTarget();
        if (ok) {
            QStringList triggers;
            Statement q(d.TDb, d.TTransaction);
            // Picks only triggers that are active now. Those that implement check constraints are
            // excluded, as are triggers on views. The join on the relation name also leaves out
            // triggers that belong to no table. Switching them off keeps the copied rows exactly
            // as the master has them.
            q.prepare(QStringLiteral(
                "select T.rdb$trigger_name from rdb$triggers T, rdb$relations R "
                "where (T.rdb$system_flag <> 1 or T.rdb$system_flag is null) "
                "and (T.rdb$trigger_inactive is null or T.rdb$trigger_inactive = 0) "
                "and not exists (select * from rdb$check_constraints CHK where T.rdb$trigger_name = CHK.rdb$trigger_name) "
                "and R.rdb$relation_name = T.rdb$relation_name and R.rdb$view_blr is null "
                "order by T.rdb$trigger_name"));
            q.execute();
            while (q.next())
                triggers << q.value(0).toString().trimmed();
            // Unlike the query in dropAll, this one stays in scope during the ALTER statements, so
            // it is closed by hand once the names are collected.
            q.close();
            for (const QString &name : std::as_const(triggers)) {
                try {
                    m_host.log(QStringLiteral("Set Trigger inactive: ") + sqlName(name));
                    Statement alter(d.TDb, d.TTransaction);
                    alter.prepare(QStringLiteral("ALTER TRIGGER ") + sqlName(name) + QStringLiteral(" INACTIVE"));
                    alter.execute();
                    // Each trigger is committed on its own, so the rollback further down undoes
                    // only the work since the last success.
                    d.TTransaction.commitRetaining();
                } catch (const std::exception &e) {
                    m_host.error(errorText(e));
                    ok = false;
                    break;
                }
            }
        }
        if (ok)
            d.TTransaction.commit();
        else
            d.TTransaction.rollback();
        // Commit and rollback both end the transaction, and the copying that follows does not
        // start one itself.
        d.TTransaction.start();
    } catch (const std::exception &e) {
        m_host.error(errorText(e));
        ok = false;
    }
    return ok;
}

// Refills all user tables in name order, which works because the foreign keys are gone by then.
// With `breakOnError` the first error ends the whole run; without it a bad row or table is logged
// and skipped. Either way the outcome is visible only in the host's messages.
void DataTransfer::MoveAllData(bool breakOnError)
{
    auto &d = m_s.data;
    QStringList tables;
    try {
        tables = userTables(d.MDb, d.MTransaction);
    } catch (const std::exception &e) {
        m_host.error(errorText(e));
        return;
    }
    for (const QString &table : std::as_const(tables)) {
        // Cancelling is looked at between tables only, so a table that has been emptied is also
        // filled before the run stops.
        if (m_host.terminated())
            return;
        bool failed = false;
        int count = 0;
        try {
            m_host.log(QStringLiteral("Clear Table: ") + table);
            clearTable(d.TDb, d.TTransaction, table);
            const CopySql copy = copySql(d.MDb, d.MTransaction, table);
            Statement read(d.MDb, d.MTransaction);
            read.prepare(copy.select);
            Statement insert(d.TDb, d.TTransaction);
            insert.prepare(copy.insert);
            read.execute();
            while (read.next()) {
                // Nulls are passed as an empty QVariant, so a null in the master does not turn
                // into 0 or an empty text in the target.
                for (int i = 0; i < copy.columns; ++i)
                    insert.bind(i, read.isNull(i) ? QVariant() : read.value(i));
                try {
                    insert.execute();
                    ++count;
                } catch (const FbError &e) {
                    if (breakOnError) {
                        m_host.error(e.message());
                        failed = true;
                        break;
                    }
                    // The number is the count of rows stored so far, not the position of the bad
                    // row: if the third row fails after two good ones, the log says "Record: 2".
                    m_host.log(QStringLiteral("Record: ") + QString::number(count) + QStringLiteral(": ")
                               + e.message());
                }
                // When errors are skipped, each row is committed separately, so trouble with a
                // later row cannot take stored ones with it. With breakOnError the slower commit
                // per row is avoided and only every thousandth stored row commits.
                if (!breakOnError)
                    d.TTransaction.commitRetaining();
                // The test for more than 0 is needed because 0 % 1000 is also 0, and failures on
                // the first rows would otherwise log progress with nothing stored.
                if (count > 0 && count % 1000 == 0) {
                    d.TTransaction.commitRetaining();
                    m_host.log(QStringLiteral("Move to table: ") + table + QStringLiteral(" > ")
                               + QString::number(count));
                }
            }
        } catch (const std::exception &e) {
            // Catches what concerns the whole table, such as a name that cannot be used or a
            // statement that does not prepare. Without breakOnError the run continues with the
            // next table.
            if (breakOnError)
                m_host.error(errorText(e));
            else
                m_host.log(errorText(e));
            failed = true;
        }
        m_host.log(QStringLiteral("Table ") + table + QStringLiteral(": ") + QString::number(count)
                   + QStringLiteral(" records."));
        try {
            // Also runs after an error, so rows stored before it remain in the target. If this
            // commit itself fails, the run ends in both modes.
            d.TTransaction.commitRetaining();
        } catch (const FbError &e) {
            m_host.error(e.message());
            return;
        }
        if (failed && breakOnError)
            return;
    }
}

// The strict counterpart of the loop in MoveAllData: nothing is caught, so the first bad row
// leaves the method as an exception and SyncTables ends the transfer.
void DataTransfer::MoveTableData(const QString &table)
{
    auto &d = m_s.data;
    m_host.log(QStringLiteral("Clear Table: ") + table);
    clearTable(d.TDb, d.TTransaction, table);
    const CopySql copy = copySql(d.MDb, d.MTransaction, table);
    Statement read(d.MDb, d.MTransaction);
    read.prepare(copy.select);
    Statement insert(d.TDb, d.TTransaction);
    insert.prepare(copy.insert);
    read.execute();
    int count = 0;
    while (read.next()) {
        for (int i = 0; i < copy.columns; ++i)
            insert.bind(i, read.isNull(i) ? QVariant() : read.value(i));
        insert.execute();
        // The increment happens before the remainder is taken. For 2500 rows the commits come at
        // 1000 and 2000, and the last 500 are covered by the commit after the loop.
        if (++count % 1000 == 0) {
            d.TTransaction.commitRetaining();
            m_host.log(QStringLiteral("Move to table: ") + table + QStringLiteral(" > ") + QString::number(count));
        }
    }
    m_host.log(QStringLiteral("Table ") + table + QStringLiteral(": ") + QString::number(count)
               + QStringLiteral(" records."));
    d.TTransaction.commitRetaining();
}

// True means that the process ran to its end, not that every row arrived; errors on the way are
// given to the host. False means that the user declined, the master is missing or the connection
// failed.
bool DataTransfer::SyncData(const session::CompareRequest &request, const exec::RunOptions &run)
{
    const QString masterName = request.master ? request.master->Alias : QString();
    const QString targetName = request.target ? request.target->Alias : QString();
    if (!m_host.ask(QStringLiteral("Move ALL DATA from Master-DataBase(") + masterName
                    + QStringLiteral(") to Target-DataBase(") + targetName
                    + QStringLiteral(")? All data into Target-DataBase will be loss!!!")))
        return false;
    // A copy with script mode switched off, since rows can only come from a live master database.
    // The same copy serves the compare below.
    session::CompareRequest databases = request;
    databases.scriptMode = false;
    if (!databases.master || !m_s.ConnectDatabases(databases, m_host)) {
        if (!databases.master)
            m_host.error(QStringLiteral("Master alias not defined..."));
        m_s.disconnectBoth();
        return false;
    }
    // Names read from the master are also written by the target's dialect while this object lives.
    model::DialectScope dialect(m_s.target.Dialect);
    // A chain of preconditions: no keys are dropped unless the generators were copied, and no
    // table is emptied unless the keys and triggers are out of the way.
    if (CopyGeneratorValues() && DropKeysAndTriggers())
        MoveAllData(run.breakOnError);
    try {
        commitBoth();
    } catch (const FbError &e) {
        m_host.error(e.message());
    }
    m_s.disconnectBoth();
    // Done even when the copy failed or was cut short, because keys and triggers may already be
    // gone from the target and this is what brings them back. Only a failed compare prevents the
    // update.
    if (m_s.CompareDatabases(databases, m_host) != session::CompareOutcome::Failed)
        m_s.UpdateTarget(m_host, run);
    m_host.log(QStringLiteral("< Process finished! >"));
    return true;
}

// Lists the master's tables for the user to choose from. On success both connections stay open,
// and SyncTables uses them again. An empty list may mean an error, which the host has then been
// told about, or a master without user tables.
QStringList DataTransfer::ShowTables(const session::CompareRequest &request)
{
    if (!request.master) {
        m_host.error(QStringLiteral("Master alias not defined..."));
        return {};
    }
    if (!request.target) {
        m_host.error(QStringLiteral("Target alias not defined..."));
        return {};
    }
    session::CompareRequest databases = request;
    databases.scriptMode = false;
    if (!m_s.ConnectDatabases(databases, m_host)) {
        m_s.disconnectBoth();
        return {};
    }
    try {
        return userTables(m_s.data.MDb, m_s.data.MTransaction);
    } catch (const std::exception &e) {
        m_host.error(errorText(e));
        return {};
    }
}

// Returns false for an empty choice without asking anything. The connections remain open after a
// transfer, so another one can follow directly.
bool DataTransfer::SyncTables(const session::CompareRequest &request, const QStringList &tables)
{
    if (tables.isEmpty())
        return false;
    const QString targetName = request.target ? request.target->Alias : QString();
    if (!m_host.ask(QStringLiteral("Move the data of the tables ") + tables.join(QStringLiteral(", "))
                    + QStringLiteral(" from Master-DataBase(") + (request.master ? request.master->Alias : QString())
                    + QStringLiteral(") to Target-DataBase(") + targetName
                    + QStringLiteral(")? All data of these tables into Target-DataBase will be loss!!!")))
        return false;
    // Connections left open by ShowTables are reused; if either is missing, both are connected
    // again.
    if (!m_s.data.MDb.isConnected() || !m_s.data.TDb.isConnected()) {
        session::CompareRequest databases = request;
        databases.scriptMode = false;
        if (!m_s.ConnectDatabases(databases, m_host)) {
            m_s.disconnectBoth();
            return false;
        }
    }
    model::DialectScope dialect(m_s.target.Dialect);
    // This affects every table of the target, not just the chosen ones, which is why the closing
    // message points to Compare and Update.
    bool ok = DropKeysAndTriggers();
    if (ok) {
        try {
            // The try block encloses the whole loop, so the first table that fails ends the
            // transfer. Tables finished before it are already committed.
            for (const QString &table : tables)
                MoveTableData(table);
        } catch (const std::exception &e) {
            m_host.error(errorText(e));
            ok = false;
        }
    }
    m_host.log(QStringLiteral("< Process finished! >"));
    m_host.log(QStringLiteral("Keys and triggers of the target come back with Compare and Update."));
    return ok;
}

// Compares, for each table of the target, the highest ID with a generator whose name is derived
// from `mask`. With `update` off it only reports the differences. The connection stays open
// afterwards.
void DataTransfer::UpdateGeneratorValues(const std::optional<config::TDbInfoRec> &target, const QString &mask,
                                         bool update)
{
    if (!m_s.ConnectTarget(target, m_host))
        return;
    auto &d = m_s.data;
    model::DialectScope dialect(m_s.target.Dialect);
    try {
        const QStringList tables = userTables(d.TDb, d.TTransaction);
        for (const QString &table : tables) {
            bool hasId = false;
            qint64 max = 0;
            {
                Statement q(d.TDb, d.TTransaction);
                q.prepare(QStringLiteral("select rdb$field_name from rdb$relation_fields "
                                         "where rdb$relation_name = :RNAME and rdb$field_name = :FNAME"));
                q.bind(QStringLiteral("RNAME"), table);
                q.bind(QStringLiteral("FNAME"), QStringLiteral("ID"));
                q.execute();
                hasId = q.next();
            }
            if (hasId) {
                Statement q(d.TDb, d.TTransaction);
                q.prepare(QStringLiteral("select max(ID) from ") + sqlName(table));
                q.execute();
                q.next();
                // max() over an empty table yields one row holding null, which counts as 0 here;
                // the matching generator is then expected to stand at 0 too.
                max = q.isNull(0) ? 0 : q.value(0).toLongLong();
                m_host.logRaw(QStringLiteral("Table ") + table + QStringLiteral(": MAX(ID) = ") + QString::number(max));
            } else {
                m_host.logRaw(QStringLiteral("Table ") + table + QStringLiteral(": field ID not found."));
            }
            // Only the first % is replaced: the mask GEN_%_ID gives GEN_CUSTOMER_ID for the table
            // CUSTOMER. A mask without % names the same generator for every table.
            QString generator = mask;
            const int percent = generator.indexOf(QLatin1Char('%'));
            if (percent >= 0)
                generator.replace(percent, 1, table);
            bool exists = false;
            qint64 value = 0;
            {
                Statement q(d.TDb, d.TTransaction);
                q.prepare(QStringLiteral("select rdb$generator_name from rdb$generators where rdb$generator_name = :NAME"));
                q.bind(QStringLiteral("NAME"), generator);
                q.execute();
                exists = q.next();
            }
            if (exists) {
                Statement q(d.TDb, d.TTransaction);
                q.prepare(QStringLiteral("select gen_id(") + sqlName(generator) + QStringLiteral(", 0) from rdb$database"));
                q.execute();
                q.next();
                value = q.value(0).toLongLong();
                m_host.logRaw(QStringLiteral("Generator: ") + generator + QStringLiteral(" = ") + QString::number(value));
            } else {
                m_host.logRaw(QStringLiteral("Generator: ") + generator + QStringLiteral(" not exists."));
            }
            // Any difference counts, not just a generator that lags behind: at a highest ID of 42,
            // a generator standing at 50 is set back to 42.
            if (hasId && exists && value != max) {
                if (!update) {
                    m_host.logRaw(QStringLiteral("Generator: ") + generator + QStringLiteral(" = ") + QString::number(value)
                                  + QStringLiteral(" must be update to ") + QString::number(max));
                } else {
                    m_host.log(QStringLiteral("Set Generator ") + generator + QStringLiteral(" to ") + QString::number(max));
                    Statement set(d.TDb, d.TTransaction);
                    set.prepare(QStringLiteral("SET GENERATOR ") + sqlName(generator) + QStringLiteral(" TO ")
                                + QString::number(max));
                    set.execute();
                    // Committed one by one, so generators already set keep their values if a later
                    // table raises an error and ends the loop.
                    d.TTransaction.commitRetaining();
                }
            }
            m_host.logRaw(QString());
        }
    } catch (const std::exception &e) {
        m_host.error(errorText(e));
    }
}

// Drops all constraints of one type, each in its own transaction. Unlike DropKeysAndTriggers, it
// logs a failed drop and goes on to the next. A transaction is active again on return, unless an
// exception from a reconnect gets out.
void DataTransfer::dropFamily(const QString &title, const QString &constraintType)
{
    auto &d = m_s.data;
    m_host.log(title);
    std::vector<std::pair<QString, QString>> pairs;
    {
        if (!d.TTransaction.isActive())
            d.TTransaction.start();
        Statement q(d.TDb, d.TTransaction);
        q.prepare(QStringLiteral("select rdb$constraint_name, rdb$relation_name from rdb$relation_constraints "
                                 "where rdb$constraint_type = ? order by rdb$relation_name, rdb$constraint_name"));
        q.bind(0, constraintType);
        q.execute();
        while (q.next())
            pairs.emplace_back(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    }
    // Ends the transaction used for reading, because each drop in the loop starts and commits its
    // own.
    d.TTransaction.commit();
    m_host.gauge(0, int(pairs.size()) - 1);
    for (int i = 0; i < int(pairs.size()); ++i) {
        const auto &[name, table] = pairs[size_t(i)];
        try {
            const QString text = QStringLiteral("ALTER TABLE ") + sqlName(table) + QStringLiteral(" DROP CONSTRAINT ")
                                 + sqlName(name) + QLatin1Char(';');
            m_host.log(text);
            d.TTransaction.start();
            Statement drop(d.TDb, d.TTransaction);
            // The log shows the statement with its semicolon; the server takes a single statement
            // without one, so the last character is cut off.
            drop.prepare(text.chopped(1));
            drop.execute();
            d.TTransaction.commit();
        } catch (const std::exception &e) {
            m_host.log(errorText(e));
            // If the failure came after start(), the transaction is still open and must end before
            // the reconnect and the next start(). If sqlName threw, it was never started.
            if (d.TTransaction.isActive())
                d.TTransaction.rollback();
        }
        m_host.log(QStringLiteral("ReConnect..."));
        // Done after each constraint, dropped or not, so the next one meets a fresh attachment.
        // The `drop` statement is already destroyed, as it lives inside the try block.
        d.TDb.disconnect();
        d.TDb.connect();
        m_host.gauge(i, int(pairs.size()) - 1);
    }
    d.TTransaction.start();
}

void DataTransfer::DropSelectedConstraints(const std::optional<config::TDbInfoRec> &target, const DropKinds &kinds)
{
    if (m_s.ConnectTarget(target, m_host)) {
        model::DialectScope dialect(m_s.target.Dialect);
        try {
            // Foreign keys come before unique and primary keys because they can refer to either,
            // and the server refuses to drop a key that is still referred to. An exception here
            // skips the remaining types, but the disconnect below still runs.
            if (kinds.checks)
                dropFamily(QStringLiteral("Drop Checks..."), QStringLiteral("CHECK"));
            if (kinds.foreignKeys)
                dropFamily(QStringLiteral("Drop Foreign Keys..."), QStringLiteral("FOREIGN KEY"));
            if (kinds.uniques)
                dropFamily(QStringLiteral("Drop Unique's..."), QStringLiteral("UNIQUE"));
            if (kinds.primaryKeys)
                dropFamily(QStringLiteral("Drop Primary Keys..."), QStringLiteral("PRIMARY KEY"));
        } catch (const std::exception &e) {
            m_host.error(errorText(e));
        }
        m_s.disconnectBoth();
    }
    m_host.log(QStringLiteral("< Process finished! >"));
}

} // namespace skem::transfer
