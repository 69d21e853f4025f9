/*
 * Builds the statements behind the document pages and holds the rules for enabling actions and
 * colouring rows. Nothing is run here: a query function returns SQL text with its list of values.
 * Since placeholders are matched by position, a condition and its values are always added together
 * and in the same order. Column names do go into the text, but they come from constants in this
 * code, while filter values are bound. The two electronic lists share one function for their
 * conditions, and the five master lists take their user limit from addUser.
 */
#include "main/documents/DocumentLists.h"

#include "accounts/documents/SalesDocumentRows.h"

#include <QStringList>

#include <algorithm>

namespace qv::mainwin::docs {

namespace {

// The user condition of a list, or nothing when every user's rows are shown.
void addUser(QString &sql, QVariantList &values, const UserScope &user, const char *column)
{
    if (!user)
        return;
    // The id is bound at both ends, so user 7 becomes "between 7 and 7", which is plain equality.
    // The text starts with "and", so the statement must already have its where.
    sql += QStringLiteral(" and (%1 between ? and ?)").arg(QLatin1String(column));
    values << *user << *user;
}

// A null or unknown code gives an empty text. The trim removes blanks the engine may add when
// literals of different length share one case result.
QString tipoXml(const char *column)
{
    return QStringLiteral("trim(case %1 when 0 then '3.2' when 1 then '3.3' when 2 then '4.0' else '' end)")
        .arg(QLatin1String(column));
}

} // namespace

// Either flag alone lifts the limit, and the user id is then ignored.
UserScope userScope(bool administrator, bool showAllDocuments, int userId)
{
    if (administrator || showAllDocuments)
        return std::nullopt;
    return userId;
}

namespace {

QString salesSelect(bool perRow)
{
    // The pieces are spliced in at fixed places. Most get their alias here, but client, vehicle
    // and email are inserted without one, so their names must come with the piece. The joins they
    // depend on are added at the very end, which is why both parts must come from the same call.
    const qv::acct::PerDocumentColumns per = qv::acct::perDocumentColumns(perRow);
    // For class 6 the paid and owed amounts come from the two procedures instead of the document's
    // columns. st_dev is 0 while such a document still has an unapplied balance and 1 when none is
    // left; other classes always show 0. The invoice is a left join, so documents without one stay
    // listed.
    return QStringLiteral(
               "select d.id, d.id_class, d.id_status, d.id_client, d.id_pmtmtd, d.t_folio, "
               "iif(d.t_folio = 1, d.doc_noid, cast(d.doc_no as varchar(250))) Folio, "
               "trim(case when d.id_class in (0, 1) then coalesce(cast(elec.no_folio as varchar(20)), 'No facturado') "
               "else 'No Aplica' end) Folio_factura, "
               "d.doc_date, d.doc_time, d.doc_payment, ") +
           per.tenders +
           QStringLiteral(
               " Tipo_pago, ") +
           per.client +
           QStringLiteral(
               ", ") +
           per.user + QStringLiteral(" Usuario, d.amount_sub, d.amount_tax, d.amount_total, "
               "iif(d.id_class = 6, (select su.valor_aplicado from proc_saldousado(d.id) su), d.amount_payment) "
               "amount_payment, "
               "iif(d.id_class = 6, (select sp.valor_pendiente from proc_saldopendiente(d.id) sp), d.amount_saldo) "
               "amount_saldo, ") +
           per.docClass + QStringLiteral(" Clase_doc, ") + per.status + QStringLiteral(" Estatus_doc, "
               "d.b_timbrado, "
               "iif(d.id_class = 6, iif(exists(select 1 from saldos s where s.id_doc_generate = d.id and "
               "s.f_aplicate = 0), 0, 1), 0) st_dev, ") +
           per.vehicle + QStringLiteral(", ") + per.discount +
           QStringLiteral(" aplico_desc, d.no_cuenta, ") + per.email +
           QStringLiteral(", d.notas_, elec.id id_factura, elec.uid uid_factura, "
                          "tc.name tipo_comprobante, ") +
           tipoXml("elec.b_tipoxml") + QStringLiteral(" Tipo_xml, elec.b_tipoxml, d.FOLIO_TMP, ") + per.returns +
           QStringLiteral(" devoluciones, ") + per.method + QStringLiteral(" metodo_pago, d.strcuenta "
                          "from documents d "
                          "left join electronic_bill elec on elec.id = d.id_bill "
                          "left join sat_tcomprobante tc on tc.id = elec.id_tipocomprobante ") +
           per.joins;
}

} // namespace

QString salesDocumentsSelect()
{
    return salesSelect(false);
}

// Company, user and kind come first and hold for both ways of searching; the folio search skips
// only the conditions in its else branch.
SqlStatement salesDocumentsQuery(const SalesFilter &f, int company, const UserScope &user)
{
    QString sql = salesSelect(true) + QStringLiteral("where d.id_company = ?");
    QVariantList values{company};
    addUser(sql, values, user, "d.id_user");
    // Kind 1 is wider than class 1: it also brings stamped documents of other classes. Kind 99 is
    // the unstamped part of class 0, 100 adds no condition, and any other number is taken as a
    // class, so 5 lists just class 5.
    if (f.kind == 1) {
        sql += QStringLiteral(" and ((d.b_timbrado = 1) or (d.id_class = 1))");
    } else if (f.kind == 99) {
        sql += QStringLiteral(" and ((d.b_timbrado = 0) and (d.id_class = 0))");
    } else if (f.kind != 100) {
        sql += QStringLiteral(" and (d.id_class = ?)");
        values << f.kind;
    }
    if (f.byFolio) {
        // A folio search ignores dates, client and state.
        sql += QStringLiteral(" and d.doc_no = ?");
        values << f.folio;
    } else {
        // Both dates are included, so the same day in from and to lists that day.
        if (f.byDate) {
            sql += QStringLiteral(" and (d.doc_date between ? and ?)");
            values << f.from << f.to;
        }
        if (f.byClient) {
            sql += QStringLiteral(" and d.id_client = ?");
            values << f.clientId;
        }
        if (f.byStatus) {
            sql += QStringLiteral(" and d.id_status = ?");
            values << f.status;
        }
    }
    sql += QStringLiteral(" order by d.id");
    return {sql, values};
}

namespace {

// The columns one electronic list filters on.
struct ElectronicColumns
{
    // Filled by position in the two query functions, so a new or moved member must be matched
    // there. The texts go into the SQL as they are and must stay constants, never typed input.
    const char *state, *user, *date, *client, *uid, *folio, *order;
    int firstState;  // the state "Consultar" item 1 asks for
    const char *all; // the condition of item 0
};

// "Consultar" item k asks for state firstState + k - 1; item 0 for every state.
SqlStatement finishElectronic(QString sql, const ElectronicFilter &f, const UserScope &user, const ElectronicColumns &c)
{
    QVariantList values;
    // With firstState 1, item 2 asks for state 2; with firstState 0 it asks for state 1. Both mean
    // cancelled in their own list, which is why the offset differs.
    if (f.type >= 1 && f.type <= 3) {
        sql += QStringLiteral("where %1 = ?").arg(QLatin1String(c.state));
        values << c.firstState + f.type - 1;
    } else {
        // Item 0, or an index outside 1 to 3, still writes a where, because the conditions that
        // follow all begin with "and". A row with a null state does not pass this comparison.
        sql += QStringLiteral("where %1 %2").arg(QLatin1String(c.state), QLatin1String(c.all));
    }
    addUser(sql, values, user, c.user);
    if (f.byDate) {
        sql += QStringLiteral(" and (%1 between ? and ?)").arg(QLatin1String(c.date));
        values << f.from << f.to;
    }
    if (f.byClient) {
        sql += QStringLiteral(" and %1 = ?").arg(QLatin1String(c.client));
        values << f.clientId;
    }
    if (f.byUid) {
        sql += QStringLiteral(" and %1 = ?").arg(QLatin1String(c.uid));
        values << f.uid;
    }
    // Unlike in the sales list, the folio is combined with the date, client and UUID conditions,
    // so a folio outside the chosen dates is not found.
    if (f.byFolio) {
        sql += QStringLiteral(" and %1 = ?").arg(QLatin1String(c.folio));
        values << f.folio;
    }
    sql += QStringLiteral(" order by %1").arg(QLatin1String(c.order));
    return {sql, values};
}

} // namespace

SqlStatement invoicesQuery(const ElectronicFilter &f, const UserScope &user)
{
    // The document is joined only when exactly one points to the invoice. Without that test an
    // invoice covering three documents would be listed three times. With none or several, payment
    // state and amounts come from the invoice's own columns. When id_metodopago is 1 the invoice
    // counts as settled: a total of 1160 shows 1160 paid and 0 owed.
    QString sql =
        QStringLiteral(
            "select e.id, e.no_folio, e.uid, e.amount_sub, e.amount_tax, e.amount_total, "
            "trim(case e.status_factura when 0 then 'No facturado' when 1 then 'Facturado' when 2 then 'Cancelado' "
            "when 3 then 'Esperando confirmación' else '' end) Estatus, "
            "c.name Cliente, c.rfc, u.name Usuario, fp.name FormaPago, e.date_, e.time_, e.str_rutapdf, e.str_ruta, "
            "e.id_doc, e.id_payment, c.email, e.status_factura, "
            "trim(case when e.id_tipocomprobante = 1 then "
            "  iif(e.id_metodopago = 1, (select s1.name from cat_doc_status s1 where s1.id = 1), "
            "      iif(d.id is not null, ds.name, es.name)) "
            "else 'No Aplica' end) Estatus_pago, "
            "iif(e.id_metodopago = 1, e.amount_total, iif(d.id is not null, d.amount_payment, e.pagado)) monto_pagado, "
            "iif(e.id_metodopago = 1, 0, iif(d.id is not null, d.amount_saldo, e.saldo)) saldo_pagar, "
            "tc.clave clv_comprobante, tc.name Comprobante, ") +
        tipoXml("e.b_tipoxml") +
        QStringLiteral(" Tipo_xml, coalesce(e.id_retencion, 0) id_retencion, "
                       "trim(iif((select count(d2.id) from documents d2 where d2.id_bill = e.id) > 1, 'CFDI Global', "
                       "'CFDI Ordinario')) Tipo, "
                       "mp.name Metodo_pago, uc.desc_ UsoCfdi, e.str_clave_cancel, e.str_msg_cancel "
                       "from electronic_bill e "
                       "left join documents d on (d.id_bill = e.id) and "
                       "((select count(d1.id) from documents d1 where d1.id_bill = e.id) = 1) "
                       "left join cat_doc_status ds on ds.id = d.id_status "
                       "left join cat_doc_status es on es.id = e.id_status "
                       "left join cat_clients c on c.id = e.id_cliente "
                       "left join cat_employees u on u.id = e.id_user "
                       "left join cat_pmtmtd fp on fp.id = e.id_formapayment "
                       "left join sat_tcomprobante tc on tc.id = e.id_tipocomprobante "
                       "left join sat_cat_metodopago mp on mp.id = e.id_metodopago "
                       "left join sat_cat_usocfdi uc on uc.id = e.id_usocfdi ");
    // The items of "Consultar" start at state 1 here, so state 0, "No facturado", appears only
    // under item 0.
    return finishElectronic(
        sql, f, user,
        {"e.STATUS_FACTURA", "e.id_user", "e.date_", "e.id_cliente", "e.uid", "e.no_folio", "e.id", 1, "< 100"});
}

SqlStatement complementsQuery(const ElectronicFilter &f, const UserScope &user)
{
    // The replaced complement is looked up by its id in the same table; a null or zero
    // id_comple_susti gives "No Aplica". Unlike the invoices, this select needs no joined
    // document.
    const QString sql = QStringLiteral(
        "select cmp.id, cmp.no_doc, fp.name Forma_pago, cmp.uid_complemento, cmp.fecha_pago, cmp.hora_pago, "
        "cmp.fecha_emision, cmp.hora_emision, cmp.no_letra, c.rfc, c.name cliente, c.email, "
        "trim(case cmp.st_cancelado when 0 then 'Activo' when 1 then 'Cancelado' when 2 then "
        "'Esperando confirmación' else '' end) Estatus, "
        "cmp.amount, "
        "iif(cmp.id_comple_susti > 0, (select s.uid_complemento from electronic_comple s where "
        "s.id = cmp.id_comple_susti), 'No Aplica') uuid_sustituido, "
        "cmp.ruta_pdf, cmp.ruta_general, cmp.st_cancelado, cmp.str_clave_cancel, cmp.str_msg_cancel "
        "from electronic_comple cmp "
        "left join cat_clients c on c.id = cmp.id_cliente "
        "left join cat_pmtmtd fp on fp.id = cmp.id_formapago ");
    // States start at 0 in this list, so item 1 asks for the active complements. Rows are ordered
    // by no_doc rather than by id.
    return finishElectronic(sql, f, user,
                            {"cmp.st_cancelado", "cmp.id_user", "cmp.fecha", "cmp.id_cliente", "cmp.uid_complemento",
                             "cmp.no_doc", "cmp.no_doc", 0, "<= 3"});
}

SqlStatement expensesQuery(const QDate &from, const QDate &to, int company, const UserScope &user)
{
    // The select takes all columns of documents_out, so a column added to that table reaches the
    // caller as well. The left joins keep an expense whose state or payment method has no match.
    QString sql =
        QStringLiteral("select d.*, s.name Estatus, p.name Metodo_pago, "
                       "trim(case d.id_tipodoc when 0 then 'RECIBO' when 1 then 'FACTURA' else '' end) Documento "
                       "from documents_out d "
                       "left join cat_doc_status s on s.id = d.id_status "
                       "left join cat_pmtmtd p on p.id = d.id_pmtmtd "
                       "where d.id_company = ? and (d.doc_date between ? and ?)");
    // Company and dates are already in the text, so their values go in before addUser appends the
    // two for the user.
    QVariantList values{company, from, to};
    addUser(sql, values, user, "d.id_user");
    sql += QStringLiteral(" order by d.id");
    return {sql, values};
}

SqlStatement receiptsQuery(const QDate &from, const QDate &to, const UserScope &user)
{
    // The period and the user are those of the payment, not of its document, so a payment taken
    // today on last month's note is listed today under whoever took it. Only classes 0, 1 and 5
    // are read, and class 5 shows "No Aplica" whatever its payment status is.
    QString sql = QStringLiteral(
        "select p.id, p.id_doc, p.monto, p.fecha, p.hora, d.doc_no Folio, c.name Cliente, u.name Usuario, "
        "cl.name Tipo, "
        "trim(iif(d.id_class = 5, 'No Aplica', case p.status when 0 then 'Pendiente' when 1 then 'Pagado' "
        "when 2 then 'Cancelado' else '' end)) Estatus, "
        "trim(case p.st_pago when 0 then 'Contado' when 1 then 'Abono' when 2 then 'Anticipo' else '' end) tipoPago, "
        "p.b_facturado, p.status, d.amount_total, fp.name Forma_pago, p.no_letra, p.id_pago_global "
        "from documents_cred_payment p "
        "join documents d on d.id = p.id_doc "
        "left join cat_clients c on c.id = d.id_client "
        "left join cat_employees u on u.id = p.id_user "
        "left join cat_doc_classes cl on cl.id = d.id_class "
        "left join cat_pmtmtd fp on fp.id = p.id_formapago "
        "where d.id_class in (0, 1, 5) and (p.fecha between ? and ?)");
    QVariantList values{from, to};
    addUser(sql, values, user, "p.id_user");
    sql += QStringLiteral(" order by p.id");
    return {sql, values};
}

// Takes an id range rather than a list, so one query serves the whole page. With masters 10 and 14
// listed, the lines of 11 to 13 come too if they exist, so the lines must be matched to their
// master by id_doc. firstId must not exceed lastId, or the range is empty.
SqlStatement expenseDetailQuery(int firstId, int lastId)
{
    return {QStringLiteral("select dp.*, c.name Concepto from documents_out_detail dp "
                           "left join cat_pmt_class c on c.id = dp.id_type "
                           "where dp.id_doc between ? and ? order by dp.id_doc"),
            {firstId, lastId}};
}

// Works by range like expenseDetailQuery, here over id_bill. The unit is reached through the
// product, so a line without a matching product is kept but has neither codes nor unit.
SqlStatement invoiceItemsQuery(int firstId, int lastId)
{
    return {QStringLiteral("select bp.id, bp.id_bill, bp.qty, un.name Unidad, p.code, p.code_ex, p.barcode, "
                           "bp.concepto, bp.price, bp.tax, bp.total from electronic_bill_parts bp "
                           "left join products p on p.id = bp.id_producto "
                           "left join cat_units un on un.id = p.id_unit "
                           "where bp.id_bill between ? and ? order by bp.id_bill"),
            {firstId, lastId}};
}

// All eight names are returned with either state, so applying the list also turns off what another
// page had enabled. The receipts page, or an unknown index, gets everything disabled.
std::vector<ActionState> actionsForPage(int page)
{
    const bool salesOrExpense = page == SalesPage || page == ExpensePage;
    const bool sales = page == SalesPage;
    const bool salesOrElectronic = page == SalesPage || page == ElectronicPage;
    return {
        {"lblDocNew", salesOrExpense},
        {"cmdApartado", salesOrExpense},
        {"cmdSendAdd", sales},
        {"cmdDocToBills", sales},
        {"cmdDocToNote", sales},
        {"lblDocRet", sales},
        {"cmdEnviarEmail", salesOrElectronic},
        {"cmdCancelbill", salesOrElectronic},
    };
}

// Status 2, cancelled, closes the returns, conversions and cancelling but not the mail: a class 0
// document with status 2 keeps just cmdEnviarEmail. cmdSendAdd, cmdApartado and cmdEnviarEmail
// look at the class alone. cmdAplicarDev needs class 6 and the st_dev 0 that the sales list
// computes for an unapplied balance.
std::vector<ActionState> actionsForDocument(int c, int s, int stDev)
{
    const auto in = [c](std::initializer_list<int> set) { return std::find(set.begin(), set.end(), c) != set.end(); };
    return {
        {"cmdSendAdd", c == 5},
        {"cmdEnviarEmail", in({0, 2, 3, 5, 6, 7})},
        {"cmdApartado", in({5, 3})},
        {"lblDocRet", in({0, 1}) && (s == 0 || s == 1)},
        {"cmdDocToBills", in({0, 3, 6}) && s != 2},
        {"cmdDocToNote", in({3, 5}) && s != 2},
        {"cmdCancelbill", in({0, 1, 5, 6}) && s != 2},
        {"cmdAplicarDev", c == 6 && stDev == 0},
    };
}

namespace {

// The two codes are parameters because the lists number their states differently: 2 is cancelled
// for an invoice but waiting for a complement.
std::optional<RowColour> colourOf(int value, int cancelled, int waiting)
{
    if (value == cancelled)
        return RowColour{QColor(241, 127, 99), QColor(Qt::white)};
    if (value == waiting)
        return RowColour{QColor(245, 222, 15), QColor(Qt::black)};
    return std::nullopt;
}

int readStatus(const QVariant &v)
{
    bool ok = false;
    // `ok` remains false for a null and becomes false for text that is no number; both end as 0, a
    // state neither list colours.
    const int n = v.isNull() ? 0 : v.toInt(&ok);
    return ok ? n : 0;
}

} // namespace

std::optional<RowColour> invoiceRowColour(const QVariant &statusFactura)
{
    return colourOf(readStatus(statusFactura), 2, 3);
}

std::optional<RowColour> complementRowColour(const QVariant &stCancelado)
{
    return colourOf(readStatus(stCancelado), 1, 2);
}

} // namespace qv::mainwin::docs
