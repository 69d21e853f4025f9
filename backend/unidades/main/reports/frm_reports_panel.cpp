/*
 * Runs the report chosen in the list and shows it. A click resolves the focused row to a report
 * number, runBranch asks for the parameters and loads the datasets, and the resulting Outcome says
 * what to export, which template to show and whether to show it. The template is then prepared
 * over the collected pipelines and handed to the page viewer. The datasets in m_data and in the
 * shared data modules outlive a run, so a cancelled dialog can still show a template over earlier
 * data. Printing, mailing and the designer work from the same shared report state.
 */
#include "main/reports/frm_reports_panel.h"
#include "main/export/Templates.h"

#include "cashier/cashcut/CashCut.h"
#include "cashier/cashcut/frm_filtercut.h"
#include "cloud/mail/MailSender.h"
#include "core/db/DbValues.h"
#include "core/db/MemoryTable.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/print/CostFields.h"
#include "core/print/TemplatePrint.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"
#include "core/settings/frm_ticket_formats.h"
#include "core/ui/frm_splash.h"
#include "inventory/labels/Labels.h"
#include "inventory/labels/frm_Generatecodebar.h"
#include "main/reports/frm_comparativo.h"
#include "main/reports/frm_histories.h"
#include "main/reports/frm_periodicidadcompras.h"
#include "main/reports/frm_report_editors.h"
#include "main/reports/frm_report_filters.h"
#include "main/reports/ui/ReportWidgets.h"
#include "products/lookup/frm_consulta_precios.h"
#include "products/price/frm_mass_editor.h"
#include "report_designer.h"
#include "report_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace qv::reports;
namespace n = qv::reports::number;

namespace {

// Privileges are tested as single-bit masks: 0x8000 is 1 << 15, and 0x1000000 is 1 << 24, the
// privilege 24 mentioned below.
constexpr int ReportsMask = 0x8000;
constexpr int GeneralSummaryMask = 0x1000000;

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QDateTime dayStart(const QDate &d) { return QDateTime(d, QTime(0, 0)); }

// The period of a cash-cut dialog, with its hour filter when asked.
qv::cashcut::Filter cutPeriod(const Tfrmfiltercut &dlg, bool hours)
{
    // With hours false the check box is ignored whatever it holds, so a caller without an hour
    // filter gets whole days.
    const bool byTime = hours && dlg.chTm->isChecked();
    return qv::cashcut::periodOf(dlg.dtStart->date(), dlg.dtEnd->date(), byTime, dlg.spnTmini->time(),
                                 dlg.spnTmFin->time());
}

// The user of reports 10 and 1011: with privilege 24 the chosen employee or every
// user, without it the logged user.
int cutUserOf(const Tfrmfiltercut &dlg)
{
    // The privilege is tested before the box is read, so the choice in the dialog cannot widen the
    // report for a user without it. A result of 0 stands for every user, and callers turn it into
    // a "no user chosen" flag.
    if (!dmData->VerifyAccess(GeneralSummaryMask))
        return dmData->FIdUser;
    return dlg.lucbEmps->isEnabled() ? dlg.chosenEmployee() : 0;
}

} // namespace

// Builds the list on the left and the two tabs on the right, then connects them. The panel does
// not take ownership of memReporte, and setModel does not either, so the table has to outlive the
// panel.
TfrmReportsPanel::TfrmReportsPanel(qv::MemoryTable *memReporte, QWidget *parent) : QWidget(parent), m_list(memReporte)
{
    setObjectName(QStringLiteral("pnReports"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(this);
    auto *left = new QWidget(splitter);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    tvReportes = new QTableView(left);
    tvReportes->setObjectName(QStringLiteral("tvReportes"));
    tvReportes->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvReportes->setSelectionMode(QAbstractItemView::SingleSelection);
    tvReportes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvReportes->setModel(m_list);
    tvReportes->horizontalHeader()->setStretchLastSection(true);
    // One column of names under its icons: a header would only read "name".
    tvReportes->horizontalHeader()->hide();
    tvReportes->verticalHeader()->hide();
    ll->addWidget(tvReportes);
    cmdGenReport = button("cmdGenReport", QStringLiteral("Generar reporte"), left);
    ll->addWidget(cmdGenReport);
    auto *b1 = button("cxButton1", QStringLiteral("Ventas por cliente"), left);
    auto *b3 = button("cxButton3", QStringLiteral("Concentrado de ventas"), left);
    auto *b4 = button("cxButton4", QStringLiteral("Comparativo de ventas"), left);
    for (QPushButton *b : {b1, b3, b4})
        ll->addWidget(b);
    left->setMinimumWidth(220);
    left->setMaximumWidth(320);

    pageRep = new QTabWidget(splitter);
    pageRep->setObjectName(QStringLiteral("pageRep"));
    ppViewer = new QvReportUi::PageView(pageRep);
    ppViewer->setObjectName(QStringLiteral("ppViewer"));
    ppViewer->setFit(QvReportUi::PageView::Fit::WholePage);
    pageRep->addTab(ppViewer, QStringLiteral("Vista de reporte"));
    auto *exportPage = new QWidget(pageRep);
    exportPage->setObjectName(QStringLiteral("tsExport"));
    auto *el = new QVBoxLayout(exportPage);
    auto *eb = new QHBoxLayout;
    cmdExportT = button("cmdExportT", QStringLiteral("Exportar"), exportPage);
    cmdExportPlantilla = button("cmdExportPlantilla", QStringLiteral("Exportar a  plantilla"), exportPage);
    cmdExportPlantilla->hide();
    eb->addWidget(cmdExportT);
    eb->addWidget(cmdExportPlantilla);
    eb->addStretch();
    el->addLayout(eb);
    // The export page shows this model, and the export button sends the model rather than the
    // dataset. What the user gets is therefore what fillExport put here, with its column selection
    // already applied.
    exportView = new QStandardItemModel(this);
    tvAlumno = new QTableView(exportPage);
    tvAlumno->setObjectName(QStringLiteral("tvAlumno"));
    tvAlumno->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvAlumno->setModel(exportView);
    el->addWidget(tvAlumno);
    pageRep->addTab(exportPage, QStringLiteral("Vista de exportación"));
    // The adding order fixes the splitter indexes: left is 0 and pageRep is 1. The stretch factor
    // below relies on that to give spare width to the report.
    splitter->addWidget(left);
    splitter->addWidget(pageRep);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);

    connect(cmdGenReport, &QPushButton::clicked, this, &TfrmReportsPanel::cmdGenReportClick);
    connect(tvReportes, &QTableView::doubleClicked, this, &TfrmReportsPanel::cmdGenReportClick);
    connect(b1, &QPushButton::clicked, this, &TfrmReportsPanel::cxButton1Click);
    connect(b3, &QPushButton::clicked, this, &TfrmReportsPanel::cxButton3Click);
    connect(b4, &QPushButton::clicked, this, &TfrmReportsPanel::cxButton4Click);
    connect(cmdExportT, &QPushButton::clicked, this, [this] { dmData->Export_gird(exportView, this); });
    // The dataset is looked up at click time, so the sheet holds the rows of the latest sizes run
    // and not those present when the panel was built.
    connect(cmdExportPlantilla, &QPushButton::clicked, this, [this] {
        qv::mainwin::saveSheet(qv::mainwin::sizeColourTemplate(m_data.pipeline(QStringLiteral("ReportsTallas"))));
    });
    // The template export button depends on both the open tab and the focused row, so the same
    // slot listens to the two signals.
    connect(pageRep, &QTabWidget::currentChanged, this, &TfrmReportsPanel::tvReportesFocusedRecordChanged);
    // Columns are hidden when the model resets, so the list has to be loaded through a reset after
    // this constructor for columns 0 and 2 to disappear.
    connect(m_list, &QAbstractItemModel::modelReset, this, [this] {
        tvReportes->hideColumn(0);
        tvReportes->hideColumn(2);
    });
    // This must come after setModel, which gives the view a new selection model; a later setModel
    // would replace it and this connection would no longer follow the list.
    connect(tvReportes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmReportsPanel::tvReportesFocusedRecordChanged);
}

// Connects the ribbon actions that have no handler yet and keeps the page buttons in step with the
// viewer. Call it once: the page buttons can end up disabled again, so a second call would take
// them for unhandled ones and connect them twice, and one click would then move two pages.
void TfrmReportsPanel::wire(const QMap<QString, QAction *> &actions)
{
    const std::pair<const char *, void (TfrmReportsPanel::*)()> map[] = {
        {"cmdEditorReportes", &TfrmReportsPanel::cmdEditorReportesClick},
        {"cmdAdminreport", &TfrmReportsPanel::dxBarLargeButton8Click},
        {"cmdZoomP", &TfrmReportsPanel::cmdZoomPClick},
        {"cmdZoomN", &TfrmReportsPanel::cmdZoomNClick},
        {"cmdZoom75", &TfrmReportsPanel::cmdZoom75Click},
        {"cmdHelpReport", &TfrmReportsPanel::cmdHelpReportClick},
        {"cmdFirst", &TfrmReportsPanel::cmdFirstClick},
        {"cmdPriori", &TfrmReportsPanel::cmdPrioriClick},
        {"cmdNext", &TfrmReportsPanel::cmdNextClick},
        {"cmdLast", &TfrmReportsPanel::cmdLastClick},
        {"cmdPrintReport", &TfrmReportsPanel::cmdPrintReportClick},
        {"dxBarLargeButton1", &TfrmReportsPanel::dxBarLargeButton1Click},
    };
    for (const auto &[name, fn] : map) {
        // A name absent from the map yields a null pointer, so a window without that action is
        // simply skipped.
        QAction *a = actions.value(QLatin1String(name));
        if (!a || a->isEnabled()) // enabled: the main window has its own handler
            continue;
        a->setEnabled(true);
        // The init capture copies the member pointer out of the structured binding, which cannot
        // be captured directly before C++20, and keeps it valid after the loop ends.
        connect(a, &QAction::triggered, this, [this, f = fn] { (this->*f)(); });
    }
    // The page buttons act only where there is a page to go to: none before a report is shown.
    const auto pages = [actions](int page, int count) {
        for (const char *name : {"cmdFirst", "cmdPriori"})
            if (QAction *a = actions.value(QLatin1String(name)))
                a->setEnabled(page > 0);
        for (const char *name : {"cmdNext", "cmdLast"})
            if (QAction *a = actions.value(QLatin1String(name)))
                a->setEnabled(page + 1 < count);
    };
    connect(ppViewer, &QvReportUi::PageView::pageChanged, this, pages);
    // Sets the starting state by hand, since no pageChanged signal has arrived yet.
    pages(ppViewer->page(), ppViewer->pageCount());
}

namespace {

// The focused row's value in the column headed "ID"; 0 when the list is empty.
int focusedListId(QTableView *view)
{
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model || model->rowCount() == 0)
        return 0;
    // Without a current cell the first row stands in, so a list that was never clicked still
    // yields an id.
    const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            return model->index(row, c).data().toInt();
    // No column is headed "ID", so the first column is taken as the id.
    return model->index(row, 0).data().toInt();
}

bool listEmpty(QTableView *view) { return !view || !view->model() || view->model()->rowCount() == 0; }

} // namespace

// Connects the actions that open separate windows. The handlers keep the products, documents and
// pcDocs pointers by value and use them on later clicks, so those widgets must live as long as the
// connections do.
void TfrmReportsPanel::wireWindows(const QMap<QString, QAction *> &actions, QTableView *products,
                                     QTableView *documents, QTabWidget *pcDocs)
{
    // Capturing by reference is fine for this helper because it runs only inside this call; the
    // handlers it stores capture by value instead.
    const auto on = [&](const char *name, std::function<void()> fn) {
        QAction *a = actions.value(QLatin1String(name));
        if (a && !a->isEnabled()) { // enabled: the main window has its own handler
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, std::move(fn));
        }
    };
    on("cmdHistoricoprod", [this, products] {
        if (listEmpty(products)) {
            TSpanishDialog::MessageDlg(QStringLiteral("No hay productos registrados en la base de datos."), mtError, mbOK);
            return;
        }
        TfrmhistProductos dlg(this);
        // The id is set before exec(), since the dialog is modal and nothing after that call runs
        // until it closes.
        dlg.FIDP = focusedListId(products);
        dlg.exec();
    });
    on("cmdInfodetail", [this, documents, pcDocs] {
        // Document details belong to the first tab, so on another tab the click does nothing. A
        // null pcDocs skips this test and goes on to the list.
        if (pcDocs && pcDocs->currentIndex() != 0)
            return;
        if (listEmpty(documents)) {
            TSpanishDialog::MessageDlg(QStringLiteral("La vista actual no contiene documentos. Por favor aplique un "
                                                      "criterio \r\ndistinto para filtrarlos e intente de nuevo. "),
                                       mtWarning, mbOK);
            return;
        }
        Tfrmlistdetailpartsdoc dlg(this);
        dlg.FID = focusedListId(documents);
        dlg.exec();
    });
    on("cmdAjuste", [this] {
        TfrmListaAjustes dlg(this);
        dlg.exec();
    });
    on("dxBarLargeButton9", [this] {
        TfrmReprintsNotes dlg(this);
        dlg.exec();
    });
    on("lblMassEdit", [this] {
        TfrmMassEditor dlg(this);
        dlg.exec();
    });
    on("cmdConsutarprecios", [this] {
        TfrmConsultaPrecios dlg(this);
        dlg.exec();
    });
}

// The database id of the focused report, falling back to the first row when none is current. The
// result 0 means an empty list, and cmdGenReportClick stops on it.
int TfrmReportsPanel::focusedId() const
{
    if (!m_list || m_list->rowCount() == 0)
        return 0;
    const QModelIndex current = tvReportes->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    return m_list->value(row, QStringLiteral("id")).toInt();
}

void TfrmReportsPanel::tvReportesFocusedRecordChanged()
{
    if (!m_list || m_list->rowCount() == 0)
        return;
    cmdExportPlantilla->hide();
    const QModelIndex current = tvReportes->currentIndex();
    // Unlike focusedId, this does not fall back to the first row: with no current row the number
    // is 0 and the button stays hidden unless Sizes matches it.
    const int number = current.isValid() ? m_list->value(current.row(), QStringLiteral("id_internal")).toInt() : 0;
    // Index 1 is the export page, the second tab added in the constructor; a change in the tab
    // order has to be followed here.
    cmdExportPlantilla->setVisible(number == n::Sizes && pageRep->currentIndex() == 1);
}

// Runs one report from start to end. The id from the list is turned into the stored row, whose
// number picks the branch, while its name is the default template name.
void TfrmReportsPanel::cmdGenReportClick()
{
    const int id = focusedId();
    if (id == 0)
        return;
    const QSqlDatabase db = dmData->dbQXV2();
    const ReportRow row = reportById(db, id);
    viewerTag = row.number;
    // Cleared before the branch runs, so a cancelled dialog or a report without an export leaves
    // an empty page rather than the rows of the previous report.
    clearExportView(*exportView);
    const Outcome outcome = runBranch(row.number);
    if (!outcome.exportName.isEmpty())
        fillExport(outcome.exportName);
    if (outcome.show)
        showTemplate(outcome.number, row.name, row.number);
}

// Asks for the parameters of one report and loads its datasets. The Outcome starts with the number
// asked for; a branch changes it when the answer calls for another template. Some branches set
// show from the dialog result, so cancelling stops the run, while others return early and let the
// template open over the data already loaded.
TfrmReportsPanel::Outcome TfrmReportsPanel::runBranch(int number)
{
    const QSqlDatabase db = dmData->dbQXV2();
    Outcome o;
    o.number = number;
    switch (number) {
    case n::Cut:
    case n::CutDetail:
    case n::Summary: {
        Tfrmfiltercut dlg(this);
        const bool detail = number == n::CutDetail;
        // Decided before exec(), because the enabled state of the box is read afterwards to find
        // the user.
        dlg.lucbEmps->setEnabled(detail ? dmData->VerifyAccess(1) : dmData->VerifyAccess(GeneralSummaryMask));
        if (detail) {
            dlg.chTm->setChecked(false);
            dlg.chTm->hide();
            dlg.pnTime->hide();
        }
        if (dlg.exec() != QDialog::Accepted)
            return o; // the template over the data as it is
        // A named local, so it lives until this branch returns and spans the dmData calls below;
        // an unnamed temporary would end on this line.
        const qv::cashcut::CutSnapshot snapshot(*dmData);
        qv::cashcut::Filter f = cutPeriod(dlg, !detail);
        f.clientKind = dlg.cbCliente->currentIndex();
        f.clientList = dlg.FStrCliente;
        if (number == n::Summary) {
            f.userId = dlg.lucbEmps->isEnabled() ? dlg.chosenEmployee() : 0;
            dmData->load_resumen(f.start, f.end, f.userId, f.byTime, f.clientKind, f.clientList);
            // Asked after load_resumen, and the answer shapes both the cash and the credit sales
            // queries, so the two stay in the same form.
            const bool simple = dmData->resumen_simple();
            m_data.open(db, QStringLiteral("RepVentascontado"), ventasContadoSql(f, simple));
            m_data.open(db, QStringLiteral("RepVentascredito"), ventasCreditoSql(f, simple));
            m_data.open(db, QStringLiteral("RepAbonosRep"), abonosSql(f));
            m_data.open(db, QStringLiteral("RepEgresosRep"), egresosRepSql(f));
            m_data.open(db, QStringLiteral("RepAdeudosGenerales"), adeudosSql());
            return o;
        }
        f.userId = cutUserOf(dlg);
        if (detail) {
            m_data.open(db, QStringLiteral("CutDetail"), cutDetailSql(f));
            dmData->load_resumen(f.start, f.end, f.userId, false, f.clientKind, f.clientList);
            o.exportName = QStringLiteral("CutDetail");
            return o;
        }
        // A user id of 0 means every user, so the flag tells the loaders whether to filter by it:
        // id 5 gives true, id 0 gives false.
        const bool chosen = f.userId > 0;
        const qv::SqlStatement cuts = qv::cashcut::cutsSql(f, qv::cashcut::activeGroupings(db));
        // Rebuilt under its present name. The copy set in m_data below carries that name, which is
        // how fillExport finds it again through exportName.
        dmData->sqlCuts = qv::queryPipeline(db, dmData->sqlCuts.name(), cuts.sql, cuts.values);
        dmData->select_egresos(0, 0, f.start, f.end, f.userId, chosen, f.byTime);
        dmData->load_resumen(f.start, f.end, f.userId, f.byTime, f.clientKind, f.clientList);
        dmData->select_devoluciones(f.start, f.end, f.userId, chosen, f.byTime, f.clientKind, f.clientList);
        m_data.set(dmData->sqlCuts);
        o.exportName = dmData->sqlCuts.name();
        return o;
    }
    case n::Labels: {
        TfrmGeneratecodebar dlg(this);
        // The dialog itself picks the template, so acceptance alone is not enough: without a
        // positive report id there is nothing to show.
        o.show = dlg.exec() == QDialog::Accepted && dlg.FIDReport > 0;
        o.number = dlg.FIDReport;
        if (o.show)
            m_data.open(dmData->dbLocal(), QStringLiteral("Codebar"), {QStringLiteral("select * from tbl_codebar"), {}});
        return o;
    }
    case n::Products: {
        TfrmProductReportEditor dlg(this);
        o.show = dlg.exec() == QDialog::Accepted;
        if (o.show) {
            m_data.open(db, QStringLiteral("ProductsReport"), dlg.statement);
            o.exportName = QStringLiteral("ProductsReport");
        }
        return o;
    }
    case n::Sales: {
        TfrmSalesReportEditor dlg(this);
        o.show = dlg.exec() == QDialog::Accepted;
        if (!o.show)
            return o;
        // The filter type picks the dataset and, except for the first, another template number.
        // With index 2, for example, the folio dataset is opened and o.number becomes
        // SalesByFolio, which makes showTemplate look up that report's name instead of using the
        // row's.
        switch (dlg.cbTipoFiltro->currentIndex()) {
        case 0:
            m_data.open(db, QStringLiteral("SalesReport"), dlg.FSQL);
            o.exportName = QStringLiteral("SalesReport");
            break;
        case 1:
            m_data.open(db, QStringLiteral("ResumenventasprodsXproveedor"), dlg.FSSQLProv);
            o.exportName = QStringLiteral("ResumenventasprodsXproveedor");
            o.number = n::SalesByProv;
            break;
        case 2:
            m_data.open(db, QStringLiteral("ResumendeFoliosUtilidad"), dlg.FSSQLFolios);
            o.exportName = QStringLiteral("ResumendeFoliosUtilidad");
            o.number = n::SalesByFolio;
            break;
        // Profits against expenses needs two sources: the sales per supplier and the income
        // summary of the local module. It sets no exportName, so the export page stays cleared.
        default:
            m_data.open(db, QStringLiteral("ResumenventasprodsXproveedor"), dlg.FSSQLProv);
            dmDatalocal->select_resumeningresos(dlg.ventasValue() == 1, dlg.dtStart->date(), dlg.dtEnd->date());
            o.number = n::ProfitsVsExpenses;
            break;
        }
        return o;
    }
    // The salesperson counts only while chComisiones is ticked; otherwise 0 is passed. Cancelling
    // skips the query, but the template is still shown.
    case n::Commissions: {
        TfrmCalcComs dlg(this);
        if (dlg.exec() == QDialog::Accepted)
            m_data.open(db, QStringLiteral("RepCom"),
                        commissionsSql(dlg.dtStart->date(), dlg.dtEnd->date(),
                                       dlg.chComisiones->isChecked() ? qv::reports::ui::lookupId(dlg.lucbVendedor) : 0));
        return o;
    }
    case n::Warehouse: {
        TfrmProductReportWH dlg(this);
        o.show = dlg.exec() == QDialog::Accepted;
        if (o.show) {
            m_data.open(db, QStringLiteral("ReportWH"), dlg.statement);
            o.exportName = QStringLiteral("ReportWH");
        }
        return o;
    }
    case n::Expenses:
    case n::Returns: {
        // One base pointer serves both dialogs, which share the dates and the employee; the
        // expenses dialog adds its own controls.
        std::unique_ptr<TfrmfilterGeneral> dlg;
        if (number == n::Expenses)
            dlg = std::make_unique<Tfrmfilteregresos>(this);
        else
            dlg = std::make_unique<TfrmfilterGeneral>(this);
        dlg->lucbEmps->setEnabled(number == n::Expenses ? dmData->VerifyAccess(GeneralSummaryMask)
                                                        : dmData->VerifyAccess(1));
        if (dlg->exec() != QDialog::Accepted)
            return o;
        const int user = dlg->chosenEmployee();
        const QDateTime start = dayStart(dlg->dtStart->date()), end = dayStart(dlg->dtEnd->date());
        // The cast succeeds only for the expenses dialog, so it also separates the two loaders
        // without testing the number again.
        if (auto *e = dynamic_cast<Tfrmfilteregresos *>(dlg.get())) {
            dmData->select_egresos(qv::reports::ui::lookupId(e->lucbProv), qv::reports::ui::lookupId(e->lucbCat),
                                   start, end, user, user > 0, false);
            m_data.set(dmData->sqlEgresos);
            o.exportName = dmData->sqlEgresos.name();
        } else {
            dmData->select_devoluciones(start, end, user, user > 0, false, 0, {});
            // The call goes to dmData, but the rows are read from dmDatalocal, where sqlDevolucion
            // lives. Taking it before the call would copy the previous result.
            m_data.set(dmDatalocal->sqlDevolucion);
            o.exportName = dmDatalocal->sqlDevolucion.name();
        }
        dmData->load_resumen(start, end, user, false, 0, {});
        return o;
    }
    case n::Statistics: {
        TfrmfilterEstadisticoVentas dlg(this);
        if (dlg.exec() != QDialog::Accepted) {
            // Cancelling empties the statistics, so the template that follows does not show the
            // figures of an earlier run.
            m_data.clearVentasEstadistico(dmData->dbLocal());
            return o;
        }
        // The loader returns 0 when the period has no sales; the user is told so and show is
        // turned off, which leaves the viewer as it was.
        if (m_data.ventasEstadistico(db, dmData->dbLocal(), dlg.choice()) == 0) {
            TSpanishDialog::MessageDlg(QStringLiteral("No se encontró ventas durante este periodo."), mtError, mbOK);
            o.show = false;
            return o;
        }
        o.exportName = QStringLiteral("VentasEstadistico");
        return o;
    }
    case n::CutDays: {
        TfrmFilter dlg(this);
        o.show = dlg.exec() == QDialog::Accepted;
        if (!o.show)
            return o;
        switch (dlg.rgOptions->currentIndex()) {
        case 1:
            m_data.open(db, QStringLiteral("Cutmes"),
                        cutMonthsSql(dlg.spnYear1->value(), dlg.spnYear2->value(), dlg.cbMesIni->currentIndex() + 1,
                                     dlg.cbMesfin->currentIndex() + 1));
            o.exportName = QStringLiteral("Cutmes");
            o.number = n::CutMonths;
            break;
        case 2:
            m_data.open(db, QStringLiteral("Cutyear"), cutYearsSql(dlg.spnYear1->value(), dlg.spnYear2->value()));
            o.exportName = QStringLiteral("Cutyear");
            o.number = n::CutYears;
            break;
        // Index 0, and also -1 for an empty selection, falls here and keeps the daily report
        // number.
        default:
            m_data.open(db, QStringLiteral("Cutdays"), cutDaysSql(dlg.dtIni->date(), dlg.dtFin->date()));
            o.exportName = QStringLiteral("Cutdays");
            break;
        }
        return o;
    }
    case n::Debts: {
        Tfrmfiltroadeudos dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return o;
        const QDate today = QDate::currentDate();
        // RListPagos is opened in both cases, so the template does not depend on payments loaded
        // by an earlier run. Without the date box the query gets today for both ends and -2 in
        // place of the client's id.
        if (dlg.chFecha->isChecked())
            m_data.open(db, QStringLiteral("RListPagos"), clientPaymentsSql(dlg.dt1->date(), dlg.dt2->date(), dlg.FIDC));
        else
            m_data.open(db, QStringLiteral("RListPagos"), clientPaymentsSql(today, today, -2));
        m_data.open(db, QStringLiteral("RListDeudas"), clientDebtsSql(dlg.FIDC));
        m_data.open(db, QStringLiteral("DataCliente"), clientDataSql(dlg.FIDC));
        return o;
    }
    case n::Sizes: {
        TfrmReportInTallas dlg(this);
        o.show = dlg.exec() == QDialog::Accepted;
        if (o.show) {
            m_data.open(db, QStringLiteral("ReportsTallas"), dlg.statement);
            // The same statement is loaded under a second name, giving the template two
            // independent datasets over the same rows. Both must be opened from one statement to
            // agree.
            m_data.open(db, QStringLiteral("ReportsTallas2"), dlg.statement);
            o.exportName = QStringLiteral("ReportsTallas");
        }
        return o;
    }
    case n::PriceList:
    case n::PriceList4: {
        Tfrmfiltercategoria dlg(this);
        o.show = dlg.exec() == QDialog::Accepted;
        if (o.show) {
            // The name serves both as the dataset key in m_data and as the export name, so the two
            // uses cannot drift apart.
            o.exportName = number == n::PriceList ? QStringLiteral("PricesVenta") : QStringLiteral("PricesVenta1");
            const qv::inventory::ProductFilter f = dlg.filter();
            // Each pair is a switch and an id, filled by position. A filter with prov 7 and cat 0
            // gives {true, 7} and {false, 0}, so a zero id means that characteristic does not
            // restrict the list. The order has to match the members of Characteristics.
            const Characteristics by{{f.prov > 0, f.prov}, {f.cat > 0, f.cat}, {f.brand > 0, f.brand},
                                     {f.group1 > 0, f.group1}, {f.group2 > 0, f.group2}};
            m_data.open(db, o.exportName, number == n::PriceList ? pricesVentaSql(by) : pricesVenta4Sql(by));
        }
        return o;
    }
    case n::CostChanges:
    case n::Entries:
    case n::Outputs: {
        TfrmComReport dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return o;
        const QDate from = dlg.dtStart->date(), to = dlg.dtEnd->date();
        // This choice and the query below must test the numbers in the same way, or rows of one
        // report would be stored under another's name.
        o.exportName = number == n::CostChanges ? QStringLiteral("UpdateInv")
                       : number == n::Entries   ? QStringLiteral("Reportedeentradas")
                                                : QStringLiteral("ReporteSalidas");
        m_data.open(db, o.exportName,
                    number == n::CostChanges ? costChangesSql(from, to)
                    : number == n::Entries   ? entriesSql(from, to)
                                             : outputsSql(from, to));
        return o;
    }
    case n::Audit: {
        TfrmComReport dlg(this, 10);
        if (dlg.exec() != QDialog::Accepted)
            return o;
        // Runs before the select because that query reads the local table reporte_bitacora, and
        // not the main database the other date reports use.
        dmDatalocal->generate_reportebitacora(dlg.FIDM, dlg.dtStart->date(), dlg.dtEnd->date());
        m_data.open(dmData->dbLocal(), QStringLiteral("Bitacora"),
                    {QStringLiteral("select * from reporte_bitacora order by date_"), {}});
        o.exportName = QStringLiteral("Bitacora");
        return o;
    }
    // A number with no branch needs no parameters: its template is shown over whatever pipelines()
    // collects, with nothing to export.
    default:
        return o;
    }
}

// Collects the datasets a template may bind to: those of m_data, the shared queries of the data
// modules, the cash-cut sets and the income summary. They are copied into a new vector, so
// removing cost values below leaves the stored datasets complete for another user.
std::vector<QvReport::Pipeline> TfrmReportsPanel::pipelines() const
{
    std::vector<QvReport::Pipeline> v = m_data.all();
    v.push_back(dmData->sqlCuts);
    v.push_back(dmData->sqlEgresos);
    v.push_back(dmData->sqlPropinas);
    v.push_back(dmDatalocal->sqlDevolucion);
    v.push_back(qv::cashcut::resumenPipeline());
    for (const QvReport::Pipeline &p : dmdataPermisos->cashCutDatasets())
        v.push_back(p);
    // The income summary lives in a memory table, so it is rebuilt here as a pipeline. Fields are
    // added before the rows and do not depend on them, so a template still finds the columns when
    // the table is empty.
    QvReport::Pipeline ingresos(QStringLiteral("ResumenUtilidadesVSegresos"));
    for (const QString &f : dmDatalocal->memIngresoReal.fields())
        ingresos.addField(f);
    for (int r = 0; r < dmDatalocal->memIngresoReal.rowCount(); ++r) {
        QVariantMap row;
        for (const QString &f : dmDatalocal->memIngresoReal.fields())
            row.insert(f, dmDatalocal->memIngresoReal.value(r, f));
        ingresos.appendRow(row);
    }
    // Has to be added before the cost check that follows, which only covers what is already in the
    // vector.
    v.push_back(ingresos);
    // Asked when the report is shown, printed or mailed: the user at the terminal now.
    if (!dmData->ver_precio_costo())
        for (QvReport::Pipeline &p : v)
            p = qv::print::withoutCostValues(p);
    return v;
}

// Fills the export page from a dataset held in m_data, so the branch must have opened or set that
// name beforehand.
void TfrmReportsPanel::fillExport(const QString &name)
{
    const QvReport::Pipeline &p = m_data.pipeline(name);
    if (isLocalDataset(name))
        fillExportViewLocal(*exportView, p, exportColumns(name));
    else
        // Asked when the report runs: the user now at the terminal, not the one who opened the window.
        fillExportView(*exportView, p, dmData->ver_precio_costo() ? exportColumns(name) : withoutCosts(name, exportColumns(name)));
    // Widths are set after filling because they are worked out from the columns the model now has.
    for (int c = 0; c < exportView->columnCount(); ++c)
        tvAlumno->setColumnWidth(c, exportColumnWidth(*exportView, c));
}

// Prepares a template over the current data and puts it in the viewer. When a branch switched to
// another number, the name is looked up for it; if that report is not found, the name of the list
// row is kept.
void TfrmReportsPanel::showTemplate(int number, const QString &rowName, int rowNumber)
{
    QString name = rowName;
    if (number != rowNumber) {
        const ReportRow derived = reportByNumber(dmData->dbQXV2(), number);
        if (derived.found)
            name = derived.name;
    }
    try {
        QvReport::Report *report = dmData->prepareTemplate({number, false, name, true, pipelines()});
        // A null report ends the run here, so the viewer and the remembered template name and id
        // keep their previous values.
        if (!report)
            return;
        ppViewer->setDocument(report->layout());
        // Recorded after the viewer has accepted the layout, so an exception before this point
        // leaves the designer pointing at the template it had.
        m_templateName = name;
        // The row the template was loaded from (the first of that name): the designer saves that row only.
        m_templateId = qv::scalar(dmData->dbQXV2(),
                                  QStringLiteral("select first 1 id from reports where name = ? order by id"), {name})
                           .toInt();
        // Brings the first page and the viewer tab forward, even if the user started the report
        // from the export tab.
        ppViewer->setPage(0);
        pageRep->setCurrentIndex(0);
    } catch (const std::exception &) {
        TSpanishDialog::MessageDlg(QStringLiteral("La impresión no pudo realizarse intente de nuevo."), mtError, mbOK);
    }
}

void TfrmReportsPanel::cmdHelpReportClick()
{
    if (!m_list || m_list->rowCount() == 0)
        return;
    const QModelIndex current = tvReportes->currentIndex();
    // With no current row this explains the first report, the same one cmdGenReportClick would
    // run.
    const int number = m_list->value(current.isValid() ? current.row() : 0, QStringLiteral("id_internal")).toInt();
    TSpanishDialog::MessageDlg(reportNotes(dmData->dbQXV2(), number), mtInformation, mbOK);
}

void TfrmReportsPanel::cmdEditorReportesClick()
{
    if (!dmData->VerifyAccess(ReportsMask))
        return;
    // The designer opens the report last prepared in dmData together with its pipelines, so its
    // fields match that run and not the row focused in the list.
    QvReport::Report &report = dmData->ppReport();
    QvReportUi::DesignerWindow designer(this);
    designer.setTemplateXml(report.templateXml());
    designer.setPipelines(report.pipelines());
    // Copied into a local so that the save function keeps this id by value for as long as the
    // designer is open.
    const int id = m_templateId;
    // What the next save must find stored: the template as stored now, then the one this designer stored.
    auto asRead = std::make_shared<QByteArray>(qv::inventory::templateXml(dmData->dbQXV2(), id));
    // The bytes are shared through a pointer because the save function may be copied; every copy
    // then compares with the same stored version. Saving twice in one session works only if the
    // second save sees what the first one wrote.
    designer.setSaveFunction([id, asRead](const QByteArray &xml, QString *error) {
        return qv::inventory::storeDesignedTemplate(*dmData, id, xml, *asRead, error);
    });
    designer.exec();
}

void TfrmReportsPanel::dxBarLargeButton8Click()
{
    Tfrmconfigformatocortecaja dlg(this);
    dlg.exec();
}

void TfrmReportsPanel::cmdZoomPClick()
{
    // Steps from the panel's own m_zoom, which the whole-page fit set in the constructor does not
    // update, so the first click may jump from the fitted size.
    m_zoom = zoomIn(m_zoom);
    ppViewer->setZoom(m_zoom);
}

void TfrmReportsPanel::cmdZoomNClick()
{
    m_zoom = zoomOut(m_zoom);
    // The viewer is never given less than 1, whatever the step down returns.
    ppViewer->setZoom(std::max(m_zoom, 1));
}

void TfrmReportsPanel::cmdZoom75Click()
{
    m_zoom = 75;
    ppViewer->setZoom(m_zoom);
}

void TfrmReportsPanel::cmdFirstClick() { ppViewer->setPage(0); }
// Pages count from 0, so on the first page this stays at 0 instead of going to -1.
void TfrmReportsPanel::cmdPrioriClick() { ppViewer->setPage(std::max(0, ppViewer->page() - 1)); }
void TfrmReportsPanel::cmdNextClick() { ppViewer->setPage(std::min(ppViewer->pageCount() - 1, ppViewer->page() + 1)); }
// The last page is the count less one: 5 pages give page 4. Without pages the result is held at 0.
void TfrmReportsPanel::cmdLastClick() { ppViewer->setPage(std::max(0, ppViewer->pageCount() - 1)); }

void TfrmReportsPanel::cmdPrintReportClick()
{
    QString error;
    // Prints the report dmData holds now, without running its queries again. A failure that
    // carries no text ends without a message.
    if (!dmData->printReportTo(dmData->ppReport(), QString(), false, 1, &error) && !error.isEmpty())
        TSpanishDialog::MessageDlg(error, mtError, mbOK);
}

// Writes the focused report to a PDF in the temporary folder and mails it. No parameters are
// asked: the template is prepared again over the datasets that earlier runs left behind.
void TfrmReportsPanel::dxBarLargeButton1Click()
{
    bool ok = false;
    const QString typed = QInputDialog::getText(this, QStringLiteral("Nombre del archivo"),
                                                QStringLiteral("Nombre del archivo"), QLineEdit::Normal, QString(), &ok);
    // Cancelling and typing a name that mailFileName reduces to nothing both give an empty file
    // name and end with the same message.
    const QString file = ok ? mailFileName(typed) : QString();
    if (file.isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo generar el archivo. "), mtInformation, mbOK);
        return;
    }
    const ReportRow row = reportById(dmData->dbQXV2(), focusedId());
    const QString pdf = dmData->PATH_TMP + file + QStringLiteral(".pdf");
    // An older file of the same name is removed first, so a leftover from an earlier mailing is
    // not mistaken for the new one.
    QFile::remove(pdf);
    QString recipient;
    {
        QSqlQuery account = dmData->sqlDataEmail();
        if (account.next())
            recipient = qv::dbText(account.value(QStringLiteral("str_usuario"))).trimmed();
    }
    QvReport::Report *report = dmData->prepareTemplate({row.number, false, row.name, true, pipelines()});
    if (!report)
        return;
    QString error;
    if (!report->printToPdf(pdf, &error)) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se pudo generar el archivo. "), mtInformation, mbOK);
        return;
    }
    TfrmSplash splash(this);
    if (auto *label = splash.findChild<QLabel *>(QStringLiteral("lblEspere")))
        label->setText(QStringLiteral("Enviando. Espere por favor."));
    splash.show();
    // Lets the splash paint now; the mail call below runs on this same thread, and the event loop
    // does not resume until the click handler returns.
    QApplication::processEvents();
    qv::cloud::mail::send_document_mail(*dmData, pdf, recipient, QString(), 11, false, QString(), pdf);
    splash.hide();
}

// This window and the two after it work on their own: they are modal, and nothing they produce is
// read back into m_data or the viewer.
void TfrmReportsPanel::cxButton1Click()
{
    TfrmHistorialClienteProds dlg(this);
    dlg.FIDCliente = 0;
    dlg.exec();
}

void TfrmReportsPanel::cxButton3Click()
{
    Tfrmperiodicidadcompras dlg(this);
    dlg.exec();
}

void TfrmReportsPanel::cxButton4Click()
{
    Tfrmcomparativo dlg(this);
    dlg.exec();
}
