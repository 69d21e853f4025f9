// The terminal settings window: station row, devices and the scale test, extra
// printers, ticket formats and the small settings dialogs.

#include "core/seams/UiPort.h"
#include "core/settings/SerialScale.h"
#include "core/settings/TerminalSettings.h"
#include "TestEnv.h"
#include "core/settings/frm_config_terminal.h"
#include "core/settings/frm_ticket_formats.h"
#include "test_frm_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLocale>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSerialPort>
#include <QAction>
#include <QTemporaryDir>
#include <QThread>
#include <report_designer.h>

using qvtest::child;
using qvtest::localValue;

// The trimming of a scale reading: the characters before the last one go.
TEST(ScaleReading, LimpiarRemovesTheCharactersBeforeTheLast)
{
    struct Case {
        const char *reading;
        int restar;
        const char *shown;
    } cases[] = {
        {"12345678", 2, "123458"},         // the sixth and seventh go, the eighth stays
        {"  1.250kg\r", 2, "  1.250\r"},   // a scale's letters before its line end
        {"12345678", 0, "12345678"},
        {"12345678", 7, "8"},              // reaches the first character
        {"12345678", 8, "12345678"},       // would reach before the start: nothing removed
        {"", 2, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qv::terminal::trimReading(QString::fromLatin1(c.reading), c.restar), QString::fromLatin1(c.shown))
            << c.reading << " " << c.restar;
}

// A weight is read in the scale's format whatever the terminal's locale: where the
// locale groups thousands with a point, "1.250" is still 1.25 kg, never 1250.
TEST(ScaleReading, WeightIgnoresTheTerminalsLocale)
{
    const QLocale previous;
    struct Case {
        const char *reading;
        std::optional<double> weight;
    } cases[] = {
        {"  1.250kg\r", 1.25}, {"1,250kg\r", 1.25}, {"  12kg\r", 12.0},
        {"1.250.000kg\r", std::nullopt}, {"1,250.5kg\r", std::nullopt}, {"ERRkg\r", std::nullopt},
    };
    for (const char *name : {"de_DE", "es_ES", "es_MX", "C"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        for (const Case &c : cases)
            EXPECT_EQ(qv::scale::weightFromReading(QString::fromLatin1(c.reading), 2), c.weight)
                << name << " " << c.reading;
    }
    QLocale::setDefault(previous);
}

namespace {
// A pseudo-terminal pair: the window talks to `a`, the test plays the scale on `b`.
class SocatPair {
public:
    SocatPair()
    {
        a = m_dir.path() + "/a";
        b = m_dir.path() + "/b";
        m_proc.start("socat", {"-d", "-d", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
        QDeadlineTimer deadline(5000);
        while (!(QFile::exists(a) && QFile::exists(b)) && !deadline.hasExpired())
            QThread::msleep(20);
    }
    ~SocatPair()
    {
        m_proc.terminate();
        m_proc.waitForFinished(3000);
    }
    bool ready() const { return QFile::exists(a) && QFile::exists(b); }
    QString a, b;

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
};

bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
} // namespace

using TerminalConfig = qvtest::CoreTest;

// "Probar" on the scale writes its request to the port and shows the reply;
// "Limpiar" trims it once and disables itself.
TEST_F(TerminalConfig, ScaleProbarTalksToThePortAndLimpiarTrims)
{
    SocatPair pair;
    ASSERT_TRUE(pair.ready()) << "socat did not create the pseudo-terminals";
    qvtest::execLocal("update config_hardware set b_use = 1, str_port = ?, n_velocidad = 7, n_data_bits = 3, "
                      "n_parity = 0, n_stop_bits = 0, str_ctrl_flujo = 'None', str_send = 'P', n_restarchar = 2 "
                      "where n_tipo = 0",
                      {pair.a});
    QSerialPort scale;
    scale.setPortName(pair.b);
    ASSERT_TRUE(scale.open(QIODevice::ReadWrite)) << qPrintable(scale.errorString());

    TfrmConfig w;
    w.show();
    w.selectDevice(qv::terminal::Scale);
    child(&w, "cmdProbar")->click();
    QByteArray asked;
    ASSERT_TRUE(waitFor([&] {
        scale.waitForReadyRead(10);
        asked += scale.readAll();
        return asked == "P";
    })) << asked.constData();
    scale.write("  1.250kg\r");
    scale.flush();
    auto *read = child<QLineEdit>(&w, "edRead");
    ASSERT_TRUE(waitFor([&] { return read->text() == "  1.250kg\r"; })) << qPrintable(read->text());
    EXPECT_EQ(w.FrestarChar, 2);
    auto *limpiar = child(&w, "cmdLimpiar");
    EXPECT_TRUE(limpiar->isEnabled());
    limpiar->click();
    EXPECT_EQ(read->text(), "  1.250\r");
    EXPECT_FALSE(limpiar->isEnabled());
}

// A scale not in use sends nothing, but "Limpiar" is offered all the same.
TEST_F(TerminalConfig, ScaleNotInUseSendsNothing)
{
    TfrmConfig w;
    w.show();
    w.selectDevice(qv::terminal::Scale);
    child(&w, "cmdProbar")->click();
    EXPECT_FALSE(w.port().isOpen());
    EXPECT_TRUE(child(&w, "cmdLimpiar")->isEnabled());
    EXPECT_TRUE(messages->asked.empty());
}

// Port editing and the drawer test are refused on rows where they do not apply.
TEST_F(TerminalConfig, DrawerRowRefusesPortEditingAndNeedsATicketPrinter)
{
    TfrmConfig w;
    w.show();
    w.selectDevice(qv::terminal::CashDrawer);
    const QVariant before = localValue("select str_port from config_hardware where n_tipo = 1");
    child(&w, "cmdEditarPuerto")->click();
    EXPECT_EQ(messages->last(), "No aplica");
    EXPECT_EQ(localValue("select str_port from config_hardware where n_tipo = 1"), before);
    child<QComboBox>(&w, "dbcbTickets")->setCurrentText("");
    child(&w, "cmdProbar")->click();
    EXPECT_EQ(messages->last(), "No se ha seleccionado la impresora para notas de venta.");
}

// A drawer in use on a queue that does not exist: the print error is said and the window stays.
TEST_F(TerminalConfig, DrawerProbarOnAMissingQueueShowsThePrintError)
{
    qvtest::execLocal("update config_hardware set b_use = 1, str_send = '27,112,0,25,250' where n_tipo = 1");
    TfrmConfig w;
    w.show();
    w.selectDevice(qv::terminal::CashDrawer);
    child<QComboBox>(&w, "dbcbTickets")->setCurrentText("qv_cola_inexistente");
    child(&w, "cmdProbar")->click();
    EXPECT_EQ(messages->last(), "No se pudo abrir la impresora.");
    EXPECT_TRUE(w.isVisible());
}

// The port dialog stores the line settings as the ordinals of the scale row.
TEST_F(TerminalConfig, EditarPuertoStoresTheDialogsSettings)
{
    TfrmConfig w;
    w.show();
    w.selectDevice(qv::terminal::Scale);
    qvtest::onNextModal([](QWidget *dlg) {
        qobject_cast<QComboBox *>(dlg->findChild<QComboBox *>("cbPort"))->setCurrentText("/dev/ttyS3");
        dlg->findChild<QComboBox *>("cbBaudRate")->setCurrentIndex(9);
        dlg->findChild<QComboBox *>("cbParity")->setCurrentIndex(2);
        dlg->findChild<QComboBox *>("cbFlowControl")->setCurrentIndex(1);
        qobject_cast<QDialog *>(dlg)->accept();
    });
    child(&w, "cmdEditarPuerto")->click();
    EXPECT_EQ(localValue("select str_port from config_hardware where n_tipo = 0").toString(), "/dev/ttyS3");
    EXPECT_EQ(localValue("select n_velocidad from config_hardware where n_tipo = 0").toInt(), 9);
    EXPECT_EQ(localValue("select n_parity from config_hardware where n_tipo = 0").toInt(), 2);
    EXPECT_EQ(localValue("select str_ctrl_flujo from config_hardware where n_tipo = 0").toString(), "Software");
}

// "&Ok" saves the station row: paths as loaded even when their page is locked,
// the start mode 0 while the tables module is off.
TEST_F(TerminalConfig, OkSavesTheStationRow)
{
    connectMain();
    dmData->SetLoginData(3, 1 << 14); // no configuration right
    qvtest::execLocal("update config set RUTA_KEY = '/k/empresa.key', bModoSoftware = 1 where id = 1");
    const auto printers = qv::uiPort().printerNames;
    qv::uiPort().printerNames = [] { return QStringList{"TICKETS", "CARTA"}; };
    TfrmConfig w;
    w.show();
    EXPECT_FALSE(child<QWidget>(&w, "cxTabSheet1")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(&w, "chcomandero")->isVisible());
    auto *tickets = child<QComboBox>(&w, "dbcbTickets");
    EXPECT_EQ(tickets->count(), 2);
    tickets->setCurrentText("TICKETS");
    child<QCheckBox>(&w, "chPreviewTicket")->setChecked(true);
    child(&w, "cmdOk")->click();
    qv::uiPort().printerNames = printers;
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(localValue("select printer_tickets from config where id = 1").toString(), "TICKETS");
    EXPECT_EQ(localValue("select preview_ticket from config where id = 1").toInt(), 1);
    EXPECT_EQ(localValue("select RUTA_KEY from config where id = 1").toString(), "/k/empresa.key");
    EXPECT_EQ(localValue("select bModoSoftware from config where id = 1").toInt(), 0);

    dmData->SetLoginData(3, 1 << 16);
    TfrmConfig configurer;
    configurer.show();
    EXPECT_TRUE(child<QWidget>(&configurer, "cxTabSheet1")->isEnabled());
}

// Extra printers: added through the editor, deleted without a question.
TEST_F(TerminalConfig, ExtraPrintersAreAddedAndDeletedAtOnce)
{
    TfrmConfig w;
    w.show();
    qvtest::onNextModal([](QWidget *dlg) {
        dlg->findChild<QComboBox *>("cbPrinter")->setCurrentText("COCINA");
        dlg->findChild<QCheckBox *>("chActivar")->setChecked(true);
        qobject_cast<QDialog *>(dlg)->accept();
    });
    child(&w, "cmdAgregar")->click();
    EXPECT_EQ(localValue("select count(*) from config_otherprint where name_print = 'COCINA' and activate = 1").toInt(), 1);
    child(&w, "cmdCancel")->click(); // rows saved by their buttons stay
    EXPECT_EQ(localValue("select count(*) from config_otherprint").toInt(), 1);
    TfrmConfig again;
    again.show();
    child(&again, "cmdEliminar")->click();
    EXPECT_TRUE(messages->asked.empty());
    EXPECT_EQ(localValue("select count(*) from config_otherprint").toInt(), 0);
}

using TicketFormats = qvtest::CoreTest;

// Header and footer are editable only for the generic kind, the designer only
// for the terminal's own copy; "&Ok" writes the kind and both memos.
TEST_F(TicketFormats, EditorEnablesByKindAndSavesBothMemos)
{
    qvtest::execLocal("update tbl_report set head_ticket = 'CABECERA' where id_internal = 1002");
    TfrmEditorReports e;
    e.FIDInternal = 1002;
    e.show();
    auto *kind = child<QComboBox>(&e, "lucbTipoprinter");
    auto *head = child<QPlainTextEdit>(&e, "memoHead");
    EXPECT_EQ(kind->currentIndex(), 0);
    EXPECT_EQ(head->toPlainText(), "CABECERA");
    EXPECT_FALSE(head->isEnabled());
    EXPECT_FALSE(child(&e, "cmdEditReport")->isEnabled());
    kind->setCurrentIndex(1);
    EXPECT_TRUE(child(&e, "cmdEditReport")->isEnabled());
    kind->setCurrentIndex(2);
    EXPECT_TRUE(head->isEnabled());
    child<QPlainTextEdit>(&e, "memoFoot")->setPlainText("GRACIAS 'POR' SU COMPRA");
    child(&e, "cmdOk")->click();
    EXPECT_EQ(e.result(), QDialog::Accepted);
    EXPECT_EQ(e.FIDInternal, 1002);
    EXPECT_EQ(localValue("select type_print from tbl_report where id_internal = 1002").toInt(), 2);
    EXPECT_EQ(localValue("select foot_ticket from tbl_report where id_internal = 1002").toString(), "GRACIAS 'POR' SU COMPRA");
}

// "Modificar formato" opens the designer on the terminal's copy and its save
// stores the template back into the same row.
TEST_F(TicketFormats, DesignerSavesIntoTheTerminalsCopy)
{
    QFile tpl(qvtest::sourceFolder() + "/data/reports/1002-nota-ticket.xml");
    QByteArray xml;
    if (tpl.open(QIODevice::ReadOnly))
        xml = tpl.readAll();
    ASSERT_FALSE(xml.isEmpty()) << "no default ticket template at data/reports/1002.xml";
    QSqlQuery q = dmData->localQuery();
    q.prepare("update tbl_report set report = ?, type_print = 1 where id_internal = 1002");
    q.addBindValue(xml);
    ASSERT_TRUE(q.exec());
    TfrmEditorReports e;
    e.FIDInternal = 1002;
    e.show();
    QByteArray shown;
    bool saved = false;
    qvtest::onNextModal([&](QWidget *dlg) {
        auto *designer = qobject_cast<QvReportUi::DesignerWindow *>(dlg);
        ASSERT_NE(designer, nullptr);
        shown = designer->templateXml();
        designer->setTemplateXml(shown + "\n<!-- terminal -->\n");
        saved = designer->save();
        designer->reject();
    });
    child(&e, "cmdEditReport")->click();
    EXPECT_EQ(shown, xml);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(localValue("select report from tbl_report where id_internal = 1002").toByteArray().contains("<!-- terminal -->"));
}

// An opening fund of 0 is refused; the backup choice starts on the online backup.
TEST_F(TicketFormats, SmallDialogs)
{
    TfrmEditorcaja caja;
    caja.show();
    child(&caja, "cmdOk")->click();
    EXPECT_EQ(messages->last(), "No se ha capturado el fondo caja.");
    EXPECT_NE(caja.result(), QDialog::Accepted);
    child<QDoubleSpinBox>(&caja, "edMonto")->setValue(500.5);
    child(&caja, "cmdOk")->click();
    EXPECT_EQ(caja.result(), QDialog::Accepted);
    EXPECT_EQ(caja.monto().toString(2), "500.50");

    TfrmEditorRespaldo respaldo;
    respaldo.show();
    EXPECT_EQ(respaldo.respaldo(), 1);
}

// The fund is read with the separators the box shows: "100,50" is 100.50 where the comma is the
// decimal separator, never 10050.
TEST_F(TicketFormats, OpeningFundReadsTheBoxLocale)
{
    for (const char *name : {"es_ES", "de_DE", "es_MX", "en_US"}) {
        TfrmEditorcaja caja;
        auto *box = child<QDoubleSpinBox>(&caja, "edMonto");
        box->setLocale(QLocale(QString::fromLatin1(name)));
        box->setValue(1234.5);
        EXPECT_EQ(caja.monto().toString(2), "1234.50") << name;
        box->setValue(100.5);
        EXPECT_EQ(caja.monto().toString(2), "100.50") << name;
    }
}

// The cash-cut grouping grid shows the table's rows and saves through its navigator.
TEST_F(TicketFormats, CashCutGroupingSavesThroughTheNavigator)
{
    connectMain();
    Tfrmconfigformatocortecaja w;
    w.show();
    using Column = Tfrmconfigformatocortecaja::Column;
    auto *m = w.model();
    ASSERT_EQ(m->rowCount(), 5);
    EXPECT_EQ(m->headerData(int(Column::Nombre), Qt::Horizontal).toString(), "Campo de agrupación");
    ASSERT_TRUE(m->setData(m->index(2, int(Column::Activo)), Qt::Checked, Qt::CheckStateRole));
    w.findChild<QAction *>("actPost")->trigger();
    EXPECT_EQ(qvtest::mainInt("select activo from tbl_agrupacion_corte where id = 3"), 1);
}
