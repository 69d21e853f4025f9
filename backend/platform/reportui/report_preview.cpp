/*
 * Shows a report on screen and sends it to a printer or a PDF file. The constructor lays the
 * report out once and gives the document to the page view; the buttons then move the view's page
 * and the zoom box sets its scale, while the view's pageChanged signal brings page and count back
 * to the label. Printing paints the view's document without a new layout, whereas the PDF is asked
 * of the report itself.
 */
#include "report_preview.h"

#include "report_printer.h"
#include "report_view.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolButton>
#include <QVBoxLayout>

namespace QvReportUi {

namespace {

QToolButton *makeButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace

PreviewWindow::PreviewWindow(const QvReport::Report &report, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Vista previa"));
    resize(900, 700); // fits a 1024 x 768 screen with its frame

    auto *bar = new QHBoxLayout;
    auto *first = makeButton(this, "btnPrimera", QStringLiteral("|<"), QStringLiteral("Primera página"));
    auto *prior = makeButton(this, "btnAnterior", QStringLiteral("<"), QStringLiteral("Página anterior"));
    auto *next = makeButton(this, "btnSiguiente", QStringLiteral(">"), QStringLiteral("Página siguiente"));
    auto *last = makeButton(this, "btnUltima", QStringLiteral(">|"), QStringLiteral("Última página"));
    m_lblPage = new QLabel(this);
    m_lblPage->setObjectName(QStringLiteral("lblPagina"));
    m_cbZoom = new QComboBox(this);
    m_cbZoom->setObjectName(QStringLiteral("cbZoom"));
    // onZoom relies on this order: 0 and 1 are the fits, and the other entries must be a number
    // followed by one sign. Index 4 is the 100% chosen at the end of the constructor.
    m_cbZoom->addItems({QStringLiteral("Página completa"), QStringLiteral("Ancho de página"), QStringLiteral("50%"),
                        QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    auto *print = makeButton(this, "btnImprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    auto *pdf = makeButton(this, "btnPdf", QStringLiteral("Guardar PDF"), QStringLiteral("Guardar como PDF"));
    auto *close = makeButton(this, "btnCerrar", QStringLiteral("Cerrar"), QStringLiteral("Cerrar"));
    for (QWidget *w : std::initializer_list<QWidget *>{first, prior, m_lblPage, next, last, m_cbZoom, print, pdf})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(close);

    m_view = new PageView(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);

    // Connected before setDocument below, whose refresh emits the signal that first fills the
    // label.
    connect(m_view, &PageView::pageChanged, this, &PreviewWindow::updatePageLabel);
    connect(first, &QToolButton::clicked, this, [this] { m_view->setPage(0); });
    connect(prior, &QToolButton::clicked, this, [this] { m_view->setPage(m_view->page() - 1); });
    connect(next, &QToolButton::clicked, this, [this] { m_view->setPage(m_view->page() + 1); });
    connect(last, &QToolButton::clicked, this, [this] { m_view->setPage(m_view->pageCount() - 1); });
    connect(m_cbZoom, &QComboBox::currentIndexChanged, this, &PreviewWindow::onZoom);
    connect(print, &QToolButton::clicked, this, &PreviewWindow::onPrint);
    connect(pdf, &QToolButton::clicked, this, &PreviewWindow::onSavePdf);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    m_view->setDocument(m_report.layout());
    // addItems has already made index 0 current, so this is a change and reaches onZoom, which
    // sets the zoom to 100.
    m_cbZoom->setCurrentIndex(4);
}

void PreviewWindow::showEvent(QShowEvent *event)
{
    // pageArea needs the size the view gets from the layout, hence the check here and not in the
    // constructor. At 100% a sheet 297 mm wide takes 297 * 96 / 25.4 = 1123 pixels, more than the
    // initial 900 of the window, and switches to index 1; one of 210 mm takes 794 and stays.
    QDialog::showEvent(event);
    // Hiding the window and showing it again keeps the zoom the user chose.
    if (m_shown)
        return;
    m_shown = true;
    // A page wider than the window (a landscape sheet) opens at the window's
    // width, so no column is left beyond the right edge; narrower pages keep
    // their real size.
    if (m_view->pageCount() > 0 && m_view->pagePixels().width() > m_view->pageArea().width())
        m_cbZoom->setCurrentIndex(1);
}

void PreviewWindow::updatePageLabel(int page, int count)
{
    // Pages count from 0 in the view and from 1 here; an empty document reads "Página 0 de 0".
    m_lblPage->setText(QStringLiteral("Página %1 de %2").arg(count == 0 ? 0 : page + 1).arg(count));
}

void PreviewWindow::onZoom(int index)
{
    switch (index) {
    case 0:
        m_view->setFit(PageView::Fit::WholePage);
        break;
    case 1:
        m_view->setFit(PageView::Fit::Width);
        break;
    default:
        // "150%" loses its last character and becomes 150.0. setZoom also ends a fit chosen
        // earlier.
        m_view->setZoom(m_cbZoom->itemText(index).chopped(1).toDouble());
        break;
    }
}

bool PreviewWindow::printTo(QPrinter &printer, QString *error)
{
    // printDocument sets the copy count itself, so the printer's own count is passed back in; the
    // default of 1 would undo the choice made in the dialog.
    return printDocument(m_view->document(), printer, printer.copyCount(), error);
}

bool PreviewWindow::saveAsPdf(const QString &path, QString *error)
{
    return m_report.printToPdf(path, error);
}

void PreviewWindow::onPrint()
{
    const QPrinterInfo info = m_printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(m_printerName);
    QPrinter printer(info, QPrinter::HighResolution);
    // Set before the dialog is built, so that it starts from this count.
    printer.setCopyCount(m_copies);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!printTo(printer, &error))
        QMessageBox::critical(this, QStringLiteral("Error"), QStringLiteral("No se pudo imprimir en : ") + printer.printerName());
}

void PreviewWindow::onSavePdf()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Guardar como PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!saveAsPdf(path, &error))
        QMessageBox::critical(this, QStringLiteral("Error"), error);
}

} // namespace QvReportUi
