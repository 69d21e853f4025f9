// Charging a waiting account into a note and converting a parked record into a
// note, both through the one document transaction: the rows, the folio and its
// counter, the audit row, the account PDF kept with the note, and what a failed
// delete of the record leaves.

#include "test_working_copy_fixture.h"

#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/seams/UiPort.h"
#include "report.h"
#include "sales/editor/DocEditor.h"
#include "sales/parking/ChargeAccount.h"
#include "sales/parking/ParkedRecords.h"

#include <QDateTime>
#include <QDir>

namespace pk = qv::parking;
using qv::Currency;

namespace {

class ChargeAccount : public qvtest::SaleFixture {
protected:
    void SetUp() override
    {
        SaleFixture::SetUp();
        addProduct({10, "Tacos", 50});
        addProduct({11, "Agua", 50});
        addProduct({110, "Tortilla", 80});
        main("update cat_company set id_note = 41 where id = 1");
    }
    // A dine-in account "MESA 1" with tacos (a kit of two tortillas each) and water.
    int account()
    {
        const int id = qv::insertReturning(dmData->dbQXV2(),
                                           "insert into tbl_espera (name, tipo_oper, id_cliente, id_formapago, notas_) "
                                           "values ('MESA 1', 1, 1, 0, 'ventana')",
                                           {}, "id")
                           .toInt();
        workLine(1, 10, "Tacos", 2, 50);
        addComponent(1, 110, 2);
        workLine(2, 11, "Agua", 1, 16);
        pk::ParkRequest ap;
        ap.mode = pk::ParkMode::Append;
        ap.idEspera = id;
        EXPECT_EQ(pk::takeEditLock(dmData->dbQXV2(), id), pk::Lock::Won);
        EXPECT_EQ(pk::park(dmData->dbQXV2(), ap, pk::readWorkingCopy(dmData->dbLocal())).idEspera, id);
        pk::releaseEditLock(dmData->dbQXV2(), id);
        return id;
    }
    void workLine(int seq, int product, const QString &desc, double qty, double price)
    {
        addLine({seq, product, qty, desc});
        const Currency p = Currency::fromDouble(price), q = Currency::fromDouble(qty), t = p * Currency::fromDouble(0.16);
        local("update parts set price = ?, tax = ?, precio_real = ?, total = ?, unitario_neto = ?, importe_neto = ?, "
              "tasa_cuota_iva = '0.160000', clv_iva = '002', factor_iva = 'Tasa' where seq = ?",
              {p.toSql(), t.toSql(), (p + t).toSql(), ((p + t) * q).toSql(), p.toSql(), (p * q).toSql(), seq});
    }
    pk::AccountCharge charge(int id)
    {
        pk::AccountCharge c;
        c.idEspera = id;
        c.client = 1;
        c.sub = Currency::fromDouble(116);
        c.tax = Currency::fromDouble(18.56);
        c.total = Currency::fromDouble(134.56);
        c.mesa = 3;
        c.waiter = 2;
        c.cuenta = "MESA 1";
        c.tenders[0] = Currency::fromDouble(70);
        c.tenders[1] = Currency::fromDouble(64.56);
        c.received = Currency::fromDouble(200);
        c.change = Currency::fromDouble(65.44);
        return c;
    }
    int count(const QString &sql, const QVariantList &v = {}) { return mainValue(sql, v).toInt(); }
};

// Park, append a round, charge: the note with its lines, kit rows, stock and
// two tenders; folio 41 used and the counter at 42; the account gone with its
// audit row (code 9).
TEST_F(ChargeAccount, ChargedAccountBecomesANote)
{
    const int id = account();
    dmData->ClearTempParts();
    workLine(1, 11, "Agua", 1, 16);
    ASSERT_GT(pk::appendRound(dmData->dbQXV2(), id, pk::readWorkingCopy(dmData->dbLocal()), QDateTime::currentDateTime())
                  .idEspera,
              0);
    // The charge reads the account back into the working copy, as its screen does.
    dmData->ClearTempParts();
    dmdataPermisos->load_partes_kit_local(id);
    qv::editor::cargarDataespera(id);
    ASSERT_EQ(qvtest::localValue("select count(*) from parts").toInt(), 3);
    pk::AccountCharge c = charge(id);
    c.sub = Currency::fromDouble(132);
    c.tax = Currency::fromDouble(21.12);
    c.total = Currency::fromDouble(153.12);
    c.tenders[1] = Currency::fromDouble(83.12);
    const pk::NoteResult r = pk::writeAccountNote(*dmData, c);
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(r.folio, 41);
    EXPECT_EQ(count("select id_note from cat_company where id = 1"), 42);
    EXPECT_EQ(count("select id_class from documents where id = ?", {r.idDoc}), 0);
    EXPECT_EQ(count("select id_status from documents where id = ?", {r.idDoc}), 1);
    EXPECT_EQ(count("select id_mesa from documents where id = ?", {r.idDoc}), 3);
    EXPECT_EQ(count("select id_user_comanda from documents where id = ?", {r.idDoc}), 2);
    // An account's note is no terminal's: the finish's fixed terminal 1 is not written.
    EXPECT_EQ(count("select id_terminal from documents where id = ?", {r.idDoc}), 0);
    EXPECT_EQ(count("select count(*) from documents_parts where id_doc = ?", {r.idDoc}), 3);
    EXPECT_EQ(count("select count(*) from documents_kit where id_doc = ?", {r.idDoc}), 1);
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_doc = ?", {r.idDoc}), 2);
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_doc = ? and id_formapago = 1 and monto = 83.12",
                    {r.idDoc}),
              1);
    EXPECT_DOUBLE_EQ(mainValue("select inv_qty from products where id = 110").toDouble(), 76);
    EXPECT_DOUBLE_EQ(mainValue("select inv_qty from products where id = 11").toDouble(), 48);
    EXPECT_EQ(count("select count(*) from tbl_espera where id = ?", {id}), 0);
    EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = ?", {id}), 0);
    EXPECT_EQ(mainValue("select motivo from bitacora where use_tipo = 9").toString(), "Se cobro la cuenta : MESA 1");
}

// A parked record that cannot be deleted leaves the sale unsaved, the counter
// as it was and the account open; a credit sale writes no payment.
TEST_F(ChargeAccount, FailedDeleteLeavesTheAccountOpen)
{
    const int id = account();
    unprepared(QStringLiteral("create exception E_CUENTA_ABIERTA 'cuenta abierta'"));
    unprepared(QStringLiteral("create trigger T_NO_BORRAR for tbl_espera before delete as begin if (old.id = %1) then "
                              "exception E_CUENTA_ABIERTA; end")
                   .arg(id));
    const pk::NoteResult r = pk::writeAccountNote(*dmData, charge(id));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(count("select count(*) from documents"), 0);
    EXPECT_EQ(count("select count(*) from documents_cred_payment"), 0);
    EXPECT_EQ(count("select id_note from cat_company where id = 1"), 41);
    EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = ?", {id}), 2);
    EXPECT_DOUBLE_EQ(mainValue("select inv_qty from products where id = 110").toDouble(), 80);
    EXPECT_EQ(qvtest::localValue("select count(*) from parts").toInt(), 2);
    unprepared(QStringLiteral("drop trigger T_NO_BORRAR"));

    pk::AccountCharge credit = charge(id);
    credit.credit = true;
    const pk::NoteResult c = pk::writeAccountNote(*dmData, credit);
    ASSERT_TRUE(c.ok()) << qPrintable(c.error);
    EXPECT_EQ(count("select id_status from documents where id = ?", {c.idDoc}), 0);
    EXPECT_EQ(count("select count(*) from documents_cred_payment where id_doc = ?", {c.idDoc}), 0);
}

// The note says whether the goods left stock (B_DESCONTADO), so that its later
// cancellation restocks only what left: charged without decrement, neither the
// product nor its size row moves and the mark is 0; with it, both go down and
// the mark is 1.
TEST_F(ChargeAccount, StockMarkFollowsTheDecrement)
{
    main("insert into PRODUCTS_TALLASCOLORES (id, id_producto, existencia, desc_) values (400, 11, 10, 'GRANDE')");
    for (const bool decrement : {false, true}) {
        dmData->ClearTempParts();
        const int id = account();
        local("update parts set b_talla = 1, id_talla = 400 where seq = 2");
        pk::AccountCharge c = charge(id);
        c.decrement = decrement;
        const pk::NoteResult r = pk::writeAccountNote(*dmData, c);
        ASSERT_TRUE(r.ok()) << qPrintable(r.error);
        EXPECT_EQ(count("select b_descontado from documents where id = ?", {r.idDoc}), decrement ? 1 : 0);
        EXPECT_DOUBLE_EQ(mainValue("select inv_qty from products where id = 11").toDouble(), decrement ? 49 : 50);
        EXPECT_DOUBLE_EQ(mainValue("select existencia from products_tallascolores where id = 400").toDouble(),
                         decrement ? 9 : 10);
    }
}

// The whole charge with its windows: a cancelled charge dialog writes nothing;
// paid, the account PDF made from the record before it went is kept with the
// note, the working copy is emptied and the ticket printed only when asked. A
// PDF that cannot be made stores none and still charges; a credit sale opens
// no window and prints its ticket.
TEST_F(ChargeAccount, ChargeWithItsWindowsKeepsTheAccountPdf)
{
    std::vector<int> printed;
    qv::uiPort().printReport = [&](const QvReport::Report &, const QString &, int, QString *) {
        printed.push_back(1);
        return true;
    };
    qv::uiPort().previewReport = qv::uiPort().printReport;
    setConfig("b_savepdftemp", 1);
    dmData->PATH_TMP = folder->path();
    const int id = account();
    pk::ChargeRequest req{id, 1, Currency::fromDouble(134.56), Currency::fromDouble(116), Currency::fromDouble(18.56),
                          3, 2, "MESA 1"};
    int asked = 0;
    pk::ChargeDialogs d;
    d.charge = [&](const qv::checkout::ChargeRequest &r, qv::checkout::ChargeResult &c) {
        ++asked;
        EXPECT_EQ(r.total, req.total);
        c.tenders[qv::checkout::Efectivo] = r.total;
        c.received = r.total;
        c.print = false;
        return asked > 1;
    };
    EXPECT_FALSE(pk::chargeAccount(req, d));
    EXPECT_EQ(count("select count(*) from documents"), 0);
    EXPECT_EQ(qvtest::localValue("select count(*) from parts").toInt(), 2);

    ASSERT_TRUE(pk::chargeAccount(req, d));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(printed.empty());
    const int doc = count("select max(id) from documents");
    EXPECT_EQ(count("select folio_tmp from documents where id = ?", {doc}), id);
    EXPECT_EQ(qv::dbText(mainValue("select strcuenta from documents where id = ?", {doc})), "MESA 1");
    EXPECT_TRUE(mainValue("select pdf_temporal from documents where id = ?", {doc}).toByteArray().startsWith("%PDF"));
    EXPECT_EQ(count("select count(*) from tbl_espera where id = ?", {id}), 0);
    EXPECT_EQ(qvtest::localValue("select count(*) from parts").toInt(), 0);

    dmData->PATH_TMP = folder->path() + "/no-existe";
    const int second = account();
    req.idEspera = second;
    ASSERT_TRUE(pk::chargeAccount(req, d));
    EXPECT_EQ(count("select folio_tmp from documents where id = (select max(id) from documents)"), 0);
    EXPECT_EQ(count("select count(*) from tbl_espera where id = ?", {second}), 0);

    const int third = account();
    req.idEspera = third;
    req.credit = true;
    ASSERT_TRUE(pk::chargeAccount(req, {}));
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(count("select id_status from documents where id = (select max(id) from documents)"), 0);
    qv::uiPort().printReport = nullptr;
    qv::uiPort().previewReport = nullptr;
}

// The conversion of a parked record: totals from its lines (an exempt line adds
// no tax), one payment of the total, no stock moved, the record gone; a second
// record with the same line numbers keeps its own kit and tax rows.
TEST_F(ChargeAccount, ParkedRecordConvertedIntoANote)
{
    const int first = account();
    dmData->ClearTempParts();
    const int second = account();
    main("update tbl_espera_items set tasa_cuota_iva = 'Exento' where id_espera = ? and seq = 2", {second});
    const pk::NoteResult r = pk::convertParkedToNote(*dmData, first, false);
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(mainValue("select amount from documents where id = ?", {r.idDoc}).toDouble(), 134.56);
    EXPECT_EQ(mainValue("select amount_sub from documents where id = ?", {r.idDoc}).toDouble(), 116);
    EXPECT_EQ(mainValue("select id_terminal from documents where id = ?", {r.idDoc}).toInt(), 0);
    EXPECT_EQ(mainValue("select recibido from documents_cred_payment where id_doc = ?", {r.idDoc}).toDouble(), 134.56);
    EXPECT_EQ(mainValue("select cambio from documents_cred_payment where id_doc = ?", {r.idDoc}).toDouble(), 0);
    EXPECT_EQ(count("select count(*) from documents_kit where id_doc = ?", {r.idDoc}), 1);
    EXPECT_EQ(qv::dbText(mainValue("select notas_ from documents where id = ?", {r.idDoc})), "ventana");
    EXPECT_DOUBLE_EQ(mainValue("select inv_qty from products where id = 110").toDouble(), 80);
    EXPECT_EQ(count("select count(*) from tbl_espera where id = ?", {first}), 0);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_kit where id_espera = ?", {second}), 1);
    const pk::NoteResult e = pk::convertParkedToNote(*dmData, second, false);
    ASSERT_TRUE(e.ok()) << qPrintable(e.error);
    EXPECT_EQ(mainValue("select amount_tax from documents where id = ?", {e.idDoc}).toDouble(), 16);
    EXPECT_EQ(mainValue("select amount from documents where id = ?", {e.idDoc}).toDouble(), 132);
    EXPECT_EQ(count("select id_note from cat_company where id = 1"), 43);
    EXPECT_FALSE(pk::convertParkedToNote(*dmData, second, false).ok());
}

} // namespace
