/*
 * Shows each catalogue as a tab with a search line over a read-only grid, and lets the user add,
 * edit and delete rows in it. build() creates a page for every entry of catalogueTabs() and files
 * it in m_pages by catalogue number, without loading data. The first showEvent drops the tabs the
 * access does not grant, renumbers the rest and sets m_ready; only then do tab changes reach
 * ActivateCatalogue, which loads the rows and sets m_active. The commands work on m_active and
 * currentId(), and call reload() afterwards so the grid shows what the database now holds.
 */
#include "products/catalogues/frm_catman.h"

#include "core/modules/dm_data.h"
#include "core/modules/dm_styles.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "products/catalogues/frm_catalogue_editor.h"
#include "products/catalogues/frm_get_element.h"
#include "products/ui/ColorWidgets.h"
#include "products/ui/ProductWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::products;

namespace {

// Prefix of the stored size keys, as in frmCatMan\Width; build() reads and done() writes under it,
// so both must use the same one.
constexpr const char *kStoragePath = "frmCatMan\\";


// The getters read a row's values by position. The index is captured by value because the getters
// outlive the loop.
CatalogueModel::Columns columnsOf()
{
    CatalogueModel::Columns columns;
    for (int i = 0; i < CatalogueModel::kColumns; ++i)
        columns[std::size_t(i)] = {QString(), [i](const CatalogueRow &r) { return r.values.value(i); }};
    return columns;
}

// Captions come from the tab; the model's columns are positional.
class CaptionedModel : public CatalogueModel {
public:
    // The tab is held by reference, so the list behind catalogueTabs() must outlive the model;
    // m_pages keeps pointers into the same list.
    CaptionedModel(const CatalogueTab &tab, QObject *parent) : CatalogueModel(columnsOf(), parent), m_tab(tab) {}
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // Sections past the tab's own columns go to the base class; build() hides them in the
        // grid.
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section < int(m_tab.columns.size()))
            return m_tab.columns[std::size_t(section)].caption;
        return CatalogueModel::headerData(section, o, role);
    }

private:
    const CatalogueTab &m_tab;
};

} // namespace

// Dereferences dmData, so the data module must exist before this constructor is used; the other
// one takes the access ready-made.
TfrmCatMan::TfrmCatMan(QWidget *parent) : TfrmCatMan(CatalogueAccess::current(*dmData), parent) {}

TfrmCatMan::TfrmCatMan(const CatalogueAccess &access, QWidget *parent) : QDialog(parent), m_access(access)
{
    setObjectName(QStringLiteral("frmCatMan"));
    setWindowTitle(QStringLiteral("Administrador de catálogos"));
    build();
}

TfrmCatMan::~TfrmCatMan() = default;

void TfrmCatMan::build()
{
    auto *layout = new QVBoxLayout(this);
    m_tabs = qv::ui::named(new QTabWidget, "gridCatMan");
    m_tabs->setTabPosition(QTabWidget::West);
    m_tabs->setUsesScrollButtons(true);
    for (const CatalogueTab &tab : catalogueTabs()) {
        auto *page = new QWidget;
        auto *pl = new QVBoxLayout(page);
        auto *find = new QLineEdit;
        find->setObjectName(QStringLiteral("edFind%1").arg(tab.number));
        find->setPlaceholderText(QStringLiteral("Buscar..."));
        find->setClearButtonEnabled(true);
        auto *view = new QTableView;
        view->setObjectName(QLatin1String(tab.objectName));
        // Model and filter are children of the view and are destroyed with it, which makes the raw
        // pointers in m_pages valid as long as the page lives.
        auto *model = new CaptionedModel(tab, view);
        auto *filter = new QSortFilterProxyModel(view);
        filter->setSourceModel(model);
        // Column -1 searches all source columns, including those hidden in the grid.
        filter->setFilterKeyColumn(-1);
        filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
        connect(find, &QLineEdit::textChanged, filter, &QSortFilterProxyModel::setFilterFixedString);
        view->setModel(filter);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        // The model has a fixed number of columns, so the surplus is hidden: a tab with three
        // captions shows positions 0 to 2.
        for (int c = int(tab.columns.size()); c < CatalogueModel::kColumns; ++c)
            view->setColumnHidden(c, true);
        for (std::size_t c = 0; c < tab.columns.size(); ++c)
            if (tab.columns[c].show == ColumnShow::ColorSwatch)
                view->setItemDelegateForColumn(int(c), new qv::products::ui::ColorSwatchDelegate(view));
        // m_edit is still null here; the lambda reads it when the click arrives, after build() has
        // created it. A double click thus obeys the same enabled state as the button.
        if (tab.doubleClickEdits)
            connect(view, &QTableView::doubleClicked, this, [this] {
                if (m_edit->isEnabled())
                    cmdEditClick();
            });
        pl->addWidget(find);
        pl->addWidget(view);
        const int index = m_tabs->addTab(page, tab.caption);
        // The index is provisional: removing tabs in showEvent shifts the later ones, so it is
        // computed again there.
        m_pages[tab.number] = {&tab, index, page, view, model, filter};
    }
    // Adding and removing tabs also changes the current one, so the handler stays idle until
    // m_ready. Before that the stored indexes may not match the strip and an activation would load
    // the wrong catalogue.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_ready)
            return;
        for (const auto &[number, page] : m_pages)
            if (page.index == index)
                ActivateCatalogue(number);
    });
    layout->addWidget(m_tabs);

    auto *row = new QHBoxLayout;
    m_add = qv::ui::button("cmdAdd", QStringLiteral("Añadir"));
    m_edit = qv::ui::button("cmdEdit", QStringLiteral("Editar"));
    m_delete = qv::ui::button("cmdDelete", QStringLiteral("Eliminar"));
    auto *exit = qv::ui::button("cmdExit", QStringLiteral("Salir"));
    connect(m_add, &QPushButton::clicked, this, &TfrmCatMan::cmdAddClick);
    connect(m_edit, &QPushButton::clicked, this, &TfrmCatMan::cmdEditClick);
    connect(m_delete, &QPushButton::clicked, this, &TfrmCatMan::cmdDeleteClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(m_add);
    row->addWidget(m_edit);
    row->addWidget(m_delete);
    row->addStretch();
    row->addWidget(exit);
    layout->addLayout(row);
    updateButtons();

    // Default size, replaced by the stored one if there is any. Only Width is tested because
    // done() writes both values together. The caps matter because done() may store a maximized
    // size: 1920 x 1040 comes back as 1024 x 768.
    resize(1000, 700);
    if (dmStyles) {
        const qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
        const QString p = QLatin1String(kStoragePath);
        if (s.hasValue(p + QStringLiteral("Width")))
            resize(qMin(s.readInteger(p + QStringLiteral("Width")), 1024),
                   qMin(s.readInteger(p + QStringLiteral("Height")), 768));
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Accepting and rejecting both end here, so the size is stored however the dialog is closed.
// Without dmStyles it is neither stored nor restored.
void TfrmCatMan::done(int result)
{
    if (dmStyles) {
        qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
        const QString p = QLatin1String(kStoragePath);
        s.writeInteger(p + QStringLiteral("Width"), width());
        s.writeInteger(p + QStringLiteral("Height"), height());
        s.save();
    }
    QDialog::done(result);
}

// The tab set-up runs on the first show only; showing the dialog again keeps the tabs and the
// active catalogue.
void TfrmCatMan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_ready)
        return;
    // Tabs the user does not see leave the strip: hidden tabs would stop its scroll arrows.
    const std::vector<int> shown = visibleTabs(m_access);
    // Each position is looked up at the moment of removal because earlier removals shift it.
    // removeTab does not delete the page widget, so view() and model() still work for a removed
    // tab.
    for (const auto &[number, page] : m_pages)
        if (std::find(shown.begin(), shown.end(), number) == shown.end())
            m_tabs->removeTab(m_tabs->indexOf(page.page));
    // Must follow all removals. With tabs at 0, 1 and 2 and the middle one removed, the indexes
    // become 0, -1 and 1.
    for (auto &[number, page] : m_pages)
        page.index = m_tabs->indexOf(page.page);
    const int first = initialTab(m_access);
    // Done while m_ready is still false, so the handler ignores it. The explicit ActivateCatalogue
    // below then loads the tab exactly once, even if it was already current and no change signal
    // came.
    if (first >= 0)
        m_tabs->setCurrentIndex(m_pages.at(first).index);
    m_ready = true;
    if (first >= 0)
        ActivateCatalogue(first);
    updateButtons();
}

QTableView *TfrmCatMan::view(int number) const
{
    const auto it = m_pages.find(number);
    return it == m_pages.end() ? nullptr : it->second.view;
}

CatalogueModel *TfrmCatMan::model(int number) const
{
    const auto it = m_pages.find(number);
    return it == m_pages.end() ? nullptr : it->second.model;
}

// A number missing from m_pages throws from at(); a removed tab leaves the previous catalogue
// active. m_active is set before reload(), which compares against it to decide whether to keep the
// current row.
void TfrmCatMan::ActivateCatalogue(int number)
{
    const Page &page = m_pages.at(number);
    if (page.index < 0)
        return;
    m_active = number;
    reload(number);
    updateButtons();
}

void TfrmCatMan::updateButtons()
{
    const bool on = m_active >= 0 && m_pages.at(m_active).index >= 0;
    m_add->setEnabled(on);
    m_edit->setEnabled(on);
    m_delete->setEnabled(on);
}

// Loads the tab again and picks the current row: the last one if selectLast, else the one with
// selectId, else the one that was current. The id to keep is read before load() replaces the rows.
void TfrmCatMan::reload(int number, int selectId, bool selectLast)
{
    const Page &page = m_pages.at(number);
    const int keep = selectId ? selectId : (number == m_active ? currentId() : 0);
    // loadTab throws before load() is entered, so after a database error the grid keeps its former
    // rows.
    try {
        page.model->load(loadTab(dmData->dbQXV2(), *page.tab));
    } catch (const qv::DbError &e) {
        qv::products::ui::showRefusal(QString::fromUtf8(e.what()));
        return;
    }
    // The first row is the fallback when the id is gone, as after a deletion.
    int row = 0;
    const auto &rows = page.model->rows();
    if (selectLast && !rows.empty()) {
        row = int(rows.size()) - 1;
    } else {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == keep)
                row = int(i);
    }
    // If the search text hides the chosen row, the mapped index is invalid and no row becomes
    // current; currentId() then falls back to the first visible row.
    if (!rows.empty())
        page.view->setCurrentIndex(page.filter->mapFromSource(page.model->index(row, 0)));
}

int TfrmCatMan::currentId() const
{
    if (m_active < 0)
        return 0;
    const Page &page = m_pages.at(m_active);
    const QModelIndex current = page.filter->mapToSource(page.view->currentIndex());
    if (current.isValid())
        return page.model->row(current.row()).id;
    // With no current row the first visible one counts, so editing and deleting act on it.
    return page.filter->rowCount() > 0 ? page.model->row(page.filter->mapToSource(page.filter->index(0, 0)).row()).id
                                       : 0;
}

// The name is the value in the tab's last column: with two columns, position 1. Needs an active
// tab, which cmdEditClick checks beforehand.
QString TfrmCatMan::currentName() const
{
    const Page &page = m_pages.at(m_active);
    for (const CatalogueRow &r : page.model->rows())
        if (r.id == currentId())
            return r.values.value(int(page.tab->columns.size()) - 1).toString();
    return {};
}

void TfrmCatMan::cmdAddClick()
{
    if (m_active < 0)
        return;
    const Page &page = m_pages.at(m_active);
    const CatalogueTab &tab = *page.tab;
    // Name-only catalogues share the one-field dialog; tabs written by an editor must have
    // tab.editor set, since it is dereferenced below.
    if (tab.write != TabWrite::Editor) {
        TfrmGetElement dlg(this);
        dlg.SetElement(QString());
        if (dlg.exec() != QDialog::Accepted)
            return;
        // Id 0 stands for a new row; cmdEditClick passes the existing id instead.
        const CatalogueOutcome o = writeName(*dmData, tab, 0, dlg.FElement);
        if (!o.ok)
            qv::products::ui::showRefusal(o.message);
        // After a refusal o.ok is false, so the row that was current stays selected instead of the
        // last one.
        reload(m_active, 0, o.ok);
        return;
    }
    std::unique_ptr<TfrmCatalogueEditor> editor(createCatalogueEditor(*tab.editor, this));
    editor->Tag = 0;
    if (editor->exec() == QDialog::Accepted)
        reload(m_active, 0, true);
}

void TfrmCatMan::cmdEditClick()
{
    if (m_active < 0)
        return;
    const Page &page = m_pages.at(m_active);
    const CatalogueTab &tab = *page.tab;
    const int id = currentId();
    // Id 0 means no row, both here and in cmdDeleteClick, so a record stored under id 0 could not
    // be edited or deleted.
    if (page.filter->rowCount() == 0 || id == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No hay elementos en la vista seleccionada."), mtError, mbOK);
        return;
    }
    if (tab.write != TabWrite::Editor) {
        TfrmGetElement dlg(this);
        dlg.SetElement(QString());
        dlg.SetElement(currentName());
        if (dlg.exec() != QDialog::Accepted)
            return;
        const CatalogueOutcome o = writeName(*dmData, tab, id, dlg.FElement);
        if (!o.ok)
            qv::products::ui::showRefusal(o.message);
        reload(m_active, id);
        return;
    }
    std::unique_ptr<TfrmCatalogueEditor> editor(createCatalogueEditor(*tab.editor, this));
    // Tag 1 with FID opens an existing record, Tag 0 a new one; both must be set before exec().
    editor->Tag = 1;
    editor->FID = id;
    if (editor->exec() == QDialog::Accepted)
        reload(m_active, id);
}

void TfrmCatMan::cmdDeleteClick()
{
    if (m_active < 0)
        return;
    const Page &page = m_pages.at(m_active);
    const int id = currentId();
    if (page.filter->rowCount() == 0 || id == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No hay registros en este catálogo."), mtError, mbOK);
        return;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar el registro seleccionado?"), mtConfirmation,
                                   mbYes | mbNo)
        != mrYes)
        return;
    const CatalogueOutcome o = deleteRow(*dmData, *page.tab, id, m_access.modules.nube);
    if (!o.ok)
        qv::products::ui::showRefusal(o.message);
    // On success the id passed is 0, so reload() looks for the deleted row, does not find it and
    // selects the first. On refusal the row stays selected.
    reload(m_active, o.ok ? 0 : id);
}
