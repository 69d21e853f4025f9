#pragma once

#include "report.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPrinter;
class QToolButton;

namespace QvReportUi {

class PageView;

// The screen preview of a print: page by page, with zoom, printing (through
// the print dialog, which chooses printer and copies) and saving as PDF.
// The report is laid out once when the window opens and must outlive it.
class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewWindow(const QvReport::Report &report, QWidget *parent = nullptr);
    // The printer the print button offers first (the Part's printer of the
    // template); empty for the default printer.
    void setPrinterName(const QString &name) { m_printerName = name; }
    void setCopies(int copies) { m_copies = copies; }

    PageView *view() const { return m_view; }
    bool printTo(QPrinter &printer, QString *error = nullptr);
    bool saveAsPdf(const QString &path, QString *error = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onPrint();
    void onSavePdf();
    void onZoom(int index);
    void updatePageLabel(int page, int count);

    const QvReport::Report &m_report;
    PageView *m_view = nullptr;
    QLabel *m_lblPage = nullptr;
    QComboBox *m_cbZoom = nullptr;
    QString m_printerName;
    int m_copies = 1;
    bool m_shown = false;
};

} // namespace QvReportUi
