/*
 * Builds the settings dialog of one terminal and the two small editors it opens. The constructor
 * reads the terminal's record into m_station and spreads it over the controls; cmdOkClick gathers
 * the controls back into the same record and writes it through one script. The lists of ticket
 * formats, other printers and devices do not wait for that button: their handlers write to the
 * local database straight away and then reload the list, so Cancel does not undo them. The scale
 * test spans several methods that share m_port, m_read and FrestarChar: prepararPuerto sets up the
 * port, cmdProbarClick sends the request, the readyRead handler collects the answer and
 * cmdLimpiarClick trims it. The global dmData must be ready before the dialog is constructed,
 * since the constructor already reads through it.
 */
#include "core/settings/frm_config_terminal.h"

#include "core/db/EngineError.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/RowGrid.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"
#include "core/modules/dm_data.h"
#include "core/settings/frm_serialsettings.h"
#include "core/settings/frm_ticket_formats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::terminal;
using qv::ui::button;
using qv::ui::named;
using qv::ui::okCancelRow;

namespace {
QTableView *grid(const char *name, QAbstractItemModel *model) { return qv::ui::rowGrid(name, model); }

// Gives -1 when the view has no current row. Callers test for a negative value before they index
// the model with the result.
int currentRow(const QTableView *view)
{
    const QModelIndex current = view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Refills the list without losing what the box shows. The text is taken first because clear()
// empties it and adding items to an empty box selects the first one. As the boxes are editable, a
// name that is not among the installed printers survives too: with "Cocina" shown and only "A" and
// "B" installed, the box still shows "Cocina" afterwards.
void setPrinterBox(QComboBox *box, const QStringList &printers)
{
    const QString current = box->currentText();
    box->clear();
    box->addItems(printers);
    box->setCurrentText(current);
}

// The button that okCancelRow returns is tied to accept(), so exec() gives Accepted only through
// it. The callers copy the editor's controls back on that result alone.
void okCancel(QDialog *dlg, QBoxLayout *layout, const QString &ok, const QString &cancel)
{
    QObject::connect(okCancelRow(dlg, layout, ok, cancel), &QPushButton::clicked, dlg, &QDialog::accept);
}
} // namespace

// A form without data of its own: editOtherPrinter fills the two controls before exec() and reads
// them afterwards. The box is editable, so a stored name that printerNames() does not list can
// still be shown and kept.
Tfrmeditorprint::Tfrmeditorprint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmeditorprint"));
    setWindowTitle(QStringLiteral("Editor de impresoras"));
    auto *l = new QVBoxLayout(this);
    cbPrinter = named(new QComboBox, "cbPrinter");
    cbPrinter->setEditable(true);
    cbPrinter->addItems(qv::printerNames());
    chActivar = named(new QCheckBox(QStringLiteral("Activar ")), "chActivar");
    l->addWidget(cbPrinter);
    l->addWidget(chActivar);
    okCancel(this, l, QStringLiteral("Guardar"), QStringLiteral("Cancelar"));
}

Tfrmlocalcomando::Tfrmlocalcomando(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmlocalcomando"));
    setWindowTitle(QStringLiteral("Editor de comando de solicitud"));
    auto *l = new QVBoxLayout(this);
    chUse = named(new QCheckBox(QStringLiteral("Usar dispositivo")), "chUse");
    edComando = named(new QLineEdit, "edComando");
    // The limit also applies to setText(), so a longer stored command is cut to its first 35
    // characters when the editor opens.
    edComando->setMaxLength(35);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Comando"), edComando);
    // The spin box and its two labels sit in one widget so that cmdEditarComandoClick can hide the
    // whole row for devices other than the scale.
    pnBascula = named(new QWidget, "pnBascula");
    auto *pl = new QHBoxLayout(pnBascula);
    pl->setContentsMargins(0, 0, 0, 0);
    spnChars = named(new QSpinBox, "spnChars");
    // Values outside the range are clamped by setValue(): a stored 40 would appear, and be saved,
    // as 35.
    spnChars->setRange(0, 35);
    pl->addWidget(new QLabel(QStringLiteral("Restar los últimos")));
    pl->addWidget(spnChars);
    pl->addWidget(new QLabel(QStringLiteral("Caracteres")));
    l->addWidget(chUse);
    l->addLayout(form);
    l->addWidget(pnBascula);
    okCancel(this, l, QStringLiteral("&Ok"), QStringLiteral("&Cancelar"));
}

// The command field is focused at each show, after the base class has handled the event, so typing
// starts there and not in the check box above it.
void Tfrmlocalcomando::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edComando->setFocus();
}

// The order here matters: first the widgets, then the connections, last the values of the station.
// The lists of formats, printers and devices stay empty until showEvent loads them.
TfrmConfig::TfrmConfig(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Configuración"));
    resize(760, 560);
    auto *main = new QVBoxLayout(this);
    m_pages = named(new QTabWidget, "cxPageControl1");
    main->addWidget(m_pages);

    // Impresoras
    auto *printers = named(new QWidget, "tsPrinters");
    auto *pl = new QVBoxLayout(printers);
    auto *pf = new QGridLayout;
    m_tickets = named(new QComboBox, "dbcbTickets");
    m_reports = named(new QComboBox, "dbcbReports");
    m_marbs = named(new QComboBox, "dbcbMarbs");
    m_marbs->setToolTip(QStringLiteral("Códigos de barra"));
    m_prevTicket = named(new QCheckBox(QStringLiteral("Vista previa")), "chPreviewTicket");
    m_prevReport = named(new QCheckBox(QStringLiteral("Vista previa")), "chPreviewReport");
    m_prevMarbs = named(new QCheckBox(QStringLiteral("Vista previa")), "chPreviewMarbs");
    int r = 0;
    // Each tuple is one grid row: Tickets lands in row 0, Reportes in row 1 and Marbetes in row 2.
    // The bindings copy pointers, so the members themselves are being configured.
    for (auto [caption, box, preview] : {std::tuple{"Tickets", m_tickets, m_prevTicket},
                                         std::tuple{"Reportes", m_reports, m_prevReport},
                                         std::tuple{"Marbetes", m_marbs, m_prevMarbs}}) {
        // Needed before the constructor's setCurrentText() calls further down: the lists are still
        // empty then, and a box that is not editable would ignore a name it cannot find.
        box->setEditable(true);
        pf->addWidget(new QLabel(QLatin1String(caption)), r, 0);
        pf->addWidget(box, r, 1);
        pf->addWidget(preview, r, 2);
        ++r;
    }
    pl->addLayout(pf);
    m_comandero = named(new QCheckBox(QStringLiteral("Modo comandero")), "chcomandero");
    m_teclado = named(new QCheckBox(QStringLiteral("Teclado en pantalla")), "chTeclado");
    m_notif = named(new QCheckBox(QStringLiteral("Notificar actualización de pendientes")), "chNotificar");
    pl->addWidget(m_comandero);
    pl->addWidget(m_teclado);
    pl->addWidget(m_notif);
    auto *inner = named(new QTabWidget, "pcPrinters");
    auto *formats = new QWidget;
    auto *fl = new QVBoxLayout(formats);
    m_formatRows = new FormatModel(
        {{{QStringLiteral("Fomatos de tickets"), [](const ReportCopy &c) { return QVariant(c.name); }},
          {QStringLiteral("Formato usado"),
           [](const ReportCopy &c) {
               // typePrint is used as an index into the names, so it is checked at both ends
               // first. With three names, 0 to 2 show a name, while -1 or 3 gives a blank cell.
               const QStringList &kinds = formatKindNames();
               return QVariant(c.typePrint >= 0 && c.typePrint < kinds.size() ? kinds[c.typePrint] : QString());
           }}}},
        this);
    m_formats = grid("grdFormatos", m_formatRows);
    fl->addWidget(m_formats);
    auto *fb = new QHBoxLayout;
    auto *download = button("cmdDescargar", QStringLiteral("Descargar plantilla"));
    auto *editTpl = button("cmdEditarPlantilla", QStringLiteral("Editar plantilla"));
    connect(download, &QPushButton::clicked, this, &TfrmConfig::cmdDescargarClick);
    connect(editTpl, &QPushButton::clicked, this, &TfrmConfig::cmdEditarPlantillaClick);
    fb->addWidget(download);
    fb->addWidget(editTpl);
    fb->addStretch();
    fl->addLayout(fb);
    inner->addTab(formats, QStringLiteral("Personalizar ticket por terminal"));
    auto *others = new QWidget;
    auto *ol = new QVBoxLayout(others);
    m_otherRows = new OtherModel(
        {{{QStringLiteral("Impresora"), [](const OtherPrinter &p) { return QVariant(p.name); }},
          {QStringLiteral("Activo"),
           [](const OtherPrinter &p) {
               return QVariant(p.active == 1 ? QStringLiteral("Sí") : QStringLiteral("No"));
           }}}},
        this);
    m_others = grid("grdOtherPrint", m_otherRows);
    ol->addWidget(m_others);
    auto *ob = new QHBoxLayout;
    auto *add = button("cmdAgregar", QStringLiteral("Agregar"));
    auto *edit = button("cmdEditarPrint", QStringLiteral("Editar"));
    auto *del = button("cmdEliminar", QStringLiteral("Eliminar"));
    connect(add, &QPushButton::clicked, this, &TfrmConfig::cmdAgregarClick);
    connect(edit, &QPushButton::clicked, this, &TfrmConfig::cmdEditarPrintClick);
    connect(del, &QPushButton::clicked, this, &TfrmConfig::cmdEliminarClick);
    ob->addWidget(add);
    ob->addWidget(edit);
    ob->addWidget(del);
    ob->addStretch();
    ol->addLayout(ob);
    inner->addTab(others, QStringLiteral("Imprimir ventas en otras impresoras"));
    pl->addWidget(inner);
    m_pages->addTab(printers, QStringLiteral("  Impresoras "));

    // Rutas de trabajo
    m_rutas = named(new QWidget, "cxTabSheet1");
    auto *rf = new QFormLayout(m_rutas);
    // Makes one path row and returns its field. With typing false the field is read-only, so its
    // text changes only through the browse button. The click handler outlives this helper, which
    // is why it captures edit and browse by value; the capture by reference serves only the code
    // that runs during the call.
    auto pathRow = [&](const QString &caption, const char *name, bool typing, auto browse) {
        auto *edit = named(new QLineEdit, name);
        edit->setReadOnly(!typing);
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        // Kept in a named variable so that the characters behind constData() live until button()
        // has returned. For "edKey" the button is called "cmdBrowse_edKey".
        const QByteArray browseName = QByteArray("cmdBrowse_") + name;
        auto *b = button(browseName.constData(), QStringLiteral("..."));
        connect(b, &QPushButton::clicked, this, [this, edit, browse] { browse(this, edit); });
        row->addWidget(b);
        rf->addRow(caption, row);
        return edit;
    };
    // Returns a handler that holds its own copy of the filter, because the parameter is gone by
    // the time the button is clicked.
    auto fileBrowse = [](const QString &filter) {
        return [filter](TfrmConfig *self, QLineEdit *edit) { self->browseFile(edit, filter); };
    };
    m_key = pathRow(QStringLiteral("Ruta del  archivo llave .key"), "edKey", false, fileBrowse(QStringLiteral("*.key (*.key)")));
    m_cer = pathRow(QStringLiteral("Ruta del archivo de certificado .cer"), "edCer", false,
                    fileBrowse(QStringLiteral("*.cer (*.cer)")));
    m_fact = pathRow(QStringLiteral("Ruta donde se guardarán las facturas"), "edFact", true,
                     [](TfrmConfig *self, QLineEdit *edit) {
                         // Cancelling the directory dialog gives an empty string, and the handler
                         // then leaves the field as it was.
                         QString dir = QFileDialog::getExistingDirectory(self, QStringLiteral("Selecciona directorio:"),
                                                                         edit->text());
                         if (dir.isEmpty())
                             return;
                         // A directory picked here ends in a separator, added only if it is not
                         // there yet: where the separator is "/", "/srv/fact" becomes
                         // "/srv/fact/".
                         if (!dir.endsWith(QDir::separator()))
                             dir += QDir::separator();
                         edit->setText(dir);
                     });
    m_server = named(new QCheckBox(QStringLiteral("Esta computadora es servidor")), "chServidor");
    m_respaldo = named(new QCheckBox(QStringLiteral("Activar respaldo")), "chRespaldo");
    rf->addRow(m_server);
    rf->addRow(m_respaldo);
    m_croquis = pathRow(QStringLiteral("Ruta del croquis"), "edCroquis", false,
                        fileBrowse(QStringLiteral("*.jpg (*.jpg);;*.png (*.png);;*.bmp (*.bmp);;*.jpge (*.jpge)")));
    m_grid = named(new QCheckBox(QStringLiteral("Listas en modo cliente-servidor")), "chModoGrid");
    rf->addRow(m_grid);
    m_pages->addTab(m_rutas, QStringLiteral("Rutas de trabajo"));

    // Dispositivos
    auto *devices = named(new QWidget, "tabDispositivos");
    auto *dl = new QVBoxLayout(devices);
    // "Usar" is the one cell edited in place, and it is saved at once.
    m_deviceRows = new DeviceModel(
        {{{QStringLiteral("Usar"), [](const HardwareRow &) { return QVariant(); }, Qt::AlignLeft | Qt::AlignVCenter,
           [](HardwareRow &h, const QVariant &on) {
               h.use = on.toBool() ? 1 : 0;
               return true;
           },
           [](const HardwareRow &h) { return h.use == 1; }},
          {QStringLiteral("Puerto"), [](const HardwareRow &h) { return QVariant(h.port); }},
          {QStringLiteral("Comando"), [](const HardwareRow &h) { return QVariant(h.send); }},
          {QStringLiteral("Dispositivo"), [](const HardwareRow &h) { return QVariant(h.name); }}}},
        this);
    m_devices = grid("grdDevices", m_deviceRows);
    connect(m_deviceRows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &first, const QModelIndex &last) {
                // Changes that begin to the right of the "Usar" column are not saved here. For the
                // others each row in the range is written separately, with its tipo as the key and
                // the value of use that the model now holds.
                if (first.column() > int(DeviceColumn::Usar))
                    return;
                for (int r = first.row(); r <= last.row(); ++r) {
                    const HardwareRow &h = m_deviceRows->row(r);
                    dmData->executeScriptLocal(saveUseScript(h.tipo, h.use));
                }
            });
    dl->addWidget(m_devices);
    auto *db = new QHBoxLayout;
    auto *editPort = button("cmdEditarPuerto", QStringLiteral("Editar puerto"));
    auto *editCmd = button("cmdEditarComando", QStringLiteral("Editar comando"));
    auto *probar = button("cmdProbar", QStringLiteral("Probar"));
    m_limpiar = button("cmdLimpiar", QStringLiteral("Limpiar"));
    connect(editPort, &QPushButton::clicked, this, &TfrmConfig::cmdEditarPuertoClick);
    connect(editCmd, &QPushButton::clicked, this, &TfrmConfig::cmdEditarComandoClick);
    connect(probar, &QPushButton::clicked, this, &TfrmConfig::cmdProbarClick);
    connect(m_limpiar, &QPushButton::clicked, this, &TfrmConfig::cmdLimpiarClick);
    for (QPushButton *b : {editPort, editCmd, probar, m_limpiar})
        db->addWidget(b);
    db->addStretch();
    dl->addLayout(db);
    // Shows the answer of the scale. It is more than a display: the port handlers append to its
    // text and cmdLimpiarClick trims that same text.
    m_read = named(new QLineEdit(QStringLiteral("0")), "edRead");
    m_read->setReadOnly(true);
    dl->addWidget(m_read);
    m_servicio = named(new QCheckBox(QStringLiteral(
                           "Habilitar apertura de pantalla de servicio en módulo de cajero al iniciar seción")),
                       "chServicio");
    dl->addWidget(m_servicio);
    m_pages->addTab(devices, QStringLiteral("Dispositivos"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = button("cmdOk", QStringLiteral("&Ok"));
    auto *cancel = button("cmdCancel", QStringLiteral("&Cancelar"));
    connect(ok, &QPushButton::clicked, this, &TfrmConfig::cmdOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);

    // An answer may come in several pieces, so each piece is appended: "12" followed by ".5" reads
    // "12.5". Latin-1 turns each byte into one character, so a split between pieces cannot damage
    // a character. cmdProbarClick clears the field before a new request.
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        m_read->setText(m_read->text() + QString::fromLatin1(m_port.readAll()));
    });
    // NoError is also reported through this signal and must not close a working port. A failed
    // open() arrives here with the port still closed and is left to cmdProbarClick. Any other
    // error on an open port drops the partial reading and closes the port.
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError || !m_port.isOpen())
            return;
        m_read->clear();
        m_port.close();
    });
    // Connected only after the pages were added, so the change to page 0 caused by the first
    // addTab() does not trigger it. From then on, each return to the printers page asks for the
    // installed printers again.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            fillPrinters();
    });

    try {
        // A failure here counts as "no tables": the "Modo comandero" box is then hidden and
        // unchecked, and the next OK stores modoSoftware as 0.
        m_mesas = dmData->activate_mesas();
    } catch (const std::exception &) {
        m_mesas = false;
    }
    readStation(dmData->dbLocal(), dmData->FID_BD, &m_station);
    // Set after the read, so the record saved by cmdOkClick carries this terminal's id whatever
    // readStation left in the field.
    m_station.id = dmData->FID_BD;
    m_tickets->setCurrentText(m_station.printerTickets);
    m_reports->setCurrentText(m_station.printerReports);
    m_marbs->setCurrentText(m_station.printerMarbs);
    m_prevTicket->setChecked(m_station.previewTicket == 1);
    m_prevReport->setChecked(m_station.previewReport == 1);
    m_prevMarbs->setChecked(m_station.previewMarbs == 1);
    m_teclado->setChecked(m_station.virtualKey == 1);
    m_notif->setChecked(m_station.notifPendientes == 1);
    m_key->setText(m_station.rutaKey);
    m_cer->setText(m_station.rutaCer);
    m_fact->setText(m_station.rutaResponse);
    m_croquis->setText(m_station.imgCroquis);
    m_server->setChecked(m_station.server == 1);
    m_respaldo->setChecked(m_station.respaldar == 1);
    m_grid->setChecked(m_station.modoGrid == 1);
    m_servicio->setChecked(m_station.openWinService == 1);
    // The box is checked only if both conditions hold; a stored modoSoftware of 1 shows as
    // unchecked while m_mesas is false.
    m_comandero->setChecked(m_mesas && m_station.modoSoftware == 1);
    m_comandero->setVisible(m_mesas);
}

// Closes the port while the dialog is still whole. The port's handlers write to m_read, a child
// widget that is destroyed only after this body has ended.
TfrmConfig::~TfrmConfig()
{
    if (m_port.isOpen())
        m_port.close();
}

// Reloads the three lists at each show, not just the first one. The printers have to be filled
// here as well, because currentChanged does not fire when page 0 is already the current page.
void TfrmConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Without the access right the whole paths page is disabled, but its controls keep the loaded
    // values, so cmdOkClick writes those paths and switches back unchanged.
    m_rutas->setEnabled(dmData->VerifyAccess(1 << 16));
    reloadFormats();
    reloadOtherPrinters();
    reloadDevices();
    if (m_pages->currentIndex() == 0)
        fillPrinters();
}

// Asks for the printers once and gives all three boxes the same list; setPrinterBox keeps the text
// of each, including a choice that is not saved yet.
void TfrmConfig::fillPrinters()
{
    const QStringList printers = qv::printerNames();
    for (QComboBox *box : {m_tickets, m_reports, m_marbs})
        setPrinterBox(box, printers);
}

// The dialog starts in the program folder, not in the folder of the current path. Cancelling
// returns an empty name and keeps the old path.
void TfrmConfig::browseFile(QLineEdit *edit, const QString &filter)
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), TdmData::programFolder(), filter);
    if (!file.isEmpty())
        edit->setText(file);
}

// Reloads the formats and selects the one numbered idInternal. A database error leaves the list
// empty instead of stopping the dialog.
void TfrmConfig::reloadFormats(int idInternal)
{
    std::vector<ReportCopy> rows;
    try {
        rows = listReportCopies(dmData->dbLocal());
    } catch (const qv::DbError &) {
    }
    m_formatRows->load(std::move(rows));
    for (int r = 0; r < m_formatRows->rowCount(); ++r) {
        // A null number must be ruled out before toInt(), which turns null into 0 and would make
        // such a row match a search for 0.
        const QVariant &id = m_formatRows->row(r).idInternal;
        if (!id.isNull() && id.toInt() == idInternal)
            m_formats->selectRow(r);
    }
    // Falls back to the first row when no number matched, so that the buttons below the grid have
    // a row to work on whenever the list is not empty.
    if (m_formatRows->rowCount() > 0 && currentRow(m_formats) < 0)
        m_formats->selectRow(0);
}

void TfrmConfig::reloadOtherPrinters()
{
    std::vector<OtherPrinter> rows;
    try {
        rows = listOtherPrinters(dmData->dbLocal());
    } catch (const qv::DbError &) {
    }
    m_otherRows->load(std::move(rows));
    if (m_otherRows->rowCount() > 0)
        m_others->selectRow(0);
}

// A negative tipo means no preference and selects the first row; the editing handlers pass the
// device they changed so that it stays selected. If the list does not contain that tipo,
// selectDevice selects nothing.
void TfrmConfig::reloadDevices(int tipo)
{
    std::vector<HardwareRow> rows;
    try {
        rows = listHardware(dmData->dbLocal());
    } catch (const qv::DbError &) {
    }
    m_deviceRows->load(std::move(rows));
    if (m_deviceRows->rowCount() > 0)
        selectDevice(tipo < 0 ? m_deviceRows->row(0).tipo : tipo);
}

// Translates the current row into its device type, with -1 for no row. The button handlers decide
// by this type, not by the position in the grid.
int TfrmConfig::currentDevice() const
{
    const int r = currentRow(m_devices);
    return r < 0 ? -1 : m_deviceRows->row(r).tipo;
}

void TfrmConfig::selectDevice(int tipo)
{
    for (int r = 0; r < m_deviceRows->rowCount(); ++r)
        if (m_deviceRows->row(r).tipo == tipo)
            m_devices->selectRow(r);
}

// Overwrites only the fields that have a control; the rest of m_station goes back as the
// constructor read it. Scale, drawer, format and extra printer data are not part of this save.
void TfrmConfig::cmdOkClick()
{
    m_station.printerTickets = m_tickets->currentText();
    m_station.printerReports = m_reports->currentText();
    m_station.printerMarbs = m_marbs->currentText();
    m_station.previewTicket = m_prevTicket->isChecked() ? 1 : 0;
    m_station.previewReport = m_prevReport->isChecked() ? 1 : 0;
    m_station.previewMarbs = m_prevMarbs->isChecked() ? 1 : 0;
    m_station.virtualKey = m_teclado->isChecked() ? 1 : 0;
    m_station.notifPendientes = m_notif->isChecked() ? 1 : 0;
    m_station.rutaKey = m_key->text();
    m_station.rutaCer = m_cer->text();
    m_station.rutaResponse = m_fact->text();
    m_station.imgCroquis = m_croquis->text();
    m_station.server = m_server->isChecked() ? 1 : 0;
    m_station.respaldar = m_respaldo->isChecked() ? 1 : 0;
    m_station.modoGrid = m_grid->isChecked() ? 1 : 0;
    m_station.openWinService = m_servicio->isChecked() ? 1 : 0;
    // The && binds tighter than the ?:, so the result is 1 only with m_mesas true and the box
    // checked, and 0 in the other cases.
    m_station.modoSoftware = m_mesas && m_comandero->isChecked() ? 1 : 0;
    // The callers reload the station settings on OK: a failed save must not look saved.
    if (dmData->executeScriptLocal(saveStationScript(m_station)))
        accept();
}

// Replaces the local copy of the selected format with the server's template. The server is read
// first and the local database written second, so an error while reading leaves the local copy
// untouched.
void TfrmConfig::cmdDescargarClick()
{
    const int r = currentRow(m_formats);
    if (r < 0)
        return;
    const QVariant id = m_formatRows->row(r).idInternal;
    const QString name = m_formatRows->row(r).name;
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de descargar el formato ") + name
                                       + QStringLiteral(" del servidor?"),
                                   mtConfirmation, mbYes | mbNo) != mrYes) {
        TSpanishDialog::MessageDlg(QStringLiteral("Operación cancelada."), mtInformation, mbOK);
        return;
    }
    // Without a number there is nothing to ask the server for, so the fetch and the write are both
    // skipped.
    if (!id.isNull()) {
        QByteArray xml;
        try {
            xml = serverTemplate(dmData->dbQXV2(), id.toInt());
        } catch (const qv::DbError &e) {
            TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmConfig::cmdDescargarClick")), mtError,
                                       mbOK);
            return;
        }
        // The left side guards the write: an empty template is never stored over the local one. If
        // the write is attempted and fails, the method ends before the closing message and the
        // reload.
        if (!xml.isEmpty() && !dmData->executeScriptLocal(saveTemplateScript(id.toInt(), xml)))
            return;
    }
    TSpanishDialog::MessageDlg(QStringLiteral("Formato actualizado."), mtInformation, mbOK);
    // A null number becomes -1, which asks reloadFormats for no particular format.
    reloadFormats(id.isNull() ? -1 : id.toInt());
}

void TfrmConfig::cmdEditarPlantillaClick()
{
    const int r = currentRow(m_formats);
    if (r < 0)
        return;
    const QVariant id = m_formatRows->row(r).idInternal;
    if (id.isNull())
        return; // a copy without a number cannot be chosen by number
    TfrmEditorReports editor(this);
    editor.FIDInternal = id.toInt();
    // The number is read back from the editor, not from the local id, so the selection follows
    // whatever FIDInternal holds when the editor closes.
    if (editor.exec() == QDialog::Accepted)
        reloadFormats(editor.FIDInternal);
}

// Serves both adding and editing. Nothing is written unless the editor is accepted.
void TfrmConfig::editOtherPrinter(const OtherPrinter &row)
{
    Tfrmeditorprint editor(this);
    editor.cbPrinter->setCurrentText(row.name);
    editor.chActivar->setChecked(row.active == 1);
    if (editor.exec() != QDialog::Accepted)
        return;
    // Starts from a full copy so that the fields the editor does not show, such as the id, reach
    // the script unchanged. Do not read row after reloadOtherPrinters, which replaces the model's
    // rows that it may refer to.
    OtherPrinter p = row;
    p.name = editor.cbPrinter->currentText();
    p.active = editor.chActivar->isChecked() ? 1 : 0;
    dmData->executeScriptLocal(saveOtherPrinterScript(p));
    reloadOtherPrinters();
}

void TfrmConfig::cmdAgregarClick()
{
    // A default-constructed row stands in for the stored one, so the editor opens with the
    // defaults of OtherPrinter.
    editOtherPrinter({});
}

void TfrmConfig::cmdEditarPrintClick()
{
    const int r = currentRow(m_others);
    if (r < 0)
        return;
    editOtherPrinter(m_otherRows->row(r));
}

void TfrmConfig::cmdEliminarClick()
{
    const int r = currentRow(m_others);
    if (r < 0)
        return;
    dmData->executeScriptLocal(deleteOtherPrinterScript(m_otherRows->row(r).id));
    reloadOtherPrinters();
}

// Only the scale has port settings to edit here; another device, or no selected row (-1), gets the
// "No aplica" message.
void TfrmConfig::cmdEditarPuertoClick()
{
    const int tipo = currentDevice();
    if (tipo != Scale) {
        TSpanishDialog::MessageDlg(QStringLiteral("No aplica"), mtInformation, mbOK);
        return;
    }
    HardwareRow row;
    try {
        // A failed read does not end the method: the dialog then opens with what row holds, and
        // accepting it stores a new setting.
        readHardware(dmData->dbLocal(), Scale, &row);
    } catch (const qv::DbError &) {
    }
    TfrmSerialSettings dialog(this);
    dialog.setSettings(row.line());
    if (dialog.exec() != QDialog::Accepted)
        return;
    dmData->executeScriptLocal(savePortScript(Scale, dialog.settings()));
    reloadDevices(Scale);
}

void TfrmConfig::cmdEditarComandoClick()
{
    const int tipo = currentDevice();
    if (tipo < 0)
        return;
    HardwareRow row;
    try {
        // Unlike the port editor, this one gives up silently when the record is absent or cannot
        // be read. The values come fresh from the database and not from the grid row.
        if (!readHardware(dmData->dbLocal(), tipo, &row))
            return;
    } catch (const qv::DbError &) {
        return;
    }
    Tfrmlocalcomando editor(this);
    editor.edComando->setText(row.send);
    editor.chUse->setChecked(row.use == 1);
    editor.spnChars->setValue(row.restar);
    // Hiding the row does not clear the spin box: for other devices the value set above is still
    // passed to the script, so their stored count goes along with the save.
    editor.pnBascula->setVisible(tipo == Scale);
    if (editor.exec() != QDialog::Accepted)
        return;
    dmData->executeScriptLocal(saveCommandScript(tipo, editor.edComando->text(), editor.chUse->isChecked() ? 1 : 0,
                                                 editor.spnChars->value()));
    reloadDevices(tipo);
}

// Prepares the port for one test and returns the text to send; an empty result tells
// cmdProbarClick not to open it. The port is configured here but left closed. Closing it first
// matters for a repeated test, since open() fails on a port that is already open.
QString TfrmConfig::prepararPuerto(int tipo)
{
    // Reset before anything can fail, and set again only once the line settings have been applied,
    // so a failed preparation does not leave the count of an earlier test behind.
    FrestarChar = 0;
    if (m_port.isOpen())
        m_port.close();
    try {
        const DeviceRequest d = prepareDevice(dmData->dbLocal(), tipo);
        if (d.request.isEmpty())
            return {};
        qv::serial::applyLineSettings(m_port, d.line);
        FrestarChar = d.restar;
        return d.request;
    } catch (const std::exception &) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo conectar a la balanza."), mtError, mbOK);
        if (m_port.isOpen())
            m_port.close();
        return {};
    }
}

// Tests the selected device. For the scale the method returns right after queuing the request, and
// the answer reaches m_read later through readyRead. Types other than the scale and the cash
// drawer do nothing.
void TfrmConfig::cmdProbarClick()
{
    const int tipo = currentDevice();
    if (tipo == Scale) {
        m_read->clear();
        const QString request = prepararPuerto(Scale);
        if (!request.isEmpty()) {
            // The || makes the write depend on a successful open(). A negative result from write()
            // means the request was not accepted, and the port is closed again. One Latin-1 byte
            // goes out per character, mirroring how the answer is read.
            if (!m_port.open(QIODevice::ReadWrite) || m_port.write(request.toLatin1()) < 0)
                m_port.close();
        }
        m_limpiar->setEnabled(true);
    } else if (tipo == CashDrawer) {
        // The drawer is opened through the ticket printer, using the name in the box at this
        // moment, even if it has not been saved with OK.
        if (m_tickets->currentText().trimmed().isEmpty()) {
            TSpanishDialog::MessageDlg(QStringLiteral("No se ha seleccionado la impresora para notas de venta."),
                                       mtError, mbOK);
            return;
        }
        try {
            dmData->AbrirCajon(m_tickets->currentText());
        } catch (const std::exception &e) {
            // A missing queue or a code that is no byte: said here, the window stays.
            TSpanishDialog::MessageDlg(
                qv::shownText(QString::fromUtf8(e.what()), QStringLiteral("TfrmConfig::cmdProbarClick")), mtError,
                mbOK);
        }
    }
}

void TfrmConfig::cmdLimpiarClick()
{
    if (m_read->text().trimmed().isEmpty())
        return;
    m_read->setText(trimReading(m_read->text(), FrestarChar));
    // One trim per reading: a second click would apply FrestarChar again to text already
    // shortened. The next scale test enables the button again.
    m_limpiar->setEnabled(false);
}
