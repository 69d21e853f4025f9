/*
 * Answers questions about the running station: its display switches, the user's permissions, other
 * connections to the main database and the on-screen keyboard. Station switches go through
 * stationInt, which hides read errors, while the queries on the main database made with scalarInt
 * let DbError out to the caller. Both use the connections and the current ids held by the global
 * dmData, which must exist first. The keyboard is recognised by looking for its file name among
 * the processes in /proc.
 */
#include "core/modules/dm_datalocal.h"

#include "core/session/Config.h"
#include "core/db/DbValues.h"
#include "core/secrets/InstallationSettings.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/settings/DatabaseAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

namespace {

// The station's own switches answer 0 when the terminal's file cannot be read:
// start-up and the windows that ask go on without the file, as they do when it
// is missing altogether.
int stationInt(const QString &sql, const QVariantList &values = {})
{
    try {
        // Only DbError becomes 0; any other exception passes through.
        return qv::scalarInt(dmData->dbLocal(), sql, values);
    } catch (const qv::DbError &) {
        return 0;
    }
}

// The program file name of a running process: its executable, or the first
// word of its command line for programs run through an interpreter.
QStringList processNames(const QString &pidDir)
{
    QStringList names;
    // The link target is empty when it cannot be read, for example for another user's process; the
    // command line may still give a name then.
    const QString exe = QFileInfo(pidDir + QStringLiteral("/exe")).symLinkTarget();
    if (!exe.isEmpty())
        names << QFileInfo(exe).fileName();
    QFile cmd(pidDir + QStringLiteral("/cmdline"));
    if (cmd.open(QIODevice::ReadOnly)) {
        // Arguments are separated by zero bytes. "/bin/sh" followed by "/opt/kb/teclado" gives
        // "sh" and "teclado", so a script is found by its own name. An empty command line splits
        // into one empty piece, which the loop skips.
        const QList<QByteArray> args = cmd.readAll().split('\0');
        for (int i = 0; i < qMin<qsizetype>(2, args.size()); ++i)
            if (!args[i].isEmpty())
                names << QFileInfo(QString::fromLocal8Bit(args[i])).fileName();
    }
    return names;
}

} // namespace

int TdmDatalocal::Size_font_cajero()
{
    return stationInt(QStringLiteral("select coalesce(NO_LETRAS_M_CAJERO, 0) from config where id = 1"));
}

int TdmDatalocal::width_panelptv()
{
    return stationInt(QStringLiteral("select coalesce(widthPanelPTV, 0) from config where id = ?"), {dmData->FID_BD});
}

bool TdmDatalocal::modogrid()
{
    return stationInt(QStringLiteral("select coalesce(bmodogrid, 0) from config where id = ?"), {dmData->FID_BD}) == 1;
}

bool TdmDatalocal::validate_respaldo()
{
    return stationInt(QStringLiteral("select coalesce(b_respaldar, 0) from config where id = ?"), {dmData->FID_BD}) == 1;
}

// 0 means either no rows or a local file that could not be read.
int TdmDatalocal::numberBD()
{
    return stationInt(QStringLiteral("select count(*) from config"));
}

bool TdmDatalocal::activate_shownotasqty()
{
    return qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select coalesce(B_SHOWNOTASQTY, 0) from config where id = 1"))
        == 1;
}

// Asks the database each time, whereas FViewDataCosto holds the same switch as it was at the last
// LoadConfig.
bool TdmDatalocal::viewDatacostoscompraventa()
{
    return qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select coalesce(B_SHOWDATACOSTO, 0) from config where id = 1"))
        == 1;
}

// The switch belongs to the logged-in employee, not to the terminal, as in activarBuscadorpordesc.
bool TdmDatalocal::viewPreciospanelproductos()
{
    return qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select coalesce(B_VIEW_PRECIOS, 0) from cat_employees where id = ?"),
                         {dmData->FIdUser})
        == 1;
}

bool TdmDatalocal::activarBuscadorpordesc()
{
    return qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select coalesce(b_search_desc, 0) from cat_employees where id = ?"),
                         {dmData->FIdUser})
        == 1;
}

// Takes the employee as an argument, so it can ask about someone other than the current user.
bool TdmDatalocal::validate_ventaIntraSucursal(int userId)
{
    return qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select b_ventaintra_suc from cat_employees where id = ?"),
                         {userId})
        == 1;
}

// Returns -1 when the count could not be made, which callers must keep apart from 0, meaning
// nobody else is connected.
int TdmDatalocal::count_conexbd_notmi()
{
    // Held until the function returns, so it covers the whole transaction, including the commit.
    QMutexLocker lock(&dmData->scriptLock());
    QSqlDatabase db = dmData->dbQXV2();
    // Monitoring tables are a snapshot per transaction: a fresh one gives the current count.
    if (!db.isOpen() || !db.transaction())
        return -1;
    int n = -1;
    try {
        // user attachments only; ours, the synchronisation's among them, left out
        n = qv::access::otherAttachmentCount(db, dmData->ownThreadAttachments());
    } catch (const qv::DbError &) {
        n = -1;
    }
    // Runs after a failed count too: the transaction has to end, or the next call could not start
    // one with a fresh snapshot.
    db.commit();
    return n;
}

QString TdmDatalocal::mascara_view() const
{
    // Two digits give "0.00" and none gives "0.". qAbs makes -3 count as three digits.
    return QStringLiteral("0.") + QString(qAbs(dmData->FNO_DIGITS), QLatin1Char('0'));
}

// Compares file names only, with case, so a keyboard started from another folder is recognised as
// well.
bool TdmDatalocal::Keyboardrunning()
{
    const QString name = QFileInfo(qv::InstallationSettings::load().keyboardPath()).fileName();
    if (name.isEmpty())
        return false;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        pid.toInt(&isPid);
        // Folders of /proc whose names are not numbers, such as "sys", are not processes. A
        // process that ends during the scan simply yields no names.
        if (isPid && processNames(proc.filePath(pid)).contains(name))
            return true;
    }
    return false;
}

void TdmDatalocal::OpenKeyVirtual()
{
    const QString program = qv::InstallationSettings::load().keyboardPath();
    if (!QFileInfo::exists(program))
        return;
    // Checked before starting, so a second keyboard is not opened over one that is only minimised.
    if (Keyboardrunning()) {
        TSpanishDialog::MessageDlg(QStringLiteral("El teclado esta minimizado."), mtInformation, mbOK);
        return;
    }
    // Detached, so the keyboard keeps running on its own after this program closes.
    QProcess::startDetached(program, {});
}

// Fixed list of document kinds. The ids are not row positions, since 1 is not used: "Pedido" is
// the second row but has id 2. Look a kind up by id, and keep each row's values in the order given
// to setFields.
TdmDatalocal::DocumentKinds::DocumentKinds()
{
    setFields({QStringLiteral("id"), QStringLiteral("name")});
    appendRow({0, QStringLiteral("Nota")});
    appendRow({2, QStringLiteral("Pedido")});
    appendRow({3, QStringLiteral("Cotización")});
    appendRow({4, QStringLiteral("Facturar Notas")});
    appendRow({5, QStringLiteral("Apartar Productos")});
}
