/*
 * Moves a credit plan from the terminal's local DOCUMENTS_CORRIDA to the table of the same name in
 * dbQXV2, then shows it in print. storeInstalmentPlan reads the scratch rows, gathers the inserts
 * in one SqlScript and hands it to executeChecked together with the condition from noPlanYet.
 * print_corrida works from the stored rows, so it has to come after the save. The counting and
 * flag functions are single queries, and which of the two databases each one asks decides whether
 * it speaks of the draft or of the stored plan.
 */
#include "sales/checkout/InstalmentPlan.h"

#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/modules/dm_data.h"
#include "core/print/TemplatePrint.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QSqlQuery>

namespace qv::checkout {

bool activate_corrida()
{
    // A null flag is read as 0, so the feature counts as off until the column holds exactly 1.
    return scalarInt(dmData->dbQXV2(),
                     QStringLiteral("select coalesce(b_activate_cred_corrida, 0) from config where id = 1")) == 1;
}

namespace {
// The sum over no rows is null, and coalesce turns it into 0. A draft without a row of seq -1
// therefore gives zero, which hasDownPayment and storeInstalmentPlan both take as no down payment.
Currency downPaymentAmount()
{
    return Currency::fromVariant(scalar(
        dmData->dbLocal(), QStringLiteral("select coalesce(sum(total_cobrar), 0) from DOCUMENTS_CORRIDA where seq = -1")));
}
// Locking the document makes two tills storing a plan for it take turns, so the
// second finds the first's rows.
ReadCheck noPlanYet(int document)
{
    ReadCheck read;
    read.row(QStringLiteral("documents"), document, {});
    // The expected result is one row holding 0. A plan stored for this document in the meantime
    // makes the count differ, and the script is then not written.
    read.query(QStringLiteral("select count(*) from DOCUMENTS_CORRIDA where ID_DOC = ?"), {document}, {{0}});
    return read;
}

// Shared by the early count and the check inside the save, so both give the user the same message
// and the caller the same result.
PlanResult changedMeanwhile()
{
    TSpanishDialog::MessageDlg(ChangedMeanwhileMessage, mtWarning, mbOK);
    return PlanResult::ChangedMeanwhile;
}
} // namespace

bool hasDownPayment() { return downPaymentAmount() > Currency(); }

PlanResult storeInstalmentPlan(int document, bool stamped, const QString &uuid, const DownPaymentDialog &downPayment)
{
    const QSqlDatabase local = dmData->dbLocal();
    const int kind = scalarInt(dmData->dbQXV2(), QStringLiteral("select id_class from documents where id = ?"), {document});
    const Currency down = downPaymentAmount();
    // Done before the dialog so that nobody records a down payment for a document that already has
    // a plan. It does not replace noPlanYet, because another till can store a plan while the
    // dialog is open.
    if (scalarInt(dmData->dbQXV2(), QStringLiteral("select count(*) from DOCUMENTS_CORRIDA where ID_DOC = ?"),
                  {document}) > 0)
        return changedMeanwhile();
    SqlScript script;
    if (down > Currency()) {
        int payment = 0;
        QDate date = QDate::currentDate();
        // An unset downPayment is tested before the call because calling an empty std::function
        // throws. The dialog fills payment and date by reference; other kinds skip it and keep 0
        // and today.
        if (kind == 0 && !(downPayment && downPayment(document, down, stamped, uuid, payment, date)))
            return PlanResult::Cancelled;
        // The scratch row of seq -1 is not copied as it stands: it becomes SEQ 0 with TIPO_COBRO 0
        // and ESTATUS 1. The surcharge and penalty are 0, so MONTO and TOTAL_COBRAR both take the
        // same amount.
        script.append({QStringLiteral("insert into DOCUMENTS_CORRIDA (ID_DOC, ID_PAYMENT, ID_COBRATARIO, DATE_CREATE, "
                                      "TIME_CREATE, DATE_COBRO, DATE_CORRIDA, MONTO, RECARGO, TOTAL_COBRAR, TIPO_COBRO, "
                                      "PERC_MORATORIO, SEQ, MONTO_PENALIZACION, ESTATUS) values (?, ?, 0, current_date, "
                                      "current_time, ?, ?, ?, 0, ?, 0, 0, 0, 0, 1)"),
                       {document, payment, date, date, down.toSql(), down.toSql()}});
    }
    // TIPO_COBRO = 1 leaves out the down payment, already added above, which would otherwise be
    // stored twice. The loop reads the columns by position, with ESTATUS at 7 and
    // MONTO_PENALIZACION at 8, so a change to this list must be made in the insert and its values
    // too.
    QSqlQuery q = run(local, QStringLiteral("select DATE_CORRIDA, MONTO, RECARGO, TOTAL_COBRAR, TIPO_COBRO, "
                                            "PERC_MORATORIO, SEQ, ESTATUS, MONTO_PENALIZACION from DOCUMENTS_CORRIDA "
                                            "where TIPO_COBRO = 1 order by SEQ"));
    while (q.next())
        script.append({QStringLiteral("insert into DOCUMENTS_CORRIDA (ID_DOC, ID_PAYMENT, ID_COBRATARIO, DATE_CREATE, "
                                      "TIME_CREATE, DATE_CORRIDA, MONTO, RECARGO, TOTAL_COBRAR, TIPO_COBRO, "
                                      "PERC_MORATORIO, SEQ, ESTATUS, MONTO_PENALIZACION) values (?, 0, 0, current_date, "
                                      "current_time, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {document, q.value(0).toDate(), Currency::fromVariant(q.value(1)).toSql(),
                        Currency::fromVariant(q.value(2)).toSql(), Currency::fromVariant(q.value(3)).toSql(),
                        q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt(), q.value(7).toInt(),
                        Currency::fromVariant(q.value(8)).toSql()}});
    // An empty draft counts as stored: nothing is written and nothing is printed.
    if (script.isEmpty())
        return PlanResult::Stored;
    const CheckedSave saved = executeChecked(*dmData, noPlanYet(document), script);
    // Tested before saved() so that a plan stored by another till gets its own message instead of
    // the general write error.
    if (saved.changedMeanwhile())
        return changedMeanwhile();
    if (!saved.saved()) {
        TSpanishDialog::MessageDlg(QString::fromUtf8(PlanNotStored), mtError, mbOK);
        return PlanResult::Failed;
    }
    // Printing comes after the save and returns nothing, so a failed print still leaves the result
    // as Stored.
    print_corrida(document);
    return PlanResult::Stored;
}

void print_corrida(int document)
{
    try {
        // The left join keeps the plan printable when the document has no matching client. Only
        // instalments are listed, so the down payment stored with tipo_cobro 0 does not appear.
        const QvReport::Pipeline plan = queryPipeline(
            dmData->dbQXV2(), QStringLiteral("sqlCorrida"),
            QStringLiteral("select c.id, c.date_corrida, c.monto, c.recargo, c.monto_penalizacion, c.total_cobrar, "
                           "case c.estatus when 0 then 'PENDIENTE' when 1 then 'PAGADO' when 2 then 'CANCELADO' "
                           "else '' end estatus, cl.name, cl.address, cl.no_ext, cl.no_int, cl.colonia, cl.codepost, cl.phone_1, "
                           "cl.phone_2, cl.email "
                           "from documents_corrida c join documents d on d.id = c.id_doc "
                           "left join cat_clients cl on cl.id = d.id_client where c.id_doc = ? and c.tipo_cobro = 1 "
                           "order by c.seq"),
            {document});
        QvReport::Report *report = dmData->prepareTemplate(
            {1033, false, {}, true,
             {withAddress(plan, QStringLiteral("DOMICILIO"), {"ADDRESS", "NO_EXT", "NO_INT", "COLONIA", "CODEPOST"})}});
        // Only a print that returns false goes on to the message below. An exception reaches the
        // same message after being logged.
        if (!report || dmData->printReportTo(*report, QString(), true))
            return; // a missing template has been reported
    } catch (const std::exception &e) {
        TdmData::Bitacora(QStringLiteral("print_corrida: ") + QString::fromUtf8(e.what()));
    }
    TSpanishDialog::MessageDlg(QStringLiteral("La impresión no pudo realizarse intente de nuevo."), mtError, mbOK);
}

// Counts rows of any TIPO_COBRO in the draft. The comparison is strict, so a row due today is not
// yet counted.
int numero_adeudos()
{
    return scalarInt(dmData->dbLocal(),
                     QStringLiteral("select count(*) from DOCUMENTS_CORRIDA where DATE_CORRIDA < ?"), {QDate::currentDate()});
}

// Counts the instalments whatever their date or status, paid ones included. The down payment is
// left out by TIPO_COBRO.
int numero_adeudos_c(int document)
{
    return scalarInt(dmData->dbQXV2(),
                     QStringLiteral("select count(*) from DOCUMENTS_CORRIDA where ID_DOC = ? and TIPO_COBRO = 1"),
                     {document});
}

} // namespace qv::checkout
