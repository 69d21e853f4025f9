/*
 * Edits a report template's XML beside a preview of the pages it gives. A change in the editor
 * marks the text as modified and restarts a timer, whose timeout parses the text into m_report,
 * lays it out and passes the document to the page view. Saving reads the same text, parses it on
 * its own and then calls the caller's save function. The status label shows the outcome of the
 * latest preview or save.
 */
#include "report_designer.h"

#include "report_view.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace QvReportUi {

DesignerWindow::DesignerWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDesigner"));
    setWindowTitle(QStringLiteral("Diseñador de reportes"));
    resize(1000, 700); // fits a 1024 x 768 screen with its frame

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("edtXml"));
    m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view = new PageView(this);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_edit);
    splitter->addWidget(m_view);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblEstado"));
    m_status->setWordWrap(true);
    auto *prior = new QPushButton(QStringLiteral("<"), this);
    prior->setObjectName(QStringLiteral("btnAnterior"));
    auto *next = new QPushButton(QStringLiteral(">"), this);
    next->setObjectName(QStringLiteral("btnSiguiente"));
    auto *saveButton = new QPushButton(QStringLiteral("Guardar"), this);
    saveButton->setObjectName(QStringLiteral("btnGuardar"));
    auto *closeButton = new QPushButton(QStringLiteral("Cerrar"), this);
    closeButton->setObjectName(QStringLiteral("btnCerrar"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(prior);
    bottom->addWidget(next);
    bottom->addWidget(saveButton);
    bottom->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    m_timer = new QTimer(this);
    // Starting a running timer begins the wait again, so the preview is laid out 400 ms after the
    // last keystroke and not once per key.
    m_timer->setSingleShot(true);
    m_timer->setInterval(400);
    connect(m_timer, &QTimer::timeout, this, &DesignerWindow::refreshPreview);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        m_modified = true;
        m_timer->start();
    });
    // The page asked for may be -1 here, or one past the end for the next button;
    // PageView::setPage clamps it.
    connect(prior, &QPushButton::clicked, this, [this] { m_view->setPage(m_view->page() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { m_view->setPage(m_view->page() + 1); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void DesignerWindow::setTemplateXml(const QByteArray &xml)
{
    m_edit->setPlainText(QString::fromUtf8(xml));
    // setPlainText emits textChanged, which sets the flag and starts the timer. The flag is
    // therefore cleared afterwards, and refreshPreview stops the timer.
    m_modified = false;
    refreshPreview();
}

QByteArray DesignerWindow::templateXml() const
{
    return m_edit->toPlainText().toUtf8();
}

void DesignerWindow::setPipelines(const QvReport::PipelineSet &pipelines)
{
    // Pipelines whose names are absent from the new set would otherwise keep feeding the preview.
    m_report.clearPipelines();
    for (const QString &name : pipelines.names())
        m_report.addPipeline(*pipelines.find(name));
    refreshPreview();
}

void DesignerWindow::setImageFolder(const QString &folder)
{
    // Does not redraw: the folder counts from the next refreshPreview, so set it before the
    // template or the pipelines.
    m_report.setImageFolder(folder);
}

QString DesignerWindow::statusText() const
{
    return m_status->text();
}

void DesignerWindow::refreshPreview()
{
    // A direct call makes a pending timeout redundant.
    m_timer->stop();
    QString error;
    if (!m_report.setTemplateXml(templateXml(), &error)) {
        // The last good preview stays while the text is being edited.
        m_status->setText(QStringLiteral("Error: ") + error);
        return;
    }
    const QvReport::Document doc = m_report.layout();
    m_view->setDocument(doc);
    m_status->setText(doc.warnings.isEmpty() ? QStringLiteral("Páginas: %1").arg(doc.pageCount())
                                             : QStringLiteral("Páginas: %1. Avisos: %2").arg(doc.pageCount()).arg(doc.warnings.join(QStringLiteral("; "))));
}

bool DesignerWindow::save()
{
    const QByteArray xml = templateXml();
    QString error;
    // Checks the editor's current text, not the template in m_report, which may lag behind by an
    // edit still waiting for the timer.
    if (!QvReport::Template::parse(xml, &error)) {
        m_status->setText(QStringLiteral("La plantilla tiene errores y no se guardó. ") + error);
        return false;
    }
    if (m_save && !m_save(xml, &error)) {
        m_status->setText(QStringLiteral("No se pudo guardar la plantilla. ") + error);
        return false;
    }
    // Cleared before the signal, so a slot that asks isModified gets false. The message is set
    // after it, so a slot that refreshes the preview does not overwrite it.
    m_modified = false;
    emit templateSaved(xml);
    m_status->setText(QStringLiteral("Plantilla guardada."));
    return true;
}

} // namespace QvReportUi
