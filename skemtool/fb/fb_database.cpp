/*
 * Wraps the Firebird client API's attachments and transactions. Database::connect picks the text
 * codec, attaches and asks for the dialect; decode and encode then rely on that codec.
 * Transactions enter themselves in the database's list, and disconnect goes through that list and
 * the statements' one before it detaches. A Transaction keeps a pointer to its Database and uses
 * it in its destructor, so the Database must outlive it.
 */
#include "fb_database.h"

#include "fb_charset.h"
#include "fb_statement.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>

namespace skem::fb {

namespace {

void addDpbString(QByteArray &dpb, char item, const QByteArray &value)
{
    // The length is stored in a single byte, so 255 is the longest value the format can carry.
    if (value.size() > 255)
        throw FbError(QStringLiteral("connection parameter too long"));
    dpb.append(item);
    dpb.append(char(value.size()));
    dpb.append(value);
}

int infoInteger(const char *p, int length)
{
    // Info replies hold integers low byte first whatever the platform: the bytes 00 20 with length
    // 2 read as 8192.
    return int(isc_vax_integer(p, short(length)));
}

} // namespace

Database::~Database()
{
    // An exception leaving a destructor would end the program, so a failed detach is dropped here;
    // call disconnect directly to see the error.
    try {
        disconnect();
    } catch (const FbError &) {
    }
}

void Database::connect()
{
    // Connecting twice is harmless, but changed parameters take effect only after a disconnect.
    if (isConnected())
        return;
    const QString charset = m_params.lcCtype.trimmed().toUpper();
    m_utf8 = isUtf8Charset(charset);
    m_codec = m_utf8 ? QByteArray() : codecName(charset);

    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    if (!m_params.userName.isEmpty())
        addDpbString(dpb, isc_dpb_user_name, m_params.userName.toUtf8());
    if (!m_params.password.isEmpty())
        addDpbString(dpb, isc_dpb_password, m_params.password.toUtf8());
    if (!charset.isEmpty())
        addDpbString(dpb, isc_dpb_lc_ctype, charset.toLatin1());

    const QByteArray path = m_name.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, short(path.size()), path.constData(), &m_handle,
                        short(dpb.size()), dpb.constData());
    // An error is a status vector that starts with 1 and has a nonzero code after it. The handle
    // is cleared before checkStatus can throw, so a failed attach leaves no stale one.
    if (status[0] == 1 && status[1]) {
        m_handle = 0;
        checkStatus(status);
    }
    m_dialect = info().sqlDialect;
}

void Database::disconnect()
{
    if (!isConnected())
        return;
    // The order matters: statements are released first, then active transactions are rolled back,
    // because Firebird refuses to detach while transactions are open. Uncommitted work is lost.
    for (Statement *statement : std::as_const(m_statements))
        statement->release();
    for (Transaction *transaction : std::as_const(m_transactions)) {
        if (transaction->isActive()) {
            ISC_STATUS_ARRAY status;
            isc_rollback_transaction(status, &transaction->m_handle);
            // Cleared whatever the rollback's status, so the Transaction's own destructor does not
            // roll back again on a closed connection.
            transaction->m_handle = 0;
        }
    }
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &m_handle);
    // The state is reset before the status is checked, so the object counts as detached even when
    // an error is reported.
    m_handle = 0;
    m_dialect = 1;
    checkStatus(status);
}

void Database::requireConnected() const
{
    if (!isConnected())
        throw FbError(QStringLiteral("database not connected"));
}

DatabaseInfo Database::info()
{
    requireConnected();
    const char items[] = {isc_info_ods_version,     isc_info_ods_minor_version,
                          isc_info_page_size,       isc_info_forced_writes,
                          isc_info_sweep_interval,  isc_info_db_sql_dialect,
                          isc_info_firebird_version, isc_info_version,
                          isc_info_end};
    char buffer[1024];
    ISC_STATUS_ARRAY status;
    isc_database_info(status, &m_handle, short(sizeof items), items, short(sizeof buffer), buffer);
    checkStatus(status);

    DatabaseInfo result;
    QString iscVersion;
    const char *p = buffer;
    const char *end = buffer + sizeof buffer;
    // Each entry is an item byte, a two-byte length and the value, so a four-byte page size moves
    // p on by 7. The loop needs those three header bytes in the buffer and stops at the end mark.
    while (p + 3 <= end && *p != isc_info_end) {
        const char item = *p;
        if (item == isc_info_truncated)
            break;
        const int length = infoInteger(p + 1, 2);
        const char *value = p + 3;
        // A value reaching past the buffer ends the parse; items read so far are kept and the rest
        // stay at their defaults.
        if (value + length > end)
            break;
        switch (item) {
        case isc_info_ods_version: result.odsMajor = infoInteger(value, length); break;
        case isc_info_ods_minor_version: result.odsMinor = infoInteger(value, length); break;
        case isc_info_page_size: result.pageSize = infoInteger(value, length); break;
        case isc_info_forced_writes: result.forcedWrites = infoInteger(value, length) != 0; break;
        case isc_info_sweep_interval: result.sweepInterval = infoInteger(value, length); break;
        case isc_info_db_sql_dialect: result.sqlDialect = infoInteger(value, length); break;
        case isc_info_firebird_version:
        case isc_info_version:
            // A count, then length-prefixed strings; the first names the server.
            if (length >= 2) {
                // value[0] is the count and value[1] the first string's length, capped by what the
                // entry holds: a stated 20 in an entry of 10 bytes reads 8.
                const int textLength = qMin(int(uchar(value[1])), length - 2);
                (item == isc_info_version ? iscVersion : result.serverVersion) =
                    QString::fromUtf8(value + 2, textLength);
            }
            break;
        default: break;
        }
        p = value + length;
    }
    // The Firebird version string wins whichever order the replies came in; the other one is used
    // only when it is empty.
    if (result.serverVersion.isEmpty())
        result.serverVersion = iscVersion;
    // Databases older than dialects answer nothing and are dialect 1.
    if (result.sqlDialect == 0)
        result.sqlDialect = 1;
    return result;
}

QString Database::decode(const QByteArray &bytes) const
{
    // Never fails: bytes that are not valid UTF-8 are read as Latin-1, so a lone E9 becomes "é".
    // With a named codec errors are not checked, unlike in decodeStrict.
    if (m_utf8) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return text;
    } else if (!m_codec.isEmpty()) {
        QStringDecoder decoder(m_codec.constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromLatin1(bytes);
}

QByteArray Database::encode(const QString &text) const
{
    if (m_utf8)
        return text.toUtf8();
    // Same choice as in decode: Latin-1 when the set has no codec name or Qt has no such codec.
    if (!m_codec.isEmpty()) {
        QStringEncoder encoder(m_codec.constData(), QStringEncoder::Flag::Stateless);
        if (encoder.isValid())
            return encoder.encode(text);
    }
    return text.toLatin1();
}

Transaction::Transaction(Database &database)
    : m_database(&database)
{
    m_database->m_transactions.append(this);
}

Transaction::~Transaction()
{
    // A transaction still active at the end of its scope is rolled back, so work counts only after
    // an explicit commit. The status is ignored, as a destructor must not throw.
    if (isActive()) {
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &m_handle);
    }
    m_database->m_transactions.removeOne(this);
}

void Transaction::start()
{
    if (isActive())
        throw FbError(QStringLiteral("transaction already active"));
    m_database->requireConnected();
    // Concurrency gives a snapshot: the transaction does not see what others commit after its
    // start. With nowait a lock conflict is an error at once instead of a wait.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_nowait,
                               isc_tpb_write};
    ISC_STATUS_ARRAY status;
    isc_start_transaction(status, &m_handle, 1, m_database->handle(), short(sizeof tpb), tpb);
    if (status[0] == 1 && status[1]) {
        m_handle = 0;
        checkStatus(status);
    }
}

void Transaction::requireActive() const
{
    if (!isActive())
        throw FbError(QStringLiteral("transaction not active"));
}

void Transaction::commit()
{
    requireActive();
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &m_handle);
    // Checked before the handle is cleared, so after a failed commit the transaction is still
    // active and can be rolled back.
    checkStatus(status);
    m_handle = 0;
}

void Transaction::commitRetaining()
{
    requireActive();
    ISC_STATUS_ARRAY status;
    // The handle stays valid, so work goes on in the same transaction without another start.
    isc_commit_retaining(status, &m_handle);
    checkStatus(status);
}

void Transaction::rollback()
{
    requireActive();
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &m_handle);
    checkStatus(status);
    m_handle = 0;
}

void Transaction::rollbackRetaining()
{
    requireActive();
    ISC_STATUS_ARRAY status;
    // Undoes the work since the start or the last retaining call but keeps the transaction open,
    // unlike rollback.
    isc_rollback_retaining(status, &m_handle);
    checkStatus(status);
}

} // namespace skem::fb
