/*
 * Imports clients, suppliers or products from a spreadsheet. TfrmExcel lets the user pick a file
 * and one of its sheets; TfrmImportprod reads that sheet into m_sheet and copies the cells to
 * m_rows for the grid. The apply button works on m_sheet, not on the grid: it checks the options,
 * then the rows, and writes with the refused rows passed as a skip set. FTIPO selects the kind and
 * has to be set before the dialog is shown, since the title, the options panel and the reading of
 * the sheet depend on it.
 */
#include "products/import/frm_importprod.h"
#include "products/import/Workbook.h"

#include "core/db/MemoryTable.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::named;

TfrmExcel::TfrmExcel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExcel"));
    setWindowTitle(QStringLiteral("Seleccionar excel"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    lbRuta = named(new QLabel(this), "lbRuta");
    auto *open = qv::ui::button("cmdOpen", QStringLiteral("Abrir"));
    row->addWidget(lbRuta, 1);
    row->addWidget(open);
    layout->addLayout(row);
    auto *form = new QFormLayout;
    cbTables = named(new QComboBox(this), "cbTables");
    form->addRow(QStringLiteral("Hoja"), cbTables);
    layout->addLayout(form);
    chPlantilla = named(new QCheckBox(QStringLiteral("Plantilla personalizada ferreteria"), this), "chPlantilla");
    layout->addWidget(chPlantilla);
    connect(open, &QPushButton::clicked, this, &TfrmExcel::cmdOpenClick);
    connect(qv::ui::okCancelRow(this, layout), &QPushButton::clicked, this, &TfrmExcel::cmdOkClick);
    resize(520, sizeHint().height());
}

void TfrmExcel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The box is cleared before it may be hidden, so a hidden box reads as unchecked when the
    // importer takes isChecked() from the chooser. FB_Fileprod must be set before the show for the
    // box to appear.
    chPlantilla->setChecked(false);
    chPlantilla->setVisible(FB_Fileprod && dmData && dmData->FB_TALO_VEX);
}

bool TfrmExcel::openWorkbook(const QString &fileName)
{
    // The old sheet names go before the file is read. If reading fails, cbTables stays empty and
    // cmdOkClick refuses to close, although lbRuta already shows the new path.
    cbTables->clear();
    lbRuta->setText(fileName);
    QStringList names;
    QString error;
    if (!qv::products::workbookSheetNames(fileName, names, &error)) {
        TSpanishDialog::ShowError(error);
        return false;
    }
    cbTables->addItems(names);
    return true;
}

void TfrmExcel::cmdOpenClick()
{
    const QString file = qv::askFileName({qv::FileRequest::Open, QStringLiteral("OpenExcel"), QString(), QString(),
                                          QStringLiteral("Excel 2007 (*.xlsx);;Excel 2003 (*.xls)")});
    if (!file.isEmpty())
        openWorkbook(file);
}

// The path label and the sheet box are the chooser's result, read by the importer after accept(),
// so neither may be blank.
void TfrmExcel::cmdOkClick()
{
    if (lbRuta->text().trimmed().isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha seleccionado el Archivo."), mtInformation, mbOK);
        return;
    }
    if (cbTables->currentText().trimmed().isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha seleccionado el nombre de la hoja."), mtInformation, mbOK);
        return;
    }
    accept();
}

TfrmImportprod::TfrmImportprod(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportprod"));
    setWindowTitle(QStringLiteral("Importador de productos"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    cmdOpen = qv::ui::button("cmdOpen", QStringLiteral("Abrir Excel"));
    lbRuta = named(new QLabel(this), "lbRuta");
    top->addWidget(cmdOpen);
    top->addWidget(lbRuta, 1);
    layout->addLayout(top);
    Panel2 = named(new QWidget(this), "Panel2");
    auto *pl = new QHBoxLayout(Panel2);
    cbCode = named(new QComboBox(Panel2), "cbCode");
    // The position in this list is passed on as ImportOptions::codeKind: Código is 0, Código
    // proveedor 1, Código de barras 2. Reordering the entries changes what the import receives.
    cbCode->addItems({QStringLiteral("Código"), QStringLiteral("Código proveedor"), QStringLiteral("Código de barras")});
    chCantidad = named(new QCheckBox(QStringLiteral("Importar cantidad"), Panel2), "chCantidad");
    chSobreescribir = named(new QCheckBox(QStringLiteral("Sobre escribir existencias"), Panel2), "chSobreescribir");
    pl->addWidget(cbCode);
    pl->addWidget(chCantidad);
    pl->addWidget(chSobreescribir);
    pl->addStretch();
    layout->addWidget(Panel2);
    m_rows = new qv::MemoryTable(this);
    tvGrid = named(new QTableView(this), "tvGrid");
    tvGrid->setModel(m_rows);
    tvGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(tvGrid, 1);
    cxButton2 = qv::ui::button("cxButton2", QStringLiteral("Aplicar"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cxButton2);
    layout->addLayout(bottom);
    connect(cmdOpen, &QPushButton::clicked, this, &TfrmImportprod::cmdOpenClick);
    connect(cxButton2, &QPushButton::clicked, this, &TfrmImportprod::cxButton2Click);
    chooseWorkbook = [](TfrmExcel &chooser) { return chooser.exec() == QDialog::Accepted; };
    resize(980, 640);
}

// Each showing starts with no price recalculation requested and the custom template off; loadSheet
// sets the template flag again. The caption index is clamped, so an FTIPO of 5 gives the products
// title and -1 the clients one.
void TfrmImportprod::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Panel2->setVisible(FTIPO == 2);
    FBRecalculatePrecios = 0;
    FBCustom_excelprod = false;
    const char *captions[] = {"Importando clientes", "Importando proveedores", "Importando productos"};
    setWindowTitle(QString::fromUtf8(captions[qBound(0, FTIPO, 2)]));
}

// Takes the current state of the controls, for the reading of the sheet as well as for its
// writing. FTIPO is clamped to 0..2 before the cast, so ImportKind gets no number outside that
// range.
qv::products::ImportOptions TfrmImportprod::options() const
{
    qv::products::ImportOptions o;
    o.kind = qv::products::ImportKind(qBound(0, FTIPO, 2));
    o.codeKind = cbCode->currentIndex();
    o.quantity = chCantidad->isChecked();
    o.overwrite = chSobreescribir->isChecked();
    o.hardware = FBCustom_excelprod;
    o.taxIncluded = Config::TaxIncluded();
    return o;
}

bool TfrmImportprod::loadSheet(const QString &fileName, const QString &sheet, bool hardware)
{
    // Set before options() is called below, because options() copies this flag into o.hardware.
    // For clients and suppliers the template choice is ignored.
    FBCustom_excelprod = FTIPO == 2 && hardware;
    lbRuta->setText(fileName);
    QString error;
    m_rows->clear();
    if (!qv::products::loadImportSheet(fileName, sheet, options(), m_sheet, &error)) {
        TSpanishDialog::MessageDlg(error, mtInformation, mbOK);
        return false;
    }
    FTipoImportarColumnas = m_sheet.columnCount();
    m_rows->setFields(m_sheet.header);
    for (const qv::SheetRow &r : m_sheet.rows) {
        // The loop runs to the sheet's column count, not to the row's own length, so the grid rows
        // all get the same number of values.
        QVariantList values;
        for (int c = 0; c < m_sheet.columnCount(); ++c)
            values << r.cell(c);
        m_rows->appendRow(values);
    }
    // Ten columns in a products sheet without the custom template are taken as products with
    // sizes; only the title changes here.
    if (FTIPO == 2 && !FBCustom_excelprod && FTipoImportarColumnas == 10)
        setWindowTitle(QStringLiteral("Importación de productos con tallas."));
    return true;
}

void TfrmImportprod::cmdOpenClick()
{
    TfrmExcel chooser(this);
    chooser.FB_Fileprod = FTIPO == 2;
    if (!chooseWorkbook(chooser))
        return;
    loadSheet(chooser.lbRuta->text(), chooser.cbTables->currentText(), chooser.chPlantilla->isChecked());
}

void TfrmImportprod::cxButton2Click()
{
    if (m_sheet.rows.empty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se encontró información para procesar."), mtInformation, mbOK);
        return;
    }
    // One snapshot of the options serves the check and the write, so the rows are written under
    // the settings they were checked with.
    const qv::products::ImportOptions o = options();
    if (const QString refusal = qv::products::optionsRefusal(o); !refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtInformation, mbOK);
        return;
    }
    const auto refusals = qv::products::checkRows(m_sheet, o);
    // A set holds a row number once, however many refusals name that row.
    QSet<int> skip;
    if (!refusals.empty()) {
        for (const auto &r : refusals)
            skip.insert(r.row);
        const QString text = QStringLiteral("Las siguientes filas no pueden importarse:\n")
            + qv::products::refusalText(m_sheet, refusals) + QStringLiteral("\n\n¿Desea importar las demás filas?");
        if (TSpanishDialog::MessageDlg(text, mtConfirmation, mbYes | mbNo) != mrYes)
            return;
    }
    // The event loop runs once so that the button is drawn disabled before the import blocks the
    // window. It is enabled again before the result is examined, so a failed import can be
    // retried.
    cxButton2->setEnabled(false);
    QCoreApplication::processEvents();
    const qv::products::ImportResult r = qv::products::importRows(*dmData, m_sheet, o, skip);
    cxButton2->setEnabled(true);
    // A failedRow above 0 names the row in the message; otherwise the error is shown without a row
    // number. The dialog stays open with the sheet still loaded.
    if (!r.ok) {
        TSpanishDialog::MessageDlg(
            (r.failedRow > 0 ? QStringLiteral("La fila %1 no se pudo guardar: ").arg(r.failedRow)
                             : QStringLiteral("No se pudo guardar: "))
                + r.error + QStringLiteral("\nNo se importó ninguna fila."),
            mtError, mbOK);
        return;
    }
    // The caller is asked to recalculate prices only if something was written. With zero rows
    // written the dialog also stays open, so another sheet can be tried.
    if (r.recalculatePrices && r.written > 0)
        FBRecalculatePrecios = 1;
    TSpanishDialog::MessageDlg(QStringLiteral("Se procesaron %1 registros.").arg(r.written), mtInformation, mbOK);
    if (r.written > 0)
        accept();
}
