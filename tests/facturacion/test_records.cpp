// Electronic-document rows and folios.
#include "cfdi_fixture.h"

#include "records/ElectronicRecords.h"

using namespace cfditest;
using namespace qv::cfdi;
using qv::Currency;

namespace {

// bill() builds a full record for insertBillEctronic, while storedBill() puts a bare row straight
// into the table for the folio searches, with no concepts and no counter change.
class Records : public InvoiceFixture {
protected:
    // Method 1 is payment at once and 2 is payment in instalments; it decides whether the total
    // ends up in pagado or in saldo.
    FacturaElectronica bill(const QString &folio, int metodo = 1)
    {
        FacturaElectronica f;
        f.nIDDoc = 7;
        f.cSubtotal = *Currency::fromString(u"100");
        f.cTax = *Currency::fromString(u"16");
        // The total has three decimals and differs from 100 + 16 = 116, so reading back 116.005
        // shows that it is stored as given, neither recomputed nor rounded to cents.
        f.cTotal = *Currency::fromString(u"116.005");
        f.strRutapdf = QStringLiteral("/r/u.pdf");
        f.strFolderMain = QStringLiteral("/r/u");
        // The surrounding spaces are there to be trimmed: the look-up after the insert uses the
        // bare UUID.
        f.uuid = QStringLiteral(" 5F3B1C2D-1234-4ABC-9DEF-0123456789AB ");
        f.strFolio = folio;
        f.nIDCliente = 50;
        f.nIDMetodopago = metodo;
        // The apostrophe would end a string literal if the value were pasted into the SQL text; it
        // has to come back unchanged.
        f.cadenaQR = QStringLiteral("https://qr?id=1&re=X'Y");
        return f;
    }
    void storedBill(int folio, int tipo)
    {
        // The uid joins folio and kind, for example U11-1, so rows that share a folio but not a
        // kind still get different uids.
        main(QStringLiteral("insert into electronic_bill (no_folio, id_tipocomprobante, uid, status_factura) values (?,?,?,1)"),
             {folio, tipo, QStringLiteral("U%1-%2").arg(folio).arg(tipo)});
    }
};

} // namespace

// The bill and its concepts are one write; the concepts name the bill just written.
TEST_F(Records, BillIsStoredWithItsConcepts)
{
    addCfdiLine({1, 2, 50, QStringLiteral("Uno")});
    addCfdiLine({2, 1, 16, QStringLiteral("Dos")});
    // An older bill is already in the table, so concepts tied to the wrong row would show up in
    // the counts below.
    main(QStringLiteral("insert into electronic_bill (no_folio, uid) values (1, 'otro')"));
    const int id = insertBillEctronic(*dmData, bill(QStringLiteral("12")));
    // A positive result is the new row's id; 0 means that nothing was stored.
    ASSERT_GT(id, 0) << qPrintable(messages->last());
    EXPECT_EQ(mainValue("select count(*) from electronic_bill_parts where id_bill = ?", {id}).toInt(), 2);
    // Of the two rows the first is read, so ordering by id also checks that concepts keep the
    // order of the lines.
    EXPECT_EQ(mainValue("select concepto from electronic_bill_parts where id_bill = ? order by id", {id}).toString(),
              QStringLiteral("Uno"));
    EXPECT_EQ(mainValue("select no_folio from electronic_bill where id = ?", {id}).toInt(), 12);
    EXPECT_EQ(mainValue("select id_tipocomprobante from electronic_bill where id = ?", {id}).toInt(), 1);
    EXPECT_EQ(mainValue("select str_serie from electronic_bill where id = ?", {id}).toString(), QStringLiteral("A"));
    // With method 1 the bill counts as paid in full from the start.
    EXPECT_EQ(Currency::fromVariant(mainValue("select pagado from electronic_bill where id = ?", {id})),
              *Currency::fromString(u"116.005"));
    EXPECT_EQ(mainValue("select cast(cadenaqr as varchar(100)) from electronic_bill where id = ?", {id}).toString(),
              QStringLiteral("https://qr?id=1&re=X'Y"));
    EXPECT_EQ(id_doc_electronic(dmData->dbQXV2(), QStringLiteral("5F3B1C2D-1234-4ABC-9DEF-0123456789AB"), 0), id);
}

// Payment in instalments: nothing paid, the whole total owed, payment pending.
TEST_F(Records, DeferredBillOwesItsTotal)
{
    // No lines were added to the working copy, and a bill without concepts is still stored.
    const int id = insertBillEctronic(*dmData, bill(QStringLiteral("3"), 2));
    ASSERT_GT(id, 0);
    EXPECT_EQ(Currency::fromVariant(mainValue("select pagado from electronic_bill where id = ?", {id})), Currency());
    EXPECT_EQ(Currency::fromVariant(mainValue("select saldo from electronic_bill where id = ?", {id})),
              *Currency::fromString(u"116.005"));
    EXPECT_EQ(mainValue("select id_status from electronic_bill where id = ?", {id}).toInt(), 0);
}

// A failed write stores nothing, neither bill nor concepts, and says so; a folio that is
// not a number is refused.
TEST_F(Records, FailedBillStoresNothing)
{
    addCfdiLine({1, 1, 10, QStringLiteral("Uno")});
    // A concept that cannot be written undoes its bill.
    local(QStringLiteral("update parts set obs_ = ?"), {QString(300, QLatin1Char('x'))});
    EXPECT_EQ(insertBillEctronic(*dmData, bill(QStringLiteral("4"))), 0);
    EXPECT_EQ(insertBillEctronic(*dmData, bill(QStringLiteral("S/D"))), 0);
    EXPECT_EQ(mainValue("select count(*) from electronic_bill").toInt(), 0);
    EXPECT_EQ(mainValue("select count(*) from electronic_bill_parts").toInt(), 0);
    // Two refusals, two messages: each failed call reports once.
    ASSERT_EQ(messages->asked.size(), 2u);
    EXPECT_TRUE(messages->asked[0].msg.startsWith(QStringLiteral("No se pudo guardar la factura electrónica.")));
}

// Next folios skip taken ones per kind; the counter is only a hint and stays until written.
TEST_F(Records, NextFolioSkipsTakenFoliosOfItsKind)
{
    const QSqlDatabase db = dmData->dbQXV2();
    // The counters start from zero so that the expected numbers follow from this test's rows
    // alone.
    main(QStringLiteral("update cat_company set id_electronicbill = 0, no_egreso = 0, no_complemento = 0 where id = ?"),
         {dmData->FIDCompany});
    EXPECT_EQ(nextFolio(db, dmData->FIDCompany, TipoFolio::Factura), 1);
    main(QStringLiteral("update cat_company set id_electronicbill = 10 where id = ?"), {dmData->FIDCompany});
    storedBill(11, 1);
    storedBill(12, 1);
    storedBill(13, 2);
    // The search starts after the counter at 11; 11 and 12 are taken by kind 1, while 13 belongs
    // to kind 2 and does not count, so 13 is free.
    EXPECT_EQ(nextFolio(db, dmData->FIDCompany, TipoFolio::Factura), 13);
    // Asking for a folio writes nothing, so asking again before a bill is stored gives the same
    // number.
    EXPECT_EQ(mainValue("select id_electronicbill from cat_company where id = ?", {dmData->FIDCompany}).toInt(), 10);
    storedBill(1, 2);
    // From counter 0 the first candidate is 1, taken by the row just added, so 2 is next. The kind
    // 2 row with folio 13 plays no part, because the search stops at the first gap.
    EXPECT_EQ(nextFolio(db, dmData->FIDCompany, TipoFolio::Egreso), 2);
    EXPECT_TRUE(updateFolio(db, dmData->FIDCompany, TipoFolio::Egreso, 20));
    // Raising the counter moves the starting point: folios 2 to 19 are free but are passed over.
    EXPECT_EQ(nextFolio(db, dmData->FIDCompany, TipoFolio::Egreso), 21);
    // Folio 1 is in use by an Egreso, yet it remains free for a Traslado.
    EXPECT_EQ(nextFolio(db, dmData->FIDCompany, TipoFolio::Traslado), 1);
}

// A complement and its counter are one write; complement folios count whatever their state.
TEST_F(Records, ComplementAdvancesItsCounter)
{
    ComplementoElectronico c;
    c.nIDCliente = 50;
    c.nIDBill = 3;
    c.nFolio = 5;
    c.strUUID = QStringLiteral("7F3B1C2D-1234-4ABC-9DEF-0123456789AB");
    c.cMonto = *Currency::fromString(u"58");
    c.dtFechapago = QDate(2025, 1, 2);
    c.tmHorapago = QTime(10, 0);
    const int id = insert_electroniccomplemento(*dmData, c);
    ASSERT_GT(id, 0) << qPrintable(messages->last());
    // The insert itself moved the company's counter to the complement's folio; no separate
    // updateFolio call is needed.
    EXPECT_EQ(mainValue("select no_complemento from cat_company where id = ?", {dmData->FIDCompany}).toInt(), 5);
    EXPECT_EQ(IDComplemento(dmData->dbQXV2(), QStringLiteral(" 7F3B1C2D-1234-4ABC-9DEF-0123456789AB")), id);
    main(QStringLiteral("update electronic_comple set st_cancelado = 1"));
    // Cancelling does not release folio 5, so the next number is 6.
    EXPECT_EQ(nextFolio(dmData->dbQXV2(), dmData->FIDCompany, TipoFolio::Complemento), 6);
    // The last argument selects where to look: 1 searches the complements and 0 the bills.
    EXPECT_EQ(id_doc_electronic(dmData->dbQXV2(), c.strUUID, 1), -1);
    EXPECT_EQ(messages->last(), QStringLiteral("El documento esta cancelado."));
}

// Bills by UUID: cancelled and cancelling ones are named; the document count of a bill.
TEST_F(Records, LookUpsByUuid)
{
    const QSqlDatabase db = dmData->dbQXV2();
    main(QStringLiteral("insert into electronic_bill (id, uid, status_factura) values (40, 'C1', 2)"));
    main(QStringLiteral("insert into electronic_bill (id, uid, status_factura) values (41, 'C2', 3)"));
    // Status 2 is cancelled and 3 is being cancelled. Both give -1, as an unknown UUID does, so
    // only the message tells the cases apart.
    EXPECT_EQ(id_doc_electronic(db, QStringLiteral("C1"), 0), -1);
    EXPECT_EQ(messages->last(), QStringLiteral("El documento esta cancelado."));
    EXPECT_EQ(id_doc_electronic(db, QStringLiteral("C2 "), 0), -1);
    EXPECT_EQ(messages->last(), QStringLiteral("El documento esta en proceso de cancelación."));
    EXPECT_EQ(id_doc_electronic(db, QStringLiteral("nada"), 0), -1);
    EXPECT_EQ(countDocInBill(db, QStringLiteral("nada")), 0);
    // A bill with no document rows still counts as 1; 0 is kept for a UUID that is not found.
    EXPECT_EQ(countDocInBill(db, QStringLiteral("C1")), 1);
    main(QStringLiteral("insert into documents (id, id_bill, uuid_origen) values (900, 40, 'ORIGEN')"));
    main(QStringLiteral("insert into documents (id, id_bill) values (901, 40)"));
    EXPECT_EQ(countDocInBill(db, QStringLiteral(" C1")), 2);
    // Two documents point to this bill and the one with the lower id is returned.
    EXPECT_EQ(uuidmainToIdDoc(db, QStringLiteral("C1")), 900);
    EXPECT_EQ(uuid_origendocumento(db, 900), QStringLiteral("ORIGEN"));
    EXPECT_EQ(strMetodopagof(db, QStringLiteral(" PUE")), QStringLiteral("CONTADO"));
    EXPECT_EQ(strFormapagof(db, QStringLiteral("01")), QStringLiteral("EFECTIVO"));
    EXPECT_EQ(str_seriefactura(db, dmData->FIDCompany), QStringLiteral("A"));
}
