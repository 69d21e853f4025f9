// The order tracking board and the mail settings window, driven offscreen.

#include "../../core/ui/test_frm_helpers.h"
#include "OtherTill.h"
#include "TestEnv.h"
#include "core/db/ReadCheck.h"

#include "cloud/board/frm_adminpedidos.h"
#include "cloud/mail/MailAccount.h"
#include "cloud/mail/MailSender.h"
#include "cloud/mail/frm_editor_email.h"
#include "cloud/seams/CloudSeams.h"
#include "core/db/EngineError.h"

#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace qv::cloud;
using qvtest::child;
using qvtest::execMain;
using qvtest::mainInt;

namespace {

class CloudWindows : public qvtest::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        connectMain();
        dmData->FKey = 17;
    }
    void TearDown() override
    {
        cloudSeams() = {};
        CoreTest::TearDown();
    }
    static int status(int id) { return mainInt("select id_estatus_venta from tbl_espera where id = ?", {id}); }
};

// Reviewing moves a record only once all its lines were compared; sending asks for a
// driver when the company wants one, and a picker closed without one changes nothing.
TEST_F(CloudWindows, BoardMovesRecordsForward)
{
    execMain("insert into tbl_espera (id, name, id_estatus_venta) values (11, 'Sin revisar', 0)");
    execMain("insert into tbl_espera_items (id_espera, seq, b_estatus_existencia) values (11, 1, 0)");
    execMain("insert into tbl_espera (id, name, id_estatus_venta) values (12, 'Todo hay', 0)");
    execMain("insert into tbl_espera_items (id_espera, seq, b_estatus_existencia) values (12, 1, 1)");
    int calendars = 0;
    cloudSeams().openOrderCalendar = [&](QWidget *, int tag, int) {
        EXPECT_EQ(tag, 100);
        ++calendars;
    };
    Tfrmadminpedidos board;
    board.show();
    EXPECT_LE(board.width(), 1024);
    EXPECT_LE(board.height(), 768);
    QListWidget *pedidos = board.cards(BoardColumn::Pedidos);
    ASSERT_EQ(pedidos->count(), 2);
    EXPECT_FALSE(child(&board, "btnNuevo")->isEnabled()); // no capture window installed
    EXPECT_FALSE(child(&board, "btnEntregado")->isEnabled()); // its column is empty

    pedidos->setCurrentRow(0);
    board.revisar();
    EXPECT_EQ(status(11), 0);
    pedidos->setCurrentRow(1);
    board.revisar();
    EXPECT_EQ(status(12), 3);
    EXPECT_EQ(mainInt("select b_estatus_cocina from tbl_espera_items where id_espera = 12"), 2);
    EXPECT_EQ(calendars, 2);
    ASSERT_EQ(board.cards(BoardColumn::Listo)->count(), 1);

    execMain("update config set b_select_chofer = 1");
    cloudSeams().selectDriver = [](QWidget *) { return 0; };
    board.enviar();
    EXPECT_EQ(status(12), 3);
    int printed = 0;
    cloudSeams().printWaitingTicket = [&](int id) { printed = id; };
    cloudSeams().selectDriver = [](QWidget *) { return 8; };
    board.enviar();
    EXPECT_EQ(status(12), 4);
    EXPECT_EQ(mainInt("select id_repartiror from tbl_espera where id = 12"), 8);
    EXPECT_EQ(printed, 12);
    board.marcarEntregado();
    EXPECT_EQ(status(12), 5);
    EXPECT_EQ(board.cards(BoardColumn::Entregado)->count(), 1);
    EXPECT_TRUE(messages->saw(QStringLiteral("¿Está seguro de marcar como entregado el registro?")));
    // A double click charges the delivered order as its button does, and the board shows it gone.
    int charged = 0;
    cloudSeams().chargeWaitingRecord = [&charged](QWidget *, int id, int) {
        charged = id;
        execMain(QStringLiteral("delete from tbl_espera_items where id_espera = ?"), {id});
        execMain(QStringLiteral("delete from tbl_espera where id = ?"), {id});
    };
    QListWidget *delivered = board.cards(BoardColumn::Entregado);
    board.board()->ensureWidgetVisible(delivered);
    delivered->setCurrentRow(0);
    const QPoint card = delivered->visualItemRect(delivered->item(0)).center();
    QTest::mouseClick(delivered->viewport(), Qt::LeftButton, {}, card);
    QTest::mouseDClick(delivered->viewport(), Qt::LeftButton, {}, card);
    cloudSeams().chargeWaitingRecord = nullptr;
    EXPECT_EQ(charged, 12);
    EXPECT_EQ(board.cards(BoardColumn::Entregado)->count(), 0);

    // Sideways navigation enables by position.
    QScrollBar *bar = board.board()->horizontalScrollBar();
    bar->setValue(bar->minimum());
    EXPECT_FALSE(board.btnPrimero->isEnabled());
    EXPECT_TRUE(board.btnSiguiente->isEnabled());
    QTest::mouseClick(board.btnUltimo, Qt::LeftButton);
    EXPECT_FALSE(board.btnUltimo->isEnabled());
    EXPECT_TRUE(board.btnAnterior->isEnabled());
}

// A card moved on after another till moved or charged its record since the
// board showed it: nothing is written, no ticket is printed and the board says so.
TEST_F(CloudWindows, BoardMovesOnlyRecordsStillInTheirColumn)
{
    execMain("insert into tbl_espera (id, name, id_estatus_venta) values (21, 'Listo', 3)");
    int printed = 0;
    cloudSeams().printWaitingTicket = [&](int id) { printed = id; };
    Tfrmadminpedidos board;
    board.show();
    board.cards(BoardColumn::Listo)->setCurrentRow(0);
    qvtest::otherTill(QStringLiteral("update tbl_espera set id_estatus_venta = 4, id_repartiror = 5 where id = 21"));

    board.enviar();
    EXPECT_TRUE(messages->saw(qv::ChangedMeanwhileMessage));
    EXPECT_EQ(mainInt("select id_repartiror from tbl_espera where id = 21"), 5);
    EXPECT_EQ(printed, 0);
    // The refreshed board shows it sent; another till charges it before it is marked delivered.
    ASSERT_EQ(board.cards(BoardColumn::Enviado)->count(), 1);
    messages->asked.clear();
    qvtest::otherTill(QStringLiteral("delete from tbl_espera where id = 21"));
    board.cards(BoardColumn::Enviado)->setCurrentRow(0);
    board.marcarEntregado();
    EXPECT_TRUE(messages->saw(qv::ChangedMeanwhileMessage));
    EXPECT_EQ(mainInt("select count(*) from tbl_espera where id = 21"), 0);
}

// The mail settings open while another till saves its own, or authorises an
// account: this window's save writes every setting back, so it refuses.
TEST_F(CloudWindows, MailSettingsNotSavedOverAnotherTillsChange)
{
    const struct { const char *name, *meanwhile; bool saved; } cases[] = {
        {"another port", "update config_databills set no_puerto = 465 where id = 1", false},
        {"an account authorised", "update config_databills set tipo = 1, str_usuario = 'yo@ejemplo.mx' where id = 1",
         false},
        {"nothing", nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        execMain("delete from config_databills");
        execMain("insert into config_databills (id, tipo, str_usuario, email, str_server, no_puerto) values (1, 0, "
                 "'ventas@ejemplo.mx', 'ventas@ejemplo.mx', 'smtp.ejemplo.mx', 587)");
        TfrmEditorEmail window;
        window.show();
        if (c.meanwhile)
            qvtest::otherTill(QString::fromLatin1(c.meanwhile));
        const QString row = QStringLiteral("select tipo || '/' || str_usuario || '/' || str_server || '/' || no_puerto "
                                           "from config_databills where id = 1");
        const QString left = qvtest::mainValue(row).toString();
        window.edtServidor->setFocus();
        QTest::keySequence(window.edtServidor, QKeySequence::SelectAll);
        QTest::keyClicks(window.edtServidor, QStringLiteral("correo.ejemplo.mx"));
        messages->answers = {mrNo};
        window.guardar();
        EXPECT_EQ(window.result() == QDialog::Accepted, c.saved) << qPrintable(messages->last());
        if (c.saved) {
            EXPECT_EQ(qvtest::mainValue(row).toString(), QStringLiteral("0/ventas@ejemplo.mx/correo.ejemplo.mx/587"));
        } else {
            EXPECT_TRUE(messages->saw(qv::ChangedMeanwhileMessage)) << qPrintable(messages->last());
            EXPECT_EQ(qvtest::mainValue(row).toString(), left);
        }
    }
}

// Saving an SMTP account stores the password scrambled and shows it again after
// "Ver"; a failed save keeps the window open and writes no audit row; the kind
// decides which lists are enabled.
TEST_F(CloudWindows, MailSettingsSaveAndKind)
{
    execMain("delete from config_databills");
    {
        TfrmEditorEmail window;
        EXPECT_LE(window.width(), 1024);
        EXPECT_LE(window.height(), 768);
        window.edtUsuario->setText(QStringLiteral("ventas@ejemplo.mx"));
        window.edtPassword->setText(QStringLiteral("clave-ñ"));
        window.edtServidor->setText(QStringLiteral("smtp.ejemplo.mx"));
        window.spnPuerto->setValue(587);
        messages->answers = {mrNo};
        window.guardar();
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    const QString stored = qvtest::mainValue("select str_password from config_databills where id = 1").toString();
    EXPECT_NE(stored, QStringLiteral("clave-ñ"));
    EXPECT_EQ(mail::readSecret(*dmData, stored), QStringLiteral("clave-ñ"));
    EXPECT_EQ(mainInt("select count(*) from bitacora where motivo = 'Se modificó los datos del correo.'"), 1);

    TfrmEditorEmail window;
    EXPECT_EQ(window.edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.edtPassword->text(), QStringLiteral("clave-ñ"));
    QTest::mouseClick(window.btnVer, Qt::LeftButton);
    EXPECT_EQ(window.edtPassword->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(window.cbVersion->isEnabled());
    EXPECT_FALSE(window.btnGmail->isEnabled());
    window.cbTipo->setCurrentIndex(1);
    EXPECT_FALSE(window.cbVersion->isEnabled());
    EXPECT_TRUE(window.btnGmail->isEnabled());
    EXPECT_TRUE(window.cbConexion->isEnabled());

    execMain("create exception E_NO_MAIL 'cuenta bloqueada'");
    execMain("create trigger T_NO_MAIL for config_databills before update as begin exception E_NO_MAIL; end");
    window.guardar();
    EXPECT_NE(window.result(), QDialog::Accepted);
    // The engine's refusal is said in the program's words and logged as the engine gave it.
    EXPECT_TRUE(messages->saw(QStringLiteral("No se guardaron los datos del correo: ") + qv::EngineFailureMessage));
    EXPECT_FALSE(messages->saw(QStringLiteral("cuenta bloqueada")));
    QFile log(folder->path() + QStringLiteral("LogEntradas.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("cuenta bloqueada"));
    EXPECT_EQ(mainInt("select count(*) from bitacora where motivo = 'Se modificó los datos del correo.'"), 1);

    // An API account never shows its token in the password field.
    execMain("drop trigger T_NO_MAIL");
    ASSERT_TRUE(mail::saveAuthorisation(*dmData, "yo@ejemplo.mx", "token-de-acceso", "token-de-refresco"));
    TfrmEditorEmail api;
    EXPECT_EQ(api.cbTipo->currentIndex(), 1);
    EXPECT_TRUE(api.edtPassword->text().isEmpty());
    EXPECT_EQ(api.cbAuth->currentIndex(), 6);

    api.edtUsuario->clear();
    api.prueba();
    EXPECT_TRUE(messages->saw(QStringLiteral("Es necesario capturar el correo.")));
}

} // namespace
