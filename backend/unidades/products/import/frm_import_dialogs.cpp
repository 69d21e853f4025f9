/*
 * Drives three small dialogs that show database rows in a grid. The constructors build the model,
 * the grid and the buttons, and each showEvent reads the rows afresh, so a reused dialog does not
 * keep an older read. The preloaded and unit pickers leave their result in a public field, FSearch
 * or FstrClave, for the caller to read after closing, while the column dialog writes to the
 * database at once on a double click.
 */
#include "products/import/frm_import_dialogs.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "products/ui/ProductWidgets.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
namespace pr = qv::products;

using pr::ui::guarded;

// ---- TfrmDataprecargado -----------------------------------------------------------------

TfrmDataprecargado::TfrmDataprecargado(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDataprecargado"));
    setWindowTitle(QStringLiteral("Datos precargados"));
    auto *root = new QVBoxLayout(this);
    m_model = new pr::PreloadedModel(
        {{{QStringLiteral("Categoría"), [](const pr::PreloadedMatch &m) { return m.category; }},
          {QStringLiteral("Descripción"), [](const pr::PreloadedMatch &m) { return m.description; }},
          {QStringLiteral("Iva"), [](const pr::PreloadedMatch &m) { return m.tax; }, Qt::AlignRight | Qt::AlignVCenter}}},
        this);
    m_grid = qv::selection::ui::gridView(m_model, "tvDatos");
    root->addWidget(m_grid, 1);
    auto *row = new QHBoxLayout;
    chAbierto = named(new QCheckBox(QStringLiteral("Mantener abierto la ventana despue de seleccionar ")), "chAbierto");
    auto *select = named(new QPushButton(QStringLiteral("Seleccionar")), "cmdSeleccionar");
    select->setDefault(true);
    auto *close = button("cmdCerrar", QStringLiteral("Cerrar módulo"));
    row->addWidget(chAbierto);
    row->addStretch();
    row->addWidget(select);
    row->addWidget(close);
    root->addLayout(row);
    connect(select, &QPushButton::clicked, this, &TfrmDataprecargado::cmdSeleccionarClick);
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmDataprecargado::cmdSeleccionarClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 480);
}

void TfrmDataprecargado::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    std::vector<pr::PreloadedMatch> rows;
    // rows is declared outside the lambda so that load() still gets an empty vector, and the grid
    // is emptied, when the search ends before assigning it. FSearch must be set before the dialog
    // is shown, because the search runs here.
    guarded([&] { rows = pr::searchCatalogue(*dmData, FSearch); });
    m_model->load(std::move(rows));
    if (!m_model->rows().empty())
        m_grid->selectRow(0);
    m_grid->setFocus();
}

// FSearch changes meaning here: it goes in as the search text and comes out as the barcode of the
// current row. With chAbierto checked the dialog stays open, and addBarcode is how several picks
// reach the caller one by one.
void TfrmDataprecargado::cmdSeleccionarClick()
{
    if (m_model->rows().empty())
        return;
    // The grid shows m_model directly, so its row number indexes rows(). Without a current row
    // currentIndex().row() is -1, and qMax turns that into 0, the first row.
    FSearch = m_model->rows()[size_t(qMax(0, m_grid->currentIndex().row()))].barcode;
    if (addBarcode)
        addBarcode(FSearch);
    if (chAbierto->isChecked())
        TSpanishDialog::MessageDlg(QStringLiteral("Agregado"), mtInformation, mbOK);
    else
        accept();
}

// ---- TfrmcatUnidades --------------------------------------------------------------------

TfrmcatUnidades::TfrmcatUnidades(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmcatUnidades"));
    setWindowTitle(QStringLiteral("Catálogo de unidades"));
    auto *root = new QVBoxLayout(this);
    edFind = named(new QLineEdit, "edFind");
    edFind->setPlaceholderText(QStringLiteral("Buscar..."));
    edFind->setClearButtonEnabled(true);
    root->addWidget(edFind);
    m_model = new pr::UnitModel({{{QStringLiteral("Nombre"), [](const pr::UnitKey &u) { return u.name; }},
                                  {QStringLiteral("Clave"), [](const pr::UnitKey &u) { return u.clave; }}}},
                                this);
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(m_model);
    // Column -1 makes the proxy search all columns, so a unit is found by its name or by its
    // clave.
    m_filter->setFilterKeyColumn(-1);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_grid = qv::selection::ui::gridView(m_filter, "tvUnidades");
    root->addWidget(m_grid, 1);
    connect(edFind, &QLineEdit::textChanged, this, [this](const QString &t) {
        // The text is matched literally, not as a pattern. Filtering can remove the current row,
        // so the first match is selected and Enter in edFind then picks it.
        m_filter->setFilterFixedString(t);
        if (m_filter->rowCount() > 0)
            m_grid->selectRow(0);
    });
    connect(qv::ui::okCancelRow(this, root), &QPushButton::clicked, this, &TfrmcatUnidades::cmdOkClick);
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmcatUnidades::cmdOkClick);
    connect(edFind, &QLineEdit::returnPressed, this, &TfrmcatUnidades::cmdOkClick);
    resize(480, 420);
}

void TfrmcatUnidades::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    std::vector<pr::UnitKey> rows;
    guarded([&] { rows = pr::unitKeys(*dmData); });
    m_model->load(std::move(rows));
    if (m_filter->rowCount() > 0)
        m_grid->selectRow(0);
    edFind->setFocus();
}

void TfrmcatUnidades::cmdOkClick()
{
    // The grid's index belongs to the filtered proxy and has to be mapped before it can index
    // m_model->rows(): if the filter hides the first two units, proxy row 0 is source row 2. With
    // no current row the mapped index is invalid and the dialog stays open.
    const QModelIndex current = m_filter->mapToSource(m_grid->currentIndex());
    if (!current.isValid())
        return;
    FstrClave = m_model->rows()[size_t(current.row())].clave;
    accept();
}

// ---- TfrmconfigColImp -------------------------------------------------------------------

TfrmconfigColImp::TfrmconfigColImp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmconfigColImp"));
    setWindowTitle(QStringLiteral("Configuración de columnas"));
    auto *root = new QVBoxLayout(this);
    // Activar carries no text, so its first lambda returns an empty QVariant; its state comes from
    // the last lambda, r.shown.
    m_model = new pr::ColumnConfigModel(
        {{{QStringLiteral("Activar"), [](const pr::ColumnConfigRow &) { return QVariant(); }, Qt::AlignCenter, {},
           [](const pr::ColumnConfigRow &r) { return r.shown; }},
          {QStringLiteral("Columna"), [](const pr::ColumnConfigRow &r) { return r.name; }},
          {QStringLiteral("Valor por default"), [](const pr::ColumnConfigRow &r) { return r.defaultValue; }}}},
        this);
    m_grid = qv::selection::ui::gridView(m_model, "tvConfig");
    root->addWidget(m_grid, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *close = button("cmdCerrar", QStringLiteral("&Cerrar"));
    row->addWidget(close);
    root->addLayout(row);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { toggleRow(i.row()); });
    resize(520, 380);
}

void TfrmconfigColImp::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    reload(0);
}

// Rereads the configuration and puts the selection back at or near the given row. Row 5 with four
// rows left selects row 3; the empty check keeps the upper limit of qBound from falling to -1,
// below its lower one.
void TfrmconfigColImp::reload(int row)
{
    std::vector<pr::ColumnConfigRow> rows;
    guarded([&] { rows = pr::columnConfigRows(*dmData); });
    m_model->load(std::move(rows));
    if (!m_model->rows().empty())
        m_grid->selectRow(qBound(0, row, int(m_model->rows().size()) - 1));
}

void TfrmconfigColImp::toggleRow(int row)
{
    if (row < 0 || row >= int(m_model->rows().size()))
        return;
    const pr::ColumnConfigRow &r = m_model->rows()[size_t(row)];
    // The write is addressed by r.index, not by the grid row. The reload below runs after a
    // refusal too, so the grid shows the stored state; it replaces the rows that r refers to, so r
    // must not be used after it.
    if (!pr::toggleColumnShown(*dmData, r.index, !r.shown))
        pr::ui::showRefusal(dmData->lastScriptError());
    reload(row);
}
