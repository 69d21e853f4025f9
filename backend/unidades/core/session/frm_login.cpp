/*
 * Runs the login dialog: it chooses a data source, connects to it, checks the user and opens the
 * shift. showEvent reloads the sources from the local config table on each showing and offers the
 * source page only when there are several. cmdOkClick keeps a fixed order because each step needs
 * the one before: typed fields and local file, FID_BD, connection, credentials, shift, folio lock.
 * The dialog is accepted only at the end of that path, and a failure on the way leaves it open.
 */
#include "core/session/frm_login.h"

#include "core/db/EngineError.h"
#include "core/settings/DatabaseAccess.h"
#include "core/db/DbValues.h"
#include "core/ui/FormWidgets.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_styles.h"
#include "core/settings/frm_database_access.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The constructor reads this entry and cmdOkClick writes it, so both must use the same path.
const QString rememberedUserPath = QStringLiteral("frmMain\\eduser.Text");
}

Tfrmpassword::Tfrmpassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmpassword"));
    setWindowTitle(QStringLiteral("Contraseña"));
    auto *main = new QHBoxLayout(this);
    m_image = new QToolButton;
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setAutoRaise(true);
    m_image->setIconSize(QSize(64, 64));
    m_image->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    m_image->setToolTip(QStringLiteral("Configurar acceso base de datos"));
    connect(m_image, &QToolButton::clicked, this, &Tfrmpassword::Image1Click);
    main->addWidget(m_image, 0, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("cxPageControl1"));
    m_tabCredenciales = qv::ui::credentialsPage(m_user, m_pwd);
    m_tabCredenciales->setObjectName(QStringLiteral("tabCredenciales"));
    m_pages->addTab(m_tabCredenciales, QStringLiteral("Credenciales (F1)"));
    m_tabBD = new QWidget;
    m_tabBD->setObjectName(QStringLiteral("tabBD"));
    auto *bf = new QVBoxLayout(m_tabBD);
    bf->addWidget(new QLabel(QStringLiteral("Seleccionar origen de datos")));
    m_source = new QComboBox;
    m_source->setObjectName(QStringLiteral("lucbBd"));
    bf->addWidget(m_source);
    bf->addStretch();
    m_pages->addTab(m_tabBD, QStringLiteral("Base de datos (F2)"));
    right->addWidget(m_pages);

    auto *buttons = new QHBoxLayout;
    m_key = new QPushButton(QStringLiteral("Teclado"));
    m_key->setObjectName(QStringLiteral("spnKey"));
    m_key->setFlat(true);
    // Push buttons in a QDialog are auto-default, so without this Enter would press the keyboard
    // button while it has the focus.
    m_key->setAutoDefault(false);
    connect(m_key, &QPushButton::clicked, this, [] {
        // dmDatalocal is tested at the click, not when the dialog is built, so it may be created
        // or removed in between.
        if (dmDatalocal)
            dmDatalocal->OpenKeyVirtual();
    });
    buttons->addWidget(m_key);
    buttons->addStretch();
    const auto [ok, cancel] = qv::ui::addDefaultOkCancel(buttons);
    right->addLayout(buttons);
    main->addLayout(right);
    connect(ok, &QPushButton::clicked, this, &Tfrmpassword::cmdOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f1, &QShortcut::activated, this, &Tfrmpassword::showCredentials);
    connect(f2, &QShortcut::activated, this, &Tfrmpassword::showDataSource);

    if (dmStyles)
        m_user->setText(dmStyles->JvAppXMLFileStorage1().readString(rememberedUserPath));
    // The remembered name is offered, not appended to.
    new qv::ui::SelectOnFocus(m_user);
}

// The tab's visibility serves as the flag for having several sources; F2, OK and the image button
// all ask here.
bool Tfrmpassword::dataSourcePageVisible() const
{
    return m_pages->isTabVisible(m_pages->indexOf(m_tabBD));
}

void Tfrmpassword::showCredentials()
{
    m_pages->setCurrentWidget(m_tabCredenciales);
    m_user->setFocus();
    m_user->selectAll();
}

void Tfrmpassword::showDataSource()
{
    // The F2 shortcut still fires while the tab is hidden, so it has to be stopped here.
    if (!dataSourcePageVisible())
        return;
    m_pages->setCurrentWidget(m_tabBD);
    m_source->setFocus();
}

// Refills the combo with the config rows, keeping each id as item data. Without a selectId, or
// when that id is gone, nothing is selected, which makes the user choose before OK goes on.
void Tfrmpassword::reloadSources(int selectId)
{
    m_source->clear();
    m_sourceRows = 0;
    QSqlQuery q = dmData->localQuery();
    // If the local query fails, the count stays 0 and the source page is hidden below.
    if (q.exec(QStringLiteral("select id, name_terminal from config order by id"))) {
        while (q.next()) {
            m_source->addItem(qv::dbText(q.value(1)), q.value(0));
            ++m_sourceRows;
        }
    }
    m_source->setCurrentIndex(selectId > 0 ? m_source->findData(selectId) : -1);
    m_pages->setTabVisible(m_pages->indexOf(m_tabBD), m_sourceRows > 1);
}

// Completes the first source when its path is blank. A source that already has a path, or a table
// with no rows, is left alone; a server gets its folder filled in without a question, while
// another terminal gets the access dialog.
void Tfrmpassword::prepareSingleSource()
{
    qv::access::DataSourceRow row;
    QSqlQuery q = dmData->localQuery();
    if (!q.exec(QStringLiteral("select id from config order by id")) || !q.next())
        return;
    if (!qv::access::readDataSource(dmData->dbLocal(), q.value(0).toInt(), &row) || !row.path.trimmed().isEmpty())
        return;
    if (row.server == 1) {
        // A blank host is the embedded engine, which is what a single-till server
        // uses here; only the folder is completed.
        dmData->executeScriptLocal({{QStringLiteral("update config set db_path = ? where id = ?"),
                                     {qv::access::serverPath(), row.id}}});
    } else {
        TfrmconfigPathBD access(this);
        access.FID = 1;
        access.exec();
    }
}

void Tfrmpassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The keyboard button is shown only when a path for the keyboard program is set.
    m_key->setVisible(!dmData->FRutaKeyBoard.trimmed().isEmpty());
    // This must run before the test below, which relies on the m_sourceRows it sets. A closed
    // local file also gives 0 rows, hence the extra check there.
    reloadSources();
    if (m_sourceRows <= 1 && dmData->localDatabaseOpen())
        prepareSingleSource();
    // Comes last so that the focus lands on the user field after any access dialog has closed.
    showCredentials();
}

// Shows its own error box, so the caller only has to stop.
bool Tfrmpassword::terminalFileUsable()
{
    if (dmData->localDatabaseOpen())
        return true;
    QString text = QStringLiteral("No se pudo abrir el archivo local de configuración.");
    if (!dmData->localDatabaseError().isEmpty())
        text += QLatin1Char('\n') + dmData->localDatabaseError();
    TSpanishDialog::MessageDlg(text, mtError, mbOK);
    return false;
}

void Tfrmpassword::cmdOkClick()
{
    if (!qv::ui::credentialsEntered(m_user, m_pwd) || !terminalFileUsable())
        return;
    const QString user = m_user->text();
    const QString password = m_pwd->text();
    if (dataSourcePageVisible()) {
        // An index of -1 is what reloadSources leaves when nothing was chosen; the user is taken
        // to the source page to choose.
        if (m_source->currentText().trimmed().isEmpty() || m_source->currentIndex() < 0) {
            TSpanishDialog::MessageDlg(QStringLiteral("No se ha seleccioando un origen de datos."), mtInformation, mbOK);
            m_pages->setCurrentWidget(m_tabBD);
            m_source->setFocus();
            return;
        }
        dmData->FID_BD = m_source->currentData().toInt();
    } else {
        dmData->FID_BD = 1;
    }
    try {
        // The connection has to come before the credential check, because the employees are read
        // from the database it opens.
        if (!dmData->conectar_BD(dmData->FID_BD))
            return; // the connection reported its failure
    } catch (const std::exception &e) {
        TSpanishDialog::MessageDlg(
            qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("Tfrmpassword::cmdOkClick")), mtError, mbOK);
        return;
    }
    bool found = false;
    try {
        // The password goes first and the user second, the reverse of employeeForCredentials; both
        // are strings, so the compiler would not notice a swap.
        found = dmData->Validate_clave(password, user);
        if (found) {
            // The result is not tested because false can simply mean that a new shift was opened.
            dmData->validate_turno();
            found = dmData->FIdUser != 0; // a shift that could not be opened refuses the login
            // validate_turno has already shown its error, so returning here avoids a second
            // message about an unknown user.
            if (!found)
                return;
            // A lock this till's user left behind on a till that stopped is freed here.
            if (dmDatalocal)
                dmDatalocal->desbloquearRegFolios();
        }
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("Tfrmpassword::cmdOkClick")), mtError, mbOK);
        return;
    }
    if (!found) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontro al usuario."), mtInformation, mbOK);
        return;
    }
    // The name is stored only after a complete login, so a mistyped one is not offered next time.
    if (dmStyles) {
        dmStyles->JvAppXMLFileStorage1().writeString(rememberedUserPath, user);
        dmStyles->JvAppXMLFileStorage1().save();
    }
    accept();
}

void Tfrmpassword::Image1Click()
{
    // Opens the settings of the selected source, or of id 1 when the page is hidden or nothing is
    // selected.
    const int id = dataSourcePageVisible() && m_source->currentIndex() >= 0 ? m_source->currentData().toInt() : 1;
    TfrmconfigPathBD access(this);
    access.FID = id;
    // The sources are read again because the dialog may have changed them, and passing the id
    // keeps the edited one selected.
    if (access.exec() == QDialog::Accepted)
        reloadSources(id);
}
