/*
 * Shows chosen months of one year side by side, with five summary boxes under them. The
 * constructor builds the filters, an empty scrolling strip and the boxes; showing the dialog
 * presets the year and month but loads no data. The filter button does the loading: it drops the
 * previous grids, runs one comparisonMonth per ticked month with the shared totals, then lays the
 * grids out in calendar order and writes the totals. The totals must be zeroed before that loop
 * and read after it.
 */
#include "main/reports/frm_comparativo.h"

#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/ui/frm_splash.h"
#include "main/reports/ui/ReportWidgets.h"
#include "report_format.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QSqlQuery>

#include <algorithm>

using namespace qv::reports;
using namespace qv::reports::ui;

namespace {

QString money(qv::Currency c) { return QvReport::formatValue(c.toSql(), QStringLiteral("$#,##0.00")); }


} // namespace

Tfrmcomparativo::Tfrmcomparativo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmcomparativo"));
    setWindowTitle(QStringLiteral("Comparativo"));
    const QSqlDatabase db = dmData->dbQXV2();
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *kind = new QGroupBox(QStringLiteral("Tipo de compartivo"), this);
    auto *kl = new QVBoxLayout(kind);
    rgProducto = named(new QComboBox(kind), "rgProducto");
    rgProducto->addItems({QStringLiteral("Clientes"), QStringLiteral("Productos")});
    spnYear = named(new QSpinBox(kind), "spnYear");
    spnYear->setRange(1900, 9999);
    kl->addWidget(rgProducto);
    kl->addWidget(spnYear);
    top->addWidget(kind);
    chMeses = monthChecks(this);
    top->addWidget(chMeses, 1);
    auto *other = new QGroupBox(QStringLiteral("Otros datos"), this);
    auto *ol = new QFormLayout(other);
    chGiro = check("chGiro", QStringLiteral("Giro comercial"), other);
    lucbCategorias = lookup("lucbCategorias", db, clientClassesSql(), other);
    enables(chGiro, lucbCategorias);
    chSubGrupo = check("chSubGrupo", QStringLiteral("Grupo"), other);
    lucbSubGrupo = named(new QComboBox(other), "lucbSubGrupo");
    // A blank entry carrying id 0 stands for no group until a class change refills this combo
    // through reloadSubGroups.
    lucbSubGrupo->addItem(QString(), 0);
    enables(chSubGrupo, lucbSubGrupo);
    // Connected after lookup() has built the class combo, so index changes during its creation do
    // not reach reloadSubGroups.
    connect(lucbCategorias, &QComboBox::currentIndexChanged, this,
            [this] { reloadSubGroups(lucbSubGrupo, lucbCategorias); });
    ol->addRow(chGiro, lucbCategorias);
    ol->addRow(chSubGrupo, lucbSubGrupo);
    top->addWidget(other);
    auto *filtrar = named(new QPushButton(QStringLiteral("Filtrar"), this), "cxButton1");
    top->addWidget(filtrar);
    layout->addLayout(top);
    ScrollBox1 = named(new QScrollArea(this), "ScrollBox1");
    ScrollBox1->setWidgetResizable(true);
    // Created without a parent because setWidget below hands its ownership to the scroll area.
    m_grids = new QWidget;
    new QHBoxLayout(m_grids);
    m_grids->layout()->setAlignment(Qt::AlignLeft);
    ScrollBox1->setWidget(m_grids);
    layout->addWidget(ScrollBox1, 1);
    auto *totalsRow = new QGridLayout;
    // Pairs the address of each member pointer with its object name and caption, so that one loop
    // can create the box and store it in the member.
    const struct
    {
        QLineEdit **edit;
        const char *name, *caption;
    } boxes[] = {{&edV, "edV", "Ventas totales"}, {&edU, "edU", "Utilidad "}, {&edG, "edG", "Gastos totales"},
                 {&edGN, "edGN", "Ganancia neta"}, {&edC, "edC", "Costo recuperado"}};
    int c = 0;
    for (const auto &b : boxes) {
        *b.edit = named(new QLineEdit(this), b.name);
        (*b.edit)->setReadOnly(true);
        (*b.edit)->setAlignment(Qt::AlignRight);
        // The caption goes in row 0 and its box in row 1 of the same column; c advances only once
        // both are placed.
        totalsRow->addWidget(new QLabel(QString::fromUtf8(b.caption), this), 0, c);
        totalsRow->addWidget(*b.edit, 1, c++);
    }
    layout->addLayout(totalsRow);
    connect(filtrar, &QPushButton::clicked, this, &Tfrmcomparativo::cxButton1Click);
    resize(1000, 700);
}

void Tfrmcomparativo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QDate today = QDate::currentDate();
    spnYear->setValue(today.year());
    // QDate months run from 1 and list rows from 0, so March (3) ticks row 2. Ticks already on
    // other months are left as they are.
    chMeses->item(today.month() - 1)->setCheckState(Qt::Checked);
}

QList<QTableView *> Tfrmcomparativo::grids() const
{
    // Read from the layout rather than from the child list, so the order is the one seen on
    // screen.
    QList<QTableView *> v;
    for (int i = 0; i < m_grids->layout()->count(); ++i)
        if (auto *g = qobject_cast<QTableView *>(m_grids->layout()->itemAt(i)->widget()))
            v << g;
    return v;
}

void Tfrmcomparativo::cxButton1Click()
{
    // comparisonMonth adds to these totals month after month; without the reset a second click
    // would count the earlier run again.
    totals = {};
    TfrmSplash splash(this);
    splash.show();
    // grids() returns a list of its own, so deleting a grid, which also takes it out of the
    // layout, does not disturb this loop.
    for (QTableView *g : grids())
        delete g;
    ComparisonChoice choice;
    choice.products = rgProducto->currentIndex() == 1;
    choice.year = spnYear->value();
    // An unticked box leaves the choice's default in place, whatever its combo still shows.
    if (chGiro->isChecked())
        choice.clientClass = lookupId(lucbCategorias);
    if (chSubGrupo->isChecked())
        choice.subGroup = lookupId(lucbSubGrupo);
    std::vector<ComparisonMonth> built;
    // Runs from December back to January; m is the list row, so the query receives m + 1.
    for (int m = 11; m >= 0; --m) {
        if (chMeses->item(m)->checkState() != Qt::Checked)
            continue;
        if (auto *label = splash.findChild<QLabel *>(QStringLiteral("lblEspere")))
            label->setText(QStringLiteral("Cargando mes ") + chMeses->item(m)->text());
        built.push_back(comparisonMonth(dmData->dbQXV2(), choice, m + 1, totals));
        // The loop blocks the event loop, so without this call the splash would not repaint with
        // the new month's name.
        QApplication::processEvents();
    }
    std::reverse(built.begin(), built.end()); // calendar order, left to right
    for (const ComparisonMonth &month : built) {
        auto *grid = new QTableView(m_grids);
        grid->setObjectName(QStringLiteral("gridMes%1").arg(month.month));
        grid->setFixedWidth(330);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The grid owns its model, so deleting the grid on the next click frees both.
        auto *model = new QStandardItemModel(0, choice.products ? 3 : 2, grid);
        QStringList headers = {month.caption, QStringLiteral("Total de compra")};
        if (choice.products)
            headers << QStringLiteral("# Productos");
        model->setHorizontalHeaderLabels(headers);
        for (const ComparisonRow &r : month.rows) {
            QList<QStandardItem *> row = {new QStandardItem(r.name), new QStandardItem(money(r.total))};
            row[1]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (choice.products)
                row << new QStandardItem(QvReport::formatValue(r.quantity, QStringLiteral("#,##0.00")));
            model->appendRow(row);
        }
        // The month's footer is an ordinary last row of the model, with a blank name, so the row
        // count is one more than the month's data rows.
        QList<QStandardItem *> footer = {new QStandardItem(QString()), new QStandardItem(money(month.footer()))};
        footer[1]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = footer[1]->font();
        bold.setBold(true);
        footer[1]->setFont(bold);
        model->appendRow(footer);
        grid->setModel(model);
        grid->setColumnWidth(0, 200);
        grid->setColumnWidth(1, 95);
        m_grids->layout()->addWidget(grid);
    }
    splash.hide();
    edV->setText(money(totals.ventas));
    edG->setText(money(totals.gastos));
    edU->setText(money(totals.utilidad));
    // Net profit and recovered cost are worked out from the accumulated totals, so they are read
    // after the last month has been added.
    edGN->setText(money(totals.gananciaNeta()));
    edC->setText(money(totals.costoRecuperado()));
}
