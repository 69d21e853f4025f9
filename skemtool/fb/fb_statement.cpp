/*
 * Runs one SQL statement through the client library's descriptor areas. prepare() rewrites named
 * placeholders, has the server describe parameters and columns, and ties each column descriptor to
 * a buffer in m_columns. bind() only remembers values; execute() converts them in writeParam() and
 * starts the statement, next() brings a row into the column buffers, and value() converts from
 * there. m_cursorOpen, m_singletonPending and m_onRow record how far that sequence has come, and
 * close() resets all three. A new prepare() starts over from release().
 */
#include "fb_statement.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QTime>

#include <cmath>
#include <cstring>

namespace skem::fb {

namespace {

// ISC_DATE counts days from 1858-11-17, whose Julian day is 2400001.
constexpr qint64 iscDateEpoch = 2400001;
// ISC_TIME counts ten-thousandths of a second.
constexpr int iscTimeUnitsPerMs = 10;

XSQLDA *sqlda(const std::unique_ptr<char[]> &area)
{
    return reinterpret_cast<XSQLDA *>(area.get());
}

// The trailing () zeroes the area, so fields the library does not fill start at 0. sqln is the
// capacity in entries; the library reports the number it needs in sqld, which may be larger.
std::unique_ptr<char[]> newSqlda(int count)
{
    std::unique_ptr<char[]> area(new char[XSQLDA_LENGTH(count)]());
    XSQLDA *da = sqlda(area);
    da->version = SQLDA_VERSION1;
    da->sqln = short(count);
    return area;
}

// A digit cannot start a name, so the ":3" in an array slice such as [1:3] is copied as it stands.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Replaces ":NAME" placeholders by "?" outside literals, quoted names and comments,
// and records the name (empty for a plain "?") of every position.
QString translatePlaceholders(const QString &sql, std::vector<QString> &nameAt)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // A doubled quote needs no case of its own: 'it''s' is copied as the two adjacent literals
        // 'it' and 's'. A literal that is never closed runs to the end of the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int close = sql.indexOf(c, i + 1);
            const int end = close < 0 ? n : close + 1;
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int close = sql.indexOf(QLatin1Char('\n'), i);
            const int end = close < 0 ? n : close;
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int close = sql.indexOf(QLatin1String("*/"), i + 2);
            const int end = close < 0 ? n : close + 2;
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('?')) {
            nameAt.emplace_back();
            out += c;
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            // Upper case makes names compare without regard to case, and a repeated name is
            // recorded at each position: "A = :x or B = :X" becomes "A = ? or B = ?" with the
            // names X and X.
            nameAt.push_back(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Codes without a case become Unknown, which execute() runs without opening a cursor.
StatementType mapType(int code)
{
    switch (code) {
    case isc_info_sql_stmt_select: return StatementType::Select;
    case isc_info_sql_stmt_select_for_upd: return StatementType::SelectForUpdate;
    case isc_info_sql_stmt_insert: return StatementType::Insert;
    case isc_info_sql_stmt_update: return StatementType::Update;
    case isc_info_sql_stmt_delete: return StatementType::Delete;
    case isc_info_sql_stmt_ddl: return StatementType::Ddl;
    case isc_info_sql_stmt_exec_procedure: return StatementType::ExecProcedure;
    case isc_info_sql_stmt_start_trans: return StatementType::StartTransaction;
    case isc_info_sql_stmt_commit: return StatementType::Commit;
    case isc_info_sql_stmt_rollback: return StatementType::Rollback;
    case isc_info_sql_stmt_set_generator: return StatementType::SetGenerator;
    case isc_info_sql_stmt_savepoint: return StatementType::Savepoint;
    default: return StatementType::Unknown;
    }
}

bool isTextType(int base)
{
    return base == SQL_TEXT || base == SQL_VARYING;
}

// Column buffers are plain char arrays; memcpy avoids reading through a pointer that may not be
// aligned for T.
template<typename T>
T readAs(const char *p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template<typename T>
void store(std::vector<char> &data, T value)
{
    data.resize(sizeof value);
    std::memcpy(data.data(), &value, sizeof value);
}

// CHAR columns come padded to their byte length, which for a multi-byte
// character set is several blanks per character; keep only the declared length.
QString trimCharPadding(QString text, int byteLength, int charsetId)
{
    // With 4 bytes per character, a CHAR(10) has a byteLength of 40, so chars is 10, and "AB"
    // arriving with 38 blanks keeps 8 of them. Only blanks are cut, so other characters past that
    // length stay. With one byte per character the text is returned unchanged.
    const int bytesPerChar = charsetId == 4 ? 4 : charsetId == 3 ? 3 : 1;
    const int chars = byteLength / bytesPerChar;
    if (bytesPerChar > 1 && text.size() > chars) {
        qsizetype end = text.size();
        while (end > chars && text[end - 1] == QLatin1Char(' '))
            --end;
        text.truncate(end);
    }
    return text;
}

// The scale is a power of ten: raw 12345 with scale -2 gives 123.45, as a double. With scale 0 the
// caller's variant is returned, so whole numbers keep their integer type.
QVariant scaled(qint64 raw, int scale, QVariant unscaled)
{
    if (scale == 0)
        return unscaled;
    return double(raw) * std::pow(10.0, scale);
}

} // namespace

// One input position. type, subType, scale and length keep what the server described, because
// writeParam() changes the descriptor to suit the bound value; data and ind are the memory the
// descriptor points at during execution.
struct Statement::Param
{
    QVariant value;
    bool bound = false;
    short type = 0;
    short subType = 0;
    short scale = 0;
    short length = 0;
    std::vector<char> data;
    short ind = -1;
};

// The output descriptor points straight at data and ind, so neither m_columns nor data may be
// resized while the statement is prepared.
struct Statement::Column
{
    QString name;
    std::vector<char> data;
    short ind = -1;
};

Statement::Statement(Database &database, Transaction &transaction)
    : m_database(&database)
    , m_transaction(&transaction)
{
    // The database keeps a plain pointer to the statement, which the destructor has to take out
    // again.
    m_database->m_statements.append(this);
}

Statement::~Statement()
{
    release();
    m_database->m_statements.removeOne(this);
}

// Returns to the unprepared state, also when nothing was prepared. The status of the drop is
// ignored, so neither the destructor nor the catch block in prepare() meets an FbError from here.
// The SQL text in m_sql is left alone.
void Statement::release()
{
    if (m_handle) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &m_handle, DSQL_drop);
        m_handle = 0;
    }
    m_cursorOpen = false;
    m_singletonPending = false;
    m_onRow = false;
    m_type = StatementType::Unknown;
    m_params.clear();
    m_columns.clear();
    m_columnByName.clear();
    m_paramNames.clear();
    m_paramNameAt.clear();
    m_inArea.reset();
    m_outArea.reset();
}

void Statement::requirePrepared() const
{
    if (!isPrepared())
        throw FbError(QStringLiteral("statement not prepared"));
}

void Statement::prepare(const QString &sql)
{
    release();
    // Both checks come before the allocation, so failing one leaves no handle behind.
    m_database->requireConnected();
    m_transaction->requireActive();
    m_sql = sql;
    const QString text = m_paramCheck ? translatePlaceholders(sql, m_paramNameAt) : sql;
    const QByteArray bytes = m_database->encode(text);

    ISC_STATUS_ARRAY status;
    isc_dsql_allocate_statement(status, m_database->handle(), &m_handle);
    checkStatus(status);
    try {
        // Room for 20 entries is a first guess. A query with 35 columns sets sqld to 35 and gets a
        // new area of that size, which a describe call must then fill. The parameter area below
        // follows the same pattern.
        m_outArea = newSqlda(20);
        isc_dsql_prepare(status, m_transaction->handle(), &m_handle, 0, bytes.constData(),
                         ushort(m_database->sqlDialect()), sqlda(m_outArea));
        checkStatus(status);
        if (sqlda(m_outArea)->sqld > sqlda(m_outArea)->sqln) {
            m_outArea = newSqlda(sqlda(m_outArea)->sqld);
            isc_dsql_describe(status, &m_handle, 1, sqlda(m_outArea));
            checkStatus(status);
        }
        m_inArea = newSqlda(20);
        isc_dsql_describe_bind(status, &m_handle, 1, sqlda(m_inArea));
        checkStatus(status);
        if (sqlda(m_inArea)->sqld > sqlda(m_inArea)->sqln) {
            m_inArea = newSqlda(sqlda(m_inArea)->sqld);
            isc_dsql_describe_bind(status, &m_handle, 1, sqlda(m_inArea));
            checkStatus(status);
        }

        const char item = isc_info_sql_stmt_type;
        char info[16];
        isc_dsql_sql_info(status, &m_handle, 1, &item, sizeof info, info);
        checkStatus(status);
        if (info[0] == isc_info_sql_stmt_type) {
            // The answer is the item byte, a two-byte length and then the type code in that many
            // bytes.
            const short length = short(isc_vax_integer(info + 1, 2));
            m_type = mapType(int(isc_vax_integer(info + 3, length)));
        }

        XSQLDA *in = sqlda(m_inArea);
        // Names and parameters are matched by position alone, so with differing counts a value
        // could reach the wrong parameter.
        if (m_paramCheck && size_t(in->sqld) != m_paramNameAt.size())
            throw FbError(QStringLiteral("parameters of the statement could not be matched to its placeholders"));
        m_params.resize(size_t(in->sqld));
        for (int i = 0; i < in->sqld; ++i) {
            const XSQLVAR &var = in->sqlvar[i];
            Param &p = m_params[size_t(i)];
            // The lowest bit of sqltype only tells whether NULL is allowed; without it the type
            // compares directly with the SQL_ constants.
            p.type = short(var.sqltype & ~1);
            p.subType = var.sqlsubtype;
            p.scale = var.sqlscale;
            p.length = var.sqllen;
        }
        for (const QString &name : m_paramNameAt)
            if (!name.isEmpty() && !m_paramNames.contains(name))
                m_paramNames << name;
        describeColumns();
    } catch (...) {
        // A failure at any step drops the handle and the partly filled areas, so no half-prepared
        // statement remains, while m_sql still holds the text that failed.
        const QString keep = m_sql;
        release();
        m_sql = keep;
        throw;
    }
}

void Statement::describeColumns()
{
    XSQLDA *out = sqlda(m_outArea);
    m_columns.resize(size_t(out->sqld));
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        Column &c = m_columns[size_t(i)];
        c.name = QString::fromUtf8(var.aliasname, var.aliasname_length);
        const int base = var.sqltype & ~1;
        // A VARCHAR value is preceded by its two-byte length, so 30 bytes of text need a buffer of
        // 32. The minimum of 1 gives a column of length zero real memory to point at.
        c.data.assign(size_t(base == SQL_VARYING ? var.sqllen + 2 : qMax<int>(var.sqllen, 1)), 0);
        // Setting the NULL bit lets the server report NULL through sqlind, whatever nullability it
        // described for the column.
        var.sqltype = short(base | 1);
        var.sqldata = c.data.data();
        var.sqlind = &c.ind;
        const QString key = c.name.toUpper();
        // When a join returns the same name twice, the first column is the one found by name; the
        // later one is reached by index.
        if (!m_columnByName.contains(key))
            m_columnByName.insert(key, i);
    }
}

int Statement::paramCount() const
{
    return int(m_params.size());
}

// Only stores the value: conversion waits for execute(), so a text that is too long fails there
// and not here. Values stay bound over repeated executions until they are replaced or cleared.
void Statement::bind(int index, const QVariant &value)
{
    requirePrepared();
    if (index < 0 || index >= paramCount())
        throw FbError(QStringLiteral("parameter %1 out of range").arg(index));
    m_params[size_t(index)].value = value;
    m_params[size_t(index)].bound = true;
}

// Sets each position that carries the name, so for "A = :x or B = :x" one call fills both. Without
// placeholder translation no names are recorded, and parameters can be bound by index only.
void Statement::bind(const QString &name, const QVariant &value)
{
    requirePrepared();
    const QString key = name.toUpper();
    bool found = false;
    for (size_t i = 0; i < m_paramNameAt.size(); ++i) {
        if (m_paramNameAt[i] == key) {
            bind(int(i), value);
            found = true;
        }
    }
    if (!found)
        throw FbError(QStringLiteral("no parameter named %1").arg(name));
}

// The bound marks go too, so execute() refuses to run until each parameter is bound again. To send
// NULL, bind an empty QVariant instead.
void Statement::clearParams()
{
    for (Param &p : m_params) {
        p.value = QVariant();
        p.bound = false;
    }
}

// Fills the descriptor of one parameter just before execution. It is first reset to the server's
// description, because the previous run may have left the type of another value in it. Most
// branches then declare the type of the value itself and leave the conversion to the target type
// to the server.
void Statement::writeParam(int index)
{
    XSQLVAR &var = sqlda(m_inArea)->sqlvar[index];
    Param &p = m_params[size_t(index)];
    const QVariant &v = p.value;
    var.sqltype = short(p.type | 1);
    var.sqlsubtype = p.subType;
    var.sqlscale = p.scale;
    var.sqllen = p.length;

    if (v.isNull()) {
        // The -1 in ind is what marks the NULL; the zeroed buffer only gives sqldata valid memory
        // of sufficient size.
        p.data.assign(size_t(qMax<int>(p.length, 8)) + 2, 0);
        p.ind = -1;
    } else if (p.type == SQL_BLOB) {
        const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                                      : m_database->encode(v.toString());
        ISC_STATUS_ARRAY status;
        isc_blob_handle blob = 0;
        ISC_QUAD id{};
        isc_create_blob2(status, m_database->handle(), m_transaction->handle(), &blob, &id, 0, nullptr);
        checkStatus(status);
        // Segment lengths are passed as unsigned short, so the content goes out in pieces: 70000
        // bytes become 32768, 32768 and 4464. An empty value writes no segment and yields an empty
        // blob.
        for (qsizetype at = 0; at < bytes.size(); at += 32768) {
            const qsizetype chunk = qMin<qsizetype>(32768, bytes.size() - at);
            isc_put_segment(status, &blob, ushort(chunk), bytes.constData() + at);
            if (status[0] == 1 && status[1]) {
                // Cancelling discards the partial blob. It gets a status array of its own so that
                // the error of the failed write is still there for checkStatus().
                ISC_STATUS_ARRAY ignored;
                isc_cancel_blob(ignored, &blob);
                checkStatus(status);
            }
        }
        isc_close_blob(status, &blob);
        checkStatus(status);
        // The parameter carries only the id of the blob; the content has already been written
        // under this transaction.
        store(p.data, id);
        var.sqllen = sizeof(ISC_QUAD);
        p.ind = 0;
    } else {
        p.ind = 0;
        // Values are sent unscaled: 12 bound to a NUMERIC(9,2) has to mean 12.00, while the
        // described scale of -2 would make it 0.12.
        var.sqlscale = 0;
        switch (v.typeId()) {
        case QMetaType::Bool:
            if (p.type == SQL_BOOLEAN) {
                store(p.data, FB_BOOLEAN(v.toBool() ? FB_TRUE : FB_FALSE));
                var.sqllen = 1;
            } else {
                // A target that is not BOOLEAN receives the number 1 or 0, which suits flags kept
                // in integer columns.
                store(p.data, ISC_SHORT(v.toBool() ? 1 : 0));
                var.sqltype = SQL_SHORT | 1;
                var.sqllen = sizeof(ISC_SHORT);
            }
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // The integer types listed here all fit a signed 64-bit value, so one wire type serves
            // them. An unsigned 64-bit value is not listed and goes as decimal text through the
            // default branch.
            store(p.data, ISC_INT64(v.toLongLong()));
            var.sqltype = SQL_INT64 | 1;
            var.sqllen = sizeof(ISC_INT64);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            store(p.data, double(v.toDouble()));
            var.sqltype = SQL_DOUBLE | 1;
            var.sqllen = sizeof(double);
            break;
        case QMetaType::QDate:
            // 2000-01-01 has Julian day 2451545 and is sent as 51544; dates before the epoch give
            // negative numbers.
            store(p.data, ISC_DATE(v.toDate().toJulianDay() - iscDateEpoch));
            var.sqltype = SQL_TYPE_DATE | 1;
            var.sqllen = sizeof(ISC_DATE);
            break;
        case QMetaType::QTime:
            // One second past midnight is 1000 ms and becomes 10000 units.
            store(p.data, ISC_TIME(v.toTime().msecsSinceStartOfDay() * iscTimeUnitsPerMs));
            var.sqltype = SQL_TYPE_TIME | 1;
            var.sqllen = sizeof(ISC_TIME);
            break;
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = ISC_DATE(dt.date().toJulianDay() - iscDateEpoch);
            ts.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay() * iscTimeUnitsPerMs);
            store(p.data, ts);
            var.sqltype = SQL_TIMESTAMP | 1;
            var.sqllen = sizeof(ISC_TIMESTAMP);
            break;
        }
        default: {
            const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                                          : m_database->encode(v.toString());
            // The length is stored in a short, which ends at 32767, so a longer value has to be
            // refused before the cast below.
            if (bytes.size() > 32765)
                throw FbError(QStringLiteral("parameter %1 is too long").arg(index));
            p.data.assign(bytes.begin(), bytes.end());
            // Empty text is sent with length 0, but data() of an empty vector may be null; the
            // extra byte provides a valid pointer and is not counted in sqllen.
            if (p.data.empty())
                p.data.push_back(0);
            var.sqltype = SQL_TEXT | 1;
            var.sqllen = short(bytes.size());
            // Text keeps the parameter's own character set; other targets get
            // their value converted from plain text by the server.
            var.sqlsubtype = isTextType(p.type) ? p.subType : short(0);
            break;
        }
        }
    }
    // The address is taken last, because filling data may have moved its buffer.
    var.sqldata = p.data.data();
    var.sqlind = &p.ind;
}

// DSQL_close ends the cursor but keeps the statement prepared, unlike the DSQL_drop in release(),
// so it can be executed again with new values.
void Statement::close()
{
    if (m_cursorOpen && m_handle) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &m_handle, DSQL_close);
    }
    m_cursorOpen = false;
    m_singletonPending = false;
    m_onRow = false;
}

void Statement::execute()
{
    requirePrepared();
    m_transaction->requireActive();
    // A cursor left open by the previous run has to be closed before the statement can be executed
    // again; any row not yet read is given up.
    close();
    for (size_t i = 0; i < m_params.size(); ++i) {
        // An unbound parameter is an error rather than a silent NULL; the message uses its name,
        // or its index for a plain "?".
        if (!m_params[i].bound) {
            const QString name = m_paramNameAt.size() > i ? m_paramNameAt[i] : QString();
            throw FbError(QStringLiteral("parameter %1 not bound").arg(name.isEmpty() ? QString::number(i) : name));
        }
        writeParam(int(i));
    }
    XSQLDA *in = m_params.empty() ? nullptr : sqlda(m_inArea);
    ISC_STATUS_ARRAY status;
    if (m_type == StatementType::ExecProcedure && !m_columns.empty()) {
        // The single result row arrives with the execution itself, already in the column buffers,
        // so there is nothing to fetch and no cursor; next() hands it out once.
        isc_dsql_execute2(status, m_transaction->handle(), &m_handle, 1, in, sqlda(m_outArea));
        checkStatus(status);
        m_singletonPending = true;
    } else {
        isc_dsql_execute(status, m_transaction->handle(), &m_handle, 1, in);
        checkStatus(status);
        m_cursorOpen = m_type == StatementType::Select || m_type == StatementType::SelectForUpdate;
    }
}

bool Statement::next()
{
    // Cleared first, so that after a failed or finished fetch there is no current row and isNull()
    // and value() throw instead of reading old buffers.
    m_onRow = false;
    if (m_singletonPending) {
        m_singletonPending = false;
        m_onRow = true;
        return true;
    }
    if (!m_cursorOpen)
        return false;
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &m_handle, 1, sqlda(m_outArea));
    // 100 is the fetch code for "no more rows", not an error. Closing here makes further calls
    // return false without asking the server.
    if (rc == 100) {
        close();
        return false;
    }
    checkStatus(status);
    m_onRow = true;
    return true;
}

int Statement::rowsAffected()
{
    requirePrepared();
    const char item = isc_info_sql_records;
    char buffer[64];
    ISC_STATUS_ARRAY status;
    isc_dsql_sql_info(status, &m_handle, 1, &item, sizeof buffer, buffer);
    checkStatus(status);
    if (buffer[0] != isc_info_sql_records)
        return 0;
    qint64 inserted = 0, updated = 0, deleted = 0;
    // Skips the outer item byte and its two length bytes. Inside, each count is again an item
    // byte, a two-byte length and the number; counts of other kinds, such as selected rows, are
    // passed over.
    const char *p = buffer + 3;
    const char *end = buffer + sizeof buffer;
    while (p + 3 <= end && *p != isc_info_end) {
        const char code = *p;
        const short length = short(isc_vax_integer(p + 1, 2));
        const qint64 count = isc_vax_integer(p + 3, length);
        if (code == isc_info_req_insert_count)
            inserted = count;
        else if (code == isc_info_req_update_count)
            updated = count;
        else if (code == isc_info_req_delete_count)
            deleted = count;
        p += 3 + length;
    }
    // With 2 rows inserted and 3 updated, an Update reports 3, while a type without a case of its
    // own reports the sum, 5.
    switch (m_type) {
    case StatementType::Insert: return int(inserted);
    case StatementType::Update: return int(updated);
    case StatementType::Delete: return int(deleted);
    default: return int(inserted + updated + deleted);
    }
}

int Statement::columnCount() const
{
    return int(m_columns.size());
}

QString Statement::columnName(int index) const
{
    return index >= 0 && index < columnCount() ? m_columns[size_t(index)].name : QString();
}

// Gives -1 for an unknown name, which suits a test for an optional column; requireColumn() throws
// instead.
int Statement::columnIndex(const QString &name) const
{
    return m_columnByName.value(name.toUpper(), -1);
}

int Statement::requireColumn(const QString &name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        throw FbError(QStringLiteral("no column named %1").arg(name));
    return index;
}

// Both checks also protect value(), which calls this before it touches a buffer.
bool Statement::isNull(int index) const
{
    if (!m_onRow)
        throw FbError(QStringLiteral("no current row"));
    if (index < 0 || index >= columnCount())
        throw FbError(QStringLiteral("column %1 out of range").arg(index));
    return m_columns[size_t(index)].ind == -1;
}

bool Statement::isNull(const QString &name) const
{
    return isNull(requireColumn(name));
}

QByteArray Statement::readBlob(const ISC_QUAD &id) const
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    // The library takes a pointer to a non-const id, hence the copy.
    ISC_QUAD quad = id;
    isc_open_blob2(status, m_database->handle(), m_transaction->handle(), &blob, &quad, 0, nullptr);
    checkStatus(status);
    QByteArray bytes;
    char buffer[32768];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof buffer, buffer);
        // isc_segment means the segment was larger than the buffer and the next call continues it,
        // so both codes add what was read. Segment borders leave no trace in the result.
        if (rc == 0 || rc == isc_segment) {
            bytes.append(buffer, got);
            continue;
        }
        if (rc == isc_segstr_eof)
            break;
        // The blob is closed with a separate status array, which keeps the read error for the
        // throw that follows.
        ISC_STATUS_ARRAY ignored;
        isc_close_blob(ignored, &blob);
        checkStatus(status);
    }
    isc_close_blob(status, &blob);
    checkStatus(status);
    return bytes;
}

QVariant Statement::value(int index) const
{
    if (isNull(index))
        return QVariant();
    const XSQLVAR &var = sqlda(m_outArea)->sqlvar[index];
    const char *data = m_columns[size_t(index)].data.data();
    switch (var.sqltype & ~1) {
    case SQL_TEXT: {
        const QByteArray bytes(data, var.sqllen);
        // For CHAR and VARCHAR, subtype 1 means raw bytes, which are returned undecoded and with
        // their full length. For a blob the same number means text, so the test further down is
        // the other way round.
        if (var.sqlsubtype == 1)
            return bytes;
        return trimCharPadding(m_database->decode(bytes), var.sqllen, var.sqlsubtype & 0xff);
    }
    case SQL_VARYING: {
        // The first two bytes hold the actual length, which is why the text starts at data + 2 and
        // needs no trimming.
        const QByteArray bytes(data + 2, readAs<ISC_SHORT>(data));
        return var.sqlsubtype == 1 ? QVariant(bytes) : QVariant(m_database->decode(bytes));
    }
    case SQL_SHORT: {
        const qint64 raw = readAs<ISC_SHORT>(data);
        return scaled(raw, var.sqlscale, int(raw));
    }
    case SQL_LONG: {
        const qint64 raw = readAs<ISC_LONG>(data);
        return scaled(raw, var.sqlscale, int(raw));
    }
    case SQL_INT64: {
        const qint64 raw = readAs<ISC_INT64>(data);
        return scaled(raw, var.sqlscale, qlonglong(raw));
    }
    case SQL_FLOAT: return double(readAs<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return readAs<double>(data);
    case SQL_TYPE_DATE: return QDate::fromJulianDay(readAs<ISC_DATE>(data) + iscDateEpoch);
    // The division drops what is finer than a millisecond: 12345 units become 1234 ms.
    case SQL_TYPE_TIME: return QTime::fromMSecsSinceStartOfDay(int(readAs<ISC_TIME>(data) / iscTimeUnitsPerMs));
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = readAs<ISC_TIMESTAMP>(data);
        return QDateTime(QDate::fromJulianDay(ts.timestamp_date + iscDateEpoch),
                         QTime::fromMSecsSinceStartOfDay(int(ts.timestamp_time / iscTimeUnitsPerMs)));
    }
    case SQL_BOOLEAN: return bool(readAs<FB_BOOLEAN>(data));
    case SQL_BLOB: {
        const QByteArray bytes = readBlob(readAs<ISC_QUAD>(data));
        // Blob content is read from the server at each call, so a caller that needs it twice does
        // better to keep the result.
        return var.sqlsubtype == 1 ? QVariant(m_database->decode(bytes)) : QVariant(bytes);
    }
    case SQL_NULL: return QVariant();
    default:
        throw FbError(QStringLiteral("column %1 has a type this tool does not read").arg(columnName(index)));
    }
}

QVariant Statement::value(const QString &name) const
{
    return value(requireColumn(name));
}

// Raw bytes, from a binary blob for example, are decoded in the attachment's character set like
// other text. NULL gives an empty string, so isNull() is needed to tell it from empty text.
QString Statement::text(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QByteArray)
        return m_database->decode(v.toByteArray());
    return v.toString();
}

// NULL and text that is not a number both give 0, the same as a stored 0.
qint64 Statement::integer(const QString &name) const
{
    return value(name).toLongLong();
}

} // namespace skem::fb
