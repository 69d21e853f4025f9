#pragma once

#include "report.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QTimer;

namespace QvReportUi {

class PageView;

// The report designer: the template's XML in an editor beside a live preview
// filled from the caller's pipelines. Saving hands the XML to the caller's
// save function, which stores it where the template came from; the designer
// knows no tables. A template that does not parse is never handed over.
class DesignerWindow : public QDialog
{
    Q_OBJECT
public:
    // Returns false with a reason when the template could not be stored.
    using SaveFunction = std::function<bool(const QByteArray &xml, QString *error)>;

    explicit DesignerWindow(QWidget *parent = nullptr);

    void setTemplateXml(const QByteArray &xml);
    QByteArray templateXml() const;
    void setPipelines(const QvReport::PipelineSet &pipelines);
    void setImageFolder(const QString &folder);
    void setSaveFunction(SaveFunction save) { m_save = std::move(save); }

    // Parses the editor's text and refreshes the preview at once.
    void refreshPreview();
    // What the "Guardar" button does; true when the caller stored the template.
    bool save();

    PageView *view() const { return m_view; }
    QString statusText() const;
    bool isModified() const { return m_modified; }

signals:
    void templateSaved(const QByteArray &xml);

private:
    QPlainTextEdit *m_edit = nullptr;
    PageView *m_view = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_timer = nullptr;
    QvReport::Report m_report;
    SaveFunction m_save;
    bool m_modified = false;
};

} // namespace QvReportUi
