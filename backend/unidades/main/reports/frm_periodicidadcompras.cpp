/*
 * Asks for a period, a grouping and optional client filters, then shows the matching sales as a
 * table and a bar chart. The constructor builds the widgets, showEvent puts the period back to
 * today, and choice() turns the widgets into one PeriodicityChoice. cxButton1Click runs two
 * statements from that same choice, one for the list model and one for the chart. Export and print
 * run no query of their own; they start from the rows the last filter left in the table.
 */
#include "main/reports/frm_periodicidadcompras.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/frm_splash.h"
#include "main/reports/ui/BarChart.h"
#include "main/reports/ui/ReportWidgets.h"
#include "report_format.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::reports;
using namespace qv::reports::ui;

Tfrmperiodicidadcompras::Tfrmperiodicidadcompras(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmperiodicidadcompras"));
    setWindowTitle(QStringLiteral("Periodicidad de compras"));
    const QSqlDatabase db = dmData->dbQXV2();
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *left = new QFormLayout;
    rgTipo = named(new QComboBox(this), "rgTipo");
    // The entry order matters: index 0 shows the day page and index 1 the month page of pgFiltro,
    // and choice() reads index 1 as by month. Moving an entry means moving its page too.
    rgTipo->addItems({QStringLiteral("POR DÍA"), QStringLiteral("POR MES")});
    left->addRow(QStringLiteral("Tipo de filtro"), rgTipo);
    pgFiltro = named(new QStackedWidget(this), "pgFiltro");
    auto *tabDia = named(new QWidget(pgFiltro), "tabDia");
    auto *dl = new QFormLayout(tabDia);
    dt1 = dateEdit("dt1", QDate::currentDate(), tabDia);
    dt2 = dateEdit("dt2", QDate::currentDate(), tabDia);
    dl->addRow(QStringLiteral("Inicio"), dt1);
    dl->addRow(QStringLiteral("Fin"), dt2);
    pgFiltro->addWidget(tabDia);
    auto *tabOtros = named(new QWidget(pgFiltro), "tabOtros");
    auto *tl = new QHBoxLayout(tabOtros);
    chMeses = monthChecks(tabOtros);
    spnYear = named(new QSpinBox(tabOtros), "spnYear");
    // A QSpinBox runs from 0 to 99 by default, so without this range a setValue(2024) in showEvent
    // would be clamped to 99.
    spnYear->setRange(1900, 9999);
    tl->addWidget(chMeses, 1);
    tl->addWidget(spnYear);
    pgFiltro->addWidget(tabOtros);
    pgFiltro->setMaximumHeight(110);
    left->addRow(pgFiltro);
    connect(rgTipo, &QComboBox::currentIndexChanged, pgFiltro, &QStackedWidget::setCurrentIndex);
    top->addLayout(left, 1);
    auto *right = new QFormLayout;
    rgCliente = named(new QComboBox(this), "rgCliente");
    // choice() hands the bare index on as the grouping: 0 by client, 1 by product, 2 purchases
    // made. Reordering the entries changes which grouping is queried.
    rgCliente->addItems({QStringLiteral("Agrupado por clientes"), QStringLiteral("Agrupado por producto"),
                         QStringLiteral("Compras realizadas")});
    right->addRow(QStringLiteral("Tipo de filtro"), rgCliente);
    chCliente = check("chCliente", QStringLiteral("Seleccionar cliente"), this);
    auto *clientRow = new QHBoxLayout;
    auto *cmdCliente = named(new QPushButton(QStringLiteral("Seleccionar cliente"), this), "cmdCliente");
    lbCliente = named(new QLabel(this), "lbCliente");
    clientRow->addWidget(cmdCliente);
    clientRow->addWidget(lbCliente, 1);
    enables(chCliente, cmdCliente);
    enables(chCliente, lbCliente);
    // The pick goes into locals first, so FIDCliente and the label change together, and only when
    // pickClient returns true; otherwise the previous client stays.
    connect(cmdCliente, &QPushButton::clicked, this, [this] {
        int id = 0;
        QString name;
        if (pickClient(this, id, name)) {
            FIDCliente = id;
            lbCliente->setText(name);
        }
    });
    right->addRow(chCliente, clientRow);
    chGiro = check("chGiro", QStringLiteral("Giro comercial"), this);
    lucbCategorias = lookup("lucbCategorias", db, clientClassesSql(), this);
    enables(chGiro, lucbCategorias);
    chSubGrupo = check("chSubGrupo", QStringLiteral("Grupo "), this);
    lucbSubGrupo = named(new QComboBox(this), "lucbSubGrupo");
    // Starts with a single blank entry of id 0. The real entries come from reloadSubGroups when
    // the class combo changes, because they depend on the chosen class.
    lucbSubGrupo->addItem(QString(), 0);
    enables(chSubGrupo, lucbSubGrupo);
    connect(lucbCategorias, &QComboBox::currentIndexChanged, this,
            [this] { reloadSubGroups(lucbSubGrupo, lucbCategorias); });
    right->addRow(chGiro, lucbCategorias);
    right->addRow(chSubGrupo, lucbSubGrupo);
    top->addLayout(right, 1);
    auto *buttons = new QVBoxLayout;
    auto *b1 = named(new QPushButton(QStringLiteral("Aplicar filtro"), this), "cxButton1");
    auto *b2 = named(new QPushButton(QStringLiteral("Exportar"), this), "cxButton2");
    auto *b3 = named(new QPushButton(QStringLiteral("Imprimir"), this), "cxButton3");
    buttons->addWidget(b1);
    buttons->addWidget(b2);
    buttons->addWidget(b3);
    buttons->addStretch();
    top->addLayout(buttons);
    layout->addLayout(top);
    auto *splitter = new QSplitter(this);
    // cxButton1Click fills its rows in this column order: group, period, quantity, total.
    list = new QStandardItemModel(0, 4, this);
    list->setHorizontalHeaderLabels(
        {QStringLiteral("Agrupación"), QStringLiteral("Periodo"), QStringLiteral("Cantidad"), QStringLiteral("Total")});
    tvClienteG = named(new QTableView(splitter), "tvClienteG");
    tvClienteG->setModel(list);
    tvClienteG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClienteG->setColumnWidth(0, 160);
    auto *box = named(new QWidget(splitter), "ScrollBox1");
    auto *bl = new QVBoxLayout(box);
    chart = barChart("chVentas", box);
    bl->addWidget(chart);
    splitter->addWidget(tvClienteG);
    splitter->addWidget(box);
    layout->addWidget(splitter, 1);
    connect(b1, &QPushButton::clicked, this, &Tfrmperiodicidadcompras::cxButton1Click);
    connect(b2, &QPushButton::clicked, this, &Tfrmperiodicidadcompras::cxButton2Click);
    connect(b3, &QPushButton::clicked, this, &Tfrmperiodicidadcompras::cxButton3Click);
    resize(1000, 700);
}

// Runs at each showing, so a reopened dialog starts at today in day mode. The client filters, the
// grouping and the listed rows are left alone, and months ticked earlier stay ticked beside the
// current one.
void Tfrmperiodicidadcompras::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QDate today = QDate::currentDate();
    dt1->setDate(today);
    dt2->setDate(today);
    spnYear->setValue(today.year());
    // List rows count from 0 and QDate months from 1: in March month() is 3, so row 2 is ticked.
    chMeses->item(today.month() - 1)->setCheckState(Qt::Checked);
    rgTipo->setCurrentIndex(0);
    pgFiltro->setCurrentIndex(0);
}

// Copies the day range as well as the year and months, whichever page is showing; byMonth carries
// which page is active. A client filter is copied only when its box is ticked, otherwise the field
// keeps its default.
PeriodicityChoice Tfrmperiodicidadcompras::choice() const
{
    PeriodicityChoice c;
    c.byMonth = rgTipo->currentIndex() == 1;
    c.from = dt1->date();
    c.to = dt2->date();
    c.year = spnYear->value();
    c.months = tickedMonths(chMeses);
    c.grouping = rgCliente->currentIndex();
    if (chCliente->isChecked())
        c.client = FIDCliente;
    if (chGiro->isChecked())
        c.clientClass = lookupId(lucbCategorias);
    if (chSubGrupo->isChecked())
        c.subGroup = lookupId(lucbSubGrupo);
    return c;
}

// A ticked class or sub-group with nothing chosen ends the call silently, before the list is
// cleared, so the earlier results stay on screen.
void Tfrmperiodicidadcompras::cxButton1Click()
{
    if ((chGiro->isChecked() && lookupBlank(lucbCategorias)) || (chSubGrupo->isChecked() && lookupBlank(lucbSubGrupo)))
        return;
    // removeRows keeps the header labels set in the constructor; clear() on the model would drop
    // them.
    list->removeRows(0, list->rowCount());
    // Read once and used for both statements, so the table and the chart describe the same filter.
    const PeriodicityChoice c = choice();
    TfrmSplash splash(this);
    splash.show();
    const qv::SqlStatement st = periodicityListSql(c);
    QSqlQuery q = qv::run(dmData->dbQXV2(), st.sql, st.values);
    while (q.next()) {
        const QVariant period = q.value(1);
        // The period can arrive as a date or as another type: 5 March 2024 as a QDate shows as
        // 05/03/2024, anything else goes through dbText.
        const QString periodText = period.typeId() == QMetaType::QDate ? period.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                                       : qv::dbText(period);
        // The result has the total in column 2 and the quantity in column 3, the reverse of the
        // grid, hence value(3) before value(2). The total is rounded to two decimals, so 12.348
        // shows as 12.35.
        QList<QStandardItem *> row = {
            new QStandardItem(qv::dbText(q.value(0))), new QStandardItem(periodText),
            new QStandardItem(QvReport::formatValue(q.value(3), QStringLiteral("0.00"))),
            new QStandardItem(qv::Currency::fromVariant(q.value(2)).roundTo(-2).toString(2))};
        for (QStandardItem *i : row)
            i->setEditable(false);
        list->appendRow(row);
    }
    splash.hide();
    const qv::SqlStatement cs = periodicityChartSql(c);
    QSqlQuery cq = qv::run(dmData->dbQXV2(), cs.sql, cs.values);
    QStringList labels;
    QList<double> totals;
    while (cq.next()) {
        const QVariant period = cq.value(1);
        labels << (period.typeId() == QMetaType::QDate ? period.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                       : qv::dbText(period));
        totals << cq.value(2).toDouble();
    }
    // Cleared first and redrawn only when there are rows, so an empty result leaves no bars from
    // the previous filter.
    clearBars(chart);
    if (!labels.isEmpty())
        drawBars(chart, QString(), QStringLiteral("Ventas por mes"), labels, totals, 0, true);
}

void Tfrmperiodicidadcompras::cxButton2Click()
{
    if (list->rowCount() == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ecnontró datos para procesar."), mtInformation, mbOK);
        return;
    }
    dmData->Export_gird(list, this);
}

void Tfrmperiodicidadcompras::cxButton3Click()
{
    QPrinter printer;
    // The page is set up before the dialog opens, so Letter landscape with half-inch margins (12.7
    // mm) is what the user starts from and can still change there.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    // Prints a picture of the table widget, scaled to the page without distortion: an 800x400 grab
    // on a 1600x1000 viewport has factors 2 and 2.5, takes the smaller one and becomes 1600x800.
    const QPixmap grid = tvClienteG->grab();
    painter.drawPixmap(0, 0, grid.scaled(painter.viewport().size(), Qt::KeepAspectRatio));
}
