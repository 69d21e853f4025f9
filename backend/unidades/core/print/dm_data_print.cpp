/*
 * Prints documents, receipts, labels and stock movements from stored templates, and opens the cash
 * drawer. A job passes through prepareTemplate, which finds the template, loads it into one of two
 * reports kept by the object and adds the company and job data; printOnTarget then sends it
 * through the UI port and deals with failures. Because those reports are reused, loading has to
 * clear the previous job's data before new data is added. The functions at the end build the
 * pipelines, whose names and column aliases are what templates refer to.
 */
#include "core/modules/dm_data.h"

#include "core/money/AmountInWords.h"
#include "core/session/Config.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "RawPrinter.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/print/TemplatePrint.h"
#include "report.h"
#include "core/seams/CoreSeams.h"
#include "core/seams/DefaultAnswer.h"
#include "core/seams/UiPort.h"

#include <QFileInfo>
#include <QSqlError>

// One report for the business's templates and one for the terminal's copies, so loading one kind
// leaves the other as it was. Both last between calls, which lets a caller fill ppReport() before
// printing labels.
struct TdmData::PrintState {
    QvReport::Report report;
    QvReport::Report terminal;
};

namespace {

const QString kNoTemplate = QStringLiteral("No se encontró el formato de impresión.");
const QString kPrintFailed = QStringLiteral("No se pudo imprimir en : ");
const QString kNoPrinter =
    QStringLiteral("No se pudo imprimir: esta terminal no tiene impresora elegida y el equipo no tiene una predeterminada.");
// Added to the end of a failure message, hence the leading line break.
const QString kOfferPreview =
    QStringLiteral("\r\n¿Desea abrir la vista previa para imprimirlo en otra impresora o guardarlo como PDF?");

// The first REPORTS row of a query selecting NAME and REPORT.
TdmData::TemplateSource reportsTemplate(QSqlQuery &q)
{
    // A failing statement throws, unlike the terminal lookup in findTemplate. No row, or a row
    // whose REPORT is empty, leaves `found` false.
    TdmData::TemplateSource source;
    if (!q.exec())
        throw qv::DbError(q.lastError().text().toStdString());
    if (q.next()) {
        source.name = qv::dbText(q.value(0));
        source.xml = q.value(1).toByteArray();
        source.found = !source.xml.isEmpty();
    }
    return source;
}

// The whole document's data, so a ticket or PDF never shows another document's payments.
std::vector<QvReport::Pipeline> documentPipelines(TdmData &dm, int nID, int nIDReport, bool kitParts)
{
    return {dm.sqlDocPropina(nID),          dm.sqlDocs(nID),           dm.sqlDocsitems(nID, kitParts),
            dm.qryFormapago(nID),           dm.sqlDocsMecanicos(nID), dm.sqlDocsVehiculos(nID),
            dm.reportLocalRow(nIDReport)};
}

} // namespace

// The reports are created on first use and the same one is returned from then on, so whatever was
// added stays until something clears it.
QvReport::Report &TdmData::ppReport()
{
    if (!m_print)
        m_print = std::make_shared<PrintState>();
    return m_print->report;
}

QvReport::Report &TdmData::terminalReport()
{
    // Called for its side effect: it makes sure m_print exists.
    ppReport();
    return m_print->terminal;
}

// A job with a name is looked up by name and its number is ignored. The pointer returned is to a
// shared report, so the next job of the same kind overwrites what it holds. Null means loading
// failed and the user has already been told.
QvReport::Report *TdmData::prepareTemplate(const TemplateJob &job, TemplateSource *sourceOut)
{
    const TemplateSource source =
        job.byName.isEmpty() ? findTemplate(job.nIDReport, job.consultTerminal) : findTemplateByName(job.byName);
    // Filled before loading, so the caller gets the source even when null is returned.
    if (sourceOut)
        *sourceOut = source;
    QvReport::Report &report = source.terminalCopy ? terminalReport() : ppReport();
    // Must come before the pipelines are added, since loadTemplate clears them.
    if (!loadTemplate(report, source))
        return nullptr;
    if (job.withCompany)
        report.addPipeline(dataEmpresaPipeline(FIDCompany));
    for (const QvReport::Pipeline &p : job.data)
        report.addPipeline(p);
    return &report;
}

// Every failure of the first attempt is logged; `tell` decides whether the user hears of it. With
// `tell` set, a failed direct print offers the preview as a second attempt, and the result is then
// that attempt's, so true can also mean the user went through the preview.
bool TdmData::printOnTarget(const QvReport::Report &report, const qv::PrintTarget &target, bool tell)
{
    QString error;
    if (printReportTo(report, target.printer, target.preview, 1, &error))
        return true;
    Bitacora(QStringLiteral("Impresión fallida en %1: %2").arg(printerOrDefault(target.printer), error));
    if (!tell)
        return false;
    const QString printer = printerOrDefault(target.printer);
    // The name is still empty when neither the terminal nor the system has a printer, which calls
    // for a different message.
    const QString failed = printer.isEmpty() ? kNoPrinter : kPrintFailed + printer;
    // The preview itself failed here, so offering it again would not help.
    if (target.preview) {
        TSpanishDialog::MessageDlg(failed, mtError, mbOK);
        return false;
    }
    // Without its printer the document can still be printed elsewhere or kept as
    // a PDF from the preview. Enter keeps going without it.
    if (qv::askWithDefault(failed + kOfferPreview, mtConfirmation, mbYes | mbNo, mbNo) != mrYes)
        return false;
    return printReportTo(report, target.printer, true, 1, &error);
}

// The terminal's table is consulted first when asked for. If it cannot be read, has no row for the
// number, or its type_print is not 1, the search goes on to REPORTS. Once a copy matches, the
// answer is final: an empty or unreadable copy returns with `found` false and does not fall back
// to the business's template.
TdmData::TemplateSource TdmData::findTemplate(int nIDReport, bool consultTerminal)
{
    TemplateSource source;
    if (consultTerminal) {
        QSqlQuery q = localQuery();
        q.prepare(QStringLiteral("select name, type_print from tbl_report where id_internal = ?"));
        q.addBindValue(nIDReport);
        if (q.exec() && q.next() && q.value(1).toInt() == 1) {
            source.terminalCopy = true;
            source.name = qv::dbText(q.value(0));
            QSqlQuery copy = localQuery();
            copy.prepare(QStringLiteral("select report from tbl_report where name = ?"));
            copy.addBindValue(source.name);
            if (copy.exec() && copy.next()) {
                source.xml = copy.value(0).toByteArray();
                source.found = !source.xml.isEmpty();
            }
            return source;
        }
    }
    QSqlQuery q = mainQuery();
    // Where several rows share the number, the one with the lowest ID is used.
    q.prepare(QStringLiteral("select NAME, REPORT from REPORTS where ID_INTERNAL = ? order by ID"));
    q.addBindValue(nIDReport);
    return reportsTemplate(q);
}

TdmData::TemplateSource TdmData::findTemplateByName(const QString &name)
{
    QSqlQuery q = mainQuery();
    q.prepare(QStringLiteral("select NAME, REPORT from REPORTS where NAME = ? order by ID"));
    q.addBindValue(name);
    return reportsTemplate(q);
}

// Resets the report before reading the template, so no data, hidden band or image folder from the
// previous job carries over. Callers add their pipelines afterwards; one that has already added
// them cannot use this function, as printer_codigosBarra shows.
bool TdmData::loadTemplate(QvReport::Report &report, const TemplateSource &source)
{
    report.clearPipelines();
    report.clearBandVisibility();
    report.setImageFolder(PATH_APPLICATION);
    QString error;
    // A template that was not found skips the parse, and the log gets a line just for one that
    // exists but cannot be parsed.
    if (!source.found || !report.setTemplateXml(source.xml, &error)) {
        if (source.found)
            Bitacora(QStringLiteral("Formato de impresión ilegible \"%1\": %2").arg(source.name, error));
        // Drops the earlier template, so a failed load cannot end up printing the previous job's
        // layout.
        report.setTemplate(nullptr);
        TSpanishDialog::MessageDlg(kNoTemplate, mtError, mbOK);
        return false;
    }
    return true;
}

// The result can still be empty, when the system has no default printer either.
QString TdmData::printerOrDefault(const QString &printer)
{
    return printer.isEmpty() ? qv::defaultPrinterName() : printer;
}

// Preview and direct printing share one signature, so the flag merely picks which port function is
// called. A session that lacks the chosen function gets false with a reason, not a call to an
// empty function.
bool TdmData::printReportTo(const QvReport::Report &report, const QString &printer, bool preview, int copies,
                            QString *error)
{
    const auto &port = qv::uiPort();
    const auto &show = preview ? port.previewReport : port.printReport;
    if (!show) {
        if (error)
            *error = QStringLiteral("No hay impresoras en esta sesión.");
        return false;
    }
    return show(report, printer, copies, error);
}

// A query that fails gives an empty list, the same as having no extra printers active.
QStringList TdmData::activeExtraPrinters()
{
    QStringList names;
    QSqlQuery q = localQuery();
    if (!q.exec(QStringLiteral("select name_print from config_otherprint where activate = 1 order by id")))
        return names;
    while (q.next())
        names << qv::dbText(q.value(0));
    return names;
}

// Prints the document on its main target first. Extra copies follow for kit tickets alone, and
// when `bOtherprint` asks for them; they reuse the loaded report, so they carry the same data and
// band visibility. A failed main print does not stop the extra ones.
void TdmData::printDocument(int nID, int nIDReport, bool bOtherprint, bool bMultiprint)
{
    // One copy either way: a template carries no copy count to override.
    Q_UNUSED(bMultiprint);
    const bool kitTicket = qv::isKitTicket(nIDReport);
    TemplateSource source;
    QvReport::Report *report =
        prepareTemplate({nIDReport, true, {}, true, documentPipelines(*this, nID, nIDReport, kitTicket)}, &source);
    if (!report)
        return;

    report->setBandVisible(QStringLiteral("detail"), true);
    // The detail band is hidden when a kit ticket's template has groups and the document has no
    // kit parts or the setting is off. A template without groups keeps its detail band in all
    // cases. The database is asked last, so other documents don't pay for the two queries.
    if (kitTicket && report->reportTemplate()->groupCount() > 0
        && (qv::kitPartCount(dbQXV2(), nID) < 1 || !qv::showsKitPartsNote(dbQXV2())))
        report->setBandVisible(QStringLiteral("detail"), false);

    const qv::PrintTarget target =
        qv::printTargetFor(nIDReport, source.terminalCopy, AppConfig, report->reportTemplate()->printerName);
    // A terminal's copy fails quietly, as it always has; the sale goes on either way.
    printOnTarget(*report, target, !source.terminalCopy);

    if (!bOtherprint || !kitTicket)
        return;
    QStringList printers;
    // For a terminal's copy or a previewed ticket the user picks the extra printers, and
    // cancelling ends the job; otherwise the configured active ones are used.
    if (source.terminalCopy || target.preview) {
        const auto &selectPrinter = qv::coreSeams().selectPrinter;
        if (!selectPrinter || !selectPrinter(printers))
            return;
    } else {
        printers = activeExtraPrinters();
    }
    // Stops at the first printer that fails, so the user isn't asked about each remaining one. If
    // the offered preview succeeds, the loop goes on.
    for (const QString &printer : printers)
        if (!printOnTarget(*report, {printer, false}, true))
            break;
}

// Uses the business's template even if the terminal has its own copy. Returns the path of the PDF,
// or an empty string when the template does not load or the file cannot be written.
QString TdmData::printToFileSend(int nID, int nIDReport, const QString &strNameFile)
{
    QvReport::Report *report = prepareTemplate(
        {nIDReport, false, {}, true, documentPipelines(*this, nID, nIDReport, qv::isKitTicket(nIDReport))});
    if (!report)
        return {};
    // fileName() drops any folder in the given name, so the file stays under PATH_TMP: "x/F12"
    // becomes "F12.pdf". The pieces are joined without a separator, so PATH_TMP has to end in one.
    const QString path = PATH_TMP + QFileInfo(strNameFile).fileName() + QStringLiteral(".pdf");
    QString error;
    if (!report->printToPdf(path, &error)) {
        Bitacora(QStringLiteral("No se pudo escribir %1: %2").arg(path, error));
        return {};
    }
    return path;
}

// Goes around prepareTemplate because its loadTemplate would clear the label pipelines the caller
// has put into ppReport(). Here the template, band visibility and image folder are replaced and
// the data is left alone.
void TdmData::printer_codigosBarra(int nIDReporte)
{
    QvReport::Report &report = ppReport();
    const TemplateSource source = findTemplate(nIDReporte, false);
    QString error;
    // The label data stays: the caller added it before calling.
    if (!source.found || !report.setTemplateXml(source.xml, &error)) {
        TSpanishDialog::MessageDlg(kNoTemplate, mtError, mbOK);
        return;
    }
    report.clearBandVisibility();
    report.setImageFolder(PATH_APPLICATION);
    if (!printReportTo(report, AppConfig.FPrnMarbs, AppConfig.FBPrnMarbs == 1, 1, &error))
        Bitacora(QStringLiteral("Impresión de etiquetas fallida: %1").arg(error));
}

// Previewed with no printer named; a preview that fails is logged without telling the user.
void TdmData::printer_egreso(int nIDDoc)
{
    if (QvReport::Report *report = prepareTemplate({1043, false, {}, true, {sqlReciboEgreso(nIDDoc)}}))
        printOnTarget(*report, {QString(), true}, false);
}

void TdmData::printer_pagare(int nIDDoc)
{
    if (QvReport::Report *report = prepareTemplate({1032, false, {}, true, {sqlDocs(nIDDoc)}}))
        printOnTarget(*report, {QString(), true}, false);
}

void TdmData::imprimir_salida(int nPID)
{
    // The 0 is a placeholder: this template is found by its name, "Salida".
    if (QvReport::Report *report =
            prepareTemplate({0, false, QStringLiteral("Salida"), true, {qryOut(nPID), qryOutItems(nPID)}}))
        printOnTarget(*report, {QString(), true}, false);
}

// Returns false when no drawer is in use, its setting cannot be read or the queue refuses the job.
// A malformed code or a missing queue throws PrintError instead, so callers must be ready for
// both.
bool TdmData::AbrirCajon(const QString &strImpresora)
{
    QVariant send;
    // The drawer opens after the sale is saved: a setting that cannot be read is a drawer not in use.
    try {
        send = qv::scalar(dbLocal(), QStringLiteral("select str_send from config_hardware where n_tipo = 1 and b_use = 1"));
    } catch (const qv::DbError &) {
        return false;
    }
    if (!send.isValid())
        return false;
    // Decoded before the queue is touched, so a bad code sends nothing to the printer.
    const QByteArray codes = qv::drawerCodes(qv::dbText(send));
    QString error;
    if (!QvRawPrint::queueExists(strImpresora, &error))
        throw qv::PrintError(QStringLiteral("No se pudo abrir la impresora.")
                             + (error.isEmpty() ? QString() : QLatin1Char('\n') + error));
    // A result of 0 is taken as refusal of the job.
    if (QvRawPrint::printRaw(strImpresora, QStringLiteral("Abrir Cajón"), codes, &error) == 0) {
        Bitacora(QStringLiteral("La cola %1 rechazó la apertura del cajón: %2").arg(strImpresora, error));
        return false;
    }
    return true;
}

namespace {

// These are the aliases of the company query, where CALLE is the DIRECCION column.
const qv::AddressFields kCompanyAddress{"CALLE", "NO_EXT", "NO_INT", "COLONIA", "CP"};

// Leaves out a blank part together with its comma: a row with just ESTADO prints the state alone.
QString placeLine(const QVariantMap &row)
{
    QStringList line;
    for (const char *f : {"MUNICIPIO", "ESTADO"})
        if (!qv::blankAddressPart(row.value(QLatin1String(f))))
            line << row.value(QLatin1String(f)).toString().trimmed();
    return line.join(QStringLiteral(", "));
}

} // namespace

// The order of the steps matters: DIRECCION and LUGAR are computed first because DOMICILIO is
// joined from them. The query renames the stored DIRECCION to CALLE, which frees that name for the
// composed line. FOTO is listed as raw so that the picture's bytes are not turned into text.
QvReport::Pipeline TdmData::dataEmpresaPipeline(int nIDCompany)
{
    const QvReport::Pipeline company = qv::queryPipeline(dbQXV2(), QStringLiteral("DataEmpresa"),
        QStringLiteral("select c.ID, c.RFC, c.NOMBRE as NAME, c.DIRECCION as CALLE, c.NO_EXT, c.NO_INT, c.COLONIA, c.CP,"
                       " c.TELEFONO, trim(coalesce(r.CLAVE, '') || ' ' || coalesce(r.DESC_, '')) as REGIMEN,"
                       " ci.NAME as MUNICIPIO, st.NAME as ESTADO, c.SERIE_FACTURA as SERIE, c.ALIAS_COMERCIAL, c.FOTO"
                       " from CAT_COMPANY c left join SAT_REGIMENFISCAL r on r.ID = c.ID_REGIMENFISCAL"
                       " left join CAT_CITIES ci on ci.ID = c.ID_CIUDAD left join CAT_STATES st on st.ID = c.ID_ESTADO"
                       " where c.ID = ?"),
        {nIDCompany}, {QStringLiteral("FOTO")});
    const QvReport::Pipeline street = qv::withAddress(company, QStringLiteral("DIRECCION"), kCompanyAddress);
    const QvReport::Pipeline place =
        qv::withField(street, QStringLiteral("LUGAR"), [](const QVariantMap &row) { return QVariant(placeLine(row)); });
    // Both on one line, for the letter-size pages.
    return qv::withField(place, QStringLiteral("DOMICILIO"), [](const QVariantMap &row) {
        QStringList parts{row.value(QStringLiteral("DIRECCION")).toString(), row.value(QStringLiteral("LUGAR")).toString()};
        // Without this, a company lacking one of the two lines would print a stray comma.
        parts.removeAll(QString());
        return QVariant(parts.join(QStringLiteral(", ")));
    });
}

QvReport::Pipeline TdmData::sqlDocs(int nID)
{
    // The left joins keep the document's row when its client or user is missing. PAGO_CON and
    // CAMBIO are read from the lowest-ID row with status 1 and a form below 1000, and are 0 when
    // there is none.
    const QvReport::Pipeline docs = qv::queryPipeline(dbQXV2(), QStringLiteral("Docs"),
        QStringLiteral("select d.ID, d.ID_CLASS, d.ID_STATUS, d.ID_CLIENT, d.ID_PMTMTD, d.DOC_NO, d.DOC_NOID, d.DOC_DATE,"
                       " d.DOC_TIME, d.DOC_EXPIRED, d.DOC_DELIVERY, d.DOC_PAYMENT, d.AMOUNT, d.AMOUNT_SUB, d.AMOUNT_TAX,"
                       " d.AMOUNT_TOTAL, d.AMOUNT_SALDO, d.AMOUNT_PAYMENT, d.AMOUNT_WORDS, d.NOTAS_, d.NO_CUENTA,"
                       " d.STRCUENTA, d.NO_ORDER, d.CAMBIO_G, c.NAME as CLIENTE, c.RFC as CLIENTE_RFC,"
                       " c.ADDRESS as CLIENTE_CALLE, c.NO_EXT as CLIENTE_NO_EXT, c.NO_INT as CLIENTE_NO_INT,"
                       " c.COLONIA as CLIENTE_COLONIA, c.CODEPOST as CLIENTE_CP, c.PHONE_1 as CLIENTE_TELEFONO,"
                       " e.NAME as USUARIO,"
                       // The sale's cash received and change stand on each of its tender rows: one row says them.
                       " coalesce((select first 1 p.RECIBIDO from DOCUMENTS_CRED_PAYMENT p"
                       "   where p.ID_DOC = d.ID and p.STATUS = 1 and p.ID_FORMAPAGO < 1000 order by p.ID), 0)"
                       "   as PAGO_CON,"
                       " coalesce((select first 1 p.CAMBIO from DOCUMENTS_CRED_PAYMENT p"
                       "   where p.ID_DOC = d.ID and p.STATUS = 1 and p.ID_FORMAPAGO < 1000 order by p.ID), 0)"
                       "   as CAMBIO,"
                       // A sale left to pay later (a layaway is written with form 7 and has its own ticket).
                       " trim(case when d.ID_CLASS in (0, 1) and d.ID_STATUS = 0 and d.ID_PMTMTD <> 7"
                       "   then 'VENTA A CRÉDITO' else '' end) as CREDITO"
                       " from DOCUMENTS d left join CAT_CLIENTS c on c.ID = d.ID_CLIENT"
                       " left join CAT_EMPLOYEES e on e.ID = d.ID_USER where d.ID = ?"),
        {nID});
    // The names follow the member order of AddressFields: street, outside number, inside number,
    // neighbourhood, postal code.
    return qv::withAddress(qv::withPrintedWords(docs), QStringLiteral("CLIENTE_DIRECCION"),
                           {"CLIENTE_CALLE", "CLIENTE_NO_EXT", "CLIENTE_NO_INT", "CLIENTE_COLONIA", "CLIENTE_CP"});
}

// With kit parts, a line made of three parts comes back as three rows repeating the line's own
// columns, and a line without parts as one row with a null CANTIDAD_K. Sorting by SEQ keeps a
// line's rows together. TOTAL repeats as well, so it must not be summed over these rows.
QvReport::Pipeline TdmData::sqlDocsitems(int nID, bool withKitParts)
{
    QString sql = QStringLiteral(
        "select p.ID, p.SEQ, p.ID_PROD, p.CODE, p.BARCODE, p.QTY, p.UNID, p.DESC_SHORT, p.PRICE, p.TAX, p.PRECIO_REAL,"
        " p.TOTAL, p.MONTO_DESC, p.PERC_DESC, p.CDESCINDIVIDUAL, p.OBS_, p.NO_LOTE, p.IMPUESTOS, p.CLV_PRODUCTO,"
        " p.CLV_UNIDAD, p.UNITARIO_NETO");
    if (withKitParts)
        sql += QStringLiteral(", k.QTY as CANTIDAD_K, coalesce(nullif(k.DESC_, ''), kp.DESC_SHORT) as NAME_K"
                              " from DOCUMENTS_PARTS p"
                              " left join DOCUMENTS_KIT k on k.ID_DOC = p.ID_DOC and k.SEQ = p.SEQ"
                              " left join PRODUCTS kp on kp.ID = k.ID_PRODUCTO"
                              " where p.ID_DOC = ? order by p.SEQ, k.ID_PRODUCTO");
    else
        sql += QStringLiteral(" from DOCUMENTS_PARTS p where p.ID_DOC = ? order by p.SEQ");
    const QvReport::Pipeline items = qv::queryPipeline(dbQXV2(), QStringLiteral("DocsItems"), sql, {nID});
    // A return's lines keep their price and tax only: its unit price is the two together.
    const QvReport::Pipeline unit = qv::withField(items, QStringLiteral("UNITARIO"), [](const QVariantMap &row) {
        const qv::Currency real = qv::Currency::fromVariant(row.value(QStringLiteral("PRECIO_REAL")));
        // A nonzero PRECIO_REAL is used as it stands; otherwise a price of 100 with tax of 16
        // gives 116.
        if (real != qv::Currency())
            return real.toSql();
        return (qv::Currency::fromVariant(row.value(QStringLiteral("PRICE")))
                + qv::Currency::fromVariant(row.value(QStringLiteral("TAX"))))
            .toSql();
    });
    // MONTO_DESC is the discount before tax; the sale screen shows it with the line's tax, as the totals are.
    return qv::withField(unit, QStringLiteral("DESCUENTO"), [this](const QVariantMap &row) {
        const qv::Currency discount = qv::Currency::fromVariant(row.value(QStringLiteral("MONTO_DESC")));
        const qv::Currency price = qv::Currency::fromVariant(row.value(QStringLiteral("PRICE")));
        const qv::Currency tax = qv::Currency::fromVariant(row.value(QStringLiteral("TAX")));
        // A whole-line discount leaves price and tax at 0: the rate is then the
        // one of the price before the discount, with tax over without.
        const qv::Currency gross = qv::Currency::fromVariant(row.value(QStringLiteral("PRECIO_REAL")));
        const qv::Currency net = qv::Currency::fromVariant(row.value(QStringLiteral("UNITARIO_NETO")));
        // Stays 1 when neither pair of prices gives a rate, so the discount is printed as stored.
        // Both branches check that their divisor is above 0.
        double withTax = 1;
        if (price > qv::Currency())
            withTax = (price + tax).toDouble() / price.toDouble();
        else if (net > qv::Currency() && gross > net)
            withTax = gross.toDouble() / net.toDouble();
        // A discount of 10 on a price of 100 with tax of 16 gives 10 × 1.16 = 11.60. For a
        // whole-line discount of 100, with 116 gross and 100 net, the same factor gives 116.
        return roundMoney(qv::Currency::fromDouble(discount.toDouble() * withTax)).toSql();
    });
}

// Takes just the payments with status 1, in ID order. One whose form is not in the catalogue is
// kept, with an empty FORMA_PAGO.
QvReport::Pipeline TdmData::qryFormapago(int nID)
{
    return qv::queryPipeline(dbQXV2(), QStringLiteral("Formapago"),
        QStringLiteral("select p.ID, p.ID_FORMAPAGO, coalesce(m.NAME, '') as FORMA_PAGO, p.MONTO as AMOUNT,"
                       " p.FECHA as DATE_, p.HORA as TIME_, p.RECIBIDO, p.CAMBIO, p.SALDO_ANTERIOR, p.SALDO_INSOLUTO"
                       " from DOCUMENTS_CRED_PAYMENT p left join CAT_PMTMTD m on m.ID = p.ID_FORMAPAGO"
                       " where p.ID_DOC = ? and p.STATUS = 1 order by p.ID"),
        {nID});
}

// Unlike qryFormapago there is no filter on status: rows come whatever ESTATUS_ holds, and the
// column goes along with them.
QvReport::Pipeline TdmData::sqlDocPropina(int nID)
{
    return qv::queryPipeline(dbQXV2(), QStringLiteral("DocPropina"),
        QStringLiteral("select t.ID, t.ID_PMT, coalesce(m.NAME, '') as FORMA_PAGO, t.MONTO_, t.ID_USER, t.ESTATUS_"
                       " from DOCUMENTS_PROPINAS t left join CAT_PMTMTD m on m.ID = t.ID_PMT"
                       " where t.ID_DOC = ? order by t.ID"),
        {nID});
}

// The inner join gives an empty pipeline, not a row of nulls, when the document has no matching
// mechanic.
QvReport::Pipeline TdmData::sqlDocsMecanicos(int nID)
{
    return qv::queryPipeline(dbQXV2(), QStringLiteral("DocsMecanicos"),
        QStringLiteral("select m.ID, m.NAME, m.RFC, m.CURP, m.ADDR, m.PHONE"
                       " from DOCUMENTS d join MECANICOS m on m.ID = d.ID_MECANICO where d.ID = ?"),
        {nID});
}

// A document without a vehicle gives no rows, but a vehicle lacking its brand, model or colour
// still prints, with that field null.
QvReport::Pipeline TdmData::sqlDocsVehiculos(int nID)
{
    return qv::queryPipeline(dbQXV2(), QStringLiteral("DocsVehiculos"),
        QStringLiteral("select v.ID, v.PLACA, v.SERIE, b.NAME as MARCA, mo.NAME as MODELO, co.NAME as COLOR,"
                       " v.YEAR_ as ANIO, v.KILOMETRAJE"
                       " from DOCUMENTS d join VEHICULOS v on v.ID = d.ID_VEHICULO"
                       " left join CAT_BRANDS b on b.ID = v.ID_MARCA left join CAT_MODELO mo on mo.ID = v.ID_MODELO"
                       " left join CAT_COLOR co on co.ID = v.ID_COLOR where d.ID = ?"),
        {nID});
}

// HORA is a null time, there so that the column exists for the template. CONCEPTO joins the names
// of all detail lines with commas in one subquery, so a payment with several lines still gives one
// row.
QvReport::Pipeline TdmData::sqlReciboEgreso(int nIDDoc)
{
    const QvReport::Pipeline receipt = qv::queryPipeline(dbQXV2(), QStringLiteral("ReciboEgreso"),
        QStringLiteral("select o.ID as FOLIO, o.DOC_DATE as FECHA, cast(null as time) as HORA, o.BILL_NO,"
                       " pr.NAME as BENEFICIARIO,"
                       " (select list(pc.NAME, ', ') from DOCUMENTS_OUT_DETAIL dd"
                       "   left join CAT_PMT_CLASS pc on pc.ID = dd.ID_TYPE where dd.ID_DOC = o.ID) as CONCEPTO,"
                       " o.AMNT_TOTAL as MONTO, o.NOTES as NOTAS_, e.NAME as USUARIO"
                       " from DOCUMENTS_OUT o left join CAT_PROVS pr on pr.ID = o.ID_PROV"
                       " left join CAT_EMPLOYEES e on e.ID = o.ID_USER where o.ID = ?"),
        {nIDDoc});
    // The figure and the words print the same amount: both take it rounded to the document's digit,
    // so the mask's rounding and the words' rounding never meet a half.
    const QvReport::Pipeline rounded = qv::withField(receipt, QStringLiteral("MONTO"), [this](const QVariantMap &row) {
        // Stored under the same name, so the rounded amount replaces the original for every later
        // reader.
        return roundMoney(qv::Currency::fromVariant(row.value(QStringLiteral("MONTO")))).toSql();
    });
    // Has to start from `rounded`, not `receipt`, or the words could differ from the printed
    // figure.
    return qv::withField(rounded, QStringLiteral("MONTO_LETRA"), [](const QVariantMap &row) {
        return QVariant(
            qv::printedWords(AmountInWords(1, qv::Currency::fromVariant(row.value(QStringLiteral("MONTO"))).toDouble())));
    });
}

// CAT_EMPLOYEES is joined twice: once for the user who made the movement and once for the person
// who received it. Left joins keep the movement when either is missing.
QvReport::Pipeline TdmData::qryOut(int pid)
{
    return qv::queryPipeline(dbQXV2(), QStringLiteral("Out"),
        QStringLiteral("select o.ID, o.DATE_MOVEMENT, o.DATE_CREATE, o.TIME_CREATE, t.NAME as TIPO,"
                       " o.ID_FROM as ALMACEN_ORIGEN, o.ID_TO as ALMACEN_DESTINO, e.NAME as USUARIO, r.NAME as RECIBIO,"
                       " o.NOTES, o.ITEMS_COUNT, o.ITEMS_TOTAL_PRICE"
                       " from DEPOT_OUT o left join CAT_OUT_DESC t on t.ID = o.ID_TYPE"
                       " left join CAT_EMPLOYEES e on e.ID = o.ID_USER left join CAT_EMPLOYEES r on r.ID = o.ID_RECIBIO"
                       " where o.ID = ?"),
        {pid});
}

QvReport::Pipeline TdmData::qryOutItems(int pid)
{
    const QvReport::Pipeline items = qv::queryPipeline(dbQXV2(), QStringLiteral("OutItems"),
        QStringLiteral("select i.ID, p.CODE, i.DESC_, i.NO_LOTE, i.QTY, i.PRICE, i.TAX, i.OBS_"
                       " from DEPOT_OUT_ITEMS i left join PRODUCTS p on p.ID = i.ID_PRODUCT"
                       " where i.ID_OUT = ? order by i.ID"),
        {pid});
    // The line total printed is quantity times price, whatever the stored column holds.
    return qv::withField(items, QStringLiteral("TOTAL"), [](const QVariantMap &row) {
        // A quantity of 3 at 12.50 gives 37.50; TAX is a separate column and is not added.
        return (qv::Currency::fromVariant(row.value(QStringLiteral("QTY")))
                * qv::Currency::fromVariant(row.value(QStringLiteral("PRICE"))))
            .toSql();
    });
}

// The terminal's own settings and ticket texts for this number. They are read for every document,
// even when the business's template is the one printed, and a terminal without such a row gives an
// empty pipeline.
QvReport::Pipeline TdmData::reportLocalRow(int nIDReport)
{
    return qv::queryPipeline(dbLocal(), QStringLiteral("ReportLocal"),
        QStringLiteral("select id_internal, name, type_print, head_ticket, foot_ticket, ini_ticket, fin_ticket"
                       " from tbl_report where id_internal = ?"),
        {nIDReport});
}
