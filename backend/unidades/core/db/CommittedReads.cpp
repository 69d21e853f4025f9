/*
 * Runs look-ups through the Firebird client library, beside the Qt driver but on the attachment
 * that driver opened. The constructor starts the read-only transaction, rows() runs texts in it
 * and the destructor ends it. A run takes a prepared statement from the thread's cache, describes
 * and binds the parameters, fetches each row into the statement's column buffers and turns those
 * into QVariants. On an error the statement is dropped from the cache, and rows() tries once more
 * if it had been kept from an earlier call. Where there is no Firebird attachment, rows() goes
 * through qv::run instead.
 */
#include "core/db/CommittedReads.h"

#include "core/db/Query.h"
#include "core/db/SqlScript.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <cmath>
#include <cstring>
#include <map>
#include <ibase.h>
#include <memory>

namespace qv {

namespace {

// The status vector the client library fills on each call. An error shows as 1 in the first slot
// and a positive code in the second; warnings do not count as failure. raise() joins the messages
// of the whole vector, as fb_interpret moves the pointer on until nothing is left.
struct Status {
    ISC_STATUS_ARRAY v{};
    bool failed() const { return v[0] == 1 && v[1] > 0; }
    [[noreturn]] void raise(const char *what) const
    {
        std::string text = what;
        const ISC_STATUS *p = v;
        char buf[512];
        while (fb_interpret(buf, sizeof buf, &p) > 0)
            text += std::string(": ") + buf;
        throw DbError(text);
    }
    void check(const char *what) const
    {
        if (failed())
            raise(what);
    }
};

// An XSQLDA with room for n columns and the buffers its variables point at.
struct Descriptor {
    // XSQLDA is declared with a single variable at its end, so the room for n of them comes from a
    // raw, zeroed block of computed size. The data and nulls members must live as long as the
    // descriptor is in use, since its variables hold plain pointers into them.
    std::unique_ptr<char[]> area;
    std::vector<std::unique_ptr<char[]>> data;
    std::vector<short> nulls;
    XSQLDA *da() const { return reinterpret_cast<XSQLDA *>(area.get()); }
    explicit Descriptor(int n)
    {
        // At least one variable is reserved, so a look-up without parameters still has a valid
        // descriptor to describe into.
        const size_t bytes = XSQLDA_LENGTH(std::max(n, 1));
        area = std::make_unique<char[]>(bytes);
        std::memset(area.get(), 0, bytes);
        da()->version = SQLDA_VERSION1;
        da()->sqln = short(std::max(n, 1));
    }
};

// Day 0 of the ISC_DATE count: 18 November 1858 is day 1, and earlier dates are negative.
const QDate &baseDate()
{
    static const QDate d(1858, 11, 17);
    return d;
}

ISC_DATE toIscDate(const QDate &d) { return ISC_DATE(baseDate().daysTo(d)); }
// ISC_TIME counts ten-thousandths of a second: one second past midnight is 1000 ms, stored as
// 10000. The way back divides by 10 and so drops anything finer than a millisecond.
ISC_TIME toIscTime(const QTime &t) { return ISC_TIME(t.msecsSinceStartOfDay() * 10); }
QDate fromIscDate(ISC_DATE d) { return baseDate().addDays(d); }
QTime fromIscTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(int(t / 10)); }

// The scale is zero or the negative count of decimals: 12.34 at scale -2 becomes 12.34 * 100 =
// 1234. Rounding, not truncating, keeps a double that lands just under 1234 from becoming 1233.
qint64 scaled(const QVariant &v, short scale)
{
    if (scale == 0)
        return v.toLongLong();
    return qint64(std::llround(v.toDouble() * std::pow(10.0, -scale)));
}

// Undoes scaled(): 1234 at scale -2 gives 12.34 as a double. Only unscaled numbers keep a whole
// type, the one the caller names.
QVariant unscaled(qint64 raw, short scale, QMetaType::Type whole)
{
    if (scale == 0)
        return whole == QMetaType::LongLong ? QVariant(qlonglong(raw)) : QVariant(int(raw));
    return QVariant(double(raw) / std::pow(10.0, -scale));
}

// The lowest bit of sqltype only says that the column can be null, so it is masked off before
// comparing. A column with a scale is reported as Double, matching what unscaled() returns, so a
// null and a value of the same column share one type.
QMetaType::Type typeOf(const XSQLVAR &v)
{
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING: return QMetaType::QString;
    case SQL_SHORT:
    case SQL_LONG: return v.sqlscale ? QMetaType::Double : QMetaType::Int;
    case SQL_INT64: return v.sqlscale ? QMetaType::Double : QMetaType::LongLong;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QMetaType::Double;
    case SQL_TIMESTAMP: return QMetaType::QDateTime;
    case SQL_TYPE_DATE: return QMetaType::QDate;
    case SQL_TYPE_TIME: return QMetaType::QTime;
    case SQL_BOOLEAN: return QMetaType::Bool;
    case SQL_BLOB: return QMetaType::QByteArray;
    default: return QMetaType::UnknownType;
    }
}

// Writes `value` into the parameter's buffer in the type the server described.
void bind(XSQLVAR &p, const QVariant &value, Descriptor &d, int i)
{
    const short type = short(p.sqltype & ~1);
    d.nulls[i] = value.isNull() ? -1 : 0;
    // The nullable bit is set on every parameter so that the server looks at the indicator,
    // whatever it described.
    p.sqltype = short(type | 1);
    p.sqlind = &d.nulls[i];
    if (value.isNull()) {
        // A null still gets a buffer of its own: at least 8 bytes, plus 2 for the length prefix of
        // a varying text.
        d.data[i] = std::make_unique<char[]>(std::max<int>(p.sqllen, 8) + 2);
        p.sqldata = d.data[i].get();
        return;
    }
    switch (type) {
    case SQL_NULL: // "? is null": the server takes any type
    case SQL_TEXT:
    case SQL_VARYING: {
        const QByteArray bytes =
            value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        d.data[i] = std::make_unique<char[]>(size_t(bytes.size()) + 1);
        std::memcpy(d.data[i].get(), bytes.constData(), size_t(bytes.size()));
        // Sent as fixed text of the exact byte length, which needs no length prefix; the server
        // converts it to the described type. Byte arrays go unchanged, other values as UTF-8 text.
        p.sqltype = SQL_TEXT | 1;
        p.sqllen = short(bytes.size());
        break;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // Whole and scaled numbers of any width travel as 64 bits. sqlscale stays as described, so
        // 5.25 for a two-decimal parameter is sent as 525 and read back by the server with the
        // same scale.
        d.data[i] = std::make_unique<char[]>(8);
        const qint64 raw = scaled(value, p.sqlscale);
        std::memcpy(d.data[i].get(), &raw, 8);
        p.sqltype = SQL_INT64 | 1;
        p.sqllen = 8;
        break;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        d.data[i] = std::make_unique<char[]>(8);
        const double x = value.toDouble();
        std::memcpy(d.data[i].get(), &x, 8);
        // Single precision parameters are widened too, so the type and length must be changed
        // along with the buffer.
        p.sqltype = SQL_DOUBLE | 1;
        p.sqllen = 8;
        break;
    }
    case SQL_TIMESTAMP: {
        d.data[i] = std::make_unique<char[]>(sizeof(ISC_TIMESTAMP));
        const QDateTime dt = value.toDateTime();
        const ISC_TIMESTAMP ts{toIscDate(dt.date()), toIscTime(dt.time())};
        std::memcpy(d.data[i].get(), &ts, sizeof ts);
        p.sqllen = short(sizeof ts);
        break;
    }
    case SQL_TYPE_DATE: {
        d.data[i] = std::make_unique<char[]>(sizeof(ISC_DATE));
        const ISC_DATE x = toIscDate(value.toDate());
        std::memcpy(d.data[i].get(), &x, sizeof x);
        p.sqllen = short(sizeof x);
        break;
    }
    case SQL_TYPE_TIME: {
        d.data[i] = std::make_unique<char[]>(sizeof(ISC_TIME));
        const ISC_TIME x = toIscTime(value.toTime());
        std::memcpy(d.data[i].get(), &x, sizeof x);
        p.sqllen = short(sizeof x);
        break;
    }
    case SQL_BOOLEAN: {
        d.data[i] = std::make_unique<char[]>(1);
        d.data[i][0] = value.toBool() ? 1 : 0;
        p.sqllen = 1;
        break;
    }
    // Blob parameters end up here as well: a look-up can read a blob but not compare against one.
    default:
        throw DbError("a parameter of a type the read-only look-up does not bind");
    }
    p.sqldata = d.data[i].get();
}

// Reads a blob segment by segment. A status of isc_segment means the segment was longer than the
// buffer: the part received is kept and the next call brings the rest. Any other non-zero status
// ends the loop, and isc_segstr_eof is the normal one.
QByteArray readBlob(isc_db_handle *attachment, isc_tr_handle *tr, ISC_QUAD id)
{
    Status st;
    isc_blob_handle blob = 0;
    isc_open_blob2(st.v, attachment, tr, &blob, &id, 0, nullptr);
    st.check("open blob");
    QByteArray out;
    char buf[8192];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS r = isc_get_segment(st.v, &blob, &got, sizeof buf, buf);
        if (r != 0 && st.v[1] != isc_segment)
            break;
        out.append(buf, got);
    }
    const bool failed = st.failed() && st.v[1] != isc_segstr_eof && st.v[1] != isc_segment;
    // Closing uses its own status, so the read error still in st is not overwritten before it is
    // raised.
    Status closing;
    isc_close_blob(closing.v, &blob);
    if (failed)
        st.raise("read blob");
    return out;
}

// Converts one column of the fetched row. The buffers are reused by the next fetch, so the result
// holds its own copy of the data. Numbers are copied out with memcpy because the buffers are plain
// bytes.
QVariant valueOf(const XSQLVAR &v, isc_db_handle *attachment, isc_tr_handle *tr)
{
    const QMetaType::Type t = typeOf(v);
    // The null test comes first, since the buffer holds no value for this row then; the null keeps
    // the column's type.
    if ((v.sqltype & 1) && *v.sqlind < 0)
        return QVariant(QMetaType(t));
    const char *p = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_TEXT: return QString::fromUtf8(p, v.sqllen);
    case SQL_VARYING: {
        // A varying text starts with a two-byte length, followed by that many bytes.
        short n = 0;
        std::memcpy(&n, p, sizeof n);
        return QString::fromUtf8(p + sizeof n, n);
    }
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, p, sizeof x);
        return unscaled(x, v.sqlscale, QMetaType::Int);
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, p, sizeof x);
        return unscaled(x, v.sqlscale, QMetaType::Int);
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, p, sizeof x);
        return unscaled(x, v.sqlscale, QMetaType::LongLong);
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, p, sizeof x);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP x;
        std::memcpy(&x, p, sizeof x);
        return QDateTime(fromIscDate(x.timestamp_date), fromIscTime(x.timestamp_time));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, p, sizeof x);
        return fromIscDate(x);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, p, sizeof x);
        return fromIscTime(x);
    }
    case SQL_BOOLEAN: return *p != 0;
    case SQL_BLOB: {
        // The row carries only the blob's id; the content is fetched with further calls in the
        // same transaction.
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        return readBlob(attachment, tr, id);
    }
    default: throw DbError("a column of a type the read-only look-up does not read");
    }
}

// Gives every result column its buffer and null indicator, once per prepared statement. The
// pointers stay good while the statement sits in the cache because the descriptor is held by
// pointer and does not move.
void allocateColumns(Descriptor &d)
{
    XSQLDA *da = d.da();
    d.data.resize(size_t(da->sqld));
    d.nulls.assign(size_t(da->sqld), 0);
    for (int i = 0; i < da->sqld; ++i) {
        XSQLVAR &v = da->sqlvar[i];
        // A varying column of 40 bytes needs 42, for its length prefix.
        const int bytes = (v.sqltype & ~1) == SQL_VARYING ? v.sqllen + 2 : std::max<int>(v.sqllen, 1);
        d.data[size_t(i)] = std::make_unique<char[]>(size_t(bytes));
        v.sqldata = d.data[size_t(i)].get();
        v.sqlind = &d.nulls[size_t(i)];
    }
}

// DSQL_close ends the open cursor and keeps the statement for another run; DSQL_drop releases it
// altogether. A failure here is ignored, as the callers are done with the cursor or the statement
// either way.
void freeStatement(isc_stmt_handle &h, unsigned short how)
{
    if (h) {
        Status st;
        isc_dsql_free_statement(st.v, &h, how);
    }
}

// A look-up prepared once on an attachment and run again in later read-only
// transactions: the texts are the program's own and few, and a prepare costs
// more than the run of a one-row look-up.
struct Prepared {
    isc_stmt_handle h = 0;
    std::unique_ptr<Descriptor> columns;
};

using PreparedKey = std::pair<unsigned int, QString>;

// Each connection belongs to one thread, and so do its statements.
std::map<PreparedKey, Prepared> &preparedStatements()
{
    thread_local std::map<PreparedKey, Prepared> cache;
    return cache;
}

// Drops one statement from the server and the cache. References to its entry are dead afterwards;
// a key that is not there is ignored, so calling it twice does no harm.
void forget(const PreparedKey &key)
{
    auto &cache = preparedStatements();
    const auto it = cache.find(key);
    if (it == cache.end())
        return;
    freeStatement(it->second.h, DSQL_drop);
    cache.erase(it);
}

// Returns the kept statement for this attachment and text, or prepares one. The text is part of
// the key, so values belong in parameters: a value written into the text would make a new entry
// each time. The reference lasts until forget() or the next emptying of the cache.
Prepared &prepared(isc_db_handle attachment, isc_tr_handle tr, const QString &sql)
{
    auto &cache = preparedStatements();
    const PreparedKey key{attachment, sql};
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    // At 256 entries the thread's whole cache is emptied, statements first, since erasing an entry
    // alone would not release its handle.
    if (cache.size() >= 256) {
        for (auto &[k, p] : cache)
            freeStatement(p.h, DSQL_drop);
        cache.clear();
    }
    Status st;
    Prepared p;
    isc_dsql_allocate_statement(st.v, &attachment, &p.h);
    st.check("allocate statement");
    p.columns = std::make_unique<Descriptor>(16);
    const QByteArray text = sql.toUtf8();
    isc_dsql_prepare(st.v, &tr, &p.h, 0, text.constData(), SQL_DIALECT_V6, p.columns->da());
    if (st.failed()) {
        freeStatement(p.h, DSQL_drop);
        st.raise("prepare");
    }
    // The first descriptor has room for 16 columns. A select of 20 reports sqld 20 against sqln
    // 16, so a larger descriptor is made and described again.
    if (p.columns->da()->sqld > p.columns->da()->sqln) {
        p.columns = std::make_unique<Descriptor>(p.columns->da()->sqld);
        isc_dsql_describe(st.v, &p.h, SQL_DIALECT_V6, p.columns->da());
        if (st.failed()) {
            freeStatement(p.h, DSQL_drop);
            st.raise("describe");
        }
    }
    allocateColumns(*p.columns);
    // Only a fully prepared statement enters the cache; the failures above drop the handle before
    // they throw.
    return cache.emplace(key, std::move(p)).first->second;
}

} // namespace

unsigned int firebirdAttachment(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QIBASE") || !db.isOpen())
        return 0;
    const QVariant handle = db.driver()->handle();
    // The handle arrives in a QVariant of the driver's own type, so its size is checked before its
    // bytes are copied out.
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        return 0;
    isc_db_handle attachment = 0;
    std::memcpy(&attachment, handle.constData(), sizeof attachment);
    return attachment;
}

CommittedReads::CommittedReads(const QSqlDatabase &db) : m_db(db), m_attachment(firebirdAttachment(db))
{
    if (!m_attachment)
        return;
    // Committed reads with rec_version take the latest committed version of a row, even while
    // another transaction has a newer uncommitted one, and nowait never waits for a lock.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    Status st;
    isc_db_handle attachment = m_attachment;
    isc_tr_handle tr = 0;
    isc_start_transaction(st.v, &tr, 1, &attachment, short(sizeof tpb), tpb);
    st.check("start read-only transaction");
    // Set only after the start succeeded. If check() throws, the object was never built and its
    // destructor does not run.
    m_transaction = tr;
    m_native = true;
}

CommittedReads::~CommittedReads()
{
    if (m_transaction) {
        Status st;
        isc_tr_handle tr = m_transaction;
        // Nothing was written: commit and rollback end it alike.
        isc_commit_transaction(st.v, &tr);
        if (st.failed())
            isc_rollback_transaction(st.v, &tr);
    }
}

std::vector<QVariantList> CommittedReads::rows(const QString &sql, const QVariantList &values)
{
    std::vector<QVariantList> out;
    if (!m_native) {
        QSqlQuery q = qv::run(m_db, sql, values);
        const int n = q.record().count();
        while (q.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << q.value(i);
            out.push_back(std::move(row));
        }
        return out;
    }
    const PreparedKey key{m_attachment, sql};
    // Asked before the run, because the run itself puts the statement in the cache.
    const bool kept = preparedStatements().count(key) > 0;
    try {
        return run(sql, values);
    } catch (const DbError &) {
        // A statement kept from before may have lost its attachment's state:
        // prepared afresh, the look-up either runs or fails for its own reason.
        if (!kept)
            throw;
        forget(key);
        // The second run collects its rows from the start, so nothing read before the failure is
        // returned twice. A second failure goes to the caller.
        return run(sql, values);
    }
}

std::vector<QVariantList> CommittedReads::run(const QString &sql, const QVariantList &values)
{
    std::vector<QVariantList> out;
    isc_db_handle attachment = m_attachment;
    isc_tr_handle tr = m_transaction;
    const PreparedKey key{m_attachment, sql};
    Prepared &stmt = prepared(attachment, tr, sql);
    Status st;
    // A failure drops the statement: the next run prepares it again.
    const auto fail = [&](const char *what) {
        const Status failure = st;
        // From here stmt refers to an erased entry; raise() leaves the function by throwing, so
        // nothing touches it again.
        forget(key);
        failure.raise(what);
    };

    Descriptor params(int(values.size()));
    isc_dsql_describe_bind(st.v, &stmt.h, SQL_DIALECT_V6, params.da());
    if (st.failed())
        fail("describe parameters");
    // sqld is the number of marks found in the text, reported even when it exceeds the room given,
    // so too few and too many values are both caught before binding.
    if (params.da()->sqld != values.size())
        throw DbError("the look-up's parameters and values do not match");
    params.data.resize(size_t(values.size()));
    params.nulls.assign(size_t(values.size()), 0);
    for (int i = 0; i < values.size(); ++i)
        bind(params.da()->sqlvar[i], values[i], params, i);

    isc_dsql_execute(st.v, &tr, &stmt.h, SQL_DIALECT_V6, values.isEmpty() ? nullptr : params.da());
    if (st.failed())
        fail("execute");
    XSQLDA *columns = stmt.columns->da();
    const int n = columns->sqld;
    // A statement without result columns has nothing to fetch.
    if (n == 0)
        return out;
    try {
        for (;;) {
            const ISC_STATUS r = isc_dsql_fetch(st.v, &stmt.h, SQL_DIALECT_V6, columns);
            // 100 is the fetch's code for the end of the cursor, not an error.
            if (r == 100)
                break;
            if (st.failed())
                fail("fetch");
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << valueOf(columns->sqlvar[i], &attachment, &tr);
            out.push_back(std::move(row));
        }
    } catch (...) {
        // An error while fetching or converting leaves the cursor open, so the statement is
        // dropped rather than kept. After fail() the entry is already gone and this call does
        // nothing.
        forget(key);
        throw;
    }
    // The cursor must be closed before the kept statement can be executed again.
    freeStatement(stmt.h, DSQL_close);
    return out;
}

} // namespace qv
