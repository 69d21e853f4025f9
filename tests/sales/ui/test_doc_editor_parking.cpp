// The document editor's parking as a cashier uses it: "Guardar" parks the sale
// through the save dialog, "Editar" reopens it under the edit lock, a second
// "Guardar" rewrites it, "Cancelar F7" lets it go; the waiting tab's number
// search; and the options menu's cash entry with its ticket.

#include "../sale_products.h"
#include "OtherTill.h"
#include "sale_dialog_helpers.h"
#include "core/seams/CoreSeams.h"
#include "core/seams/UiPort.h"
#include "core/session/Config.h"
#include "report.h"
#include "sales/charge/frm_Addcaja.h"
#include "sales/checkout/frm_finish.h"
#include "sales/editor/frm_document_editor.h"
#include "sales/parking/ParkedRecords.h"
#include "sales/seams/SalesSeams.h"
#include "sales/selection/frm_selection_dialogs.h"
#include "sales/workingcopy/CartOwner.h"
#include "sales/workingcopy/KeptSale.h"
#include "sales/editor/DocEditor.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using qvtest::find;
namespace pk = qv::parking;

namespace {

class EditorParking : public qvtest::PricedSale {
protected:
    void SetUp() override
    {
        PricedSale::SetUp();
        main("insert into cat_employees (id, name, b_view_doc_espera) values (5, 'Cajera', 1)");
        dmData->FIdUser = 5;
        dmData->SetLoginData(5, 1);
        priced(10, "Tacos", 20);
        priced(11, "Agua", 10);
        qv::salesSeams().askParkDetails = [this](QWidget *, qv::ParkDetails &d) {
            d.desc = parkName;
            d.tipo = pk::ParaComedor;
            d.notas = "sin cebolla";
            return true;
        };
        qv::uiPort().printReport = [this](const QvReport::Report &, const QString &, int, QString *) {
            ++prints;
            return true;
        };
    }
    void TearDown() override
    {
        qv::salesSeams() = {};
        qv::coreSeams().selectPrinter = nullptr;
        qv::uiPort().printReport = nullptr;
        qv::uiPort().previewReport = nullptr;
        PricedSale::TearDown();
    }
    std::unique_ptr<TfrmDocEditor> open()
    {
        auto w = std::make_unique<TfrmDocEditor>();
        qvtest::showActive(w.get());
        return w;
    }
    static void click(TfrmDocEditor &w, const char *name) { QTest::mouseClick(find<QPushButton>(&w, name), Qt::LeftButton); }
    static void scan(TfrmDocEditor &w, const QString &code)
    {
        auto *box = find<QLineEdit>(&w, "edCodebar");
        box->setFocus();
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Parks one line with "Guardar"; the record's id.
    int parkOne(TfrmDocEditor &w)
    {
        scan(w, "B10");
        click(w, "cmdSave");
        return mainValue("select max(id) from tbl_espera").toInt();
    }
    // Reopens the first waiting record from the waiting tab ("¿Desea procesar...?" yes).
    static void reopenFirst(TfrmDocEditor &w)
    {
        find<QTabWidget>(&w, "pcOptions")->setCurrentWidget(find<QWidget>(&w, "tabEspera"));
        find<QTableView>(&w, "tvTk")->selectRow(0);
        click(w, "cmdProcesar");
    }
    QString parkName = "MESA 3";
    int prints = 0;
};

// Park, reopen under the lock, change and park again, then reopen and cancel:
// the record holds the last parked lines and is free at the end.
TEST_F(EditorParking, ParkReopenRewriteAndCancel)
{
    auto w = open();
    scan(*w, "B10");
    scan(*w, "B11");
    ASSERT_EQ(lineCount(), 2);
    click(*w, "cmdSave");
    const int id = mainValue("select max(id) from tbl_espera").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(mainValue("select name from tbl_espera where id = ?", {id}).toString(), "MESA 3");
    EXPECT_EQ(mainValue("select tipo_oper from tbl_espera where id = ?", {id}).toInt(), pk::ParaComedor);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = ?", {id}).toInt(), 2);
    EXPECT_EQ(mainValue("select count(*) from bitacora where use_tipo = 4 and id_espera = ?", {id}).toInt(), 1);
    EXPECT_EQ(lineCount(), 0);

    auto *tabs = find<QTabWidget>(w.get(), "pcOptions");
    tabs->setCurrentWidget(find<QWidget>(w.get(), "tabEspera"));
    auto *list = find<QTableView>(w.get(), "tvTk");
    ASSERT_EQ(list->model()->rowCount(), 1);
    // The record keeps its day only: no time of "00:00" beside it.
    for (int c = 0; c < list->model()->columnCount(); ++c)
        if (list->model()->headerData(c, Qt::Horizontal).toString() == "Fecha")
            EXPECT_EQ(list->model()->index(0, c).data().toString(), QDate::currentDate().toString("dd/MM/yyyy"));
    list->selectRow(0);
    click(*w, "cmdProcesar"); // "¿Desea procesar el folio ...?" answered yes
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("¿Desea procesar el folio %1 - MESA 3").arg(id)))
        << qPrintable(messages->last());
    EXPECT_EQ(lineCount(), 2);
    EXPECT_EQ(w->FIDEspera, id);
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {id}).toInt(), 1);
    // Another terminal cannot take it while this one holds it.
    EXPECT_EQ(pk::takeEditLock(dmData->dbQXV2(), id), pk::Lock::Busy);

    scan(*w, "B11");
    click(*w, "cmdSave");
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = ?", {id}).toInt(), 2);
    EXPECT_DOUBLE_EQ(mainValue("select qty from tbl_espera_items where id_espera = ? and id_prod = 11", {id}).toDouble(), 2);
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {id}).toInt(), 0);
    EXPECT_EQ(mainValue("select count(*) from bitacora where use_tipo = 5 and id_espera = ?", {id}).toInt(), 1);
    EXPECT_EQ(w->FIDEspera, 0);

    tabs->setCurrentWidget(find<QWidget>(w.get(), "tabEspera"));
    list->selectRow(0);
    click(*w, "cmdProcesar");
    ASSERT_EQ(w->FIDEspera, id);
    scan(*w, "B10");
    click(*w, "cmdCancelar"); // "¿Está seguro de cancelar la operación?" yes
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {id}).toInt(), 0);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = ?", {id}).toInt(), 2);
    EXPECT_EQ(mainValue("select count(*) from bitacora where use_tipo = 22").toInt(), 1);
    EXPECT_EQ(lineCount(), 0);
}

// Reopened here, taken over by another till that adds a round, then saved
// again here: the round stays, nothing of this save is written, the cashier is
// told why and keeps the lines on the screen.
TEST_F(EditorParking, ARewriteAfterAnotherTillTookTheRecordOverIsRefused)
{
    auto w = open();
    const int id = parkOne(*w);
    ASSERT_GT(id, 0);
    reopenFirst(*w);
    ASSERT_EQ(w->FIDEspera, id);
    {
        qvtest::OtherTillConnection other;
        ASSERT_TRUE(pk::takeOverEditLock(other.db(), id));
        ASSERT_EQ(pk::appendRound(other.db(), id, pk::readWorkingCopy(dmData->dbLocal()), QDateTime::currentDateTime(),
                                  true)
                      .idEspera,
                  id);
    }
    const QString stored = pk::recordLinesText(dmData->dbQXV2(), id);
    scan(*w, "B11");
    click(*w, "cmdSave");
    EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
    EXPECT_EQ(pk::recordLinesText(dmData->dbQXV2(), id), stored);
    EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = ?", {id}).toInt(), 2);
    EXPECT_EQ(mainValue("select count(*) from bitacora where use_tipo = 5 and id_espera = ?", {id}).toInt(), 0);
    EXPECT_EQ(lineCount(), 2);
}

// A parked sale reopened and finished as an order stays parked and free; the
// next reopening on this till takes its edit lock again.
TEST_F(EditorParking, ReopenedRecordFinishedAsAnOrderIsLockedAgainAtTheNextReopening)
{
    qv::checkout::installCheckout();
    auto w = open();
    const int id = parkOne(*w);
    ASSERT_GT(id, 0);
    reopenFirst(*w);
    ASSERT_EQ(w->FIDEspera, id);
    auto *kinds = find<QComboBox>(w.get(), "lucbTipoDocs");
    kinds->setCurrentIndex(kinds->findData(2));
    qvtest::showActive(w.get());
    QTest::keyClick(w.get(), Qt::Key_F6);
    ASSERT_EQ(mainValue("select count(*) from documents where id_class = 2").toInt(), 1) << qPrintable(messages->last());
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {id}).toInt(), 0);

    reopenFirst(*w);
    ASSERT_EQ(w->FIDEspera, id);
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {id}).toInt(), 1);
    EXPECT_EQ(pk::takeEditLock(dmData->dbQXV2(), id), pk::Lock::Busy);
    w->reject();
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = ?", {id}).toInt(), 0);
}

// A parked sale reopened and charged as a note leaves the waiting list at once:
// the cashier is not offered, until the next refresh, a record already sold, and
// the refresh that lists new orders runs again.
TEST_F(EditorParking, ARecordChargedAsANoteLeavesTheWaitingListAtOnce)
{
    qv::checkout::installCheckout();
    setConfig("TIME_REFRESH_DOC_ESPERA", 30);
    auto w = open();
    const int id = parkOne(*w);
    ASSERT_GT(id, 0);
    auto *list = find<QTableView>(w.get(), "tvTk");
    auto *refresh = w->findChild<QTimer *>("timerPendientes");
    reopenFirst(*w);
    ASSERT_EQ(list->model()->rowCount(), 1);
    ASSERT_EQ(w->FIDEspera, id);
    EXPECT_FALSE(refresh->isActive());

    // The charge window proposes the total in cash; "Solo guardar (F6)".
    qvtest::answerNextModal([](QWidget *m) {
        QWidget *box = QApplication::focusWidget();
        QTest::keyClick(box && m->isAncestorOf(box) ? box : m, Qt::Key_F6);
    });
    qvtest::showActive(w.get());
    QTest::keyClick(w.get(), Qt::Key_F6);
    ASSERT_EQ(mainValue("select count(*) from documents").toInt(), 1) << qPrintable(messages->last());
    EXPECT_EQ(mainValue("select count(*) from tbl_espera where id = ?", {id}).toInt(), 0);
    EXPECT_EQ(list->model()->rowCount(), 0);
    // New orders are listed again: the refresh runs once the record is charged.
    EXPECT_TRUE(refresh->isActive());
}

// With account PDFs kept, the charge of a reopened record stores the record's
// account ticket on the note, its lines printed on it.
TEST_F(EditorParking, AChargedRecordKeepsItsAccountTicketWithItsLines)
{
    qv::checkout::installCheckout();
    main("update config set b_savepdftemp = 1 where id = 1");
    auto w = open();
    const int id = parkOne(*w);
    ASSERT_GT(id, 0);
    reopenFirst(*w);
    ASSERT_EQ(w->FIDEspera, id);
    qvtest::answerNextModal([](QWidget *m) {
        QWidget *box = QApplication::focusWidget();
        QTest::keyClick(box && m->isAncestorOf(box) ? box : m, Qt::Key_F6);
    });
    qvtest::showActive(w.get());
    QTest::keyClick(w.get(), Qt::Key_F6);
    const int doc = mainValue("select max(id) from documents").toInt();
    ASSERT_GT(doc, 0) << qPrintable(messages->last());
    EXPECT_EQ(mainValue("select folio_tmp from documents where id = ?", {doc}).toInt(), id);
    const QByteArray pdf = mainValue("select pdf_temporal from documents where id = ?", {doc}).toByteArray();
    ASSERT_TRUE(pdf.startsWith("%PDF")) << "no account ticket stored";
    QTemporaryDir dir;
    const QString file = dir.filePath("cuenta.pdf");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    QProcess text;
    text.start("pdftotext", {file, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("Tacos"));
}

// The till left its sale on the cart with the parked record it loaded, and the
// editor is opened next: charged there as a note, the record goes with the sale
// instead of staying parked to be charged a second time.
TEST_F(EditorParking, AParkedRecordTheTillLeftOnTheCartIsChargedOnce)
{
    qv::checkout::installCheckout();
    int id = 0;
    {
        auto w = open();
        id = parkOne(*w);
        ASSERT_GT(id, 0);
        w->reject();
    }
    dmData->ClearTempParts();
    ASSERT_TRUE(dmDatalocal->tomar_edicion(id));
    qv::editor::cargarDataespera(id);
    qv::sales::keepSale({1, id, 0, 0, false, qv::sales::cartFingerprint()});

    auto w = open();
    ASSERT_EQ(w->FIDEspera, id) << "the cart's record is the editor's";
    qvtest::answerNextModal([](QWidget *m) {
        QWidget *box = QApplication::focusWidget();
        QTest::keyClick(box && m->isAncestorOf(box) ? box : m, Qt::Key_F6);
    });
    QTest::keyClick(w.get(), Qt::Key_F6);
    ASSERT_EQ(mainValue("select count(*) from documents").toInt(), 1) << qPrintable(messages->last());
    EXPECT_EQ(mainValue("select count(*) from tbl_espera where id = ?", {id}).toInt(), 0);
}

// The lines one user left in the editor are still there for the next user of
// the terminal, who is told whose they are, once; the user's own lines, or an
// empty list, say nothing.
TEST_F(EditorParking, ASaleLeftByAnotherUserIsSaidToBeTheirs)
{
    main("insert into cat_employees (id, name) values (6, 'ADMINISTRADOR')");
    const auto openAs = [this](int user) {
        dmData->FIdUser = user;
        dmData->SetLoginData(user, 1);
        messages->asked.clear();
        return open();
    };
    {
        auto w = openAs(6);
        scan(*w, "B10");
        w->reject();
    }
    {
        auto w = openAs(5);
        EXPECT_EQ(lineCount(), 1);
        EXPECT_EQ(find<QTableView>(w.get(), "tvParts")->model()->rowCount(), 1);
        EXPECT_TRUE(messages->saw(qv::sales::cartLeftByMessage("ADMINISTRADOR"))) << qPrintable(messages->last());
        w->reject();
    }
    {
        auto w = openAs(5);
        EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
        click(*w, "cmdCancelar");
        ASSERT_EQ(lineCount(), 0);
    }
    auto w = openAs(6);
    EXPECT_TRUE(messages->asked.empty()) << qPrintable(messages->last());
}

// A record shown as being edited elsewhere opens only after the question; a
// number that names no listed record says so and opens nothing.
TEST_F(EditorParking, LockedRecordAsksAndUnknownNumberStops)
{
    main("insert into tbl_espera (id, name, tipo_oper, id_user, b_edit_mode) values (40, 'MESA 8', 1, 5, 1)");
    main("insert into tbl_espera_items (id_espera, seq, id_prod, qty, desc_short) values (40, 1, 10, 1, 'Tacos')");
    setConfig("B_SHOWCALENDAR_P", 1);
    auto w = open();
    auto *tabs = find<QTabWidget>(w.get(), "pcOptions");
    tabs->setCurrentWidget(find<QWidget>(w.get(), "tabEspera"));
    auto *number = find<QLineEdit>(w.get(), "edSearchtmp");
    ASSERT_TRUE(number->isVisible());
    number->setText("999");
    click(*w, "cmdSearch");
    EXPECT_TRUE(messages->saw("No se encontró el registro 999 en la lista."));
    EXPECT_EQ(lineCount(), 0);
    auto *list = find<QTableView>(w.get(), "tvTk");
    list->selectRow(0);
    messages->answers = {mrNo};
    click(*w, "cmdProcesar");
    EXPECT_TRUE(messages->saw("Otra términal esta trabajando con el registro ¿desea editarlo?"));
    EXPECT_EQ(lineCount(), 0);
    click(*w, "cmdProcesar");
    EXPECT_EQ(lineCount(), 1);
    EXPECT_EQ(w->FIDEspera, 40);
    w->close();
    EXPECT_EQ(mainValue("select b_edit_mode from tbl_espera where id = 40").toInt(), 0);
}

// A refresh with records waiting keeps the focus on the same record; one that
// finds no record leaves the list as it was.
TEST_F(EditorParking, RefreshTickKeepsTheFocus)
{
    main("insert into tbl_espera (id, name, tipo_oper, id_user) values (1, 'MESA 1', 1, 5)");
    main("insert into tbl_espera (id, name, tipo_oper, id_user) values (2, 'MESA 2', 1, 5)");
    auto w = open();
    auto *list = find<QTableView>(w.get(), "tvTk");
    ASSERT_EQ(list->model()->rowCount(), 2);
    list->selectRow(1);
    const int focused = list->model()->index(1, 0).data().toInt();
    main("insert into tbl_espera (id, name, tipo_oper, id_user) values (0, 'MESA 0', 1, 5)");
    w->timerPendientesTimer();
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->model()->index(list->currentIndex().row(), 0).data().toInt(), focused);
    main("delete from tbl_espera");
    w->timerPendientesTimer();
    EXPECT_EQ(list->model()->rowCount(), 3);
}

// "Opciones" runs the menu's code: a cash entry writes its movement and prints
// the ticket of the movement it wrote; without the menu the button is off.
TEST_F(EditorParking, OptionsMenuCashEntry)
{
    {
        auto w = open();
        EXPECT_FALSE(find<QPushButton>(w.get(), "cmdOpciones")->isEnabled());
    }
    qv::salesSeams().openOptionsMenu = [](QWidget *) { return 16; };
    auto w = open();
    ASSERT_TRUE(find<QPushButton>(w.get(), "cmdOpciones")->isEnabled());
    qvtest::answerNextModal([](QWidget *m) {
        auto *dlg = qobject_cast<TfrmAddcaja *>(m);
        ASSERT_NE(dlg, nullptr);
        dlg->edMonto->setText("250.50");
        dlg->cmdOkClick();
    });
    click(*w, "cmdOpciones");
    EXPECT_EQ(mainValue("select count(*) from tbl_fondocaja where amount = 250.5 and b_tipo = 0 and id_user = 5").toInt(), 1);
    EXPECT_EQ(prints, 1);
    qv::salesSeams().openOptionsMenu = [](QWidget *) { return -1; };
    click(*w, "cmdOpciones");
    EXPECT_EQ(mainValue("select count(*) from tbl_fondocaja").toInt(), 1);
}

// "Catálogos adicionales": a category added in the catalogues is a card as soon
// as they close, without reopening the editor.
TEST_F(EditorParking, ACategoryAddedInTheCataloguesIsACardAtOnce)
{
    qv::salesSeams().openOptionsMenu = [](QWidget *) { return 13; };
    qv::salesSeams().openCatalogues = [this](QWidget *) { main("insert into cat_cats (id, name, b_show) values (77, 'Postres', 1)"); };
    auto w = open();
    auto *cards = find<QListWidget>(w.get(), "cardCategoria");
    const int before = cards->count();
    click(*w, "cmdOpciones");
    ASSERT_EQ(cards->count(), before + 1);
    EXPECT_FALSE(cards->findItems("Postres", Qt::MatchExactly).isEmpty());
}

// "Cuenta" after the print dialog asks which extra printers take the account
// ticket, listing the active ones unticked, and prints once more on the one the
// cashier ticks; a cancelled choice prints no more; without the dialog every
// active extra printer takes it.
TEST_F(EditorParking, AccountTicketGoesToTheExtraPrintersChosen)
{
    local("insert into config_otherprint (id, name_print, activate) values (1, 'Barra', 1)");
    local("insert into config_otherprint (id, name_print, activate) values (2, 'Terraza', 1)");
    local("insert into config_otherprint (id, name_print, activate) values (3, 'Apagada', 0)");
    qv::coreSeams().selectPrinter = qv::selection::ui::selectPrinter;
    QStringList printed, previewed;
    qv::uiPort().printReport = [&printed](const QvReport::Report &, const QString &printer, int, QString *) {
        printed << printer;
        return true;
    };
    qv::uiPort().previewReport = [&previewed](const QvReport::Report &, const QString &printer, int, QString *) {
        previewed << printer;
        return true;
    };
    AppConfig.FPrnTickets = "Caja";
    park(70, pk::ParaComedor, 1, 10, 1);
    main("update tbl_espera set id_user = 5 where id = 70");
    struct Case {
        const char *name;
        int dialog;
        bool tick; // the cashier ticks the second printer and saves; else cancels
        QStringList previewed, printed;
    };
    const Case cases[] = {
        {"con diálogo", 1, true, {"Caja"}, {"Terraza"}},
        {"con diálogo, cancelado", 1, false, {"Caja"}, {}},
        {"sin diálogo", 0, false, {}, {"Caja", "Barra", "Terraza"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppConfig.FBPrnTickets = c.dialog;
        printed.clear();
        previewed.clear();
        auto w = open();
        auto *tabs = find<QTabWidget>(w.get(), "pcOptions");
        tabs->setCurrentWidget(find<QWidget>(w.get(), "tabEspera"));
        auto *list = find<QTableView>(w.get(), "tvTk");
        ASSERT_EQ(list->model()->rowCount(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
        bool asked = false;
        if (c.dialog)
            qvtest::answerNextModal([&c, &asked](QWidget *m) {
                asked = true;
                auto *printers = find<QListWidget>(m, "lstPrinters");
                ASSERT_EQ(m->focusWidget(), printers);
                ASSERT_EQ(printers->count(), 2);
                EXPECT_EQ(printers->item(0)->text(), "Barra");
                EXPECT_EQ(printers->item(1)->text(), "Terraza");
                EXPECT_EQ(printers->item(0)->checkState(), Qt::Unchecked);
                EXPECT_EQ(printers->item(1)->checkState(), Qt::Unchecked);
                if (!c.tick)
                    return QTest::keyClick(m, Qt::Key_F2);
                QTest::keyClick(printers, Qt::Key_Down);
                QTest::keyClick(printers, Qt::Key_Space);
                EXPECT_EQ(printers->item(1)->checkState(), Qt::Checked);
                QTest::keyClick(m, Qt::Key_F1);
            });
        click(*w, "cmdPrinttmp");
        EXPECT_EQ(asked, c.dialog == 1);
        EXPECT_EQ(previewed, c.previewed);
        EXPECT_EQ(printed, c.printed);
    }
}

// "Actualizar" runs the cloud synchronisation for today, then lists what it brought.
TEST_F(EditorParking, RefreshSynchronisesAndListsWhatCame)
{
    int runs = 0;
    qv::salesSeams().syncTodayOnline = [this, &runs] {
        ++runs;
        main("insert into tbl_espera (id, name, tipo_oper, id_user, b_online) values (9, 'PEDIDO EN LÍNEA', 4, 5, 1)");
    };
    auto w = open();
    auto *tabs = find<QTabWidget>(w.get(), "pcOptions");
    tabs->setCurrentWidget(find<QWidget>(w.get(), "tabEspera"));
    auto *list = find<QTableView>(w.get(), "tvTk");
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(runs, 0);
    click(*w, "cmdRefresh");
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), "PEDIDO EN LÍNEA");
}

} // namespace
