/*
 * Shows and saves the general settings, and lists the companies and price definitions for editing.
 * m_controls runs parallel to generalSwitches(), so one index fits the switch list, the controls
 * and a GeneralValues alike. The constructor builds the pages and then reads the settings into
 * m_loaded, with m_read as the check that they are still unchanged at save time; cmdGuardarClick
 * writes the controls back only if that read worked. Company and price edits do not wait for the
 * save button: they are written at once and their grids reloaded.
 */
#include "core/settings/frm_config_general.h"

#include "core/db/EngineError.h"
#include "core/settings/CompanyRecord.h"
#include "core/settings/DatabaseAccess.h"
#include "core/db/DbValues.h"
#include "core/seams/CoreSeams.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/modules/dm_data.h"
#include "core/settings/frm_company.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::config;

namespace {
// General gets an empty caption, and buildSwitches makes no box for that group. The switch has no
// default branch, so a compiler that warns about unhandled enumerators can point out a new group;
// the last return covers a value outside the enum.
QString groupCaption(SwitchGroup g)
{
    switch (g) {
    case SwitchGroup::Producto: return QStringLiteral("Configuración de producto");
    case SwitchGroup::Facturacion: return QStringLiteral("Opciones de facturación");
    case SwitchGroup::Cliente: return QStringLiteral("Opciones de cliente");
    case SwitchGroup::EntradaSalida: return QStringLiteral("Opciones de entrada y salida");
    case SwitchGroup::Modulos: return QStringLiteral("Módulos");
    case SwitchGroup::PuntoVenta: return QStringLiteral("Configuración punto de venta");
    case SwitchGroup::Restaurante: return QStringLiteral("Configuración restaurante");
    case SwitchGroup::General: return QString();
    case SwitchGroup::PanelImagenes: return QStringLiteral("Panel de imagenes");
    }
    return {};
}

// Single-row selection matters to currentId, which turns the current row of the view into one id.
// Cells are read-only because changes go through the separate editors.
QTableView *makeGrid(QWidget *parent, const QString &name)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->hide();
    return view;
}

// A QPushButton inside a QDialog is auto-default unless told otherwise, so Enter in a text or
// number box could press one of these buttons.
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
} // namespace

TfrmConfigG::TfrmConfigG(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfigG"));
    setWindowTitle(QStringLiteral("Configuraciones generales"));
    resize(1000, 700); // fits a 1024 x 768 till screen

    auto *main = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("cxPageControl1"));
    main->addWidget(m_pages);

    // Empresa
    auto *empresa = new QWidget;
    empresa->setObjectName(QStringLiteral("tsEmpresa"));
    auto *el = new QVBoxLayout(empresa);
    m_companies = makeGrid(empresa, QStringLiteral("grdCompanies"));
    m_companyModel = new CompanyModel(
        {{{QStringLiteral("Nombre"), [](const qv::config::CompanyListRow &c) { return QVariant(c.nombre); }},
          {QStringLiteral("R.F.C."), [](const qv::config::CompanyListRow &c) { return QVariant(c.rfc); }}}},
        this);
    m_companies->setModel(m_companyModel);
    el->addWidget(m_companies);
    auto *editCompany = makeButton(empresa, QStringLiteral("cmdEditar"), QStringLiteral("&Editar"));
    connect(editCompany, &QPushButton::clicked, this, &TfrmConfigG::cmdEditarCompanyClick);
    el->addWidget(editCompany, 0, Qt::AlignLeft);
    auto *conn = new QGroupBox(QStringLiteral("Datos de conección"), empresa);
    auto *cl = new QFormLayout(conn);
    m_pcName = new QLineEdit(conn);
    m_pcName->setObjectName(QStringLiteral("edPCName"));
    m_pcName->setReadOnly(true);
    m_dbPath = new QLineEdit(conn);
    m_dbPath->setObjectName(QStringLiteral("edRutaBD"));
    m_dbPath->setReadOnly(true);
    cl->addRow(QStringLiteral("Nombre PC"), m_pcName);
    cl->addRow(QStringLiteral("Ruta BD"), m_dbPath);
    auto *generate = makeButton(conn, QStringLiteral("cmdGenerarConexion"), QStringLiteral("Generar conexión "));
    connect(generate, &QPushButton::clicked, this, [this] {
        generateConnectionFile(QFileDialog::getExistingDirectory(this));
    });
    cl->addRow(generate);
    el->addWidget(conn);
    m_pages->addTab(empresa, QStringLiteral("Empresa"));

    buildSwitches();

    // Precios generales
    auto *precios = new QWidget;
    precios->setObjectName(QStringLiteral("tsPrecios"));
    auto *pl = new QVBoxLayout(precios);
    m_prices = makeGrid(precios, QStringLiteral("grdPrices"));
    using qv::config::PriceDefinitionRow;
    m_priceModel = new PriceModel(
        {{{QStringLiteral("Nombre"), [](const PriceDefinitionRow &p) { return QVariant(p.name); }},
          {QStringLiteral("%"), [](const PriceDefinitionRow &p) { return QVariant(p.percent); }},
          {QStringLiteral("Principal"), [](const PriceDefinitionRow &p) { return QVariant(p.isMain); }},
          {QStringLiteral("Crear automáticamente"), [](const PriceDefinitionRow &p) { return QVariant(p.fAutocreate); }},
          {QStringLiteral("Comparativo"), [](const PriceDefinitionRow &p) { return QVariant(p.bComparativo); }}}},
        this);
    m_prices->setModel(m_priceModel);
    pl->addWidget(m_prices);
    auto *pb = new QHBoxLayout;
    auto *add = makeButton(precios, QStringLiteral("cmdAddPrice"), QStringLiteral("Añadir"));
    auto *edit = makeButton(precios, QStringLiteral("cmdEditPrice"), QStringLiteral("Editar"));
    auto *del = makeButton(precios, QStringLiteral("cmdDeletePrice"), QStringLiteral("Eliminar"));
    connect(add, &QPushButton::clicked, this, &TfrmConfigG::cmdAddPriceClick);
    connect(edit, &QPushButton::clicked, this, &TfrmConfigG::cmdEditPriceClick);
    // Only adding and editing need the price editor service; deleting is plain SQL here, so its
    // button stays enabled.
    if (!qv::coreSeams().editPriceList) {
        for (QPushButton *b : {add, edit}) {
            b->setEnabled(false);
            b->setToolTip(QStringLiteral("El editor de listas de precios no está disponible."));
        }
    }
    connect(del, &QPushButton::clicked, this, &TfrmConfigG::cmdDeletePriceClick);
    pb->addWidget(add);
    pb->addWidget(edit);
    pb->addWidget(del);
    pb->addStretch();
    pl->addLayout(pb);
    // Needs buildSwitches to have run: the tabs are then Empresa 0, modules 1 and Configuración 2,
    // and inserting at 2 puts the prices between the last two, moving Configuración to 3.
    m_pages->insertTab(2, precios, QStringLiteral("Precios generales"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = makeButton(this, QStringLiteral("cmdGuardar"), QStringLiteral("&Guardar"));
    auto *cancel = makeButton(this, QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"));
    connect(m_save, &QPushButton::clicked, this, &TfrmConfigG::cmdGuardarClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);
    main->addLayout(buttons);

    // Values and read check are fetched together, and m_loadedOk is set only after both succeed.
    // If the second read throws, m_loaded already holds real values, and the catch replaces them
    // with zeros of the right length, so the lines below still have a full list to work on.
    try {
        m_loaded = loadGeneralValues(dmData->dbQXV2());
        m_read = generalAsLoaded(dmData->dbQXV2());
        m_loadedOk = true;
    } catch (const qv::DbError &e) {
        // Never save zeros over settings that could not be read.
        m_loaded.assign(generalSwitches().size(), 0);
        m_save->setEnabled(false);
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmConfigG")), mtError, mbOK);
    }
    // Taken from the values as read, before setControlValues can untick a dependent box.
    FTAX_CostoInclude = valueOf(m_loaded, QStringLiteral("TAX_INCLUDED_COMPRA"));
    FTAX_PriceVentaInclude = valueOf(m_loaded, QStringLiteral("TAX_INCLUDED"));
    FTAX_Percent_Include = valueOf(m_loaded, QStringLiteral("PERCENT_G_WITHTAX"));
    setControlValues(m_loaded);
}

// Creates one control per switch first, in list order, and only then places them, since one row
// can hold the controls of two switches. The layouts give the controls their parents. A check box
// reports each toggle to updateDependents.
void TfrmConfigG::buildSwitches()
{
    const auto &list = generalSwitches();
    m_controls.assign(list.size(), nullptr);
    for (size_t i = 0; i < list.size(); ++i) {
        const GeneralSwitch &s = list[i];
        QWidget *w = nullptr;
        switch (s.kind) {
        case SwitchKind::Check: {
            auto *c = new QCheckBox(QString::fromUtf8(s.caption));
            connect(c, &QCheckBox::toggled, this, &TfrmConfigG::updateDependents);
            w = c;
            break;
        }
        case SwitchKind::Number: {
            auto *n = new QSpinBox;
            n->setRange(0, 99999);
            w = n;
            break;
        }
        case SwitchKind::List: {
            auto *l = new QComboBox;
            // The item index itself is the stored value, see controlValues, so reordering
            // imageFitNames would change the meaning of settings already saved.
            l->addItems(imageFitNames());
            w = l;
            break;
        }
        }
        w->setObjectName(QLatin1String(s.control));
        m_controls[i] = w;
    }

    // Lays out the switches of one group in list order. A check box carries its own caption and
    // stands alone; a number or list gets a label in front. The exception is B_SERVICIOS_PRESTAMO,
    // which shares its row with the DAY_LIMITEPRESTAMO box, so that switch is skipped when its own
    // turn comes.
    auto groupBox = [&](SwitchGroup g, QWidget *parent) {
        auto *box = new QGroupBox(groupCaption(g), parent);
        auto *l = new QVBoxLayout(box);
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].group != g)
                continue;
            if (list[i].kind == SwitchKind::Check && std::string_view(list[i].column) != "B_SERVICIOS_PRESTAMO") {
                l->addWidget(m_controls[i]);
            } else if (std::string_view(list[i].column) == "B_SERVICIOS_PRESTAMO") {
                auto *row = new QHBoxLayout;
                row->addWidget(m_controls[i]);
                row->addWidget(m_controls[size_t(switchIndex(QStringLiteral("DAY_LIMITEPRESTAMO")))]);
                row->addStretch();
                l->addLayout(row);
            } else if (std::string_view(list[i].column) != "DAY_LIMITEPRESTAMO") {
                auto *row = new QHBoxLayout;
                row->addWidget(new QLabel(QString::fromUtf8(list[i].caption)));
                row->addWidget(m_controls[i]);
                row->addStretch();
                l->addLayout(row);
            }
        }
        l->addStretch();
        return box;
    };
    auto scrolled = [](QWidget *content) {
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setWidget(content);
        return area;
    };

    auto *modules = new QTabWidget;
    modules->setObjectName(QStringLiteral("pcModulos"));
    auto *c1 = new QWidget;
    auto *g1 = new QGridLayout(c1);
    // Spans rows 0 and 1 of the left column, beside the billing and client boxes stacked on the
    // right.
    g1->addWidget(groupBox(SwitchGroup::Producto, c1), 0, 0, 2, 1);
    g1->addWidget(groupBox(SwitchGroup::Facturacion, c1), 0, 1);
    g1->addWidget(groupBox(SwitchGroup::Cliente, c1), 1, 1);
    // Two columns: a third one did not fit the smaller screens and had to be scrolled sideways.
    g1->addWidget(groupBox(SwitchGroup::EntradaSalida, c1), 2, 0);
    g1->addWidget(groupBox(SwitchGroup::Modulos, c1), 2, 1);
    modules->addTab(scrolled(c1), QStringLiteral("Configuraciones 1"));
    auto *c2 = new QWidget;
    auto *g2 = new QGridLayout(c2);
    g2->addWidget(groupBox(SwitchGroup::PuntoVenta, c2), 0, 0);
    g2->addWidget(groupBox(SwitchGroup::Restaurante, c2), 0, 1);
    modules->addTab(scrolled(c2), QStringLiteral("Configuraciones 2"));
    m_pages->addTab(modules, QStringLiteral("Módulos y operaciones"));

    auto *general = new QWidget;
    general->setObjectName(QStringLiteral("tsConfiguracion"));
    auto *gl = new QVBoxLayout(general);
    auto *refresh = new QHBoxLayout;
    // Placed by hand in a row with its unit. The column has to exist in generalSwitches:
    // switchIndex answers a negative number for an unknown name, and the cast would make that a
    // huge index.
    const size_t espera = size_t(switchIndex(QStringLiteral("TIME_REFRESH_DOC_ESPERA")));
    refresh->addWidget(new QLabel(QString::fromUtf8(list[espera].caption)));
    refresh->addWidget(m_controls[espera]);
    refresh->addWidget(new QLabel(QStringLiteral("Segundos")));
    refresh->addStretch();
    gl->addLayout(refresh);
    gl->addWidget(groupBox(SwitchGroup::PanelImagenes, general));
    gl->addStretch();
    m_pages->addTab(general, QStringLiteral("Configuración"));
}

// Gives nullptr for a column that is not in the list, so callers test the result before using it.
QWidget *TfrmConfigG::switchControl(const QString &column) const
{
    const int i = switchIndex(column);
    return i >= 0 ? m_controls[size_t(i)] : nullptr;
}

// Reads the controls into a list with the same positions as generalSwitches: 1 or 0 for a check
// box, the number for a spin box, the item index for a list.
GeneralValues TfrmConfigG::controlValues() const
{
    GeneralValues values(m_controls.size(), 0);
    for (size_t i = 0; i < m_controls.size(); ++i) {
        if (auto *c = qobject_cast<QCheckBox *>(m_controls[i]))
            values[i] = c->isChecked() ? 1 : 0;
        else if (auto *n = qobject_cast<QSpinBox *>(m_controls[i]))
            values[i] = n->value();
        else if (auto *l = qobject_cast<QComboBox *>(m_controls[i]))
            values[i] = l->currentIndex();
    }
    return values;
}

// Only a stored 1 ticks a check box, and a list index outside the items falls back to 0: with
// three items, 5 selects the first. Each box that changes runs updateDependents at once, so
// TAX_INCLUDED has to come before PERCENT_G_WITHTAX in generalSwitches; in the other order the
// percent box would be unticked again while the tax box is still off.
void TfrmConfigG::setControlValues(const GeneralValues &values)
{
    for (size_t i = 0; i < m_controls.size() && i < values.size(); ++i) {
        if (auto *c = qobject_cast<QCheckBox *>(m_controls[i]))
            c->setChecked(values[i] == 1);
        else if (auto *n = qobject_cast<QSpinBox *>(m_controls[i]))
            n->setValue(values[i]);
        else if (auto *l = qobject_cast<QComboBox *>(m_controls[i]))
            l->setCurrentIndex(values[i] >= 0 && values[i] < l->count() ? values[i] : 0);
    }
    // Needed besides the toggled signals, which fire only on a change: if the stored values are 0
    // and the boxes are already off, nothing is emitted and the dependent controls would stay
    // enabled.
    updateDependents();
}

// Prices with tax are a condition for PERCENT_G_WITHTAX, which is therefore unticked and disabled
// without TAX_INCLUDED; the loan check box only enables its day limit and leaves the number alone.
// Unticking percent emits toggled and enters this method once more, but the box is off by then, so
// the recursion ends there.
void TfrmConfigG::updateDependents()
{
    auto *tax = qobject_cast<QCheckBox *>(switchControl(QStringLiteral("TAX_INCLUDED")));
    auto *percent = qobject_cast<QCheckBox *>(switchControl(QStringLiteral("PERCENT_G_WITHTAX")));
    auto *loan = qobject_cast<QCheckBox *>(switchControl(QStringLiteral("B_SERVICIOS_PRESTAMO")));
    QWidget *days = switchControl(QStringLiteral("DAY_LIMITEPRESTAMO"));
    if (!tax || !percent || !loan || !days)
        return;
    if (!tax->isChecked())
        percent->setChecked(false);
    percent->setEnabled(tax->isChecked());
    days->setEnabled(loan->isChecked());
}

// The grids and connection data are read at each show, while the switches are read once in the
// constructor. If the data source row cannot be read, the path box keeps its text.
void TfrmConfigG::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    reloadCompanies();
    reloadPrices();
    m_pcName->setText(dmData->GetPCName());
    qv::access::DataSourceRow row;
    if (qv::access::readDataSource(dmData->dbLocal(), dmData->FID_BD, &row))
        m_dbPath->setText(row.path);
}

// A read error gives an empty grid without a message. A current row that is still valid is kept;
// otherwise the first one is selected, so the edit button has a target.
void TfrmConfigG::reloadCompanies()
{
    try {
        m_companyModel->load(qv::config::listCompanies(dmData->dbQXV2()));
    } catch (const qv::DbError &) {
        m_companyModel->load({});
    }
    if (m_companyModel->rowCount() > 0 && !m_companies->currentIndex().isValid())
        m_companies->selectRow(0);
}

void TfrmConfigG::reloadPrices()
{
    try {
        m_priceModel->load(qv::config::listPriceDefinitions(dmData->dbQXV2()));
    } catch (const qv::DbError &) {
        m_priceModel->load({});
    }
    if (m_priceModel->rowCount() > 0)
        m_prices->selectRow(0);
}

// Returns 0 when the model is empty, which callers can take as no row. Without a current index the
// first row counts: with three rows and nothing current, the id of row 0 comes back. The row type
// of the model needs an id member.
template <typename Model>
int TfrmConfigG::currentId(const QTableView *view, const Model *model)
{
    if (model->rowCount() == 0)
        return 0;
    const QModelIndex current = view->currentIndex();
    return model->row(current.isValid() ? current.row() : 0).id;
}

// Saves through executeChecked with m_read, so settings changed elsewhere since the constructor
// read them are reported and not overwritten. Both a changed and a failed save return with the
// window open; accept is reached only after the settings are written.
void TfrmConfigG::cmdGuardarClick()
{
    if (!m_loadedOk)
        return;
    const GeneralValues values = withDependencies(controlValues());
    const qv::CheckedSave saved = qv::executeChecked(*dmData, m_read, saveGeneralScript(values));
    if (saved.changedMeanwhile()) {
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
        return;
    }
    if (!saved.saved()) {
        // The caller records the change and reloads the settings on OK, so a failed
        // save keeps the window open instead.
        TSpanishDialog::MessageDlg(QStringLiteral("No se finalizo la operación realize de nuevo"), mtError, mbOK);
        return;
    }
    // The settings are already saved at this point, so a database error while choosing the main
    // price is only logged and the window still closes. A result of 0 from firstPriceWithoutMain
    // means there is nothing to mark.
    try {
        if (const int first = firstPriceWithoutMain(dmData->dbQXV2())) {
            TSpanishDialog::MessageDlg(
                QStringLiteral("No especificó un precio por default, se marcará el primero como precio de venta."),
                mtInformation, mbOK);
            dmData->executeScript(mainPriceScript(first));
            reloadPrices();
        }
    } catch (const qv::DbError &e) {
        dmData->Bitacora(QStringLiteral("price_definitions: ") + QString::fromStdString(e.what()));
    }
    // Compares the values as first read with the ones just saved, so m_loaded must not be
    // refreshed before this line. The result is left in a field for the caller to read after
    // accept.
    FB_RecalculatePrice = needsPriceRecalculation(m_loaded, values);
    accept();
}

bool TfrmConfigG::generateConnectionFile(const QString &folder)
{
    // The line is enciphered in memory: no clear copy of it is written anywhere.
    const QString target = QDir(folder).filePath(QStringLiteral("cadenadeconex.ini"));
    // An empty folder, which getExistingDirectory returns on cancel, is tested first: filePath
    // would then give a bare file name, and the write would land in the working directory. The ||
    // skips the write in that case.
    if (folder.isEmpty()
        || !qv::access::writeTerminalConnectionFile(dmData->dbLocal(), dmData->FID_BD, dmData->GetPCName(), target)) {
        TSpanishDialog::MessageDlg(QStringLiteral("Ha ocurrido un error procesando el archivo."), mtError, mbOK);
        return false;
    }
    TSpanishDialog::MessageDlg(QStringLiteral("Archivo ") + target + QStringLiteral(" encriptado."), mtInformation, mbOK);
    return true;
}

// Opens the editor only if no other attachment to the database is counted, and an error while
// counting refuses as well. The count is taken once, before the editor opens. loadRow has to
// succeed before exec, because the editor fills its widgets from the loaded row; it shows its own
// message on failure.
void TfrmConfigG::cmdEditarCompanyClick()
{
    const int id = currentId(m_companies, m_companyModel);
    if (id == 0)
        return;
    try {
        if (qv::access::otherAttachmentCount(dmData->dbQXV2(), dmData->ownThreadAttachments()) > 0) {
            TSpanishDialog::MessageDlg(QStringLiteral("Por favor cierre el sistema en las computadoras clientes."),
                                       mtWarning, mbOK);
            return;
        }
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmConfigG::cmdEditarCompanyClick")), mtError,
                                   mbOK);
        return;
    }
    TfrmCompanyEditor editor(this);
    editor.Tag = 1;
    editor.FidCompany = id;
    if (!editor.loadRow())
        return;
    editor.exec(); // "&Aceptar" saves the row before the editor closes
    // Reloaded whatever exec returned, since the editor also closes as rejected when the row was
    // changed elsewhere.
    reloadCompanies();
}

// Adds a price definition for tag 0 and edits the selected one for tag 1. An edit first reads the
// stored row and a check of its state, lets the editor change the copy, and writes it only if the
// stored row still matches. Adding has nothing to compare and inserts directly.
void TfrmConfigG::editPrice(int tag)
{
    auto &editor = qv::coreSeams().editPriceList;
    if (!editor)
        return;
    TPriceDefinition row;
    qv::ReadCheck read; // the list as the editor shows it: its save writes every column back
    if (tag == 1) {
        qv::config::PriceDefinitionRow stored;
        try {
            if (!qv::config::readPriceDefinition(dmData->dbQXV2(), currentId(m_prices, m_priceModel), &stored))
                return;
            read = qv::config::priceDefinitionAsLoaded(dmData->dbQXV2(), stored.id);
        } catch (const qv::DbError &) {
            return;
        }
        row = {stored.id, stored.name, stored.percent, stored.isMain, stored.fAutocreate, stored.bComparativo};
    }
    bool isMain = false;
    // The editor answers false when nothing is to be saved, and otherwise has changed row and
    // isMain in place.
    if (!editor(this, tag, row, isMain)) {
        reloadPrices();
        return;
    }
    // Follows the order of the placeholders in the insert below. A negative percent is raised to
    // 0, so -5 is inserted as 0.
    const QVariantList values = {row.NAME, qMax(0.0, row.PERCENT), row.IS_MAIN, row.F_AUTOCREATE, row.B_COMPARATIVO};
    try {
        if (tag == 0) {
            // A new row has no id until the database gives one, and mainPriceScript below needs
            // it.
            row.ID = dmData->insertReturning(
                QStringLiteral("insert into price_definitions (name, percent, is_main, f_autocreate, b_comparativo) "
                               "values (?, ?, ?, ?, ?)"),
                values, QStringLiteral("ID")).toInt();
        } else {
            const qv::CheckedSave saved = qv::executeChecked(
                *dmData, read,
                qv::config::priceDefinitionChangeScript(
                    {row.ID, row.NAME, row.PERCENT, row.IS_MAIN, row.F_AUTOCREATE, row.B_COMPARATIVO}));
            if (saved.changedMeanwhile()) {
                TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
                reloadPrices();
                return;
            }
            // Turned into an exception so that a failed update ends in the same message as a
            // failed insert and skips the main-price step.
            if (!saved.saved())
                throw qv::DbError(saved.error.toStdString());
        }
        // Runs after the row is written, because for a new definition the id exists only then.
        if (isMain)
            dmData->executeScript(mainPriceScript(row.ID));
    } catch (const qv::DbError &) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se finalizo la operación realize de nuevo"), mtError, mbOK);
    }
    reloadPrices();
}

void TfrmConfigG::cmdAddPriceClick()
{
    editPrice(0);
}

// An empty list is caught here with a message, since editPrice would just return without one when
// no row is found.
void TfrmConfigG::cmdEditPriceClick()
{
    if (m_priceModel->rowCount() == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No hay definiciones de precios para editar."), mtError, mbOK);
        return;
    }
    editPrice(1);
}

// Asks before deleting, and any answer other than yes leaves the list alone. The statement is
// bound to the id of the selected row, or of the first row if none is current. The grid is
// reloaded after success and failure alike, so it shows what the table really holds.
void TfrmConfigG::cmdDeletePriceClick()
{
    if (m_priceModel->rowCount() == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No hay definiciones de precios para eliminar."), mtError, mbOK);
        return;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar la definición de precio seleccionada?"),
                                   mtWarning, mbYes | mbNo) != mrYes)
        return;
    const int id = currentId(m_prices, m_priceModel);
    if (!dmData->executeScript({{QStringLiteral("delete from price_definitions where id = ?"), {id}}}))
        TSpanishDialog::MessageDlg(QStringLiteral("No se finalizo la operación realize de nuevo"), mtError, mbOK);
    reloadPrices();
}
