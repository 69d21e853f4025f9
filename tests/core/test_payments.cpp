// Payment rows, removal of parked records and the client services of the main data module.

#include "test_working_copy_fixture.h"

#include <QDate>
#include <QTime>

namespace {

using qv::Currency;

// The tests share one fixed payment in which only the total varies, so a different outcome between
// two calls of pay comes from the total or from state set on dmData or in the database.
class Payments : public qvtest::SaleFixture {
protected:
    // The fixed parts suit a total of 116: 16 + 100, and 200 received less 84 in change. Other
    // totals are stored without matching them. The apostrophes in the uuid and client name would
    // break SQL built by plain concatenation, so both are read back later.
    int pay(Currency total)
    {
        return dmData->insertPayment(5, total, *Currency::fromString(u"16"), *Currency::fromString(u"100"), 0,
                                     *Currency::fromString(u"200"), *Currency::fromString(u"84"), false, 0, 0, 0,
                                     QStringLiteral("O'UUID"), QDate(2024, 6, 3), QTime(14, 5, 9), Currency(), Currency(),
                                     QStringLiteral("1234"), 2, QStringLiteral("Juan O'Gorman"));
    }
};

// A total of 0 or less stores nothing and writes no audit row.
TEST_F(Payments, ZeroTotalStoresNothing)
{
    // The other arguments are those of a payment that does get stored, so the 0 can only come from
    // the total.
    EXPECT_EQ(pay(Currency()), 0);
    EXPECT_EQ(pay(-Currency::fromUnits(5)), 0);
    EXPECT_EQ(mainValue("select count(*) from documents_cred_payment").toInt(), 0);
    EXPECT_EQ(mainValue("select count(*) from bitacora").toInt(), 0);
}

// The id returned is the new row's own; the row carries the values given, the
// session's user and shift and the server's date, and an audit row follows.
TEST_F(Payments, PaymentRowAndItsAuditEntry)
{
    // pay passes neither value; insertPayment takes user and shift from the module, so both must
    // be set before the call. They differ so that swapped columns would show.
    dmData->FIdUser = 3;
    dmData->FIDTurno = 12;
    const int first = pay(*Currency::fromString(u"116"));
    ASSERT_GT(first, 0);
    // The select is run for its side effect: it advances the sequence by 10 and leaves a gap, so
    // an id worked out from the row count or as first + 1 would miss the second row. The lookup by
    // the returned id then proves that it belongs to the 1234.5 row.
    mainValue("select gen_id(GEN_DOCUMENTS_CRED_PAYMENT_ID, 10) from rdb$database");
    const int second = pay(*Currency::fromString(u"1234.5"));
    ASSERT_GT(second, first);
    EXPECT_EQ(mainValue("select monto from documents_cred_payment where id = ?", {second}).toDouble(), 1234.5);

    QSqlQuery q(dmData->dbQXV2());
    // The checks below read columns by position in this list, so a column added anywhere but at
    // the end shifts them.
    q.prepare("select id_doc, monto, fecha, hora, id_user, id_turno, uuid, no_cuenta, no_letra, recibido, cambio, "
              "b_facturado, dt_captura, amount_words from documents_cred_payment where id = ?");
    q.addBindValue(first);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 5);
    EXPECT_EQ(Currency::fromVariant(q.value(1)), Currency::fromUnits(116));
    EXPECT_EQ(q.value(2).toDate(), QDate(2024, 6, 3));
    EXPECT_EQ(q.value(3).toTime(), QTime(14, 5, 9));
    EXPECT_EQ(q.value(4).toInt(), 3);
    EXPECT_EQ(q.value(5).toInt(), 12);
    EXPECT_EQ(qv::dbText(q.value(6)), "O'UUID");
    EXPECT_EQ(q.value(8).toInt(), 2);
    EXPECT_EQ(Currency::fromVariant(q.value(10)), Currency::fromUnits(84));
    // The capture date is the current day, independent of the payment date of 3 June 2024 passed
    // in.
    EXPECT_EQ(q.value(12).toDate(), QDate::currentDate());
    EXPECT_FALSE(qv::dbText(q.value(13)).isEmpty());

    // Two stored payments give two audit rows of this type; the oldest, read next, belongs to the
    // payment of 116.
    EXPECT_EQ(mainValue("select count(*) from bitacora where use_tipo = 9").toInt(), 2);
    const QString motivo = qv::dbText(mainValue("select first 1 motivo from bitacora order by date_"));
    // The text has no blank between the amount and CON, and the comparison depends on that exact
    // wording.
    EXPECT_TRUE(motivo.startsWith("SE AGREGÓ EL PAGO DE $116.00CON FECHA AL ")) << qPrintable(motivo);
    EXPECT_TRUE(motivo.endsWith(" PARA EL CLIENTE : Juan O'Gorman")) << qPrintable(motivo);
}

// A failed insert answers 0 and leaves no audit row.
TEST_F(Payments, FailedInsertAnswersZero)
{
    dmData->FIdUser = 3;
    // The total is positive, so the zero-total rule does not apply; the 300-character uuid is what
    // makes the insert itself fail.
    const int id = dmData->insertPayment(5, Currency::fromUnits(10), {}, {}, 0, {}, {}, false, 0, 0, 0,
                                         QString(300, QLatin1Char('u')), QDate(2024, 6, 3), QTime(9, 0), {}, {}, {}, 0,
                                         QStringLiteral("x"));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(mainValue("select count(*) from documents_cred_payment").toInt(), 0);
    EXPECT_EQ(mainValue("select count(*) from bitacora").toInt(), 0);
}

// The only parked record of a table leaves it dirty (3); one of two leaves it as it was.
TEST_F(Payments, RemovingParkedRecordsAndTheirTable)
{
    // The table starts at 1 so that the change to 3 can be told from its initial state.
    main("insert into cat_mesas (id, estatus) values (4, 1)");
    park(1, 0, 1, 9, 1, 4);
    parkKitRow(1, 1, 9, 1);
    main("insert into tbl_espera_items_imp (id_master, id_parts, importe) values (1, 1, 2)");
    park(2, 0, 1, 9, 1, 4);
    park(3, 0, 1, 9, 1, 4);
    // Three records share table 4. Removing 2 and then 3 still leaves record 1 on it, so the
    // status holds; only the last removal sets 3. Record 1 goes last and also has kit and imp
    // rows, so the final counts show that dependent rows are removed with their record.
    EXPECT_TRUE(dmData->delete_dataespera(2));
    EXPECT_EQ(mainValue("select estatus from cat_mesas where id = 4").toInt(), 1);
    EXPECT_TRUE(dmData->delete_dataespera(3));
    EXPECT_EQ(mainValue("select estatus from cat_mesas where id = 4").toInt(), 1);
    EXPECT_TRUE(dmData->delete_dataespera(1));
    EXPECT_EQ(mainValue("select estatus from cat_mesas where id = 4").toInt(), 3);
    for (const char *table : {"tbl_espera", "tbl_espera_items", "tbl_espera_items_kit", "tbl_espera_items_imp"})
        EXPECT_EQ(mainValue(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(), 0) << table;
}

// An online user becomes an employee with no rights and no usable password, once;
// a name already taken as a user name gets a number.
TEST_F(Payments, OnlineUserBecomesOneEmployee)
{
    const int id = dmData->id_clienteonline(QStringLiteral("Maria Lopez"), 77);
    ASSERT_GT(id, 0);
    // The number 77 identifies the online user: a repeated call must find the existing employee
    // instead of adding another.
    EXPECT_EQ(dmData->id_clienteonline(QStringLiteral("Maria Lopez"), 77), id);
    EXPECT_EQ(mainValue("select username from cat_employees where id = ?", {id}).toString(), "Maria Lopez");
    EXPECT_EQ(mainValue("select uprivs from cat_employees where id = ?", {id}).toInt(), 0);
    // An empty password must not open this account, even though nobody chose one for it.
    EXPECT_FALSE(dmData->Validate_clave(QString(), QStringLiteral("Maria Lopez")));

    // A new number means a new employee even under the same name. User names are compared without
    // regard to case, so "maria lopez" collides with "Maria Lopez" and gets the suffix 2.
    const int other = dmData->id_clienteonline(QStringLiteral("maria lopez"), 78);
    ASSERT_GT(other, id);
    EXPECT_EQ(mainValue("select username from cat_employees where id = ?", {other}).toString(), "maria lopez 2");
    // User names are cut to 20 characters, here in the middle of a word.
    const int longName = dmData->id_clienteonline(QStringLiteral("Nombre de cliente muy largo para usuario"), 79);
    EXPECT_EQ(mainValue("select username from cat_employees where id = ?", {longName}).toString(),
              "Nombre de cliente mu");
}

// Client questions: credit limit, debts of open notes, use in documents, the default client.
TEST_F(Payments, ClientServices)
{
    main("insert into cat_clients (id, name, limit_credito) values (20, 'Cliente', 1500.25)");
    main("insert into cat_clients (id, name, b_main) values (21, 'Otro', 1)");
    EXPECT_EQ(dmData->limite_creditocliente(20), *Currency::fromString(u"1500.25"));
    // Client 21 was inserted without a limit, and that reads as zero.
    EXPECT_EQ(dmData->limite_creditocliente(21), Currency());
    // Only the first two notes count as debt: 100.1 + 0.2 = 100.3. The third is left out by its
    // status 1 and the fourth by its class 5; counting either would add 50.
    main("insert into documents (id, id_client, id_class, id_status, amount_saldo) values (1, 20, 0, 0, 100.1)");
    main("insert into documents (id, id_client, id_class, id_status, amount_saldo) values (2, 20, 1, 0, 0.2)");
    main("insert into documents (id, id_client, id_class, id_status, amount_saldo) values (3, 20, 0, 1, 50)");
    main("insert into documents (id, id_client, id_class, id_status, amount_saldo) values (4, 20, 5, 0, 50)");
    EXPECT_EQ(dmData->adeudos_cliente(20), *Currency::fromString(u"100.3"));
    // True means that the client appears in documents, as client 20 does; client 21 has none.
    EXPECT_TRUE(dmData->validateUseCliente(20));
    EXPECT_FALSE(dmData->validateUseCliente(21));
    // The call takes the main mark from client 21 and does not put it on client 20, so no client
    // is marked afterwards.
    dmData->updateDefaultcliente(20);
    EXPECT_EQ(mainValue("select count(*) from cat_clients where b_main = 1").toInt(), 0);
}

} // namespace
