#pragma once
// Rules of TfrmConfig. What one terminal keeps in its embedded database: this station's row of the
// local `config` table, its serial devices (`config_hardware`, keyed by n_tipo:
// 0 scale, 1 cash drawer), its extra ticket printers (`config_otherprint`) and
// its own copies of ticket formats (`tbl_report`).
//
// The station row is saved by the terminal settings window's "&Ok"; device,
// printer and format rows are saved at each action. No function here adds or
// deletes a station, device or format row. Nothing here includes a widget header.

#include "core/settings/SerialSettings.h"
#include "core/db/SqlScript.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace qv::terminal {

// The scale's reading as it is shown: the `restar` characters before the last one
// are removed (the last stays); nothing is removed when they would reach past the
// start of the text.
QString trimReading(const QString &reading, int restar);

struct StationRow {
    int id = 0;
    QString printerTickets, printerReports, printerMarbs;
    int previewTicket = 0, previewReport = 0, previewMarbs = 0;
    int modoSoftware = 0; // bModoSoftware
    int virtualKey = 0, notifPendientes = 0;
    QString rutaKey, rutaCer, rutaResponse, imgCroquis;
    int server = 0, respaldar = 0, modoGrid = 0, openWinService = 0;
};
bool readStation(const QSqlDatabase &local, int id, StationRow *row);
SqlScript saveStationScript(const StationRow &row);

enum DeviceKind { Scale = 0, CashDrawer = 1 };

struct HardwareRow {
    int tipo = 0;
    int use = 0;
    QString port;
    int baud = 0, dataBits = 0, parity = 0, stopBits = 0;
    QString flow, send, name;
    int restar = 0;
    serial::LineSettings line() const;
};
std::vector<HardwareRow> listHardware(const QSqlDatabase &local);
bool readHardware(const QSqlDatabase &local, int tipo, HardwareRow *row);
// The port settings as the serial settings dialog left them (ordinals, flow by name).
SqlScript savePortScript(int tipo, const serial::LineSettings &line);
SqlScript saveCommandScript(int tipo, const QString &send, int use, int restar);
SqlScript saveUseScript(int tipo, int use);

// What "Probar" needs to ask a device: the line settings, the request text (empty
// when the device has no row or is not in use) and the characters to trim.
struct DeviceRequest {
    serial::LineSettings line;
    QString request;
    int restar = 0;
};
DeviceRequest prepareDevice(const QSqlDatabase &local, int tipo);

struct OtherPrinter {
    int id = 0;
    QString name;
    int active = 0;
};
std::vector<OtherPrinter> listOtherPrinters(const QSqlDatabase &local);
SqlScript saveOtherPrinterScript(const OtherPrinter &p); // id 0 inserts
SqlScript deleteOtherPrinterScript(int id);

// tbl_report: which format the terminal prints with.
enum FormatKind { FormatoGeneral = 0, FormatoTerminal = 1, TerminalGenerico = 2 };
const QStringList &formatKindNames();
struct ReportCopy {
    qint64 rowId = 0; // the row's own key; id_internal may be null
    QVariant idInternal;
    QString name;
    int typePrint = 0;
    QString head, foot;
    QByteArray report;
};
std::vector<ReportCopy> listReportCopies(const QSqlDatabase &local);
bool readReportCopy(const QSqlDatabase &local, int idInternal, ReportCopy *row);
SqlScript saveFormatScript(int idInternal, int typePrint, const QString &head, const QString &foot);
SqlScript saveTemplateScript(int idInternal, const QByteArray &xml);
// The business's template of that number in REPORTS; empty when there is none.
QByteArray serverTemplate(const QSqlDatabase &main, int idInternal);

} // namespace qv::terminal
