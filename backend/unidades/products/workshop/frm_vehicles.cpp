/*
 * Covers a vehicle's data, its exit from the workshop and its history. The vehicle editor fills
 * its lists when shown, loads the record when Tag is 1, and on OK checks the data before a save
 * that notices changes made meanwhile. The history window reads entry sheets and applied documents
 * for one vehicle, optionally within a date range, and opens the exit window for the focused
 * sheet. FID must be set before each window is used, but its meaning differs: it is a vehicle id
 * in the editor and the history, and a sheet folio in the exit window.
 */
#include "products/workshop/frm_vehicles.h"

#include "core/db/EngineError.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "products/catalogues/frm_catalogue_editor.h"
#include "products/catalogues/frm_catman.h"
#include "products/catalogues/frm_get_element.h"
#include "products/editor/ui/EditorWidgets.h"
#include "products/seams/ProductsSeams.h"
#include "products/ui/GridLayouts.h"
#include "products/ui/ProductWidgets.h"
#include "core/print/GridPrintout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

using qv::ui::named;
namespace pq = qv::products;
namespace pui = qv::products::ui;

namespace {

// These two lists are ordered by id because lastId takes the final row as the newest. Ordering
// them by name would make the add buttons select the wrong entry.
const char *VehicleBrandsSql = "select id, name from cat_brands order by id";
const char *ColorsSql = "select id, desc_ from cat_color order by id";

// An invalid date becomes an empty cell, which is how a sheet without an exit date appears in the
// history grid.
QString shortDate(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Uses the 24-hour clock with leading zeros, so five past nine and seven seconds reads 09:05:07.
// An invalid time gives an empty text.
QString shortTime(const QTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString money(qv::Currency c)
{
    return QStringLiteral("$") + c.toString(2);
}

// Reads through every row and keeps the id of the last, so the query has to be sorted by ascending
// id. Ids 1, 4 and 9 give 9. An empty table, or a query that fails at once, gives -1, the value
// used elsewhere for no selection.
int lastId(const char *sql)
{
    int id = -1;
    pui::guarded([&] {
        QSqlQuery q = qv::run(dmData->dbQXV2(), QLatin1String(sql));
        while (q.next())
            id = q.value(0).toInt();
    });
    return id;
}

} // namespace

// ---- TfrmVehicleEditor ---------------------------------------------------------------------

TfrmVehicleEditor::TfrmVehicleEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVehicleEditor"));
    setWindowTitle(QStringLiteral("Editor de vehículos"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    tbClients = qv::ui::button("tbClients", QStringLiteral("Seleccionar cliente"));
    // Tested once, at construction: a picker installed later does not enable the button of a
    // dialog that already exists.
    tbClients->setEnabled(bool(pq::productsSeams().pickClient));
    auto *catalogues = qv::ui::button("cmdOpenCatMan", QStringLiteral("Catálogos"));
    top->addWidget(tbClients);
    top->addStretch();
    top->addWidget(catalogues);
    layout->addLayout(top);
    lbCliente = named(new QLabel, "lbCliente");
    layout->addWidget(lbCliente);

    auto *form = new QGridLayout;
    lucbMarca = named(new QComboBox, "lucbMarca");
    lucbModelo = named(new QComboBox, "lucbModelo");
    lucbColor = named(new QComboBox, "lucbColor");
    cmdAddMarca = qv::ui::button("cmdAddMarca", QStringLiteral("+"));
    cmdModelo = qv::ui::button("cmdModelo", QStringLiteral("+"));
    cmdColor = qv::ui::button("cmdColor", QStringLiteral("+"));
    edYear = pui::textBox("edYear", 25, true);
    edPlaca = pui::textBox("edPlaca", 50, true);
    edKilometraje = pui::textBox("edKilometraje", 250, true);
    edSerie = pui::textBox("edSerie", 40, true);
    int row = 0;
    // Lays out one line of the form: caption, box and an optional button in the third column. The
    // row counter is captured by reference and moves on with each call, so the order of the calls
    // below is the order on screen.
    const auto add = [&](const QString &caption, QWidget *box, QWidget *extra = nullptr) {
        form->addWidget(new QLabel(caption), row, 0);
        form->addWidget(box, row, 1);
        if (extra)
            form->addWidget(extra, row, 2);
        ++row;
    };
    add(QStringLiteral("Marca"), lucbMarca, cmdAddMarca);
    add(QStringLiteral("Modelo"), lucbModelo, cmdModelo);
    add(QStringLiteral("Color"), lucbColor, cmdColor);
    add(QStringLiteral("Año"), edYear);
    add(QStringLiteral("Placa"), edPlaca);
    add(QStringLiteral("Kilometraje Inicial"), edKilometraje);
    add(QStringLiteral("Serie"), edSerie);
    layout->addLayout(form);
    QPushButton *ok = qv::ui::okCancelRow(this, layout);

    connect(ok, &QPushButton::clicked, this, &TfrmVehicleEditor::cmdOkClick);
    // Fires on a user's choice only. Code that selects a brand has to call loadModels itself, as
    // showEvent and addBrand do.
    connect(lucbMarca, &QComboBox::activated, this, [this] { loadModels(-1); });
    connect(cmdAddMarca, &QPushButton::clicked, this, &TfrmVehicleEditor::addBrand);
    connect(cmdModelo, &QPushButton::clicked, this, &TfrmVehicleEditor::addModel);
    connect(cmdColor, &QPushButton::clicked, this, &TfrmVehicleEditor::addColor);
    connect(catalogues, &QPushButton::clicked, this, [this] {
        TfrmCatMan dlg(this);
        dlg.exec();
        // The catalogue window may have added or renamed entries, so brands and colours are read
        // again whatever way it was closed.
        reloadCatalogues();
    });
    connect(tbClients, &QPushButton::clicked, this, [this] {
        int id = 0;
        const auto &pick = pq::productsSeams().pickClient;
        // Cancelling passes 0, which replaces the client shown so far.
        showClient(pick && pick(this, id) ? id : 0);
    });
    resize(520, 360);
}

void TfrmVehicleEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // An event from the window system, such as restoring a minimised window, must not reload the
    // record over unsaved typing.
    if (event->spontaneous())
        return;
    // The lists must be filled before the record is loaded, because findData below can only select
    // entries that are already there.
    reloadCatalogues();
    if (Tag != 1)
        return;
    // Declared outside the guarded block because the client is shown after it.
    pq::VehicleData v;
    pui::guarded([&] {
        if (!pq::loadVehicle(dmData->dbQXV2(), FID, v))
            return;
        // Remembers the stored state that the boxes are about to show. cmdOkClick hands it to the
        // save as the basis for spotting a change by someone else.
        m_loaded = pq::vehicleAsLoaded(dmData->dbQXV2(), FID);
        // The brand comes before the models, since loadModels reads its id from this box. A brand
        // id that is not in the list gives index -1, which clears the selection.
        lucbMarca->setCurrentIndex(lucbMarca->findData(v.marca));
        loadModels(v.modelo);
        lucbColor->setCurrentIndex(lucbColor->findData(v.color));
        edYear->setText(v.year);
        edPlaca->setText(v.placa);
        edKilometraje->setText(v.kilometraje);
        edSerie->setText(v.serie);
    });
    showClient(v.cliente);
}

void TfrmVehicleEditor::reloadCatalogues()
{
    // Both selections are read before the boxes are refilled, then passed back so that the user's
    // choices survive. The model list is left alone here.
    const int brand = pui::lookupId(lucbMarca), color = pui::lookupId(lucbColor);
    pui::fillLookup(lucbMarca, dmData->dbQXV2(), QLatin1String(VehicleBrandsSql), {}, brand);
    pui::fillLookup(lucbColor, dmData->dbQXV2(), QLatin1String(ColorsSql), {}, color);
}

// Lists the models of the brand selected at the time of the call. The select argument is the model
// id to restore, or -1 for none.
void TfrmVehicleEditor::loadModels(int select)
{
    pui::fillLookup(lucbModelo, dmData->dbQXV2(), QStringLiteral("select id, name from cat_modelo where id_marca = ?"),
                    {pui::lookupId(lucbMarca)}, select);
}

void TfrmVehicleEditor::showClient(int id)
{
    // Cleared first, so that a failed lookup leaves no client instead of the previous one. FCID is
    // what cmdOkClick saves, while the label is for display.
    FCID = 0;
    lbCliente->clear();
    pui::guarded([&] {
        const pq::ShownClient c = pq::shownClient(dmData->dbQXV2(), id);
        FCID = c.id;
        lbCliente->setText(c.name);
    });
}

void TfrmVehicleEditor::addBrand()
{
    TfrmGetElement dlg(this);
    // The dialog is reused for a single name, which comes back in FElement.
    dlg.SetElement(QString());
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The name is bound as a parameter, so quotes in it need no escaping. When the insert is
    // refused, the list and the selection stay as they were.
    if (!dmData->executeScript({{QStringLiteral("insert into cat_brands (name) values (?)"), {dlg.FElement}}})) {
        pui::showRefusal(dmData->lastScriptError());
        return;
    }
    // Sorted by id, the new brand is the last row, and lastId supplies it as the selection.
    pui::fillLookup(lucbMarca, dmData->dbQXV2(), QLatin1String(VehicleBrandsSql), {}, lastId(VehicleBrandsSql));
    // Selecting by code does not emit activated, so the model list would otherwise still show the
    // former brand's models.
    loadModels(-1);
}

void TfrmVehicleEditor::addModel()
{
    // The unique_ptr deletes the editor at the end of this method. Without it the editor would
    // live on as a child of this dialog, and each press would leave one more behind.
    std::unique_ptr<TfrmCatalogueEditor> dlg(createCatalogueEditor(pq::EditorKind::Modelo, this));
    dlg->Tag = 0;
    // Keeps the model that was already selected. A new one is added to the list if it belongs to
    // the current brand, but the user has to pick it.
    if (dlg->exec() == QDialog::Accepted)
        loadModels(pui::lookupId(lucbModelo));
}

void TfrmVehicleEditor::addColor()
{
    std::unique_ptr<TfrmCatalogueEditor> dlg(createCatalogueEditor(pq::EditorKind::Color, this));
    dlg->Tag = 0;
    // Unlike a new model, a new colour is selected at once, through the same last-row rule as the
    // brands.
    if (dlg->exec() == QDialog::Accepted)
        pui::fillLookup(lucbColor, dmData->dbQXV2(), QLatin1String(ColorsSql), {}, lastId(ColorsSql));
}

void TfrmVehicleEditor::cmdOkClick()
{
    // The values follow the member order of VehicleData: client, brand, model, colour, year,
    // plate, mileage, serial. Several neighbours share a type, so a swapped pair would still
    // compile.
    const pq::VehicleData v{FCID,           pui::lookupId(lucbMarca), pui::lookupId(lucbModelo), pui::lookupId(lucbColor),
                            edYear->text(), edPlaca->text(),          edKilometraje->text(),     edSerie->text()};
    pq::VehicleRefusal refusal;
    // A check that could not run stops the save just as a refusal does. Tag and FID go along so
    // that the check knows which record is being edited and in which mode.
    if (!pui::guarded([&] { refusal = pq::checkVehicle(dmData->dbQXV2(), Tag, FID, v); }))
        return;
    if (!refusal.ok()) {
        pui::say(refusal.message, refusal.information ? mtInformation : mtError);
        (refusal.field == pq::VehicleField::Placa ? edPlaca : edSerie)->setFocus();
        return;
    }
    // Only a change has a loaded state to compare. A new vehicle passes an empty check.
    const qv::CheckedSave saved = qv::executeChecked(*dmData, Tag == 1 ? m_loaded : qv::ReadCheck(),
                                                     {pq::vehicleSaveSql(Tag, FID, v)});
    // Both failures return without closing, so what was typed remains available. A concurrent
    // change is told apart from a refused statement because it needs a different message.
    if (saved.changedMeanwhile()) {
        pui::say(qv::ChangedMeanwhileMessage, mtWarning);
        return;
    }
    if (!saved.saved()) {
        pui::showRefusal(qv::engineMessage(saved.error, QStringLiteral("vehiculos")));
        return;
    }
    accept();
}

// ---- Tfrmoutvehiculo -----------------------------------------------------------------------

Tfrmoutvehiculo::Tfrmoutvehiculo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmoutvehiculo"));
    setWindowTitle(QStringLiteral("Salida del taller"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Date and time start at the moment the window is built, and the user may correct either
    // before pressing OK.
    dtFecha = named(new QDateEdit(QDate::currentDate()), "dtFecha");
    dtFecha->setCalendarPopup(true);
    tmHora = named(new QTimeEdit(QTime::currentTime()), "tmHora");
    tmHora->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    memNotas = named(new QPlainTextEdit, "memNotas");
    form->addRow(QStringLiteral("Fecha"), dtFecha);
    form->addRow(QStringLiteral("Hora"), tmHora);
    form->addRow(QStringLiteral("Comentarios"), memNotas);
    layout->addLayout(form);
    QPushButton *ok = qv::ui::okCancelRow(this, layout);
    connect(ok, &QPushButton::clicked, this, &Tfrmoutvehiculo::cmdOkClick);
    resize(420, 300);
}

void Tfrmoutvehiculo::cmdOkClick()
{
    // An empty text means that the exit is allowed; anything else is the reason to show. The
    // cursor goes to the notes even though the date is checked in the same call.
    const QString refusal = pq::checkExit(dtFecha->date(), memNotas->toPlainText());
    if (!refusal.isEmpty()) {
        pui::say(refusal, mtInformation);
        memNotas->setFocus();
        return;
    }
    // Rebuilding the time from hour, minute and second drops any milliseconds that came from the
    // clock: 14:05:09.730 is stored as 14:05:09.
    const QTime time = tmHora->time();
    if (!dmData->executeScript({pq::exitSql(FID, dtFecha->date(), QTime(time.hour(), time.minute(), time.second()),
                                            memNotas->toPlainText())})) {
        pui::showRefusal(dmData->lastScriptError());
        return;
    }
    // Printed after the script has succeeded, so the sheet is not issued for an exit that was
    // refused. FID is the folio of the entry sheet.
    dmDatalocal->printFicha_tecnica(FID);
    accept();
}

// ---- Tfrmhistvehiculos ---------------------------------------------------------------------

Tfrmhistvehiculos::Tfrmhistvehiculos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmhistvehiculos"));
    setWindowTitle(QStringLiteral("Historial de vehiculos"));
    auto *layout = new QVBoxLayout(this);
    lbVehiculo = named(new QLabel, "lbVehiculo");
    lbCliente = named(new QLabel, "lbCliente");
    layout->addWidget(lbVehiculo);
    layout->addWidget(lbCliente);
    auto *bar = new QHBoxLayout;
    chRango = named(new QCheckBox(QStringLiteral("Por rango de fecha del")), "chRango");
    dtInicio = named(new QDateEdit, "dtInicio");
    dtFin = named(new QDateEdit, "dtFin");
    // The dates start disabled and follow the check box through the toggled connections below,
    // which matches load: it ignores them while the box is unchecked.
    for (QDateEdit *d : {dtInicio, dtFin}) {
        d->setCalendarPopup(true);
        d->setEnabled(false);
    }
    auto *filter = qv::ui::button("cmdFiltro", QStringLiteral("&Filtro"));
    auto *print = qv::ui::button("cmdImprimir", QStringLiteral("&Imprimir"));
    bar->addWidget(chRango);
    bar->addWidget(dtInicio);
    bar->addWidget(new QLabel(QStringLiteral("al")));
    bar->addWidget(dtFin);
    bar->addWidget(filter);
    bar->addStretch();
    bar->addWidget(print);
    layout->addLayout(bar);

    using S = qv::products::SheetRow;
    using L = qv::products::HistoryLine;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    m_sheets = new SheetModel(
        {{{QStringLiteral("Folio"), [](const S &r) { return r.folio; }, right},
          {QStringLiteral("Estatus"), [](const S &r) { return r.estatusText; }},
          {QStringLiteral("Fecha"), [](const S &r) { return shortDate(r.date); }},
          {QStringLiteral("Hora"), [](const S &r) { return shortTime(r.time); }},
          {QStringLiteral("Placa"), [](const S &r) { return r.placa; }},
          {QStringLiteral("Gasolina"), [](const S &r) { return r.gasolina; }},
          {QStringLiteral("Kilometraje"), [](const S &r) { return r.km; }},
          {QStringLiteral("Fecha salida"), [](const S &r) { return shortDate(r.dateOut); }},
          {QStringLiteral("Hora salida"), [](const S &r) { return shortTime(r.timeOut); }},
          {QStringLiteral("Cliente"), [](const S &r) { return r.cliente; }},
          {QStringLiteral("Capturó"), [](const S &r) { return r.capturo; }}}},
        this);
    // Quantities use the default locale with two decimals, so 1.5 appears as 1.50 or 1,50
    // depending on the system. Amounts go through money and carry a dollar sign.
    m_lines = new LineModel(
        {{{QStringLiteral("Folio"), [](const L &l) { return l.folio; }},
          {QStringLiteral("Fecha"), [](const L &l) { return shortDate(l.date); }},
          {QStringLiteral("Hora"), [](const L &l) { return shortTime(l.time); }},
          {QStringLiteral("Documento"), [](const L &l) { return l.tipo; }},
          {QStringLiteral("Estatus"), [](const L &l) { return l.estatus; }},
          {QStringLiteral("Código"), [](const L &l) { return l.code; }},
          {QStringLiteral("Código proveedor"), [](const L &l) { return l.codeEx; }},
          {QStringLiteral("Código de barras"), [](const L &l) { return l.barcode; }},
          {QStringLiteral("Cantidad"), [](const L &l) { return QLocale().toString(l.qty, 'f', 2); }, right},
          {QStringLiteral("Descripción"), [](const L &l) { return l.desc; }},
          {QStringLiteral("Precio"), [](const L &l) { return money(l.price); }, right},
          {QStringLiteral("Impuesto"), [](const L &l) { return money(l.tax); }, right},
          {QStringLiteral("Total"), [](const L &l) { return money(l.total); }, right},
          {QStringLiteral("Descuento"), [](const L &l) { return money(l.descuento); }, right},
          {QStringLiteral("Usuario"), [](const L &l) { return l.usuario; }},
          {QStringLiteral("Proveedor"), [](const L &l) { return l.proveedor; }},
          {QStringLiteral("Cliente"), [](const L &l) { return l.cliente; }},
          {QStringLiteral("Clase"), [](const L &l) { return l.clase; }}}},
        this);

    pcHistorial = named(new QTabWidget, "pcHistorial");
    auto *sheetsPage = new QWidget;
    auto *sheetsLayout = new QVBoxLayout(sheetsPage);
    auto *sheetButtons = new QHBoxLayout;
    auto *entry = qv::ui::button("cmdImprimirEntrada", QStringLiteral("&Imprimir documento de entrada"));
    auto *sheet = qv::ui::button("cmdFicha", QStringLiteral("&Imprimir ficha técnica"));
    auto *exit = qv::ui::button("cmdSalida", QStringLiteral("&Marcar como salida "));
    sheetButtons->addWidget(entry);
    sheetButtons->addWidget(sheet);
    sheetButtons->addWidget(exit);
    sheetButtons->addStretch();
    sheetsLayout->addLayout(sheetButtons);
    tvSheets = pui::rowGrid("tvSheets", m_sheets);
    sheetsLayout->addWidget(tvSheets);
    pcHistorial->addTab(sheetsPage, QStringLiteral("Documentos de entrada al taller"));
    tvLines = pui::rowGrid("tvLines", m_lines);
    pcHistorial->addTab(tvLines, QStringLiteral("Dcocumentos aplicados"));
    layout->addWidget(pcHistorial, 1);
    auto *close = new QHBoxLayout;
    close->addStretch();
    auto *closeButton = qv::ui::button("cmdCerrar", QStringLiteral("&Cerrar"));
    close->addWidget(closeButton);
    layout->addLayout(close);

    connect(chRango, &QCheckBox::toggled, dtInicio, &QWidget::setEnabled);
    connect(chRango, &QCheckBox::toggled, dtFin, &QWidget::setEnabled);
    connect(filter, &QPushButton::clicked, this, &Tfrmhistvehiculos::cmdFiltroClick);
    connect(print, &QPushButton::clicked, this, &Tfrmhistvehiculos::cmdImprimirClick);
    connect(entry, &QPushButton::clicked, this, &Tfrmhistvehiculos::cmdImprimirEntradaClick);
    connect(sheet, &QPushButton::clicked, this, &Tfrmhistvehiculos::cmdFichaClick);
    connect(exit, &QPushButton::clicked, this, &Tfrmhistvehiculos::cmdSalidaClick);
    // Closing through reject still passes through done, so the column layout is stored on this
    // path too.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 640);
}

void Tfrmhistvehiculos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    const QDate today = QDate::currentDate();
    // The range is prepared but not applied, because the box is unchecked next and the first load
    // shows the whole history. addMonths falls back to the last valid day: one month before 31
    // March is the end of February.
    dtInicio->setDate(today.addMonths(-1));
    dtFin->setDate(today);
    chRango->setChecked(false);
    pui::guarded([&] {
        const pq::VehicleHeader h = pq::vehicleHeader(dmData->dbQXV2(), FID);
        // The values go in through a single arg call, which fills all the places in one pass. With
        // chained calls, a percent sign and digit inside a plate or serial could be taken for a
        // later placeholder.
        lbVehiculo->setText(QStringLiteral("Placa: %1   Serie: %2   Año: %3   %4 %5   Color: %6")
                                .arg(h.placa, h.serie, h.year, h.marca, h.modelo, h.color));
        lbCliente->setText(QStringLiteral("Cliente: ") + h.cliente);
    });
    // Only the documents grid keeps its layout between uses. The key has to agree with the one in
    // done.
    pui::restoreGrid(tvLines, QStringLiteral("hvehiculos.view"));
    load();
}

void Tfrmhistvehiculos::done(int result)
{
    // Stored before the base call closes the window, whichever button ended it.
    pui::storeGrid(tvLines, QStringLiteral("hvehiculos.view"));
    QDialog::done(result);
}

void Tfrmhistvehiculos::load()
{
    // An empty range means no date limit. Both grids receive the same one, so the two tabs cover
    // the same period.
    std::optional<pq::DateRange> range;
    if (chRango->isChecked())
        range = pq::DateRange{dtInicio->date(), dtFin->date()};
    pui::guarded([&] {
        m_sheets->load(pq::vehicleSheets(dmData->dbQXV2(), FID, range));
        m_lines->load(pq::vehicleLines(dmData->dbQXV2(), FID, range));
    });
    // Selecting the first sheet gives the print and exit buttons a row to work on right after
    // loading.
    if (m_sheets->rowCount() > 0)
        tvSheets->selectRow(0);
}

void Tfrmhistvehiculos::cmdFiltroClick()
{
    if (!dtInicio->date().isValid() && !dtFin->date().isValid()) {
        pui::say(QStringLiteral("No se ha seleccionado las fechas de corte."));
        return;
    }
    load();
}

void Tfrmhistvehiculos::cmdImprimirClick()
{
    QString error;
    // Prints the documents grid, whichever tab is open. A false result without a text is passed
    // over in silence; only a real message is shown.
    if (!qv::previewGrid(QStringLiteral("Historial vehículos"), *m_lines, &error) && !error.isEmpty())
        pui::say(error);
}

// The pointer leads into the model's own rows, so use it before the next load replaces them. Null
// means that the user has already been told that no sheet is available.
const pq::SheetRow *Tfrmhistvehiculos::focusedSheet()
{
    const int row = tvSheets->currentIndex().row();
    if (m_sheets->rowCount() == 0 || row < 0) {
        pui::say(QStringLiteral("No se encontró datos en el listado de documentos de entrada."));
        return nullptr;
    }
    return &m_sheets->row(row);
}

void Tfrmhistvehiculos::cmdImprimirEntradaClick()
{
    if (const pq::SheetRow *s = focusedSheet())
        dmDatalocal->printHoja_de_endrada(s->folio);
}

void Tfrmhistvehiculos::cmdFichaClick()
{
    if (const pq::SheetRow *s = focusedSheet())
        dmDatalocal->printFicha_tecnica(s->folio);
}

void Tfrmhistvehiculos::cmdSalidaClick()
{
    const pq::SheetRow *s = focusedSheet();
    if (!s)
        return;
    // Status 1 marks a sheet that already has its exit, so it cannot be given a second one.
    if (s->estatus == 1) {
        pui::say(QStringLiteral("El registro ya fue finalizado previamente."));
        return;
    }
    Tfrmoutvehiculo exitWindow(this);
    // The exit window works on the sheet's folio, not on this window's vehicle id. The folio is
    // copied here, before load can replace the row that s points to.
    exitWindow.FID = s->folio;
    // After a recorded exit both grids are read again, so the sheet's status and exit time come
    // from the database.
    if (exitWindow.exec() == QDialog::Accepted)
        load();
}
