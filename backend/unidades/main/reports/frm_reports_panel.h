#pragma once
// The reports panel of the main window (pnViewer): the report list, the
// runner's buttons, the viewer of the shared report object and the export
// view. TfrmMain fills the list (MainStartup.h) and hands the ribbon's report
// buttons to wire(). A run looks its report up by the list row's REPORTS.ID,
// so a name cut in the list or shared by two rows runs its own report.

#include "main/reports/ReportData.h"

#include <QMap>
#include <QWidget>

class QAction;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
namespace QvReportUi { class PageView; }
namespace qv { class MemoryTable; }

class TfrmReportsPanel : public QWidget
{
    Q_OBJECT
public:
    TfrmReportsPanel(qv::MemoryTable *memReporte, QWidget *parent = nullptr);

    // Connects and enables the ribbon's report buttons found among `actions`.
    void wire(const QMap<QString, QAction *> &actions);
    // The history buttons of the products and documents tabs, over those lists
    // (the focused row's "ID" column), the adjustments, reprint and mass price
    // change windows.
    void wireWindows(const QMap<QString, QAction *> &actions, QTableView *products, QTableView *documents,
                       QTabWidget *pcDocs);

    QTableView *tvReportes = nullptr;
    QTabWidget *pageRep = nullptr;
    QvReportUi::PageView *ppViewer = nullptr;
    QTableView *tvAlumno = nullptr;
    QStandardItemModel *exportView = nullptr;
    QPushButton *cmdGenReport = nullptr, *cmdExportT = nullptr, *cmdExportPlantilla = nullptr;
    int viewerTag = 0; // ppViewer.Tag: the number of the list row last run

    qv::reports::ReportData &data() { return m_data; }

    void cmdGenReportClick();
    void cmdHelpReportClick();
    void cmdEditorReportesClick();
    void dxBarLargeButton8Click();
    void cmdZoomPClick();
    void cmdZoomNClick();
    void cmdZoom75Click();
    void cmdFirstClick();
    void cmdPrioriClick();
    void cmdNextClick();
    void cmdLastClick();
    void cmdPrintReportClick();
    void dxBarLargeButton1Click();
    void tvReportesFocusedRecordChanged();
    void cxButton1Click();
    void cxButton3Click();
    void cxButton4Click();

private:
    struct Outcome
    {
        bool show = true;
        int number = 0;
        QString exportName;
    };
    // The focused list row: its REPORTS.ID, 0 when the list is empty.
    int focusedId() const;
    // Step 3 of a run: the branch of the report number.
    Outcome runBranch(int number);
    // Step 5: the template of `number` (or of the row's own name) over the data, in the viewer.
    void showTemplate(int number, const QString &rowName, int rowNumber);
    std::vector<QvReport::Pipeline> pipelines() const;
    void fillExport(const QString &name);

    qv::MemoryTable *m_list = nullptr;
    qv::reports::ReportData m_data;
    int m_zoom = 100;
    QString m_templateName; // the REPORTS name of the template last shown
    int m_templateId = 0;   // and the key of its row
};
