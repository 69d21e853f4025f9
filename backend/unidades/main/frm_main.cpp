#include "main/frm_main.h"

#include "core/seams/SpanishMessageDialog.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/session/SupervisorCheck.h"
#include "core/session/frm_confirmcancel.h"
#include "core/session/frm_login.h"
#include "core/session/frm_passwordconfirm.h"
#include "core/admin/frm_resetsistem.h"
#include "core/admin/frm_sql_editor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaObject>
#include <QToolBar>

TfrmMain *frmMain = nullptr;

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvex"));
    resize(1024, 700);

    // A folio wait that gives up offers the administrator's release.
    if (dmDatalocal)
        dmDatalocal->askFolioAdministrator = [this] {
            TfrmconfirmCancel confirm(this);
            confirm.Tag = qv::session::RightAdministrador;
            return confirm.exec() == QDialog::Accepted ? confirm.password() : QString();
        };

    // The user logs in as the main window is created; giving up ends the program.
    Tfrmpassword login(this);
    if (login.exec() != QDialog::Accepted)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    auto *system = addToolBar(QStringLiteral("Sistema"));
    system->setObjectName(QStringLiteral("tbSistema"));
    QAction *sql = system->addAction(QStringLiteral("Editor SQL"), this, &TfrmMain::openSqlEditor);
    sql->setObjectName(QStringLiteral("btnSQLEditor"));
    sql->setVisible(dmData && TfrmSQLEditor::allowedFor(dmData->GetCurrentPrivileges()));
    QAction *reset = system->addAction(QStringLiteral("Reconfigurar sistema"), this, &TfrmMain::openSystemReset);
    reset->setObjectName(QStringLiteral("btnResetSistema"));
}

TfrmMain::~TfrmMain()
{
    releaseFolios();
    if (dmDatalocal)
        dmDatalocal->askFolioAdministrator = nullptr;
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (dmData && dmData->dbQXV2().isOpen())
        dmData->FIDCompany = dmData->Default_Company();
    releaseFolios();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    releaseFolios();
    QMainWindow::closeEvent(event);
}

void TfrmMain::releaseFolios()
{
    if (dmData && dmDatalocal && dmData->dbQXV2().isOpen())
        dmDatalocal->desbloquearRegFolios();
}

void TfrmMain::openSqlEditor()
{
    if (!dmData || !TfrmSQLEditor::allowedFor(dmData->GetCurrentPrivileges()))
        return;
    TfrmSQLEditor editor(this);
    editor.exec();
}

void TfrmMain::openSystemReset()
{
    if (!dmData || (dmData->GetCurrentPrivileges() & 1) == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("La cuenta no es de administrador."), mtInformation, mbOK);
        return;
    }
    Tfrmpasswordconfirm confirm(this);
    if (confirm.exec() != QDialog::Accepted || !confirm.FBContinue)
        return;
    Tfrmresetsistem reset(this);
    reset.exec();
}
