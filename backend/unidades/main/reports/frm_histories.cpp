/*
 * Runs five dialogs: a product's history, a client's purchases, one document's lines, the stock
 * adjustments and the reprinting of notes. They share one path: a statement builder gives SQL with
 * bound values, fetch runs it, and the resulting pipeline fills a grid, a bar chart or a few
 * labels. The product and document dialogs read their id member as they are shown, so the caller
 * must set it before that. Two grids also carry their column layout across refills and store it on
 * closing, with the cost column handled apart from the user's own choices.
 */
#include "main/reports/frm_histories.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/print/TemplatePrint.h"
#include "core/seams/SpanishMessageDialog.h"
#include "main/reports/Analytics.h"
#include "main/reports/ui/BarChart.h"
#include "main/reports/ui/ReportWidgets.h"
#include "products/ui/GridLayouts.h"
#include "report_format.h"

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
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include <functional>
#include <QVBoxLayout>

#include <cmath>

using namespace qv::reports;
using namespace qv::reports::ui;

namespace {

// Runs on the dbQXV2 connection with the statement's values passed separately from its text, so
// callers never splice a value into the SQL.
QvReport::Pipeline fetch(const qv::SqlStatement &st, const QString &name = QStringLiteral("data"))
{
    return qv::queryPipeline(dmData->dbQXV2(), name, st.sql, st.values);
}

// Shared set-up for the grids here: whole rows are selected and cells cannot be edited. Two
// dialogs have a member of the same name, so they call this one as ::grid.
QTableView *grid(const char *name, QWidget *parent)
{
    auto *v = named(new QTableView(parent), name);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return v;
}

QString money(const QVariant &v) { return QvReport::formatValue(v, QStringLiteral("$#,##0.00")); }


// "Costo" of the product history's lines grid; "Ganancia" of a document's lines.
constexpr int HistoryCostColumn = 16;
// Both positions count from 0 in the caption lists given to showPipeline: "Costo" is the 17th
// caption, hence 16, and "Ganancia" the 8th, hence 7. Moving a caption without changing these
// would hide and store the wrong column.
constexpr int DetailProfitColumn = 7;

// Fills a grid keeping its layout: the one the user left it in, else the stored one.
template<class Fill>
void keepingLayout(QTableView *view, const QString &name, Fill fill)
{
    // Taken before fill(), which may reset the columns. No model, or one without columns, means
    // nothing has been shown yet; the text stays empty and the stored layout is used instead.
    const QString layout = view->model() && view->model()->columnCount() > 0 ? qv::ui::viewLayoutText(view) : QString();
    fill();
    if (layout.isEmpty())
        qv::products::ui::restoreGrid(view, name);
    else
        qv::ui::restoreViewLayout(view, layout);
}

// `costColumn` (when given) is hidden from a user barred from costs, not by the
// user's choice: it is stored as shown.
void storeLayoutOnClose(QDialog *window, QTableView *view, const QString &name, int costColumn = -1)
{
    // finished fires whether the dialog is accepted or rejected. The view is the context object,
    // so the connection ends with it.
    QObject::connect(window, &QDialog::finished, view, [view, name, costColumn] {
        // Without this, closing the window as a barred user would store the column as hidden, and
        // it would stay hidden later for a user who may see costs.
        if (costColumn >= 0)
            view->showColumn(costColumn);
        qv::products::ui::storeGrid(view, name);
    });
}

// After the stored layout: the grid, and the print made from it, show no cost to a user barred from costs.
void hideBarredCost(QTableView *view, int costColumn)
{
    // Must run after the layout is restored, since a restored layout can show the column again.
    if (!dmData->ver_precio_costo())
        view->hideColumn(costColumn);
}

// The grid's shown columns and rows from `top`, at their screen widths scaled to
// the page, continued on new pages; where the painter stands after the last row.
int paintGrid(QPainter &painter, QPrinter &printer, const QTableView *grid, int top)
{
    const QAbstractItemModel *m = grid->model();
    const QRect page = painter.viewport();
    QList<int> columns;
    int total = 0;
    // A view without a model collects no columns, and the function then returns top without having
    // drawn anything.
    for (int c = 0; m && c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) {
            columns << c;
            // Counting a zero width as 1 keeps total above 0, which the division in paintRow
            // relies on.
            total += std::max(grid->columnWidth(c), 1);
        }
    if (columns.isEmpty())
        return top;
    // Height of one row: the text height plus 4 units of spacing, measured with the painter's
    // normal font.
    const int line = painter.fontMetrics().height() + 4;
    // Draws one row of cells, asking the callback for the text of each model column, so the header
    // and the data rows share the same positions.
    const auto paintRow = [&](int y, const std::function<QString(int)> &text) {
        int x = 0;
        for (int c : std::as_const(columns)) {
            // Each column gets its share of the page: on a page 1000 wide, screen widths of 200
            // and 300 become 400 and 600. Integer division rounds down, so a row cannot run past
            // the right edge.
            const int w = page.width() * std::max(grid->columnWidth(c), 1) / total;
            // The cell is 2 units narrower than its column, which keeps neighbouring texts apart;
            // longer text is cut with an ellipsis.
            painter.drawText(QRect(x, y, w - 2, line), Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(text(c), Qt::ElideRight, w - 2));
            x += w;
        }
    };
    // Draws the captions in bold with a rule under them and returns the y of the first data row, 2
    // units below the rule.
    const auto header = [&](int y) {
        QFont bold = painter.font();
        bold.setBold(true);
        // Saved and restored around the bold font, so the data rows are drawn in the normal one.
        painter.save();
        painter.setFont(bold);
        paintRow(y, [m](int c) { return m->headerData(c, Qt::Horizontal).toString(); });
        painter.restore();
        painter.drawLine(0, y + line, page.width(), y + line);
        return y + line + 2;
    };
    int y = header(top);
    for (int r = 0; r < m->rowCount(); ++r) {
        // Hidden rows are skipped before the page check, so they neither take up space nor start a
        // new page.
        if (grid->isRowHidden(r))
            continue;
        // Checked before drawing, so no row is split: with a page height of 600 and rows of 20, a
        // row due at 590 would end at 610 and moves to the next page.
        if (y + line > page.height()) {
            printer.newPage();
            // Later pages carry no caption line, so the headings start at the very top.
            y = header(0);
        }
        paintRow(y, [m, r](int c) { return m->index(r, c).data().toString(); });
        y += line;
    }
    return y;
}

// Prints the chart as an image on a landscape letter page, through the preview;
// with a grid, the grid's rows come first and the image after them.
void printChart(QWidget *owner, QChartView *chart, const QString &caption, const QTableView *grid = nullptr)
{
    const QString file = dmData->PATH_TMP + QStringLiteral("Foto_Rep1.bmp");
    // Captured once, before the preview opens; repaints of the preview and the printing itself
    // then draw this same picture.
    const QPixmap picture = chart->grab();
    picture.save(file, "BMP");
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    QPrintPreviewDialog preview(&printer, owner);
    // The slot can run several times, as the preview asks for the pages again when its settings
    // change. It captures locals by reference, which holds because exec() below does not return
    // until the preview is closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, owner, [&](QPrinter *p) {
        QPainter painter(p);
        painter.drawText(QPointF(0, 20), caption);
        const QRect page = painter.viewport();
        if (grid) {
            // Starts at 40 to leave room for the caption drawn at 20.
            paintGrid(painter, *p, grid, 40);
            p->newPage();
        }
        // After a grid the picture has a page of its own and starts at 0; alone it shares the page
        // with the caption and starts at 40, with its available height reduced by the same amount.
        const int top = grid ? 0 : 40;
        const QPixmap scaled = picture.scaled(page.width(), page.height() - top, Qt::KeepAspectRatio);
        painter.drawPixmap(0, top, scaled);
    });
    preview.exec();
}

} // namespace

// ---- TfrmhistProductos -------------------------------------------------------------------------

TfrmhistProductos::TfrmhistProductos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmhistProductos"));
    setWindowTitle(QStringLiteral("Historial de productos"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    dtIni = dateEdit("dtIni", QDate::currentDate(), this);
    dtFin = dateEdit("dtFin", QDate::currentDate(), this);
    top->addWidget(new QLabel(QStringLiteral("Fecha de inicio"), this));
    top->addWidget(dtIni);
    top->addWidget(new QLabel(QStringLiteral("al"), this));
    top->addWidget(dtFin);
    auto *filtro = named(new QPushButton(QStringLiteral("&Filtro"), this), "cmdFiltro");
    auto *imprimir = named(new QPushButton(QStringLiteral("&Imprimir"), this), "cmdImprimir");
    top->addWidget(filtro);
    top->addWidget(imprimir);
    top->addStretch();
    layout->addLayout(top);
    auto *data = new QGroupBox(QStringLiteral("Datos del producto"), this);
    auto *df = new QFormLayout(data);
    lbCodigo = named(new QLabel(data), "lbCodigo");
    lbNombre = named(new QLabel(data), "lbNombre");
    lbCodigoProv = named(new QLabel(data), "lbCodigoProv");
    lbBarcode = named(new QLabel(data), "lbBarcode");
    df->addRow(QStringLiteral("Código"), lbCodigo);
    df->addRow(QStringLiteral("Nombre"), lbNombre);
    df->addRow(QStringLiteral("Código proveedor"), lbCodigoProv);
    df->addRow(QStringLiteral("Código de barras"), lbBarcode);
    layout->addWidget(data);
    auto *tabs = new QTabWidget(this);
    tvHProductos = grid("tvHProductos", tabs);
    tabs->addTab(tvHProductos, QStringLiteral("Lista de documentos relacionados al producto"));
    auto *chartPage = new QWidget(tabs);
    auto *cl = new QVBoxLayout(chartPage);
    auto *row = new QHBoxLayout;
    cbTipo = named(new QComboBox(chartPage), "cbTipo");
    cbTipo->addItems({QStringLiteral("Por Día"), QStringLiteral("Por Mes")});
    auto *aplicar = named(new QPushButton(QStringLiteral("Aplicar"), chartPage), "cmdAplicar");
    row->addWidget(new QLabel(QStringLiteral("Tipo de  filtro : "), chartPage));
    row->addWidget(cbTipo);
    row->addWidget(aplicar);
    row->addStretch();
    cl->addLayout(row);
    chGrafico = barChart("chGrafico", chartPage);
    cl->addWidget(chGrafico);
    tabs->addTab(chartPage, QStringLiteral("Gráfico de ventas en el rango de fechas seleccionado"));
    layout->addWidget(tabs);
    connect(filtro, &QPushButton::clicked, this, &TfrmhistProductos::cmdFiltroClick);
    connect(aplicar, &QPushButton::clicked, this, &TfrmhistProductos::cmdAplicarClick);
    connect(imprimir, &QPushButton::clicked, this, &TfrmhistProductos::cmdImprimirClick);
    // Passing the cost column makes closing store it as shown, even when hideBarredCost has hidden
    // it.
    storeLayoutOnClose(this, tvHProductos, QStringLiteral("hproductos.view"), HistoryCostColumn);
    resize(1000, 700);
}

void TfrmhistProductos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing resets the range to the last month. addMonths keeps to valid dates: from 31
    // March it gives the last day of February.
    dtIni->setDate(QDate::currentDate().addMonths(-1));
    dtFin->setDate(QDate::currentDate());
    cmdFiltroClick();
}

// Refreshes the whole dialog for the current dates: the product's labels, the document lines and,
// through cmdAplicarClick, the chart.
void TfrmhistProductos::cmdFiltroClick()
{
    if (dtIni->text().trimmed().isEmpty() && dtFin->text().trimmed().isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha seleccionado las fechas de corte."), mtError, mbOK);
        return;
    }
    const QvReport::Pipeline product = fetch(productDataSql(FIDP));
    // When the product is not found the labels keep their previous text.
    if (product.rowCount() > 0) {
        lbCodigo->setText(product.value(0, QStringLiteral("CODE")).toString());
        lbNombre->setText(product.value(0, QStringLiteral("DESC_SHORT")).toString());
        lbCodigoProv->setText(product.value(0, QStringLiteral("CODE_EX")).toString());
        lbBarcode->setText(product.value(0, QStringLiteral("BARCODE")).toString());
    }
    // The refill runs inside keepingLayout, so column widths and order changed by the user survive
    // a new filter.
    keepingLayout(tvHProductos, QStringLiteral("hproductos.view"), [this] {
        showPipeline(tvHProductos, fetch(productLinesSql(FIDP, dtIni->date(), dtFin->date())),
                     {QStringLiteral("Folio"), QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("Documento"),
                      QStringLiteral("Estatus"), QStringLiteral("Código"), QStringLiteral("Código proveedor"),
                      QStringLiteral("Código de barras"), QStringLiteral("Cantidad"), QStringLiteral("Descripción"),
                      QStringLiteral("Precio"), QStringLiteral("Iva"), QStringLiteral("Total"), QStringLiteral("Descuento"),
                      QStringLiteral("Usuario"), QStringLiteral("Cliente"), QStringLiteral("Costo")});
        // Column 17 comes right after "Costo" and has no caption in the list above, so it is kept
        // out of sight.
        tvHProductos->hideColumn(17);
    });
    // Placed after keepingLayout because the layout restored there may have the cost column
    // visible.
    hideBarredCost(tvHProductos, HistoryCostColumn);
    cmdAplicarClick();
}

// Draws one bar per row of the chart query, grouped by day or, with the second entry of cbTipo, by
// month. It uses the dates in the editors, so "Aplicar" can redraw the chart without reloading the
// grid.
void TfrmhistProductos::cmdAplicarClick()
{
    const QvReport::Pipeline rows = fetch(productChartSql(FIDP, dtIni->date(), dtFin->date(), cbTipo->currentIndex() == 1));
    if (rows.rowCount() == 0) {
        // Clearing here keeps the bars of an earlier range from standing under dates that have no
        // sales.
        clearBars(chGrafico);
        return;
    }
    QStringList labels;
    QList<double> quantities;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const double q = rows.value(r, QStringLiteral("CANTIDAD")).toDouble();
        // The label carries the exact quantity and the formatted amount under the day or month,
        // for instance "# 2.5 -> " followed by the money text.
        labels << rows.value(r, QStringLiteral("LINEAX")).toString() + QStringLiteral("\n\r# ") +
                      QString::number(q) + QStringLiteral(" -> ") + money(rows.value(r, QStringLiteral("TOTAL")));
        // Bars use whole units: a quantity of 2.5 draws a bar of 2 while its label still says 2.5.
        // The axis top is worked out from these rounded values.
        quantities << std::floor(q);
    }
    drawBars(chGrafico, QStringLiteral("Ventas del ") + dtIni->text() + QStringLiteral(" al ") + dtFin->text(),
             QString(), labels, quantities, quantityAxisTop(quantities), false);
}

// Passes the grid as well, so the print lists the document lines with their visible columns first
// and puts the chart on a page of its own.
void TfrmhistProductos::cmdImprimirClick() { printChart(this, chGrafico, QStringLiteral("Historial "), tvHProductos); }

// ---- TfrmHistorialClienteProds -----------------------------------------------------------------

TfrmHistorialClienteProds::TfrmHistorialClienteProds(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHistorialClienteProds"));
    setWindowTitle(QStringLiteral("Historial de productos por cliente"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lbCliente = named(new QLabel(QStringLiteral("No se ha seleccionado un cliente."), this), "lbCliente");
    auto *cliente = named(new QPushButton(QStringLiteral("Cliente"), this), "cmdCliente");
    auto *filtro = named(new QPushButton(QStringLiteral("&Filtro"), this), "cmdFiltro");
    auto *imprimir = named(new QPushButton(QStringLiteral("&Imprimir"), this), "cmdImprimir");
    top->addWidget(lbCliente, 1);
    top->addWidget(cliente);
    top->addWidget(filtro);
    top->addWidget(imprimir);
    layout->addLayout(top);
    auto *period = new QHBoxLayout;
    chMeses = monthChecks(this);
    auto *yearBox = new QGroupBox(QStringLiteral("Año de operaciones"), this);
    auto *yl = new QHBoxLayout(yearBox);
    spnYear = named(new QSpinBox(yearBox), "spnYear");
    spnYear->setRange(1900, 9999);
    yl->addWidget(spnYear);
    period->addWidget(chMeses, 1);
    period->addWidget(yearBox);
    layout->addLayout(period);
    auto *tabs = new QTabWidget(this);
    auto *sales = new QWidget(tabs);
    auto *sl = new QVBoxLayout(sales);
    chGrafico = barChart("chGrafico", sales);
    tvClienteProds = grid("tvClienteProds", sales);
    chIngresomes = barChart("chIngresomes", sales);
    auto *charts = new QHBoxLayout;
    charts->addWidget(chGrafico);
    charts->addWidget(chIngresomes);
    sl->addLayout(charts, 2);
    sl->addWidget(tvClienteProds, 1);
    tabs->addTab(sales, QStringLiteral("Historial de ventas"));
    auto *folios = new QWidget(tabs);
    auto *fl = new QVBoxLayout(folios);
    auto *frow = new QHBoxLayout;
    chFechas = check("chFechas", QStringLiteral("Fecha de inicio"), folios);
    dtP1 = dateEdit("dtP1", QDate::currentDate(), folios);
    dtP2 = dateEdit("dtP2", QDate::currentDate(), folios);
    // One box governs both dates; cmdFiltroFoliosClick reads the same box to decide whether the
    // dates count at all.
    enables(chFechas, dtP1);
    enables(chFechas, dtP2);
    cbEstatus = named(new QComboBox(folios), "cbEstatus");
    // The entry's position, not its text, goes to clientFoliosSql, so the order of these three
    // must match what that statement expects.
    cbEstatus->addItems({QStringLiteral("Todos"), QStringLiteral("Pendientes"), QStringLiteral("Pagados")});
    auto *ffiltro = named(new QPushButton(QStringLiteral("&Filtro"), folios), "cmdFiltroFolios");
    frow->addWidget(chFechas);
    frow->addWidget(dtP1);
    frow->addWidget(new QLabel(QStringLiteral(" al "), folios));
    frow->addWidget(dtP2);
    frow->addWidget(cbEstatus);
    frow->addWidget(ffiltro);
    frow->addStretch();
    fl->addLayout(frow);
    tvPendientes = grid("tvPendientes", folios);
    fl->addWidget(tvPendientes);
    tabs->addTab(folios, QStringLiteral("Historial de ventas por folio"));
    layout->addWidget(tabs, 1);
    connect(cliente, &QPushButton::clicked, this, &TfrmHistorialClienteProds::cmdClienteClick);
    connect(filtro, &QPushButton::clicked, this, &TfrmHistorialClienteProds::cmdFiltroClick);
    connect(ffiltro, &QPushButton::clicked, this, &TfrmHistorialClienteProds::cmdFiltroFoliosClick);
    connect(imprimir, &QPushButton::clicked, this, &TfrmHistorialClienteProds::cmdImprimirClick);
    // Clicking a product row draws that product's monthly sales in the left chart.
    connect(tvClienteProds, &QTableView::clicked, this, [this](const QModelIndex &i) { productChart(i.row()); });
    resize(1000, 720);
}

void TfrmHistorialClienteProds::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QDate today = QDate::currentDate();
    spnYear->setValue(today.year());
    // Ticks January up to and including the current month: in May, month() is 5 and rows 0 to 4
    // are ticked. Later months are unticked, so an earlier selection does not survive a new
    // showing.
    for (int m = 0; m < 12; ++m)
        chMeses->item(m)->setCheckState(m < today.month() ? Qt::Checked : Qt::Unchecked);
    cmdFiltroClick();
}

// The qualified name is needed because this member hides the free function of the same name.
QList<int> TfrmHistorialClienteProds::tickedMonths() const { return qv::reports::ui::tickedMonths(chMeses); }

void TfrmHistorialClienteProds::cmdClienteClick()
{
    int id = 0;
    QString name;
    // Cancelling the choice leaves the current client and both tabs untouched.
    if (!pickClient(this, id, name))
        return;
    FIDCliente = id;
    lbCliente->setText(name);
    // The two tabs have separate queries, so both are run again for the new client.
    cmdFiltroClick();
    cmdFiltroFoliosClick();
}

void TfrmHistorialClienteProds::cmdFiltroClick()
{
    // Read once, so the grid and the income chart below cover the same months.
    const QList<int> months = tickedMonths();
    showPipeline(tvClienteProds, fetch(clientProductsSql(FIDCliente, spnYear->value(), months)),
                 {QStringLiteral("id"), QStringLiteral("Producto"), QStringLiteral("Año"), QStringLiteral("mes_"),
                  QStringLiteral("Mes"), QStringLiteral("Cantidad"), QStringLiteral("Total"),
                  QStringLiteral("Precio prom")});
    // The product id stays in the model although hidden: productChart reads it from column 0 of
    // the clicked row. Moving that column would break the click.
    tvClienteProds->hideColumn(0);
    tvClienteProds->hideColumn(3);
    const QvReport::Pipeline income = fetch(clientIncomeSql(FIDCliente, spnYear->value(), months));
    // Cleared before the empty check, so a client or year without income shows an empty chart and
    // not the previous one.
    clearBars(chIngresomes);
    if (income.rowCount() == 0)
        return;
    QStringList labels;
    QList<double> totals;
    for (int r = 0; r < income.rowCount(); ++r) {
        labels << income.value(r, QStringLiteral("MES")).toString();
        totals << income.value(r, QStringLiteral("TOTALINGRESO")).toDouble();
    }
    drawBars(chIngresomes, QStringLiteral("Resumen de ventas año : ") + QString::number(spnYear->value()), QString(),
             labels, totals, runningAxisTop(totals), true);
}

void TfrmHistorialClienteProds::productChart(int row)
{
    auto *model = tvClienteProds->model();
    // Leaves the chart alone when the grid has no model yet or the row lies outside it.
    if (!model || row < 0 || row >= model->rowCount())
        return;
    const int product = model->index(row, 0).data().toInt();
    const QvReport::Pipeline rows =
        fetch(clientProductChartSql(FIDCliente, product, spnYear->value(), tickedMonths()));
    clearBars(chGrafico);
    if (rows.rowCount() == 0)
        return;
    QStringList labels;
    QList<double> totals;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The quantity goes into the label, as in "(# 2.00)" after the month, because the bar's
        // height shows the amount.
        labels << rows.value(r, QStringLiteral("MES")).toString() + QStringLiteral(" (# ") +
                      QvReport::formatValue(rows.value(r, QStringLiteral("QTY")), QStringLiteral("#,##0.00")) +
                      QStringLiteral(")");
        totals << rows.value(r, QStringLiteral("TOTAL")).toDouble();
    }
    // The title takes the product's name from row 0, which exists because the empty result
    // returned above.
    drawBars(chGrafico,
             rows.value(0, QStringLiteral("PRODUCTO")).toString() + QStringLiteral(" Ventas al ") +
                 QString::number(spnYear->value()),
             QString(), labels, totals, runningAxisTop(totals), true);
}

void TfrmHistorialClienteProds::cmdFiltroFoliosClick()
{
    // Left empty when the box is unticked, which tells clientFoliosSql that there is no date
    // condition; the disabled editors still hold dates, but these are not passed on.
    std::optional<std::pair<QDate, QDate>> range;
    if (chFechas->isChecked())
        range = std::make_pair(dtP1->date(), dtP2->date());
    showPipeline(tvPendientes, fetch(clientFoliosSql(FIDCliente, cbEstatus->currentIndex(), range)),
                 {QStringLiteral("Folio"), QStringLiteral("Fecha"), QStringLiteral("Cliente"), QStringLiteral("Cantidad"),
                  QStringLiteral("Descripción"), QStringLiteral("Unitario"), QStringLiteral("Pagados"),
                  QStringLiteral("Pendiente"), QStringLiteral("Estatus")});
    // The rows belong to the one client already named at the top of the dialog, so the client
    // column is hidden.
    tvPendientes->hideColumn(2);
}

// Without a grid argument the print holds just the product chart, on a single page.
void TfrmHistorialClienteProds::cmdImprimirClick() { printChart(this, chGrafico, QString()); }

double TfrmHistorialClienteProds::axisTop(QChartView *chart) { return leftAxisTop(chart); }

// ---- Tfrmlistdetailpartsdoc --------------------------------------------------------------------

Tfrmlistdetailpartsdoc::Tfrmlistdetailpartsdoc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmlistdetailpartsdoc"));
    setWindowTitle(QStringLiteral("Lista detalle de  documentos"));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Datos generales"), this);
    auto *bl = new QVBoxLayout(box);
    lbDatos = named(new QLabel(box), "lbDatos");
    // Lets the user select and copy the folio, RFC or notes with the mouse.
    lbDatos->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bl->addWidget(lbDatos);
    layout->addWidget(box);
    tvDetailD = grid("tvDetailD", this);
    layout->addWidget(tvDetailD, 1);
    // Stores the profit column as shown, in step with the hiding done at the end of showEvent.
    storeLayoutOnClose(this, tvDetailD, QStringLiteral("selectDetailD.View"), DetailProfitColumn);
    resize(960, 600);
}

// Loads the header text and the lines for the document id in FID, again at each showing. A
// document that is not found leaves the header label as it was.
void Tfrmlistdetailpartsdoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QvReport::Pipeline h = fetch(documentHeaderSql(FID));
    if (h.rowCount() > 0) {
        // Short reader for a text field of the single header row; amounts bypass it because
        // money() needs the raw value.
        const auto v = [&h](const char *f) { return h.value(0, QLatin1String(f)).toString(); };
        lbDatos->setText(QStringLiteral("Folio : %1    Fecha : %2    Hora : %3\nRFC : %4    Cliente : %5\n"
                                        "Total : %6    Pagado : %7    Pendiente : %8\n%9")
                             .arg(v("FOLIO"), v("DOC_DATE"), v("DOC_TIME"), v("RFC"), v("CLIENTE"),
                                  money(h.value(0, QStringLiteral("AMOUNT_TOTAL"))),
                                  money(h.value(0, QStringLiteral("AMOUNT_PAYMENT"))),
                                  money(h.value(0, QStringLiteral("AMOUNT_SALDO"))), v("NOTAS_")));
    }
    // Matched by position with the captions below, eleven of each: "GANANCIA" is at index 7 in
    // both, where DetailProfitColumn expects it. Add, remove or move entries in both lists
    // together.
    const QStringList fields = {QStringLiteral("QTY"), QStringLiteral("CODE"), QStringLiteral("DESC_SHORT"),
                                QStringLiteral("CODE_EX"), QStringLiteral("BARCODE"), QStringLiteral("PRECIO_UNITARIO"),
                                QStringLiteral("TOTAL"), QStringLiteral("GANANCIA"), QStringLiteral("MONTO_DESCUENTO"),
                                QStringLiteral("MONEDA"), QStringLiteral("CAMBIO")};
    keepingLayout(tvDetailD, QStringLiteral("selectDetailD.View"), [&] {
        showPipeline(tvDetailD, fetch(documentLinesSql(FID)),
                     {QStringLiteral("Cantidad"), QStringLiteral("Código"), QStringLiteral("Descripción"),
                      QStringLiteral("Código proveedor"), QStringLiteral("Código de barras"),
                      QStringLiteral("Precio unitario"), QStringLiteral("Total"), QStringLiteral("Ganancia"),
                      QStringLiteral("Descuento"), QStringLiteral("Moneda"), QStringLiteral("Cambio")},
                     fields);
    });
    // The profit column counts as cost information here, so it follows the same permission as the
    // cost column of the product history.
    hideBarredCost(tvDetailD, DetailProfitColumn);
}

// ---- TfrmListaAjustes --------------------------------------------------------------------------

TfrmListaAjustes::TfrmListaAjustes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListaAjustes"));
    setWindowTitle(QStringLiteral("Lista de ajustes"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    dtIni = dateEdit("dtIni", QDate::currentDate(), this);
    dtFin = dateEdit("dtFin", QDate::currentDate(), this);
    auto *filtrar = named(new QPushButton(QStringLiteral("Filtrar"), this), "cmdFiltrar");
    auto *exportar = named(new QPushButton(QStringLiteral("Exportar"), this), "cmdExportar");
    top->addWidget(new QLabel(QStringLiteral("Fecha Inicial"), this));
    top->addWidget(dtIni);
    top->addWidget(new QLabel(QStringLiteral("Fecha Final"), this));
    top->addWidget(dtFin);
    top->addWidget(filtrar);
    top->addWidget(exportar);
    top->addStretch();
    layout->addLayout(top);
    grid = ::grid("tvAjustes", this);
    // An empty model from the start gives the export button something to pass on before the first
    // filter.
    grid->setModel(new QStandardItemModel(grid));
    layout->addWidget(grid, 1);
    connect(filtrar, &QPushButton::clicked, this, &TfrmListaAjustes::cmdFiltrarClick);
    // The model is looked up at the moment of the click, so the export takes what the grid holds
    // then, even if a filter has replaced the model.
    connect(exportar, &QPushButton::clicked, this, [this] { dmData->Export_gird(grid->model(), this); });
    resize(960, 560);
}

void TfrmListaAjustes::cmdFiltrarClick()
{
    // Unlike the product history, one blank date is enough to stop here, and no message is shown.
    if (dtIni->text().trimmed().isEmpty() || dtFin->text().trimmed().isEmpty())
        return;
    // Ten fields in the same order as the ten captions below; "QTY" is the captured stock and
    // "QTY_PREV" the stock before the adjustment.
    const QStringList fields = {QStringLiteral("DATE_"), QStringLiteral("TIME_"), QStringLiteral("NAME"),
                                QStringLiteral("STR_PHONE"), QStringLiteral("OPERACION"), QStringLiteral("DESC_SHORT"),
                                QStringLiteral("QTY"), QStringLiteral("QTY_PREV"), QStringLiteral("CODE"),
                                QStringLiteral("CODE_EX")};
    showPipeline(grid, fetch(adjustmentsSql(dtIni->date(), dtFin->date())),
                 {QStringLiteral("Fecha"), QStringLiteral("Hora"), QStringLiteral("Usuario"), QStringLiteral("Teléfono"),
                  QStringLiteral("Operación"), QStringLiteral("Descripción"), QStringLiteral("Existencia Capturada"),
                  QStringLiteral("Existencia Anterior"), QStringLiteral("Código"), QStringLiteral("Código proveedor")},
                 fields);
}

// ---- TfrmReprintsNotes -------------------------------------------------------------------------

TfrmReprintsNotes::TfrmReprintsNotes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReprintsNotes"));
    setWindowTitle(QStringLiteral("Imprimir notas"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    date1 = dateEdit("date1", QDate::currentDate(), this);
    date2 = dateEdit("date2", QDate::currentDate(), this);
    auto *filtrar = named(new QPushButton(QStringLiteral("Filtrar datos"), this), "cmdFiltrar");
    top->addWidget(new QLabel(QStringLiteral(" Fecha inicial : "), this));
    top->addWidget(date1);
    top->addWidget(new QLabel(QStringLiteral(" Fecha final : "), this));
    top->addWidget(date2);
    top->addWidget(filtrar);
    top->addStretch();
    layout->addLayout(top);
    chUpdate = check("chUpdate", QStringLiteral("Seleccionar registros"), this);
    layout->addWidget(chUpdate);
    // The dialog owns this model and keeps it for its whole life; filtering replaces its rows, so
    // the grid is never given another one.
    memFolios = new QStandardItemModel(0, 3, this);
    memFolios->setHorizontalHeaderLabels({QStringLiteral("Folio"), QStringLiteral("Total"), QStringLiteral("Seleccionar")});
    grid = ::grid("tvFolios", this);
    grid->setModel(memFolios);
    layout->addWidget(grid, 1);
    auto *imprimir = named(new QPushButton(QStringLiteral("Imprimir"), this), "cmdImprimir");
    layout->addWidget(imprimir, 0, Qt::AlignRight);
    connect(filtrar, &QPushButton::clicked, this, &TfrmReprintsNotes::cmdFiltrarClick);
    connect(imprimir, &QPushButton::clicked, this, &TfrmReprintsNotes::cmdImprimirClick);
    // Copies the box's state to column 2 of the rows present at that moment, replacing ticks made
    // by hand. It relies on cmdFiltrarClick having put an item in that column for each row.
    connect(chUpdate, &QCheckBox::toggled, this, [this](bool on) {
        for (int r = 0; r < memFolios->rowCount(); ++r)
            memFolios->item(r, 2)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    resize(520, 560);
}

void TfrmReprintsNotes::cmdFiltrarClick()
{
    // Removes rows only, so the column headings set in the constructor stay; clear() would drop
    // them too.
    memFolios->removeRows(0, memFolios->rowCount());
    const QvReport::Pipeline rows = fetch(reprintListSql(date1->date(), date2->date()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        auto *folio = new QStandardItem(rows.value(r, QStringLiteral("DOC_NO")).toString());
        // The row shows the document number, but printing needs the ID, so it travels with the
        // folio item under UserRole.
        folio->setData(rows.value(r, QStringLiteral("ID")).toInt(), Qt::UserRole);
        folio->setEditable(false);
        auto *total = new QStandardItem(money(rows.value(r, QStringLiteral("AMOUNT_TOTAL"))));
        total->setEditable(false);
        auto *chosen = new QStandardItem;
        // The grid's ban on editing does not cover check boxes, so the user can still tick this
        // cell; the other two items are made read-only themselves.
        chosen->setCheckable(true);
        chosen->setCheckState(Qt::Unchecked);
        memFolios->appendRow({folio, total, chosen});
    }
}

// Prints the ticked notes from top to bottom, one printDocument call each, using the ID stored
// with the folio and not the number shown. With nothing ticked it does nothing.
void TfrmReprintsNotes::cmdImprimirClick()
{
    for (int r = 0; r < memFolios->rowCount(); ++r)
        if (memFolios->item(r, 2)->checkState() == Qt::Checked)
            dmData->printDocument(memFolios->item(r, 0)->data(Qt::UserRole).toInt(), 1002, false, true);
}
