/*
 * Reads a terminal's settings from its embedded database and builds the SQL that changes them. The
 * read functions run their query at once and fill plain structs; the save and delete functions
 * only return a script with its bound values, so nothing is written until the caller runs it.
 * Device rows pass through HardwareRow::line to become the serial settings that SerialSettings
 * applies to a port. Only serverTemplate asks the main database.
 */
#include "core/settings/TerminalSettings.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/settings/RowReads.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qv::terminal {

QString trimReading(const QString &reading, int restar)
{
    // With "12.5kg" and restar 2, start is 6 - 2 = 4, so the two characters from index 3 go and
    // "12.g" is left. With restar 6, start is 0 and the reading comes back whole.
    const qsizetype start = reading.size() - restar; // counted from 1, as the reading's positions
    if (restar <= 0 || start < 1)
        return reading;
    QString s = reading;
    s.remove(start - 1, restar);
    return s;
}

bool readStation(const QSqlDatabase &local, int id, StationRow *r)
{
    QSqlQuery q(local);
    q.prepare(QStringLiteral("select * from config where id = ?"));
    q.addBindValue(id);
    // A failed query and a missing row both give false, and *r is then left untouched.
    if (!q.exec() || !q.next())
        return false;
    // Columns are fetched by name because the query selects *, so their order in the table does
    // not matter.
    auto s = [&](const char *c) { return text(q, QLatin1String(c)); };
    auto i = [&](const char *c) { return q.value(QLatin1String(c)).toInt(); };
    r->id = id;
    r->printerTickets = s("printer_tickets");
    r->printerReports = s("printer_non_tickets");
    r->printerMarbs = s("printer_marbs");
    r->previewTicket = i("preview_ticket");
    r->previewReport = i("preview_report");
    r->previewMarbs = i("preview_marbs");
    r->modoSoftware = i("bModoSoftware");
    r->virtualKey = i("B_VIRTUALKEY");
    r->notifPendientes = i("view_notif_pedientes");
    r->rutaKey = s("RUTA_KEY");
    r->rutaCer = s("RUTA_CER");
    r->rutaResponse = s("RUTA_RESPONSE");
    r->imgCroquis = s("img_croquis");
    r->server = i("b_server");
    r->respaldar = i("b_respaldar");
    r->modoGrid = i("bmodogrid");
    r->openWinService = i("b_openWinservice");
    return true;
}

SqlScript saveStationScript(const StationRow &r)
{
    // The values are bound by position and must follow the order of the question marks, with the
    // id last for the where clause. preview_report and preview_marbs are bound as text, unlike the
    // other switches; readStation turns them back into numbers with toInt.
    return {{QStringLiteral(
                 "update config set printer_tickets = ?, printer_non_tickets = ?, printer_marbs = ?, "
                 "preview_ticket = ?, preview_report = ?, preview_marbs = ?, bModoSoftware = ?, B_VIRTUALKEY = ?, "
                 "view_notif_pedientes = ?, RUTA_KEY = ?, RUTA_CER = ?, RUTA_RESPONSE = ?, img_croquis = ?, "
                 "b_server = ?, b_respaldar = ?, bmodogrid = ?, b_openWinservice = ? where id = ?"),
             {r.printerTickets, r.printerReports, r.printerMarbs, r.previewTicket, QString::number(r.previewReport),
              QString::number(r.previewMarbs), r.modoSoftware, r.virtualKey, r.notifPendientes, r.rutaKey, r.rutaCer,
              r.rutaResponse, r.imgCroquis, r.server, r.respaldar, r.modoGrid, r.openWinService, r.id}}};
}

serial::LineSettings HardwareRow::line() const
{
    // Every field of the defaults is overwritten, so a stored 0 or NULL counts as ordinal 0: for
    // the data bits that is five, not the default eight. The ordinals are copied as they are and
    // translated only when applyLineSettings runs.
    serial::LineSettings s;
    s.port = port;
    s.baudOrdinal = baud;
    s.dataBitsOrdinal = dataBits;
    s.parityOrdinal = parity;
    s.stopBitsOrdinal = stopBits;
    s.flow = flow;
    return s;
}

namespace {
// Reads by position, so the indexes must change together with the column list in hardwareColumns.
HardwareRow hardwareFrom(const QSqlQuery &q)
{
    HardwareRow r;
    r.tipo = q.value(0).toInt();
    r.use = q.value(1).toInt();
    r.port = dbText(q.value(2));
    r.baud = q.value(3).toInt();
    r.dataBits = q.value(4).toInt();
    r.parity = q.value(5).toInt();
    r.stopBits = q.value(6).toInt();
    r.flow = dbText(q.value(7));
    r.send = dbText(q.value(8));
    r.name = dbText(q.value(9));
    r.restar = q.value(10).toInt();
    return r;
}
// Ends without a space; each caller appends a clause that begins with one.
const char *hardwareColumns = "select n_tipo, b_use, str_port, n_velocidad, n_data_bits, n_parity, n_stop_bits, "
                              "str_ctrl_flujo, str_send, str_name, n_restarchar from config_hardware";
} // namespace

std::vector<HardwareRow> listHardware(const QSqlDatabase &local)
{
    return readRows(run(local, QLatin1String(hardwareColumns) + QStringLiteral(" order by n_tipo")), hardwareFrom);
}

bool readHardware(const QSqlDatabase &local, int tipo, HardwareRow *row)
{
    return readFirstRow(run(local, QLatin1String(hardwareColumns) + QStringLiteral(" where n_tipo = ?"), {tipo}),
                        hardwareFrom, row);
}

// Touches only the line settings, while saveCommandScript writes the request, the use switch and
// the trim count. Neither overwrites what the other saved. Being updates, they change nothing when
// the device has no row.
SqlScript savePortScript(int tipo, const serial::LineSettings &s)
{
    return {{QStringLiteral("update config_hardware set str_port = ?, n_velocidad = ?, n_data_bits = ?, n_parity = ?, "
                            "n_stop_bits = ?, str_ctrl_flujo = ? where n_tipo = ?"),
             {s.port, s.baudOrdinal, s.dataBitsOrdinal, s.parityOrdinal, s.stopBitsOrdinal, s.flow, tipo}}};
}

SqlScript saveCommandScript(int tipo, const QString &send, int use, int restar)
{
    return {{QStringLiteral("update config_hardware set str_send = ?, b_use = ?, n_restarchar = ? where n_tipo = ?"),
             {send, use, restar, tipo}}};
}

SqlScript saveUseScript(int tipo, int use)
{
    return {{QStringLiteral("update config_hardware set b_use = ? where n_tipo = ?"), {use, tipo}}};
}

DeviceRequest prepareDevice(const QSqlDatabase &local, int tipo)
{
    DeviceRequest d;
    HardwareRow row;
    // Only a use value of exactly 1 counts. Otherwise the default request goes back, whose empty
    // text tells the caller that there is nothing to ask.
    if (!readHardware(local, tipo, &row) || row.use != 1)
        return d;
    d.line = row.line();
    d.request = row.send;
    d.restar = row.restar;
    return d;
}

std::vector<OtherPrinter> listOtherPrinters(const QSqlDatabase &local)
{
    return readRows(run(local, QStringLiteral("select id, name_print, activate from config_otherprint order by id")),
                    [](const QSqlQuery &q) {
                        return OtherPrinter{q.value(0).toInt(), dbText(q.value(1)), q.value(2).toInt()};
                    });
}

SqlScript saveOtherPrinterScript(const OtherPrinter &p)
{
    // Id 0 marks a printer that is not stored yet. The insert leaves the id out of its columns, so
    // the caller must list the printers again to learn it.
    if (p.id == 0)
        return {{QStringLiteral("insert into config_otherprint (name_print, activate) values (?, ?)"), {p.name, p.active}}};
    return {{QStringLiteral("update config_otherprint set name_print = ?, activate = ? where id = ?"),
             {p.name, p.active, p.id}}};
}

SqlScript deleteOtherPrinterScript(int id)
{
    return {{QStringLiteral("delete from config_otherprint where id = ?"), {id}}};
}

const QStringList &formatKindNames()
{
    // The position in the list is the FormatKind value, 1 being "Formato Terminal", so both must
    // keep the same order. The list is built once, and the returned reference stays valid while
    // the program runs.
    static const QStringList names = {QStringLiteral("Formato General"), QStringLiteral("Formato Terminal"),
                                      QStringLiteral("Terminal Genérico")};
    return names;
}

namespace {
ReportCopy copyFrom(const QSqlQuery &q)
{
    ReportCopy r;
    r.rowId = q.value(0).toLongLong();
    // Kept as a QVariant because toInt would make a NULL number look like 0.
    r.idInternal = q.value(1);
    r.name = dbText(q.value(2));
    r.typePrint = q.value(3).toInt();
    r.head = dbText(q.value(4));
    r.foot = dbText(q.value(5));
    r.report = q.value(6).toByteArray();
    return r;
}
const char *copyColumns = "select rowid, id_internal, name, type_print, head_ticket, foot_ticket, report from tbl_report";
} // namespace

std::vector<ReportCopy> listReportCopies(const QSqlDatabase &local)
{
    return readRows(run(local, QLatin1String(copyColumns) + QStringLiteral(" order by id_internal")), copyFrom);
}

// A row whose id_internal is NULL appears in listReportCopies but is never found here, since =
// does not match NULL in SQL.
bool readReportCopy(const QSqlDatabase &local, int idInternal, ReportCopy *row)
{
    return readFirstRow(run(local, QLatin1String(copyColumns) + QStringLiteral(" where id_internal = ?"), {idInternal}),
                        copyFrom, row);
}

SqlScript saveFormatScript(int idInternal, int typePrint, const QString &head, const QString &foot)
{
    // Leaves the template itself alone, as saveTemplateScript leaves the type, head and foot. Both
    // change every row that carries this id_internal.
    return {{QStringLiteral("update tbl_report set type_print = ?, head_ticket = ?, foot_ticket = ? where id_internal = ?"),
             {typePrint, head, foot, idInternal}}};
}

SqlScript saveTemplateScript(int idInternal, const QByteArray &xml)
{
    return {{QStringLiteral("update tbl_report set report = ? where id_internal = ?"), {xml, idInternal}}};
}

QByteArray serverTemplate(const QSqlDatabase &main, int idInternal)
{
    // Several templates may share a number; the order by puts the one with the lowest id first.
    const QVariant v =
        scalar(main, QStringLiteral("select report from reports where id_internal = ? order by id"), {idInternal});
    // The column may arrive as text or as bytes. Text is encoded as UTF-8, so the caller gets
    // bytes either way.
    return v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

} // namespace qv::terminal
