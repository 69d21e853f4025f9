/*
 * Edits the stored data source of this till and manages the connections open on the main database.
 * The first dialog loads one local row when shown, lets the chosen mode decide which fields can
 * change, and writes the row back in cmdOkClick(). A connection file only fills fields and two
 * held members; its key is adopted during that same click, before the row is written. The second
 * dialog fills its grid when shown and again after another terminal's connection is dropped. Both
 * work through dmData, which must exist before either window is shown.
 */
#include "core/settings/frm_database_access.h"

#include "core/db/EngineError.h"
#include "core/secrets/ConnectionFileCipher.h"
#include "core/ui/FormWidgets.h"
#include "core/secrets/InstallationSettings.h"
#include "core/secrets/SealedSecret.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/modules/dm_data.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using qv::access::TerminalMode;
using qv::ui::button;
using qv::ui::named;

// Builds the form with neither mode chosen, so the closing modeChanged() leaves host and folder
// disabled and the file button hidden. The dialog is not visible yet, so that call reads nothing
// from the database; the stored values arrive in showEvent().
TfrmconfigPathBD::TfrmconfigPathBD(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmconfigPathBD"));
    setWindowTitle(QStringLiteral("Configurar acceso base de datos"));
    auto *l = new QVBoxLayout(this);
    auto *options = named(new QGroupBox, "rgOptions");
    auto *ol = new QVBoxLayout(options);
    m_server = named(new QRadioButton(QStringLiteral("Sistema caja única (servidor)")), "rbServidor");
    m_terminal = named(new QRadioButton(QStringLiteral("Sistema terminal (Caja)")), "rbTerminal");
    m_options = new QButtonGroup(this);
    m_options->addButton(m_server, 0);
    m_options->addButton(m_terminal, 1);
    ol->addWidget(m_server);
    ol->addWidget(m_terminal);
    l->addWidget(options);
    auto *f = new QFormLayout;
    f->addRow(QStringLiteral("Servidor"), m_ip = named(new QLineEdit, "edIP"));
    f->addRow(QStringLiteral("Ruta"), m_ruta = named(new QLineEdit, "edRuta"));
    f->addRow(QStringLiteral("BD"), m_bd = named(new QLineEdit, "edBd"));
    f->addRow(QStringLiteral("Descripción"), m_desc = named(new QLineEdit, "edDesc"));
    // The name cannot be typed: it comes from the stored row or from a connection file.
    m_bd->setReadOnly(true);
    m_desc->setMaxLength(20);
    l->addLayout(f);
    m_open = button("cmdGenerateconex", QStringLiteral("Abrir conexión "));
    l->addWidget(m_open, 0, Qt::AlignLeft);
    QPushButton *ok = qv::ui::okCancelRow(this, l);
    connect(ok, &QPushButton::clicked, this, &TfrmconfigPathBD::cmdOkClick);
    connect(m_open, &QPushButton::clicked, this, &TfrmconfigPathBD::cmdGenerateconexClick);
    // Switching between the two buttons emits idToggled twice, once for the button going off and
    // once for the one going on; testing the flag makes modeChanged() run once per switch.
    connect(m_options, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            modeChanged();
    });
    modeChanged();
}

TerminalMode TfrmconfigPathBD::mode() const
{
    if (m_server->isChecked())
        return TerminalMode::Server;
    if (m_terminal->isChecked())
        return TerminalMode::Terminal;
    return TerminalMode::None;
}

void TfrmconfigPathBD::setMode(TerminalMode mode)
{
    if (mode == TerminalMode::None) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // both are cleared. The toggle handler ignores buttons going off, hence the direct call to
        // modeChanged() below.
        m_options->setExclusive(false);
        m_server->setChecked(false);
        m_terminal->setChecked(false);
        m_options->setExclusive(true);
        modeChanged();
    } else {
        (mode == TerminalMode::Server ? m_server : m_terminal)->setChecked(true);
    }
}

void TfrmconfigPathBD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    qv::access::DataSourceRow row;
    qv::access::readDataSource(dmData->dbLocal(), FID, &row);
    m_ip->setText(row.host);
    m_ruta->setText(row.path);
    m_bd->setText(row.name);
    m_desc->setText(row.description);
    // A mode is preselected only if the database file can be found from this machine: path
    // "/srv/data" and name "a.fdb" are tested as "/srv/data/a.fdb". Otherwise no button is
    // checked, and cmdOkClick() refuses to save until the user picks one. An empty path skips the
    // test, so the bare name is not looked up in the working directory.
    QString folder = row.path;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (!folder.isEmpty() && QFileInfo::exists(folder + row.name))
        setMode(row.server == 1 ? TerminalMode::Server : TerminalMode::Terminal);
    else
        setMode(TerminalMode::None);
    // A blank host is the embedded engine of a one-till shop: only a missing folder is completed.
    if (m_ruta->text().trimmed().isEmpty())
        m_ruta->setText(qv::access::serverPath());
}

// Refills host and folder for the new mode, then sets which fields can be edited. A typed folder
// gives way to the server path, or on leaving server mode to the stored one if the row can be
// read; name and description are left alone.
void TfrmconfigPathBD::modeChanged()
{
    const TerminalMode m = mode();
    if (m == TerminalMode::Server) {
        qv::access::DataSourceRow row;
        const bool stored = qv::access::readDataSource(dmData->dbLocal(), FID, &row);
        m_ip->setText(qv::access::serverModeHost(stored ? row.host : QString(), m_ip->text()));
        m_ruta->setText(qv::access::serverPath());
    } else if (isVisible()) {
        // Back from server mode: the stored values of the row, not the typed ones.
        qv::access::DataSourceRow row;
        if (qv::access::readDataSource(dmData->dbLocal(), FID, &row)) {
            m_ip->setText(row.host);
            m_ruta->setText(row.path);
        }
    }
    const bool terminal = m == TerminalMode::Terminal;
    // In server mode the host may only be cleared (embedded engine) or be "localhost".
    m_ip->setEnabled(m != TerminalMode::None);
    m_ip->setPlaceholderText(m == TerminalMode::Server ? QStringLiteral("En blanco: una sola caja") : QString());
    // Server mode has its folder fixed by serverPath(), so only a terminal may type one or take
    // one from a file.
    m_ruta->setEnabled(terminal);
    m_open->setVisible(terminal);
}

// Copies host, folder and name into the fields and keeps the whole line, with its user and
// password, in m_fileLine for the test in cmdOkClick(). A file that cannot be read returns before
// anything is assigned, so what an earlier file brought stays in place.
bool TfrmconfigPathBD::loadConnectionFile(const QString &fileName)
{
    // Deciphered in memory: the clear line never reaches the disk.
    const auto line = qv::readConnectionFile(fileName, qv::connectionPassPhraseFor(fileName));
    if (!line)
        return false; // the reader has said why
    // Taken only on "&Ok": until then this till's secrets keep opening.
    m_fileLine = line;
    // Overwritten on each successful read, so a held key belongs to the last file read, not to an
    // earlier one.
    m_carried = qv::readCarriedInstallation(fileName);
    m_ip->setText(line->host);
    m_ruta->setText(line->path);
    m_bd->setText(line->name);
    return true;
}

void TfrmconfigPathBD::cmdGenerateconexClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), TdmData::programFolder(),
                                                      QStringLiteral("*.ini (*.ini)"));
    // A cancelled file dialog returns an empty string, which leaves the form as it was.
    if (!file.isEmpty())
        loadConnectionFile(file);
}

// Runs in a fixed order: check the fields, try the server, adopt the key, save the row. A failure
// at one step stops the later ones and keeps the window open for another try.
void TfrmconfigPathBD::cmdOkClick()
{
    if (mode() == TerminalMode::None) {
        TSpanishDialog::MessageDlg(QStringLiteral("No ha seleccionado el tipo de terminal."), mtInformation, mbOK);
        return;
    }
    // The folder is required in both modes, the host only for a terminal: with a folder and a
    // blank host, server mode passes and terminal mode is refused.
    if (m_ruta->text().trimmed().isEmpty()
        || (mode() == TerminalMode::Terminal && m_ip->text().trimmed().isEmpty())) {
        TSpanishDialog::MessageDlg(QStringLiteral("Todos los campos son obligatorios."), mtInformation, mbOK);
        return;
    }
    // The host may have been edited since modeChanged() ran, so the server rule is applied again,
    // this time to the typed text alone.
    if (mode() == TerminalMode::Server)
        m_ip->setText(qv::access::serverModeHost(m_ip->text(), m_ip->text()));
    // The server's key replaces this till's only once its database answers.
    if (m_carried && mode() == TerminalMode::Terminal) {
        QString why;
        // m_fileLine has a value whenever m_carried does, because loadConnectionFile() sets it
        // first and nothing here clears it. User and password come from the file, but host and
        // folder come from the fields, so corrections typed after loading are what gets tested.
        if (!qv::access::connectionWorks(m_ip->text(), m_ruta->text(), m_bd->text(), m_fileLine->user,
                                         m_fileLine->password, &why)) {
            // The technical reason goes to the log while the user gets what to check. m_carried is
            // kept, so the next click tries the server again.
            TdmData::Bitacora(QStringLiteral("Acceso a la base de datos no comprobado: ") + why);
            TSpanishDialog::MessageDlg(QStringLiteral("No se pudo conectar a la base de datos del servidor con estos "
                                                      "datos; la llave de esta terminal no se cambió. Revise que el "
                                                      "servidor esté encendido y en la red, y el servidor, la ruta y la BD."),
                                       mtError, mbOK);
            return;
        }
        if (!qv::adoptCarriedInstallation(*m_carried)) {
            TSpanishDialog::MessageDlg(QStringLiteral("No se pudo grabar la llave de la instalación; la llave de esta "
                                                      "terminal no se cambió. Revise los permisos de la carpeta del programa."),
                                       mtError, mbOK);
            return;
        }
        // Cleared once adopted: if the save below fails, the next click goes straight to saving
        // instead of adopting the same key again.
        m_carried.reset();
    }
    // A failed update is reported by the local script runner; the window stays
    // open so the row is not taken for saved.
    if (dmData->executeScriptLocal(qv::access::saveDataSourceScript(FID, m_ip->text(), m_ruta->text(), m_bd->text(),
                                                                    m_desc->text(), mode())))
        accept();
}

TfrmSelectConexiones::TfrmSelectConexiones(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectConexiones"));
    setWindowTitle(QStringLiteral("Conexiones a la base de datos"));
    resize(820, 420);
    auto *l = new QVBoxLayout(this);
    using qv::access::Attachment;
    // The title and getter pairs follow the order of the Column enum, from Id to Conectado; a
    // column added or moved in one must be changed in the other.
    m_rows = new Model(
        {{{QStringLiteral("ID"), [](const Attachment &a) { return QVariant(QString::number(a.id)); }},
          {QStringLiteral("Estatus"), [](const Attachment &a) { return QVariant(qv::access::stateText(a.state)); }},
          {QStringLiteral("Inicio Ejecución"),
           [](const Attachment &a) { return QVariant(a.started.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))); }},
          {QStringLiteral("Usuario"),
           [](const Attachment &a) {
               return QVariant(a.own ? QStringLiteral("Usuario Actual") : QStringLiteral("Usuarios Red"));
           }},
          {QStringLiteral("Proceso"), [](const Attachment &a) { return QVariant(a.process); }},
          {QStringLiteral("Protocolo"), [](const Attachment &a) { return QVariant(a.protocol); }},
          {QStringLiteral("Conectado"), [](const Attachment &a) { return QVariant(a.address); }}}},
        this);
    m_grid = named(new QTableView, "tvConex");
    m_grid->setModel(m_rows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(m_grid);
    m_drop = button("cmdDesactivar", QStringLiteral("Desactivar"));
    connect(m_drop, &QPushButton::clicked, this, &TfrmSelectConexiones::cmdDesactivarClick);
    l->addWidget(m_drop, 0, Qt::AlignLeft);
}

void TfrmSelectConexiones::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Dropping another terminal's attachment is an administrator's decision.
    m_drop->setVisible(dmData->VerifyAccess(1));
    reload();
}

// If the listing throws, load() is not reached and the grid keeps its former rows. On success the
// first row is selected, so the button has a target at once.
void TfrmSelectConexiones::reload()
{
    try {
        m_rows->load(qv::access::listAttachments(dmData->dbQXV2()));
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmSelectConexiones::reload")), mtError, mbOK);
        return;
    }
    if (m_rows->rowCount() > 0)
        m_grid->selectRow(0);
}

void TfrmSelectConexiones::cmdDesactivarClick()
{
    const int r = m_grid->currentIndex().row();
    // An empty grid gives row -1. The right is checked again because this method is public and can
    // be called without the button that showEvent() hides.
    if (r < 0 || r >= m_rows->rowCount() || !dmData->VerifyAccess(1))
        return;
    // A copy, so the question, the script and the last test all refer to the same row even if the
    // model is reloaded meanwhile.
    const qv::access::Attachment a = m_rows->row(r);
    QString question = QStringLiteral("¿Está seguro de desactivar la conexión seleccionada?");
    if (a.own)
        question = QStringLiteral("La conexión seleccionada es la de esta terminal; al desactivarla se perderá la "
                                  "conexión a la base de datos. ¿Desea continuar?");
    if (TSpanishDialog::MessageDlg(question, a.own ? mtWarning : mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    if (!dmData->executeScript(qv::access::dropAttachmentScript(a.id))) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se finalizo la operación realize de nuevo"), mtError, mbOK);
        return;
    }
    // After dropping its own attachment this terminal has lost the connection the listing would
    // need, so the grid is left as it is.
    if (!a.own)
        reload();
}
