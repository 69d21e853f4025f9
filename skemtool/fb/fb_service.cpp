/*
 * Runs server actions over a service attachment, one at a time. attach() opens the handle, a start
 * method packs its arguments into a byte request for start(), and nextLine() is then called until
 * it gives nullopt. m_running links the two halves: start() sets it once the request has been
 * accepted, and the end of the output, an error or detach() clears it.
 */
#include "fb_service.h"

namespace skem::fb {

namespace {

// The length takes a single byte here, hence the limit of 255 bytes rather than characters.
void addAttachString(QByteArray &spb, char item, const QByteArray &value)
{
    if (value.size() > 255)
        throw FbError(QStringLiteral("service parameter too long"));
    spb.append(item);
    spb.append(char(value.size()));
    spb.append(value);
}

void addString(QByteArray &request, char item, const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    if (bytes.size() > 65535)
        throw FbError(QStringLiteral("service parameter too long"));
    // The length follows the item in two bytes, low byte first: 300 bytes of text give 0x2c, 0x01.
    request.append(item);
    request.append(char(bytes.size() & 0xff));
    request.append(char((bytes.size() >> 8) & 0xff));
    request.append(bytes);
}

void addInteger(QByteArray &request, char item, quint32 value)
{
    // Four bytes follow the item, lowest first: 0x102 is sent as 02 01 00 00, whatever the byte
    // order of this machine.
    request.append(item);
    for (int shift = 0; shift < 32; shift += 8)
        request.append(char((value >> shift) & 0xff));
}

} // namespace

Service::~Service()
{
    // detach() can throw, and an exception that leaves a destructor would end the program.
    try {
        detach();
    } catch (const FbError &) {
    }
}

void Service::attach(const QString &server, const QString &userName, const QString &password)
{
    // An earlier attachment is ended first; otherwise its handle would be overwritten and could no
    // longer be detached.
    detach();
    const QByteArray name = (server.isEmpty() ? QStringLiteral("service_mgr")
                                              : server + QStringLiteral(":service_mgr")).toUtf8();
    QByteArray spb;
    spb.append(char(isc_spb_version));
    spb.append(char(isc_spb_current_version));
    if (!userName.isEmpty())
        addAttachString(spb, isc_spb_user_name, userName.toUtf8());
    if (!password.isEmpty())
        addAttachString(spb, isc_spb_password, password.toUtf8());
    ISC_STATUS_ARRAY status;
    isc_service_attach(status, ushort(name.size()), name.constData(), &m_handle, ushort(spb.size()),
                       spb.constData());
    if (status[0] == 1 && status[1]) {
        // Zeroed before the throw, so isAttached() is false after a refused login.
        m_handle = 0;
        checkStatus(status);
    }
}

void Service::detach()
{
    m_running = false;
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY status;
    isc_service_detach(status, &m_handle);
    // Cleared before the check: even when the detach reports an error, the object counts as
    // detached and a second call does nothing.
    m_handle = 0;
    checkStatus(status);
}

ServerVersion Service::serverVersion()
{
    if (!isAttached())
        throw FbError(QStringLiteral("service not attached"));
    const char items[] = {isc_info_svc_server_version, isc_info_svc_implementation};
    char buffer[1024];
    ISC_STATUS_ARRAY status;
    isc_service_query(status, &m_handle, nullptr, 0, nullptr, short(sizeof items), items,
                      short(sizeof buffer), buffer);
    checkStatus(status);
    ServerVersion result;
    const char *p = buffer;
    const char *end = buffer + sizeof buffer;
    // Each entry is an item byte, a two-byte length and the text. The size tests keep both header
    // and text inside the buffer, and a truncation mark ends the loop with what has been read so
    // far.
    while (p + 3 <= end && *p != isc_info_end && *p != isc_info_truncated) {
        const char item = *p;
        const int length = int(isc_vax_integer(p + 1, 2));
        if (p + 3 + length > end)
            break;
        const QString text = QString::fromUtf8(p + 3, length);
        if (item == isc_info_svc_server_version)
            result.version = text;
        else if (item == isc_info_svc_implementation)
            result.implementation = text;
        else
            break;
        p += 3 + length;
    }
    return result;
}

void Service::start(const QByteArray &request)
{
    if (!isAttached())
        throw FbError(QStringLiteral("service not attached"));
    ISC_STATUS_ARRAY status;
    isc_service_start(status, &m_handle, nullptr, ushort(request.size()), request.constData());
    checkStatus(status);
    m_running = true;
}

void Service::startBackup(const QString &database, const QString &backupFile,
                          BackupOptions options, bool verbose)
{
    // The action code opens the request; its arguments follow it.
    QByteArray request(1, char(isc_action_svc_backup));
    addString(request, isc_spb_dbname, database);
    addString(request, isc_spb_bkp_file, backupFile);
    if (verbose)
        request.append(char(isc_spb_verbose));
    addInteger(request, isc_spb_options, quint32(options.toInt()));
    start(request);
}

void Service::startRestore(const QString &backupFile, const QString &database,
                           RestoreOptions options, bool verbose)
{
    QByteArray request(1, char(isc_action_svc_restore));
    addString(request, isc_spb_bkp_file, backupFile);
    addString(request, isc_spb_dbname, database);
    if (verbose)
        request.append(char(isc_spb_verbose));
    addInteger(request, isc_spb_options, quint32(options.toInt()));
    start(request);
}

void Service::startValidation(const QString &database, ValidateOptions options)
{
    QByteArray request(1, char(isc_action_svc_repair));
    addString(request, isc_spb_dbname, database);
    addInteger(request, isc_spb_options, quint32(options.toInt()));
    start(request);
}

std::optional<QString> Service::nextLine()
{
    if (!m_running)
        return std::nullopt;
    const char item = isc_info_svc_line;
    char buffer[16384];
    ISC_STATUS_ARRAY status;
    isc_service_query(status, &m_handle, nullptr, 0, nullptr, 1, &item, short(sizeof buffer), buffer);
    if (status[0] == 1 && status[1]) {
        // Cleared before the throw, so the error is reported once and a further call gives
        // nullopt.
        m_running = false;
        checkStatus(status);
    }
    if (buffer[0] != isc_info_svc_line) {
        m_running = false;
        throw FbError(QStringLiteral("unexpected answer of the service manager"));
    }
    const int length = int(isc_vax_integer(buffer + 1, 2));
    // A line of length zero marks the end of the output.
    if (length == 0) {
        m_running = false;
        return std::nullopt;
    }
    // The three header bytes leave room for at most 16381 bytes of text.
    return QString::fromUtf8(buffer + 3, qMin(length, int(sizeof buffer) - 3));
}

} // namespace skem::fb
