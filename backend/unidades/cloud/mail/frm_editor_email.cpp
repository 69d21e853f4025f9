/*
 * Shows and edits the outgoing mail account and the stored mail body texts. The main dialog loads
 * the account into its widgets, and guardar collects them into a MailAccountForm and saves it
 * together with m_loaded, the state last read, so that a change made elsewhere in between can be
 * noticed. autorizar obtains tokens through TGoogleOAuthHelper, stores them at once and then
 * presets the widgets. The formats tab pairs each table row with an id in m_formatIds, and
 * editarMensaje uses that id to edit one text in the small body dialog.
 */
#include "cloud/mail/frm_editor_email.h"

#include "core/db/EngineError.h"
#include "cloud/mail/MailAccount.h"
#include "cloud/mail/MailSender.h"
#include "cloud/mail/MailSettings.h"
#include "cloud/mail/OAuthHelper.h"
#include "cloud/seams/CloudSeams.h"
#include "core/admin/AuditLog.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::cloud::mail;

// The dialog touches no data itself: editarMensaje fills memBody and edtTopLogo before exec() and
// reads them back only when the result is Accepted.
TfrmEditorBodyEmail::TfrmEditorBodyEmail(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorBodyEmail"));
    setWindowTitle(QStringLiteral("Cuerpo del correo"));
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    memBody = new QPlainTextEdit(this);
    memBody->setObjectName(QStringLiteral("memBody"));
    layout->addWidget(memBody, 1);
    auto *form = new QFormLayout;
    edtTopLogo = new QLineEdit(this);
    edtTopLogo->setObjectName(QStringLiteral("edtTopLogo"));
    form->addRow(QStringLiteral("URL Top Imagen"), edtTopLogo);
    layout->addLayout(form);
    auto *hint = new QLabel(
        QStringLiteral("Cuando no disponga de un sitio web con su logotipo dejar en blanco URL Top Imagen"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *buttons = new QHBoxLayout;
    btnGuardar = new QPushButton(QStringLiteral("&Guardar"), this);
    btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    buttons->addStretch();
    buttons->addWidget(btnGuardar);
    buttons->addWidget(btnCancelar);
    layout->addLayout(buttons);
    connect(btnGuardar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds both tabs, then connects the signals, then loads. The closing followKind() is needed
// because a combo already at index 0 emits no change when the loaded account is also of kind 0,
// and the fields would keep their initial enabled state.
TfrmEditorEmail::TfrmEditorEmail(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorEmail"));
    setWindowTitle(QStringLiteral("Editor correo"));
    resize(720, 560);
    auto *outer = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    outer->addWidget(tabs);

    auto *account = new QWidget;
    auto *form = new QFormLayout(account);
    // Returns the plain QWidget pointer, so each call casts back to the type created in that same
    // expression; the two must be changed together.
    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    edtUsuario = static_cast<QLineEdit *>(named(new QLineEdit, "edtUsuario"));
    form->addRow(QStringLiteral("Usuario :"), edtUsuario);
    cbTipo = static_cast<QComboBox *>(named(new QComboBox, "cbTipo"));
    // The position is the stored value: guardar saves the index as tipo and followKind treats 0 as
    // SMTP. Reordering the entries would change the meaning of saved accounts.
    cbTipo->addItems({QStringLiteral("Empresarial/Correos antes del 2013"), QStringLiteral("Gmail")});
    form->addRow(QStringLiteral("Tipo de correo"), cbTipo);
    edtPassword = static_cast<QLineEdit *>(named(new QLineEdit, "edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    btnVer = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("Ver")), "btnVer"));
    auto *pw = new QHBoxLayout;
    pw->addWidget(edtPassword);
    pw->addWidget(btnVer);
    form->addRow(QStringLiteral("Contraseña :"), pw);
    edtServidor = static_cast<QLineEdit *>(named(new QLineEdit, "edtServidor"));
    form->addRow(QStringLiteral("Servidor :"), edtServidor);
    spnPuerto = static_cast<QSpinBox *>(named(new QSpinBox, "spnPuerto"));
    spnPuerto->setRange(0, 65535);
    form->addRow(QStringLiteral("Puerto :"), spnPuerto);
    chkCopia = static_cast<QCheckBox *>(named(new QCheckBox(QStringLiteral("Enviar copia")), "chkCopia"));
    edtCopias = static_cast<QLineEdit *>(named(new QLineEdit, "edtCopias"));
    form->addRow(chkCopia, edtCopias);
    cbVersion = static_cast<QComboBox *>(named(new QComboBox, "cbVersion"));
    // Here too the index is saved, not the text, and autorizar selects entries by number. New
    // entries belong at the end, in this combo and in the mode, connection and authentication ones
    // below.
    cbVersion->addItems({QStringLiteral("Ninguno"), QStringLiteral("sslvSSLv2"), QStringLiteral("sslvSSLv23"),
                         QStringLiteral("sslvSSLv3"), QStringLiteral("sslvTLSv1"), QStringLiteral("sslvTLSv1_1,"),
                         QStringLiteral("sslvTLSv1_2")});
    form->addRow(QStringLiteral("Versión SSL :"), cbVersion);
    cbModo = static_cast<QComboBox *>(named(new QComboBox, "cbModo"));
    cbModo->addItems({QStringLiteral("Ninguno"), QStringLiteral("sslmUnassigned"), QStringLiteral("sslmClient"),
                      QStringLiteral("sslmServer"), QStringLiteral("sslmBoth")});
    form->addRow(QStringLiteral("Modo SSL :"), cbModo);
    edtAsunto = static_cast<QLineEdit *>(named(new QLineEdit, "edtAsunto"));
    form->addRow(QStringLiteral("Asunto del correo"), edtAsunto);
    cbConexion = static_cast<QComboBox *>(named(new QComboBox, "cbConexion"));
    cbConexion->addItems({QStringLiteral("ConnectNormal"), QStringLiteral("ConnectSSLAuto"),
                          QStringLiteral("ConnectSTARTTLS"), QStringLiteral("ConnectDirectSSL"),
                          QStringLiteral("ConnectTryTLS")});
    form->addRow(QStringLiteral("Forma de conección :"), cbConexion);
    cbAuth = static_cast<QComboBox *>(named(new QComboBox, "cbAuth"));
    cbAuth->addItems({QStringLiteral(" AuthAuto"), QStringLiteral(" AuthLogin"), QStringLiteral(" AuthNtlm"),
                      QStringLiteral(" AuthCramMd5"), QStringLiteral(" AuthPlain"), QStringLiteral(" AuthMsn"),
                      QStringLiteral(" AuthXoauth2")});
    form->addRow(QStringLiteral("Authentication :"), cbAuth);
    btnGmail = static_cast<QPushButton *>(
        named(new QPushButton(QStringLiteral("Dar de alta autorizacion Gmail")), "btnGmail"));
    btnPrueba = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("prueba")), "btnPrueba"));
    auto *actions = new QHBoxLayout;
    actions->addWidget(btnGmail);
    actions->addWidget(btnPrueba);
    form->addRow(actions);
    tabs->addTab(account, QStringLiteral("Cuenta"));

    auto *formats = new QWidget;
    auto *fl = new QVBoxLayout(formats);
    grdFormatos = new QTableView(formats);
    grdFormatos->setObjectName(QStringLiteral("grdFormatos"));
    grdFormatos->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The cells hold a shortened text, so editing goes through editarMensaje, which reads the full
    // body again.
    grdFormatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFormatos->horizontalHeader()->setStretchLastSection(true);
    fl->addWidget(grdFormatos);
    btnEditarMensaje = new QPushButton(QStringLiteral("Editar Mensaje"), formats);
    btnEditarMensaje->setObjectName(QStringLiteral("btnEditarMensaje"));
    fl->addWidget(btnEditarMensaje);
    tabs->addTab(formats, QStringLiteral("Formatos"));

    btnGuardar = new QPushButton(QStringLiteral("&Guardar"), this);
    btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnGuardar);
    outer->addLayout(bottom);

    connect(btnVer, &QPushButton::clicked, this, [this] {
        edtPassword->setEchoMode(edtPassword->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                                : QLineEdit::Password);
    });
    // Fires only when the check changes; loadAccount therefore sets the enabled state itself as
    // well.
    connect(chkCopia, &QCheckBox::toggled, edtCopias, &QWidget::setEnabled);
    connect(cbTipo, &QComboBox::currentIndexChanged, this, [this] { followKind(); });
    connect(btnGuardar, &QPushButton::clicked, this, &TfrmEditorEmail::guardar);
    connect(btnPrueba, &QPushButton::clicked, this, &TfrmEditorEmail::prueba);
    connect(btnGmail, &QPushButton::clicked, this, &TfrmEditorEmail::autorizar);
    connect(btnEditarMensaje, &QPushButton::clicked, this, &TfrmEditorEmail::editarMensaje);
    loadAccount();
    loadFormats();
    followKind();
}

// When the read fails, the error is shown and the widgets are filled from a default form, so the
// window still opens.
void TfrmEditorEmail::loadAccount()
{
    MailAccountForm f;
    try {
        f = loadMailAccount(*dmData);
        // Kept for guardar, which hands it back so the save can tell whether the account changed
        // after this read.
        m_loaded = f.loaded;
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmEditorEmail::loadAccount")), mtError, mbOK);
    }
    edtUsuario->setText(f.user);
    // Stored numbers are held inside the list: a tipo of 5 shows entry 1 and -1 shows entry 0. The
    // four combos below are bounded by their own count, so an sslVersion of 9 with seven entries
    // shows the last, index 6.
    cbTipo->setCurrentIndex(qBound(0, f.tipo, 1));
    edtPassword->setText(f.password);
    edtServidor->setText(f.server);
    spnPuerto->setValue(f.port);
    chkCopia->setChecked(f.sendCopy);
    edtCopias->setText(f.copies);
    // Needed besides the signal: with sendCopy false the box was already unchecked, so toggled is
    // not emitted and the field would stay enabled.
    edtCopias->setEnabled(f.sendCopy);
    cbVersion->setCurrentIndex(qBound(0, f.sslVersion, cbVersion->count() - 1));
    cbModo->setCurrentIndex(qBound(0, f.sslMode, cbModo->count() - 1));
    edtAsunto->setText(f.subject);
    cbConexion->setCurrentIndex(qBound(0, f.connect, cbConexion->count() - 1));
    cbAuth->setCurrentIndex(qBound(0, f.auth, cbAuth->count() - 1));
}

// Rebuilds the table and m_formatIds together. Row n of the table and entry n of the list must
// describe the same format, so both are appended in the same pass and the query order is shared.
void TfrmEditorEmail::loadFormats()
{
    auto *model = new QStandardItemModel(0, 3, grdFormatos);
    model->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Descripción"), QStringLiteral("Mensaje")});
    m_formatIds.clear();
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id, name, body_email from cat_format_mail "
                                                              "order by id"));
        while (q.next()) {
            m_formatIds.append(q.value(0).toInt());
            // A preview only: a body of 25 lines shows its first 20.
            const QStringList lines = qv::dbText(q.value(2)).split(QLatin1Char('\n')).mid(0, 20);
            model->appendRow({new QStandardItem(q.value(0).toString()), new QStandardItem(qv::dbText(q.value(1))),
                              new QStandardItem(lines.join(QLatin1Char('\n')))});
        }
    } catch (const qv::DbError &) {
    }
    grdFormatos->setModel(model);
    // Has to come after setModel, which gives the view a new selection model. A chosen row lets
    // "Editar Mensaje" work straight away; after an edit the selection is back on the first row.
    if (!m_formatIds.isEmpty())
        grdFormatos->selectRow(0);
}

// Kind 0 opens the password and the two SSL lists; the other kind opens connection, authentication
// and the Gmail button instead. Disabling only blocks input: guardar still reads and saves the
// values of the disabled fields.
void TfrmEditorEmail::followKind()
{
    const bool smtp = cbTipo->currentIndex() == 0;
    cbVersion->setEnabled(smtp);
    cbModo->setEnabled(smtp);
    cbConexion->setEnabled(!smtp);
    cbAuth->setEnabled(!smtp);
    btnGmail->setEnabled(!smtp);
    edtPassword->setEnabled(smtp);
}

// Blanks alone count as empty. The focus moves to the field so the user can type the address at
// once.
bool TfrmEditorEmail::needUser()
{
    if (!edtUsuario->text().trimmed().isEmpty())
        return true;
    TSpanishDialog::MessageDlg(QStringLiteral("Es necesario capturar el correo."), mtWarning, mbOK);
    edtUsuario->setFocus();
    return false;
}

// Saves, offers a test mail, writes the history entry and closes, in that order. A failed save or
// a failed test mail returns early and leaves the window open.
void TfrmEditorEmail::guardar()
{
    MailAccountForm f;
    f.tipo = cbTipo->currentIndex();
    f.user = edtUsuario->text().trimmed();
    f.password = edtPassword->text();
    f.server = edtServidor->text().trimmed();
    f.port = spnPuerto->value();
    f.sendCopy = chkCopia->isChecked();
    f.copies = edtCopias->text().trimmed();
    f.sslVersion = cbVersion->currentIndex();
    f.sslMode = cbModo->currentIndex();
    f.subject = edtAsunto->text();
    f.connect = cbConexion->currentIndex();
    f.auth = cbAuth->currentIndex();
    // Hands back the state read earlier; a mismatch comes back as ChangedMeanwhileMessage, handled
    // below.
    f.loaded = m_loaded;
    QString error;
    if (!saveMailAccount(*dmData, f, &error)) {
        // The changed-meanwhile message is shown as it is; other errors get the prefix and pass
        // through shownText first.
        TSpanishDialog::MessageDlg(error == qv::ChangedMeanwhileMessage
                                       ? error
                                       : QStringLiteral("No se guardaron los datos del correo: ") +
                                             qv::shownText(error, QStringLiteral("Guardar correo")),
                                   mtError, mbOK);
        return;
    }
    // The send runs only after a Yes, through the short circuit of &&. Answering No goes straight
    // on to the history entry, while Yes with a failed send stops here. The save has to come
    // first, because the send is handed the address and none of the other fields.
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Desea enviar un correo para confirmar datos?"), mtConfirmation,
                                   mbYes | mbNo)
            == mrYes
        && !send_document_mail(*dmData, QString(), f.user, QString(), 0, true, QString(), QString()))
        return;
    // Without the local data module the history entry is skipped and the window still closes.
    if (dmDatalocal)
        dmDatalocal->insert_historial(QStringLiteral("Se modificó los datos del correo."), qv::audit::ConfiguracionGeneral);
    accept();
}

// Only the address comes from the screen. The server, port and password typed here are not passed
// on, so edits to them have to be saved before a test can reflect them.
void TfrmEditorEmail::prueba()
{
    if (!needUser())
        return;
    if (send_document_mail(*dmData, QString(), edtUsuario->text().trimmed(), QString(), 0, true, QString(), QString()))
        TSpanishDialog::MessageDlg(QStringLiteral("Correo enviado."), mtInformation, mbOK);
}

// Goes through consent, code exchange and storage; a failure at one of these steps shows its
// message and returns before the widgets are preset.
void TfrmEditorEmail::autorizar()
{
    if (!needUser())
        return;
    const MailSettings settings = MailSettings::load();
    // Lives for this call only; its destructor stops the listener on whichever return is taken.
    TGoogleOAuthHelper helper(settings.clientId, settings.clientSecret);
    // Must be set before the request, which opens no page when the function is empty and would
    // then just wait for its time to run out.
    helper.openBrowser = qv::cloud::cloudSeams().openBrowser;
    if (!helper.RequestAuthorization()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se recibió el token de acceso."), mtError, mbOK);
        return;
    }
    if (!helper.ExchangeAuthCodeForTokens()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo intercambiar el código por tokens."), mtError, mbOK);
        return;
    }
    QString error;
    // The tokens are stored now, without waiting for "Guardar", so closing the window afterwards
    // does not lose them.
    if (!saveAuthorisation(*dmData, edtUsuario->text().trimmed(), helper.accessToken(), helper.refreshToken(), &error)) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se guardaron los datos del correo: ") +
                                       qv::shownText(error, QStringLiteral("Guardar correo")),
                                   mtError, mbOK);
        return;
    }
    try {
        // The account was just written, so the state read at opening is out of date; keeping it
        // would make the next guardar look like a clash with someone else's change.
        m_loaded = mailAccountAsLoaded(*dmData);
    } catch (const qv::DbError &) {
        m_loaded = {}; // unread, the next save is not checked
    }
    // From here on only the screen changes, and guardar writes these values. Moving to index 1
    // also runs followKind through the signal when the kind was different.
    cbTipo->setCurrentIndex(1);
    spnPuerto->setValue(587);
    edtServidor->setText(settings.smtpHost);
    chkCopia->setChecked(true);
    edtCopias->setText(edtUsuario->text().trimmed());
    // Positions in the lists built by the constructor: 6 is "sslvTLSv1_2", mode 1
    // "sslmUnassigned", connection 1 "ConnectSSLAuto" and authentication 6 " AuthXoauth2". They
    // have to follow a change to those lists.
    cbVersion->setCurrentIndex(6);
    cbModo->setCurrentIndex(1);
    cbConexion->setCurrentIndex(1);
    cbAuth->setCurrentIndex(6);
    edtAsunto->setText(QStringLiteral("OrvalisTools Email"));
    edtPassword->clear(); // the token stays in the account, never on screen
}

// Finds the id through the current row, loads the full text into the body dialog and writes it
// back after "Guardar".
void TfrmEditorEmail::editarMensaje()
{
    const QModelIndex at = grdFormatos->currentIndex();
    // An empty table has no valid current index; the size test keeps the lookup inside
    // m_formatIds.
    if (!at.isValid() || at.row() >= m_formatIds.size())
        return;
    const int id = m_formatIds.at(at.row());
    TfrmEditorBodyEmail editor(this);
    try {
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select body_email, top_logo from cat_format_mail where id = ?"), {id});
        if (q.next()) {
            editor.memBody->setPlainText(qv::dbText(q.value(0)));
            // The logo address is kept as UTF-8 bytes, decoded here and encoded again with
            // toUtf8() in the update; the two must stay a pair.
            editor.edtTopLogo->setText(QString::fromUtf8(q.value(1).toByteArray()));
        }
    } catch (const qv::DbError &) {
    }
    if (editor.exec() != QDialog::Accepted)
        return;
    if (!dmData->executeScript({{QStringLiteral("update cat_format_mail set body_email = ?, top_logo = ? where id = ?"),
                                 {editor.memBody->toPlainText(), editor.edtTopLogo->text().trimmed().toUtf8(), id}}}))
        TSpanishDialog::MessageDlg(QStringLiteral("No se guardó el mensaje: ") + dmData->lastScriptError(), mtError, mbOK);
    // Runs after a failed update too, so the table shows what the database holds.
    loadFormats();
}
