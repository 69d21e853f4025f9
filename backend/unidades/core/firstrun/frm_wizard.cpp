/*
 * Runs the full-screen set-up that turns a fresh machine into a single till, a server or a till of
 * an existing server. Each page is left forwards through goToPage, which asks leaveStep to check
 * and save that step before showPage switches. Two connections are shared by the steps: dbLocal,
 * the terminal's own SQLite file, and Fdatabase, the main Firebird database.
 * open_and_config_database fills the local config row and opens Fdatabase from it, so it has to
 * succeed before the company, billing, catalogue and mail steps can save. Finishing clears
 * bFirstRun in the local file.
 */
#include "core/firstrun/frm_wizard.h"

#include "core/db/TerminalFile.h"
#include "core/secrets/InstallationSettings.h"
#include "core/secrets/SealedSecret.h"
#include "core/modules/dm_data.h"
#include "core/firstrun/frm_messageWizard.h"
#include "core/firstrun/FirstRun.h"
#include "core/firstrun/frm_splashwizard.h"
#include "core/seams/UiPort.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

using namespace qv::wizard;

namespace {
// `grow` is added to the widget's default point size, so a 9 point default with grow 6 gives a 15
// point heading and the texts keep their proportions under another default font.
QLabel *label(const QString &text, QWidget *parent, int grow = 0, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSize(f.pointSize() + grow);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// The object name is more than a label for style sheets and tests: save_billing looks up the box
// to mark by the name that billingProblem returns. Renaming a box here without renaming it there
// loses the mark.
QLineEdit *lineEdit(const char *name, QWidget *parent, bool masked = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Side panel colours by page, in place of the pictures of each step.
const char *sideColour(int page)
{
    // The table needs at least PageCount entries, because the index is clamped to PageCount - 1
    // and not to the table's own size. A page of -1, which an empty stack reports, gives the first
    // colour.
    static const char *colours[] = {"#02a68d", "#028c77", "#027a68", "#02a68d", "#028c77",
                                    "#027a68", "#02a68d", "#028c77", "#0065b7", "#0065b7"};
    return colours[qBound(0, page, int(PageCount) - 1)];
}

// A page in a scroll area of its name, so a tall page scrolls on a small screen.
QWidget *scrolled(QWidget *page)
{
    // The scroll area takes over the page's name and the page gets a suffix, so "tsBilling" names
    // the area and "tsBillingBody" its content. The area must read the name before the page is
    // renamed. setWidget hands the page's ownership to the area, and the area itself gets its
    // parent when it is added to the stack.
    auto *area = new QScrollArea;
    area->setObjectName(page->objectName());
    page->setObjectName(page->objectName() + QStringLiteral("Body"));
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}
} // namespace

Tfrmwizard::Tfrmwizard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmwizard"));
    setWindowTitle(QStringLiteral("INSTALACIÓN QUORVEX"));
    // A till's screen may be 1024 x 768: the pages scroll rather than grow the window.
    resize(960, 680);

    // Qt keeps connections in a table by name, and adding a name that exists replaces the older
    // connection. The random suffix keeps this wizard's two connections apart from those of
    // another instance.
    const QString uid = QUuid::createUuid().toString(QUuid::Id128);
    dbLocal = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(LocalConnection) + uid);
    Fdatabase = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QLatin1String(MainConnection) + uid);

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_side = new QLabel(this);
    m_side->setObjectName(QStringLiteral("imgSide"));
    m_side->setFixedWidth(200);
    m_side->setAlignment(Qt::AlignCenter);
    m_side->setWordWrap(true);
    root->addWidget(m_side);

    auto *body = new QVBoxLayout;
    root->addLayout(body, 1);
    auto *title = label(QStringLiteral("INSTALACIÓN QUORVEX"), this, 6, true);
    title->setObjectName(QStringLiteral("lbTitle"));
    title->setStyleSheet(QStringLiteral("background: rgb(2,166,141); color: white; padding: 8px;"));
    body->addWidget(title);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabPages"));
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: rgb(2,166,141); color: white; font-weight: bold; font-size: 10pt; padding: 6px; }"
        "QTabBar::tab:selected { color: rgb(203,251,115); }"));
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setExpanding(false);
    // The tabs go in before the signal is connected. Adding the first one makes it current and
    // emits currentChanged, and the handler reads cxPageControl1 and pciTypeSetup, which are not
    // built yet. A tab's index doubles as its page number, and the two closing pages have no tab.
    for (int p = tsWelcome; p <= tsPrinter; ++p)
        m_tabs->addTab(pageCaption(p));
    body->addWidget(m_tabs);
    // A tab leads back to a page visited or on to the next one; it never skips a step.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        const int current = currentPage();
        if (index == current)
            return;
        // The last argument tells nextPage whether the till's file panel, index 1 of pciTypeSetup,
        // is the one on show.
        const int next = nextPage(current, m_clientMode, m_appMode, pciTypeSetup->currentIndex() == 1);
        if (tabJumpAllowed(current, index, next, FRoute.pages()))
            goToPage(index);
        // The bar has already moved to the clicked tab, so it is put back on the page really
        // shown, whether the jump was refused or made. The blocker keeps this from running the
        // handler again. The closing pages lie past the last tab, hence the clamp.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(qMin(currentPage(), m_tabs->count() - 1));
    });

    // The stack's index is the page number used by goToPage, nextPage and FRoute, so the pages
    // below must be added in the order of the page constants.
    cxPageControl1 = new QStackedWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPageControl1->installEventFilter(this);
    cxPageControl1->addWidget(scrolled(buildWelcome()));
    cxPageControl1->addWidget(scrolled(buildClients()));
    cxPageControl1->addWidget(scrolled(buildSetupType()));
    cxPageControl1->addWidget(scrolled(buildCompany()));
    cxPageControl1->addWidget(scrolled(buildBilling()));
    cxPageControl1->addWidget(scrolled(buildAppCfg()));
    cxPageControl1->addWidget(scrolled(buildEmail()));
    cxPageControl1->addWidget(scrolled(buildPrinter()));
    cxPageControl1->addWidget(scrolled(buildEndDownload()));
    cxPageControl1->addWidget(scrolled(buildEnd()));
    body->addWidget(cxPageControl1, 1);

    m_buttonBar = new QFrame(this);
    m_buttonBar->setObjectName(QStringLiteral("pnButtons"));
    auto *bar = new QHBoxLayout(m_buttonBar);
    cmdWizPrev = button(QStringLiteral("Anterior"), "cmdWizPrev", m_buttonBar);
    cmdWizNext = button(QStringLiteral("Siguiente"), "cmdWizNext", m_buttonBar);
    cmdWizCancelOk = button(QStringLiteral("Cancelar"), "cmdWizCancelOk", m_buttonBar);
    // Push buttons in a QDialog are auto-default, so Enter in a text box could press one. These
    // three opt out, so that Enter in a box neither changes the page nor cancels the set-up.
    cmdWizCancelOk->setAutoDefault(false);
    cmdWizNext->setAutoDefault(false);
    cmdWizPrev->setAutoDefault(false);
    bar->addStretch();
    bar->addWidget(cmdWizPrev);
    bar->addWidget(cmdWizNext);
    bar->addWidget(cmdWizCancelOk);
    body->addWidget(m_buttonBar);
    connect(cmdWizPrev, &QPushButton::clicked, this, &Tfrmwizard::onPrev);
    connect(cmdWizNext, &QPushButton::clicked, this, &Tfrmwizard::onNext);
    connect(cmdWizCancelOk, &QPushButton::clicked, this, &Tfrmwizard::onCancelOk);

    // The hint panel is a child of the dialog but sits in no layout, so showHint can float it over
    // any page.
    pnShowmessage = new QFrame(this);
    pnShowmessage->setObjectName(QStringLiteral("pnShowmessage"));
    pnShowmessage->setStyleSheet(QStringLiteral("background: rgb(255,255,225); border: 1px solid gray;"));
    auto *hl = new QVBoxLayout(pnShowmessage);
    lbInfo = new QLabel(pnShowmessage);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    hl->addWidget(lbInfo);
    pnShowmessage->hide();
    pnShowmessage->installEventFilter(this);

    // The switches start unchecked and emit no toggled signal for that state, so their groups are
    // disabled by hand to match. This has to follow the build methods, which create the groups.
    setGroupEnabled(gbBilling, false);
    setGroupEnabled(gbEmail, false);
    setGroupEnabled(gbPrinter, false);
    cbPrinters->addItems(QPrinterInfo::availablePrinterNames());
    cbPrinters->setCurrentText(QPrinterInfo::defaultPrinterName());
    updateButtons();
    m_side->setStyleSheet(QStringLiteral("background: %1; color: white; font-size: 18pt;").arg(QLatin1String(sideColour(0))));
    m_side->setText(QStringLiteral("Quorvex"));
    // Full screen, with the screen's geometry too: a till with no window manager
    // has nobody else to make it so.
    if (QScreen *s = screen())
        setGeometry(s->geometry());
    setWindowState(windowState() | Qt::WindowFullScreen);
}

Tfrmwizard::~Tfrmwizard()
{
    // The names are read first because an empty handle no longer knows its connection. Both
    // handles are then cleared before removeDatabase, since Qt warns that a connection is still in
    // use while a QSqlDatabase refers to it.
    const QString local = dbLocal.connectionName();
    const QString main = Fdatabase.connectionName();
    dbLocal.close();
    Fdatabase.close();
    dbLocal = QSqlDatabase();
    Fdatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(local);
    QSqlDatabase::removeDatabase(main);
}

QWidget *Tfrmwizard::buildWelcome()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsWelcome"));
    auto *l = new QVBoxLayout(page);
    l->addStretch();
    l->addWidget(label(QStringLiteral("¡Bienvenidos a Quorvex!"), page, 14, true));
    l->addWidget(label(QStringLiteral("¡Gracias por elegir Quorvex!"), page, 6));
    l->addWidget(label(QStringLiteral("Ahora procedamos con la instalación desde su punto de venta. Siga los siguientes "
                                      "pasos para comenzar."),
                       page, 2));
    // The button bar is hidden on this page, so the page carries its own way forward. It goes
    // through goToPage like the other steps, and leaveStep has nothing to check here.
    auto *start = button(QStringLiteral("Comenzar"), "cmdComenzar", page);
    connect(start, &QPushButton::clicked, this, [this] { goToPage(tsClients); });
    l->addWidget(start, 0, Qt::AlignLeft);
    l->addStretch();
    return page;
}

QWidget *Tfrmwizard::buildClients()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsClients"));
    auto *l = new QVBoxLayout(page);
    l->addWidget(label(QStringLiteral("¿Cuántas cajas usarás en tu negocio?"), page, 6, true));
    auto *row = new QHBoxLayout;
    auto *one = button(QStringLiteral("Monocaja (sólo una)"), "btnMonocaja", page);
    auto *many = button(QStringLiteral("Multicaja (más de una)"), "btnMulticaja", page);
    one->setMinimumHeight(80);
    many->setMinimumHeight(80);
    row->addWidget(one);
    row->addWidget(many);
    l->addLayout(row);
    l->addStretch();
    connect(one, &QPushButton::clicked, this, &Tfrmwizard::onMonocaja);
    connect(many, &QPushButton::clicked, this, &Tfrmwizard::onMulticaja);
    return page;
}

QWidget *Tfrmwizard::buildSetupType()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsSetupType"));
    auto *l = new QVBoxLayout(page);
    // Two panels share this page: index 0 asks for server or till, index 1 asks a till for its
    // connection file. The order matters, because onMulticaja and onCaja select them by number and
    // nextPage is told whether index 1 is showing.
    pciTypeSetup = new QStackedWidget(page);
    pciTypeSetup->setObjectName(QStringLiteral("pciTypeSetup"));
    l->addWidget(pciTypeSetup);

    auto *choice = new QWidget(pciTypeSetup);
    choice->setObjectName(QStringLiteral("tsTypeChoice"));
    auto *cl = new QVBoxLayout(choice);
    cl->addWidget(label(QStringLiteral("¿Cómo deseas configurar esta computadora?"), choice, 6, true));
    auto *row = new QHBoxLayout;
    auto *server = button(QStringLiteral("Servidor"), "btnServidor", choice);
    auto *till = button(QStringLiteral("Caja"), "btnCaja", choice);
    server->setMinimumHeight(80);
    till->setMinimumHeight(80);
    row->addWidget(server);
    row->addWidget(hintButton(0, choice));
    row->addWidget(till);
    row->addWidget(hintButton(1, choice));
    cl->addLayout(row);
    auto *pwd = new QFormLayout;
    // Read by open_and_config_database when a server is set up; the single-till path ignores it.
    // The choice buttons act at once, so the password has to be typed before Servidor is pressed.
    edServerPwd = lineEdit("edServerPwd", choice, true);
    edServerPwd->setPlaceholderText(QStringLiteral("En blanco: la del archivo de contraseña del servidor"));
    pwd->addRow(QStringLiteral("Contraseña SYSDBA del servidor Firebird"), edServerPwd);
    cl->addLayout(pwd);
    cl->addStretch();
    pciTypeSetup->addWidget(choice);
    connect(server, &QPushButton::clicked, this, &Tfrmwizard::onServidor);
    connect(till, &QPushButton::clicked, this, &Tfrmwizard::onCaja);

    auto *file = new QWidget(pciTypeSetup);
    file->setObjectName(QStringLiteral("tsTypeFile"));
    auto *fl = new QVBoxLayout(file);
    fl->addWidget(label(QStringLiteral("Es necesario cargar el archivo generado durante la configuración como servidor "
                                       "para que esta caja se conecte a él."),
                        file, 2));
    auto *cfg = new QGroupBox(QStringLiteral("Archivo de configuración"), file);
    auto *cfgl = new QHBoxLayout(cfg);
    edCfgPath = lineEdit("edCfgPath", cfg);
    // Read-only because its text stands as proof of an accepted file: open_and_config_database
    // fills it after reading one, and save_client refuses to go on while it is empty.
    edCfgPath->setReadOnly(true);
    auto *browse = button(QStringLiteral("..."), "btnCfgPath", cfg);
    cfgl->addWidget(edCfgPath);
    cfgl->addWidget(browse);
    fl->addWidget(cfg);
    connect(browse, &QPushButton::clicked, this, &Tfrmwizard::onConfigFile);
    gbCer = new QGroupBox(QStringLiteral("Ruta del archivo de certificado .cer"), file);
    gbCer->setObjectName(QStringLiteral("gbCer"));
    (new QHBoxLayout(gbCer))->addWidget(edCer = lineEdit("edCer", gbCer));
    gbKey = new QGroupBox(QStringLiteral("Ruta del  archivo llave .key"), file);
    gbKey->setObjectName(QStringLiteral("gbKey"));
    (new QHBoxLayout(gbKey))->addWidget(edKey = lineEdit("edKey", gbKey));
    // Both groups stay hidden until a connection file brings a certificate or key path. Their
    // visibility is also data: save_client reads it to decide whether certificate paths are part
    // of the save.
    gbCer->hide();
    gbKey->hide();
    fl->addWidget(gbCer);
    fl->addWidget(gbKey);
    fl->addStretch();
    pciTypeSetup->addWidget(file);
    return page;
}

QWidget *Tfrmwizard::buildCompany()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsDataComp"));
    auto *l = new QVBoxLayout(page);
    l->addWidget(label(QStringLiteral("Estos datos aparecerán en tus tickets, notas, cotizaciones, facturas, reportes, etc."),
                       page, 2));
    auto *form = new QFormLayout;
    edCompanyName = lineEdit("edCompanyName", page);
    edCompanyName->setMaxLength(200);
    form->addRow(QStringLiteral("Nombre del negocio"), edCompanyName);
    auto *logoRow = new QHBoxLayout;
    edCompanyLogo = lineEdit("edCompanyLogo", page);
    edCompanyLogo->setReadOnly(true);
    auto *load = button(QStringLiteral("Cargar Imagen"), "btnCargarImagen", page);
    connect(load, &QPushButton::clicked, this, &Tfrmwizard::onLoadLogo);
    logoRow->addWidget(edCompanyLogo);
    logoRow->addWidget(load);
    form->addRow(QStringLiteral("Logotipo"), logoRow);
    l->addLayout(form);

    auto *admin = new QGroupBox(QStringLiteral("Administrador del sistema"), page);
    admin->setObjectName(QStringLiteral("gbAdmin"));
    auto *af = new QFormLayout(admin);
    edAdminUser = lineEdit("edAdminUser", admin);
    edAdminUser->setMaxLength(20);
    edAdminPwd = lineEdit("edAdminPwd", admin, true);
    edAdminPwd2 = lineEdit("edAdminPwd2", admin, true);
    af->addRow(QStringLiteral("Usuario"), edAdminUser);
    af->addRow(QStringLiteral("Contraseña"), edAdminPwd);
    af->addRow(QStringLiteral("Confirmar contraseña"), edAdminPwd2);
    l->addWidget(admin);
    l->addStretch();
    return page;
}

QWidget *Tfrmwizard::buildBilling()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsBilling"));
    auto *l = new QVBoxLayout(page);
    swBilling = new QCheckBox(QStringLiteral("¿Desea emitir facturas?"), page);
    swBilling->setObjectName(QStringLiteral("swBilling"));
    l->addWidget(swBilling);
    gbBilling = new QGroupBox(page);
    gbBilling->setObjectName(QStringLiteral("gbBilling"));
    auto *form = new QFormLayout(gbBilling);
    auto *kind = new QHBoxLayout;
    rbFisica = new QRadioButton(QStringLiteral("Persona física"), gbBilling);
    rbFisica->setObjectName(QStringLiteral("rbFisica"));
    rbMoral = new QRadioButton(QStringLiteral("Persona moral"), gbBilling);
    rbMoral->setObjectName(QStringLiteral("rbMoral"));
    rbFisica->setChecked(true);
    kind->addWidget(rbFisica);
    kind->addWidget(rbMoral);
    form->addRow(kind);
    form->addRow(QStringLiteral("RFC"), edRFC = lineEdit("edRFC", gbBilling));
    form->addRow(QStringLiteral("Razón social"), edRazonSocial = lineEdit("edRazonSocial", gbBilling));
    form->addRow(QStringLiteral("Contraseña CSD"), edPwdCSD = lineEdit("edPwdCSD", gbBilling, true));
    // The company row's columns: a longer text would be refused at the save.
    edRFC->setMaxLength(30);
    edRazonSocial->setMaxLength(200);
    edPwdCSD->setMaxLength(50);
    // Builds one path box with its browse button and hint. The click handler copies `edit` and
    // `kind`, since it runs long after this lambda's arguments are gone.
    auto pathRow = [this](QLineEdit *edit, const char *name, WizardPick kind, int hint) {
        auto *row = new QHBoxLayout;
        auto *b = button(QStringLiteral("..."), name, gbBilling);
        row->addWidget(edit);
        row->addWidget(b);
        row->addWidget(hintButton(hint, gbBilling));
        connect(b, &QPushButton::clicked, this, [this, edit, kind] {
            QString p = pick(kind);
            if (p.isEmpty())
                return;
            // The folder is stored with a closing slash, so "/home/facturas" becomes
            // "/home/facturas/" and one that has it already is left alone. Key and certificate
            // picks are file names and stay as they are.
            if (kind == WizardPick::BillsFolder && !p.endsWith(QLatin1Char('/')))
                p += QLatin1Char('/');
            edit->setText(p);
        });
        return row;
    };
    edBillsFolder = lineEdit("edBillsFolder", gbBilling);
    edKeyFilePath = lineEdit("edKeyFilePath", gbBilling);
    edCerFilePath = lineEdit("edCerFilePath", gbBilling);
    form->addRow(QStringLiteral("Carpeta para facturas"), pathRow(edBillsFolder, "btnBillsFolder", WizardPick::BillsFolder, 2));
    form->addRow(QStringLiteral("Firma (archivo .key)"), pathRow(edKeyFilePath, "btnKeyFile", WizardPick::KeyFile, 3));
    form->addRow(QStringLiteral("Firma (archivo .cer)"), pathRow(edCerFilePath, "btnCerFile", WizardPick::CerFile, 4));
    lucbRegimen = new QComboBox(gbBilling);
    lucbRegimen->setObjectName(QStringLiteral("lucbRegimen"));
    form->addRow(QStringLiteral("Régimen fiscal"), lucbRegimen);
    form->addRow(QStringLiteral("Código postal"), edCodep = lineEdit("edCodep", gbBilling));
    l->addWidget(gbBilling);
    l->addStretch();
    // Connected after the initial setChecked on rbFisica, so building the page does not query the
    // database.
    connect(swBilling, &QCheckBox::toggled, this, [this](bool on) { setGroupEnabled(gbBilling, on); });
    // One signal covers both choices: the radio buttons share a parent and exclude each other, so
    // picking rbFisica unchecks rbMoral and toggles it too. The list of regimes depends on the
    // kind of person, so it is read again each time.
    connect(rbMoral, &QRadioButton::toggled, this, [this](bool) { loadRegimes(); });
    return page;
}

QWidget *Tfrmwizard::buildAppCfg()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsAppCfg"));
    auto *l = new QVBoxLayout(page);
    l->addWidget(label(QStringLiteral("Por favor indique si desea habilitar estas características del sistema:"), page, 2));
    // `box` is a reference to the member pointer, so the lambda both creates the check box and
    // stores it where save_catalogues will read it. Hint numbers run on from the earlier pages: 0
    // and 1 for the set-up type, 2 to 4 for billing, 5 to 8 here.
    auto add = [&](QCheckBox *&box, const char *name, const QString &text, int hint) {
        auto *row = new QHBoxLayout;
        box = new QCheckBox(text, page);
        box->setObjectName(QLatin1String(name));
        row->addWidget(box);
        row->addWidget(hintButton(hint, page));
        row->addStretch();
        l->addLayout(row);
    };
    add(chkMarcas, "chkMarcas", QStringLiteral("Usar catálogo de marcas"), 5);
    add(chkCategorias, "chkCategorias", QStringLiteral("Usar catálogo de categorías"), 6);
    add(chkGrupo1, "chkGrupo1", QStringLiteral("Usar catálogo de grupo 1"), 7);
    add(chkGrupo2, "chkGrupo2", QStringLiteral("Usar catálogo de grupo 2"), 8);
    l->addStretch();
    return page;
}

QWidget *Tfrmwizard::buildEmail()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsEmail"));
    auto *l = new QVBoxLayout(page);
    swEmail = new QCheckBox(QStringLiteral("¿Desea configurar el correo?"), page);
    swEmail->setObjectName(QStringLiteral("swEmail"));
    l->addWidget(swEmail);
    gbEmail = new QGroupBox(page);
    gbEmail->setObjectName(QStringLiteral("gbEmail"));
    auto *form = new QFormLayout(gbEmail);
    cbEmailServices = new QComboBox(gbEmail);
    cbEmailServices->setObjectName(QStringLiteral("cbEmailServices"));
    // The combo box follows the order of mailPresets(), because onMailService uses the chosen
    // index directly as an index into that list.
    for (const MailPreset &p : mailPresets())
        cbEmailServices->addItem(QString::fromUtf8(p.service));
    form->addRow(QStringLiteral("Servicio"), cbEmailServices);
    form->addRow(QStringLiteral("Email"), edMailUser = lineEdit("edMailUser", gbEmail));
    auto *pwdRow = new QHBoxLayout;
    edEmailPwd = lineEdit("edEmailPwd", gbEmail, true);
    auto *ver = button(QStringLiteral("Ver"), "btnVer", gbEmail);
    pwdRow->addWidget(edEmailPwd);
    pwdRow->addWidget(ver);
    form->addRow(QStringLiteral("Contraseña"), pwdRow);
    auto *test = button(QStringLiteral("Probar configuración"), "btnProbar", gbEmail);
    form->addRow(test);
    pnServer = new QFrame(gbEmail);
    pnServer->setObjectName(QStringLiteral("pnServer"));
    auto *sf = new QFormLayout(pnServer);
    sf->addRow(QStringLiteral("Servidor"), edServidor = lineEdit("edServidor", pnServer));
    spnPort = new QSpinBox(pnServer);
    spnPort->setObjectName(QStringLiteral("spnPort"));
    spnPort->setRange(1, 65535);
    sf->addRow(QStringLiteral("Puerto"), spnPort);
    cbVerSSL = new QComboBox(pnServer);
    cbVerSSL->setObjectName(QStringLiteral("cbVerSSL"));
    // The positions in this list and in the mode list below are the stored values: onMailService
    // selects them by a preset's number and save_mail saves currentIndex. Reordering the names
    // would change what a number means.
    cbVerSSL->addItems(sslVersionNames());
    sf->addRow(QStringLiteral("Versión SSL"), cbVerSSL);
    cbModeSSL = new QComboBox(pnServer);
    cbModeSSL->setObjectName(QStringLiteral("cbModeSSL"));
    cbModeSSL->addItems(sslModeNames());
    sf->addRow(QStringLiteral("Modo SSL"), cbModeSSL);
    pnServer->hide();
    form->addRow(pnServer);
    l->addWidget(gbEmail);
    l->addWidget(label(QStringLiteral("Por los cambios continuos de los proveedores de correo le recomendamos usar un correo "
                                      "con el dominio de su negocio. Para cualquier duda escríbanos a ")
                           + supportEmail(),
                       page));
    l->addStretch();
    // Switching mail on applies the selected service by hand. The first service was selected while
    // the combo box was filled, before its signal was connected, so without this call server and
    // port would stay unset until the user picked another one.
    connect(swEmail, &QCheckBox::toggled, this, [this](bool on) {
        setGroupEnabled(gbEmail, on);
        if (on)
            onMailService(cbEmailServices->currentIndex());
    });
    connect(cbEmailServices, &QComboBox::currentIndexChanged, this, &Tfrmwizard::onMailService);
    connect(ver, &QPushButton::clicked, this, [this] {
        edEmailPwd->setEchoMode(edEmailPwd->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(test, &QPushButton::clicked, this, [this] { save_mail(); });
    return page;
}

QWidget *Tfrmwizard::buildPrinter()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsPrinter"));
    auto *l = new QVBoxLayout(page);
    l->addWidget(label(QStringLiteral("Si lo desea puede configurar una impresora ahora mismo."), page, 2));
    swPrinter = new QCheckBox(QStringLiteral("¿Desea configurar la impresora?"), page);
    swPrinter->setObjectName(QStringLiteral("swPrinter"));
    l->addWidget(swPrinter);
    gbPrinter = new QGroupBox(page);
    gbPrinter->setObjectName(QStringLiteral("gbPrinter"));
    auto *form = new QFormLayout(gbPrinter);
    cbPrinters = new QComboBox(gbPrinter);
    cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    // Editable, so a printer that the system does not list can be typed in; save_printer takes the
    // text and not the index.
    cbPrinters->setEditable(true);
    form->addRow(QStringLiteral("Elija su impresora de tickets"), cbPrinters);
    chPeview = new QCheckBox(QStringLiteral("Vista previa"), gbPrinter);
    chPeview->setObjectName(QStringLiteral("chPeview"));
    form->addRow(chPeview);
    l->addWidget(gbPrinter);
    l->addStretch();
    connect(swPrinter, &QCheckBox::toggled, this, [this](bool on) { setGroupEnabled(gbPrinter, on); });
    return page;
}

QWidget *Tfrmwizard::buildEndDownload()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsWizEndDl"));
    auto *l = new QVBoxLayout(page);
    l->addStretch();
    l->addWidget(label(QStringLiteral("Descarga el siguiente archivo el cual te ayudará a configurar tus cajas"), page, 6, true));
    auto *warning = label(QStringLiteral("Junto al archivo se copia la llave privada del certificado (\"keycertificado.key\"): "
                                         "con ella se sellan las facturas de la empresa. Guárdala en un lugar seguro y "
                                         "entrégala sólo a las cajas de tu negocio."),
                          page);
    warning->setObjectName(QStringLiteral("lbKeyWarning"));
    warning->setStyleSheet(QStringLiteral("color: rgb(180,0,0);"));
    l->addWidget(warning);
    cmdWizDlCfgbtn = button(QStringLiteral("Descargar"), "cmdWizDlCfgbtn", page);
    connect(cmdWizDlCfgbtn, &QPushButton::clicked, this, &Tfrmwizard::download_config);
    l->addWidget(cmdWizDlCfgbtn, 0, Qt::AlignLeft);
    lbDownloaded = label(QStringLiteral("Ahora estás listo para aprovechar todas las funcionalidades"), page, 4);
    lbDownloaded->setObjectName(QStringLiteral("lbDownloaded"));
    // Shown once m_downloadMark is 1, which download_config sets after the files are written.
    // showPage applies the same test when the page is opened again.
    lbDownloaded->hide();
    l->addWidget(lbDownloaded);
    l->addStretch();
    return page;
}

QWidget *Tfrmwizard::buildEnd()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsWizEnd"));
    auto *l = new QVBoxLayout(page);
    l->addStretch();
    l->addWidget(label(QStringLiteral("Ha completado con éxito la configuración de Quorvex"), page, 10, true));
    l->addWidget(label(QStringLiteral("Ahora estás listo para aprovechar todas las funcionalidades."), page, 4));
    l->addWidget(label(QStringLiteral("Haz clic en Finalizar para empezar a usar el sistema."), page, 4));
    l->addStretch();
    return page;
}

// The number is kept in the button's Tag property, which showHint uses to fetch the text and to
// recognise a second click on the same button. It is part of the object name too, as in imgInfo3.
QToolButton *Tfrmwizard::hintButton(int tag, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("imgInfo%1").arg(tag));
    b->setText(QStringLiteral("i"));
    b->setProperty("Tag", tag);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, [this, b] { showHint(b); });
    return b;
}

void Tfrmwizard::showHint(QToolButton *b)
{
    // A second click on the same hint button closes its panel, while a click on another one moves
    // the panel and changes its text.
    if (pnShowmessage->isVisible() && pnShowmessage->property("Tag") == b->property("Tag")) {
        pnShowmessage->hide();
        return;
    }
    const int tag = b->property("Tag").toInt();
    lbInfo->setText(hintText(tag));
    pnShowmessage->setProperty("Tag", tag);
    // No layout sizes the panel, so it has to be fitted to each new text before it is shown.
    pnShowmessage->adjustSize();
    // The button sits deep inside a scrolled page while the panel is a child of the dialog, so its
    // position is converted to the dialog's coordinates, scrolling included.
    const QPoint at = b->mapTo(this, QPoint(0, 0));
    // Two or more line breaks, so three lines of text, lift the panel by 42 pixels instead of 21.
    // For a button at (100, 300) a one-line hint lands at (0, 279), as 100 - 125 is clamped to 0,
    // and a three-line hint at (0, 258).
    const int lift = lbInfo->text().count(QLatin1Char('\n')) > 1 ? 42 : 21;
    pnShowmessage->move(qMax(0, at.x() - 125), qMax(0, at.y() - lift));
    pnShowmessage->raise();
    pnShowmessage->show();
}

// Closes the hint when the user clicks the page background or moves the mouse off the panel. A
// press that a button accepts does not travel up to the page stack, so clicking a hint button
// leaves the panel for showHint to toggle. The event is passed on, not swallowed.
bool Tfrmwizard::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == cxPageControl1 && event->type() == QEvent::MouseButtonPress)
        || (watched == pnShowmessage && event->type() == QEvent::Leave))
        pnShowmessage->hide();
    return QDialog::eventFilter(watched, event);
}

void Tfrmwizard::showEvent(QShowEvent *event)
{
    pnShowmessage->hide();
    updateButtons();
    QDialog::showEvent(event);
}

int Tfrmwizard::currentPage() const
{
    return cxPageControl1->currentIndex();
}

// Works on every descendant and leaves the group box itself alone. Visibility is separate:
// pnServer may be enabled here and still be hidden by onMailService.
void Tfrmwizard::setGroupEnabled(QGroupBox *group, bool on)
{
    for (QWidget *w : group->findChildren<QWidget *>())
        w->setEnabled(on);
}

// Asks for a file or folder through the UI port, starting from the program's folder. Callers take
// an empty result as nothing chosen. The kind's name goes along with the request, so whoever
// answers the port can tell one question from another.
QString Tfrmwizard::pick(WizardPick kind)
{
    using qv::FileRequest;
    const QString home = TdmData::programFolder();
    FileRequest r{FileRequest::Open, wizardPickName(kind), QString(), home, QString()};
    switch (kind) {
    case WizardPick::ConfigFile: r.filter = QStringLiteral("*.ini"); break;
    case WizardPick::Logo: r.filter = QStringLiteral("Imágenes (*.jpg *.jpeg *.bmp *.png)"); break;
    case WizardPick::BillsFolder:
        r.kind = FileRequest::Folder;
        r.title = QStringLiteral("Selecciona directorio:");
        break;
    case WizardPick::KeyFile: r.filter = QStringLiteral("*.key"); break;
    case WizardPick::CerFile: r.filter = QStringLiteral("*.cer"); break;
    case WizardPick::DownloadFolder:
        r.kind = FileRequest::Folder;
        r.title = QStringLiteral("Selecciona directorio donde guardara la configuración.");
        break;
    }
    return qv::askFileName(r);
}

QString wizardPickName(WizardPick kind)
{
    switch (kind) {
    case WizardPick::ConfigFile: return QStringLiteral("ConfigFile");
    case WizardPick::Logo: return QStringLiteral("Logo");
    case WizardPick::BillsFolder: return QStringLiteral("BillsFolder");
    case WizardPick::KeyFile: return QStringLiteral("KeyFile");
    case WizardPick::CerFile: return QStringLiteral("CerFile");
    case WizardPick::DownloadFolder: return QStringLiteral("DownloadFolder");
    }
    // Reached by a value outside the enumerators; a new kind needs its case above and its filter
    // or title in pick.
    return {};
}

// Derives the buttons and the tab bar's visibility from the current page alone, so it can be
// called at any time. The Tag set here, 1 for cancel and 2 for finish, is what onCancelOk acts on;
// the caption is just for the user.
void Tfrmwizard::updateButtons()
{
    const int page = currentPage();
    cmdWizPrev->setEnabled(page != tsWelcome);
    cmdWizNext->setEnabled(page != tsWizEnd);
    cmdWizCancelOk->setEnabled(true);
    if (page == tsWizEnd) {
        cmdWizCancelOk->setText(QStringLiteral("Finalizar"));
        cmdWizCancelOk->setProperty("Tag", 2);
        cmdWizCancelOk->setStyleSheet(QStringLiteral("background: rgb(0,101,183); color: white;"));
    } else {
        cmdWizCancelOk->setText(QStringLiteral("Cancelar"));
        cmdWizCancelOk->setProperty("Tag", 1);
        cmdWizCancelOk->setStyleSheet(QStringLiteral("background: rgb(244,0,0); color: white;"));
    }
    m_buttonBar->setVisible(page != tsWelcome);
    m_tabs->setVisible(page != tsWizEndDl && page != tsWizEnd);
}

// Switches the page without checking or saving anything. Forward moves belong in goToPage; onPrev
// comes straight here because going back saves nothing.
void Tfrmwizard::showPage(int page)
{
    const int old = currentPage();
    pnShowmessage->hide();
    // The arrow is taken off the old tab before the stack moves on, while its index is still
    // known. A closing page has no tab to clear.
    if (old >= 0 && old < m_tabs->count())
        m_tabs->setTabIcon(old, QIcon());
    cxPageControl1->setCurrentIndex(page);
    FRoute.visit(page);
    // These two pages ask for a choice, so opening them voids the earlier one. On Multicaja the
    // flag is set to true, lets goToPage leave tsClients, and is cleared here as tsSetupType
    // opens.
    if (page == tsClients || page == tsSetupType)
        FBContinueTAB = false;
    if (page < m_tabs->count()) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(page);
        m_tabs->setTabIcon(page, style()->standardIcon(QStyle::SP_ArrowRight));
    }
    // The closing pages skip this, so the side panel keeps the colour and caption of the last step
    // shown.
    if (page <= tsPrinter) {
        m_side->setStyleSheet(
            QStringLiteral("background: %1; color: white; font-size: 18pt;").arg(QLatin1String(sideColour(page))));
        m_side->setText(page == tsWelcome ? QStringLiteral("Quorvex") : pageCaption(page));
    }
    // Read on opening and not at build time, because the table is in the main database, which is
    // connected during the earlier steps.
    if (page == tsBilling)
        loadRegimes();
    if (page == tsWizEndDl)
        lbDownloaded->setVisible(m_downloadMark == 1);
    updateButtons();
    focusFirstBox(cxPageControl1->currentWidget());
}

// A page opens with the focus on its first box to fill, or else its first
// control, so what the user types lands on the page and not on the last one.
void Tfrmwizard::focusFirstBox(QWidget *pageWidget)
{
    if (!pageWidget)
        return;
    QWidget *firstControl = nullptr;
    // The focus chain is a ring through the whole window, so widgets outside the page are skipped
    // and the walk ends when it comes back to its start. isVisibleTo asks about the page alone, so
    // it works before the dialog is on screen and still skips a hidden panel.
    for (QWidget *w = pageWidget->nextInFocusChain(); w && w != pageWidget; w = w->nextInFocusChain()) {
        if (!pageWidget->isAncestorOf(w) || !w->isEnabled() || !w->isVisibleTo(pageWidget)
            || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        // A text box wins over controls that come before it: with the server or till choice on
        // show, edServerPwd gets the focus although the buttons were created first.
        if (qobject_cast<QLineEdit *>(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        if (!firstControl)
            firstControl = w;
    }
    if (firstControl)
        firstControl->setFocus(Qt::TabFocusReason);
}

// Returns whether the step may be left, and saves it on the way, so passing a page forwards twice
// writes its data twice. The saving methods must therefore stand being repeated.
bool Tfrmwizard::leaveStep(int page)
{
    switch (page) {
    case tsClients:
        return FBContinueTAB;
    case tsSetupType:
        // Both kinds go on only with their database connected: a till whose
        // server did not answer is not set up.
        if (m_appMode == ServerMode)
            return mainConnected();
        // The order matters: the connection is tested first, so save_client does not write for a
        // till whose database is closed.
        if (m_appMode == TillMode)
            return mainConnected() && save_client();
        return FBContinueTAB;
    case tsDataComp:
        return save_company();
    case tsBilling:
        return save_billing();
    case tsAppCfg:
        return save_catalogues();
    case tsEmail:
        return save_mail();
    case tsPrinter:
        return save_printer();
    default:
        return true;
    }
}

// Only a move to a later page is checked; going back or staying put passes straight to showPage. A
// save method may leave its own reason in m_stepRefusal, as save_billing does for a wrong box. It
// is cleared first so that an old reason cannot be shown for another step.
void Tfrmwizard::goToPage(int page)
{
    const int current = currentPage();
    m_stepRefusal.clear();
    if (page > current && !leaveStep(current)) {
        show_wizard_message(-1, m_stepRefusal.isEmpty() ? stepRefusedText(current, m_appMode) : m_stepRefusal, this);
        // When the move began with a click on a tab, the bar already shows the refused page and
        // has to be set back without running its handler.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(qMin(current, m_tabs->count() - 1));
        return;
    }
    showPage(page);
}

void Tfrmwizard::onNext()
{
    const int target = nextPage(currentPage(), m_clientMode, m_appMode, pciTypeSetup->currentIndex() == 1);
    // A negative target means no route from here. On the last page that is normal and stays
    // silent; elsewhere it means that a choice is still open.
    if (target < 0) {
        if (currentPage() != tsWizEnd)
            show_wizard_message(-1, QStringLiteral("Por favor elija una de las opciones que se presentan."), this);
        return;
    }
    goToPage(target);
}

// Follows the pages really visited and not the page numbers, so a step that the route skipped is
// not opened on the way back.
void Tfrmwizard::onPrev()
{
    const int page = FRoute.back(currentPage());
    if (page >= 0)
        showPage(page);
}

void Tfrmwizard::onCancelOk()
{
    if (cmdWizCancelOk->property("Tag").toInt() != 2) {
        reject();
        return;
    }
    // The second argument says whether this machine sets up the company: a single till or a server
    // does, a till of another server does not, as its route ends without save_company.
    const QString refused =
        finishRefusal(mainConnected(), m_clientMode == OneTill || m_appMode == ServerMode, m_companySaved);
    if (!refused.isEmpty()) {
        show_wizard_message(-1, refused, this);
        return;
    }
    // Written as the last act, after the refusals, so a set-up that is cancelled or refused leaves
    // bFirstRun as it was. If this write fails the wizard stays open and the user can try again.
    if (!runLocal({{QStringLiteral("update config_firstrun set bFirstRun = 0, dtLast = ?"), {QDate::currentDate()}}})) {
        show_wizard_message(-1, QStringLiteral("No se pudo grabar la informaciòn."), this);
        return;
    }
    accept();
}

void Tfrmwizard::onMonocaja()
{
    // Set before the call, because open_and_config_database reads it to choose the embedded
    // database and to leave out the server password. The mode and the continue flag wait for
    // success, so a failure keeps the user on this page.
    m_oneTill = true;
    if (!open_and_config_database(true))
        return;
    m_clientMode = OneTill;
    FBContinueTAB = true;
    goToPage(tsDataComp);
}

void Tfrmwizard::onMulticaja()
{
    m_clientMode = SeveralTills;
    // Must be set before goToPage, since leaveStep returns this flag for tsClients. No database is
    // opened yet: that depends on the choice between server and till on the next page.
    FBContinueTAB = true;
    pciTypeSetup->setCurrentIndex(0);
    goToPage(tsSetupType);
}

void Tfrmwizard::onServidor()
{
    m_oneTill = false;
    // m_appMode changes only after the database is open. leaveStep then checks the connection once
    // more when goToPage leaves this page.
    if (!open_and_config_database(true))
        return;
    m_appMode = ServerMode;
    FBContinueTAB = true;
    goToPage(tsDataComp);
}

// Stays on the same page and turns to the file panel. The connection is made when the user picks
// the file, and leaveStep holds the page until it is open.
void Tfrmwizard::onCaja()
{
    m_appMode = TillMode;
    FBContinueTAB = true;
    pciTypeSetup->setCurrentIndex(1);
}

// The result can be dropped: open_and_config_database reports its own failures, and after a
// success the user reads the loaded paths and goes on with Siguiente.
void Tfrmwizard::onConfigFile()
{
    open_and_config_database(false);
}

// Can be called before each use, as an open connection is kept. The file must exist already: a
// missing one is a failure and not a reason to create it. The folder is joined without a
// separator, so programFolder() has to end with one.
bool Tfrmwizard::openLocal()
{
    if (dbLocal.isOpen())
        return true;
    const QString file = TdmData::programFolder() + QStringLiteral("binPTV/BD/local.ABS");
    return QFileInfo::exists(file) && qv::openTerminalFile(dbLocal, file);
}

bool Tfrmwizard::runLocal(const qv::SqlScript &script)
{
    return openLocal() && runScript(dbLocal, script);
}

// Connects this machine in four stages: choose the target, store it in the local config row, make
// sure that the main database exists, then open it from the stored row. `server` is true for a
// single till as well as for a server, with m_oneTill telling them apart; false means a till that
// reads a server's file. Except for a cancelled file pick, a false result has already been
// explained to the user.
bool Tfrmwizard::open_and_config_database(bool server)
{
    DatabaseTarget target;
    QString sysdbaPassword;
    if (server) {
        if (!openLocal()) {
            databaseFailed(QStringLiteral("No se pudo abrir el archivo local de configuración."));
            return false;
        }
        // A new installation: its own pass phrase for the connection files it writes.
        if (!qv::ensureInstallationPassPhrase()) {
            databaseFailed(QStringLiteral("No se pudo grabar la frase de acceso de la instalación."));
            return false;
        }
        QString user;
        QString password;
        {
            // The enclosing block ends this query before installTypeScript writes to the same
            // SQLite file. Without a row, user and password go on empty to localTarget.
            QSqlQuery q(dbLocal);
            if (q.exec(QStringLiteral("select db_user, db_pw from config where id = 1")) && q.next()) {
                user = q.value(0).toString();
                password = qv::revealStoredPassword(q.value(1).toString());
            }
        }
        const bool embedded = m_oneTill;
        // Compared without case or outer spaces, so " sysdba " counts as well. An embedded
        // database keeps the stored account.
        if (!embedded && user.trimmed().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0) {
            // The server's administrator is never a terminal's user.
            user.clear();
            password.clear();
        }
        target = localTarget(embedded, user, password);
        if (!embedded)
            sysdbaPassword = serverPassword(edServerPwd->text());
    } else {
        const QString file = pick(WizardPick::ConfigFile);
        if (file.isEmpty())
            return false;
        const auto line = readTillConnectionFile(file);
        // tillTarget is reached only when the file could be read. A failure in either is reported
        // as an invalid file, message 2, before anything local has changed.
        if (!line || !tillTarget(*line, file, &target)) {
            show_wizard_message(2, QString(), this);
            return false;
        }
        // The server's installation key and pass phrase, carried beside the file.
        if (!qv::adoptCarriedInstallation(file)) {
            databaseFailed(QStringLiteral("No se pudo grabar la llave de la instalación."));
            return false;
        }
        edCfgPath->setText(line->path);
        edCer->setText(target.cer);
        edKey->setText(target.key);
        gbCer->setVisible(!target.cer.isEmpty());
        gbKey->setVisible(!target.key.isEmpty());
    }

    // Has to precede the connection, which is opened further down from this row and not from
    // `target`.
    if (!runLocal(installTypeScript(target))) {
        databaseFailed(QStringLiteral("No se pudo grabar la configuración local."));
        return false;
    }
    // Kept for save_client, which runs later, when the user leaves the page and `target` is gone.
    if (!server)
        m_tillResponse = target.responseFolder;

    TfrmSplashWizard splash(this);
    splash.show();
    // The calls below block the event loop, so pending events are handled now to let the wait
    // window paint.
    QCoreApplication::processEvents();
    QString error;
    // ensureMainDatabase may replace the account in `target`. A changed user name is the sign of
    // it, and the new account is then written to the local row; otherwise the connection below
    // would still use the old one.
    const QString storedUser = target.user;
    bool ok = ensureMainDatabase(target, sysdbaPassword, &error);
    if (ok && target.user != storedUser)
        ok = runLocal(serverAccountScript(target.user, target.password));
    if (ok) {
        // The row is read back on purpose: the connection is tried with what was stored, password
        // decoding included, so a bad write shows up here and not at the next use.
        QSqlQuery q(dbLocal);
        ok = q.exec(QStringLiteral("select db_host, db_path, db_name, db_user, db_pw from config where id = 1")) && q.next()
            && openMainDatabase(Fdatabase, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), qv::revealStoredPassword(q.value(4).toString()), &error);
    }
    splash.hide();
    if (!ok) {
        // Also drops a connection left by an earlier attempt, so the isOpen() tests in the save
        // methods cannot pass against a database other than the one just chosen.
        Fdatabase.close();
        databaseFailed(error);
        return false;
    }
    // The server terminal backs up the program with its databases.
    QString copyError;
    // A failed copy is logged but does not undo the set-up, because the database is already
    // connected.
    if (server && !layOutProgramCopy(TdmData::programFolder(), QCoreApplication::applicationFilePath(), &copyError))
        TdmData::Bitacora(QStringLiteral("Asistente de instalación, copia del programa: ") + copyError);
    return true;
}

// The log comes first but may throw, and that must not keep the user from seeing the reason in
// message 3.
void Tfrmwizard::databaseFailed(const QString &reason)
{
    try {
        TdmData::Bitacora(QStringLiteral("Asistente de instalación, base de datos: ") + reason);
    } catch (...) {
        // the window below still tells the user
    }
    show_wizard_message(3, reason, this);
}

bool Tfrmwizard::save_client()
{
    if (edCfgPath->text().trimmed().isEmpty())
        return false;
    // isVisibleTo also looks at the panels in between, so this must run while the file panel is
    // still on show. It does, since leaveStep is called before showPage changes the page.
    const bool certs = gbCer->isVisibleTo(this) || gbKey->isVisibleTo(this);
    return runLocal(clientSaveScript(m_tillResponse, certs, edCer->text(), edKey->text()));
}

void Tfrmwizard::onLoadLogo()
{
    const QString file = pick(WizardPick::Logo);
    if (file.isEmpty())
        return;
    QImage img(file);
    // A file that is not a readable image leaves the previous logo and its path in place, so the
    // two stay in step.
    if (img.isNull())
        return;
    // This format has no alpha channel, so transparency is not kept.
    m_logo = img.convertToFormat(QImage::Format_RGB32);
    edCompanyLogo->setText(file);
}

bool Tfrmwizard::save_company()
{
    const QString name = edCompanyName->text().trimmed();
    if (name.isEmpty())
        return false;
    if (!Fdatabase.isOpen()) {
        show_wizard_message(-1, QStringLiteral("No se ha conectado a la base de datos"), this);
        return false;
    }
    const AdminAccount admin{edAdminUser->text(), edAdminPwd->text(), edAdminPwd2->text()};
    if (!adminAccountComplete(admin))
        return false;
    // Stays empty when no logo was loaded; the name and the administrator are enough to save the
    // company.
    QByteArray png;
    if (!m_logo.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        m_logo.save(&buffer, "PNG");
    }
    // onCancelOk needs this flag to let a server or single till finish. It follows the latest
    // attempt, so a failed repeat turns it back to false.
    m_companySaved = saveCompany(Fdatabase, name, png, admin, nullptr);
    return m_companySaved;
}

void Tfrmwizard::loadRegimes()
{
    // Cleared before the checks, so a closed database or a failed query leaves an empty list and
    // not the regimes of the other kind of person.
    lucbRegimen->clear();
    if (!Fdatabase.isOpen()) {
        show_wizard_message(-1, QStringLiteral("No se ha capturado la información previa."), this);
        return;
    }
    QSqlQuery q(Fdatabase);
    if (!q.exec(regimeListSql(rbMoral->isChecked() ? 1 : 0)))
        return;
    // The name is displayed and the id travels as item data, which save_billing reads back as
    // regimeId.
    while (q.next())
        lucbRegimen->addItem(q.value(1).toString(), q.value(0).toInt());
}

bool Tfrmwizard::save_billing()
{
    // Billing is optional: with the switch off the step passes and nothing is written, even if the
    // boxes hold text.
    if (!swBilling->isChecked())
        return true;
    if (!Fdatabase.isOpen()) {
        show_wizard_message(-1, QStringLiteral("No se ha capturado la información previa."), this);
        return false;
    }
    BillingData b;
    b.personType = rbMoral->isChecked() ? 1 : 0;
    b.rfc = edRFC->text();
    b.razonSocial = edRazonSocial->text();
    b.csdPassword = edPwdCSD->text();
    b.billsFolder = edBillsFolder->text();
    b.keyFile = edKeyFilePath->text();
    b.cerFile = edCerFilePath->text();
    // An empty list has index -1 and gives regime 0, so billingProblem sees a plain number in each
    // case.
    b.regimeId = lucbRegimen->currentIndex() >= 0 ? lucbRegimen->currentData().toInt() : 0;
    b.postalCode = edCodep->text();
    // Clears the marks of the previous try before checking again. The "wrong" property limits this
    // to boxes marked here, so other style sheets in the group survive.
    for (QWidget *box : gbBilling->findChildren<QWidget *>())
        if (box->property("wrong").toBool()) {
            box->setProperty("wrong", false);
            box->setStyleSheet(QString());
        }
    if (const auto problem = billingProblem(b)) {
        // The field is matched by object name. Should no box carry it, the step is still refused
        // with its text, just without a red border.
        if (auto *box = gbBilling->findChild<QWidget *>(QLatin1String(problem->field))) {
            box->setProperty("wrong", true);
            box->setStyleSheet(QStringLiteral("border: 2px solid #c62828;"));
            box->setFocus();
        }
        m_stepRefusal = problem->text;
        return false;
    }
    bool saved = false;
    // Handling the secrets can throw SecretError. It is turned into an ordinary failed save, so no
    // exception leaves a method that was called from a button click.
    try {
        saved = runScript(Fdatabase, billingCompanyScript(b));
    } catch (const qv::SecretError &) {
        saved = false;
    }
    if (!saved) {
        show_wizard_message(-1, QStringLiteral("No se pudo grabar la informaciòn."), this);
        return false;
    }
    // The main database is written first and the local file second. If the local write fails the
    // step is refused, and the next try runs both scripts again.
    return runLocal(billingLocalScript(b));
}

// This step has no switch of its own, so it writes all four choices each time, unchecked ones
// included.
bool Tfrmwizard::save_catalogues()
{
    const Catalogues c{chkMarcas->isChecked(), chkCategorias->isChecked(), chkGrupo1->isChecked(), chkGrupo2->isChecked()};
    if (!Fdatabase.isOpen() || !runScript(Fdatabase, cataloguesScript(c))) {
        show_wizard_message(-1, QStringLiteral("No se pudo grabar la informaciòn."), this);
        return false;
    }
    return true;
}

void Tfrmwizard::onMailService(int index)
{
    // An empty combo box reports -1, which must not reach the list.
    if (index < 0 || index >= int(mailPresets().size()))
        return;
    const MailPreset &p = mailPresets()[size_t(index)];
    // The fields are filled even when their panel is hidden, because save_mail reads server, port
    // and SSL settings from them for each service.
    edServidor->setText(QString::fromUtf8(p.server));
    spnPort->setValue(p.port);
    cbVerSSL->setCurrentIndex(p.sslVersion);
    cbModeSSL->setCurrentIndex(p.sslMode);
    // Only a manual account needs its server typed; a preset's stays as given.
    pnServer->setVisible(index == int(mailPresets().size()) - 1);
}

bool Tfrmwizard::save_mail()
{
    if (!swEmail->isChecked())
        return true;
    MailAccount m;
    m.email = edMailUser->text();
    m.password = edEmailPwd->text();
    m.server = edServidor->text();
    m.port = spnPort->value();
    m.sslVersion = cbVerSSL->currentIndex();
    m.sslMode = cbModeSSL->currentIndex();
    if (!mailAccountComplete(m))
        return false;
    bool saved = false;
    try {
        // The connection is tested first, so the script is neither built nor run on a closed
        // database.
        saved = Fdatabase.isOpen() && runScript(Fdatabase, mailScript(m));
    } catch (const qv::SecretError &) {
        saved = false;
    }
    if (!saved) {
        show_wizard_message(-1, QStringLiteral("No se pudo grabar la informaciòn."), this);
        return false;
    }
    return true;
}

bool Tfrmwizard::save_printer()
{
    if (!swPrinter->isChecked())
        return true;
    const QString printer = cbPrinters->currentText().trimmed();
    // Spaces alone count as no name. With the switch on, a printer is required; to go on without
    // one the user turns it off.
    if (printer.isEmpty())
        return false;
    return runLocal(printerScript(printer, chPeview->isChecked()));
}

bool Tfrmwizard::download_config()
{
    const QString folder = pick(WizardPick::DownloadFolder);
    // The conditions run in order: a folder, then the local file, then the writing, which takes
    // its settings from dbLocal. The computer's name is cut to 32 characters, so one of 40 loses
    // its last 8.
    const bool ok = !folder.isEmpty() && openLocal()
        && writeConnectionFile(dbLocal, folder, QHostInfo::localHostName().left(32), nullptr);
    if (ok) {
        show_wizard_message(-1, QStringLiteral("Los Archivos generados se deberán aplicar en cada terminal."), this);
        m_downloadMark = 1;
    } else {
        show_wizard_message(-1, QStringLiteral("Ha ocurrido un error procesando el archivo."), this);
        m_downloadMark = 0;
    }
    lbDownloaded->setVisible(m_downloadMark == 1);
    updateButtons();
    return ok;
}

// Accepted comes from the last step of onCancelOk; cancelling or pressing Escape gives false. The
// wizard lives on the stack, so both of its connections are closed and removed by the time the
// caller gets the answer.
bool runSetupWizard()
{
    Tfrmwizard wizard;
    return wizard.exec() == QDialog::Accepted;
}

// True means that the program may go on, either because no set-up was due or because it was
// completed. False means that the user left the wizard unfinished.
bool first_run_wizard()
{
    if (!read_first_run_flag())
        return true;
    return runSetupWizard();
}
