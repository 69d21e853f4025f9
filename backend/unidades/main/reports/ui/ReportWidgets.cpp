/*
 * Builds the controls the report dialogs are made of and reads their choices back. Lookups are
 * filled from queries that give an id and a text; the id travels as item data, with 0 for the
 * blank first entry, so callers work with ids and not with positions. Month lists rely on row
 * order instead. pickClient runs a modal choice, and showPipeline copies a pipeline into a grid.
 * Apart from the database connection and the sales seam, state lives in the widgets themselves.
 */
#include "main/reports/ui/ReportWidgets.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "main/reports/Analytics.h"
#include "sales/seams/SalesSeams.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace qv::reports::ui {

QComboBox *lookup(const char *name, const QSqlDatabase &db, const QString &sql, QWidget *parent)
{
    auto *box = named(new QComboBox(parent), name);
    reloadLookup(box, db, sql);
    return box;
}

void reloadLookup(QComboBox *box, const QSqlDatabase &db, const QString &sql)
{
    // Read before clear(), which drops the entries and their ids. A newly made box has index -1
    // and yields 0, so its first fill ends on the blank entry.
    const int keep = lookupId(box);
    box->clear();
    box->addItem(QString(), 0);
    QSqlQuery q = run(db, sql);
    while (q.next())
        box->addItem(dbText(q.value(1)), q.value(0).toInt());
    // Restores by id because positions may have moved; an id the query no longer returns falls
    // back to blank.
    setLookupId(box, keep);
}

void setLookupId(QComboBox *box, int id)
{
    const int i = box->findData(id);
    box->setCurrentIndex(i < 0 ? 0 : i);
}

int lookupId(const QComboBox *box) { return box->currentIndex() < 0 ? 0 : box->currentData().toInt(); }

// Tests the text shown and not the id, so a row whose name is empty counts as blank although
// lookupId still returns its id.
bool lookupBlank(const QComboBox *box) { return box->currentText().trimmed().isEmpty(); }

QDateEdit *dateEdit(const char *name, const QDate &date, QWidget *parent)
{
    auto *d = named(new QDateEdit(date, parent), name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

QCheckBox *check(const char *name, const QString &caption, QWidget *parent)
{
    return named(new QCheckBox(caption, parent), name);
}

void enables(QCheckBox *box, QWidget *target)
{
    // toggled fires only on a change, so the starting state has to be copied by hand.
    target->setEnabled(box->isChecked());
    QObject::connect(box, &QCheckBox::toggled, target, &QWidget::setEnabled);
}

QHBoxLayout *okCancelRow(QDialog *dlg, QPushButton *&ok, QPushButton *&cancel, const QString &okCaption)
{
    // The row has no parent yet; the caller has to put it into the dialog's layout.
    auto *row = new QHBoxLayout;
    row->addStretch();
    ok = named(new QPushButton(okCaption, dlg), "cmdOk");
    cancel = named(new QPushButton(QStringLiteral("&Cancelar"), dlg), "cmdCancel");
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QListWidget *monthChecks(QWidget *parent)
{
    auto *list = named(new QListWidget(parent), "chMeses");
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setMaximumHeight(110);
    // The items are added in calendar order, so month m sits in row m - 1. tickedMonths depends on
    // this, and sorting the list or inserting a row would shift its answers.
    for (int m = 1; m <= 12; ++m) {
        auto *item = new QListWidgetItem(monthName(m), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

QList<int> tickedMonths(const QListWidget *months)
{
    QList<int> ticked;
    for (int m = 0; m < months->count(); ++m)
        if (months->item(m)->checkState() == Qt::Checked)
            ticked << m + 1;
    return ticked;
}

void reloadSubGroups(QComboBox *subGroups, const QComboBox *classes)
{
    // With a blank class the sub-group box keeps its present entries and choice.
    if (lookupBlank(classes))
        return;
    const qv::SqlStatement st = subGroupsSql(lookupId(classes));
    // Unlike reloadLookup, the old choice is not restored, since it belonged to the previous
    // class; the box ends on the blank entry. The text comes from column 2 of this query, not
    // column 1.
    subGroups->clear();
    subGroups->addItem(QString(), 0);
    QSqlQuery q = run(dmData->dbQXV2(), st.sql, st.values);
    while (q.next())
        subGroups->addItem(dbText(q.value(2)), q.value(0).toInt());
}

// Uses the installed seam if there is one, otherwise a searchable list of its own. id and name are
// written only on success, so a cancelled choice leaves the caller's values alone.
bool pickClient(QWidget *parent, int &id, QString &name)
{
    const QSqlDatabase db = dmData->dbQXV2();
    if (const auto &seam = qv::salesSeams().pickClient) {
        // The seam writes to a local, which keeps the caller's id unchanged on cancel. It hands
        // back only an id, so the name is read from the catalogue afterwards.
        int chosen = 0;
        if (!seam(parent, chosen))
            return false;
        id = chosen;
        name = dbText(scalar(db, QStringLiteral("select name from cat_clients where id = ?"), {chosen}));
        return true;
    }
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("frmClientAdmin"));
    dlg.setWindowTitle(QStringLiteral("Clientes"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *find = named(new QLineEdit(&dlg), "edFind");
    find->setPlaceholderText(QStringLiteral("Buscar..."));
    layout->addWidget(find);
    auto *model = new QStandardItemModel(0, 2, &dlg);
    model->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Nombre")});
    QSqlQuery q = run(db, QStringLiteral("select id, name from cat_clients order by name"));
    while (q.next())
        model->appendRow({new QStandardItem(q.value(0).toString()), new QStandardItem(dbText(q.value(1)))});
    auto *proxy = new QSortFilterProxyModel(&dlg);
    proxy->setSourceModel(model);
    // The search looks at the name column alone and matches the typed text anywhere in it, as
    // plain text and not as a pattern.
    proxy->setFilterKeyColumn(1);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    QObject::connect(find, &QLineEdit::textChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);
    auto *view = named(new QTableView(&dlg), "tvClients");
    view->setModel(proxy);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(view);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(view, &QTableView::doubleClicked, &dlg, &QDialog::accept);
    layout->addWidget(buttons);
    dlg.resize(520, 480);
    // Selecting the first row makes it current, so OK works at once. A search can still leave no
    // current row, which is why the index is tested after exec().
    if (proxy->rowCount() > 0)
        view->selectRow(0);
    if (dlg.exec() != QDialog::Accepted || !view->currentIndex().isValid())
        return false;
    // This is a row of the filtered list, so it must be read through the proxy: if the search
    // leaves only source row 7, that client is row 0 here.
    const int row = view->currentIndex().row();
    id = proxy->index(row, 0).data().toInt();
    name = proxy->index(row, 1).data().toString();
    return true;
}

void showPipeline(QTableView *view, const QvReport::Pipeline &data, const QStringList &captions,
                  const QStringList &fields)
{
    // A standard model already on the view is refilled, so repeated calls do not pile up models;
    // the view owns the one created here.
    auto *model = qobject_cast<QStandardItemModel *>(view->model());
    if (!model) {
        model = new QStandardItemModel(view);
        view->setModel(model);
    }
    // Resolves each field name to its index once, before the row loop. A negative index is kept as
    // a column with empty cells, so the captions stay aligned.
    QList<int> shown;
    for (const QString &f : fields.isEmpty() ? data.fields() : fields)
        shown << data.fieldIndex(f);
    model->clear();
    // clear() also dropped the columns and headers, and setHeaderData needs an existing column, so
    // the count is set first.
    model->setColumnCount(int(shown.size()));
    // Captions go by position, and field names fill in for the rest: with five fields and two
    // captions, columns 2 to 4 show their field names.
    for (int c = 0; c < shown.size(); ++c)
        model->setHeaderData(c, Qt::Horizontal,
                             c < captions.size() ? captions.at(c) : (fields.isEmpty() ? data.fields() : fields).at(c));
    for (int r = 0; r < data.rowCount(); ++r) {
        QList<QStandardItem *> row;
        for (int field : shown) {
            // Cells are stored as text. Only a pure QDate gets the day-first format; other types
            // use QVariant's own conversion.
            const QVariant v = field < 0 ? QVariant() : data.value(r, field);
            auto *item = new QStandardItem(v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                                          : v.toString());
            item->setEditable(false);
            row << item;
        }
        model->appendRow(row);
    }
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// These queries must keep the id in column 0 and the text in column 1, because reloadLookup reads
// them by position; that is why a text column called nombre serves as well as name.
QString providersSql() { return QStringLiteral("select id, name from cat_provs order by name"); }
QString categoriesSql() { return QStringLiteral("select id, name from cat_cats order by name"); }
QString brandsSql() { return QStringLiteral("select id, name from cat_brands order by name"); }
QString groups1Sql() { return QStringLiteral("select id, name from cat_group1 order by name"); }
QString groups2Sql() { return QStringLiteral("select id, name from cat_group2 order by name"); }
// Ordered by id, unlike the other catalogues here, which are ordered by their text.
QString priceDefsSql() { return QStringLiteral("select id, name from price_definitions order by id"); }
QString employeesSql() { return QStringLiteral("select id, name from cat_employees order by name"); }
QString sellersSql() { return QStringLiteral("select id, nombre from cat_seller order by nombre"); }
QString clientClassesSql() { return QStringLiteral("select id, name from cat_client_class order by name"); }

} // namespace qv::reports::ui
