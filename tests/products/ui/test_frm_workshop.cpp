// The workshop windows offscreen: associations, vehicles with their history and
// exit, and the intake with its printed entry sheet read back from PDF.

#include "OtherTill.h"
#include "core/db/ReadCheck.h"
#include "../../core/ui/test_frm_helpers.h"
#include "../products_fixture.h"
#include "core/seams/UiPort.h"
#include "products/workshop/frm_asociaciones.h"
#include "products/workshop/frm_intaller.h"
#include "products/workshop/frm_vehicles.h"
#include "report.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using qvtest::child;
using qvtest::execMain;
using qvtest::mainValue;
using qvtest::onNextModal;

namespace {

// Every print and preview becomes a PDF under the test output, read back as text.
class WorkshopWindows : public qvtest::ProductsTest {
protected:
    // The base set-up runs first, then both report hooks get the same lambda, and last come the
    // rows the tests name by number: brand 71 with its model 81, colour 61, clients 11 and 12.
    void SetUp() override
    {
        ProductsTest::SetUp();
        // Captures the fixture itself, so the hooks holding it must be cleared before the fixture
        // goes; TearDown does that.
        const auto toText = [this](const QvReport::Report &r, const QString &, int, QString *error) {
            // The number is how many reports were read back so far, so the first one of
            // IntakePrintsItsOwnFolio goes to IntakePrintsItsOwnFolio-0.pdf and the next to -1.
            const QString file = qvtest::outputFolder() +
                                 QStringLiteral("/%1-%2.pdf")
                                     .arg(QString::fromLatin1(
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                                     .arg(printed.size());
            // Returns before anything is appended, so a report that could not be written does not
            // count in `printed`.
            if (!r.printToPdf(file, error))
                return false;
            QProcess p;
            // Needs pdftotext on the path. -layout keeps the cells of a table row on one text
            // line, which the pattern for the lines grid relies on; the last dash sends the text
            // to standard output.
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
            p.waitForFinished(30000);
            printed << QString::fromUtf8(p.readAllStandardOutput());
            return true;
        };
        qv::uiPort().previewReport = toText;
        qv::uiPort().printReport = toText;
        execMain(QStringLiteral("insert into cat_brands (id, name) values (71, 'NISSAN')"));
        execMain(QStringLiteral("insert into cat_modelo (id, id_marca, name) values (81, 71, 'TSURU')"));
        execMain(QStringLiteral("insert into cat_color (id, name, desc_) values (61, 'R', 'ROJO')"));
        execMain(QStringLiteral("insert into cat_clients (id, name) values (11, 'TALLER LUNA')"));
        execMain(QStringLiteral("insert into cat_clients (id, name) values (12, 'JUAN PEREZ')"));
    }
    // Clears the hooks while the fixture they point into still exists, then lets the base class
    // finish.
    void TearDown() override
    {
        qv::uiPort().previewReport = nullptr;
        qv::uiPort().printReport = nullptr;
        ProductsTest::TearDown();
    }
    // Stores a vehicle of brand 71, model 81 and colour 61 and returns its key. The serial is
    // built from the plate: ABC123 gets S-ABC123. Mileage is left out, so it has to be read with
    // coalesce.
    static int vehicle(int client, const char *placa)
    {
        execMain(QStringLiteral("insert into vehiculos (id_cliente, id_marca, id_modelo, id_color, year_, placa, serie) "
                                "values (?, 71, 81, 61, '2012', ?, ?)"),
                 {client, QLatin1String(placa), QStringLiteral("S-") + QLatin1String(placa)});
        // The insert names no id, so the new key is read back as the highest one; this holds while
        // keys grow and nothing else inserts in between.
        return mainValue(QStringLiteral("select max(id) from vehiculos")).toInt();
    }
    // Chooses by the key kept as item data, not by the text. An absent key gives index -1, which
    // leaves the box with no choice. It does not emit activated(), so a test that needs the form's
    // reaction to a user's choice emits that itself.
    static void select(QComboBox *box, int id) { box->setCurrentIndex(box->findData(id)); }
    // The text of each report in the order printed; tests check its size before reading an entry.
    QStringList printed;
};

} // namespace

// The list opens empty and fills on "Filtrar"; the editor refuses a duplicate of
// another OEM, and a refused save keeps it open with nothing stored.
TEST_F(WorkshopWindows, AssociationsListAndEditor)
{
    // Two products, of which just 501 gets an association below, so the editor later meets one
    // duplicate and one new product in the same save.
    execMain(QStringLiteral("insert into products (id, code, desc_short) values (501, 'BAL-1', 'BALATA DELANTERA')"));
    execMain(QStringLiteral("insert into products (id, code, desc_short) values (502, 'FIL-2', 'FILTRO')"));
    execMain(QStringLiteral("insert into asociaciones (id_producto, id_brand, id_model, year1, year2, oem) "
                            "values (501, 71, 81, 2012, 2014, 'OEM-1')"));
    TfrmAdminasociaciones list;
    list.show();
    EXPECT_EQ(list.model()->rowCount(), 0);
    child(&list, "cxButton2")->click();
    EXPECT_EQ(messages->last(), QStringLiteral("No se encontró registros en la base de datos."));
    // 2010 to 2015 encloses the stored 2012 to 2014, so the filter must bring exactly that row.
    list.spnYear1->setValue(2010);
    list.spnyear2->setValue(2015);
    child(&list, "cmdFilterAsoc")->click();
    ASSERT_EQ(list.model()->rowCount(), 1);
    EXPECT_EQ(list.model()->index(0, int(TfrmAdminasociaciones::Column::Estatus)).data().toString(),
              QStringLiteral("Al mínimo"));
    EXPECT_TRUE(list.grab().save(qvtest::outputFolder() + QStringLiteral("/asociaciones.png")));

    TfrmAssocEditor editor;
    editor.Tag = 0;
    editor.show();
    EXPECT_TRUE(editor.pnoptions->isVisible());
    select(editor.lucbMarca, 71);
    // Sent by hand because setCurrentIndex() does not emit it. It comes before the model is
    // chosen, as models are picked under their brand.
    editor.lucbMarca->activated(editor.lucbMarca->currentIndex());
    select(editor.lucbModelo, 81);
    editor.spnYear1->setValue(2012);
    editor.spnyear2->setValue(2014);
    editor.edOem->setText(QStringLiteral("OTRO-OEM"));
    // Stands in for the product picker, so no window opens. 502 comes twice on purpose: the list
    // must end with two rows and a message about the repeat.
    editor.pickProducts = [](QList<int> &ids) {
        ids = {501, 502, 502};
        return true;
    };
    editor.cmdAgregarClick();
    EXPECT_EQ(editor.memProd()->rowCount(), 2);
    EXPECT_TRUE(messages->saw(QStringLiteral("El registro FILTRO se encontró en la lista.")));
    // Makes the database itself refuse product 502, the one the editor has no reason of its own to
    // turn down.
    refuseWhen(QStringLiteral("ASOCIACIONES"), QStringLiteral("insert"), QStringLiteral("NEW.ID_PRODUCTO = 502"),
               QStringLiteral("Asociacion rechazada"));
    // One save meets both refusals: 501 is already associated, though under OEM-1 and not
    // OTRO-OEM, and 502 fails at its insert.
    editor.cmdOkClick();
    EXPECT_TRUE(messages->saw(QStringLiteral("El registro BALATA DELANTERA se encontró en la base de datos.")));
    EXPECT_TRUE(messages->last().contains(QStringLiteral("Asociacion rechazada"))) << qPrintable(messages->last());
    EXPECT_TRUE(editor.isVisible());
    // The one row left is the association inserted at the start.
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from asociaciones")).toInt(), 1);
}

// An association edited here while another till changes its years or OEM: the
// save writes every column back, so it refuses and leaves the other change.
TEST_F(WorkshopWindows, AssociationEditorDoesNotUndoAChangeMadeMeanwhile)
{
    execMain(QStringLiteral("insert into products (id, code, desc_short) values (501, 'BAL-1', 'BALATA DELANTERA')"));
    // Each statement takes the row's id as its parameter. The case without a statement is the
    // control: the same edit must be saved when nobody else touched the row.
    const struct { const char *name, *meanwhile; bool saved; } cases[] = {
        {"years widened", "update asociaciones set year2 = 2016 where id = ?", false},
        {"another OEM", "update asociaciones set oem = 'OEM-9' where id = ?", false},
        {"nothing", nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from one fresh row, so neither a saved edit nor the other till's
        // change carries over to the next.
        execMain(QStringLiteral("delete from asociaciones"));
        execMain(QStringLiteral("insert into asociaciones (id_producto, id_brand, id_model, year1, year2, oem) "
                                "values (501, 71, 81, 2012, 2014, 'OEM-1')"));
        const int id = mainValue(QStringLiteral("select max(id) from asociaciones")).toInt();
        // The row as one text, 2014/OEM-1/ before any edit. Joining a null in SQL makes the whole
        // text null, hence the coalesce.
        const QString row = QStringLiteral("select year2 || '/' || coalesce(oem, '') || '/' || coalesce(original_part, "
                                           "'') from asociaciones where id = ?");
        TfrmAssocEditor editor;
        // Tag 1 with a key in FID opens the stored row, where Tag 0 starts a new one; both are set
        // before show().
        editor.Tag = 1;
        editor.FID = id;
        editor.show();
        // Must come after show(): the editor has to hold the old values by then, or there would be
        // no conflict to detect.
        if (c.meanwhile)
            qvtest::otherTill(QString::fromLatin1(c.meanwhile), {id});
        // Read after the other till's change, so it is what a refused save must leave: 2016/OEM-1/
        // in the first case.
        const QString left = mainValue(row, {id}).toString();
        // The edited field is one the other till never touches, so the refusal has to come from
        // comparing the whole row, not just this field.
        editor.edOriginal->setFocus();
        QTest::keySequence(editor.edOriginal, QKeySequence::SelectAll);
        QTest::keyClicks(editor.edOriginal, QStringLiteral("PARTE-7"));
        editor.cmdOkClick();
        EXPECT_EQ(editor.result() == QDialog::Accepted, c.saved) << qPrintable(messages->last());
        if (c.saved) {
            EXPECT_EQ(mainValue(row, {id}).toString(), QStringLiteral("2014/OEM-1/PARTE-7"));
        } else {
            EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
            EXPECT_EQ(mainValue(row, {id}).toString(), left);
        }
    }
}

// A plate already held by the client, typed with a blank and in lower case, is
// refused and the editor stays open; for another client it is stored. Without
// the client administrator "Seleccionar cliente" is disabled.
TEST_F(WorkshopWindows, VehicleEditorPlates)
{
    vehicle(11, "ABC123");
    TfrmVehicleEditor editor;
    editor.Tag = 0;
    editor.show();
    EXPECT_FALSE(editor.tbClients->isEnabled());
    editor.showClient(11);
    EXPECT_EQ(editor.lbCliente->text(), QStringLiteral("TALLER LUNA"));
    select(editor.lucbMarca, 71);
    editor.lucbMarca->activated(editor.lucbMarca->currentIndex());
    select(editor.lucbModelo, 81);
    // Typed key by key and not set as text, so whatever the field does to typed input takes
    // effect.
    QTest::keyClicks(editor.edPlaca, QStringLiteral("abc 123"));
    QTest::keyClicks(editor.edSerie, QStringLiteral("3n1 xyz"));
    editor.cmdOkClick();
    EXPECT_EQ(messages->last(),
              QStringLiteral("El número de placa ya se encuentra capturado para el cliente seleccionado."));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.grab().save(qvtest::outputFolder() + QStringLiteral("/editor_vehiculos.png")));
    // The client is the one thing changed between the two saves, so the plate was refused for its
    // owner and not for its form.
    editor.showClient(12);
    editor.cmdOkClick();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // Stored in capitals with the blank kept: the blank is ignored when plates are compared, not
    // removed.
    EXPECT_EQ(mainValue(QStringLiteral("select placa from vehiculos where id_cliente = 12")).toString(),
              QStringLiteral("ABC 123"));
    EXPECT_EQ(mainValue(QStringLiteral("select id_modelo from vehiculos where id_cliente = 12")).toInt(), 81);
}

// A vehicle edited here while another till records its mileage or moves it to
// another client: the save writes every column back, so it refuses and leaves
// the other till's change.
TEST_F(WorkshopWindows, VehicleEditorDoesNotUndoAChangeMadeMeanwhile)
{
    const struct { const char *name, *meanwhile; bool saved; } cases[] = {
        {"mileage recorded", "update vehiculos set kilometraje = '52000' where id = ?", false},
        {"moved to another client", "update vehiculos set id_cliente = 12 where id = ?", false},
        {"nothing", nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        execMain(QStringLiteral("delete from vehiculos"));
        const int car = vehicle(11, "ABC123");
        // Client, mileage and serial as one text. It starts as 11//S-ABC123; the other till makes
        // it 11/52000/S-ABC123 or 12//S-ABC123.
        const QString row = QStringLiteral("select id_cliente || '/' || coalesce(kilometraje, '') || '/' || "
                                           "coalesce(serie, '') from vehiculos where id = ?");
        TfrmVehicleEditor editor;
        editor.Tag = 1;
        editor.FID = car;
        editor.show();
        // After show(), so that the editor is left holding values that are no longer those of the
        // database.
        if (c.meanwhile)
            qvtest::otherTill(QString::fromLatin1(c.meanwhile), {car});
        const QString left = mainValue(row, {car}).toString();
        editor.edSerie->setFocus();
        QTest::keySequence(editor.edSerie, QKeySequence::SelectAll);
        QTest::keyClicks(editor.edSerie, QStringLiteral("3N1XYZ"));
        editor.cmdOkClick();
        EXPECT_EQ(editor.result() == QDialog::Accepted, c.saved) << qPrintable(messages->last());
        if (c.saved) {
            EXPECT_TRUE(mainValue(row, {car}).toString().endsWith(QStringLiteral("/3N1XYZ")));
        } else {
            EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
            EXPECT_EQ(mainValue(row, {car}).toString(), left);
        }
    }
}

// No vehicle chosen is refused; the sheet's folio is the key its insert
// returned and the printed entry sheet shows it; a refused insert prints nothing
// and keeps the window open.
TEST_F(WorkshopWindows, IntakePrintsItsOwnFolio)
{
    // A balance of 250 on a document of client 11, which the window must show as the client's
    // debt.
    execMain(QStringLiteral("insert into documents (id, id_class, id_status, id_client, amount_saldo) "
                            "values (901, 0, 0, 11, 250)"));
    const int car = vehicle(11, "ABC123");
    // Belongs to client 0, so it must not appear among the vehicles offered for client 11.
    vehicle(0, "SINDUENO");
    TfrminTaller w;
    w.show();
    w.cmdOkClick();
    EXPECT_EQ(messages->last(), QStringLiteral("No se ha seleccionado el nombre del cliente."));
    w.showClient(11);
    EXPECT_TRUE(w.pnAdeudo->isVisible());
    EXPECT_EQ(w.lbAdeudo->text(), QStringLiteral("$250.00"));
    ASSERT_EQ(w.lucbVehiculo->count(), 1);
    // The client's single vehicle is listed but not chosen for the user, so this save is still
    // refused.
    w.cmdOkClick();
    EXPECT_EQ(messages->last(), QStringLiteral("No se ha seleccionado el vehículo."));
    EXPECT_TRUE(printed.isEmpty());
    select(w.lucbVehiculo, car);
    w.edKilometraje->setText(QStringLiteral("12000"));
    w.memFalla->setPlainText(QStringLiteral("Cambio de balatas"));
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + QStringLiteral("/hoja_servicio.png")));

    // Refuses the insert for a mileage of X alone, so the same window can fail once and then
    // succeed after that field is corrected.
    refuseWhen(QStringLiteral("DOCUMENTS_IN_TALLER"), QStringLiteral("insert"), QStringLiteral("NEW.KM_ = 'X'"),
               QStringLiteral("Hoja rechazada"));
    w.edKilometraje->setText(QStringLiteral("X"));
    w.cmdOkClick();
    EXPECT_TRUE(messages->last().contains(QStringLiteral("Hoja rechazada"))) << qPrintable(messages->last());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(printed.isEmpty());

    // Moves the key generator 40 ahead, so a folio guessed from the last row or the number of rows
    // would not match the key the insert returns.
    qv::scalar(dmData->dbQXV2(), QStringLiteral("select gen_id(gen_documents_in_taller_id, 40) from rdb$database"));
    w.edKilometraje->setText(QStringLiteral("12000"));
    w.cmdOkClick();
    ASSERT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(mainValue(QStringLiteral("select id_vehiculo from documents_in_taller where id = ?"), {w.FFolio}).toInt(),
              car);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].contains(QStringLiteral("HOJA DE ENTRADA A TALLER")));
    // The gap after the label varies with the page layout, and the word boundary keeps a folio
    // such as 41 from matching 410.
    EXPECT_TRUE(printed[0].contains(QRegularExpression(QStringLiteral("Orden:\\s+%1\\b").arg(w.FFolio))))
        << qPrintable(printed[0]);
    EXPECT_TRUE(printed[0].contains(QStringLiteral("Servicio: Cambio de balatas")));
}

// The history refuses an exit without comments, then closes the sheet with
// status 1 and prints its technical sheet; the lines grid prints as a report.
TEST_F(WorkshopWindows, HistoryExitAndLines)
{
    const int car = vehicle(11, "ABC123");
    // An open sheet, status 0. Document 902 points to it through id_order_in_t, and its one part,
    // 4 at 46 making 184, is the row expected in the lines grid.
    execMain(QStringLiteral("insert into documents_in_taller (id, id_cliente, id_vehiculo, km_, date_, estatus) "
                            "values (301, 11, ?, '1000', current_date, 0)"),
             {car});
    execMain(QStringLiteral("insert into documents (id, doc_no, id_class, id_status, id_client, id_vehiculo, "
                            "id_order_in_t, doc_date) values (902, 77, 0, 1, 11, ?, 301, current_date)"),
             {car});
    execMain(QStringLiteral("insert into documents_parts (id_doc, seq, code, qty, desc_short, price, total) "
                            "values (902, 1, 'ACE-1', 4, 'ACEITE 5W30', 46, 184)"));
    Tfrmhistvehiculos w;
    w.FID = car;
    w.show();
    EXPECT_FALSE(w.dtInicio->isEnabled());
    ASSERT_EQ(w.sheets()->rowCount(), 1);
    ASSERT_EQ(w.lines()->rowCount(), 1);
    EXPECT_EQ(w.sheets()->index(0, 1).data().toString(), QStringLiteral("En Taller"));

    // Registered before cmdSalidaClick(), which does not return until the exit window closes; the
    // checks inside run while it is open. The first click has no comments and must leave it open,
    // the second closes it.
    onNextModal([this](QWidget *exit) {
        child(exit, "cmdOk")->click();
        EXPECT_EQ(messages->last(), QStringLiteral("Capture la fecha y los comentarios de salida."));
        EXPECT_TRUE(exit->isVisible());
        child<QPlainTextEdit>(exit, "memNotas")->setPlainText(QStringLiteral("Entregado al cliente"));
        child(exit, "cmdOk")->click();
    });
    w.cmdSalidaClick();
    EXPECT_EQ(mainValue(QStringLiteral("select estatus from documents_in_taller where id = 301")).toInt(), 1);
    EXPECT_EQ(mainValue(QStringLiteral("select notas_out from documents_in_taller where id = 301")).toString(),
              QStringLiteral("Entregado al cliente"));
    // The grid shows the new status without the window being reopened.
    EXPECT_EQ(w.sheets()->index(0, 1).data().toString(), QStringLiteral("Salió de taller"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].contains(QStringLiteral("ACEITE 5W30"))) << qPrintable(printed[0]);
    // The sheet now has status 1. No handler waits for an exit window this time, so the refusal
    // has to come before one opens.
    w.cmdSalidaClick();
    EXPECT_EQ(messages->last(), QStringLiteral("El registro ya fue finalizado previamente."));

    w.cmdImprimirClick();
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[1].contains(QStringLiteral("Historial vehículos")));
    // The dot does not match a line break, so code and description must stand on the same printed
    // line.
    EXPECT_TRUE(printed[1].contains(QRegularExpression(QStringLiteral("ACE-1.*ACEITE 5W30")))) << qPrintable(printed[1]);
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + QStringLiteral("/historial_vehiculos.png")));

    // A vehicle without entry sheets: the three buttons that work on a sheet must answer with a
    // message.
    Tfrmhistvehiculos empty;
    empty.FID = vehicle(12, "NUEVO");
    empty.show();
    for (const char *button : {"cmdImprimirEntrada", "cmdFicha", "cmdSalida"}) {
        // The three buttons give the same message, so the record is emptied each time; otherwise a
        // silent button would pass on the text left by the one before.
        messages->asked.clear();
        child(&empty, button)->click();
        EXPECT_EQ(messages->last(), QStringLiteral("No se encontró datos en el listado de documentos de entrada."));
    }
}
