#include "products/import/frm_excelstringgrid.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace qv::products;
using qv::ui::named;

namespace {

struct ColumnSpec {
    const char *caption;
    const char *button;
};
const ColumnSpec Columns[GcCount] = {
    {"Código", "cmdCode"},           {"Código de barras", "cmdCodebar"}, {"Código proveedor", "cmdCodeProv"},
    {"Descripción", "cmdDesc"},      {"Costo", "cmdCosto"},              {"Precio público", "cmdPreciop"},
    {"Precio mayorista", "cmdPrecioMay"}, {"Existencia", "cmdQty"},      {"Categoría", "cmdCate"},
    {"Marca", "cmdMarca"},           {"Proveedor", "cmdProveedor"},      {"Notas", "cmdNotas"},
    {"Talla", "cmdTallas"},          {"Color", "cmdColor"},              {"Cód. SAT Producto", "cmdCodeSATP"},
    {"Mínimo", "cmMinimo"},          {"Maximo", "cmdMaximo"},            {"Clave Unidad de medida", "cmdUnidad"},
    {"% de IVA", "cmdIva"},          {"% de IEPS", "cmdIeps"},           {"Presentacion (Kg,Lt,Mt,Pz)", "cmdPresentacion"}};

} // namespace

TfrmExcelStringGrid::TfrmExcelStringGrid(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExcelStringGrid"));
    setWindowTitle(QStringLiteral("Importación"));
    auto *layout = new QHBoxLayout(this);
    pnPaste = named(new QWidget(this), "pnPaste");
    auto *pl = new QGridLayout(pnPaste);
    pl->addWidget(new QLabel(QStringLiteral("Selecione donde  pegará los datos."), pnPaste), 0, 0, 1, 2);
    for (int c = 0; c < GcCount; ++c) {
        m_paste[c] = qv::ui::button(Columns[c].button, QString::fromUtf8(Columns[c].caption));
        pl->addWidget(m_paste[c], 1 + c / 2, c % 2);
        connect(m_paste[c], &QPushButton::clicked, this, [this, c] { paste_data(c); });
    }
    pl->setRowStretch(GcCount, 1);
    layout->addWidget(pnPaste);
    auto *right = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    chCodebar = named(new QCheckBox(QStringLiteral("Código de barras  "), this), "chCodebar");
    chCodebar->setChecked(true);
    chcode = named(new QCheckBox(QStringLiteral("Código  "), this), "chcode");
    chTalla = named(new QCheckBox(QStringLiteral("Talla y colores"), this), "chTalla");
    chIeps = named(new QCheckBox(QStringLiteral("Habilitar IEPS  "), this), "chIeps");
    for (QWidget *w : {static_cast<QWidget *>(chCodebar), static_cast<QWidget *>(chcode), static_cast<QWidget *>(chTalla),
                       static_cast<QWidget *>(chIeps)})
        bar->addWidget(w);
    bar->addStretch();
    right->addLayout(bar);
    pnSearch = named(new QWidget(this), "pnSearch");
    auto *sl = new QHBoxLayout(pnSearch);
    auto *searchLabel = new QLabel(QStringLiteral("Escanear código de barras"), pnSearch);
    edcodebar = named(new QLineEdit(pnSearch), "edcodebar");
    chFsearch = named(new QCheckBox(QStringLiteral("Buscar por descripción "), pnSearch), "chFsearch");
    sl->addWidget(searchLabel);
    sl->addWidget(edcodebar, 1);
    sl->addWidget(chFsearch);
    right->addWidget(pnSearch);
    tvProd = named(new QTableWidget(0, GcCount, this), "tvProd");
    QStringList captions;
    for (const ColumnSpec &c : Columns)
        captions << QString::fromUtf8(c.caption);
    tvProd->setHorizontalHeaderLabels(captions);
    right->addWidget(tvProd, 1);
    auto *buttons = new QHBoxLayout;
    auto *add = qv::ui::button("cmdAgregar", QStringLiteral("Agregar"));
    auto *del = qv::ui::button("cmdDelete", QStringLiteral("Eliminar"));
    auto *clear = qv::ui::button("Button4", QStringLiteral("Limpiar"));
    auto *save = qv::ui::button("cmdGuardar", QStringLiteral("Guardar"));
    for (QPushButton *b : {add, del, clear})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(save);
    right->addLayout(buttons);
    layout->addLayout(right, 1);
    connect(add, &QPushButton::clicked, this, [this] { tvProd->insertRow(tvProd->rowCount()); });
    connect(del, &QPushButton::clicked, this, [this] {
        if (tvProd->currentRow() >= 0)
            tvProd->removeRow(tvProd->currentRow());
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        tvProd->setRowCount(0);
        if (pnSearch->isVisible())
            edcodebar->setFocus();
    });
    connect(save, &QPushButton::clicked, this, &TfrmExcelStringGrid::cmdGuardarClick);
    connect(edcodebar, &QLineEdit::returnPressed, this, &TfrmExcelStringGrid::searchEntered);
    connect(chFsearch, &QCheckBox::toggled, this, [this, searchLabel](bool on) {
        searchLabel->setText(on ? QStringLiteral("Capture una parte del nombre") : QStringLiteral("Escanear código de barras"));
        edcodebar->setFocus();
    });
    const auto sizes = [this](bool on) {
        for (int c : {GcTalla, GcColor}) {
            tvProd->setColumnHidden(c, !on);
            m_paste[c]->setVisible(on);
        }
    };
    connect(chTalla, &QCheckBox::toggled, this, sizes);
    connect(chIeps, &QCheckBox::toggled, this, [this](bool on) {
        tvProd->setColumnHidden(GcIeps, !on);
        m_paste[GcIeps]->setVisible(on);
    });
    resize(1010, 680);
}

void TfrmExcelStringGrid::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TdmData &dm = *dmData;
    chTalla->setVisible(dm.FBoutique);
    for (int c : {GcTalla, GcColor, GcIeps, GcPresentacion})
        m_paste[c]->hide();
    m_paste[GcCodeSat]->setVisible(dm.FBElectronicBills);
    chIeps->setVisible(dm.multi_impuesto_activado());
    m_paste[GcPresentacion]->setVisible(dm.activar_presentacionProducto());
    m_paste[GcCodigo]->setVisible(!dm.not_use_code());
    m_paste[GcCodeEx]->setVisible(!dm.not_use_codeprov());
    m_paste[GcCategoria]->setVisible(Config::UseCat_Categoria());
    m_paste[GcMarca]->setVisible(Config::UseCat_Marcas());
    GridSettings config;
    readColumnConfig(dm, config);
    for (int c : {GcCosto, GcPrecioMayorista, GcCantidad, GcProv, GcNotas, GcCodeSat, GcMin, GcMax})
        m_paste[c]->setVisible(!config.hiddenDefaults.contains(c));
    chcode->setVisible(m_paste[GcCodigo]->isVisibleTo(this));
    pnPaste->setVisible(Tag != 1);
    chCodebar->setVisible(Tag == 0);
    chcode->setVisible(Tag == 0 && chcode->isVisibleTo(this));
    pnSearch->setVisible(Tag == 1);
    chTalla->setVisible(Tag != 2 && chTalla->isVisibleTo(this));
    chIeps->setVisible(Tag != 2 && chIeps->isVisibleTo(this));
    if (Tag == 2)
        for (int c = 0; c < GcCount; ++c)
            m_paste[c]->setVisible(c == GcCodebar || c == GcCantidad);
    for (int c = 0; c < GcCount; ++c)
        tvProd->setColumnHidden(c, !m_paste[c]->isVisibleTo(this));
    if (Tag == 1)
        edcodebar->setFocus();
}

GridSettings TfrmExcelStringGrid::settings() const
{
    GridSettings s;
    readColumnConfig(*dmData, s);
    s.codeShown = m_paste[GcCodigo]->isVisibleTo(this);
    s.codeExShown = m_paste[GcCodeEx]->isVisibleTo(this);
    s.categoryShown = m_paste[GcCategoria]->isVisibleTo(this);
    s.brandShown = m_paste[GcMarca]->isVisibleTo(this);
    s.sizesOn = chTalla->isVisibleTo(this) && chTalla->isChecked();
    s.multiTax = chIeps->isVisibleTo(this);
    s.iepsOn = chIeps->isChecked();
    s.presentationShown = m_paste[GcPresentacion]->isVisibleTo(this);
    s.byBarcode = chCodebar->isChecked();
    s.byCode = chcode->isChecked();
    return s;
}

GridRows TfrmExcelStringGrid::rows() const
{
    GridRows out;
    for (int r = 0; r < tvProd->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < GcCount; ++c)
            row << (tvProd->item(r, c) ? tvProd->item(r, c)->text() : QString());
        out.push_back(row);
    }
    return out;
}

void TfrmExcelStringGrid::setRows(const GridRows &rows)
{
    tvProd->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < GcCount; ++c)
            tvProd->setItem(r, c, new QTableWidgetItem(rows[size_t(r)].value(c)));
}

void TfrmExcelStringGrid::paste_data(int column)
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    GridRows grid = rows();
    pasteColumn(grid, column, text);
    setRows(grid);
}

void TfrmExcelStringGrid::searchEntered()
{
    const QString text = edcodebar->text();
    edcodebar->clear();
    const PreloadedRow r = catalogueRow(*dmData, text, settings());
    if (!r.refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(r.refusal, mtInformation, mbOK);
        return;
    }
    GridRows grid = rows();
    grid.push_back(r.cells);
    setRows(grid);
}

void TfrmExcelStringGrid::cmdGuardarClick()
{
    const GridRows grid = rows();
    if (grid.empty())
        return;
    if (Tag == 2) {
        const Adjustment a = adjustInventory(*dmData, grid);
        QString text = QStringLiteral("Operación finalizada\nProductos ajustados: %1").arg(a.adjusted);
        if (!a.refused.empty())
            text += QStringLiteral("\nNo se ajustaron:\n") + gridRefusalText(a.refused);
        if (!a.unknown.isEmpty())
            text += QStringLiteral("\nCódigos de barras sin producto: ") + a.unknown.join(QStringLiteral(", "));
        TSpanishDialog::MessageDlg(text, mtInformation, mbOK);
        tvProd->setRowCount(0);
        return;
    }
    const GridSettings s = settings();
    const auto refusals = checkGrid(grid, s);
    QList<int> skip;
    QString question = QStringLiteral("¿Desea guardar los %1 productos?").arg(grid.size());
    if (!refusals.empty()) {
        for (const GridRefusal &r : refusals)
            skip << r.row;
        question = QStringLiteral("Las siguientes filas no pueden guardarse:\n") + gridRefusalText(refusals)
            + QStringLiteral("\n\n¿Desea guardar las demás filas?");
    }
    if (TSpanishDialog::MessageDlg(question, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    const GridResult r = saveGrid(*dmData, grid, s, skip);
    if (!r.ok) {
        TSpanishDialog::MessageDlg((r.failedRow > 0 ? QStringLiteral("La fila %1 no se pudo guardar: ").arg(r.failedRow)
                                                    : QStringLiteral("No se pudo guardar: "))
                                       + r.error + QStringLiteral("\nNo se guardó ninguna fila."),
                                   mtError, mbOK);
        return;
    }
    TSpanishDialog::MessageDlg(QStringLiteral("Operación finalizada\nProductos nuevos: %1\nProductos actualizados: %2")
                                   .arg(r.created)
                                   .arg(r.updated),
                               mtInformation, mbOK);
    tvProd->setRowCount(0);
}
