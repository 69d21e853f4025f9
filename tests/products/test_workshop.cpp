// Vehicle-part associations, vehicles, their sheets and the intake on a real
// Firebird file.

#include "products_fixture.h"
#include "core/db/Query.h"
#include "products/workshop/Associations.h"
#include "products/workshop/Vehicles.h"

using namespace qv::products;
using qvtest::mainValue;

namespace {

// Checks the workshop functions by preparing rows, calling the function under test and reading the
// result or the stored tables back. The fixture seeds brands, models, products and clients under
// fixed ids, which the tests then pass as bare numbers. Functions that only build SQL, such as
// assocListSql, associationScript and vehicleSaveSql, are tested together with the call that runs
// their result, so text and bound values are both exercised. Associations are seeded by a direct
// insert, so the filter and duplicate checks do not depend on the save path.
class Workshop : public qvtest::ProductsTest {
protected:
    void SetUp() override
    {
        ProductsTest::SetUp();
        // Both models belong to brand 71. Brand 72 has none, so an association for it is made with
        // model 0.
        execMain(QStringLiteral("insert into cat_brands (id, name) values (71, 'NISSAN')"));
        execMain(QStringLiteral("insert into cat_brands (id, name) values (72, 'FORD')"));
        execMain(QStringLiteral("insert into cat_modelo (id, id_marca, name) values (81, 71, 'TSURU')"));
        execMain(QStringLiteral("insert into cat_modelo (id, id_marca, name) values (82, 71, 'SENTRA')"));
        execMain(QStringLiteral("insert into products (id, code, desc_short) values (501, 'BAL-1', 'BALATA DELANTERA')"));
        // The doubled apostrophe is SQL quoting; the stored text is FILTRO D'AIRE.
        execMain(QStringLiteral("insert into products (id, code, desc_short) values (502, 'FIL-2', 'FILTRO D''AIRE')"));
        // Two clients, so that a rule that holds per client can be tried against a second owner.
        for (int c : {11, 12})
            execMain(QStringLiteral("insert into cat_clients (id, name) values (?, ?)"),
                     {c, QStringLiteral("CLIENTE %1").arg(c)});
    }
    // Returns the key the insert itself gave back, so tests can tell their rows apart without
    // assuming ids.
    static int association(int product, int brand, int model, int y1, int y2, const QString &oem,
                           const QString &original = {})
    {
        const int id = qv::insertReturning(dmData->dbQXV2(),
                                           QStringLiteral("insert into asociaciones (id_producto, id_brand, id_model, "
                                                          "year1, year2, oem, original_part) values (?, ?, ?, ?, ?, ?, ?)"),
                                           {product, brand, model, y1, y2, oem, original}, QStringLiteral("ID"))
                           .toInt();
        // Ends the insert's transaction, so the row is committed before the code under test looks
        // for it.
        dmData->dbQXV2().commit();
        return id;
    }
    // Keeps the order in which the query returns the rows. Tests compare whole lists, so a change
    // of sort order fails them too; the expected lists follow the order of insertion.
    static QList<int> listed(const AssocFilter &f)
    {
        QList<int> ids;
        for (const AssocRow &r : readAssociations(dmData->dbQXV2(), assocListSql(f)))
            ids << r.id;
        return ids;
    }
    // Client, plate and serial are the only values that vary; the rest is fixed so that it cannot
    // decide a duplicate check.
    static VehicleData vehicle(int client, const char *placa, const char *serie)
    {
        return {client, 71, 81, 0, QStringLiteral("2012"), QLatin1String(placa), QStringLiteral("1000"),
                QLatin1String(serie)};
    }
};

} // namespace

// Each filter binds its value: years keep associations inside the range, an OEM
// fragment matches in any case, a model counts only with its brand; an
// apostrophe is a plain character.
TEST_F(Workshop, AssociationListFilters)
{
    // The rows differ in what the filters look at: years 2012-2014, 2008-2012 and 2016-2018, an
    // apostrophe and an original part only in the second, and another brand in the third.
    const int inside = association(501, 71, 81, 2012, 2014, QStringLiteral("OEM-55A"));
    const int before = association(501, 71, 82, 2008, 2012, QStringLiteral("X'1"), QStringLiteral("ORIG-9"));
    const int other = association(502, 72, 0, 2016, 2018, QStringLiteral("FD-3"));
    // The filter is filled by position: brand, model, start year, end year, OEM, original part. A
    // 0 or {} puts no condition on that field.
    struct Case {
        const char *name;
        AssocFilter filter;
        QList<int> ids;
    };
    // Overlapping years are not enough. With 2010 to 2015, the 2008-2012 row is left out because
    // it begins too early, and with only 2012 as start it is left out again although it ends in
    // 2012. The fragment "rig" finds ORIG-9 from inside the word.
    const Case cases[] = {
        {"no condition", {}, {inside, before, other}},
        {"2010 to 2015", {0, 0, 2010, 2015, {}, {}}, {inside}},
        {"only a start year", {0, 0, 2012, 0, {}, {}}, {inside, other}},
        {"lower-case OEM fragment", {0, 0, 0, 0, QStringLiteral("oem-5"), {}}, {inside}},
        {"original part", {0, 0, 0, 0, {}, QStringLiteral("rig")}, {before}},
        {"apostrophe", {0, 0, 0, 0, QStringLiteral("x'1"), {}}, {before}},
        {"brand and model", {71, 82, 0, 0, {}, {}}, {before}},
        {"model without brand", {0, 82, 0, 0, {}, {}}, {inside, before, other}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listed(c.filter), c.ids);
    }
    // Runs one filter again to check the joined texts: the row stores only 71, 81 and 501, and the
    // names come from the other tables.
    const std::vector<AssocRow> rows = readAssociations(dmData->dbQXV2(), assocListSql({0, 0, 2010, 2015, {}, {}}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].marca, QStringLiteral("NISSAN"));
    EXPECT_EQ(rows[0].modelo, QStringLiteral("TSURU"));
    EXPECT_EQ(rows[0].descShort, QStringLiteral("BALATA DELANTERA"));
}

// Product, brand, model and years make an association: another OEM does not
// make a second one; an edit is not its own duplicate; duplicates are skipped
// and the rest saved.
TEST_F(Workshop, DuplicateAssociationsAreSkipped)
{
    const int first = association(501, 71, 81, 2010, 2014, QStringLiteral("OEM-1"));
    // Differs from the first row in the OEM alone.
    const AssocData sameOtherOem{71, 81, 2010, 2014, QStringLiteral("OEM-2"), {}};
    // The last argument is an association id to leave out of the search. With 0 the first row is
    // found; with its own id nothing is left to match. Moving the end year from 2014 to 2015 is
    // enough for a different association.
    EXPECT_TRUE(validate_existencia(dmData->dbQXV2(), 501, sameOtherOem, 0));
    EXPECT_FALSE(validate_existencia(dmData->dbQXV2(), 501, sameOtherOem, first));
    EXPECT_FALSE(validate_existencia(dmData->dbQXV2(), 501, {71, 81, 2010, 2015, {}, {}}, 0));

    AssocProduct a, b;
    ASSERT_TRUE(assocProduct(dmData->dbQXV2(), 501, a));
    ASSERT_TRUE(assocProduct(dmData->dbQXV2(), 502, b));
    // Tag 0 asks for new rows. Product 501 already has this association, so it is reported by its
    // short description and only 502 is written: one row becomes two.
    const AssocSave save = associationScript(dmData->dbQXV2(), 0, 0, sameOtherOem, {a, b});
    EXPECT_EQ(save.duplicates, QStringList{QStringLiteral("BALATA DELANTERA")});
    ASSERT_TRUE(dmData->executeScript(save.script));
    EXPECT_EQ(count(QStringLiteral("select count(*) from asociaciones")), 2);

    AssocData data;
    AssocProduct loaded;
    ASSERT_TRUE(loadAssociation(dmData->dbQXV2(), first, data, loaded));
    // In a loaded association, id is the key of the association and idProduct that of the product.
    EXPECT_EQ(loaded.id, first);
    EXPECT_EQ(loaded.idProduct, 501);
    data.oem = QStringLiteral("OEM-1B");
    // Tag 1 edits the given id. Product, brand, model and years are unchanged, so the row would
    // match itself if its id were not left out.
    const AssocSave edit = associationScript(dmData->dbQXV2(), 1, first, data, {loaded});
    EXPECT_TRUE(edit.duplicates.isEmpty());
    ASSERT_TRUE(dmData->executeScript(edit.script));
    EXPECT_EQ(mainValue(QStringLiteral("select oem from asociaciones where id = ?"), {first}).toString(),
              QStringLiteral("OEM-1B"));
}

// Plates compare without blanks and case for one client; another client may
// hold the same plate and serial; a dash makes another plate; an edit is not its
// own duplicate.
TEST_F(Workshop, PlateAndSerialPerClient)
{
    ASSERT_TRUE(dmData->executeScript({vehicleSaveSql(0, 0, vehicle(11, "abc123", "ser 1"))}));
    // The save hands back no key, so the highest one is read, which is the vehicle just inserted.
    const int id = mainValue(QStringLiteral("select max(id) from vehiculos")).toInt();
    EXPECT_EQ(mainValue(QStringLiteral("select placa from vehiculos where id = ?"), {id}).toString(),
              QStringLiteral("ABC123"));
    // Tag 0 checks a new vehicle and tag 1 an edit of the given id. VehicleField::None with no
    // message means accepted.
    struct Case {
        const char *name;
        int tag, id;
        VehicleData data;
        VehicleField field;
        const char *message;
    };
    // Plates lose every blank, so " ABC 123 " becomes ABC123 and clashes. Serials lose only the
    // outer ones: " ser 1 " clashes with SER 1, but SER1 does not. A plate of blanks alone counts
    // as missing.
    const Case cases[] = {
        {"inner blank, other case", 0, 0, vehicle(11, " ABC 123 ", "OTRA"), VehicleField::Placa,
         "El número de placa ya se encuentra capturado para el cliente seleccionado."},
        {"same serial", 0, 0, vehicle(11, "XYZ", " ser 1 "), VehicleField::Serie,
         "El número de serie ya se encuentra capturado para el cliente seleccionado."},
        {"another client", 0, 0, vehicle(12, "ABC 123", "SER 1"), VehicleField::None, ""},
        {"a dash", 0, 0, vehicle(11, "ABC-123", "OTRA"), VehicleField::None, ""},
        {"serial blanks kept", 0, 0, vehicle(11, "XYZ", "SER1"), VehicleField::None, ""},
        {"editing itself", 1, id, vehicle(11, "ABC123", "SER 1"), VehicleField::None, ""},
        {"no plate", 0, 0, vehicle(11, "  ", "S"), VehicleField::Placa, "No se ha capturado la placa del vehículo."},
        {"no serial", 0, 0, vehicle(11, "P", ""), VehicleField::Serie,
         "No se ha capturado el número de serie del vehículo."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VehicleRefusal r = checkVehicle(dmData->dbQXV2(), c.tag, c.id, c.data);
        EXPECT_EQ(r.field, c.field);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    }
}

// The intake's folio is the key its insert returned; a refused insert gives 0
// and stores nothing. The history lists sheets by entry date only with a range.
TEST_F(Workshop, IntakeKeyAndSheetsByDate)
{
    ASSERT_TRUE(dmData->executeScript({vehicleSaveSql(0, 0, vehicle(11, "ABC123", "S1"))}));
    const int car = mainValue(QStringLiteral("select max(id) from vehiculos")).toInt();
    // Another terminal takes a folio meanwhile: ours is still the one we inserted.
    qv::scalar(dmData->dbQXV2(), QStringLiteral("select gen_id(gen_documents_in_taller_id, 5) from rdb$database"));
    const int folio = insertIntake(*dmData, {11, car, dmData->FIdUser, QStringLiteral("12000"), QStringLiteral("1/2"),
                                             QStringLiteral("Afinación"), QStringLiteral("Golpe en puerta")});
    // Stops here on 0, the failure value, because everything below looks the sheet up by this key.
    ASSERT_GT(folio, 0);
    EXPECT_EQ(mainValue(QStringLiteral("select servicio from documents_in_taller where id = ?"), {folio}).toString(),
              QStringLiteral("Afinación"));
    EXPECT_EQ(mainValue(QStringLiteral("select estatus from documents_in_taller where id = ?"), {folio}).toInt(), 0);
    // A fixed entry date keeps the range checks independent of the day the test runs.
    execMain(QStringLiteral("update documents_in_taller set date_ = ? where id = ?"), {QDate(2024, 5, 17), folio});

    const std::optional<DateRange> none;
    ASSERT_EQ(vehicleSheets(dmData->dbQXV2(), car, none).size(), 1u);
    EXPECT_EQ(vehicleSheets(dmData->dbQXV2(), car, none)[0].estatusText, QStringLiteral("En Taller"));
    // Both ends of the range count: a range of the single day 17 May finds the sheet, one that
    // starts on the 18th does not.
    EXPECT_EQ(vehicleSheets(dmData->dbQXV2(), car, DateRange{QDate(2024, 5, 17), QDate(2024, 5, 17)}).size(), 1u);
    EXPECT_TRUE(vehicleSheets(dmData->dbQXV2(), car, DateRange{QDate(2024, 5, 18), QDate(2024, 6, 1)}).empty());

    // The condition 1 = 1 refuses every further insert into this table, so it is set only after
    // the good intake is stored.
    refuseWhen(QStringLiteral("DOCUMENTS_IN_TALLER"), QStringLiteral("insert"), QStringLiteral("1 = 1"),
               QStringLiteral("Hoja rechazada"));
    QString error;
    EXPECT_EQ(insertIntake(*dmData, {11, car, dmData->FIdUser, {}, {}, {}, {}}, &error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("Hoja rechazada"))) << qPrintable(error);
    // The one sheet left is the intake saved before the refusal.
    EXPECT_EQ(count(QStringLiteral("select count(*) from documents_in_taller")), 1);
}
