/*
 * Builds the password dialog and accepts it only when an employee with the typed password holds
 * the right in Tag. The OK button leads to cmdOkClick, which asks Validate_clave; an empty field,
 * a database error or a refusal leaves the dialog open for another try.
 */
#include "core/session/frm_confirmcancel.h"

#include "core/db/EngineError.h"
#include "core/ui/FormWidgets.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/SupervisorCheck.h"
#include "core/modules/dm_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmconfirmCancel::TfrmconfirmCancel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmconfirmCancel"));
    setWindowTitle(QStringLiteral("Confirmar contraseña administrativa"));
    auto *l = new QVBoxLayout(this);
    m_pwd = new QLineEdit;
    m_pwd->setObjectName(QStringLiteral("edPwd"));
    m_pwd->setEchoMode(QLineEdit::Password);
    l->addWidget(new QLabel(QStringLiteral("Contraseña")));
    l->addWidget(m_pwd);
    auto *row = new QHBoxLayout;
    row->addStretch();
    const auto [ok, cancel] = qv::ui::addDefaultOkCancel(row);
    l->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TfrmconfirmCancel::cmdOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmconfirmCancel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_pwd->setFocus();
}

bool TfrmconfirmCancel::Validate_clave(const QString &password)
{
    // Tag is read at this moment, so it must be set before the user presses OK; its default of 0
    // asks for RightCancelar.
    return qv::session::confirmCancelPasses(dmData->employeesWithPassword(password), Tag);
}

QString TfrmconfirmCancel::password() const
{
    // The field keeps its text after a cancel, so the result is tested to keep that text from
    // passing for an accepted password.
    return result() == QDialog::Accepted ? m_pwd->text() : QString();
}

void TfrmconfirmCancel::cmdOkClick()
{
    // Trimming serves this test only; the password is checked as typed, spaces included.
    if (m_pwd->text().trimmed().isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No ha capturado la contraseña administrativa."), mtError, mbOK);
        m_pwd->setFocus();
        return;
    }
    bool ok = false;
    try {
        ok = Validate_clave(m_pwd->text());
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmconfirmCancel::cmdOkClick")), mtError,
                                   mbOK);
        return;
    }
    if (ok) {
        accept();
        return;
    }
    TSpanishDialog::MessageDlg(QStringLiteral("No se encontró la contraseña administrativa."), mtError, mbOK);
    // Only a refusal clears the field; after a database error the text stays, so the user can
    // simply press OK again.
    m_pwd->clear();
    m_pwd->setFocus();
}
