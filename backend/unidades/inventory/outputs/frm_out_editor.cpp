/*
 * Captures an inventory output line by line in the local database and, once the editor is
 * accepted, passes a header and those lines to saveOutput. Scans, the product picker, edits,
 * deletions and a downloaded online sale change the stored lines first; reloadLines then copies
 * them into the table model and recomputes the total, so the database, not the grid, is the
 * reference. saveChecks validates and fills the public fields that saveEditorOutput reads after
 * exec has returned. The lot and online-sale dialogs also leave their answer in public members, to
 * be read only after acceptance.
 */
#include "inventory/outputs/frm_out_editor.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/CoreSeams.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "inventory/entries/EntrySave.h"
#include "inventory/entries/frm_entry_dialogs.h"
#include "inventory/outputs/OutputSave.h"
#include "inventory/outputs/frm_selectChofer.h"
#include "inventory/seams/InventorySeams.h"
#include "inventory/ui/DialogParts.h"
#include "inventory/transfer/TransferXml.h"
#include "sales/pickers/frm_select_product_qty.h"
#include "sales/pickers/frm_select_seller.h"
#include "sales/pickers/ui/PickerWidgets.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/selection/frm_selection_dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace inv = qv::inventory;

namespace {

using qv::ui::RightAligned;
// Gives the grids text with two decimals; sums are made on the Currency values themselves, never
// on this text.
QVariant cur(Currency c) { return c.toString(2); }
void error(const QString &text) { TSpanishDialog::MessageDlg(text, mtError, mbOK); }
void information(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK); }
void plain(const QString &text) { TSpanishDialog::MessageDlg(text, mtCustom, mbOK); }

// Builds the grid columns of the editor from an InItem. Money goes through cur, while quantities
// keep three decimals because goods can be weighed: 2.5 is shown as 2.500.
TfrmOutEditor::Model::Columns itemColumns()
{
    using L = inv::InItem;
    // The entries stand in the same order as TfrmOutEditor::Column; keep the two lists in step
    // when a column is added or moved.
    return {{{QStringLiteral("Cantidad"), [](const L &l) { return QVariant(QString::number(l.qty, 'f', 3)); }, RightAligned},
             {QStringLiteral("Descripción"), [](const L &l) { return QVariant(l.desc_short); }},
             {QStringLiteral("Precio"), [](const L &l) { return cur(l.price); }, RightAligned},
             {QStringLiteral("Iva"), [](const L &l) { return cur(l.tax); }, RightAligned},
             {QStringLiteral("Total"), [](const L &l) { return cur(l.total); }, RightAligned},
             {QStringLiteral("Código"), [](const L &l) { return QVariant(l.code); }},
             {QStringLiteral("Código Prov"), [](const L &l) { return QVariant(l.code_ex); }},
             {QStringLiteral("Código Barras"), [](const L &l) { return QVariant(l.barcode); }},
             {QStringLiteral("Unitario"), [](const L &l) { return cur(l.price_orig); }, RightAligned},
             {QStringLiteral("Observaciones"), [](const L &l) { return QVariant(l.obs_); }}}};
}

// Builds the columns of the online-sale list, in the order of TfrmListaventasonline::Column. Folio
// and date are passed as plain values, without formatting here.
TfrmListaventasonline::Model::Columns saleColumns()
{
    using S = inv::OnlineSale;
    return {{{QStringLiteral("Folio"), [](const S &s) { return QVariant(s.folio); }, RightAligned},
             {QStringLiteral("Cliente"), [](const S &s) { return QVariant(s.client); }},
             {QStringLiteral("Sucursal Origen"), [](const S &s) { return QVariant(s.branchOfSale); }},
             {QStringLiteral("Sucursal a aplicar"), [](const S &s) { return QVariant(s.branchToDiscount); }},
             {QStringLiteral("Fecha"), [](const S &s) { return QVariant(s.date); }}}};
}

// Formats the total label with the default locale's separators, unlike cur, which serves the grid
// cells.
QString money(Currency c) { return QStringLiteral("$") + QLocale().toString(c.toDouble(), 'f', 2); }

} // namespace

// ---- TfrmlistaLotes ------------------------------------------------------------

TfrmlistaLotes::TfrmlistaLotes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmlistaLotes"));
    setWindowTitle(QStringLiteral("Lista de lotes"));
    auto *root = new QVBoxLayout(this);
    lbName = named(new QLabel, "lbName");
    lbQty = named(new QLabel, "lbQty");
    lbQty->hide();
    root->addWidget(lbName);
    root->addWidget(lbQty);
    tvLotes = named(new QTableWidget(0, 4), "tvLotes");
    tvLotes->setHorizontalHeaderLabels({QStringLiteral("Num. Lote"), QStringLiteral("Caducidad"),
                                        QStringLiteral("Existencia"), QStringLiteral("Entregar")});
    tvLotes->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(tvLotes);
    cmdSeleccionar = button("cmdSeleccionar", QStringLiteral("Seleccionar F1"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar F2"));
    inv::ui::addButtonRow(root, {cmdSeleccionar, cmdCancelar});
    connect(cmdSeleccionar, &QPushButton::clicked, this, &TfrmlistaLotes::cmdSeleccionarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // F1 and F2 lead to the same slots as the buttons, so the keyboard cannot bypass the check in
    // cmdSeleccionarClick.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            &TfrmlistaLotes::cmdSeleccionarClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &QDialog::reject);
    // Copies what is typed in "Entregar" into memData, which is what the caller receives; the
    // cells themselves are not read again. Text that readQuantity cannot turn into a number counts
    // as 0. The row is used directly as an index into memData, so the table must keep the order in
    // which showEvent filled it.
    connect(tvLotes, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() != 3 || item->row() >= int(memData.size()))
            return;
        memData[size_t(item->row())].qty = inv::readQuantity(item->text()).value_or(0);
    });
    resize(620, 380);
}

// Loads the lots of FIDProducto, which the caller must therefore set before exec. Showing the
// dialog again reads the offer anew and discards quantities typed earlier.
void TfrmlistaLotes::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    memData = inv::lotsOnOffer(dmData->dbQXV2(), dmData->dbLocal(), FIDProducto);
    // Filling column 3 would otherwise fire itemChanged and write the displayed text back into
    // memData, cutting a quantity such as 1.234567 down to the five decimals shown.
    const QSignalBlocker block(tvLotes);
    tvLotes->setRowCount(int(memData.size()));
    for (int r = 0; r < int(memData.size()); ++r) {
        const inv::LotOffer &l = memData[size_t(r)];
        // The first three columns are made read-only; only the quantity to deliver can be edited.
        const auto fixed = [](const QString &text) {
            auto *i = new QTableWidgetItem(text);
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
            return i;
        };
        tvLotes->setItem(r, 0, fixed(l.number));
        tvLotes->setItem(r, 1, fixed(QLocale().toString(l.expiry, QLocale::ShortFormat)));
        tvLotes->setItem(r, 2, fixed(QLocale().toString(l.available, 'f', 5)));
        tvLotes->setItem(r, 3, new QTableWidgetItem(QLocale().toString(l.qty, 'f', 5)));
    }
}

// checkLotChoice answers with the text of its objection, or an empty string when the choice
// stands. On an objection the dialog stays open with the typed quantities, so the user can correct
// them.
void TfrmlistaLotes::cmdSeleccionarClick()
{
    const QString refusal = inv::checkLotChoice(memData);
    if (!refusal.isEmpty()) {
        information(refusal);
        return;
    }
    accept();
}

// ---- TfrmListaventasonline -----------------------------------------------------

TfrmListaventasonline::TfrmListaventasonline(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmListaventasonline"));
    setWindowTitle(QStringLiteral("Lista de ventas online"));
    auto *root = new QVBoxLayout(this);
    edSearch = named(new QLineEdit, "edSearch");
    edSearch->setPlaceholderText(QStringLiteral("Buscar"));
    root->addWidget(edSearch);
    m_model = new Model(saleColumns(), this);
    tvVentas = named(new QTableView, "tvVentas");
    tvVentas->setModel(m_model);
    inv::ui::readOnlyRows(tvVentas);
    root->addWidget(tvVentas);
    cmdAceptar = button("cmdAceptar", QStringLiteral("Aceptar"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar"));
    inv::ui::addButtonRow(root, {cmdAceptar, cmdCancelar});
    connect(cmdAceptar, &QPushButton::clicked, this, &TfrmListaventasonline::cmdAceptarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(edSearch, &QLineEdit::textChanged, this, &TfrmListaventasonline::filter);
    resize(760, 420);
}

// Fetches the sales again at each showing. A failure is reported, but whatever rows came with it
// are still listed, through the search text left in the box.
void TfrmListaventasonline::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    const inv::CloudList<inv::OnlineSale> list = inv::onlineSales(*dmData);
    if (!list.failure.isEmpty())
        error(list.failure);
    m_all = list.rows;
    filter(edSearch->text());
}

// Narrows m_all into the model without changing m_all, so deleting characters brings rows back.
// Names match regardless of case and the folio matches on any run of its digits: "12" finds 12,
// 120 and 312. Selecting the first match lets the user accept without clicking a row.
void TfrmListaventasonline::filter(const QString &text)
{
    std::vector<inv::OnlineSale> rows;
    for (const inv::OnlineSale &s : m_all)
        if (text.isEmpty() || s.client.contains(text, Qt::CaseInsensitive) ||
            QString::number(s.folio).contains(text) || s.branchOfSale.contains(text, Qt::CaseInsensitive) ||
            s.branchToDiscount.contains(text, Qt::CaseInsensitive))
            rows.push_back(s);
    m_model->load(rows);
    if (!rows.empty())
        tvVentas->selectRow(0);
}

// Copies the chosen sale into the public fields before accepting, because the caller reads them
// once exec returns. With an empty list or no current row it does nothing and the dialog stays
// open.
void TfrmListaventasonline::cmdAceptarClick()
{
    const QModelIndex i = tvVentas->currentIndex();
    if (m_model->rowCount() == 0 || !i.isValid())
        return;
    // The row must be looked up in the model's rows, not in m_all: under a filter, row 0 can be
    // the fifth sale of m_all.
    const inv::OnlineSale &s = m_model->rows()[size_t(i.row())];
    FIDOnline = s.id;
    FstrFolio = QString::number(s.folio);
    FstrCliente = s.client;
    FstrSucVenta = s.branchOfSale;
    FstrSucDescuento = s.branchToDiscount;
    accept();
}

// ---- TfrmOutEditor -------------------------------------------------------------

TfrmOutEditor::TfrmOutEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOutEditor"));
    setWindowTitle(QStringLiteral("Salida de producto"));
    auto *root = new QVBoxLayout(this);

    auto *head = new QGridLayout;
    dtDate = named(new QDateEdit, "dtDate");
    dtDate->setCalendarPopup(true);
    lucbType = named(new QComboBox, "lucbType");
    cmdCatalogos = button("cmdCatalogos", QStringLiteral("Catálogos"));
    memNotes = named(new QPlainTextEdit, "memNotes");
    memNotes->setMaximumHeight(70);
    head->addWidget(new QLabel(QStringLiteral("Fecha")), 0, 0);
    head->addWidget(dtDate, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Motivo")), 0, 2);
    head->addWidget(lucbType, 0, 3);
    head->addWidget(cmdCatalogos, 0, 4);
    head->addWidget(new QLabel(QStringLiteral("Comentario")), 1, 0);
    head->addWidget(memNotes, 1, 1, 1, 4);

    pnRecibio = named(new QWidget, "pnRecibio");
    auto *recibio = new QHBoxLayout(pnRecibio);
    recibio->setContentsMargins(0, 0, 0, 0);
    lucbRecibio = named(new QComboBox, "lucbRecibio");
    recibio->addWidget(new QLabel(QStringLiteral("Seleccionar al resguardante ")));
    recibio->addWidget(lucbRecibio, 1);
    head->addWidget(pnRecibio, 2, 0, 1, 5);

    chRuta = named(new QCheckBox(QStringLiteral("Salida por concepto de ruta ")), "chRuta");
    chTransaccion = named(new QCheckBox(QStringLiteral("Transacción en línea  ")), "chTransaccion");
    lucbProvider = named(new QComboBox, "lucbProvider");
    // Starts disabled because the branch matters only for an online transaction; the toggle of
    // chTransaccion enables it.
    lucbProvider->setEnabled(false);
    chXml = named(new QCheckBox(QStringLiteral("Enviar salida a archivo XML")), "chXml");
    lbPath = named(new QLabel, "lbPath");
    head->addWidget(chRuta, 3, 0, 1, 2);
    head->addWidget(chTransaccion, 3, 2);
    head->addWidget(lucbProvider, 3, 3, 1, 2);
    head->addWidget(chXml, 4, 0, 1, 2);
    head->addWidget(lbPath, 4, 2, 1, 3);
    root->addLayout(head);

    auto *capture = new QHBoxLayout;
    cxedCodeBar = named(new QLineEdit, "cxedCodeBar");
    cxedCodeBar->setPlaceholderText(QStringLiteral("Código(F1)"));
    cxedCodeBar->setToolTip(QStringLiteral("Código(F1)"));
    cxspnC = named(new qv::ui::NumberSpinBox, "cxspnC");
    cxspnC->setToolTip(QStringLiteral("Cantidad(F2)"));
    // Decimals are set before the range because the spin box rounds its limits to the decimals in
    // force. The lower limit of 0.1 keeps zero and negative quantities out of new lines.
    cxspnC->setDecimals(3);
    cxspnC->setRange(0.1, 9999999);
    cxspnC->setValue(1);
    cmdAdd = button("cmdAdd", QStringLiteral("Agregar"));
    cmdDescargar = button("cmdDescargar", QStringLiteral("Descargar"));
    cmdEliminar = button("cmdEliminar", QStringLiteral("Eliminar"));
    capture->addWidget(cxedCodeBar, 2);
    capture->addWidget(cxspnC);
    capture->addWidget(cmdAdd);
    capture->addWidget(cmdDescargar);
    capture->addWidget(cmdEliminar);
    root->addLayout(capture);

    m_model = new Model(itemColumns(), this);
    tvItems = named(new QTableView, "tvItems");
    tvItems->setModel(m_model);
    inv::ui::readOnlyRows(tvItems);
    root->addWidget(tvItems, 1);
    lbTotal = named(new QLabel(money(Currency())), "lbTotal");
    lbTotal->setAlignment(RightAligned);
    root->addWidget(lbTotal);

    cmdGuardar = button("cmdGuardar", QStringLiteral("&Guardar"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("&Cancelar"));
    inv::ui::addButtonRow(root, {cmdGuardar, cmdCancelar});

    // The click handler calls the seam without testing it, so this disabled state is what prevents
    // a call when no catalogue manager has been installed.
    cmdCatalogos->setEnabled(bool(qv::coreSeams().openCatalogueManager));
    connect(cmdCatalogos, &QPushButton::clicked, this, [this] {
        qv::coreSeams().openCatalogueManager(this);
        // Reads the reasons again with the query used in showEvent, so that entries changed in the
        // catalogue can be chosen without reopening the window.
        inv::ui::fillLookup(lucbType, QStringLiteral("select id, name from CAT_OUT_DESC order by id"));
    });
    connect(chTransaccion, &QCheckBox::toggled, this, [this](bool on) {
        // Ticking the box from code while it is hidden, as it is without the cloud option, leaves
        // the branch list disabled.
        if (chTransaccion->isVisible())
            lucbProvider->setEnabled(on);
    });
    connect(chXml, &QCheckBox::toggled, this, &TfrmOutEditor::xmlToggled);
    // A code made only of spaces is ignored here, before it can reach the lookup and its not-found
    // message.
    connect(cxedCodeBar, &QLineEdit::returnPressed, this, [this] {
        if (!cxedCodeBar->text().trimmed().isEmpty())
            add_product(cxedCodeBar->text(), true);
    });
    connect(cmdAdd, &QPushButton::clicked, this, &TfrmOutEditor::cmdAddClick);
    connect(cmdDescargar, &QPushButton::clicked, this, &TfrmOutEditor::cmdDescargarClick);
    connect(cmdEliminar, &QPushButton::clicked, this, &TfrmOutEditor::cmdEliminarClick);
    connect(tvItems, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { editLine(i.row()); });
    connect(cmdGuardar, &QPushButton::clicked, this, &TfrmOutEditor::cmdGuardarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &TfrmOutEditor::cmdCancelarClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [this] {
        cxedCodeBar->clear();
        cxedCodeBar->setFocus();
    });
    // F2 puts the quantity back to 1 before giving it the focus, so the user types a new value
    // instead of editing the previous one.
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, [this] {
        cxspnC->setValue(1);
        cxspnC->setFocus();
    });

    // A new output starts from empty lines; the caller reads them after the window closed.
    inv::clearLines(dmData->dbLocal());
    memNotes->clear();
    resize(960, 680);
}

TfrmOutEditor::~TfrmOutEditor() = default;

// Prepares the window on its first showing only. Without the m_shown guard, a later show event
// would reset the date and drop the link to an online sale already downloaded.
void TfrmOutEditor::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    FIDOnline = 0;
    dtDate->setDate(QDate::currentDate());
    // One setting governs the download button, the online transaction box and the branch list, and
    // also whether branches are loaded at all.
    const bool cloud = dmData->FBNubeOrvalisTools;
    cmdDescargar->setVisible(cloud);
    chTransaccion->setVisible(cloud);
    lucbProvider->setVisible(cloud);
    inv::ui::fillLookup(lucbType, QStringLiteral("select id, name from CAT_OUT_DESC order by id"));
    pnRecibio->setVisible(dmData->FViewUserentregaOut);
    inv::ui::fillLookup(lucbRecibio, QStringLiteral("select id, name from CAT_CLIENTS order by id"));
    // With the panel hidden or no clients in the list, the index is -1 and the text is empty. If
    // the panel is visible, saveChecks then refuses to save, since nobody can be named as
    // receiver. isVisibleTo asks about the panel's own state relative to this window, whether or
    // not the window is on screen yet.
    lucbRecibio->setCurrentIndex(pnRecibio->isVisibleTo(this) && lucbRecibio->count() > 0 ? 0 : -1);
    if (cloud)
        loadBranches();
    qv::ui::restoreGridLayout(tvItems, QLatin1String(LayoutKey));
    reloadLines();
    cxedCodeBar->setFocus();
}

// Covers closing from the window frame; the save and cancel buttons store the grid layout
// themselves.
void TfrmOutEditor::closeEvent(QCloseEvent *e)
{
    qv::ui::saveGridLayout(tvItems, QLatin1String(LayoutKey));
    QDialog::closeEvent(e);
}

// Keeps the branch id as item data, which saveEditorOutput reads as the destination. If the list
// is empty, that data is invalid and converts to 0.
void TfrmOutEditor::loadBranches()
{
    lucbProvider->clear();
    for (const inv::Branch &b : inv::branchList(*dmData))
        lucbProvider->addItem(b.name.toUpper(), b.id);
}

// Keeps the box and the path together: once this returns, a ticked box has a path beside it.
// Unticking clears the path, and ticking asks for a new one.
void TfrmOutEditor::xmlToggled(bool checked)
{
    lbPath->clear();
    if (!checked)
        return;
    lbPath->setText(inv::askTransferXmlPath());
    if (lbPath->text().isEmpty()) {
        // An empty path means no file was chosen, so the tick is taken back. The blocker stops
        // that change from entering this handler a second time.
        const QSignalBlocker block(chXml);
        chXml->setChecked(false);
    }
}

// Must follow any change to the stored lines, since the grid and the total are refreshed nowhere
// else. The total sums the stored line totals rather than recomputing quantity by price: lines of
// 116.00 and 58.00 give 174.00.
void TfrmOutEditor::reloadLines()
{
    m_model->load(inv::readLines(dmData->dbLocal()));
    Currency total;
    for (const inv::InItem &l : m_model->rows())
        total += l.total;
    lbTotal->setText(money(total));
}

// Returns the capture fields to their starting state, so the next scan adds one unit unless
// another quantity is entered.
void TfrmOutEditor::finishAdding()
{
    cxspnC->setValue(1);
    cxedCodeBar->clear();
    cxedCodeBar->setFocus();
}

// Finds the product, asks for a size when it has sizes, builds the line and stores it either
// through the lot dialog or directly. The quantity comes from cxspnC, not from a parameter, so
// callers must set it there first. Nothing is written until the dialogs have been answered, so a
// refusal leaves the stored lines as they were.
void TfrmOutEditor::add_product(const QString &text, bool byBarcode)
{
    if (!qv::ui::numberAccepted(cxspnC))
        return;
    const QSqlDatabase main = dmData->dbQXV2(), local = dmData->dbLocal();
    const std::optional<inv::OutputProduct> p =
        byBarcode ? inv::outputProductByBarcode(main, text) : inv::outputProductById(main, text.toInt());
    if (!p) {
        information(QStringLiteral("Producto no encontrado."));
        finishAdding();
        return;
    }
    int sizeId = 0;
    QString sizeText;
    if (p->hasSizes) {
        TfrmSelectTallasColores sizes(this);
        sizes.FIDP = p->id;
        if (sizes.exec() != QDialog::Accepted) {
            information(QStringLiteral("No se seleccionó una talla."));
            return;
        }
        sizeId = sizes.FIDT;
        sizeText = sizes.FDesc;
    }
    const bool includeTax = Config::TaxIncludedCosto();
    // Built before the lot question because both routes need it: appendLotLines receives it
    // together with the chosen lots, and addOrMergeLine receives it alone.
    const inv::InItem line = inv::outputLine(*p, cxspnC->value(), includeTax, sizeId, sizeText);
    if (p->isLot) {
        // The product id has to be set before exec, because the dialog queries its lots when it is
        // shown.
        TfrmlistaLotes lots(this);
        lots.FIDProducto = p->id;
        lots.FQtyPedido = cxspnC->value();
        lots.lbName->setText(p->desc);
        lots.lbQty->setText(QString::number(cxspnC->value()));
        if (lots.exec() == QDialog::Accepted) {
            inv::appendLotLines(local, line, lots.memData);
            reloadLines();
            return;
        }
        finishAdding();
        return;
    }
    inv::addOrMergeLine(local, line);
    reloadLines();
    finishAdding();
}

void TfrmOutEditor::cmdAddClick()
{
    TfrmSelectProductQty picker(this);
    picker.Tag = 10;
    picker.FQty = cxspnC->value();
    if (picker.exec() != QDialog::Accepted)
        return;
    // add_product reads the quantity from the spin box, so the picker's value is put there first.
    // The box applies its own limits: 0.05 from the picker would become 0.1.
    cxspnC->setValue(picker.FQty);
    // The id travels as text because add_product takes one string for both searches; 42 becomes
    // "42" and is converted back there.
    add_product(QString::number(picker.FPID), false);
}

// Edits quantity and notes on a copy of the line. The stored line changes only in updateLine,
// after the dialog is accepted and the stock check passes, so leaving earlier alters nothing.
void TfrmOutEditor::editLine(int row)
{
    if (m_model->rowCount() == 0) {
        error(QStringLiteral("La nota no contiene conceptos."));
        return;
    }
    if (row < 0 || row >= m_model->rowCount())
        return;
    inv::InItem line = m_model->rows()[size_t(row)];
    TfrmQty dlg(this);
    dlg.Tag = 1;
    dlg.FBBalanza = line.b_pesado == 1;
    dlg.FstrNotasEdit = line.obs_;
    dlg.spnQty->setValue(line.qty);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const double qty = dlg.spnQty->value();
    const QSqlDatabase local = dmData->dbLocal();
    // The amount checked comes from quantityToCheck, which is given the stored lines as well as
    // the new quantity, and the check is made for the line's own lot.
    if (!dmData->validateExistencia(0, line.id_prod, inv::quantityToCheck(local, line, qty), line.id_lote)) {
        plain(QStringLiteral("Al parecer no hay existencias suficientes."));
        return;
    }
    line.qty = qty;
    // The total must be renewed with the quantity, because reloadLines adds up stored totals. With
    // price 10.00 and tax 1.60, a quantity of 3 multiplies 11.60 and gives 34.80.
    line.total = inv::timesQty(qty, line.price + line.tax);
    // When the dialog did not show its notes field, the line is stored with empty notes.
    line.obs_ = dlg.notesShown() ? dlg.edNotas->text() : QString();
    inv::updateLine(local, line);
    reloadLines();
}

// Removes the current line after confirmation; any answer other than Yes keeps it. The line's own
// id is used, not the product's, since one product can occupy several lines, for example one per
// lot.
void TfrmOutEditor::cmdEliminarClick()
{
    const QModelIndex i = tvItems->currentIndex();
    if (m_model->rowCount() == 0 || !i.isValid()) {
        error(QStringLiteral("No hay productos seleccionados para salida."));
        return;
    }
    if (TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar el elemento seleccionado?"), mtWarning,
                                   mbYes | mbNo) != mrYes)
        return;
    inv::deleteLines(dmData->dbLocal(), {m_model->rows()[size_t(i.row())].id});
    reloadLines();
}

// Replaces the whole capture with the lines of a chosen online sale; lines entered before are
// discarded, not merged. Leaving the list without choosing keeps them.
void TfrmOutEditor::cmdDescargarClick()
{
    TfrmListaventasonline list(this);
    if (list.exec() != QDialog::Accepted) {
        reloadLines();
        return;
    }
    // The sale, its comment and the lines change together, and only with a reply
    // that could be read: otherwise the output keeps what it had and serves no sale
    // it has not the goods of.
    const inv::CloudList<inv::OnlineSaleLine> lines = inv::onlineSaleLines(*dmData, list.FIDOnline);
    // The two tests are separate: a failure text is only shown, while answered decides whether the
    // capture may be replaced.
    if (!lines.failure.isEmpty())
        error(lines.failure);
    if (!lines.answered) {
        reloadLines();
        return;
    }
    memNotes->setPlainText(QStringLiteral("Folio : ") + list.FstrFolio + QStringLiteral("  Cliente : ") +
                           list.FstrCliente + QLatin1Char('\n') + QStringLiteral("Sucursal de venta : ") +
                           list.FstrSucVenta + QLatin1Char('\n') + QStringLiteral("Sucursal descuento inventario : ") +
                           list.FstrSucDescuento);
    // Links the output to the sale, so that saveEditorOutput can report it as served after a
    // successful save.
    FIDOnline = list.FIDOnline;
    const QSqlDatabase main = dmData->dbQXV2(), local = dmData->dbLocal();
    inv::clearLines(local);
    const bool includeTax = Config::TaxIncludedCosto();
    for (const inv::OnlineSaleLine &l : lines.rows) {
        // A product unknown to the main database is left out and the loop goes on, so the output
        // can hold fewer lines than the sale.
        const std::optional<inv::OutputProduct> p = inv::outputProductById(main, l.product);
        if (!p)
            continue;
        int sizeId = 0;
        QString sizeText;
        if (p->hasSizes) {
            TfrmSelectTallasColores sizes(this);
            sizes.FIDP = p->id;
            // Refusing a size skips this line only; the lines already inserted and those still to
            // come are kept.
            if (sizes.exec() != QDialog::Accepted)
                continue;
            sizeId = sizes.FIDT;
            sizeText = sizes.FDesc;
        }
        inv::InItem line = inv::outputLine(*p, l.qty, includeTax, sizeId, sizeText);
        // The id is requested inside the loop, after the previous line was inserted, because it
        // depends on what the local table already holds.
        line.id = inv::maxIDEntradas(local);
        line.b_pesado = 0;
        line.dt_caducidad = {};
        line.strdt_caducidad.clear();
        inv::insertLine(local, line);
    }
    reloadLines();
}

// Decides whether the window may close for saving, and fills the fields of the output header as it
// goes. Field checks come first, then the stored lines, then stock and kits, and the seller and
// driver dialogs last, so nobody is asked for a driver when the output would be refused anyway. A
// false result leaves the window open.
bool TfrmOutEditor::saveChecks()
{
    // Clears what an earlier attempt left behind. If seller 7 was chosen, the driver dialog was
    // cancelled and the route box then unticked, the next save must carry seller 0.
    FIDVendedor = FIDChofer = FBRuta = 0;
    // Visibility has to be read here, while the window is still open; after it closes, isVisible
    // is false for its widgets.
    const bool route = chRuta->isVisible() && chRuta->isChecked();
    if (dtDate->text().isEmpty()) {
        error(QStringLiteral("Es necesario seleccionar una fecha."));
        dtDate->setFocus();
        return false;
    }
    if (lucbType->currentText().isEmpty()) {
        error(QStringLiteral("Es obligatorio introducir el motivo de la entrada."));
        lucbType->setFocus();
        return false;
    }
    if (memNotes->toPlainText().trimmed().isEmpty()) {
        error(QStringLiteral("Es obligatorio introducir un comentario de salida."));
        memNotes->setFocus();
        return false;
    }
    const QSqlDatabase main = dmData->dbQXV2(), local = dmData->dbLocal();
    // Asks the local database rather than the grid, because saveEditorOutput saves from there.
    if (inv::readLines(local).empty()) {
        error(QStringLiteral("No hay entradas de producto. Por favor añada cuando menos un producto a su\r\nentrada e "
                             "intente de nuevo."));
        cmdAdd->setFocus();
        return false;
    }
    // Checks the capture as a whole. Lines from add_product and cmdDescargarClick reach this point
    // without a call to validateExistencia, which only editLine makes.
    if (const QString problem = inv::outputStockProblem(main, local); !problem.isEmpty()) {
        plain(problem);
        return false;
    }
    if (const QString kit = inv::kitWithLotParts(main, local); !kit.isEmpty()) {
        information(kit);
        return false;
    }
    FDate = QDateTime(dtDate->date(), QTime(0, 0));
    FType = inv::ui::lookupId(lucbType);
    QString notes;
    // Turns line breaks into carriage return plus line feed and ends the last line too: "a",
    // newline, "b" becomes "a\r\nb\r\n".
    for (const QString &line : memNotes->toPlainText().split(QLatin1Char('\n')))
        notes += line + QStringLiteral("\r\n");
    FNotes = notes;
    FIDUserOut = 0;
    // Without the panel the receiver stays 0; with it, a receiver is mandatory.
    if (pnRecibio->isVisible()) {
        if (lucbRecibio->currentText().isEmpty()) {
            error(QStringLiteral("No se ha seleccionado a quien se entregará la salida."));
            return false;
        }
        FIDUserOut = inv::ui::lookupId(lucbRecibio);
    }
    if (route) {
        FBRuta = 1;
        // Seller and driver are asked for only if their settings are active. Cancelling either one
        // stops the save, not just that question.
        if (dmData->activate_vendedor()) {
            TfrmSelectSeller seller(this);
            if (seller.exec() != QDialog::Accepted)
                return false;
            FIDVendedor = seller.FSellerID;
        }
        if (dmData->activate_selectchofer()) {
            TfrmselectChofer driver(this);
            if (driver.exec() != QDialog::Accepted)
                return false;
            // A driver id of 0 is a valid answer here: the dialog also accepts with 0 for a
            // counter sale.
            FIDChofer = driver.FIDChofer;
        }
    }
    return true;
}

void TfrmOutEditor::cmdGuardarClick()
{
    if (!saveChecks())
        return;
    qv::ui::saveGridLayout(tvItems, QLatin1String(LayoutKey));
    accept();
}

// Drops the link to the online sale. The captured lines stay in the local database until the next
// editor is constructed, which clears them.
void TfrmOutEditor::cmdCancelarClick()
{
    FIDOnline = 0;
    qv::ui::saveGridLayout(tvItems, QLatin1String(LayoutKey));
    reject();
}

// The editor must outlive exec, because saveEditorOutput still reads its fields and widgets after
// the window has closed.
bool qv::inventory::ui::runOutputModule(QWidget *parent, const std::function<void(int)> &servedOnlineSale)
{
    TfrmOutEditor editor(parent);
    if (editor.exec() != QDialog::Accepted)
        return false;
    return saveEditorOutput(editor, servedOnlineSale) > 0;
}

// Builds the header from the editor, saves, and only then runs the steps that depend on a stored
// output: the notice, the transfer file and the printing. The lines are read again from the local
// database, so no other editor may be opened between acceptance and this call.
int qv::inventory::ui::saveEditorOutput(TfrmOutEditor &editor, const std::function<void(int)> &servedOnlineSale)
{
    inv::OutputHeader h;
    h.type = editor.FType;
    h.from = editor.FWH1;
    h.to = editor.FWH2;
    h.date = editor.FDate.date();
    h.notes = editor.FNotes;
    h.idUser = dmData->FIdUser;
    h.transaction = editor.chTransaccion->isChecked();
    h.branchDest = editor.lucbProvider->currentData().toInt();
    h.idRecibio = editor.FIDUserOut;
    h.ruta = editor.FBRuta;
    h.idVendedor = editor.FIDVendedor;
    h.idChofer = editor.FIDChofer;
    h.idOnline = editor.FIDOnline;
    const inv::OutputResult saved =
        inv::saveOutput(*dmData, h, inv::readOutputLines(dmData->dbLocal()), dmData->FBNubeOrvalisTools);
    // An id of 0 means nothing was saved. The detail goes to the log and the user sees a general
    // message; returning here keeps a sale from being reported as served by an output that does
    // not exist.
    if (saved.id == 0) {
        if (!saved.error.isEmpty())
            TdmData::Bitacora(QStringLiteral("Salida no guardada: ") + saved.error);
        error(QStringLiteral("La operación no pudo ser finalizada."));
        return 0;
    }
    // The caller's function takes precedence over the installed seam. Both may be unset, hence the
    // second test before the call.
    const auto &served = servedOnlineSale ? servedOnlineSale : qv::inventorySeams().servedOnlineSale;
    if (editor.FIDOnline != 0 && served)
        served(editor.FIDOnline);
    if (editor.chXml->isChecked() && !editor.lbPath->text().isEmpty())
        inv::create_xmlout(*dmData, editor.lbPath->text(), saved.id);
    dmData->imprimir_salida(saved.id);
    return saved.id;
}
