#pragma once

#include "report.h"

#include <QScrollArea>

class QLabel;

namespace QvReportUi {

// Shows one page of a laid-out document at a zoom, in a scroll area.
class PageView : public QScrollArea
{
    Q_OBJECT
public:
    enum class Fit { None, Width, WholePage };

    explicit PageView(QWidget *parent = nullptr);

    void setDocument(const QvReport::Document &document);
    const QvReport::Document &document() const { return m_document; }

    int page() const { return m_page; }
    int pageCount() const { return m_document.pageCount(); }
    void setPage(int page);

    // Percent of the page's real size at 96 dpi.
    void setZoom(double percent);
    void setFit(Fit fit);
    double zoom() const { return m_zoom; }

    // The page as the view paints it (for checks).
    QImage pageImage() const;
    // Its size in pixels at the current zoom.
    QSize pagePixels() const;
    // The space a page has inside the view.
    QSize pageArea() const;

signals:
    void pageChanged(int page, int count);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double effectiveDotsPerMm() const;
    void refresh();

    QvReport::Document m_document;
    QLabel *m_label = nullptr;
    int m_page = 0;
    double m_zoom = 100;
    Fit m_fit = Fit::None;
};

} // namespace QvReportUi
