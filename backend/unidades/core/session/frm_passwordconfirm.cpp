/*
 * Looks up the typed credentials in the database and compares the employee found with the user
 * already logged in. Showing the dialog clears FBContinue; cmdOkClick sets it and accepts when
 * both are the same employee. A database error, unknown credentials or those of another employee
 * show a message and leave the dialog open for another try.
 */
#include "core/session/frm_passwordconfirm.h"

#include "core/db/EngineError.h"
#include "core/ui/FormWidgets.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/SupervisorCheck.h"
#include "core/modules/dm_data.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

Tfrmpasswordconfirm::Tfrmpasswordconfirm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmpasswordconfirm"));
    setWindowTitle(QStringLiteral("Confirmación  de clave de Administrador"));
    auto *l = new QVBoxLayout(this);
    auto *pages = new QTabWidget;
    pages->addTab(qv::ui::credentialsPage(m_user, m_pwd), QStringLiteral("Credenciales (F1)"));
    l->addWidget(pages);
    auto *row = new QHBoxLayout;
    row->addStretch();
    const auto [ok, cancel] = qv::ui::addDefaultOkCancel(row);
    l->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &Tfrmpasswordconfirm::cmdOkClick);
    connect(cancel, &QPushButton::clicked, this, [this] {
        FBContinue = false;
        reject();
    });
}

void Tfrmpasswordconfirm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The same instance can be shown again, so a true left by an earlier confirmation is dropped
    // here. Closing with Esc, which does not run the cancel handler, then leaves it false as well.
    FBContinue = false;
    m_user->setFocus();
}

void Tfrmpasswordconfirm::cmdOkClick()
{
    if (!qv::ui::credentialsEntered(m_user, m_pwd))
        return;
    int id = 0;
    try {
        id = dmData->employeeForCredentials(m_user->text(), m_pwd->text());
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("Tfrmpasswordconfirm::cmdOkClick")), mtError,
                                   mbOK);
        return;
    }
    // An id that belongs to nobody and the id of another employee get different messages, so the
    // user knows whether to retype or to use his own account.
    switch (qv::session::confirmLoggedUser(id, dmData->FIdUser)) {
    case qv::session::ConfirmResult::NotFound:
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontró los datos de usuario."), mtInformation, mbOK);
        return;
    case qv::session::ConfirmResult::OtherUser:
        TSpanishDialog::MessageDlg(QStringLiteral("Los datos de acceso no corresponden a tu usuario actual."),
                                   mtInformation, mbOK);
        return;
    case qv::session::ConfirmResult::LoggedUser:
        FBContinue = true;
        accept();
        return;
    }
}
