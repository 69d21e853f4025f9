/*
 * Runs a product administration dialog on one of two row sources. In grid mode a live query model
 * feeds the table directly; otherwise the rows are copied into memory and pass through a captioned
 * list and a filtering, sorting proxy. showEvent picks the source and loads it; the edit, delete
 * and activate handlers then change the database and call load_product_list again. Products are
 * identified by the id in column 0 of shown(), because row numbers change with a load, a sort or a
 * filter.
 */
#include "products/list/frm_product_admin.h"
#include "core/db/EngineError.h"
#include "products/ui/GridLayouts.h"

#include "core/db/MemoryTable.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "products/editor/frm_product_editor.h"
#include "products/list/ListModel.h"
#include "products/list/ListTools.h"
#include "products/list/ProductAdmin.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::named;

namespace {

// Headings by field name, used in both modes. The names are in upper case because
// load_product_list upper-cases a field before comparing. showEvent finds the columns to hide by
// these heading texts, so a heading changed here must change there too.
const QList<std::pair<const char *, const char *>> Captions = {
    {"ID", "Id"},                {"CODE", "Código"},              {"BARCODE", "Código de barras"},
    {"CODE_EX", "Código de proveedor"},
    {"DESC_SHORT", "Nombre del producto"}, {"DESC_LONG", "Descripción opcional"}, {"QTY_REAL", "Existencia"},
    {"CLASE", "Clase"},          {"MARCA", "Marca"},              {"CATEGORIA", "Categoría"},
    {"GRUPO1", "Grupo1"},        {"GRUPO2", "Grupo2"},            {"UNIDAD", "Unidad"},
    {"PRICE_COST", "Costo"},     {"F_VIRTUAL", "Virtual"},        {"F_IS_WEIGHTED", "Pesado"},
    {"F_IS_KIT", "Kit"},         {"B_ACTIVATE", "Activo"},        {"EXEDENTE", "Excedente"},
    {"IVA", "IVA"},              {"CLV_PRODUCTOSAT", "Clave SAT"}};

const QString NoProducts = QStringLiteral("No hay productos registrados en la base de datos.");

} // namespace

// Builds the widgets, models and connections without loading anything; the table gets its model in
// showEvent, once the mode is known.
TfrmProductAdmin::TfrmProductAdmin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProductAdmin"));
    setWindowTitle(QStringLiteral("Administrador de productos"));
    auto *layout = new QVBoxLayout(this);
    pnButtons = named(new QWidget(this), "pnButtons");
    auto *bl = new QHBoxLayout(pnButtons);
    bl->setContentsMargins(0, 0, 0, 0);
    cmdAdd = qv::ui::button("cmdAdd", QStringLiteral("Agregar"));
    cmdEdit = qv::ui::button("cmdEdit", QStringLiteral("Editar"));
    cmdDelete = qv::ui::button("cmdDelete", QStringLiteral("Eliminar"));
    cmdActivar = qv::ui::button("cmdActivar", QStringLiteral("Activar"));
    rbActivos = named(new QRadioButton(QStringLiteral("Activos"), pnButtons), "rbActivos");
    rbDesactivados = named(new QRadioButton(QStringLiteral("Desactivados"), pnButtons), "rbDesactivados");
    // Checked before toggled is connected further down, so building the dialog starts no load.
    rbActivos->setChecked(true);
    for (QWidget *w : {static_cast<QWidget *>(cmdAdd), static_cast<QWidget *>(cmdEdit), static_cast<QWidget *>(cmdDelete),
                       static_cast<QWidget *>(cmdActivar), static_cast<QWidget *>(rbActivos),
                       static_cast<QWidget *>(rbDesactivados)})
        bl->addWidget(w);
    bl->addStretch();
    layout->addWidget(pnButtons);
    pnSearch = named(new QWidget(this), "pnSearch");
    auto *sl = new QHBoxLayout(pnSearch);
    sl->setContentsMargins(0, 0, 0, 0);
    edSearch = named(new QLineEdit(pnSearch), "edSearch");
    auto *search = qv::ui::button("cmdBuscar", QStringLiteral("Buscar"));
    auto *clear = qv::ui::button("cxButton2", QStringLiteral("Limpiar"));
    sl->addWidget(edSearch, 1);
    sl->addWidget(search);
    sl->addWidget(clear);
    layout->addWidget(pnSearch);
    edFind = named(new QLineEdit(this), "edFind");
    edFind->setPlaceholderText(QStringLiteral("Buscar..."));
    layout->addWidget(edFind);
    tvProductsAdm = named(new QTableView(this), "tvProductsAdm");
    tvProductsAdm->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvProductsAdm->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvProductsAdm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(tvProductsAdm, 1);
    auto *nav = new QHBoxLayout;
    // Targets are 0 first, 1 previous, 2 next and 3 last, clamped to the list: with 5 rows, next
    // from row 4 gives qMin(4, 5) = 4. Without a current row it counts from row 0, so next goes to
    // row 1.
    const auto move = [this](int to) {
        const int n = rowCount();
        if (n == 0)
            return;
        const int cur = tvProductsAdm->currentIndex().isValid() ? tvProductsAdm->currentIndex().row() : 0;
        const int row = to == 0 ? 0 : to == 1 ? qMax(0, cur - 1) : to == 2 ? qMin(n - 1, cur + 1) : n - 1;
        tvProductsAdm->selectRow(row);
        tvProductsAdm->setFocus();
    };
    const char *moves[][2] = {{"cmdFirst", "Primero"}, {"cmdPrev", "Anterior"}, {"cmdNext", "Siguiente"}, {"cmdLast", "Último"}};
    for (int i = 0; i < 4; ++i) {
        auto *b = qv::ui::button(moves[i][0], QString::fromUtf8(moves[i][1]));
        // The connection keeps its own copy of move, since the local one ends with the
        // constructor; i is the target number move expects, so the order of moves matters.
        connect(b, &QPushButton::clicked, this, [move, i] { move(i); });
        nav->addWidget(b);
    }
    nav->addStretch();
    auto *maxB = qv::ui::button("cmdMax", QStringLiteral("Maximizar"));
    auto *minB = qv::ui::button("cmdMin", QStringLiteral("Minimizar"));
    auto *close = qv::ui::button("cmdClose", QStringLiteral("Cerrar"));
    nav->addWidget(maxB);
    nav->addWidget(minB);
    nav->addWidget(close);
    layout->addLayout(nav);

    m_rows = new qv::MemoryTable(this);
    m_captioned = new qv::products::CaptionedList(m_rows, this);
    m_captioned->setCaptions(Captions);
    m_find = new QSortFilterProxyModel(this);
    m_find->setSourceModel(m_captioned);
    // Column -1 makes the proxy search all columns, not just the first.
    m_find->setFilterKeyColumn(-1);
    m_find->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_scrolling = new QSqlQueryModel(this);

    // The text is matched literally, not as a pattern, and filters the rows already in memory
    // without a new query.
    connect(edFind, &QLineEdit::textChanged, m_find, &QSortFilterProxyModel::setFilterFixedString);
    connect(search, &QPushButton::clicked, this, [this] {
        load_product_list(edSearch->text());
        edSearch->setFocus();
    });
    connect(edSearch, &QLineEdit::returnPressed, search, &QPushButton::click);
    connect(clear, &QPushButton::clicked, this, [this] {
        edSearch->clear();
        load_product_list({});
        edSearch->setFocus();
    });
    // The two radio buttons share a parent and so exclude each other: rbActivos toggles whichever
    // one is clicked, and one connection gives one load per change.
    connect(rbActivos, &QRadioButton::toggled, this, [this] { load_product_list({}); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] {
        if (editProduct(0, -1)) {
            load_product_list(edSearch->text());
            tvProductsAdm->selectRow(rowCount() - 1);
        }
    });
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmProductAdmin::cmdEditClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmProductAdmin::cmdDeleteClick);
    connect(cmdActivar, &QPushButton::clicked, this, &TfrmProductAdmin::cmdActivarClick);
    // A double click does not pass through cmdEdit and its enabled state, so the right is checked
    // here.
    connect(tvProductsAdm, &QAbstractItemView::doubleClicked, this, [this] {
        if (check_privilege(1 << 8))
            cmdEditClick();
    });
    connect(maxB, &QPushButton::clicked, this, [this] {
        if (!isMaximized())
            showMaximized();
    });
    connect(minB, &QPushButton::clicked, this, [this] {
        if (isMaximized())
            showNormal();
    });
    // reject ends in done(), so closing with this button also stores the grid layout.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The default editor lives only for the call and is modal; only OK gives true, which is what
    // makes the callers reload.
    editProduct = [this](int tag, int id) {
        TfrmProductEditor editor(this);
        editor.Tag = tag;
        editor.SetMode(tag, id);
        return editor.exec() == QDialog::Accepted;
    };
    resize(1000, 680);
}

// The order matters: the mode decides the model, the model must be set before the load, and the
// columns must exist before their layout is restored or any of them is hidden.
void TfrmProductAdmin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TdmData &dm = *dmData;
    const qv::products::AdminRights rights = qv::products::adminRights(dm.GetCurrentPrivileges());
    cmdAdd->setEnabled(rights.add);
    cmdEdit->setEnabled(rights.edit);
    cmdDelete->setEnabled(rights.remove);
    pnButtons->setVisible(rights.panel());
    // The mode is read at each show and kept in m_gridMode, which shown() and load_product_list
    // depend on; it must be set before either is called.
    dm.FBModoGrid = dmDatalocal->modogrid();
    m_gridMode = dm.FBModoGrid;
    pnSearch->setVisible(m_gridMode);
    edFind->setVisible(!m_gridMode);
    // Only the proxy can sort; QSqlQueryModel does not reorder its rows, so header sorting is off
    // in grid mode.
    tvProductsAdm->setSortingEnabled(!m_gridMode);
    tvProductsAdm->setModel(m_gridMode ? static_cast<QAbstractItemModel *>(m_scrolling) : m_find);
    load_product_list({});
    qv::products::ui::restoreGrid(tvProductsAdm, QStringLiteral("tvProductsAdm.view"));
    // Looks a column up by its heading, as positions depend on the query; a heading that is not
    // found changes nothing.
    const auto hide = [this](const char *field, bool hidden) {
        const QAbstractItemModel *m = shown();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(field))
                tvProductsAdm->setColumnHidden(c, hidden);
    };
    // These calls follow restoreGrid so that the settings win over the stored layout. They work
    // both ways: when costs may be seen, hidden is false and the column is shown again.
    hide("Costo", !dm.ver_precio_costo());
    hide("Código de proveedor", dm.not_use_codeprov());
    hide("Código", dm.not_use_code());
    hide("Marca", !Config::UseCat_Marcas());
    hide("Categoría", !Config::UseCat_Categoria());
    hide("Grupo1", !Config::UseCat_Grupo1());
    hide("Grupo2", !Config::UseCat_Grupo2());
    // The id column is shown whatever the restored layout says.
    tvProductsAdm->setColumnHidden(0, false);
    if (pnSearch->isVisible())
        edSearch->setFocus();
}

// Accepting, rejecting and closing the window all pass through here, so the layout is stored on
// each of these ways out, under the key showEvent restores from.
void TfrmProductAdmin::done(int result)
{
    qv::products::ui::storeGrid(tvProductsAdm, QStringLiteral("tvProductsAdm.view"));
    QDialog::done(result);
}

// The model set on the table, so a row number taken from the view is valid here as it stands, even
// when the proxy has sorted or filtered. The cast gives both branches of the conditional a common
// type.
QAbstractItemModel *TfrmProductAdmin::shown() const
{
    return m_gridMode ? static_cast<QAbstractItemModel *>(m_scrolling) : m_find;
}

// Replaces the list with the active or inactive products matching text, as rbActivos stands. A
// database error is logged and goes no further, so callers are not told of it.
void TfrmProductAdmin::load_product_list(const QString &text)
{
    const bool active = rbActivos->isChecked();
    cmdActivar->setVisible(!active);
    const qv::SqlStatement st = qv::products::productAdminQuery(active, text, dmData->activate_mesas());
    try {
        if (m_gridMode) {
            QSqlQuery q(dmData->dbQXV2());
            q.prepare(st.sql);
            for (const QVariant &v : st.values)
                q.addBindValue(v);
            // exec reports failure by its result; throwing here brings both modes to the same
            // handler below.
            if (!q.exec())
                throw qv::DbError(q.lastError().text().toStdString());
            // The model takes over the query and goes on fetching from it as the table scrolls.
            m_scrolling->setQuery(std::move(q));
            for (int c = 0; c < m_scrolling->columnCount(); ++c) {
                // Upper-casing makes the match independent of the case the driver reports. A field
                // not in Captions keeps its own name as heading.
                const QString field = m_scrolling->record().fieldName(c).toUpper();
                for (const auto &[name, caption] : Captions)
                    if (field == QLatin1String(name))
                        m_scrolling->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(caption));
            }
        } else {
            QSqlQuery q = qv::run(dmData->dbQXV2(), st.sql, st.values);
            m_rows->copyFrom(q);
        }
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("Administrador de productos: ") + QString::fromUtf8(e.what()));
        m_rows->clear();
    }
}

// Shows the refusal itself, so a caller only has to stop when it gets false.
bool TfrmProductAdmin::check_privilege(int bits)
{
    if (dmData->VerifyAccess(bits))
        return true;
    TSpanishDialog::MessageDlg(QStringLiteral("No tiene los permisos suficientes para accesar esta característica."),
                               mtWarning, mbOK);
    return false;
}

// Counts what the table can show now: rows left by the find line, or in grid mode possibly only
// those fetched so far. Zero in grid mode still means no rows, since setting the query fetches a
// first batch.
int TfrmProductAdmin::rowCount() const
{
    return shown()->rowCount();
}

// Gives 0 when there is no current row, so callers treat only ids above 0 as a product.
int TfrmProductAdmin::focusedId() const
{
    const QModelIndex i = tvProductsAdm->currentIndex();
    if (!i.isValid())
        return 0;
    return shown()->index(i.row(), 0).data().toInt();
}

// Falls back to the current row when no row is selected, and can still be empty when there is
// neither.
QList<int> TfrmProductAdmin::selectedIds() const
{
    QList<int> ids;
    for (const QModelIndex &i : tvProductsAdm->selectionModel()->selectedRows())
        ids << shown()->index(i.row(), 0).data().toInt();
    if (ids.isEmpty() && focusedId() > 0)
        ids << focusedId();
    return ids;
}

// Finds the product again after a reload, when its old row number no longer counts; if the id is
// not among the rows, the selection is left alone.
void TfrmProductAdmin::focusId(int id)
{
    for (int r = 0; r < rowCount(); ++r)
        if (shown()->index(r, 0).data().toInt() == id)
            tvProductsAdm->selectRow(r);
}

void TfrmProductAdmin::cmdEditClick()
{
    if (rowCount() == 0) {
        TSpanishDialog::MessageDlg(NoProducts, mtError, mbOK);
        return;
    }
    // Without a current row the first one is edited. The id is kept because the reload discards
    // the row it came from.
    const int id = focusedId() > 0 ? focusedId() : shown()->index(0, 0).data().toInt();
    if (editProduct(1, id)) {
        load_product_list(edSearch->text());
        focusId(id);
    }
}

void TfrmProductAdmin::cmdDeleteClick()
{
    if (rowCount() == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No hay productos en la base de datos. "), mtError, mbOK);
        return;
    }
    const int id = focusedId();
    // An id of 0 ends the method before the question is asked.
    if (id == 0 || TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar al producto seleccionado?"),
                                              mtConfirmation, mbYes | mbNo)
                       != mrYes)
        return;
    if (dmData->executeScript(qv::products::deleteProductScript(id)))
        TSpanishDialog::MessageDlg(QStringLiteral("El producto fue eliminado de la base de datos."), mtInformation, mbOK);
    else
        TSpanishDialog::MessageDlg(QStringLiteral("El producto no pudo ser eliminado: ") +
                                       qv::shownText(dmData->lastScriptError(), QStringLiteral("Eliminar producto")),
                                   mtError, mbOK);
    load_product_list(edSearch->text());
}

// Acts on all selected rows, whereas editing and deleting take only the current one. The right is
// checked first, so a user without it learns nothing about the list.
void TfrmProductAdmin::cmdActivarClick()
{
    if (!check_privilege(1 << 8))
        return;
    if (rowCount() == 0) {
        TSpanishDialog::MessageDlg(NoProducts, mtError, mbOK);
        return;
    }
    dmData->executeScript(qv::products::activationScript(selectedIds(), 1));
    load_product_list(edSearch->text());
}
