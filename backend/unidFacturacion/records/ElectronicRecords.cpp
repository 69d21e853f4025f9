/*
 * Stores stamped bills and payment complements in the main database, proposes their folio numbers
 * and answers small look-ups about them. The state they share is the company row's counters and
 * the folios of stored documents; nextFolio reads both but writes neither. Storing a complement
 * also moves its counter, while storing a bill leaves the counter to a separate updateFolio call.
 * The two inserts catch exceptions, report them and return 0, whereas the look-ups have no
 * handler, so a database error there reaches the caller.
 */
#include "records/ElectronicRecords.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/money/AmountInWords.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"

namespace qv::cfdi {

namespace {

// The log entry is written before the dialog opens, so it does not wait for the user's answer.
void reportFailure(const QString &what, const QString &error)
{
    TdmData::Bitacora(what + QStringLiteral(": ") + error);
    TSpanishDialog::MessageDlg(what + QStringLiteral("\r\n") + error, mtError, mbOK, 0);
}

QString textOf(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    return qv::dbText(qv::scalar(db, sql, values));
}

// Ties a folio kind to its counter column in cat_company and to the query counting stored
// documents with a given folio. That query takes the folio as its single bound value.
struct FolioKind {
    const char *counter;
    const char *check;
};

// Factura, Egreso and Traslado share electronic_bill and are told apart by id_tipocomprobante, so
// folio 15 of one kind does not block folio 15 of another. The counter name is spliced into SQL
// text by nextFolio and updateFolio, because a column name cannot be bound; it must stay one of
// these literals.
FolioKind kindOf(TipoFolio t)
{
    switch (t) {
    case TipoFolio::Factura:
        return {"ID_ELECTRONICBILL", "select count(*) from electronic_bill where no_folio = ? and id_tipocomprobante = 1"};
    case TipoFolio::Egreso:
        return {"NO_EGRESO", "select count(*) from electronic_bill where no_folio = ? and id_tipocomprobante = 2"};
    case TipoFolio::Traslado:
        return {"NO_TRASLADO", "select count(*) from electronic_bill where no_folio = ? and id_tipocomprobante = 3"};
    case TipoFolio::Complemento:
        return {"NO_COMPLEMENTO", "select count(*) from electronic_comple where no_doc = ?"};
    }
    return {"ID_ELECTRONICBILL", ""};
}

} // namespace

// Id, quantity and amounts are read by position, the texts by column name, so reordering the
// select list means changing the indexes too. The seq order is also the order in which
// insertBillEctronic writes the concepts.
std::vector<LineaElectronica> lineasDeTrabajo(const QSqlDatabase &local)
{
    std::vector<LineaElectronica> out;
    QSqlQuery lines = qv::run(local, QStringLiteral("select id_prod, qty, desc_short, price, tax, total, obs_, B_OBJIMP_ "
                                                    "from parts order by seq"));
    while (lines.next())
        out.push_back({lines.value(0), lines.value(1).toDouble(), qv::text(lines, QStringLiteral("desc_short")),
                       Currency::fromVariant(lines.value(3)), Currency::fromVariant(lines.value(4)),
                       Currency::fromVariant(lines.value(5)), qv::text(lines, QStringLiteral("obs_")),
                       qv::text(lines, QStringLiteral("B_OBJIMP_"))});
    return out;
}

int insertBillEctronic(TdmData &dm, const FacturaElectronica &f)
{
    // Checked before any database work: " 12 " is trimmed and accepted as 12, while "A12" is
    // reported and returns 0 with no transaction begun.
    bool folioOk = false;
    const int folio = f.strFolio.trimmed().toInt(&folioOk);
    if (!folioOk) {
        reportFailure(QStringLiteral("No se pudo guardar la factura electrónica."),
                      QStringLiteral("El folio no es un número: ") + f.strFolio);
        return 0;
    }
    // Decides how the payment columns start. For a total of 1160.00, a deferred bill gets PAGADO
    // 0, SALDO 1160.00 and ID_STATUS 0; with another payment method it gets PAGADO 1160.00, SALDO
    // 0 and ID_STATUS 1.
    const bool deferred = f.nIDMetodopago == 2;
    try {
        // Read inside the try, so a failure here is reported in the same way as a failed insert.
        const QString serie = str_seriefactura(dm.dbQXV2(), dm.FIDCompany);
        ScriptTransaction tr(dm);
        // Values are bound by position, and the date, the time, STATUS_FACTURA, id_sucursal and
        // B_TIPOXML are written in the SQL without a placeholder. A new column therefore needs
        // matching changes in the column list, the values list and the bound list. STATUS_FACTURA
        // 1 is the state id_doc_electronic accepts as in force for a bill.
        const QVariant id = tr.insertReturning(
            QStringLiteral("insert into electronic_bill (ID_DOC, AMOUNT_SUB, AMOUNT_TAX, AMOUNT_TOTAL, AMOUNT_WORLD, "
                           "DATE_, TIME_, STATUS_FACTURA, STR_RUTAPDF, STR_RUTA, uid, no_folio, str_serie, "
                           "id_sucursal, ID_CLIENTE, ID_FORMAPAYMENT, ID_USER, id_payment, no_cuenta, id_metodopago, "
                           "id_retencion, id_usocfdi, PAGADO, SALDO, ID_STATUS, B_TIPOXML, CADENAQR, G_PERIODO, "
                           "G_MES, G_YEAR) values "
                           "(?, ?, ?, ?, ?, current_date, current_time, 1, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, 2, ?, ?, ?, ?)"),
            {f.nIDDoc, f.cSubtotal.toSql(), f.cTax.toSql(), f.cTotal.toSql(), AmountInWords(1, f.cTotal.toDouble()),
             f.strRutapdf, f.strFolderMain, f.uuid.trimmed(), folio, serie, f.nIDCliente, f.nIDFormapago,
             dm.GetLoggedUser(), f.nIDPayment, f.strCuenta, f.nIDMetodopago, f.nIdRetencion, f.nIdusocfdi,
             deferred ? Currency().toSql() : f.cTotal.toSql(), deferred ? f.cTotal.toSql() : Currency().toSql(),
             deferred ? 0 : 1, f.cadenaQR, f.clvPeriodo, f.clvMes, f.clvYear},
            QStringLiteral("ID"));
        const int billId = id.toInt();
        // Only an unset `lineas` falls back to the working copy; a list that is set but empty
        // stores a bill without concepts.
        for (const LineaElectronica &l : f.lineas ? *f.lineas : lineasDeTrabajo(dm.dbLocal())) {
            // exec reports failure by its result, so it is turned into an exception here to leave
            // the loop before the commit and reach the common handler.
            if (!tr.exec({QStringLiteral("insert into electronic_bill_parts (ID_BILL, ID_PRODUCTO, QTY, CONCEPTO, "
                                         "PRICE, TAX, TOTAL, OBS_, B_OBJIMP_) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {billId, l.idProducto, l.qty, l.concepto, l.price.toSql(), l.tax.toSql(), l.total.toSql(), l.obs,
                           l.objetoImp}}))
                throw qv::DbError(tr.error().toStdString());
        }
        if (!tr.commit())
            throw qv::DbError(tr.error().toStdString());
        return billId;
    } catch (const std::exception &e) {
        reportFailure(QStringLiteral("No se pudo guardar la factura electrónica."), QString::fromUtf8(e.what()));
        return 0;
    }
}

// The folio arrives already chosen in c.nFolio and is not checked against stored complements here.
// It is written twice, as the row's no_doc and as the company's counter.
int insert_electroniccomplemento(TdmData &dm, const ComplementoElectronico &c)
{
    try {
        const QString serie = str_seriefactura(dm.dbQXV2(), dm.FIDCompany);
        // Read once so that fecha and hora come from the same instant; two separate readings
        // around midnight could pair one day's date with the other day's time.
        const QDateTime now = QDateTime::currentDateTime();
        ScriptTransaction tr(dm);
        const QVariant id = tr.insertReturning(
            QStringLiteral("insert into electronic_comple (id_cliente, id_bill, id_metodopago, id_formapago, no_doc, "
                           "uid_complemento, fecha, hora, ruta_pdf, ruta_general, amount, amount_word, id_user, "
                           "fecha_pago, hora_pago, no_letra, str_serie) values "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {c.nIDCliente, c.nIDBill, c.nIDMetodopago, c.nIDFormapago, c.nFolio, c.strUUID.trimmed(), now.date(),
             now.time(), c.strRutaPdf, c.strRutaMain, c.cMonto.toSql(), AmountInWords(1, c.cMonto.toDouble()),
             dm.GetLoggedUser(), c.dtFechapago, c.tmHorapago, c.nLetra, serie},
            QStringLiteral("ID"));
        // The commit runs only if the counter update succeeded. The counter becomes exactly
        // c.nFolio, whatever it held before.
        if (!tr.exec({QStringLiteral("update cat_company set NO_COMPLEMENTO = ? where id = ?"), {c.nFolio, dm.FIDCompany}}) ||
            !tr.commit())
            throw qv::DbError(tr.error().toStdString());
        return id.toInt();
    } catch (const std::exception &e) {
        reportFailure(QStringLiteral("No se pudo guardar el complemento de pago."), QString::fromUtf8(e.what()));
        return 0;
    }
}

// With a counter of 7 and folios 8 and 9 already stored for the kind, the candidates run 8, 9, 10
// and the result is 10. Nothing is reserved: a repeated call gives the same number until a
// document with it is stored or the counter moves.
int nextFolio(const QSqlDatabase &db, int idCompany, TipoFolio tipo)
{
    const FolioKind k = kindOf(tipo);
    int candidate = qv::scalarInt(db,
                                  QStringLiteral("select coalesce(%1, 0) + 1 from cat_company where id = ?")
                                      .arg(QLatin1String(k.counter)),
                                  {idCompany});
    // A negative counter would otherwise give a folio of zero or less; numbering starts at 1.
    if (candidate < 1)
        candidate = 1;
    while (folioTaken(db, tipo, candidate))
        ++candidate;
    return candidate;
}

// The count covers the whole table for the kind, without regard to company or series, so a folio
// used under one company is also skipped for another.
bool folioTaken(const QSqlDatabase &db, TipoFolio tipo, int nNoFolio)
{
    return qv::scalarInt(db, QLatin1String(kindOf(tipo).check), {nNoFolio}) > 0;
}

// Writes nID as given, without comparing it with the current counter. A database error is only
// logged, with no dialog, so the caller has to look at the result.
bool updateFolio(const QSqlDatabase &db, int idCompany, TipoFolio tipo, int nID)
{
    try {
        qv::run(db, QStringLiteral("update cat_company set %1 = ? where id = ?").arg(QLatin1String(kindOf(tipo).counter)),
                {nID, idCompany});
        return true;
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("No se pudo guardar el último folio electrónico: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Any nTIpo other than 0 is treated as a complement. Only the first matching row is examined.
int id_doc_electronic(const QSqlDatabase &db, const QString &strUUID, int nTIpo)
{
    const bool bill = nTIpo == 0;
    QSqlQuery q = qv::run(db, bill ? QStringLiteral("select id, status_factura from electronic_bill where trim(uid) = trim(?)")
                                   : QStringLiteral("select id, st_cancelado from electronic_comple "
                                                    "where trim(uid_complemento) = trim(?)"),
                          {strUUID});
    if (!q.next())
        return -1;
    const int id = q.value(0).toInt();
    const int state = q.value(1).toInt();
    // The two tables number their states differently: 1 means in force for a bill but cancelled
    // for a complement, whose in-force state is 0. A null state reads as 0, so it counts as in
    // force for a complement, while a bill with it gives -1 without a message.
    const int inForce = bill ? 1 : 0;
    const int cancelled = bill ? 2 : 1;
    const int cancelling = bill ? 3 : 2;
    if (state == inForce)
        return id;
    if (state == cancelled)
        TSpanishDialog::MessageDlg(QStringLiteral("El documento esta cancelado."), mtError, mbOK, 0);
    else if (state == cancelling)
        TSpanishDialog::MessageDlg(QStringLiteral("El documento esta en proceso de cancelación."), mtError, mbOK, 0);
    return -1;
}

// Counts payment rows linked to the complement, so a document with two such rows counts twice.
int no_ticketsEnComplemento(const QSqlDatabase &db, int nIDComp)
{
    return qv::scalarInt(db, QStringLiteral("select count(*) from documents_cred_payment where id_complemento = ?"),
                         {nIDComp});
}

// A null series becomes empty text. Both inserts copy this value into str_serie, so a later change
// of the company's series does not alter stored rows.
QString str_seriefactura(const QSqlDatabase &db, int idCompany)
{
    return textOf(db, QStringLiteral("select coalesce(serie_factura, '') from cat_company where id = ?"), {idCompany});
}

// The left join keeps a bill that has no sale: it counts as 1, just like a bill with one sale, and
// a bill with three sales counts as 3. Zero means that no bill has the UUID.
int countDocInBill(const QSqlDatabase &db, const QString &struuid)
{
    return qv::scalarInt(db,
                         QStringLiteral("select count(*) from electronic_bill e left join documents d on d.id_bill = e.id "
                                        "where trim(e.uid) = trim(?)"),
                         {struuid});
}

// Unlike countDocInBill this needs a linked sale. When a bill covers several, the one with the
// lowest id is returned.
int uuidmainToIdDoc(const QSqlDatabase &db, const QString &struuid)
{
    return qv::scalarInt(db,
                         QStringLiteral("select first 1 d.id from electronic_bill e join documents d on d.id_bill = e.id "
                                        "where trim(e.uid) = trim(?) order by d.id"),
                         {struuid});
}

// Takes no account of the cancellation state, so a cancelled complement is found too;
// id_doc_electronic is the look-up that tests it.
int IDComplemento(const QSqlDatabase &db, const QString &strUuid)
{
    return qv::scalarInt(db, QStringLiteral("select first 1 id from electronic_comple where trim(uid_complemento) = trim(?)"),
                         {strUuid});
}

QString strMetodopagof(const QSqlDatabase &db, const QString &cclave)
{
    return textOf(db, QStringLiteral("select first 1 name from sat_cat_metodopago where trim(clave) = trim(?)"), {cclave});
}

QString strUsocfdif(const QSqlDatabase &db, const QString &cclave)
{
    return textOf(db, QStringLiteral("select first 1 desc_ from sat_cat_usocfdi where trim(clave) = trim(?)"), {cclave});
}

QString strTipodocumentof(const QSqlDatabase &db, const QString &cclave)
{
    return textOf(db, QStringLiteral("select first 1 name from sat_tcomprobante where trim(clave) = trim(?)"), {cclave});
}

// The order by id makes the choice repeatable when several payment methods share one clave: the
// lowest id wins.
QString strFormapagof(const QSqlDatabase &db, const QString &cclave)
{
    return textOf(db, QStringLiteral("select first 1 name from cat_pmtmtd where trim(clave) = trim(?) order by id"),
                  {cclave});
}

QString select_tiporelacion(const QSqlDatabase &db, const QString &clave)
{
    return textOf(db, QStringLiteral("select first 1 desc_ from sat_tiporelacion where trim(clave) = trim(?)"), {clave});
}

// Builds the label from the factor type and the rate, parted by a space. An unknown id gives an
// empty string rather than the bare word.
QString select_strrentencion(const QSqlDatabase &db, int nID)
{
    QSqlQuery q = qv::run(db, QStringLiteral("select tipofactor, tasaocuota from sat_cat_retiva where id = ?"), {nID});
    if (!q.next())
        return {};
    return QStringLiteral("Retención ") + qv::dbText(q.value(0)) + QLatin1Char(' ') + qv::dbText(q.value(1));
}

QString uuid_origendocumento(const QSqlDatabase &db, int nIDR)
{
    return textOf(db, QStringLiteral("select uuid_origen from documents where id = ?"), {nIDR});
}

// The saldos row with the lowest id among those generated by the document decides; later rows of
// another type do not change the answer.
bool is_notecredito(const QSqlDatabase &db, int nIDDoc)
{
    return qv::scalarInt(db, QStringLiteral("select first 1 id_tipo from saldos where id_doc_generate = ? order by id"),
                         {nIDDoc}) == 1;
}

} // namespace qv::cfdi
