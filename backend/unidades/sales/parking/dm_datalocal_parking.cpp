/*
 * Connects the TdmDatalocal members for parked accounts to the functions of qv::parking, and adds
 * the message windows, the log and the printing around them. Calls that write on the main
 * connection run under dmData->scriptLock(). m_editLocks remembers the records whose edit lock
 * this terminal took, and edicion_propia passes that on to the calls that number a round or take
 * kitchen lines. Kitchen tickets are made in two steps: the lines are taken from the database
 * under the script lock, then printed once it is released.
 */
#include "core/modules/dm_datalocal.h"

#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datapermisos.h"
#include "core/print/TemplatePrint.h"
#include "core/seams/CoreSeams.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "report.h"
#include "sales/parking/KitchenTickets.h"
#include "sales/parking/ParkedRecords.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QProcess>
#include <QUrl>

namespace pk = qv::parking;

namespace {

const QString kEnEdicion = QStringLiteral("Otra términal/usuario esta trabajando con la mesa seleccionada.");

// Copies of a QSqlDatabase share one connection, so a transaction begun by a callee that takes it
// by value still runs on the main connection.
QSqlDatabase mainDb() { return dmData->dbQXV2(); }

// The template's detail band shows, unless the template has groups and the
// record has no kit rows or tickets show no kit parts.
void applyDetailRule(QvReport::Report &report, bool kitRows, bool kitParts)
{
    // A template with no groups keeps its detail band whatever the flags say. With one group,
    // kitRows true and kitParts false, the band is hidden.
    const auto t = report.reportTemplate();
    if (t && t->groupCount() > 0 && (!kitRows || !kitParts))
        report.setBandVisible(QStringLiteral("detail"), false);
}

} // namespace

// Prints one report for each area ticket of a batch that takeKitchenLines or takeRoundLines has
// already filled. It takes no script lock, and its callers release theirs first, so a slow printer
// or a preview doesn't hold up other work on the connection.
void qv::parking::printKitchenBatch(int nID, const KitchenBatch &batch, bool kitParts, bool userPrinters)
{
    const bool preview = dmData->preview_print_x_categoria();
    const bool kitRows = pk::hasKitRows(mainDb(), nID);
    for (const pk::AreaTicket &t : batch.tickets) {
        // The report is prepared anew in each pass because the item data set differs by area,
        // while the header data are the same record's.
        QvReport::Report *report =
            dmData->prepareTemplate({1025, false, {}, true, {pk::mainEspera(mainDb(), nID), t.items}});
        if (!report)
            return;
        // The rule has to be applied again each time, since it changes the report just prepared.
        applyDetailRule(*report, kitRows, kitParts);
        QString printer = t.printer;
        if (userPrinters) {
            // The user's own printer for the area replaces the ticket's; a blank setting keeps the
            // ticket's printer.
            const QString own = dmdataPermisos->impresora_personalizada(t.area);
            if (!own.trimmed().isEmpty())
                printer = own;
        }
        // A kitchen that gets no ticket must hear it from the waiter: the failure is said, as the sale's is.
        dmData->printOnTarget(*report, {printer, preview}, true);
    }
}

// ---- Edit lock -------------------------------------------------------------------------

bool TdmDatalocal::tomar_edicion(int nID)
{
    // A record already in the set answers true without asking the database. Another terminal may
    // have taken it over since, which is why writes relying on the lock claim it again in their
    // own transaction.
    if (m_editLocks.count(nID))
        return true;
    QMutexLocker lock(&dmData->scriptLock());
    // Busy and Missing both come back as false, so the caller can't tell a record held elsewhere
    // from one that is gone.
    if (pk::takeEditLock(mainDb(), nID) != pk::Lock::Won)
        return false;
    m_editLocks.insert(nID);
    return true;
}

// Call this only after the user agreed to take the record over: the mark is set whatever it held.
// From then on the record counts as this terminal's own, as after tomar_edicion.
bool TdmDatalocal::forzar_edicion(int nID)
{
    QMutexLocker lock(&dmData->scriptLock());
    if (!pk::takeOverEditLock(mainDb(), nID))
        return false;
    m_editLocks.insert(nID);
    return true;
}

bool TdmDatalocal::liberar_edicion(int nID)
{
    // Releasing a record that isn't in the set counts as success and leaves the database alone.
    if (!m_editLocks.count(nID))
        return true;
    QMutexLocker lock(&dmData->scriptLock());
    if (!pk::releaseEditLock(mainDb(), nID))
        return false;
    // Forgotten only after the database released it; after a failure the record stays in the set
    // and a later call can try again.
    m_editLocks.erase(nID);
    return true;
}

// Answers from memory alone, without a query; status_edicionTemporales is the one that asks the
// server.
bool TdmDatalocal::edicion_propia(int nID) const { return m_editLocks.count(nID) > 0; }

// ---- Records -----------------------------------------------------------------------------

int TdmDatalocal::save_dataespera(int nID)
{
    // The result outlives the block below so that the script lock ends before the message window
    // waits for the user, and before ReprintComada_espera takes the same lock itself.
    pk::Round r;
    {
        // The working copy comes from the local database, so it is read before the main
        // connection's lock is taken.
        const pk::WorkingCopy wc = pk::readWorkingCopy(dmData->dbLocal());
        QMutexLocker lock(&dmData->scriptLock());
        r = pk::appendRound(mainDb(), nID, wc, QDateTime::currentDateTime(), edicion_propia(nID));
    }
    if (r.busy)
        TSpanishDialog::MessageDlg(kEnEdicion, mtWarning, mbOK);
    else if (!r.error.isEmpty())
        TdmData::Bitacora(QStringLiteral("Ronda no guardada en la cuenta %1: %2").arg(nID).arg(r.error));
    // idEspera stays 0 when the round was refused, failed or had no lines, so no kitchen ticket
    // follows. Otherwise the ticket is asked for by the round number just drawn.
    if (r.idEspera > 0)
        ReprintComada_espera(nID, r.noComanda, QString());
    return r.idEspera;
}

int TdmDatalocal::insert_tbl_espera_ventaR(int nIDCliente)
{
    QMutexLocker lock(&dmData->scriptLock());
    return pk::insertQuickSale(mainDb(), nIDCliente, dmData->FIdUser);
}

int TdmDatalocal::idEsperaToidchofer(int nID) { return pk::driverOf(mainDb(), nID); }

int TdmDatalocal::espera_por_codigo(const QString &strCodigo) { return pk::recordForTicketCode(mainDb(), strCodigo); }

void TdmDatalocal::load_detalletemporal(int nID, QString &strList) { strList = pk::recordLinesText(mainDb(), nID); }

void TdmDatalocal::load_detalletemporaltbllocal(QString &strList) { strList = pk::workingCopyText(dmData->dbLocal()); }

// Compares across two connections: the stored record on the server and the working copy in the
// local database.
void TdmDatalocal::compare_localyservertmp(int nID, QString &strList)
{
    strList = pk::changeText(mainDb(), dmData->dbLocal(), nID);
}

bool TdmDatalocal::vaidate_existereg_temporal(int nID, int nSeq)
{
    return qv::scalarInt(mainDb(), QStringLiteral("select count(*) from tbl_espera_items where id_espera = ? and seq = ?"),
                         {nID, nSeq})
        > 0;
}

bool TdmDatalocal::vaidate_existereg_temporallocal(int nSeq)
{
    return qv::scalarInt(dmData->dbLocal(), QStringLiteral("select count(*) from parts where seq = ?"), {nSeq}) > 0;
}

bool TdmDatalocal::status_edicionTemporales(int nID) { return pk::isBeingEdited(mainDb(), nID); }

bool TdmDatalocal::Valite_docEspera()
{
    // A user limited to their own records searches a range of one: user 7 gives 7 to 7. Others
    // search 0 to 10000000.
    const bool own = dmData->verificate_showpendientesUser();
    return pk::anyParked(mainDb(), own ? dmData->FIdUser : 0, own ? dmData->FIdUser : 10000000);
}

int TdmDatalocal::minutos_refresh_docespera() { return pk::refreshMinutes(mainDb()); }

bool TdmDatalocal::savePdfBlob(int nIDEspera, int nIDDoc, const QString &strPath, const QString &strCuenta)
{
    QMutexLocker lock(&dmData->scriptLock());
    return pk::savePdfBlob(mainDb(), nIDEspera, nIDDoc, strPath, strCuenta);
}

bool TdmDatalocal::downloadPdfBlob(int nIDDoc)
{
    // The file name is fixed, so each download goes to the same path in the temporary folder.
    const QString file = QDir(dmData->PATH_TMP).filePath(QStringLiteral("cuentaDowload.pdf"));
    if (!pk::writeStoredPdf(mainDb(), nIDDoc, file))
        return false;
    // Falls back to the system's default viewer when no SumatraPDF path is set or the program
    // doesn't start. The result true speaks for the written file, not for a viewer having opened.
    if (dmData->PATH_SUMATRAPDF.trimmed().isEmpty() || !QProcess::startDetached(dmData->PATH_SUMATRAPDF, {file}))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return true;
}

// ---- Tickets ------------------------------------------------------------------------------

QString TdmDatalocal::printDocument_espera(int nID, bool bOtherPrint, bool bCocina, bool bPDF, int nCopias)
{
    // Has two separate paths: kitchen tickets, or the account as PDF or on paper. Only a PDF that
    // was written returns a path; the other outcomes return an empty string.
    const bool kitParts = print_partskitsnote();
    if (bCocina) {
        pk::KitchenBatch batch;
        {
            QMutexLocker lock(&dmData->scriptLock());
            batch = pk::takeKitchenLines(mainDb(), nID, kitParts, edicion_propia(nID));
        }
        if (batch.lock == pk::Lock::Busy)
            TSpanishDialog::MessageDlg(kEnEdicion, mtWarning, mbOK);
        // Passing false keeps the printers the tickets carry; ReprintComada_espera passes true and
        // lets the user's own printers replace them.
        pk::printKitchenBatch(nID, batch, kitParts, false);
        return {};
    }
    QvReport::Report *report = dmData->prepareTemplate(
        {1020, false, {}, true, {pk::mainEspera(mainDb(), nID), pk::accountItems(mainDb(), nID, kitParts)}});
    if (!report)
        return {};
    applyDetailRule(*report, is_esperaitems(nID), kitParts);
    if (bPDF) {
        const QString path = QDir(dmData->PATH_TMP).filePath(QStringLiteral("cuenta.pdf"));
        // Removing the previous file first keeps an earlier account's PDF from being mistaken for
        // this one if the write fails.
        QFile::remove(path);
        QString error;
        if (!report->printToPdf(path, &error)) {
            TdmData::Bitacora(QStringLiteral("Cuenta en PDF no escrita: ") + error);
            return {};
        }
        return path;
    }
    const qv::PrintTarget target = qv::ticketTarget(AppConfig);
    QString error;
    // Zero or negative nCopias prints one copy. A failure is only logged, and the extra printers
    // below still get their turn.
    if (!dmData->printReportTo(*report, target.printer, target.preview, nCopias > 0 ? nCopias : 1, &error))
        TdmData::Bitacora(QStringLiteral("Cuenta no impresa: ") + error);
    if (!bOtherPrint)
        return {};
    // After the print dialog the user ticks the extra printers; without it every active one prints.
    QStringList printers;
    if (target.preview) {
        // Without a selector installed, or when the user cancels it, no extra printer is used.
        const auto &pick = qv::coreSeams().selectPrinter;
        if (!pick || !pick(printers))
            return {};
    } else {
        printers = dmData->activeExtraPrinters();
    }
    for (const QString &printer : printers)
        dmData->printOnTarget(*report, {printer, false}, false);
    return {};
}

bool TdmDatalocal::ReprintComada_espera(int nID, int nComanda, const QString &strList)
{
    // Keeps the whole numbers of a comma list and drops the rest: "3, 5,x" gives 3 and 5.
    QList<int> seqs;
    for (const QString &s : strList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int seq = s.trimmed().toInt(&ok);
        if (ok)
            seqs << seq;
    }
    // With -100 the list alone has to name the lines, so a list without one usable number is
    // refused before anything is taken.
    if (nComanda == -100 && seqs.isEmpty())
        return false;
    const bool kitParts = print_partskitsnote();
    pk::KitchenBatch batch;
    {
        QMutexLocker lock(&dmData->scriptLock());
        batch = pk::takeRoundLines(mainDb(), nID, nComanda, seqs, kitParts, edicion_propia(nID));
    }
    pk::printKitchenBatch(nID, batch, kitParts, true);
    return true;
}

void TdmDatalocal::printEtiqueta(int nID, int nEtiqueta, int nIDReport)
{
    // Opens as a preview with no printer named; when the template can't be prepared, nothing
    // happens.
    if (QvReport::Report *report = dmData->prepareTemplate(
            {nIDReport, false, {}, true,
             {pk::codebarTmp(mainDb(), nID), pk::mainEspera(mainDb(), nID), pk::productosEtiqueta(mainDb(), nID, nEtiqueta)}}))
        dmData->printOnTarget(*report, {QString(), true}, false);
}

int TdmDatalocal::numero_bolsas(int nID) { return pk::highestBagLabel(mainDb(), nID); }

void TdmDatalocal::print_lastFolio_nota()
{
    // current_date is the database server's date, so "today" follows its clock and not this
    // terminal's.
    const int id = qv::scalarInt(mainDb(), QStringLiteral("select max(id) from documents where id_class = 0 and "
                                                          "doc_date = current_date and id_user = ?"),
                                 {dmData->FIdUser});
    dmData->printDocument(id, 1002);
}

// True only when the record has kit rows; ordinary lines alone give false, despite the name.
bool TdmDatalocal::is_esperaitems(int nID) { return pk::hasKitRows(mainDb(), nID); }

bool TdmDatalocal::otras_impresoras() { return !dmData->activeExtraPrinters().isEmpty(); }
