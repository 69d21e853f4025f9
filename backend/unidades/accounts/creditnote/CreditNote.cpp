#include "accounts/creditnote/CreditNote.h"

#include "cfdi/CfdiXml.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/AmountInWords.h"
#include "core/seams/SpanishMessageDialog.h"
#include "mail/CorreoCfdi.h"
#include "printout/CfdiPrintout.h"
#include "records/ElectronicRecords.h"
#include "sales/checkout/InvoiceStage.h"
#include "ssl/CertificadoEmpresa.h"
#include "ssl/FacturaTipos.h"
#include "stamping/Timbrado.h"

#include <QSqlQuery>

namespace qv::acct {

namespace {

void exec(QSqlDatabase &local, const SqlScript &s)
{
    QString why;
    if (!runScript(local, s, {}, &why))
        throw DbError(why.toStdString());
}

void error(const QString &text)
{
    TSpanishDialog::MessageDlg(text, mtError, mbOK, 0);
}

// amount with tax at percentage p: price = A / (1 + p/100), tax = p/100 x price.
std::pair<Currency, Currency> split(Currency withTax, int perc, int digit)
{
    const Currency price =
        (withTax * Currency::fromUnits(100) / Currency::fromUnits(100 + perc)).roundTo(digit);
    const Currency tax = (price * Currency::fromUnits(perc) / Currency::fromUnits(100)).roundTo(digit);
    return {price, tax};
}

int nextLocal(const QSqlDatabase &local, const char *column)
{
    return scalarInt(local, QStringLiteral("select coalesce(max(%1), 0) + 1 from parts").arg(QLatin1String(column)));
}

bool certificate(TdmData &dm, cfdi::CertificadoEmpresa &cert)
{
    try {
        return cfdi::generate_data_certificado(dm.dbQXV2(), dm.FIDCompany, dm.FRutaFileCertificado, dm.FRutaFileKey,
                                               cert);
    } catch (const cfdi::FacturaError &e) {
        error(e.message());
        return false;
    }
}

cfdi::ArgumentosCfdi arguments(const CreditNoteRequest &r, const NoteTotals &t, const QString &folio)
{
    cfdi::ArgumentosCfdi a;
    a.nIDCliente = r.client;
    a.nNoFolio = folio;
    a.strFormaPago = r.formaClave;
    a.strClaveUsoCDFI = r.usoClave;
    a.cIvaPtv = t.tax;
    a.cSubTotalNeto = t.sub;
    a.strMetodopago = r.metodoClave;
    a.strTipoDocumento = QStringLiteral("E");
    a.claveRelacion = r.related.empty() ? QString() : r.relacionClave;
    for (const RelatedUuid &u : r.related)
        a.strUuidRelacionados << u.uuid;
    a.dtDate = QDate::currentDate();
    a.dtTime = QTime::currentTime();
    return a;
}

} // namespace

QString tipoDocText(int tipoDoc)
{
    switch (tipoDoc) {
    case 0:
        return QStringLiteral("Factura");
    case 1:
        return QStringLiteral("Complemento de pago");
    default:
        return QStringLiteral("No definido");
    }
}

RelatedUuid relatedInvoice(const QSqlDatabase &main, const QString &uuid)
{
    RelatedUuid r;
    r.uuid = uuid.trimmed();
    r.tipoDoc = 0;
    r.idBill = scalarInt(main,
                         QStringLiteral("select first 1 id from electronic_bill where trim(uid) = trim(?) "
                                        "and coalesce(id_tipocomprobante, 1) = 1 order by id"),
                         {r.uuid});
    return r;
}

std::optional<QList<int>> parseDocumentIds(const QString &text)
{
    QList<int> ids;
    if (text.trimmed().isEmpty())
        return ids;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = piece.trimmed().toInt(&ok);
        if (!ok || id <= 0)
            return std::nullopt;
        ids << id;
    }
    return ids;
}

NoteTax noteTax(const QSqlDatabase &main, int taxId)
{
    NoteTax t;
    QSqlQuery q = run(main, QStringLiteral("select id, clave, valor_tasa, factor, perc from cat_taxes where id = ?"),
                      {taxId});
    if (q.next()) {
        t.id = q.value(0).toInt();
        t.clave = dbText(q.value(1)).trimmed();
        t.valorTasa = dbText(q.value(2)).trimmed();
        t.factor = dbText(q.value(3)).trimmed();
        t.perc = q.value(4).isNull() ? 0 : int(q.value(4).toDouble());
    }
    return t;
}

void addAmountConcept(QSqlDatabase local, const NoteTax &tax, Currency amount, const QString &uuid, int digit)
{
    const auto [price, t] = split(amount, tax.perc, digit);
    exec(local, {{QStringLiteral("delete from parts"), {}},
                 {QStringLiteral("delete from parts_impuestos"), {}},
                 {QStringLiteral("delete from parts_parts"), {}},
                 {QStringLiteral("insert into parts (id, id_prod, seq, clv_iva, tasa_cuota_iva, factor_iva, code, "
                                 "code_ex, barcode, clv_producto, clv_unidad, unid, qty, desc_short, desc_long, price, "
                                 "tax, total, marca, unitario_neto, importe_neto, cDescIndividual, monto_desc, id_tax) "
                                 "values (1, 0, 1, ?, ?, ?, '84111506', '84111506', '84111506', '84111506', 'ACT', "
                                 "'Actividad', 1, 'Devolución de productos ', ?, ?, ?, ?, '', ?, ?, 0, 0, ?)"),
                  {tax.clave, tax.valorTasa, tax.factor, QStringLiteral("Devolución productos : ") + uuid,
                   price.toSql(), t.toSql(), (price + t).toSql(), price.toSql(), price.toSql(), tax.id}}});
}

void applyTax(QSqlDatabase local, const NoteTax &tax, int digit)
{
    SqlScript s;
    for (const ConceptRow &c : concepts(local)) {
        const auto [price, t] = split(c.price + c.tax, tax.perc, digit);
        s << SqlStatement{QStringLiteral("update parts set price = ?, tax = ?, total = ?, unitario_neto = ?, "
                                         "importe_neto = ?, cDescIndividual = 0, monto_desc = 0, clv_iva = ?, "
                                         "tasa_cuota_iva = ?, factor_iva = ?, marca = '', id_tax = ? where seq = ?"),
                          {price.toSql(), t.toSql(), (price + t).toSql(), price.toSql(),
                           (price * Currency::fromDouble(c.qty)).roundTo(digit).toSql(), tax.clave, tax.valorTasa,
                           tax.factor, tax.id, c.seq}};
    }
    exec(local, s);
}

void editConcept(QSqlDatabase local, int seq, const QString &desc, Currency withTax, int perc, int digit)
{
    for (const ConceptRow &c : concepts(local)) {
        if (c.seq != seq)
            continue;
        const auto [price, t] = split(withTax, perc, digit);
        const Currency q = Currency::fromDouble(c.qty);
        exec(local, {{QStringLiteral("update parts set desc_short = ?, price = ?, tax = ?, total = ?, unitario_neto = "
                                     "?, importe_neto = ?, cDescIndividual = 0, monto_desc = 0 where seq = ?"),
                      {desc, price.toSql(), t.toSql(), ((price + t) * q).roundTo(digit).toSql(), price.toSql(),
                       (price * q).roundTo(digit).toSql(), seq}}});
    }
}

void setConceptQuantity(QSqlDatabase local, int seq, double qty, int digit)
{
    if (qty <= 0)
        return;
    const Currency q = Currency::fromDouble(qty);
    for (const ConceptRow &c : concepts(local))
        if (c.seq == seq)
            exec(local, {{QStringLiteral("update parts set qty = ?, total = ?, importe_neto = unitario_neto * ?, "
                                         "monto_desc = cDescIndividual * ? where seq = ?"),
                          {qty, ((c.price + c.tax) * q).roundTo(digit).toSql(), qty, qty, seq}}});
}

void deleteConcept(QSqlDatabase local, int seq, int id)
{
    exec(local, {{QStringLiteral("delete from parts where seq = ?"), {seq}},
                 {QStringLiteral("delete from parts_parts where seq = ?"), {id}},
                 {QStringLiteral("delete from parts_impuestos where id_parts = ?"), {id}}});
}

void addProductConcept(QSqlDatabase local, const ProductConcept &p, int digit)
{
    const int existing = scalarInt(local, QStringLiteral("select coalesce(max(seq), 0) from parts where id_prod = ?"),
                                   {p.idProd});
    if (existing > 0) {
        const double qty = scalar(local, QStringLiteral("select qty from parts where seq = ?"), {existing}).toDouble();
        setConceptQuantity(local, existing, qty + p.qty, digit);
        return;
    }
    const Currency q = Currency::fromDouble(p.qty);
    const Currency real = p.price + p.tax;
    exec(local, {{QStringLiteral("insert into parts (id, id_prod, seq, code, code_ex, barcode, clv_unidad, "
                                 "clv_producto, unid, qty, desc_short, desc_long, marca, unitario_neto, importe_neto, "
                                 "perc_desc, cDescIndividual, monto_desc, clv_iva, tasa_cuota_iva, factor_iva, price, "
                                 "tax, precio_real, total, id_tax, id_moneda, cambio) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, 1, 1)"),
                  {nextLocal(local, "id"), p.idProd, nextLocal(local, "seq"), p.code, p.codeEx, p.barcode, p.clvUnidad,
                   p.clvProducto, p.unid, p.qty, p.desc, p.descLong, p.marca, p.price.toSql(),
                   (p.price * q).roundTo(digit).toSql(), p.clvIva, p.tasa, p.factor, p.price.toSql(), p.tax.toSql(),
                   real.toSql(), (real * q).roundTo(digit).toSql(), p.idTax}}});
}

QString productConcept(const QSqlDatabase &main, int product, double qty, bool taxIncluded, bool billing,
                       ProductConcept &out)
{
    QSqlQuery q = run(main, QStringLiteral("select p.id, p.code, p.code_ex, p.barcode, p.desc_short, p.desc_long, "
                                           "u.clave, u.name, p.clv_productosat, b.name, "
                                           "(select first 1 pp.price from products_prices pp where pp.id_product = "
                                           "p.id and pp.is_main = 1), t.id, t.clave, t.valor_tasa, t.factor, t.perc "
                                           "from products p left join cat_units u on u.id = p.id_unit "
                                           "left join cat_brands b on b.id = p.id_brand "
                                           "left join cat_taxes t on t.id = p.id_tax where p.id = ?"),
                      {product});
    if (!q.next())
        return QStringLiteral("No se pudo encontrar el producto indicado.\r\n\r\nPor favor intente con otro código.");
    out = {};
    out.idProd = product;
    out.qty = qty;
    out.code = dbText(q.value(1));
    out.codeEx = dbText(q.value(2));
    out.barcode = dbText(q.value(3));
    out.desc = dbText(q.value(4));
    out.descLong = out.desc + QStringLiteral(" (") + dbText(q.value(5)) + QLatin1Char(')');
    out.clvUnidad = dbText(q.value(6)).trimmed();
    out.unid = dbText(q.value(7));
    out.clvProducto = dbText(q.value(8)).trimmed();
    out.marca = dbText(q.value(9));
    if (billing && out.clvProducto.isEmpty())
        return QStringLiteral("El producto no cuenta con una clave del SAT.");
    if (out.clvUnidad.isEmpty())
        return QStringLiteral("El producto no cuenta con unidad de medida/Clave de unidad.");
    const Currency price = Currency::fromVariant(q.value(10));
    if (price <= Currency())
        return QStringLiteral("No se encontró un precio de venta asigando para el producto.\n\rCódigo = ") + out.code +
               QStringLiteral("\n\r") + QStringLiteral("Descripción = ") + out.desc;
    out.idTax = q.value(11).toInt();
    out.clvIva = dbText(q.value(12)).trimmed();
    out.tasa = dbText(q.value(13)).trimmed();
    out.factor = dbText(q.value(14)).trimmed();
    const int perc = q.value(15).isNull() ? 0 : int(q.value(15).toDouble());
    if (taxIncluded) {
        const auto [p, t] = split(price, perc, -6);
        out.price = p;
        out.tax = t;
    } else {
        out.price = price;
        out.tax = price * Currency::fromUnits(perc) / Currency::fromUnits(100);
    }
    return {};
}

int invoiceLineCount(const QSqlDatabase &main, int idBill)
{
    return scalarInt(main,
                     QStringLiteral("select count(*) from documents_parts dp join documents d on d.id = dp.id_doc "
                                    "where d.id_bill = ?"),
                     {idBill});
}

int addInvoiceConcepts(const QSqlDatabase &main, QSqlDatabase local, int idBill, int digit)
{
    QSqlQuery q = run(main, QStringLiteral("select dp.id_prod, dp.qty, dp.price, dp.tax, dp.code, dp.code_ex, "
                                           "dp.barcode, u.clave, p.clv_productosat, dp.unid, dp.desc_short, "
                                           "dp.desc_long, b.name, dp.clv_iva, dp.tasa_cuota_iva, dp.factor_iva, "
                                           "dp.id_tax from documents_parts dp join documents d on d.id = dp.id_doc "
                                           "left join products p on p.id = dp.id_prod "
                                           "left join cat_units u on u.id = p.id_unit "
                                           "left join cat_brands b on b.id = p.id_brand "
                                           "where d.id_bill = ? order by d.id, dp.seq"),
                      {idBill});
    int added = 0;
    while (q.next()) {
        ProductConcept c;
        c.idProd = q.value(0).toInt();
        c.qty = q.value(1).toDouble();
        c.price = Currency::fromVariant(q.value(2));
        c.tax = Currency::fromVariant(q.value(3));
        c.code = dbText(q.value(4));
        c.codeEx = dbText(q.value(5));
        c.barcode = dbText(q.value(6));
        c.clvUnidad = dbText(q.value(7)).trimmed();
        c.clvProducto = dbText(q.value(8)).trimmed();
        c.unid = dbText(q.value(9));
        c.desc = dbText(q.value(10));
        c.descLong = dbText(q.value(11));
        c.marca = dbText(q.value(12));
        c.clvIva = dbText(q.value(13)).trimmed();
        c.tasa = dbText(q.value(14)).trimmed();
        c.factor = dbText(q.value(15)).trimmed();
        c.idTax = q.value(16).toInt();
        addProductConcept(local, c, digit);
        ++added;
    }
    return added;
}

std::vector<ConceptRow> concepts(const QSqlDatabase &local)
{
    QSqlQuery q = run(local, QStringLiteral("select id, seq, qty, code, clv_unidad, desc_short, price, tax, total, "
                                            "importe_neto from parts order by seq"));
    std::vector<ConceptRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), dbText(q.value(3)),
                        dbText(q.value(4)), dbText(q.value(5)), Currency::fromVariant(q.value(6)),
                        Currency::fromVariant(q.value(7)), Currency::fromVariant(q.value(8)),
                        Currency::fromVariant(q.value(9))});
    return rows;
}

NoteTotals noteTotals(const QSqlDatabase &local, bool multiTax, int digit)
{
    NoteTotals t;
    QSqlQuery q = run(local, QStringLiteral("select id, importe_neto, monto_desc, tasa_cuota_iva from parts "
                                            "order by seq"));
    while (q.next()) {
        const Currency base = Currency::fromVariant(q.value(1)) - Currency::fromVariant(q.value(2));
        if (multiTax) {
            QSqlQuery taxes = run(local, QStringLiteral("select importe from parts_impuestos where id_parts = ?"),
                                  {q.value(0).toInt()});
            while (taxes.next())
                t.tax = t.tax + Currency::fromVariant(taxes.value(0)).roundTo(digit);
        } else {
            const Currency rate = Currency::fromString(dbText(q.value(3)).trimmed()).value_or(Currency());
            t.tax = t.tax + (base * rate).roundTo(digit);
        }
        t.sub = t.sub + base.roundTo(digit);
    }
    return t;
}

int storeCreditNote(TdmData &dm, const CreditNoteRequest &r, const StampedNote &s)
{
    int id = 0;
    QString why;
    {
        ScriptTransaction tx(dm);
        try {
            if (!tx.active())
                throw DbError(tx.error().toStdString());
            QSqlDatabase db = dm.dbQXV2();
            id = tx.insertReturning(
                       QStringLiteral("insert into ELECTRONIC_BILL (ID_DOC, AMOUNT_SUB, AMOUNT_TAX, AMOUNT_TOTAL, "
                                      "AMOUNT_WORLD, DATE_, TIME_, STATUS_FACTURA, STR_RUTAPDF, STR_RUTA, uid, "
                                      "no_folio, str_serie, id_sucursal, ID_CLIENTE, ID_FORMAPAYMENT, id_metodopago, "
                                      "id_usocfdi, ID_USER, id_payment, id_retencion, no_cuenta, ID_TIPOCOMPROBANTE, "
                                      "B_TIPOXML, B_RELACIONADO) values (?, ?, ?, ?, ?, current_date, current_time, "
                                      "1, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 0, 0, '', 2, 1, ?)"),
                       {r.fidr, s.totals.sub.toSql(), s.totals.tax.toSql(), s.totals.total().toSql(),
                        AmountInWords(1, s.totals.total().toDouble()), s.files.value(QStringLiteral("rutaPDF")),
                        s.files.value(QStringLiteral("rutaFolder")), s.uuid, s.folio,
                        cfdi::str_seriefactura(db, dm.FIDCompany), r.client, r.formaId, r.metodoId, r.usoId,
                        dm.FIdUser, r.related.empty() ? 0 : 1},
                       QStringLiteral("ID"))
                     .toInt();
            SqlScript script;
            for (const ConceptRow &c : concepts(dm.dbLocal()))
                script << SqlStatement{QStringLiteral("insert into ELECTRONIC_BILL_PARTS (ID_BILL, ID_PRODUCTO, QTY, "
                                                      "CONCEPTO, PRICE, TAX, TOTAL) values (?, 0, 1, ?, ?, ?, ?)"),
                                       {id, c.desc, c.importeNeto.toSql(), c.tax.toSql(), c.total.toSql()}};
            QList<int> marked = r.documents;
            if (r.fidr >= 1)
                marked.prepend(r.fidr);
            for (int doc : marked)
                script << SqlStatement{QStringLiteral("update DOCUMENTS set B_ONLINE = 2, ID_BILL = ?, b_timbrado = 1 "
                                                      "where id = ?"),
                                       {id, doc}};
            if (r.fidr >= 1 && !r.insertSaldos)
                script << SqlStatement{QStringLiteral("insert into SALDOS (id_cliente, id_doc_generate, fecha, monto, "
                                                      "id_tipo, ID_USER_GENERATE, f_aplicate) "
                                                      "values (?, ?, current_date, ?, 1, ?, 0)"),
                                       {r.client, r.fidr, s.totals.total().toSql(), dm.FIdUser}};
            for (const RelatedUuid &u : r.related)
                script << SqlStatement{QStringLiteral("insert into ELECTRONIC_RELATIONAL (ID_REL, UID, TIPO_, "
                                                      "ID_DETAIL, TIPO_MASTER, DATE_) values (?, ?, ?, ?, 2, "
                                                      "current_date)"),
                                       {id, u.uuid, u.tipoDoc, u.idBill}};
            if (!tx.exec(script))
                throw DbError(tx.error().toStdString());
            if (!cfdi::updateFolio(db, dm.FIDCompany, cfdi::TipoFolio::Egreso, s.folio))
                throw DbError("el folio de la nota de crédito no se pudo avanzar");
            if (!tx.commit())
                throw DbError(tx.error().toStdString());
        } catch (const std::exception &e) {
            id = 0;
            why = QString::fromUtf8(e.what());
        }
    }
    if (id > 0)
        return id;
    TdmData::Bitacora(QStringLiteral("storeCreditNote: ") + why);
    // The stamped number is spent whatever happened to the rows.
    if (!cfdi::updateFolio(dm.dbQXV2(), dm.FIDCompany, cfdi::TipoFolio::Egreso, s.folio))
        TdmData::Bitacora(QStringLiteral("El folio %1 de la nota de crédito %2 no quedó guardado.")
                              .arg(s.folio)
                              .arg(s.uuid));
    checkout::reportStampedNotStored(QStringLiteral("la nota de crédito"), s.uuid, s.files);
    return 0;
}

StampedNote stampCreditNote(TdmData &dm, const CreditNoteRequest &r)
{
    StampedNote s;
    cfdi::CertificadoEmpresa cert;
    if (!certificate(dm, cert))
        return s;
    TdmDatalocal::FolioGuard lock(*dmDatalocal);
    if (!lock.held())
        return s;
    try {
        s.totals = noteTotals(dm.dbLocal(), r.multiTax, dm.FNO_DIGITS);
        s.folio = cfdi::nextFolio(dm.dbQXV2(), dm.FIDCompany, cfdi::TipoFolio::Egreso);
        const cfdi::ResultadoCfdi xml =
            cfdi::create_xml(dm, cert, arguments(r, s.totals, QString::number(s.folio)));
        if (xml.path.isEmpty())
            return s;
        const QByteArray json = cfdi::stampingRequestBody(xml.path, cfdi::uuidBill(dm.dbQXV2(), dm.FIDCompany));
        QStringList response;
        s.files = cfdi::timbrar_factura(dm, dm.FBillUrl, json, response, dm.FBillPw, 0, 0, QDate(), QString());
    } catch (const std::exception &e) {
        error(QStringLiteral("No se pudo generar la nota de crédito.\r\n") + QString::fromUtf8(e.what()));
        s.files.clear();
    }
    s.uuid = s.files.value(QStringLiteral("uuid"));
    s.stamped = !s.uuid.isEmpty();
    if (!s.stamped)
        return s;
    s.billId = storeCreditNote(dm, r, s);
    cfdi::billPrint(s.files.value(QStringLiteral("rutaPDF")));
    return s;
}

bool previewCreditNote(TdmData &dm, const CreditNoteRequest &r)
{
    cfdi::CertificadoEmpresa cert;
    if (!certificate(dm, cert))
        return false;
    try {
        const NoteTotals t = noteTotals(dm.dbLocal(), r.multiTax, dm.FNO_DIGITS);
        const cfdi::ResultadoCfdi xml = cfdi::create_xml(dm, cert, arguments(r, t, QStringLiteral("S/D")));
        if (xml.path.isEmpty())
            return false;
        cfdi::ImpresionCfdi p;
        p.AFilename = xml.path;
        p.bPreview = true;
        p.nIDReporte = 1006;
        cfdi::GeneratePDFFromXML(dm, p);
        return true;
    } catch (const std::exception &e) {
        error(QStringLiteral("No se pudo generar la nota de crédito.\r\n") + QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace qv::acct
