/*
 * Runs the sales screen on which notes, orders, quotations, layaways and general invoices are
 * captured. The lines live in the local table parts: edits go there first, and refreshLines() and
 * calcular_totales() then redraw the grid and the sums. Tag says why the screen was opened: 0
 * captures a new sale, 1 works on an existing document, 45 delivers a parked order. The kind box
 * steers the payment, invoice and date controls through signal handlers. build() must come before
 * whatever touches a widget, the first showEvent() fills the lists and loads the document, and
 * done() settles the open order and saves the layout.
 */
#include "sales/editor/frm_document_editor.h"
#include "sales/workingcopy/CartOwner.h"
#include "sales/workingcopy/KeptSale.h"
#include "core/ui/frm_splash.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_styles.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/session/frm_confirmcancel.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "core/ui/TouchKeyboard.h"
#include "core/ui/ViewLayout.h"
#include "sales/editor/ui/LineDialogsUi.h"
#include "sales/lineeditor/frm_product_editor_ex.h"
#include "sales/pickers/frm_sel_product_ex2.h"
#include "sales/quantity/QuantityRules.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/checkout/InvoiceStage.h"
#include "sales/seams/SalesSeams.h"
#include "sales/parking/ParkedRecords.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSqlQuery>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using qv::Currency;
namespace ed = qv::editor;

namespace {

using qv::ui::named;

// NoFocus keeps the keyboard focus where it was when a button is clicked or touched. That matters
// for edCodebar, which empties itself when it gains the focus (see eventFilter): a button that
// took the focus and gave it back would wipe a half typed code.
QPushButton *button(const QString &text, const char *name)
{
    auto *b = named(new QPushButton(text), name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Puts caption and control in one named panel, so that hiding the panel hides both. This is why
// the date handlers show and hide pndtEntrega or pndtExpira and not the date boxes themselves. The
// layout takes over the control's parent, and the panel gets its own when the caller adds it to a
// layout.
QWidget *labelled(const QString &caption, QWidget *w, const char *panel)
{
    auto *p = named(new QWidget, panel);
    auto *l = new QHBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(caption));
    l->addWidget(w, 1);
    return p;
}

QString moneyText(Currency c) { return qv::formatMaskMoney(c); }

void error(const QString &t) { TSpanishDialog::MessageDlg(t, mtError, mbOK); }

// The focused row of the search grid, or the group-row error and -1.
int focusedProductRow(const QTableView *view)
{
    const QModelIndex i = view->currentIndex();
    if (i.isValid())
        return i.row();
    error(QStringLiteral("Actualmente tiene seleccionado un grupo y no un producto. Por favor seleccione un \r\n"
                         "producto para poder continuar."));
    return -1;
}

bool yes(const QString &t) { return TSpanishDialog::MessageDlg(t, mtConfirmation, mbYes | mbNo) == mrYes; }

// Returns -1 when nothing is selected, which keeps "no choice" apart from an entry whose id is 0.
// The setters below compare against this value before they touch a box.
int comboId(const QComboBox *c) { return c->currentIndex() < 0 ? -1 : c->currentData().toInt(); }

// findData() gives -1 for an id that is not in the list, so an unknown id clears the selection
// without a message. The list must therefore be filled before an id is chosen in it.
void selectId(QComboBox *c, int id)
{
    const int i = c->findData(id);
    c->setCurrentIndex(i);
}

void fillCombo(QComboBox *c, const std::vector<ed::IdName> &rows)
{
    // Qt selects the first item added to an empty box and would signal it, running the box's
    // handler on a half filled list. With the signals blocked the box ends filled but with no
    // selection, and the caller has to choose an entry or run the handler itself.
    const QSignalBlocker block(c);
    c->clear();
    for (const auto &r : rows)
        c->addItem(r.name, r.id);
    c->setCurrentIndex(-1);
}

} // namespace

template <typename Row, typename Column>
QVariant TfrmDocEditor::ColouredModel<Row, Column>::data(const QModelIndex &index, int role) const
{
    // Only the two colour roles are answered here; text, alignment and the rest come from Base.
    // The colour function looks at the whole row, so its cells share one pair of colours. A row
    // without colours of its own returns an empty value, which lets the view paint its defaults.
    // The row check keeps an index that outlived a shorter reload from reading past the end.
    if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && index.isValid() && index.row() < this->rowCount()) {
        const ed::RowColours c = m_colours(this->row(index.row()));
        if (c.set)
            return QColor(QRgb(role == Qt::BackgroundRole ? c.background : c.text));
        return {};
    }
    return Base::data(index, role);
}

TfrmDocEditor::TfrmDocEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDocEditor"));
    setWindowTitle(QStringLiteral("Documentos de venta"));
    // The line dialogs are hooks held outside this window. They are installed only if openPrice is
    // still empty, so hooks that were put there beforehand stay in force.
    if (!qv::sales::lineDialogs().openPrice)
        qv::sales::installLineDialogs();
    // Must come first: the dates, the quantity and selectCliente() below write into widgets that
    // do not exist until build() has made them.
    build();
    // Creation: the main client, dates and quantity.
    FIDMesa = FIDUserMesa = 0;
    FBRecuperate = false;
    dtExpiration->setDate(QDate::currentDate().addDays(15));
    dtDelivery->setDate(QDate::currentDate());
    FSeq = 0;
    spnQty->setValue(1);
    selectCliente(0);
}

TfrmDocEditor::~TfrmDocEditor() = default;

// Makes the widgets from top to bottom, then the models, then the connections, and that order is
// needed. A view gets a new selection model from setModel(), so a connection to its selection
// model has to be made after the model is set. What depends on permissions, on Tag or on the
// document is left to showEvent(), since those values are read when the window opens.
void TfrmDocEditor::build()
{
    resize(1016, 720);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(3);

    auto *top = new QHBoxLayout;
    cxImage2 = named(new QLabel, "cxImage2");
    cxImage2->hide();
    top->addWidget(cxImage2);
    lbEmpresa = named(new QLabel(QStringLiteral("Tipo de operación")), "lbEmpresa");
    lbEmpresa->setMinimumWidth(1);
    top->addWidget(lbEmpresa, 1);
    SpeedButton12 = button(QStringLiteral("Productos"), "SpeedButton12");
    cmdenvases = button(QStringLiteral("Dev. envase"), "cmdenvases");
    cmdSucursal = button(QStringLiteral("Sucursales"), "cmdSucursal");
    top->addWidget(SpeedButton12);
    top->addWidget(cmdenvases);
    top->addWidget(cmdSucursal);
    root->addLayout(top);

    auto *clientBar = new QHBoxLayout;
    cmdShow = button(QStringLiteral("Ocultar/Mostrar opciones"), "cmdShow");
    clientBar->addWidget(cmdShow);
    cmdCliente = button(QStringLiteral("Cliente"), "cmdCliente");
    lbCliente = named(new QLabel, "lbCliente");
    // A label has no click signal. The mouse release is caught in eventFilter(), which opens the
    // client's card.
    lbCliente->installEventFilter(this);
    // A long client name is cut rather than widening the window.
    lbCliente->setMinimumWidth(1);
    spnKey = button(QStringLiteral("Teclado"), "spnKey");
    clientBar->addWidget(cmdCliente);
    clientBar->addWidget(lbCliente, 1);
    clientBar->addWidget(spnKey);
    root->addLayout(clientBar);

    // The options panel and the lines share the body; the panel closes to nothing.
    cxSplitter3 = named(new QSplitter(Qt::Horizontal), "cxSplitter3");
    cxSplitter3->setChildrenCollapsible(false);
    root->addWidget(cxSplitter3, 1);

    // Left: document data, parked records, cards, search.
    pnOptionVenta = named(new QWidget, "pnOptionVenta");
    pnOptionVenta->setMinimumWidth(30);
    auto *left = new QVBoxLayout(pnOptionVenta);
    left->setContentsMargins(0, 0, 0, 0);
    pcOptions = named(new QTabWidget, "pcOptions");
    left->addWidget(pcOptions);
    cxSplitter3->addWidget(pnOptionVenta);

    m_tabInfo = named(new QWidget, "tabInformacion");
    auto *info = new QVBoxLayout(m_tabInfo);
    info->setSpacing(2);
    lucbMetodopago = named(new QComboBox, "lucbMetodopago");
    lucbPmtMtd = named(new QComboBox, "lucbPmtMtd");
    edCuenta = named(new QLineEdit, "edCuenta");
    lucbTipoDocs = named(new QComboBox, "lucbTipoDocs");
    info->addWidget(labelled(QStringLiteral("Método de pago"), lucbMetodopago, "pnMetodo"));
    info->addWidget(labelled(QStringLiteral("Forma de pago"), lucbPmtMtd, "pnForma"));
    info->addWidget(labelled(QStringLiteral("# Cuenta : "), edCuenta, "pnCuenta"));
    info->addWidget(labelled(QStringLiteral("Documento"), lucbTipoDocs, "pnDocumento"));
    chOrdenentrega = named(new QCheckBox(QStringLiteral("Salida por orden de entrega")), "chOrdenentrega");
    info->addWidget(chOrdenentrega);
    info->addWidget(new QLabel(QStringLiteral("Comentarios")));
    edMemo = named(new QPlainTextEdit, "edMemo");
    edMemo->setMaximumHeight(50);
    info->addWidget(edMemo);
    dtDelivery = named(new QDateEdit, "dtDelivery");
    dtExpiration = named(new QDateEdit, "dtExpiration");
    dtDateCapture = named(new QDateEdit, "dtDateCapture");
    for (auto *d : {dtDelivery, dtExpiration, dtDateCapture})
        d->setCalendarPopup(true);
    pndtEntrega = labelled(QStringLiteral("Fecha de entrega :"), dtDelivery, "pndtEntrega");
    pndtExpira = labelled(QStringLiteral("Fecha expiración : "), dtExpiration, "pndtExpira");
    pnDtCaptura = labelled(QStringLiteral("Fecha de captura : "), dtDateCapture, "pnDtCaptura");
    info->addWidget(pndtEntrega);
    info->addWidget(pndtExpira);
    info->addWidget(pnDtCaptura);
    gbBillUseCfdi = named(new QGroupBox(QStringLiteral("Datos de la factura")), "gbBillUseCfdi");
    auto *bill = new QVBoxLayout(gbBillUseCfdi);
    bill->setSpacing(2);
    chBill = named(new QCheckBox(QStringLiteral("Uso de factura")), "chBill");
    lucbUsoCfdi = named(new QComboBox, "lucbUsoCfdi");
    edCondicionp = named(new QLineEdit, "edCondicionp");
    edCondicionp->installEventFilter(this);
    chRelacionarfactura = named(new QCheckBox(QStringLiteral("Relacionar factura")), "chRelacionarfactura");
    chSendBill = named(new QCheckBox(QStringLiteral("Enviar por correo")), "chSendBill");
    bill->addWidget(chBill);
    bill->addWidget(lucbUsoCfdi);
    bill->addWidget(labelled(QStringLiteral(" Condición de pago"), edCondicionp, "pnCondicion"));
    bill->addWidget(chRelacionarfactura);
    bill->addWidget(chSendBill);
    info->addWidget(gbBillUseCfdi);
    gbRetTax = named(new QGroupBox(QStringLiteral("Retención")), "gbRetTax");
    auto *ret = new QHBoxLayout(gbRetTax);
    chRetencionIva = named(new QCheckBox(QStringLiteral("Retención IVA")), "chRetencionIva");
    lucbPercretIva = named(new QComboBox, "lucbPercretIva");
    ret->addWidget(chRetencionIva);
    ret->addWidget(lucbPercretIva, 1);
    info->addWidget(gbRetTax);
    auto *loadRow = new QHBoxLayout;
    cmdLoad = button(QStringLiteral("Notas"), "cmdLoad");
    cmdPrevio = button(QStringLiteral("Previo "), "cmdPrevio");
    loadRow->addWidget(cmdLoad);
    loadRow->addWidget(cmdPrevio);
    info->addLayout(loadRow);
    info->addStretch(1);
    pcOptions->addTab(m_tabInfo, QStringLiteral("Información"));

    m_tabEspera = named(new QWidget, "tabEspera");
    auto *espera = new QVBoxLayout(m_tabEspera);
    tvTk = named(new QTableView, "tvTk");
    tvTk->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvTk->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvTk->setEditTriggers(QAbstractItemView::NoEditTriggers);
    espera->addWidget(tvTk, 1);
    // The notice is a window of its own and not a child inside the layout, so showAlert() places
    // it in screen coordinates. It is shown without being activated, which leaves the keyboard
    // with the box the cashier is typing in.
    lbAlerta = named(new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint), "lbAlerta");
    lbAlerta->setAttribute(Qt::WA_ShowWithoutActivating);
    lbAlerta->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 157); padding: 4px;"));
    lbAlerta->setMaximumWidth(200);
    lbAlerta->setWordWrap(true);
    lbAlerta->hide();
    panelCalendar = named(new QWidget, "panelCalendar");
    auto *orders = new QHBoxLayout(panelCalendar);
    orders->setContentsMargins(0, 0, 0, 0);
    cmdPedidos = button(QStringLiteral("Calendario"), "cmdPedidos");
    edSearchtmp = named(new QLineEdit, "edSearchtmp");
    edSearchtmp->installEventFilter(this);
    cmdSearch = button(QStringLiteral("Buscar"), "cmdSearch");
    orders->addWidget(cmdPedidos);
    orders->addWidget(edSearchtmp, 1);
    orders->addWidget(cmdSearch);
    espera->addWidget(panelCalendar);
    auto *esperaButtons = new QGridLayout;
    cmdProcesar = button(QStringLiteral("Editar"), "cmdProcesar");
    cmdErase = button(QStringLiteral("Eliminar"), "cmdErase");
    cmdRefresh = button(QStringLiteral("Actualizar"), "cmdRefresh");
    cmdPrinttmp = button(QStringLiteral("Cuenta"), "cmdPrinttmp");
    cmdCuenta = button(QStringLiteral("En Áreas"), "cmdCuenta");
    cmdEstatus = button(QStringLiteral("Estatus"), "cmdEstatus");
    cmdFilter = button(QStringLiteral("Filtrar"), "cmdFilter");
    cmdAdminCuenta = button(QStringLiteral("Opciones"), "cmdAdminCuenta");
    // Four buttons to a row, placed by running number: cmdEstatus is number 5, so it goes to row 5
    // / 4 = 1 and column 5 % 4 = 1. Adding a button to the list moves those after it.
    int cell = 0;
    for (auto *b : {cmdProcesar, cmdErase, cmdRefresh, cmdPrinttmp, cmdCuenta, cmdEstatus, cmdFilter, cmdAdminCuenta}) {
        esperaButtons->addWidget(b, cell / 4, cell % 4);
        ++cell;
    }
    espera->addLayout(esperaButtons);
    pcOptions->addTab(m_tabEspera, QStringLiteral("En espera"));

    m_tabCards = named(new QWidget, "tabProductos");
    auto *cards = new QVBoxLayout(m_tabCards);
    auto *cardHead = new QHBoxLayout;
    spnCategoria = button(QStringLiteral("<"), "spnCategoria");
    lbNameCat = named(new QLabel(QStringLiteral("Categorías")), "lbNameCat");
    chBuscador = named(new QCheckBox(QStringLiteral(" Buscador")), "chBuscador");
    cardHead->addWidget(spnCategoria);
    cardHead->addWidget(lbNameCat, 1);
    cardHead->addWidget(chBuscador);
    cards->addLayout(cardHead);
    cardCategoria = named(new QListWidget, "cardCategoria");
    cardSpeedproductos = named(new QListWidget, "cardSpeedproductos");
    for (auto *l : {cardCategoria, cardSpeedproductos}) {
        l->setViewMode(QListView::IconMode);
        l->setResizeMode(QListView::Adjust);
        l->setGridSize(QSize(96, 56));
        l->setWordWrap(true);
        cards->addWidget(l, 1);
    }
    auto *cardNav = new QHBoxLayout;
    const char *navNames[] = {"SpeedButton7", "SpeedButton2", "SpeedButton1", "SpeedButton8"};
    const char *navTexts[] = {"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i) {
        auto *b = button(QString::fromLatin1(navTexts[i]), navNames[i]);
        cardNav->addWidget(b);
        // The four arrows serve whichever card list is showing: 0 is first, 1 previous, 2 next and
        // 3 last. The row is held inside the list, so with five cards "next" on row 4 stays on row
        // 4. With no current card the row is -1, and both previous and next land on row 0.
        connect(b, &QPushButton::clicked, this, [this, i] {
            QListWidget *l = cardSpeedproductos->isVisible() ? cardSpeedproductos : cardCategoria;
            if (l->count() == 0)
                return;
            int r = l->currentRow();
            r = i == 0 ? 0 : i == 1 ? std::max(0, r - 1) : i == 2 ? std::min(l->count() - 1, r + 1) : l->count() - 1;
            l->setCurrentRow(r);
            l->setFocus();
        });
    }
    cards->addLayout(cardNav);
    pcOptions->addTab(m_tabCards, QStringLiteral("Productos"));

    m_tabSearch = named(new QWidget, "tabBusqueda");
    auto *search = new QVBoxLayout(m_tabSearch);
    auto *searchRow = new QHBoxLayout;
    edSearch = named(new QLineEdit, "edSearch");
    edSearch->installEventFilter(this);
    spnBusqueda = button(QStringLiteral("Buscar"), "spnBusqueda");
    cmdClear = button(QStringLiteral("Limpiar"), "cmdClear");
    searchRow->addWidget(edSearch, 1);
    searchRow->addWidget(spnBusqueda);
    searchRow->addWidget(cmdClear);
    search->addLayout(searchRow);
    tvSearchprod = named(new QTableView, "tvSearchprod");
    tvSearchprod->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvSearchprod->setSelectionMode(QAbstractItemView::SingleSelection);
    tvSearchprod->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvSearchprod->installEventFilter(this);
    search->addWidget(tvSearchprod, 1);
    lbPrecio = named(new QLabel, "lbPrecio");
    search->addWidget(lbPrecio);
    auto *searchButtons = new QHBoxLayout;
    cmdProcesarS = button(QStringLiteral("Procesar"), "cmdProcesarS");
    cmdEditp = button(QStringLiteral("Editar"), "cmdEditp");
    cmdImagenes = button(QStringLiteral("Imagenes"), "cmdImagenes");
    cmdLotes = button(QStringLiteral("Lotes"), "cmdLotes");
    cmdRentas = button(QStringLiteral("Rentas"), "cmdRentas");
    cmdRefreshS = button(QStringLiteral("Actualizar"), "cmdRefreshS");
    for (auto *b : {cmdProcesarS, cmdEditp, cmdImagenes, cmdLotes})
        searchButtons->addWidget(b);
    search->addLayout(searchButtons);
    auto *searchMore = new QHBoxLayout;
    searchMore->addWidget(cmdRentas);
    searchMore->addWidget(cmdRefreshS);
    searchMore->addStretch();
    search->addLayout(searchMore);
    pcOptions->addTab(m_tabSearch, QStringLiteral("Búsqueda rápida"));

    // Right: heading, capture row, lines and their buttons.
    auto *pnVenta = named(new QWidget, "pnVenta");
    auto *right = new QVBoxLayout(pnVenta);
    right->setContentsMargins(0, 0, 0, 0);
    cxSplitter3->addWidget(pnVenta);
    // Overrides the setting made for the whole splitter: the options panel may be dragged shut,
    // the lines may not. Both calls go by position, so the two panes must already have been added
    // in this order. The stretch factors give extra window width to the lines.
    cxSplitter3->setCollapsible(0, true);
    cxSplitter3->setCollapsible(1, false);
    cxSplitter3->setStretchFactor(0, 0);
    cxSplitter3->setStretchFactor(1, 1);
    auto *heading = new QHBoxLayout;
    lbNameC = named(new QLabel, "lbNameC");
    QFont big = lbNameC->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lbNameC->setFont(big);
    chView = named(new QCheckBox(QStringLiteral("Tarjetas")), "chView");
    chAsociacion = named(new QCheckBox(QStringLiteral("Asociaciones")), "chAsociacion");
    heading->addWidget(lbNameC, 1);
    heading->addWidget(chView);
    heading->addWidget(chAsociacion);
    right->addLayout(heading);
    m_captureRow = named(new QWidget, "pnCaptura");
    auto *capture = new QHBoxLayout(m_captureRow);
    capture->setContentsMargins(0, 0, 0, 0);
    spnQty = named(new qv::ui::NumberSpinBox, "spnQty");
    spnQty->setDecimals(3);
    // Negative quantities are accepted, down to a million. addCode() reads a quantity typed with
    // the code against the bounds of this same box, so a change of range here changes what is
    // accepted there too.
    spnQty->setRange(-1000000, 1000000);
    spnQty->installEventFilter(this);
    edCodebar = named(new QLineEdit, "edCodebar");
    edCodebar->installEventFilter(this);
    capture->addWidget(new QLabel(QStringLiteral("Cantidad F11")));
    capture->addWidget(spnQty);
    capture->addWidget(new QLabel(QStringLiteral("Código F12")));
    capture->addWidget(edCodebar, 1);
    right->addWidget(m_captureRow);

    auto *gridRow = new QHBoxLayout;
    right->addLayout(gridRow, 1);
    auto *gridCol = new QVBoxLayout;
    gridRow->addLayout(gridCol, 1);
    tvParts = named(new QTableView, "tvParts");
    tvParts->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvParts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvParts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvParts->setWordWrap(true);
    tvParts->installEventFilter(this);
    gridCol->addWidget(tvParts, 1);
    tvPartsC = named(new QListWidget, "tvPartsC");
    tvPartsC->setViewMode(QListView::IconMode);
    tvPartsC->setResizeMode(QListView::Adjust);
    tvPartsC->setMovement(QListView::Static);
    tvPartsC->setIconSize(QSize(120, 90));
    // A cell holds the 90 pixel picture, four lines of text and 12 pixels of air. With a line
    // spacing of 15 that is 90 + 60 + 12 = 162 pixels. refreshCards() writes three pieces of text
    // to a card, which leaves one line for a description that wraps.
    tvPartsC->setGridSize(QSize(160, 90 + 4 * tvPartsC->fontMetrics().lineSpacing() + 12));
    tvPartsC->setWordWrap(true);
    tvPartsC->hide();
    gridCol->addWidget(tvPartsC, 1);
    m_emptyText = named(new QLabel, "lbUltimaVenta");
    m_emptyText->setWordWrap(true);
    gridCol->addWidget(m_emptyText);
    auto *nav = new QHBoxLayout;
    cmdFirst = button(QStringLiteral("|<"), "cmdFirst");
    cmdPrev = button(QStringLiteral("<"), "cmdPrev");
    cmdNext = button(QStringLiteral(">"), "cmdNext");
    cmdLast = button(QStringLiteral(">|"), "cmdLast");
    for (auto *b : {cmdFirst, cmdPrev, cmdNext, cmdLast})
        nav->addWidget(b);
    nav->addStretch(1);
    gridCol->addLayout(nav);
    auto *side = new QVBoxLayout;
    cmdAdd = button(QStringLiteral("Agregar F2"), "cmdAdd");
    cmdConcept = button(QStringLiteral("Editar F3"), "cmdConcept");
    cmdDelete = button(QStringLiteral("Eliminar F4"), "cmdDelete");
    cmdPercTarjeta = button(QStringLiteral("% Por tarjeta"), "cmdPercTarjeta");
    cmdAplicarDesc = button(QStringLiteral("Desc Ctrl + D"), "cmdAplicarDesc");
    cmdUp = button(QStringLiteral("Subir Ctrl + F"), "cmdUp");
    cmdDown = button(QStringLiteral("Bajar Ctrl + L"), "cmdDown");
    for (auto *b : {cmdAdd, cmdConcept, cmdDelete, cmdPercTarjeta, cmdAplicarDesc, cmdUp, cmdDown}) {
        b->setMinimumHeight(40);
        side->addWidget(b);
    }
    side->addStretch(1);
    gridRow->addLayout(side);

    // The touch keyboard is a child of the window and is in no layout, so it floats over the other
    // controls. Its size is fixed here and placeKeyboard() works out its position from it.
    pnKey = named(new QFrame(this), "pnKey");
    pnKey->setFrameShape(QFrame::Box);
    auto *keyLayout = new QVBoxLayout(pnKey);
    auto *keyArrows = new QHBoxLayout;
    auto *up = button(QStringLiteral("▲"), "spnSubirkey");
    auto *down = button(QStringLiteral("▼"), "spnBajarkey");
    keyArrows->addWidget(up);
    keyArrows->addWidget(down);
    keyLayout->addLayout(keyArrows);
    keyLayout->addWidget(new TouchKeyboard(pnKey));
    pnKey->resize(700, 260);
    pnKey->hide();
    connect(up, &QPushButton::clicked, this, [this] { placeKeyboard(true); });
    connect(down, &QPushButton::clicked, this, [this] { placeKeyboard(false); });

    pnConfigAgua = named(new QWidget, "pnConfigAgua");
    auto *agua = new QHBoxLayout(pnConfigAgua);
    agua->setContentsMargins(0, 0, 0, 0);
    chNoDescontar = named(new QCheckBox(QStringLiteral(
                              "No descontar existencias. Esta opción es de ayuda cuando existe una salida previa.")),
                          "chNoDescontar");
    agua->addWidget(chNoDescontar);
    root->addWidget(pnConfigAgua);

    auto *bottom = new QHBoxLayout;
    edKilogramo = named(new QLabel(QStringLiteral("0")), "edKilogramo");
    pnKilogramo = labelled(QStringLiteral("Peso Kilogramos"), edKilogramo, "pnKilogramo");
    chSaldo = named(new QCheckBox(QStringLiteral(" Saldo a favor ")), "chSaldo");
    edSaldo = named(new QLabel, "edSaldo");
    pnSaldo = labelled(QString(), edSaldo, "pnSaldo");
    // The check box takes the place of a caption, in front of the empty label. The cast relies on
    // labelled() building its panel with a QHBoxLayout.
    static_cast<QHBoxLayout *>(pnSaldo->layout())->insertWidget(0, chSaldo);
    edSaldoValue = named(new QLabel, "edSaldoValue");
    pnAdeudo = labelled(QStringLiteral("Adeudo "), edSaldoValue, "pnAdeudo");
    edQtyT = named(new QLabel(QStringLiteral("0")), "edQtyT");
    edQtyT->setMinimumWidth(40);
    edTotal = named(new QLabel(QStringLiteral("$0.00")), "edTotal");
    edTotal->setFont(big);
    cmdSave = button(QStringLiteral("Guardar"), "cmdSave");
    cmdOpciones = button(QStringLiteral("Opciones"), "cmdOpciones");
    cmdFinalizar = button(QStringLiteral("Finalizar F6"), "cmdFinalizar");
    cmdCancelar = button(QStringLiteral("Cancelar F7"), "cmdCancelar");
    cmdClose = button(QStringLiteral("Salir del sistema"), "cmdClose");
    // The client's figures stand on a row of their own: beside the total and the
    // buttons, a balance and a debt of many digits would push the till's screen wider.
    auto *figures = new QHBoxLayout;
    figures->addWidget(pnKilogramo);
    figures->addWidget(pnSaldo);
    figures->addWidget(pnAdeudo);
    figures->addStretch(1);
    root->addLayout(figures);
    bottom->addStretch(1);
    bottom->addWidget(labelled(QStringLiteral("#"), edQtyT, "pnQtyT"));
    bottom->addWidget(labelled(QStringLiteral("Total:"), edTotal, "pnTotal"));
    bottom->addWidget(cmdOpciones);
    bottom->addWidget(cmdSave);
    bottom->addWidget(cmdFinalizar);
    bottom->addWidget(cmdCancelar);
    bottom->addWidget(cmdClose);
    root->addLayout(bottom);

    timerPendientes = named(new QTimer(this), "timerPendientes");

    // Models.
    using LC = LineModel::Columns;
    // The order of these columns is tied to LineColumn: the header code below stretches the column
    // numbered LineColumn::Descripcion, so a column added or moved here must be moved there as
    // well. The functions run when a cell is drawn, so the description follows the value
    // m_viewNotes has at that moment, with the notes on a second line when it is set and they are
    // not blank.
    m_lines = new LineModel(
        LC{{{QStringLiteral("Código"), [](const LineRow &r) { return QVariant(r.code); }},
            {QStringLiteral("Descripción"),
             [this](const LineRow &r) {
                 return QVariant(m_viewNotes && !r.notes.trimmed().isEmpty() ? r.desc + QLatin1Char('\n') + r.notes
                                                                             : r.desc);
             }},
            {QStringLiteral("Cantidad"), [](const LineRow &r) { return QVariant(QString::number(r.qty, 'f', 3)); },
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Precio"), [](const LineRow &r) { return QVariant(moneyText(r.unit)); },
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("% Desc"), [](const LineRow &r) { return QVariant(QString::number(r.percDesc, 'f', 2)); },
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Importe"), [](const LineRow &r) { return QVariant(moneyText(r.total)); },
             Qt::AlignRight | Qt::AlignVCenter}}},
        [](const LineRow &r) { return ed::lineColours(r.idTypeInv, r.idProd); }, this);
    tvParts->setModel(m_lines);
    // A reset of the model forgets the sections' modes: they are set again on every load.
    const auto lineSections = [this] {
        QHeaderView *h = tvParts->horizontalHeader();
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        h->setSectionResizeMode(int(LineColumn::Descripcion), QHeaderView::Stretch);
        tvParts->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    };
    lineSections();
    connect(m_lines, &QAbstractItemModel::modelReset, this, lineSections);
    using PC = ParkedModel::Columns;
    using PR = ed::ParkedRow;
    m_parked = new ParkedModel(
        PC{{{QStringLiteral("Folio"), [](const PR &r) { return QVariant(r.id); }},
            {QStringLiteral("Nombre"), [](const PR &r) { return QVariant(r.name); }},
            {QStringLiteral("Fecha"), [](const PR &r) { return QVariant(r.date.toString(QStringLiteral("dd/MM/yyyy"))); }},
            {QStringLiteral("Usuario"), [](const PR &r) { return QVariant(r.usuario); }},
            {QStringLiteral("Tipo"), [](const PR &r) { return QVariant(r.descTipo); }},
            {QStringLiteral("Forma de pago"), [](const PR &r) { return QVariant(r.formaPago); }},
            {QStringLiteral("F. Entrega"), [](const PR &r) { return QVariant(r.dateE.toString(QStringLiteral("dd/MM/yyyy"))); }}}},
        [](const PR &r) { return ed::parkedColours(r.bEditMode, r.estatus, r.tipoOper); }, this);
    tvTk->setModel(m_parked);
    using SC = SearchModel::Columns;
    using SR = ed::SearchRow;
    m_search = new SearchModel(
        SC{{{QStringLiteral("Existencia"), [](const SR &r) { return QVariant(QString::number(r.invQty, 'f', 3)); },
             Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Descripción"),
             [this](const SR &r) {
                 return QVariant(m_viewNotes && !r.descLong.trimmed().isEmpty() ? r.desc + QLatin1Char('\n') + r.descLong
                                                                                : r.desc);
             }},
            {QStringLiteral("Categoría"), [](const SR &r) { return QVariant(r.categoria); }},
            {QStringLiteral("Grupo1"), [](const SR &r) { return QVariant(r.grupo1); }},
            {QStringLiteral("Grupo2"), [](const SR &r) { return QVariant(r.grupo2); }},
            {QStringLiteral("Proveedor"), [](const SR &r) { return QVariant(r.proveedor); }}}},
        this);
    tvSearchprod->setModel(m_search);

    // Handlers.
    connect(lucbTipoDocs, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { kindChanged(); });
    connect(lucbMetodopago, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { metodoChanged(); });
    connect(lucbPmtMtd, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { formaChanged(); });
    connect(chBill, &QCheckBox::toggled, this, [this] { billChanged(); });
    connect(chRetencionIva, &QCheckBox::toggled, this, [this] { retencionChanged(); });
    connect(cmdAdd, &QPushButton::clicked, this, &TfrmDocEditor::cmdAddClick);
    connect(cmdConcept, &QPushButton::clicked, this, &TfrmDocEditor::cmdConceptClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmDocEditor::cmdDeleteClick);
    connect(cmdUp, &QPushButton::clicked, this, &TfrmDocEditor::cmdUpClick);
    connect(cmdDown, &QPushButton::clicked, this, &TfrmDocEditor::cmdDownClick);
    connect(cmdAplicarDesc, &QPushButton::clicked, this, &TfrmDocEditor::cmdAplicarDescClick);
    connect(cmdPercTarjeta, &QPushButton::clicked, this, &TfrmDocEditor::cmdPercTarjetaClick);
    connect(cmdErase, &QPushButton::clicked, this, &TfrmDocEditor::cmdEraseClick);
    connect(cmdLoad, &QPushButton::clicked, this, &TfrmDocEditor::cmdLoadClick);
    connect(cmdCliente, &QPushButton::clicked, this, &TfrmDocEditor::cmdClienteClick);
    connect(spnBusqueda, &QPushButton::clicked, this, &TfrmDocEditor::spnBusquedaClick);
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        edSearch->clear();
        edSearch->setFocus();
        m_search->load({});
    });
    connect(cmdProcesarS, &QPushButton::clicked, this, [this] {
        const QModelIndex i = tvSearchprod->currentIndex();
        if (i.isValid())
            select_producto(m_search->row(i.row()).id);
    });
    connect(tvSearchprod, &QTableView::doubleClicked, cmdProcesarS, &QPushButton::click);
    connect(cmdRentas, &QPushButton::clicked, this, [this] {
        if (m_search->rowCount() == 0) {
            TSpanishDialog::MessageDlg(QStringLiteral("No existen datos en la lista."), mtInformation, mbOK);
            return;
        }
        const int row = focusedProductRow(tvSearchprod);
        if (row < 0)
            return;
        if (const auto &f = qv::salesSeams().showRentalCalendar)
            f(this, m_search->row(row).id, m_search->row(row).desc);
    });
    connect(cmdRefreshS, &QPushButton::clicked, this, [this] {
        if (m_search->rowCount() > 0)
            spnBusquedaClick();
    });
    // setModel() gives the view a new selection model, so this connection has to stay below it.
    // Made earlier it would watch a model that is no longer in use.
    connect(tvSearchprod->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { searchFocusedChanged(); });
    connect(cmdEditp, &QPushButton::clicked, this, [this] {
        const int row = focusedProductRow(tvSearchprod);
        if (row < 0)
            return;
        const auto &f = qv::salesSeams().editProduct;
        if (f && f(this, m_search->row(row).id))
            spnBusquedaClick();
    });
    connect(cmdImagenes, &QPushButton::clicked, this, [this] {
        const QModelIndex i = tvSearchprod->currentIndex();
        const auto &f = qv::salesSeams().showImages;
        if (i.isValid() && f)
            f(this, m_search->row(i.row()).id, m_search->row(i.row()).desc);
    });
    connect(cmdLotes, &QPushButton::clicked, this, [this] {
        const int row = focusedProductRow(tvSearchprod);
        if (row < 0)
            return;
        if (const auto &f = qv::salesSeams().showLots)
            f(this, m_search->row(row).id, m_search->row(row).desc);
    });
    connect(cardCategoria, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *it) { showCategory(it->data(Qt::UserRole).toInt(), it->text()); });
    connect(spnCategoria, &QPushButton::clicked, this, [this] {
        lbNameCat->setText(QStringLiteral("Categorías"));
        spnCategoria->hide();
        cardSpeedproductos->hide();
        cardCategoria->show();
    });
    // A card adds its product by id, passed as text, with the no-promotion flag set. Associations
    // picked through cmdAdd do the same, while typed codes, the search grid and the product dialog
    // leave the flag off.
    connect(cardSpeedproductos, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) {
        agregar(true, QString::number(it->data(Qt::UserRole).toInt()), {}, true);
    });
    tvParts->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *modificar = new QAction(QStringLiteral("Modificar"), tvParts);
    modificar->setObjectName(QStringLiteral("Modificar1"));
    tvParts->addAction(modificar);
    connect(modificar, &QAction::triggered, this, &TfrmDocEditor::Modificar1Click);
    // A general invoice of notes is left out: its lines come from the notes that were picked and
    // their quantities are not changed here.
    connect(tvParts, &QTableView::doubleClicked, this, [this] {
        if (kind() != ed::FacturarNotas)
            change_existencias(true);
    });
    connect(cmdFirst, &QPushButton::clicked, this, [this] { if (m_lines->rowCount()) tvParts->selectRow(0); tvParts->setFocus(); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { if (m_lines->rowCount()) tvParts->selectRow(m_lines->rowCount() - 1); tvParts->setFocus(); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { tvParts->selectRow(std::max(0, tvParts->currentIndex().row() - 1)); tvParts->setFocus(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { tvParts->selectRow(std::min(m_lines->rowCount() - 1, tvParts->currentIndex().row() + 1)); tvParts->setFocus(); });
    connect(spnKey, &QPushButton::clicked, this, [this] {
        if (pnKey->isVisible())
            pnKey->hide();
        else
            placeKeyboard(false);
        edCodebar->setFocus();
    });
    connect(SpeedButton12, &QPushButton::clicked, this, [this] {
        if (const auto &f = qv::salesSeams().openProductManager)
            f(this);
    });
    connect(cmdenvases, &QPushButton::clicked, this, [this] {
        if (const auto &f = qv::salesSeams().refundContainers)
            f(this);
    });
    connect(cmdSucursal, &QPushButton::clicked, this, [this] {
        const auto &f = qv::salesSeams().openBranchStock;
        if (!f)
            return;
        // The refresh of the waiting list is held back while the other window is open.
        // restartTimer() sets it going again only if the conditions for it still hold.
        timerPendientes->stop();
        // The query may add lines to the working copy.
        if (f(this)) {
            calcular_totales();
            refreshLines();
        }
        restartTimer();
    });
    connect(cmdShow, &QPushButton::clicked, this, &TfrmDocEditor::cmdShowClick);
    // The width is noted only while the panel counts as open. Dragged shut it would be near 0, and
    // the next opening would have no useful width to return to.
    connect(cxSplitter3, &QSplitter::splitterMoved, this, [this] {
        if (!panelClosed())
            m_panelWidth = cxSplitter3->sizes().value(0);
        showPanelImage();
    });
    // The table stays the source of the focused line even while it is hidden. The cards are a
    // second picture of it, rebuilt when they come into view and by refreshLines() as long as the
    // box is ticked.
    connect(chView, &QCheckBox::toggled, this, [this](bool cards) {
        timerPendientes->stop();
        tvParts->setVisible(!cards);
        tvPartsC->setVisible(cards);
        if (cards)
            refreshCards();
    });
    // A card chosen is the line the line buttons act on.
    connect(tvPartsC, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *it) {
        if (it)
            focusLine(it->data(Qt::UserRole).toInt());
    });
    connect(cmdFinalizar, &QPushButton::clicked, this, [this] {
        if (const auto &f = qv::salesSeams().finishDocument) {
            // The hook receives the window itself and may change FIDEspera. The id is kept from
            // before the call, because afterwards a different value is the sign that the record
            // was dealt with.
            const int fromWaiting = FIDEspera;
            timerPendientes->stop();
            f(*this);
            // The record just charged leaves the waiting list now, not at its next refresh.
            if (fromWaiting > 0 && FIDEspera != fromWaiting)
                select_pedidos();
            // Whatever the outcome: a charged record no longer holds the refresh off.
            restartTimer();
        }
    });
    connect(cmdPrevio, &QPushButton::clicked, this, [this] {
        timerPendientes->stop();
        if (const auto &f = qv::salesSeams().previewInvoice)
            f(*this);
        restartTimer();
    });
    connect(cmdCancelar, &QPushButton::clicked, this, &TfrmDocEditor::cmdCancelClick);
    connect(cmdSave, &QPushButton::clicked, this, &TfrmDocEditor::cmdSaveClick);
    connect(cmdOpciones, &QPushButton::clicked, this, &TfrmDocEditor::cmdOpcionesClick);
    connect(cmdProcesar, &QPushButton::clicked, this, &TfrmDocEditor::cmdProcesarClick);
    connect(tvTk, &QTableView::doubleClicked, this, &TfrmDocEditor::cmdProcesarClick);
    connect(cmdRefresh, &QPushButton::clicked, this, &TfrmDocEditor::cmdRefreshClick);
    connect(cmdPrinttmp, &QPushButton::clicked, this, &TfrmDocEditor::cmdPrinttmpClick);
    connect(cmdCuenta, &QPushButton::clicked, this, &TfrmDocEditor::cmdCuentaClick);
    connect(cmdEstatus, &QPushButton::clicked, this, &TfrmDocEditor::cmdEstatusClick);
    connect(cmdFilter, &QPushButton::clicked, this, &TfrmDocEditor::cmdFilterClick);
    connect(cmdAdminCuenta, &QPushButton::clicked, this, &TfrmDocEditor::cmdAdminCuentaClick);
    connect(cmdPedidos, &QPushButton::clicked, this, &TfrmDocEditor::cmdPedidosClick);
    connect(cmdSearch, &QPushButton::clicked, this, &TfrmDocEditor::cmdSearchClick);
    // The waiting list refreshes itself only while its own tab is in front, so leaving it stops
    // the timer. The rentals button is set on entering the search tab, from the flag read in
    // showEvent().
    connect(pcOptions, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == pcOptions->indexOf(m_tabEspera)) {
            tabESperaShow();
            return;
        }
        timerPendientes->stop();
        if (page == pcOptions->indexOf(m_tabSearch)) {
            cmdRentas->setVisible(FBCalendarioInv);
            edSearch->setFocus();
        }
    });
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        if (dmData->FBPTV)
            QApplication::quit();
        else
            reject();
    });
    connect(timerPendientes, &QTimer::timeout, this, &TfrmDocEditor::timerPendientesTimer);

    // Keyboard: only through visible, enabled buttons.
    const auto shortcut = [this](QKeySequence key, QPushButton *b) {
        auto *s = new QShortcut(key, this);
        connect(s, &QShortcut::activated, this, [b] {
            if (b->isVisible() && b->isEnabled())
                b->click();
        });
    };
    shortcut(Qt::Key_F2, cmdAdd);
    shortcut(Qt::Key_F3, cmdConcept);
    shortcut(Qt::Key_F4, cmdDelete);
    shortcut(Qt::CTRL | Qt::Key_F, cmdUp);
    shortcut(Qt::CTRL | Qt::Key_L, cmdDown);
    shortcut(Qt::CTRL | Qt::Key_D, cmdAplicarDesc);
    shortcut(Qt::Key_F5, cmdPrevio);
    shortcut(Qt::Key_F6, cmdFinalizar);
    shortcut(Qt::Key_F7, cmdCancelar);
    // The quantity is selected so that the next digits replace it. The code box needs no such
    // step, as it is emptied in eventFilter() when the focus arrives.
    connect(new QShortcut(Qt::Key_F11, this), &QShortcut::activated, this, [this] { spnQty->setFocus(); spnQty->selectAll(); });
    connect(new QShortcut(Qt::Key_F12, this), &QShortcut::activated, this, [this] { edCodebar->setFocus(); });
}

// ---- Lifecycle -------------------------------------------------------------

void TfrmDocEditor::showEvent(QShowEvent *e)
{
    // Qt sends this event whenever the window is shown again. The loading below clears the notes,
    // the order ids and, for some values of Tag, the working copy, so m_shown lets it run once in
    // the life of the window.
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    m_changing = true;
    timerPendientes->stop();
    m_refreshPendiente = false;
    m_emptyText->setText(dmDatalocal->last_datosfolio());
    edMemo->clear();
    pnDtCaptura->setVisible(dmData->VerifyAccess(0x800000) && dmData->Habilitar_edicionFechaDoc());
    spnCategoria->hide();
    cardSpeedproductos->hide();
    spnKey->setVisible(dmData->virtual_key_active());
    dmData->FBDescCNEG = dmData->b_permitirdescuento_NEG();
    // The picture is fetched only when a logo is configured. An image that cannot be read comes
    // back null, and the label is then hidden instead of leaving an empty space at the top.
    const QImage logo = dmData->FLogo.trimmed().isEmpty() ? QImage() : dmdataPermisos->cargarlogotipo();
    if (!logo.isNull())
        cxImage2->setPixmap(QPixmap::fromImage(logo).scaled(140, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    cxImage2->setVisible(!logo.isNull());
    // The description columns of the lines and of the search read this flag as they are drawn, so
    // it has to be known before the grids are filled.
    m_viewNotes = dmdataPermisos->viewnotes_prods();
    FBCalendarioInv = dmData->calendario_rentasInv();
    // Rentals are looked up only where the calendar keeps their stock.
    cmdRentas->setVisible(FBCalendarioInv);
    lbEmpresa->setText(qv::dbText(qv::scalar(dmData->dbQXV2(), QStringLiteral("select nombre from CAT_COMPANY where id = ?"),
                                             {dmData->FIDCompany})));
    FSumRentencion = FSumRentencionISR = Currency();
    pcOptions->setTabVisible(pcOptions->indexOf(m_tabSearch), dmDatalocal->activarBuscadorpordesc());
    FUserbTimbrar = dmData->user_bills();
    FMultiImpuesto = dmData->multi_impuesto_activado();
    // FDisableMesas lets the opener switch tables off for this window, whatever the general
    // setting says. addContext() hands the result on with each product added.
    FBMesas = FDisableMesas ? false : dmData->activate_mesas();
    // With Tag 45 the opener has already put the order in FIDEspera, and cargar_dataespera() reads
    // it further down. Clearing these fields for that case would lose the order to be delivered.
    if (Tag != 45) {
        FIDUserOnline = FIDIDOnline = 0;
        FDateOnline = QDate::currentDate();
        FstrName.clear();
        FIDEspera = 0;
        FnTipoOper = 0;
    }
    // The stored number is multiplied by 1000 and given to a timer that counts milliseconds, so 30
    // becomes an interval of 30,000 ms. Zero or less starts no timer and leaves m_refreshPendiente
    // false, which also keeps restartTimer() from starting one later.
    const int minutes = qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select TIME_REFRESH_DOC_ESPERA from config where id = 1"));
    FViewNotif = dmData->view_notif_pedientes();
    if (minutes > 0) {
        timerPendientes->setInterval(minutes * 1000);
        timerPendientes->start();
        m_refreshPendiente = true;
    }
    select_pedidos();
    if (Tag == 1)
        dmData->ClearTempParts();
    // A sale the till left on this cart brings the order it loaded: charged here,
    // that order closes with the sale instead of staying parked to be charged again.
    m_fromTill = false;
    if (Tag != 45)
        if (const std::optional<qv::sales::KeptSale> kept = qv::sales::takeKeptSale()) {
            // The sale is taken over together with its order, table and user, so that finishing
            // here deals with the same record. m_fromTill is what later makes done() hand the sale
            // back if it was not charged. A kept sale without an order is put back unchanged, and
            // its lines remain in the cart.
            if (kept->order > 0) {
                FIDEspera = kept->order;
                FIDMesa = kept->mesa;
                FIDUserMesa = kept->userMesa;
                m_parkedRead = {}; // the till's cart is what it read: only its lock is checked
                FstrName = qv::dbText(qv::scalar(dmData->dbQXV2(),
                                                 QStringLiteral("select name from tbl_espera where id = ?"), {FIDEspera}));
                selectCliente(kept->client);
                m_fromTill = true;
            } else {
                qv::sales::keepSale(*kept); // no order: the till's next opening decides on the cart
            }
        }
    // Invoice controls need both electronic invoicing in the company and the user's own right to
    // stamp. The retention box also asks for its setting in Config.
    const bool bills = dmData->FBElectronicBills && FUserbTimbrar;
    gbBillUseCfdi->setVisible(bills);
    cmdLoad->setVisible(bills);
    gbRetTax->setVisible(bills && Config::RetIVA());
    cmdenvases->setVisible(dmData->Habilitar_tarifasprestamo());
    chOrdenentrega->setVisible(Tag != 45);
    cmdPercTarjeta->setVisible(dmData->validate_if_activate_perc_trj());
    cmdErase->setVisible(dmData->Habilitar_eliminarcuenta());
    const bool areas = dmData->print_prod_x_categoria();
    for (auto *b : {cmdCuenta, cmdEstatus, cmdFilter, cmdAdminCuenta})
        b->setVisible(areas);
    panelCalendar->setVisible(dmData->ver_calendario());
    // The hooks may be empty. A button whose hook is not installed is shown disabled, so a press
    // cannot end in nothing happening; the same is done below for branch stock, options and
    // finishing.
    cmdFilter->setEnabled(bool(qv::salesSeams().pickKindFilter));
    cmdAdminCuenta->setEnabled(bool(qv::salesSeams().openAccountMenu));
    cmdDelete->setVisible(dmData->Habilitar_eliminarcuenta());
    cmdAplicarDesc->setVisible(dmData->user_descuentos());
    cmdEditp->setVisible(dmData->VerifyAccess(0x100));
    cmdConcept->setVisible(dmData->VerifyAccess(0x400000));
    // The kinds: "Facturar Notas" only with electronic invoicing, for the rest of the run.
    if (!dmData->FBElectronicBills && dmDatalocal->memDocs.fieldIndex(QStringLiteral("id")) >= 0) {
        // The rows to keep are copied out first because clear() empties the table, and its fields
        // are declared again before the rows go back. A table without an id column is left alone
        // by the test above.
        auto &docs = dmDatalocal->memDocs;
        QList<QVariantList> keep;
        for (int r = 0; r < docs.rowCount(); ++r)
            if (docs.value(r, QStringLiteral("id")).toInt() != ed::FacturarNotas)
                keep << QVariantList{docs.value(r, QStringLiteral("id")), docs.value(r, QStringLiteral("name"))};
        docs.clear();
        docs.setFields({QStringLiteral("id"), QStringLiteral("name")});
        for (const auto &row : keep)
            docs.appendRow(row);
    }
    {
        // Filling the list must not run kindChanged(), which would work on boxes that are still
        // empty. As the handler stays silent here, default_metodopago() is called directly a few
        // lines below.
        const QSignalBlocker block(lucbTipoDocs);
        lucbTipoDocs->clear();
        for (int r = 0; r < dmDatalocal->memDocs.rowCount(); ++r)
            lucbTipoDocs->addItem(dmDatalocal->memDocs.value(r, QStringLiteral("name")).toString(),
                                  dmDatalocal->memDocs.value(r, QStringLiteral("id")));
        selectId(lucbTipoDocs, 0);
    }
    if (!dmData->FBElectronicBills)
        cmdLoad->hide();
    FNewRegOnline = dmData->verificate_existeonlinepedidos();
    // Branch stock is for employees who may sell between branches.
    cmdSucursal->setVisible(dmDatalocal->validate_ventaIntraSucursal(dmData->FIdUser));
    cmdSucursal->setEnabled(bool(qv::salesSeams().openBranchStock));
    fillCombo(lucbPercretIva, ed::retentionRates());
    default_metodopago();
    cmdPrevio->hide();
    m_changing = false;
    // Comes after the kinds, the retention rates and the payment methods have been listed, because
    // it selects ids in those boxes and an id that is not listed yet would only clear the
    // selection.
    aplicateshow(FTIPO);
    if (dmData->FBElectronicBills)
        cmdPrevio->setVisible(chBill->isChecked());
    pcOptions->setTabVisible(pcOptions->indexOf(m_tabEspera), dmDatalocal->View_listapagos());
    restoreLayout();
    // Category cards.
    m_cards = ed::cardSettings();
    applyCardSettings();
    fillCategoryCards();
    // Delivery of a parked order works on that order alone: the other tabs, the client and the
    // kind are closed to changes. kindChanged() returns at once for this Tag, so the controls it
    // would have set are set here by hand. This block follows aplicateshow(), which enables the
    // kind box again and clears the online ids that cargar_dataespera() fills in.
    if (Tag == 45) {
        m_captureRow->show();
        pcOptions->setTabVisible(pcOptions->indexOf(m_tabCards), false);
        pcOptions->setTabVisible(pcOptions->indexOf(m_tabSearch), false);
        pcOptions->setTabVisible(pcOptions->indexOf(m_tabEspera), false);
        cmdCancelar->hide();
        cmdCliente->setEnabled(false);
        for (auto *b : {cmdAdd, cmdConcept, cmdDelete, cmdPercTarjeta, cmdAplicarDesc, cmdUp, cmdDown})
            b->setEnabled(true);
        dmData->ClearTempParts();
        setKind(ed::Nota);
        lucbTipoDocs->setEnabled(false);
        FBRecuperate = true;
        cargar_dataespera();
        FBRecuperate = false;
        pndtEntrega->hide();
        pndtExpira->hide();
    }
    refreshLines();
    calcular_totales();
    qv::sales::takeUpCart(dmData->FIdUser);
    pnConfigAgua->setVisible(dmData->bShowOptionsPurificadora());
    cmdFinalizar->setEnabled(bool(qv::salesSeams().finishDocument));
    cmdOpciones->setEnabled(bool(qv::salesSeams().openOptionsMenu));
    if (m_captureRow->isVisible())
        edCodebar->setFocus();
}

void TfrmDocEditor::done(int r)
{
    // Left unsold, the till's sale goes back to the till with its order still held.
    if (m_fromTill && FIDEspera > 0) {
        if (dmDatalocal->count_regpartes() > 0)
            qv::sales::keepSale({FCID, FIDEspera, FIDMesa, FIDUserMesa, false, qv::sales::cartFingerprint()});
        else
            dmDatalocal->liberar_edicion(FIDEspera);
        // Both are emptied so that the two tests below pass over this sale. Otherwise they would
        // clear the lines just handed back and release the lock that goes with them.
        FIDEspera = 0;
        FstrName.clear();
    }
    m_fromTill = false;
    // The lines of a plain sale stay in the working copy for the next opening.
    if (kind() == ed::FacturarNotas || !FstrName.trimmed().isEmpty())
        dmData->ClearTempParts();
    // A name together with an id means a parked record is open here. Closing the window gives up
    // its lock so that others can edit it.
    if (!FstrName.trimmed().isEmpty() && FIDEspera > 0)
        dmDatalocal->liberar_edicion(FIDEspera);
    // A closed panel keeps the width it opens at.
    dmData->executeScriptLocal({{QStringLiteral("update config set widthPanelPTV = ? where id = ?"),
                                 {panelClosed() ? m_panelWidth : cxSplitter3->sizes().value(0), dmData->FID_BD}}});
    saveLayout();
    timerPendientes->stop();
    QDialog::done(r);
}

// Sets the controls for the way the window was opened; nDoc counts only when Tag is 1. It starts
// from a plain note, then lays an existing document over it, and at the end resets the lists of
// notes and orders that belong to the previous work.
void TfrmDocEditor::aplicateshow(int nDoc)
{
    pndtExpira->hide();
    pndtEntrega->hide();
    cmdLoad->setVisible(Tag == 0 && dmData->FBElectronicBills && FUserbTimbrar);
    lucbTipoDocs->setEnabled(true);
    setKind(ed::Nota);
    if (dmData->FBPTV) {
        cmdLoad->hide();
        chBill->setChecked(false);
        chBill->setEnabled(false);
    }
    // A note or layaway only stamped is read before its lines: the invoice is never newer than its check.
    const qv::ReadCheck asLoaded = Tag == 1 && (FnTypeDocPrev == ed::Nota || FnTypeDocPrev == ed::Apartado)
                                       ? qv::checkout::notesAsLoaded(dmData->dbQXV2(), {FID})
                                       : qv::ReadCheck();
    // The kind goes first because its handler may empty the working copy and reset the client and
    // the dates, as it does for a general invoice. The document's own lines and client are then
    // loaded on top, and the kind is locked.
    if (Tag == 1) {
        setKind(nDoc);
        cargar_documento(FID);
        selectCliente(FCID);
        lucbTipoDocs->setEnabled(false);
    }
    // A note stamped keeps the method its form belongs to: a sale on credit ("99",
    // deferred) is never stamped as paid at once.
    if (Tag == 1 && FnTypeDocPrev == ed::Nota && FPMT > 0) {
        const int method =
            qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select id_metodopago from cat_pmtmtd where id = ?"), {FPMT});
        if (method > 0)
            setMetodoPago(method);
    }
    // A quotation made a note leaves its undefined or credit form behind, as a conversion does.
    setFormaPago(Tag == 1 && FnTypeDocPrev == ed::Cotizacion && (FPMT == 6 || FPMT == 7) ? 0 : FPMT);
    // The account is written after the form of payment: formaChanged() fills the box with the
    // client's account or clears it, and would overwrite what is put here. The box is enabled only
    // for the forms that carry an account.
    if (!FNO_CUENTA.trimmed().isEmpty() && edCuenta->isEnabled())
        edCuenta->setText(FNO_CUENTA);
    aplicate_factura();
    // Lines can be captured in a new sale, in a quotation being turned into another document and
    // in a delivery. A note or layaway opened to be stamped keeps its lines, so the buttons that
    // would change them are disabled below.
    m_captureRow->setVisible(Tag == 0 || FnTypeDocPrev == ed::Cotizacion || Tag == 45);
    const bool capture = m_captureRow->isVisible() || Tag == 45;
    for (auto *b : {cmdAdd, cmdDelete, cmdUp, cmdDown, cmdAplicarDesc})
        b->setEnabled(capture);
    // The checks go together with the lists they describe, so both are reset here. FNotasLeidas
    // gets its new value further down, after this reset; set earlier, it would be lost.
    FstrListnotas.clear();
    FstrListPedidos.clear();
    FPedidosLeidos = qv::ReadCheck();
    FNotasLeidas = qv::ReadCheck();
    FBOnlyElectronicbill = false;
    if (Tag == 1) {
        chBill->setChecked(gbBillUseCfdi->isVisible());
        // These documents are already sold and are here only to be invoiced. The invoice tick is
        // fixed on, and FBOnlyElectronicbill makes change_existencias() refuse a change of
        // quantity.
        if (FnTypeDocPrev == ed::Nota || FnTypeDocPrev == ed::Apartado) {
            FBOnlyElectronicbill = true;
            chBill->setEnabled(false);
            FNotasLeidas = asLoaded;
        }
    } else {
        FBillPendientes = 0;
        setMetodoPago(1);
        chBill->setChecked(false);
        if (chRetencionIva->isVisible())
            chRetencionIva->setChecked(false);
    }
    titulo_documento();
    FIDUserOnline = FIDIDOnline = 0;
    FDateOnline = QDate::currentDate();
}

// ---- Kind, payment and invoice controls -------------------------------------

int TfrmDocEditor::kind() const { return comboId(lucbTipoDocs) < 0 ? 0 : comboId(lucbTipoDocs); }
// This and formaPago() give -1 when nothing is selected, while kind() gives 0 in that case. A test
// for "none" must therefore ask comboId() and not kind().
int TfrmDocEditor::metodoPago() const { return comboId(lucbMetodopago); }
int TfrmDocEditor::formaPago() const { return comboId(lucbPmtMtd); }

// Choosing the kind that is already selected does nothing, so its handler does not run a second
// time. The comparison uses comboId(): with an empty selection kind() would answer 0, and a
// request for kind 0 would be taken as already met.
void TfrmDocEditor::setKind(int k)
{
    if (comboId(lucbTipoDocs) != k)
        selectId(lucbTipoDocs, k);
}

// A negative id means no method, which is how orders, quotations and layaways are kept.
// metodoChanged() then disables the box until a method is chosen again.
void TfrmDocEditor::setMetodoPago(int m)
{
    if (comboId(lucbMetodopago) == m)
        return;
    if (m < 0)
        lucbMetodopago->setCurrentIndex(-1);
    else
        selectId(lucbMetodopago, m);
}

void TfrmDocEditor::setFormaPago(int f)
{
    if (comboId(lucbPmtMtd) == f)
        return;
    int i = lucbPmtMtd->findData(f);
    if (i < 0 && f > 0) {
        // A form of another method (7 for orders and quotations) is listed on its own.
        const QString name = qv::dbText(qv::scalar(dmData->dbQXV2(), QStringLiteral("select name from cat_pmtmtd where id = ?"), {f}));
        // The entry is added quietly, and the choice is made by setCurrentIndex() below. It lasts
        // only until fillFormas() lists the forms of a method again, since that clears the box
        // first.
        const QSignalBlocker block(lucbPmtMtd);
        lucbPmtMtd->addItem(name, f);
        i = lucbPmtMtd->count() - 1;
    }
    lucbPmtMtd->setCurrentIndex(i);
    // When the id is not listed the box ends empty. A box that was already empty sends no signal,
    // so the handler is called here to bring the account box into line.
    if (i < 0)
        formaChanged();
}

void TfrmDocEditor::titulo_documento()
{
    lbNameC->clear();
    switch (kind()) {
    // The heading of a note depends on the invoice tick, so both kindChanged() and billChanged()
    // ask for it again. The other kinds have one heading each, and an unknown kind leaves the
    // label blank.
    case ed::Nota: lbNameC->setText(chBill->isChecked() ? QStringLiteral("FACTURAR NOTA DE VENTA") : QStringLiteral("NOTA DE VENTA")); break;
    case ed::Pedido: lbNameC->setText(QStringLiteral("GENERAR PEDIDO")); break;
    case ed::Cotizacion: lbNameC->setText(QStringLiteral("GENERAR COTIZACIÓN")); break;
    case ed::FacturarNotas: lbNameC->setText(QStringLiteral("FACTURA GENERAL DE NOTAS")); break;
    case ed::Apartado: lbNameC->setText(QStringLiteral("PRODUCTOS PARA APARTADO")); break;
    default: break;
    }
}

// Decides whether the invoice tick is forced or left to the user. A general invoice is always an
// invoice; orders, quotations and layaways never are. Changing the tick here runs billChanged(),
// which adjusts the fields that depend on it.
void TfrmDocEditor::aplicate_factura()
{
    const int k = kind();
    if (k == ed::FacturarNotas) {
        chBill->setChecked(true);
        chBill->setEnabled(false);
    } else if (k == ed::Pedido || k == ed::Cotizacion || k == ed::Apartado) {
        chBill->setChecked(false);
        chBill->setEnabled(false);
    } else if (k == ed::Nota && Tag == 0 && !dmData->FBPTV) {
        // A disabled box still holds a value that another kind forced on it. Coming from a general
        // invoice, for instance, it is ticked and disabled, so it is unticked before the user gets
        // it back. A box that was enabled holds the user's own choice and keeps it.
        if (!chBill->isEnabled())
            chBill->setChecked(false);
        chBill->setEnabled(true);
    }
}

void TfrmDocEditor::show_fechasdoc(int k, int m)
{
    if (Config::RetIVA())
        gbRetTax->setEnabled(chBill->isChecked());
    // An expiry date belongs to a quotation, and to a note whose method is 2, the one
    // metodoChanged() names DIFERIDO. A cash note shows neither date, and an order shows only its
    // delivery date.
    pndtExpira->setVisible(k == ed::Cotizacion || (k == ed::Nota && m == 2));
    pndtEntrega->setVisible(k == ed::Pedido);
    if (!lucbMetodopago->isEnabled() && !lucbPmtMtd->isEnabled())
        setFormaPago(0);
    chRetencionIva->setEnabled(chBill->isChecked());
}

// Lists the forms of one method and makes sure formaChanged() runs in both cases. fillCombo()
// leaves no selection, so choosing entry 0 is a change and sends the signal; an empty list sends
// none, so the handler is called directly.
void TfrmDocEditor::fillFormas(int metodo)
{
    fillCombo(lucbPmtMtd, ed::paymentForms(metodo));
    if (lucbPmtMtd->count() > 0)
        lucbPmtMtd->setCurrentIndex(0);
    else
        formaChanged();
}

void TfrmDocEditor::default_metodopago()
{
    const auto methods = ed::paymentMethods();
    // The method in force before the refill is kept, because the signals are blocked while the
    // first method is selected. Comparing the two afterwards shows whether metodoChanged() has to
    // be run by hand or whether a fresh list of forms is enough.
    const int before = metodoPago();
    {
        const QSignalBlocker block(lucbMetodopago);
        fillCombo(lucbMetodopago, methods);
        if (!methods.empty())
            lucbMetodopago->setCurrentIndex(0);
    }
    FstrCondicionPago = QStringLiteral("CONTADO");
    // A changed method runs its handler as the user's choice would: an order
    // left the box disabled with no method.
    if (metodoPago() != before)
        metodoChanged();
    else
        fillFormas(methods.empty() ? 0 : methods.front().id);
}

// The centre of the screen's rules: it runs after a change of kind, by hand or through setKind(),
// and puts the payment, invoice, date and line controls in the state that kind allows. It ends
// with the totals because calcular_totales() takes the kind into account.
void TfrmDocEditor::kindChanged()
{
    // A delivery keeps the controls that showEvent() has set for it, so a change of kind has no
    // further effect there.
    if (Tag == 45)
        return;
    const int k = kind();
    m_kind = k;
    edCondicionp->setEnabled(chBill->isChecked() && k != ed::FacturarNotas);
    gbRetTax->setVisible(Config::RetIVA() && dmData->FBElectronicBills && FUserbTimbrar);
    // The order matters: aplicate_factura() may change the invoice tick, and both the heading and
    // the date controls are worked out from it.
    aplicate_factura();
    titulo_documento();
    show_fechasdoc(k, metodoPago());
    // A general invoice takes its lines from picked notes, so capture, line editing and saving are
    // closed and cmdLoad, which picks the notes, is opened. For the other kinds it is the other
    // way round.
    const bool capture = k != ed::FacturarNotas;
    for (QWidget *w : std::initializer_list<QWidget *>{spnQty, edCodebar, cmdAdd, cmdDelete, cmdUp, cmdDown, cmdAplicarDesc,
                                                        cmdConcept, cmdSave})
        w->setEnabled(capture);
    cmdOpciones->setEnabled(capture && bool(qv::salesSeams().openOptionsMenu));
    cmdLoad->setEnabled(k == ed::FacturarNotas);
    lucbPmtMtd->setEnabled(k < 2 || k == ed::FacturarNotas);
    switch (k) {
    case ed::Nota: default_metodopago(); break;
    case ed::Pedido:
    case ed::Cotizacion:
    case ed::Apartado:
        // These kinds have no payment method, and their form is fixed at 7. The form is set here,
        // after show_fechasdoc(), because that method puts the form to 0 when it finds both
        // payment boxes disabled.
        setMetodoPago(-1);
        setFormaPago(7);
        break;
    case ed::FacturarNotas:
        // A general invoice starts from an empty cart and the main client. Lines captured under
        // another kind are removed at this point, so anything that must survive the switch has to
        // be read before it.
        limpiar_documento();
        setMetodoPago(1);
        break;
    default: break;
    }
    // While a stored record is being read back FBRecuperate is set, and its lines must stay as
    // they were saved. In other cases a change of kind converts the lines in the cart and shows
    // them again.
    if (!FBRecuperate && dmDatalocal->count_regpartes() > 0) {
        ed::convertLinesToPesos();
        refreshLines();
    }
    calcular_totales();
}

void TfrmDocEditor::metodoChanged()
{
    const int m = metodoPago();
    lucbMetodopago->setEnabled(m > -1);
    // A balance in favour can be used only with method 1. For another method the panel is disabled
    // and its tick removed, so that a choice made earlier does not stay in force out of reach.
    if (pnSaldo->isVisible()) {
        pnSaldo->setEnabled(m == 1);
        if (m != 1)
            chSaldo->setChecked(false);
    }
    // With no method selected nothing more happens: the forms and the payment condition keep what
    // they had, which is how form 7 of an order can stand without a method. The forms are filled
    // last, after the date controls, which may put the form to 0.
    if (lucbMetodopago->isEnabled() && !lucbMetodopago->currentText().trimmed().isEmpty()) {
        if (m == 1)
            FstrCondicionPago = QStringLiteral("CONTADO");
        else if (m == 2)
            FstrCondicionPago = QStringLiteral("DIFERIDO");
        aplicate_factura();
        show_fechasdoc(kind(), m);
        if (chBill->isChecked() && kind() == ed::Nota)
            edCondicionp->setText(FstrCondicionPago);
        fillFormas(m);
    }
}

void TfrmDocEditor::formaChanged()
{
    const int f = formaPago();
    if (f == 0)
        edCuenta->clear();
    // Forms 1 to 5 carry an account number. Form 3, for example, enables the box and proposes the
    // account of the client; forms 0, 6 and 7, or no form at all, disable it and leave it empty.
    const bool account = f > 0 && f < 6;
    edCuenta->setEnabled(account);
    if (account)
        edCuenta->setText(FCuenta);
    else
        edCuenta->clear();
}

// Opens or closes the fields that belong to an invoice. It runs on a change of the tick, whether
// made by the user or by aplicate_factura(), so a rule about invoice fields belongs here and not
// in the callers.
void TfrmDocEditor::billChanged()
{
    const bool on = chBill->isChecked();
    cmdPrevio->setVisible(on);
    edCondicionp->setEnabled(on && kind() != ed::FacturarNotas);
    if (edCondicionp->isEnabled())
        edCondicionp->setText(FstrCondicionPago);
    else
        edCondicionp->clear();
    // When invoices are mailed automatically, chSendBill is not handled here: neither its
    // visibility nor its tick changes with the invoice box.
    if (!dmData->FBSendEmailAuto)
        chSendBill->setVisible(on);
    if (!on) {
        lucbPercretIva->setCurrentIndex(-1);
        chRetencionIva->setChecked(false);
        lucbPercretIva->setEnabled(false);
        if (!dmData->FBSendEmailAuto)
            chSendBill->setChecked(false);
    }
    titulo_documento();
    // The uses offered depend on the type of the client, so the list is built when the box is
    // ticked. fillCombo() leaves it without a selection, and the user has to choose one.
    lucbUsoCfdi->clear();
    if (on)
        fillCombo(lucbUsoCfdi, ed::cfdiUses(FTipoCliente));
    lucbUsoCfdi->setEnabled(on);
    chRetencionIva->setEnabled(on);
    gbRetTax->setEnabled(on);
    chRelacionarfactura->setEnabled(on);
    if (!on)
        chRelacionarfactura->setChecked(false);
    lucbPercretIva->setEnabled(chRetencionIva->isChecked());
}

void TfrmDocEditor::retencionChanged()
{
    // The rate can be chosen only while the retention is ticked. Ticking proposes the rate with id
    // 1, and unticking leaves no rate, so a rate cannot stay selected without its retention.
    lucbPercretIva->setEnabled(chRetencionIva->isChecked());
    if (chRetencionIva->isChecked())
        selectId(lucbPercretIva, 1);
    else
        lucbPercretIva->setCurrentIndex(-1);
}

// ---- Client --------------------------------------------------------------------

void TfrmDocEditor::selectCliente(int nID)
{
    // Everything about the previous client is wiped before the new one is read, so a client that
    // is not found leaves blanks and FCID at 0, not a mixture of two clients. nID is a copy, which
    // is why selectCliente(FCID) still works although FCID is set to 0 here.
    FIDRetIsr = 0;
    pnAdeudo->hide();
    FCID = 0;
    lbCliente->clear();
    FCuenta.clear();
    FstrRFC.clear();
    FTipoCliente = 0;
    pnSaldo->hide();
    chSaldo->setChecked(false);
    edSaldo->setText(moneyText(Currency()));
    const ed::ClientInfo c = ed::readClient(nID);
    if (c.id == 0)
        return;
    FCID = c.id;
    lbCliente->setText(c.name);
    FCuenta = c.cuenta;
    FTipoCliente = c.tipo;
    FstrRFC = c.rfc;
    FIDRetIsr = c.idRetIsr;
    // The balance panel appears only for an amount above zero, and so does the debt panel below.
    // With a balance of 0.00 the client's row stays free of both.
    pnSaldo->setVisible(c.saldo > Currency());
    edSaldo->setText(moneyText(c.saldo));
    if (c.adeudo > Currency()) {
        pnAdeudo->show();
        edSaldoValue->setText(moneyText(c.adeudo));
    }
}

void TfrmDocEditor::cmdClienteClick()
{
    const auto &pick = qv::salesSeams().pickClient;
    int chosen = FCID;
    if (pick && pick(this, chosen)) {
        selectCliente(chosen);
        // Clients may have a product list of their own. It replaces the cart, so a cart with lines
        // is given up only after a yes; an empty one is filled without asking. After a no the new
        // client stays chosen and the lines remain as they were.
        if (dmData->use_cat_prods_clientes() && dmDatalocal->validate_productos_from_clientes(FCID)
            && (dmDatalocal->count_regpartes() == 0
                || yes(QStringLiteral("El cliente seleccionado tiene asociado una lista de productos personalizados.\n\r"
                                      "La lista de venta no se encuentrá vacía, por lo que se eliminará y se actualizará\n\r"
                                      "con los productos asociados del cliente. ¿Desea continuar?")))) {
            dmData->ClearTempParts();
            TfrmSplash wait(this);
            wait.show();
            dmDatalocal->load_productos_clientes(FCID, kind());
            wait.hide();
            refreshLines();
            calcular_totales();
        }
    } else if (pick) {
        // The pick was cancelled, and the same client is read again, so that its name, balance and
        // debt on screen are the stored ones.
        selectCliente(FCID);
    }
    edCodebar->setFocus();
}

// ---- Lines ---------------------------------------------------------------------

void TfrmDocEditor::refreshLines(int keepSeq)
{
    // The focused line is remembered before the load, because loading resets the model and the
    // view loses its current row. 0 means "keep the one in focus", and a number that no line has,
    // such as -1, means keep none.
    if (!keepSeq)
        keepSeq = focusedSeq();
    std::vector<LineRow> rows;
    QSqlQuery q = qv::run(dmData->dbLocal(), QStringLiteral("select seq, id, id_prod, id_type_inv, code, desc_short, qty, "
                                                            "perc_desc, price, tax, total, obs_ from parts order by seq"));
    // The values are placed by position, so the column list of the query and the fields of LineRow
    // have to stay in step. The unit price shown is price plus tax: 100.00 and 16.00 appear as
    // 116.00. Reading by seq gives the rows the order that moveLine() changes.
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                        qv::dbText(q.value(4)), qv::dbText(q.value(5)), q.value(6).toDouble(), q.value(7).toDouble(),
                        Currency::fromVariant(q.value(8)) + Currency::fromVariant(q.value(9)),
                        Currency::fromVariant(q.value(10)), qv::dbText(q.value(11))});
    m_lines->load(std::move(rows));
    if (keepSeq)
        focusLine(keepSeq);
    if (chView->isChecked())
        refreshCards();
}

// Gives 0 when no line is focused, so callers must treat 0 as "none". The row check covers a
// current index that lies beyond the rows now loaded.
int TfrmDocEditor::focusedSeq() const
{
    const QModelIndex i = tvParts->currentIndex();
    return i.isValid() && i.row() < m_lines->rowCount() ? m_lines->row(i.row()).seq : 0;
}

std::vector<int> TfrmDocEditor::selectedSeqs() const
{
    std::vector<int> out;
    for (const QModelIndex &i : tvParts->selectionModel()->selectedRows())
        out.push_back(m_lines->row(i.row()).seq);
    // The selection comes in the order the rows were picked. Sorting puts the numbers in the order
    // of the document.
    std::sort(out.begin(), out.end());
    return out;
}

// Selects the first row that matches and leaves the selection alone when none does. selectRow()
// also moves the current index, which is what focusedSeq() reads afterwards.
void TfrmDocEditor::selectFirstRow(QTableView *view, int rows, const std::function<bool(int row)> &match)
{
    for (int r = 0; r < rows; ++r)
        if (match(r)) {
            view->selectRow(r);
            return;
        }
}

void TfrmDocEditor::focusLine(int seq)
{
    selectFirstRow(tvParts, m_lines->rowCount(), [this, seq](int r) { return m_lines->row(r).seq == seq; });
}

// The sums depend on the kind of document, on the client's RFC and on the tax setting as well as
// on the lines, so a change in any of them calls for a new run. The fields keep the figures as
// they were worked out; rounding is applied only to the total on the label.
void TfrmDocEditor::calcular_totales()
{
    const ed::Totals t = ed::calcularTotales(kind(), FstrRFC, FMultiImpuesto);
    FSumSubTotalNeto = t.sumSubTotalNeto;
    FSumRentencion = Currency();
    FTDescuent = t.descuento;
    FTSub = t.sub;
    FTTax = t.tax;
    FTTotal = t.total;
    FTotalComparativo = t.comparativo;
    edTotal->setText(moneyText(dmData->roundMoney(FTTotal)));
    // The weight is written only while its panel is on screen.
    if (pnKilogramo->isVisible())
        edKilogramo->setText(QString::number(t.peso, 'f', 3));
    edQtyT->setText(QString::number(t.lines));
}

// Brings the window back to an empty plain document: no lines, the main client, today's delivery
// date and an expiry 15 days on. With FIDEspera at 0 the window no longer counts as editing a
// parked record, so the waiting list may refresh again. The totals are not worked out here;
// kindChanged() does that after calling it.
void TfrmDocEditor::limpiar_documento()
{
    dmData->ClearTempParts();
    dtExpiration->setDate(QDate::currentDate().addDays(15));
    dtDelivery->setDate(QDate::currentDate());
    FSeq = 0;
    spnQty->setValue(1);
    FnTipoOper = 0;
    FstrName.clear();
    FIDEspera = 0;
    edMemo->clear();
    FIDMesa = FIDUserMesa = FBillPendientes = 0;
    selectCliente(0);
    if (chBill->isChecked()) {
        chRetencionIva->setChecked(false);
        lucbPercretIva->setCurrentIndex(-1);
    }
    if (edCuenta->isEnabled())
        edCuenta->clear();
    refreshLines();
}

ed::AddContext TfrmDocEditor::addContext() const
{
    ed::AddContext c;
    c.kind = kind();
    c.qty = spnQty->value();
    // The tick counts only while its panel is on screen. A box ticked once and then hidden by the
    // settings must not keep stock from being deducted.
    c.skipStock = pnConfigAgua->isVisible() && chNoDescontar->isChecked();
    c.billChecked = chBill->isChecked();
    c.mesas = FBMesas;
    c.multiTax = FMultiImpuesto;
    return c;
}

// The one way by which single products reach the cart: typed codes, cards, search results,
// associations and the product dialog all end here. byId tells whether code holds a product id or
// what the cashier typed. The quantity comes from spnQty, so callers that bring their own must set
// that box first.
void TfrmDocEditor::agregar(bool byId, const QString &code, const QString &notes, bool noPromotion)
{
    ed::AddContext c = addContext();
    c.notes = notes;
    c.noPromotion = noPromotion;
    FTax = Currency();
    int seq = 0;
    const ed::AddResult r = ed::agregarProducto(c, byId, code, &seq);
    // The context's quantity is written back to the box, so the box shows what the call left in
    // it.
    spnQty->setValue(c.qty);
    // A product that was not added leaves the typed code in place. A result that is neither
    // NotAdded nor Added clears the code, but the lines and the totals are not read again.
    if (r != ed::AddResult::NotAdded) {
        edCodebar->clear();
        edCodebar->setFocus();
    }
    if (r == ed::AddResult::Added) {
        refreshLines(seq);
        calcular_totales();
    }
}

void TfrmDocEditor::addCode()
{
    if (!qv::ui::numberAccepted(spnQty))
        return;
    QString code = edCodebar->text();
    if (dmData->validate_use_qty_in_codebar()) {
        // With the setting on, a star separates code and quantity: "7501*2.5" gives code 7501 and
        // a quantity of 2.5. Anything after a second star is ignored. With the setting off, the
        // star is part of the code. The quantity goes into spnQty because agregar() reads it from
        // there.
        const QStringList pieces = code.split(QLatin1Char('*'));
        if (pieces.size() >= 2) {
            code = pieces[0];
            // Read as the quantity box reads: a quantity it cannot hold is refused, not cut to fit.
            const qv::TypedNumber q = qv::readTypedNumber(pieces[1], *qv::ui::numberBounds(spnQty));
            if (!q.ok()) {
                TSpanishDialog::MessageDlg(q.refusal, mtError, mbOK);
                edCodebar->selectAll(); // kept to be seen, replaced by what is typed next
                return;
            }
            spnQty->setValue(q.value->toDouble());
        }
    }
    agregar(false, code, {}, false);
}

void TfrmDocEditor::cmdAddClick()
{
    // An association is added by id without promotions. The box must be visible as well as ticked,
    // since restoreLayout() may bring back a tick for a box that is not on screen.
    if (chAsociacion->isVisible() && chAsociacion->isChecked()) {
        int product = 0;
        const auto &f = qv::salesSeams().pickAssociation;
        if (f && f(this, ed::associationQuery(), product))
            agregar(true, QString::number(product), {}, true);
    } else {
        TfrmSelectProductEx2 dlg(this);
        dlg.Tag = 100;
        dlg.FQtySearch = spnQty->value();
        if (dlg.exec() == QDialog::Accepted && dlg.FPID > 0) {
            // A quantity chosen in the dialog replaces the one in the box; 0 means none was given,
            // and the box keeps its own. This has to happen before agregar(), which reads the box.
            if (dlg.Fqty > 0)
                spnQty->setValue(dlg.Fqty);
            agregar(true, QString::number(dlg.FPID), dlg.FstrNotas, false);
        }
    }
    edCodebar->setFocus();
    restartTimer();
}

void TfrmDocEditor::select_producto(int productId)
{
    // The quantity goes back to 1, so a number typed for one product is not used for the next. The
    // focus is set last because agregar() sends it to the code box after a successful add.
    agregar(true, QString::number(productId), {}, false);
    spnQty->setValue(1);
    edSearch->setFocus();
}

// Answers the plus and minus keys of the keypad for the focused line. It works on the stored line
// through stepQuantity() and refreshes only if that reports a change. The code box is emptied in
// any case.
void TfrmDocEditor::cambiar_cantidad(bool plus)
{
    if (m_lines->rowCount() > 0) {
        const int seq = focusedSeq();
        if (seq && ed::stepQuantity(seq, plus, kind(), pnConfigAgua->isVisible() && chNoDescontar->isChecked(),
                                    FMultiImpuesto)) {
            refreshLines(seq);
            calcular_totales();
        }
    }
    edCodebar->clear();
}

void TfrmDocEditor::change_existencias(bool edit)
{
    if (FBOnlyElectronicbill)
        return;
    if (m_lines->rowCount() == 0) {
        error(QStringLiteral("La nota no contiene conceptos."));
        return;
    }
    const auto line = ed::lineBySeq(focusedSeq());
    if (!line)
        return;
    const double inLot = line->lot ? dmDatalocal->qty_lote(line->idLote) : 0;
    // A product kept by lots needs a lot with stock before its quantity is touched; orders and
    // quotations are exempt. A lot id below 1, or a lot with 0 left, leads to the question.
    // Whatever the answer, the method ends there: the quantity dialog opens on the next request,
    // once a usable lot is assigned.
    if (line->lot && kind() != ed::Pedido && kind() != ed::Cotizacion && (line->idLote < 1 || inLot <= 0)) {
        if (yes(QStringLiteral("No se cuenta con un lote asociado o existente \r\n¿Desea asignar un lote?"))) {
            qv::sales::LotChoice lot;
            lot.productId = line->idProd;
            lot.qty = line->qty;
            lot.title = line->desc;
            const auto &pick = qv::sales::lineDialogs().pickLot;
            if (pick && pick(lot))
                qv::run(dmData->dbLocal(),
                        QStringLiteral("update parts set dt_caducidad = ?, NO_LOTE = ?, strdt_caducidad = ?, id_lote = ? "
                                       "where seq = ?"),
                        {lot.date, lot.lote, lot.date.toString(QStringLiteral("dd/MM/yyyy")), lot.idLote, line->seq});
        }
        return;
    }
    TfrmQty dlg(this);
    dlg.FBBalanza = line->weighed;
    dlg.FBEdit = edit;
    dlg.Tag = 1;
    dlg.FstrNotasEdit = line->notes;
    dlg.spnQty->setValue(line->qty);
    if (dlg.exec() == QDialog::Accepted) {
        // The notes are taken from the dialog only when it showed them. setQuantity() then decides
        // on the new quantity, with the same stock rule that is used for adding, and the grid is
        // read again only if it accepts.
        const QString notes = dlg.notesShown() ? dlg.edNotas->text() : QString();
        if (ed::setQuantity(line->seq, dlg.spnQty->value(), notes, kind(),
                            pnConfigAgua->isVisible() && chNoDescontar->isChecked(), FMultiImpuesto)) {
            refreshLines(line->seq);
            calcular_totales();
        }
    }
    edCodebar->setFocus();
}

void TfrmDocEditor::cmdDeleteClick()
{
    timerPendientes->stop();
    if (m_lines->rowCount() == 0) {
        error(QStringLiteral("El documento no contiene conceptos."));
        return;
    }
    // The questions come in a fixed order: authorisation, then the reason, then the lines to
    // delete. Leaving any of them ends the method before anything has been removed.
    if (dmdataPermisos->Cancelar_ptv_confirmacion()) {
        TfrmconfirmCancel confirm(this);
        confirm.Tag = 1;
        if (confirm.exec() != QDialog::Accepted)
            return;
    }
    QString reason;
    if (dmData->b_showmotivo_del_prodtmp()) {
        const auto &ask = qv::salesSeams().askDeletionReason;
        if (ask && !ask(this, reason))
            return;
    }
    std::vector<int> seqs = selectedSeqs();
    // Fewer than two selected rows means the focused line, and the question names it. With two or
    // more the question speaks of the selection, and their numbers are already in the list.
    if (seqs.size() < 2) {
        const int seq = focusedSeq();
        const auto line = ed::lineBySeq(seq);
        if (!line || !yes(QStringLiteral("¿Está seguro de eliminar el registro \n\r") + line->desc + QStringLiteral("?")))
            return;
        seqs = {seq};
    } else if (!yes(QStringLiteral("¿Está seguro de eliminar los registros seleccionados?"))) {
        return;
    }
    ed::deleteLines(seqs, reason, FIDEspera, FstrName);
    // No line has the number -1, so no focus is carried over from a deleted line. The first
    // remaining row is selected instead.
    refreshLines(-1);
    if (m_lines->rowCount() > 0)
        tvParts->selectRow(0);
    calcular_totales();
    edCodebar->setFocus();
    restartTimer();
}

void TfrmDocEditor::cmdUpClick()
{
    // moveLine() returns the number the line has after the move, or 0 if it did not move.
    // Refreshing with that number keeps the focus on the moved line, so repeated presses carry the
    // same line further; cmdDownClick() works alike.
    if (const int o = ed::moveLine(focusedSeq(), true)) {
        refreshLines(o);
        calcular_totales();
    }
}

void TfrmDocEditor::cmdDownClick()
{
    if (const int o = ed::moveLine(focusedSeq(), false)) {
        refreshLines(o);
        calcular_totales();
    }
}

void TfrmDocEditor::cmdConceptClick()
{
    if (m_lines->rowCount() == 0)
        return;
    const int seq = focusedSeq();
    qv::lineeditor::LineEditChoice choice;
    // applyConcept() runs only if the dialog was accepted, and the refresh only if the change was
    // applied. A cancelled edit leaves both the cart and the grid as they were.
    if (qv::lineeditor::editWorkingCopyLine(this, seq, choice) && ed::applyConcept(seq, choice.edit, FMultiImpuesto)) {
        refreshLines(seq);
        calcular_totales();
    }
    if (m_captureRow->isVisible())
        edCodebar->setFocus();
}

// Asks for a percentage and whether it applies to the whole document. Returns false on cancel and
// leaves both results untouched, so callers must test the return value before using them.
bool TfrmDocEditor::askPercent(double &value, bool &global)
{
    TfrmQty dlg(this);
    dlg.FBEdit = false;
    dlg.Tag = qv::quantity::NumberOnly;
    dlg.chDescuento->show();
    dlg.spnQty->setValue(0);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = dlg.spnQty->value();
    global = dlg.chDescuento->isChecked();
    return true;
}

void TfrmDocEditor::cmdAplicarDescClick()
{
    timerPendientes->stop();
    if (m_lines->rowCount() > 0) {
        double d = 0;
        bool global = false;
        const int seq = focusedSeq();
        if (askPercent(d, global)) {
            const auto line = ed::lineBySeq(seq);
            // An empty list is passed for a discount on the whole document, and also when no line
            // is in focus. Otherwise the line is named by its id and not by its seq, unlike the
            // calls that move or delete lines.
            ed::applyDiscount(global || !line ? std::vector<int>{} : std::vector<int>{line->id}, d, FMultiImpuesto);
            refreshLines(seq);
            calcular_totales();
            edCodebar->setFocus();
        }
    }
    restartTimer();
}

void TfrmDocEditor::cmdPercTarjetaClick()
{
    // The surcharge makes sense only for a card, so the form of payment is checked before the
    // percentage is asked for. It is then applied as a discount is, with an empty list for the
    // whole document.
    if (!ed::isCardForm(formaPago())) {
        error(QStringLiteral("No se ha seleccionado una forma de pago por tarjeta."));
        return;
    }
    if (m_lines->rowCount() == 0)
        return;
    double s = 0;
    bool global = false;
    const int seq = focusedSeq();
    if (!askPercent(s, global))
        return;
    const auto line = ed::lineBySeq(seq);
    ed::applyCardSurcharge(global || !line ? std::vector<int>{} : std::vector<int>{line->id}, s, FMultiImpuesto);
    refreshLines(seq);
    calcular_totales();
    edCodebar->setFocus();
    restartTimer();
}

// ---- Parked records ----------------------------------------------------------------

void TfrmDocEditor::select_pedidos(bool byDate, int operFrom, int operTo, const QDate &dateE)
{
    // Loading replaces the rows, so a selection made in the waiting list does not survive a
    // refresh. Callers copy the ids they need beforehand.
    m_parked->load(ed::selectPedidos(byDate, operFrom, operTo, dateE));
}

bool TfrmDocEditor::cargar_dataespera()
{
    // The reopening takes the lock before it loads; an order opened to be
    // delivered (Tag 45) takes it here.
    const bool locked = dmDatalocal->tomar_edicion(FIDEspera);
    // Read before the lines are copied: a change in between refuses the save rather than slip through.
    m_parkedRead = qv::parking::recordAsRead(dmData->dbQXV2(), FIDEspera);
    // The header comes back as a value, while the lines are read from the working copy by
    // refreshLines(). The record is loaded whether or not the lock was obtained: the result only
    // reports it, and the caller has to act on it.
    const ed::ParkedHeader h = ed::cargarDataespera(FIDEspera);
    edMemo->setPlainText(h.notas);
    FnTipoOper = h.tipoOper;
    FstrName = h.name;
    FIDMesa = h.idMesa;
    FIDUserMesa = h.idUser;
    refreshLines();
    selectCliente(h.idCliente);
    // The user, id and date of an online order are kept only when the record is marked as one. For
    // others the ids are 0 and the date is today, so nothing stays behind from an order opened
    // before.
    FIDUserOnline = h.bOnline == 1 ? h.idUser : 0;
    FIDIDOnline = h.bOnline == 1 ? h.idOnline : 0;
    FDateOnline = h.bOnline == 1 ? h.date : QDate::currentDate();
    return locked;
}

void TfrmDocEditor::cargar_documento(int nID)
{
    ed::cargarDocumento(nID, FMultiImpuesto);
    refreshLines();
}

void TfrmDocEditor::cmdLoadClick()
{
    // Picking notes would mix them with the parked record being edited, so it is refused while one
    // is open.
    if (FIDEspera > 0) {
        error(QStringLiteral("No puede cargar notas si esta editando una cuenta."));
        return;
    }
    const auto &pick = qv::salesSeams().pickNotesForInvoice;
    if (!pick)
        return;
    timerPendientes->stop();
    qv::NotesChoice choice;
    if (pick(this, FCID, choice)) {
        FBillPendientes = choice.pendientes ? 1 : 0;
        selectCliente(choice.clientId);
        FstrListnotas.clear();
        for (int id : choice.ids)
            FstrListnotas << QString::number(id);
        // The check that came with the choice is preferred, because it was read along with the
        // notes the user saw. Only when there is none are the notes read now.
        FNotasLeidas =
            choice.asLoaded.isEmpty() ? qv::checkout::notesAsLoaded(dmData->dbQXV2(), choice.ids) : choice.asLoaded;
        refreshLines();
        calcular_totales();
        // Comments already written are kept. An empty box receives the folios joined by commas,
        // such as "101,102".
        if (edMemo->toPlainText().isEmpty())
            edMemo->setPlainText(choice.folios.join(QLatin1Char(',')));
    }
    restartTimer();
}

void TfrmDocEditor::cmdEraseClick()
{
    // The visibility of the button stands for the user's right to delete, so a call from elsewhere
    // is stopped as well. The check below refuses to delete while a parked record is open in this
    // window.
    if (!cmdErase->isVisible() || m_parked->rowCount() == 0)
        return;
    if (FIDEspera >= 1) {
        error(QStringLiteral("No se puede eliminar registros si esta editando una registro."));
        return;
    }
    timerPendientes->stop();
    QString reason;
    if (dmData->b_showmotivo_del_prodtmp()) {
        const auto &ask = qv::salesSeams().askDeletionReason;
        if (ask) {
            QString text;
            if (!ask(this, text))
                return;
            reason = QStringLiteral(" MOTIVO : ") + text;
        }
    }
    std::vector<std::pair<int, QString>> records;
    const auto rows = tvTk->selectionModel()->selectedRows();
    // As with the lines, fewer than two selected rows means the focused record, and the question
    // gives its name. Ids and names are copied out before the deletion, because select_pedidos()
    // replaces the rows that the indexes point to.
    if (rows.size() < 2) {
        const QModelIndex i = tvTk->currentIndex();
        if (!i.isValid())
            return;
        const auto &r = m_parked->row(i.row());
        if (!yes(QStringLiteral("¿Desea eliminar el registro ") + r.name + QStringLiteral("?")))
            return;
        records.emplace_back(r.id, r.name);
    } else {
        if (!yes(QStringLiteral("¿Desea eliminar los registros seleccionados?")))
            return;
        for (const QModelIndex &i : rows)
            records.emplace_back(m_parked->row(i.row()).id, m_parked->row(i.row()).name);
    }
    ed::deleteParked(records, reason);
    select_pedidos();
    edCodebar->setFocus();
    restartTimer();
}

bool TfrmDocEditor::activate_timerShowTemporales() const
{
    // Position 1 is the waiting tab, the second one added in build(); a hidden tab keeps its
    // place, so the number holds. The refresh also needs an interval to have been set in
    // showEvent(), and no parked record open.
    return pcOptions->currentIndex() == 1 && m_refreshPendiente && FIDEspera < 1;
}

// Handlers stop the timer before they open a dialog and call this at the end. It starts a full
// interval again, or nothing if the waiting list is not in front.
void TfrmDocEditor::restartTimer()
{
    if (activate_timerShowTemporales() && timerPendientes->interval() > 0)
        timerPendientes->start();
}

// ---- Search and cards --------------------------------------------------------------

void TfrmDocEditor::spnBusquedaClick()
{
    const QString text = edSearch->text();
    if (text.trimmed().isEmpty())
        return;
    // On a hit the search text is emptied and the first row takes the focus, so that Enter adds
    // that product straight away. Without a hit the text stays in the box to be corrected.
    m_search->load(ed::searchProducts(text));
    if (m_search->rowCount() > 0) {
        edSearch->clear();
        tvSearchprod->setFocus();
        tvSearchprod->selectRow(0);
    } else {
        edSearch->setFocus();
    }
}

void TfrmDocEditor::searchFocusedChanged()
{
    const QModelIndex i = tvSearchprod->currentIndex();
    // A reload of the results can leave no current row, and there is then no product to describe.
    if (!i.isValid())
        return;
    const ed::SearchRow &r = m_search->row(i.row());
    // A product kept by lots shows the lots button in place of its price. For the others the price
    // is worked out for the focused row alone, not for the whole list.
    cmdLotes->setVisible(r.bLote == 1);
    lbPrecio->setVisible(r.bLote != 1);
    lbPrecio->setText(QStringLiteral("Precio ") + moneyText(ed::precioNetoProducto(r.id, r.idTax, r.precioVenta, FMultiImpuesto)));
}

// One card per line: its product's picture, description, quantity by unit price, and total.
void TfrmDocEditor::refreshCards()
{
    // Emptying the list and choosing a card would signal a change of current item, whose handler
    // moves the focus in the table. That must not happen while the cards are being copied from
    // that table.
    const QSignalBlocker block(tvPartsC);
    tvPartsC->clear();
    const QSize box = tvPartsC->iconSize();
    // Pictures are kept by product for the length of this call: a product on three lines is read
    // and scaled once. A product without a picture is remembered too, with an empty icon.
    QHash<int, QIcon> pictures;
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        const LineRow &l = m_lines->row(r);
        auto *it = new QListWidgetItem(l.desc + QLatin1Char('\n') + QString::number(l.qty, 'f', 3) + QStringLiteral(" x ") +
                                           moneyText(l.unit) + QLatin1Char('\n') + moneyText(l.total),
                                       tvPartsC);
        it->setData(Qt::UserRole, l.seq);
        if (!pictures.contains(l.idProd)) {
            const QByteArray picture = ed::productPicture(l.idProd);
            pictures.insert(l.idProd, picture.isEmpty() ? QIcon()
                                                        : QIcon(QPixmap::fromImage(ed::fitCardPicture(
                                                              QImage::fromData(picture), box, m_cards.fit))));
        }
        it->setIcon(pictures.value(l.idProd));
    }
    // Cards and table rows are in the same order, so the table's row number selects the matching
    // card. The signals are still blocked, and the focus does not travel back.
    const QModelIndex current = tvParts->currentIndex();
    if (current.isValid() && current.row() < tvPartsC->count())
        tvPartsC->setCurrentRow(current.row());
}

void TfrmDocEditor::fillCategoryCards()
{
    cardCategoria->clear();
    for (const auto &c : ed::cardCategories()) {
        auto *it = new QListWidgetItem(c.name, cardCategoria);
        it->setData(Qt::UserRole, c.id);
    }
}

void TfrmDocEditor::showCategory(int idCat, const QString &name)
{
    cardSpeedproductos->clear();
    // The pictures are fitted to the icon size, so applyCardSettings() must have run before. The
    // item carries the product id, which is what a click on the card passes to agregar().
    const QSize box = cardSpeedproductos->iconSize();
    for (const auto &p : ed::categoryProducts(idCat)) {
        auto *it = new QListWidgetItem(m_cards.showCode ? p.code + QLatin1Char('\n') + p.name : p.name,
                                       cardSpeedproductos);
        it->setData(Qt::UserRole, p.id);
        if (m_cards.showPicture && !p.picture.isEmpty())
            it->setIcon(QPixmap::fromImage(ed::fitCardPicture(QImage::fromData(p.picture), box, m_cards.fit)));
    }
    spnCategoria->show();
    lbNameCat->setText(name);
    // Which of the two lists is visible is also what the arrow buttons look at, so the switch has
    // to hide one and show the other.
    cardCategoria->hide();
    cardSpeedproductos->show();
}

// The card rows are as many text lines high as the settings say.
void TfrmDocEditor::applyCardSettings()
{
    // With a line spacing of 15, a picture of 4 lines, a description of 2 and a code of 1, the
    // picture is 60 pixels high and the text 45, so a card measures 60 + 45 + 12 = 117. Without
    // pictures that part is 0, and the icon size is held at 1 so that it does not become empty.
    const int line = cardSpeedproductos->fontMetrics().lineSpacing();
    const int width = 96;
    const int picture = m_cards.showPicture ? m_cards.pictureLines * line : 0;
    const int text = (m_cards.descLines + (m_cards.showCode ? m_cards.codeLines : 0)) * line;
    cardSpeedproductos->setIconSize(QSize(width - 8, std::max(picture, 1)));
    cardSpeedproductos->setGridSize(QSize(width, picture + text + 12));
    cardCategoria->setGridSize(QSize(width, m_cards.categoryLines * line + 12));
}

// Stored with the main window's layouts; a value that does not read back is ignored.
void TfrmDocEditor::saveLayout()
{
    if (!dmStyles)
        return;
    qv::FormStorage &s = dmStyles->JvAppXMLFileStorage1();
    // A closed panel is stored as 0, which restoreLayout() reads as closed; a missing value reads
    // as -1 and opens the panel. The width it had before closing is not lost, as done() writes it
    // to the till's own setting.
    s.writeInteger(QStringLiteral("frmMain\\pnOptionVenta.Width"), panelClosed() ? 0 : cxSplitter3->sizes().value(0));
    s.writeBoolean(QStringLiteral("frmMain\\chAsociacion.Checked"), chAsociacion->isChecked());
    for (QTableView *v : {tvParts, tvTk, tvSearchprod})
        s.writeString(QStringLiteral("frmMain\\views\\") + v->objectName() + QStringLiteral(".View"),
                      qv::ui::viewLayoutText(v));
    s.save();
}

void TfrmDocEditor::restoreLayout()
{
    qv::FormStorage *stored = dmStyles ? &dmStyles->JvAppXMLFileStorage1() : nullptr;
    if (stored)
        stored->load();
    // The panel opens at the layout's width, else at the till's, else at its own; a
    // layout that left it narrower than 10 pixels leaves it closed. A new till has
    // neither (its widthPanelPTV is 0), and so shows the panel.
    const int station = dmDatalocal->width_panelptv();
    if (station >= 10)
        m_panelWidth = station;
    // So a stored 260 opens the panel at 260 pixels, a stored 0 closes it, and no stored value
    // opens it at m_panelWidth, which by now holds the till's width if that is at least 10.
    const int width = stored ? stored->readInteger(QStringLiteral("frmMain\\pnOptionVenta.Width"), -1) : -1;
    if (width >= 10)
        openPanel(width);
    else if (width >= 0)
        closePanel();
    else
        openPanel(m_panelWidth);
    if (!stored)
        return;
    qv::FormStorage &s = *stored;
    chAsociacion->setChecked(s.readBoolean(QStringLiteral("frmMain\\chAsociacion.Checked")));
    for (QTableView *v : {tvParts, tvTk, tvSearchprod})
        qv::ui::restoreViewLayout(
            v, s.readString(QStringLiteral("frmMain\\views\\") + v->objectName() + QStringLiteral(".View")));
}

// Notices stand near the screen's lower right corner and do not stop the cashier.
void TfrmDocEditor::showAlert(const QString &text)
{
    lbAlerta->setText(text);
    lbAlerta->adjustSize();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // right() and bottom() of a QRect name the last pixel inside it, hence the + 1. On an area of
    // 1920 by 1040 that starts at 0, a notice 50 pixels high goes to x = 1920 - 210 = 1710 and y =
    // 1040 - 90 - 50 = 900.
    lbAlerta->move(area.right() + 1 - 210, area.bottom() + 1 - 90 - lbAlerta->height());
    lbAlerta->show();
    // The label is the timer's context object, so the call is dropped if the label is destroyed
    // before the 15 seconds are over.
    QTimer::singleShot(15000, lbAlerta, [label = lbAlerta] { label->hide(); });
}

// "Ocultar/Mostrar opciones": a closed panel opens at the till's stored width
// (or the width it had), an open one closes; the cashier goes on typing codes.
void TfrmDocEditor::cmdShowClick()
{
    if (panelClosed()) {
        const int station = dmDatalocal->width_panelptv();
        openPanel(station >= 10 ? station : m_panelWidth);
    } else {
        closePanel();
    }
    edCodebar->setFocus();
}

void TfrmDocEditor::openPanel(int width)
{
    // Shows the panel and divides the splitter. The layout is activated first, because the
    // splitter may not have its real width yet when the window is just opening. In a splitter of
    // 1000 pixels with a handle of 5, a width of 300 leaves 1000 - 300 - 5 = 695 for the lines.
    m_panelWidth = width;
    pnOptionVenta->show();
    if (layout())
        layout()->activate();
    const int total = std::max(cxSplitter3->width(), width + 1);
    cxSplitter3->setSizes({width, total - width - cxSplitter3->handleWidth()});
    showPanelImage();
}

void TfrmDocEditor::closePanel()
{
    // The width has to be read before hiding, since a hidden pane reports 0. A panel that is
    // already closed must not overwrite the width remembered from when it was open.
    if (!panelClosed())
        m_panelWidth = cxSplitter3->sizes().value(0);
    pnOptionVenta->hide();
    showPanelImage();
}

// Closed by the button (hidden) or dragged shut by the cashier.
bool TfrmDocEditor::panelClosed() const { return pnOptionVenta->isHidden() || cxSplitter3->sizes().value(0) < 10; }

// The arrow points where the panel goes.
void TfrmDocEditor::showPanelImage()
{
    cmdShow->setIcon(style()->standardIcon(panelClosed() ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
}

void TfrmDocEditor::placeKeyboard(bool top)
{
    // Centred across the window, 5 pixels from the top or the bottom edge. In a window of 1016 by
    // 720 the keyboard of 700 by 260 goes to x = 158 and, at the bottom, to y = 720 - 260 - 5 =
    // 455. It is raised because its siblings could otherwise cover it.
    pnKey->move((width() - pnKey->width()) / 2, top ? 5 : height() - pnKey->height() - 5);
    pnKey->show();
    pnKey->raise();
}

// ---- Keys ----------------------------------------------------------------------------

void TfrmDocEditor::keyPressEvent(QKeyEvent *e)
{
    // Esc is no key of the sales screen: it neither closes the window nor empties the
    // screen docked in the main window. The window closes with "Salir del sistema".
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Accepting the event stops it here. Passed on, QDialog would reject the window, and an
        // ignored key would travel up to the parent.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Handles the keys and clicks of the widgets that build() registered. Returning true swallows the
// event, so the widget does not see it; what is not handled goes on to QDialog at the end.
bool TfrmDocEditor::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn && (o == edCodebar || o == spnQty)) {
        // Arriving in the code box always starts a new code. Any call to edCodebar->setFocus()
        // from another control therefore empties it, so a text that must be kept has to be read
        // first. The background marks which of the two capture boxes has the focus.
        if (o == edCodebar)
            edCodebar->clear();
        static_cast<QWidget *>(o)->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 157);"));
    } else if (e->type() == QEvent::FocusOut && (o == edCodebar || o == spnQty)) {
        static_cast<QWidget *>(o)->setStyleSheet(QString());
    } else if (e->type() == QEvent::MouseButtonRelease && o == lbCliente) {
        if (const auto &f = qv::salesSeams().showClientCard)
            f(this, FCID);
    } else if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const bool keypad = k->modifiers() & Qt::KeypadModifier;
        if (o == edCodebar || o == tvParts) {
            // Only the keypad's plus and minus change the quantity. The same signs on the main
            // keys are left alone and can be typed as part of a code. Swallowing the event keeps
            // the sign out of the box.
            if (keypad && (k->key() == Qt::Key_Plus || k->key() == Qt::Key_Minus)) {
                cambiar_cantidad(k->key() == Qt::Key_Plus);
                return true;
            }
            if (o == edCodebar && enter) {
                addCode();
                return true;
            }
        } else if (o == spnQty && enter) {
            // Enter moves on to the code only when the number is accepted, and otherwise the focus
            // stays on the quantity. It is swallowed in both cases, since a dialog may answer
            // Enter by pressing a default button.
            if (qv::ui::numberAccepted(spnQty))
                edCodebar->setFocus();
            return true;
        } else if (o == edSearchtmp && enter) {
            cmdSearch->click();
            return true;
        } else if (o == edSearch && enter) {
            spnBusquedaClick();
            return true;
        } else if (o == tvSearchprod && enter) {
            cmdProcesarS->click();
            return true;
        } else if (o == edCondicionp) {
            const QString t = k->text();
            // Keys that carry no text, such as the arrows, pass, and so do Backspace and Delete.
            // Otherwise only unaccented letters, digits and the space get through: "a" and "7" are
            // typed, "ñ" and "-" are dropped.
            const bool control = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete || t.isEmpty();
            static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9 ]$"));
            if (!control && !allowed.match(t).hasMatch())
                return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
