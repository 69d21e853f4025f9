// Parked records: rounds appended under the edit lock, the editor's new,
// rewrite and append parking, the edit lock itself, account ticket codes, the
// change text of a reopened record, kitchen tickets per print area (printed to
// PDF and read back) and the stored account PDF.

#include "OtherTill.h"
#include "test_working_copy_fixture.h"

#include "core/seams/UiPort.h"
#include "report.h"
#include "sales/parking/KitchenTickets.h"
#include "sales/parking/ParkedRecords.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace pk = qv::parking;

namespace {

// Waits as long as the reader takes: a loaded machine makes it slow, never wrong.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    const bool finished = p.waitForFinished(-1);
    EXPECT_TRUE(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << qPrintable(path) << ": " << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Parking : public qvtest::SaleFixture {
protected:
    int header(const QString &name = QStringLiteral("MESA 1"), int tipoOper = pk::ParaComedor)
    {
        return qv::insertReturning(dmData->dbQXV2(),
                                   "insert into tbl_espera (name, tipo_oper, id_user, token) values (?, ?, 1, 'ABC123')",
                                   {name, tipoOper}, "id")
            .toInt();
    }
    // A working line with one tax row (id = seq) and, when `kit`, one kit row.
    void workLine(int seq, int product, const QString &desc, double qty, double price, bool kit = false)
    {
        addLine({seq, product, qty, desc});
        local("update parts set price = ?, tax = ?, total = ?, precio_real = ? where seq = ?",
              {price, price * 0.16, qty * price * 1.16, price * 1.16, seq});
        local("insert into parts_impuestos (id, id_parts, importe, tasaocuota, tipofactor, impuesto, base, order_) "
              "values (?, ?, ?, '0.160000', 'Tasa', '002', ?, 1)",
              {seq, seq, price * 0.16 * qty, price * qty});
        if (kit)
            addComponent(seq, product + 100, 1);
    }
    int count(const QString &sql, const QVariantList &values = {}) { return mainValue(sql, values).toInt(); }
    QSqlDatabase db() { return dmData->dbQXV2(); }
    pk::WorkingCopy wc() { return pk::readWorkingCopy(dmData->dbLocal()); }
    // The working copy appended as the editor does, under the record's edit lock.
    int appendLocked(int id)
    {
        EXPECT_EQ(pk::takeEditLock(db(), id), pk::Lock::Won);
        const int stored = pk::park(db(), {pk::ParkMode::Append, id}, wc()).idEspera;
        pk::releaseEditLock(db(), id);
        return stored;
    }
};

// A round continues the record's line numbers and takes the next round
// number; its kit and tax rows follow the renumbered lines. An empty working
// copy stores nothing, and a failed round nothing either.
TEST_F(Parking, RoundsContinueLineAndRoundNumbers)
{
    const int id = header();
    EXPECT_EQ(pk::appendRound(db(), id, wc(), QDateTime::currentDateTime()).idEspera, 0);
    workLine(5, 10, "Tacos", 2, 20, true);
    workLine(9, 11, "Agua", 1, 10);
    const QDateTime when(QDate(2026, 12, 16), QTime(13, 45, 10));
    pk::Round r = pk::appendRound(db(), id, wc(), when);
    EXPECT_EQ(r.idEspera, id);
    EXPECT_EQ(r.noComanda, 1);
    EXPECT_EQ(r.firstSeq, 1);
    r = pk::appendRound(db(), id, wc(), when);
    EXPECT_EQ(r.noComanda, 2);
    EXPECT_EQ(r.firstSeq, 3);
    EXPECT_EQ(r.lastSeq, 4);
    EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = ? and no_comanda = 2", {id}), 2);
    EXPECT_EQ(mainValue("select desc_short from tbl_espera_items where id_espera = ? and seq = 3", {id}).toString(), "Tacos");
    EXPECT_EQ(mainValue("select time_comanda from tbl_espera_items where id_espera = ? and seq = 4", {id}).toTime(),
              QTime(13, 45, 10));
    // The kit row and the tax rows are under the stored numbers, not the working ones.
    EXPECT_EQ(count("select count(*) from tbl_espera_items_kit where id_espera = ? and seq in (1, 3) and no_comanda > 0",
                    {id}),
              2);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_imp where id_parts = ? and id_master = 4", {id}), 1);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_imp where id_parts = ? and id_master in (5, 9)", {id}), 0);
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {id}).toInt(), 0);
    // A round that fails on its last statement stores none of its lines and leaves the record free.
    const pk::Round failed =
        pk::appendRound(db(), id, wc(), when, false, {{QStringLiteral("update sin_tabla set x = 1"), {}}});
    EXPECT_EQ(failed.idEspera, 0);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = ?", {id}), 4);
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {id}).toInt(), 0);
    EXPECT_EQ(pk::takeEditLock(db(), id), pk::Lock::Won);
}

// The edit lock: one holder at a time, a missing record is no lock, a mark
// taken over after the question, and a round refused while another holds it.
TEST_F(Parking, EditLockHasOneHolder)
{
    const int id = header();
    EXPECT_EQ(pk::takeEditLock(db(), id), pk::Lock::Won);
    EXPECT_EQ(pk::takeEditLock(db(), id), pk::Lock::Busy);
    EXPECT_EQ(pk::takeEditLock(db(), id + 50), pk::Lock::Missing);
    EXPECT_TRUE(pk::isBeingEdited(db(), id));
    EXPECT_FALSE(pk::isBeingEdited(db(), id + 50));
    workLine(1, 10, "Tacos", 1, 20);
    const pk::Round refused = pk::appendRound(db(), id, wc(), QDateTime::currentDateTime());
    EXPECT_TRUE(refused.busy);
    EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = ?", {id}), 0);
    // The holder appends under its own lock and keeps it.
    EXPECT_EQ(pk::appendRound(db(), id, wc(), QDateTime::currentDateTime(), true).idEspera, id);
    EXPECT_TRUE(pk::isBeingEdited(db(), id));
    EXPECT_TRUE(pk::takeOverEditLock(db(), id));
    EXPECT_TRUE(pk::releaseEditLock(db(), id));
    EXPECT_EQ(pk::takeEditLock(db(), id), pk::Lock::Won);
    // The data module knows the locks it holds and appends under them.
    pk::releaseEditLock(db(), id);
    ASSERT_TRUE(dmDatalocal->tomar_edicion(id));
    EXPECT_EQ(dmDatalocal->save_dataespera(id), id);
    EXPECT_TRUE(dmDatalocal->liberar_edicion(id));
    EXPECT_FALSE(pk::isBeingEdited(db(), id));
}

// This till believes it holds the record (its data module remembers the lock)
// while another till took it over: neither a round nor the editor's append is
// numbered here, so the two tills never draw the same line numbers.
TEST_F(Parking, ALockTakenOverStopsThisTillsRounds)
{
    const int id = header();
    workLine(1, 10, "Tacos", 1, 20);
    ASSERT_TRUE(dmDatalocal->tomar_edicion(id));
    qvtest::OtherTillConnection other;
    ASSERT_TRUE(pk::takeOverEditLock(other.db(), id));
    const pk::Round round = pk::appendRound(db(), id, wc(), QDateTime::currentDateTime(), true);
    EXPECT_TRUE(round.busy);
    EXPECT_EQ(round.idEspera, 0);
    const pk::ParkResult appended = pk::park(db(), {pk::ParkMode::Append, id}, wc());
    EXPECT_TRUE(appended.busy);
    EXPECT_EQ(appended.idEspera, 0);
    EXPECT_EQ(dmDatalocal->save_dataespera(id), 0);
    EXPECT_EQ(messages->last(), "Otra términal/usuario esta trabajando con la mesa seleccionada.");
    EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = ?", {id}), 0);
    // The other till's own round goes in under its lock.
    EXPECT_EQ(pk::appendRound(other.db(), id, wc(), QDateTime::currentDateTime(), true).idEspera, id);
    EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = ?", {id}), 1);
    pk::releaseEditLock(other.db(), id);
}

// "ID#TOKEN" loads only the record whose stored token it carries.
TEST_F(Parking, TicketCodeMustCarryTheStoredToken)
{
    const int quick = pk::insertQuickSale(db(), 1, 1);
    ASSERT_GT(quick, 0);
    const QString token = mainValue("select token from tbl_espera where id = ?", {quick}).toString();
    EXPECT_EQ(token.size(), 6);
    EXPECT_EQ(mainValue("select name from tbl_espera where id = ?", {quick}).toString(), QStringLiteral("VENTA RÁPIDA"));
    EXPECT_EQ(mainValue("select tipo_oper from tbl_espera where id = ?", {quick}).toInt(), 4);
    const int old = header(); // an account printed with the fixed marker of earlier tickets
    const struct {
        QString code;
        int expected;
    } cases[] = {
        {QString::number(quick) + "#" + token, quick},
        {" " + QString::number(quick) + "#" + token + " ", quick},
        {QString::number(old) + "#ABC123", old},
        {QString::number(quick) + "#ABC123", 0},           // another record's token
        {QString::number(quick) + "#" + token.toLower(), token == token.toLower() ? quick : 0},
        {QString::number(quick + 99) + "#" + token, 0},    // no such record
        {QString::number(quick), 0},                       // no token
        {"#" + token, 0},
        {QString::number(quick) + "#", 0},
        {"x#" + token, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pk::recordForTicketCode(db(), c.code), c.expected) << qPrintable(c.code);
    EXPECT_NE(pk::newToken(), pk::newToken());
}

// The editor's three ways of parking: a new record with its advance in the
// same transaction, a rewrite that leaves exactly the working copy, and an
// append renumbering the lines with their kit and tax rows.
TEST_F(Parking, EditorParksNewRewritesAndAppends)
{
    workLine(1, 10, "Tacos", 2, 20, true);
    workLine(2, 11, "Agua", 1, 10);
    local("update parts set b_print = 1 where seq = 1");
    pk::ParkRequest n;
    n.name = "Pedido Luis";
    n.idCliente = 1;
    n.tipo = 2;
    n.idUser = 1;
    n.tipoOper = pk::PorEnviar;
    n.notas = "sin cebolla";
    n.date = n.today = QDate(2026, 12, 16);
    n.dateE = QDate(2026, 12, 17);
    n.timeE = QTime(18, 30);
    n.advance = true;
    n.advanceAmount = qv::Currency::fromDouble(100);
    n.advanceForm = 3;
    const pk::ParkResult created = pk::park(db(), n, wc());
    const int id = created.idEspera;
    ASSERT_GT(id, 0) << qPrintable(created.error);
    EXPECT_EQ(mainValue("select b_pagado from tbl_espera where id = ?", {id}).toInt(), 1);
    EXPECT_EQ(mainValue("select time_e from tbl_espera where id = ?", {id}).toTime(), QTime(18, 30));
    EXPECT_EQ(count("select count(*) from saldos where id_espera = ? and id_tipo = 2 and f_aplicate = 0 and "
                    "monto = 100 and id_formapago = 3",
                    {id}),
              1);
    EXPECT_EQ(mainValue("select b_print from tbl_espera_items where id_espera = ? and seq = 1", {id}).toInt(), 1);
    EXPECT_EQ(mainValue("select token from tbl_espera where id = ?", {id}).toString().size(), 6);

    // Rewrite with one line less: the record holds exactly the working copy.
    local("delete from parts where seq = 2");
    local("delete from parts_impuestos where id_parts = 2");
    pk::ParkRequest rw;
    rw.mode = pk::ParkMode::Rewrite;
    rw.idEspera = id;
    rw.notas = "con cebolla";
    ASSERT_EQ(pk::takeEditLock(db(), id), pk::Lock::Won);
    rw.read = pk::recordAsRead(db(), id);
    ASSERT_EQ(pk::park(db(), rw, wc()).idEspera, id);
    EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = ?", {id}), 1);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_imp where id_parts = ?", {id}), 1);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_kit where id_espera = ?", {id}), 1);
    EXPECT_EQ(qv::dbText(mainValue("select notas_ from tbl_espera where id = ?", {id})), "con cebolla");

    // Append three lines to a record whose last line is 1: 2, 3 and 4.
    dmData->ClearTempParts();
    workLine(7, 12, "Sopa", 1, 30, true);
    workLine(8, 13, "Pan", 1, 5);
    workLine(9, 14, "Café", 1, 15, true);
    pk::ParkRequest ap;
    ap.mode = pk::ParkMode::Append;
    ap.idEspera = id;
    ASSERT_EQ(pk::park(db(), ap, wc()).idEspera, id);
    EXPECT_EQ(mainValue("select desc_short from tbl_espera_items where id_espera = ? and seq = 4", {id}).toString(), "Café");
    EXPECT_EQ(count("select count(*) from tbl_espera_items_kit where id_espera = ? and seq in (2, 4)", {id}), 2);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_imp where id_parts = ? and id_master in (2, 3, 4)", {id}), 3);
    EXPECT_EQ(qv::dbText(mainValue("select notas_ from tbl_espera where id = ?", {id})), "con cebolla");
}

// A rewrite whose new lines cannot be written keeps the stored lines; a new
// record whose line fails leaves neither header nor advance.
TEST_F(Parking, FailedParkLeavesTheRecordAsItWas)
{
    workLine(1, 10, "Tacos", 2, 20);
    pk::ParkRequest n;
    n.name = "Cuenta";
    n.idUser = 1;
    n.date = n.today = QDate::currentDate();
    const int id = pk::park(db(), n, wc()).idEspera;
    ASSERT_GT(id, 0);
    local("update parts set desc_short = ? where seq = 1", {QString(1600, QLatin1Char('x'))});
    pk::ParkRequest rw;
    rw.mode = pk::ParkMode::Rewrite;
    rw.idEspera = id;
    rw.notas = "cambio";
    ASSERT_EQ(pk::takeEditLock(db(), id), pk::Lock::Won);
    const pk::ParkResult failed = pk::park(db(), rw, wc());
    EXPECT_EQ(failed.idEspera, 0);
    EXPECT_FALSE(failed.changedMeanwhile);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(mainValue("select desc_short from tbl_espera_items where id_espera = ? and seq = 1", {id}).toString(), "Tacos");
    EXPECT_TRUE(qv::dbText(mainValue("select notas_ from tbl_espera where id = ?", {id})).isEmpty());
    const int headers = count("select count(*) from tbl_espera");
    n.advance = true;
    n.advanceAmount = qv::Currency::fromDouble(50);
    EXPECT_EQ(pk::park(db(), n, wc()).idEspera, 0);
    EXPECT_EQ(count("select count(*) from tbl_espera"), headers);
    EXPECT_EQ(count("select count(*) from saldos"), 0);
}

// A record reopened on this till (its lock taken, its lines read and changed in
// the working copy) and saved again whole, while another till did one of the
// things it may do meanwhile. Only a record still held and as read is
// rewritten; otherwise nothing of this till's save is written and what the
// other till did stays.
TEST_F(Parking, RewriteOfARecordAnotherTillChangedWritesNothing)
{
    struct Case {
        const char *meanwhile;
        bool saved;
        int lines; // the record's lines after the save
    };
    const Case cases[] = {
        {"nothing", true, 2},
        {"took it over and added a round", false, 3},
        {"took it over, added a round and let it go", false, 3},
        {"took it over and let it go", false, 2},
        {"marked a line delivered", false, 2},
        {"charged and removed it", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.meanwhile);
        dmData->ClearTempParts();
        const int id = header();
        workLine(1, 10, "Tacos", 2, 20);
        workLine(2, 11, "Agua", 1, 10);
        ASSERT_EQ(pk::appendRound(db(), id, wc(), QDateTime::currentDateTime()).idEspera, id);
        // Reopened here: locked, read, and one line more of tacos in the working copy.
        ASSERT_EQ(pk::takeEditLock(db(), id), pk::Lock::Won);
        const qv::ReadCheck read = pk::recordAsRead(db(), id);
        local("update parts set qty = 3 where seq = 1");
        const pk::WorkingCopy edited = wc();
        {
            qvtest::OtherTillConnection other;
            const std::string what = c.meanwhile;
            if (what.find("took it over") == 0) {
                ASSERT_TRUE(pk::takeOverEditLock(other.db(), id));
            }
            if (what.find("added a round") != std::string::npos) {
                dmData->ClearTempParts();
                workLine(1, 12, "Sopa", 1, 30);
                ASSERT_EQ(pk::appendRound(other.db(), id, wc(), QDateTime::currentDateTime(), true).idEspera, id);
            }
            if (what.find("let it go") != std::string::npos) {
                ASSERT_TRUE(pk::releaseEditLock(other.db(), id));
            }
            if (what == "marked a line delivered")
                qvtest::exec(other.db(), "update tbl_espera_items set b_estatus_cocina = 3 where id_espera = ? and seq = 2",
                             {id});
            if (what == "charged and removed it")
                for (const char *sql : {"delete from tbl_espera_items_imp where id_parts = ?",
                                        "delete from tbl_espera_items where id_espera = ?", "delete from tbl_espera where id = ?"})
                    qvtest::exec(other.db(), sql, {id});
        }
        const QString before = pk::recordLinesText(db(), id);
        pk::ParkRequest rw;
        rw.mode = pk::ParkMode::Rewrite;
        rw.idEspera = id;
        rw.notas = "sin cebolla";
        rw.read = read;
        const pk::ParkResult r = pk::park(db(), rw, edited);
        EXPECT_EQ(r.idEspera, c.saved ? id : 0) << qPrintable(r.error);
        EXPECT_EQ(r.changedMeanwhile, !c.saved);
        EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = ?", {id}), c.lines);
        EXPECT_EQ(count("select count(*) from tbl_espera_items_imp where id_parts = ?", {id}), c.lines);
        if (c.saved) {
            EXPECT_EQ(mainValue("select qty from tbl_espera_items where id_espera = ? and seq = 1", {id}).toDouble(), 3);
            EXPECT_EQ(qv::dbText(mainValue("select notas_ from tbl_espera where id = ?", {id})), "sin cebolla");
        } else {
            EXPECT_EQ(pk::recordLinesText(db(), id), before);
            EXPECT_TRUE(qv::dbText(mainValue("select coalesce(notas_, '') from tbl_espera where id = ?", {id})).isEmpty());
        }
        pk::releaseEditLock(db(), id);
    }
}

// The change text of a reopened record against the working copy.
TEST_F(Parking, ChangeTextNamesAddedChangedAndRemovedLines)
{
    const int id = header();
    workLine(1, 10, "Tacos", 2, 20);
    workLine(2, 11, "Agua", 1, 10);
    ASSERT_EQ(appendLocked(id), id);
    EXPECT_EQ(pk::changeText(db(), dmData->dbLocal(), id), QString());
    local("update parts set desc_short = '  Tacos ' where seq = 1");
    EXPECT_EQ(pk::changeText(db(), dmData->dbLocal(), id), QString());
    local("update parts set precio_real = 25 where seq = 1");
    local("delete from parts where seq = 2");
    workLine(3, 12, "Sopa", 1, 30);
    const QStringList lines = pk::changeText(db(), dmData->dbLocal(), id).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "12|1|Sopa (SE AGREGÓ A LA CUENTA)||$30.00|$4.80|$34.80|$34.80");
    EXPECT_TRUE(lines[1].startsWith("10|2|  Tacos  (SE MODIFICÓ EL REGISTRO)||$20.00")) << qPrintable(lines[1]);
    EXPECT_TRUE(lines[1].endsWith("|$25.00"));
    EXPECT_EQ(lines[2], "11|1|Agua (SE ELIMINO DE LA CUENTA)||$10.00|$1.60|$11.60|$11.60");
    EXPECT_EQ(pk::recordLinesText(db(), id).split('\n').size(), 2);
}

class KitchenPrint : public Parking {
protected:
    void SetUp() override
    {
        Parking::SetUp();
        qv::uiPort().printReport = [this](const QvReport::Report &r, const QString &printer, int, QString *) {
            // The test's own folder: the shared output folder is written by other tests at once.
            const QString path = QDir(folder->path()).filePath(QStringLiteral("comanda-%1.pdf").arg(printed++));
            prints.push_back({printer, path});
            return r.printToPdf(path);
        };
        qv::uiPort().previewReport = qv::uiPort().printReport;
        main("insert into cat_print_area (id, name, print_name) values (1, 'Cocina', 'cocina')");
        main("insert into cat_print_area (id, name, print_name) values (2, 'Barra', 'barra')");
        main("insert into cat_print_area (id, name, print_name) values (3, 'Sin impresora', ' ')");
        main("insert into cat_cats (id, name, b_impresora, id_print_area) values (1, 'Platillos', 1, 1)");
        main("insert into cat_cats (id, name, b_impresora, id_print_area) values (2, 'Bebidas', 1, 2)");
        main("insert into cat_cats (id, name, b_impresora, id_print_area) values (3, 'Postres', 0, 1)");
        main("insert into cat_cats (id, name, b_impresora, id_print_area) values (4, 'Otros', 1, 3)");
        addProduct({10, "Tacos", 100, 0, 0, {}, 1});
        addProduct({11, "Limonada", 100, 0, 0, {}, 2});
        addProduct({12, "Flan", 100, 0, 0, {}, 3});
        addProduct({13, "Bolsa", 100, 0, 0, {}, 4});
        addProduct({110, "Refresco", 100, 0, 0, {}, 2});
    }
    void TearDown() override
    {
        qv::uiPort().printReport = nullptr;
        qv::uiPort().previewReport = nullptr;
        Parking::TearDown();
    }
    struct Print {
        QString printer, path;
    };
    std::vector<Print> prints;
    int printed = 0; // every ticket gets a file of its own
};

// Each area gets its own ticket with its unprinted lines; categories without
// printer never print and stay unprinted; a second sending prints only what
// was added in between; a kit's component prints again at its own area.
TEST_F(KitchenPrint, TicketsPerAreaPrintEachLineOnce)
{
    setConfig("b_showparts_kit", 1);
    const int id = header("MESA 4");
    workLine(1, 10, "Tacos", 2, 20, true); // component 110 is a drink
    workLine(2, 12, "Flan", 1, 10);
    workLine(3, 13, "Bolsa", 1, 1);
    ASSERT_EQ(appendLocked(id), id);
    dmDatalocal->printDocument_espera(id, false, true);
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].printer, "cocina");
    EXPECT_EQ(prints[1].printer, "barra");
    const QString cocina = pdfText(prints[0].path);
    EXPECT_TRUE(cocina.contains("MESA 4")) << qPrintable(cocina);
    EXPECT_TRUE(cocina.contains("Tacos"));
    EXPECT_FALSE(cocina.contains("Flan"));
    EXPECT_TRUE(pdfText(prints[1].path).contains("Tacos")); // the line of the drink component
    EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = ? and b_print = 0", {id}), 2);
    EXPECT_EQ(count("select count(*) from tbl_espera_items_kit where id_espera = ? and b_print = 0", {id}), 0);

    prints.clear();
    dmDatalocal->printDocument_espera(id, false, true);
    EXPECT_TRUE(prints.empty());
    dmData->ClearTempParts();
    workLine(1, 11, "Limonada", 1, 15);
    ASSERT_EQ(appendLocked(id), id);
    dmDatalocal->printDocument_espera(id, false, true);
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].printer, "barra");
    const QString barra = pdfText(prints[0].path);
    EXPECT_TRUE(barra.contains("Limonada"));
    EXPECT_FALSE(barra.contains("Tacos"));
    // While another terminal edits the record nothing is taken.
    ASSERT_TRUE(pk::markPrinted(db(), id, 0));
    EXPECT_TRUE(pk::pendingKitchen(db(), id));
    ASSERT_EQ(pk::takeEditLock(db(), id), pk::Lock::Won);
    prints.clear();
    dmDatalocal->printDocument_espera(id, false, true);
    EXPECT_TRUE(prints.empty());
    EXPECT_TRUE(messages->saw("Otra términal/usuario esta trabajando con la mesa seleccionada."));
    EXPECT_EQ(count("select count(*) from tbl_espera_items where id_espera = ? and b_print = 1", {id}), 0);
    pk::releaseEditLock(db(), id);
}

// A round whose kitchen printer refuses the ticket says so, naming the printer,
// and offers the preview; the other area's ticket still goes out.
TEST_F(KitchenPrint, ARefusedKitchenTicketIsSaid)
{
    auto print = qv::uiPort().printReport;
    std::vector<QString> previews;
    qv::uiPort().printReport = [&](const QvReport::Report &r, const QString &printer, int copies, QString *error) {
        if (printer == QStringLiteral("cocina")) {
            *error = QStringLiteral("la cola no existe");
            return false;
        }
        return print(r, printer, copies, error);
    };
    qv::uiPort().previewReport = [&](const QvReport::Report &, const QString &printer, int, QString *) {
        previews.push_back(printer);
        return true;
    };
    const int id = header("MESA 7");
    workLine(1, 10, "Tacos", 1, 20);
    workLine(2, 11, "Limonada", 1, 15);
    for (int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        prints.clear();
        previews.clear();
        messages->answers.push_back(answer);
        const size_t before = messages->asked.size();
        if (answer == mrNo)
            ASSERT_EQ(dmDatalocal->save_dataespera(id), id);
        else
            EXPECT_TRUE(dmDatalocal->ReprintComada_espera(id, 1, {}));
        ASSERT_EQ(messages->asked.size(), before + 1);
        EXPECT_TRUE(messages->last().startsWith("No se pudo imprimir en : cocina")) << qPrintable(messages->last());
        ASSERT_EQ(prints.size(), 1u);
        EXPECT_EQ(prints[0].printer, "barra");
        EXPECT_EQ(previews.size(), answer == mrYes ? 1u : 0u);
    }
}

// A round is reprinted at its areas whatever its marks; listed lines need a list.
TEST_F(KitchenPrint, ReprintOfARoundOrOfListedLines)
{
    const int id = header("MESA 2");
    workLine(1, 10, "Tacos", 2, 20);
    ASSERT_EQ(dmDatalocal->save_dataespera(id), id); // prints round 1 at once
    ASSERT_EQ(prints.size(), 1u);
    dmData->ClearTempParts();
    workLine(1, 11, "Limonada", 1, 15);
    ASSERT_EQ(dmDatalocal->save_dataespera(id), id);
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_TRUE(pdfText(prints[1].path).contains("Limonada"));
    EXPECT_FALSE(pdfText(prints[1].path).contains("Tacos"));
    prints.clear();
    EXPECT_TRUE(dmDatalocal->ReprintComada_espera(id, 1, {}));
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].printer, "cocina");
    prints.clear();
    EXPECT_FALSE(dmDatalocal->ReprintComada_espera(id, -100, " "));
    EXPECT_TRUE(prints.empty());
    EXPECT_TRUE(dmDatalocal->ReprintComada_espera(id, -100, "1,2"));
    EXPECT_EQ(prints.size(), 2u);
}

// The account ticket as a PDF: the account's lines, its total and its code;
// kit rows of kind 100 never show.
TEST_F(KitchenPrint, AccountTicketAsPdf)
{
    setConfig("b_showparts_kit", 1);
    const int id = pk::insertQuickSale(db(), 1, 1);
    workLine(1, 10, "Tacos", 2, 20, true);
    local("insert into parts_parts (id, seq, qty, tipo, desc_, id_producto) values (50, 1, 1, 100, 'Oculto', 0)");
    ASSERT_EQ(appendLocked(id), id);
    dmData->PATH_TMP = folder->path();
    const QString path = dmDatalocal->printDocument_espera(id, false, false, true);
    ASSERT_EQ(path, QDir(folder->path()).filePath("cuenta.pdf"));
    const QString text = pdfText(path);
    const QString token = mainValue("select token from tbl_espera where id = ?", {id}).toString();
    EXPECT_TRUE(text.contains("Tacos")) << qPrintable(text);
    EXPECT_TRUE(text.contains("parte"));
    EXPECT_FALSE(text.contains("Oculto"));
    EXPECT_TRUE(text.contains("$46.40"));
    EXPECT_TRUE(text.contains(QString::number(id) + "#" + token));
    EXPECT_TRUE(prints.empty());
}

// The account PDF kept with a charged note: a blank path or an unreadable
// file changes nothing; a note without FOLIO_TMP has no PDF to open.
TEST_F(Parking, AccountPdfKeptWithTheNote)
{
    main("insert into documents (id, id_class, doc_no, folio_tmp) values (70, 0, 1, 0)");
    main("insert into documents (id, id_class, doc_no, folio_tmp, pdf_temporal) values (71, 0, 2, 0, ?)",
         {QByteArray("%PDF-1.4 viejo")});
    const QString file = QDir(folder->path()).filePath("cuenta.pdf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 cuenta");
    f.close();
    EXPECT_FALSE(pk::savePdfBlob(db(), 9, 70, "  ", "MESA 1"));
    EXPECT_FALSE(pk::savePdfBlob(db(), 9, 71, file + ".falta", "MESA 1"));
    EXPECT_EQ(mainValue("select pdf_temporal from documents where id = 71").toByteArray(), QByteArray("%PDF-1.4 viejo"));
    const QString out = QDir(folder->path()).filePath("salida.pdf");
    EXPECT_FALSE(pk::writeStoredPdf(db(), 71, out));
    EXPECT_FALSE(QFile::exists(out));
    ASSERT_TRUE(pk::savePdfBlob(db(), 9, 70, file, "MESA 1"));
    EXPECT_EQ(mainValue("select folio_tmp from documents where id = 70").toInt(), 9);
    EXPECT_EQ(mainValue("select strcuenta from documents where id = 70").toString(), "MESA 1");
    ASSERT_TRUE(pk::writeStoredPdf(db(), 70, out));
    QFile back(out);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("%PDF-1.4 cuenta"));
}

} // namespace

// A move to a table the picker listed as free goes through only while no other
// till took that table meanwhile; the refused move leaves both tables and the record.
TEST_F(Parking, MoveToATableAnotherTillTookMeanwhileIsRefused)
{
    main("insert into cat_mesas (id, estatus) values (1, 1)");
    main("insert into cat_mesas (id, estatus) values (2, 0)");
    main("insert into cat_mesas (id, estatus) values (3, 0)");
    const int id = header();
    main("update tbl_espera set id_mesa = 1 where id = ?", {id});
    qvtest::otherTill("update cat_mesas set estatus = 1 where id = 2");
    EXPECT_EQ(pk::transferTable(db(), id, 2, QStringLiteral("MESA 2")), pk::TableMove::TableTaken);
    EXPECT_EQ(count("select id_mesa from tbl_espera where id = ?", {id}), 1);
    EXPECT_EQ(count("select estatus from cat_mesas where id = 1"), 1);
    EXPECT_EQ(pk::transferTable(db(), id, 3, QStringLiteral("MESA 3")), pk::TableMove::Moved);
    EXPECT_EQ(count("select id_mesa from tbl_espera where id = ?", {id}), 3);
    EXPECT_EQ(count("select estatus from cat_mesas where id = 3"), 1);
    EXPECT_EQ(count("select estatus from cat_mesas where id = 1"), 3);
}
