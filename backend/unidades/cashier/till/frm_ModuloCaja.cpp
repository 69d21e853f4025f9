/*
 * Runs the cashier's sale screen over a local cart. Codes, searches and touched products add
 * lines; an operation writes to the cart first and then rereads the grid and totals from it.
 * FIDEspera names the waiting order the cart came from, and that order's edit lock is given up
 * when the sale is parked, cancelled or charged. Pickers and questions go through replaceable
 * function members filled by the constructor, and their callers cope with an unset one. Closing
 * with lines in the cart keeps the sale for the next showing.
 */
#include "cashier/till/frm_ModuloCaja.h"

#include "core/db/EngineError.h"
#include "cashier/accounts/AccountCharge.h"
#include "cashier/accounts/frm_AddServicios.h"
#include "cashier/accounts/frm_EditorsaveTmp.h"
#include "cashier/accounts/frm_cobrar.h"
#include "cashier/accounts/frm_motivocancelregtmp.h"
#include "cashier/checkout/ui/CashierCheckout.h"
#include "cashier/cashcut/frm_filtercut.h"
#include "cashier/display/frm_screnservice.h"
#include "cashier/frm_mesas.h"
#include "cashier/orders/ReadOrLog.h"
#include "cashier/waiting/frm_ListaEspera.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/frm_confirmcancel.h"
#include "core/ui/FormWidgets.h"
#include "sales/charge/frm_sale_widgets.h"
#include "sales/editor/DocEditor.h"
#include "sales/pickers/frm_sel_product_ex2.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/seams/SalesSeams.h"
#include "sales/selection/frm_selection_dialogs.h"
#include "sales/workingcopy/CartOwner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

using qv::Currency;
using qv::ui::button;
using qv::ui::named;
namespace ed = qv::editor;
namespace od = qv::orders;
namespace tl = qv::till;

namespace {

void info(const char *text)
{
    TSpanishDialog::MessageDlg(QString::fromUtf8(text), mtInformation, mbOK);
}
void error(const char *text)
{
    TSpanishDialog::MessageDlg(QString::fromUtf8(text), mtError, mbOK);
}
// Anything but mrYes counts as no, so callers can treat a false as "change nothing".
bool yes(const QString &text)
{
    return TSpanishDialog::MessageDlg(text, mtConfirmation, mbYes | mbNo) == mrYes;
}

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
const QString kFocused = QStringLiteral("background-color: rgb(255, 255, 157);");

// Padded to six digits because 0x0481BD would otherwise print as five, which is not a style sheet
// colour. The selector names Panel1, so the button inside the frame keeps its own look.
QString colour(unsigned rgb)
{
    return QStringLiteral("QFrame#Panel1 { background-color: #%1; }").arg(rgb, 6, 16, QLatin1Char('0'));
}

// A panel's row of controls, without margins.
QHBoxLayout *rowOf(QWidget *panel)
{
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// A key of the screen pressing `b`; with `onlyWhenUsable`, only while it shows and is enabled.
void bindKey(QDialog *dlg, const QKeySequence &key, QPushButton *b, bool onlyWhenUsable = false)
{
    auto *s = new QShortcut(key, dlg);
    s->setContext(Qt::WindowShortcut);
    // click() already does nothing on a disabled button, so what onlyWhenUsable adds is the test
    // for a hidden one. The button is the context object, which ends the connection when the
    // button is destroyed.
    QObject::connect(s, &QShortcut::activated, b, [dlg, b, onlyWhenUsable] {
        if (!onlyWhenUsable || (b->isVisibleTo(dlg) && b->isEnabled()))
            b->click();
    });
}

} // namespace

TfrmModuloCaja::TfrmModuloCaja(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmModuloCaja"));
    setWindowTitle(QStringLiteral("Módulo de caja "));
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    auto *left = new QVBoxLayout;
    root->addLayout(left, 1);

    auto *top = new QHBoxLayout;
    cxImage1 = named(new QLabel, "cxImage1");
    cxImage1->setFixedSize(120, 60);
    cxImage1->setScaledContents(false);
    top->addWidget(cxImage1);
    pnUser = named(new QLabel, "pnUser");
    QFont big = pnUser->font();
    big.setPointSize(14);
    big.setBold(true);
    pnUser->setFont(big);
    top->addWidget(pnUser, 1);
    Panel7 = named(new QWidget, "Panel7");
    QHBoxLayout *p7 = rowOf(Panel7);
    SpeedButton3 = button("SpeedButton3", QStringLiteral("MESAS"));
    SpeedButton3->setMinimumHeight(48);
    p7->addWidget(SpeedButton3);
    top->addWidget(Panel7);
    left->addLayout(top);

    panelMesa = named(new QWidget, "panelMesa");
    QHBoxLayout *pm = rowOf(panelMesa);
    cmdCliente = button("cmdCliente", QStringLiteral("Clientes"));
    cmdCliente->setMinimumHeight(40);
    lbCliente = named(new QLabel, "lbCliente");
    lbCliente->setFont(big);
    chCredito = named(new QCheckBox(QStringLiteral("Crédito ")), "chCredito");
    pm->addWidget(cmdCliente);
    pm->addWidget(lbCliente, 1);
    pm->addWidget(chCredito);
    left->addWidget(panelMesa);

    panelDatos = named(new QWidget, "panelDatos");
    QHBoxLayout *pd = rowOf(panelDatos);
    SpeedButton2 = button("SpeedButton2", QStringLiteral("Cantidad"));
    spnQty = named(new qv::ui::NumberSpinBox, "spnQty");
    spnQty->setDecimals(3);
    // The same bounds parseCapture reads "code*qty" with. If they differed, the box would silently
    // clamp a quantity that the parser had accepted.
    spnQty->setRange(tl::captureQuantityBounds().minimum.toDouble(), tl::captureQuantityBounds().maximum.toDouble());
    spnQty->setValue(1);
    spnQty->setFont(big);
    cmdEscaner = button("cmdEscaner", QStringLiteral("F11 Código"));
    // It switches the search of the code box while that box has the focus: a press must leave it there.
    cmdEscaner->setFocusPolicy(Qt::NoFocus);
    edCodebar = named(new QLineEdit, "edCodebar");
    edCodebar->setFont(big);
    cmdCategorias = button("cmdCategorias", QStringLiteral("F10 "));
    for (QPushButton *b : {SpeedButton2, cmdEscaner, cmdCategorias})
        b->setMinimumHeight(40);
    pd->addWidget(SpeedButton2);
    pd->addWidget(spnQty);
    pd->addWidget(cmdEscaner);
    pd->addWidget(edCodebar, 1);
    pd->addWidget(cmdCategorias);
    left->addWidget(panelDatos);

    // The order of these columns has to agree with Column, whose Descripcion is used below as the
    // index of the section that stretches. The model only shows the lines refreshTotals loads into
    // it; cells are not editable.
    partsModel = new Model(
        {{{QStringLiteral("Cantidad"), [](const od::CaptureLine &l) { return QString::number(l.qty, 'f', 3); }, kRight},
          {QStringLiteral("Descripción"), [](const od::CaptureLine &l) { return l.desc; }},
          {QStringLiteral("Unitario"), [](const od::CaptureLine &l) { return qv::formatMoney(l.precioReal); }, kRight},
          {QStringLiteral("Total"), [](const od::CaptureLine &l) { return qv::formatMoney(l.total); }, kRight}}},
        this);
    tvPartsAddS = named(new QTableView, "tvPartsAddS");
    tvPartsAddS->setModel(partsModel);
    tvPartsAddS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvPartsAddS->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvPartsAddS->setSelectionMode(QAbstractItemView::SingleSelection);
    tvPartsAddS->verticalHeader()->setDefaultSectionSize(65);
    tvPartsAddS->verticalHeader()->hide();
    tvPartsAddS->horizontalHeader()->setSectionResizeMode(int(Column::Descripcion), QHeaderView::Stretch);
    QFont gridFont = tvPartsAddS->font();
    gridFont.setPointSize(13);
    tvPartsAddS->setFont(gridFont);
    // A child of the viewport and in no layout, so it floats over the empty grid. Its geometry is
    // therefore set by hand, in resizeEvent and refreshTotals.
    lbEmpty = named(new QLabel(tvPartsAddS->viewport()), "lbEmpty");
    lbEmpty->setAlignment(Qt::AlignCenter);
    lbEmpty->setFont(big);
    left->addWidget(tvPartsAddS, 1);
    lbFooter = named(new QLabel, "lbFooter");
    lbFooter->setAlignment(kRight);
    left->addWidget(lbFooter);

    auto *bar = new QHBoxLayout;
    cmdCarr = button("cmdCarr", QStringLiteral("Cantidad\nCtrl+F1"));
    cmdinc = button("cmdinc", QStringLiteral("- 1\nCtrl+F2"));
    edQtyT = named(new QLineEdit, "edQtyT");
    edQtyT->setReadOnly(true);
    edQtyT->setMaximumWidth(70);
    edQtyT->setAlignment(Qt::AlignRight);
    cmdDec = button("cmdDec", QStringLiteral("+ 1\nCtrl+F3"));
    cmdDelete = button("cmdDelete", QStringLiteral("Eliminar\nCtrl+F5"));
    cmdEdit = button("cmdEdit", QStringLiteral("Precio\nCtrl+F4"));
    Panel1 = named(new QFrame, "Panel1");
    auto *p1 = new QHBoxLayout(Panel1);
    p1->setContentsMargins(3, 3, 3, 3);
    cmdPantalla = button("cmdPantalla", QStringLiteral("Pantalla\nCtrl+F7"));
    p1->addWidget(cmdPantalla);
    cmdLetra = button("cmdLetra", QStringLiteral("Letra\nCtrl+F6"));
    edTotal = named(new QLineEdit, "edTotal");
    edTotal->setReadOnly(true);
    edTotal->setAlignment(Qt::AlignRight);
    QFont totalFont = big;
    totalFont.setPointSize(20);
    edTotal->setFont(totalFont);
    edTotal->setMinimumWidth(150);
    // None of these buttons takes the focus, so after a click it is still in the code box or the
    // grid, wherever the cashier was working.
    for (QPushButton *b : {cmdCarr, cmdinc, cmdDec, cmdDelete, cmdEdit, cmdPantalla, cmdLetra}) {
        b->setMinimumHeight(44);
        b->setFocusPolicy(Qt::NoFocus);
    }
    bar->addWidget(cmdCarr);
    bar->addWidget(cmdinc);
    bar->addWidget(edQtyT);
    bar->addWidget(cmdDec);
    bar->addWidget(cmdDelete);
    bar->addWidget(cmdEdit);
    bar->addWidget(Panel1);
    bar->addWidget(cmdLetra);
    bar->addStretch();
    left->addLayout(bar);
    // The total on a row of its own, so the bar fits a 1024-pixel screen beside the column.
    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch();
    auto *totalCaption = new QLabel(QStringLiteral("Total "));
    totalCaption->setFont(big);
    totalRow->addWidget(totalCaption);
    totalRow->addWidget(edTotal);
    left->addLayout(totalRow);

    // The right column: eight button panels placed by rezise_button.
    Panel9 = named(new QWidget, "Panel9");
    root->addWidget(Panel9);
    // Listed from top to bottom. Each entry holds the address of a member, which the loop below
    // fills with the button it creates; until then these members must not be used.
    const std::pair<QPushButton **, std::pair<const char *, QString>> column[] = {
        {&cmdClose, {"cmdClose", QStringLiteral("CERRAR SISTEMA")}},
        {&cmdPrintlastFolio, {"cmdPrintlastFolio", QStringLiteral("ÚLTIMA NOTA F8")}},
        {&SpeedButton7, {"SpeedButton7", QStringLiteral("CORTE DE CAJA")}},
        {&SpeedButton9, {"SpeedButton9", QStringLiteral("LISTA DE NOTAS")}},
        {&SpeedButton6, {"SpeedButton6", QStringLiteral("PEDIDOS F4")}},
        {&SpeedButton1, {"SpeedButton1", QStringLiteral("PEDIDO F5")}},
        {&cmdOk, {"cmdOk", QStringLiteral("COBRAR F6")}},
        {&cmdCancel, {"cmdCancel", QStringLiteral("CANCELAR F7")}},
    };
    // The panels are created in table order and rezise_button places them in the order Panel9
    // lists its children, so a new entry also needs a ninth rectangle from rightColumnLayout.
    for (const auto &[field, caption] : column) {
        auto *panel = new QFrame(Panel9);
        panel->setFrameShape(QFrame::StyledPanel);
        auto *pl = new QVBoxLayout(panel);
        pl->setContentsMargins(0, 0, 0, 0);
        *field = button(caption.first, caption.second);
        (*field)->setFocusPolicy(Qt::NoFocus);
        (*field)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        pl->addWidget(*field);
    }

    // Created stopped. showEvent starts it when openWindowdefault says so, and opening the
    // second-screen window starts it too.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmModuloCaja::blink);

    // The default dialogs follow, all modal and built afresh for each call. qty and notes go both
    // ways: they fill the dialog and are written back only when it is accepted, so a false leaves
    // the caller's values as they were.
    askQuantity = [this](double &qty, bool weighed, QString &notes) {
        TfrmQty dlg(this);
        dlg.FBBalanza = weighed;
        dlg.FBEdit = true;
        dlg.Tag = 1;
        dlg.FstrNotasEdit = notes;
        dlg.spnQty->setValue(qty);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        qty = dlg.spnQty->value();
        // Notes the dialog did not show come back empty, not with the text that was passed in.
        notes = dlg.notesShown() ? dlg.edNotas->text() : QString();
        return true;
    };
    // The quantity dialog serves here for a font size, told apart by its Tag. The box returns a
    // double, so the size is cut to a whole number.
    askLettering = [this](int &size) {
        TfrmQty dlg(this);
        dlg.FBEdit = true;
        dlg.Tag = 10;
        dlg.spnQty->setValue(size);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        size = int(dlg.spnQty->value());
        return true;
    };
    // A cancel answers -100, and capture takes any id of 0 or less as nothing picked.
    pickProduct = [this](const QString &text, double &qty) {
        TfrmSelectProductEx2 dlg(this);
        dlg.Tag = 100;
        dlg.FStrDEsc = text;
        if (dlg.exec() != QDialog::Accepted)
            return -100;
        // A quantity of 0 in the picker means none was given there, and the one from the screen's
        // box stays.
        if (dlg.Fqty > 0)
            qty = dlg.Fqty;
        return dlg.FPID;
    };
    pickLot = [this](int product, double qty, const QString &desc, int &lot, QString &noLote, QDate &date) {
        Tfrmlistalotesptv dlg(this);
        dlg.FIDProducto = product;
        dlg.FQty = qty;
        dlg.lbName->setText(desc);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        lot = dlg.FIDLote;
        noLote = dlg.FstrLote;
        date = dlg.FDate;
        return true;
    };
    editPrice = [this](int seq) { return qv::accounts::editLinePriceDialog(this, seq, 150, false, FMultiImpuesto); };
    // Fills only what the dialog asks for. The client, the user and today's date are already in
    // the header, put there by parkClick.
    askPark = [this](tl::ParkInput &in, const QString &client) {
        TfrmEditorsaveTmp dlg(this);
        dlg.Tag = -100;
        dlg.spnPrint->setValue(in.copies);
        dlg.Fbrestau = Tag == 1000;
        dlg.FstrCliente = client;
        dlg.memComentario->clear();
        if (dlg.exec() != QDialog::Accepted)
            return false;
        od::OrderHeader &h = in.header;
        h.name = dlg.edDesc->text();
        h.tipoOper = dlg.FTipo;
        h.notes = dlg.memComentario->toPlainText();
        h.promised = dlg.date_->date();
        h.promisedTime = dlg.hora_->time();
        h.advance = dlg.FBCobrar;
        // An amount left in the box counts only while the advance is on. Without an advance the
        // header gets a zero amount and form -1, whatever the dialog's fields still hold.
        h.advanceAmount = h.advance ? qv::ui::amountOf(dlg.edMonto) : Currency();
        h.advanceForm = h.advance && dlg.lucbPmtMtd->currentIndex() >= 0 ? dlg.lucbPmtMtd->currentData().toInt() : -1;
        in.copies = dlg.spnPrint->value();
        return true;
    };
    pickOrder = [this] { return qv::waiting::pickForCashier(this); };
    openTables = [this] {
        Tfrmmesas mesas(this);
        mesas.lbUser->setText(dmData->FStrUser);
        return mesas.exec() == QDialog::Accepted;
    };

    connect(edCodebar, &QLineEdit::returnPressed, this, &TfrmModuloCaja::capture);
    connect(cmdEscaner, &QPushButton::clicked, this, &TfrmModuloCaja::cmdEscanerClick);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { spnQty->setFocus(); });
    connect(cmdCategorias, &QPushButton::clicked, this, [this] {
        TfrmAddServiciosTouch touch(this);
        touch.FMultiImpuesto = FMultiImpuesto;
        if (touch.exec() == QDialog::Accepted)
            spnQty->setValue(1);
        // The picker adds lines as they are touched, however it is closed.
        UpdateAmounts();
        refreshTotals();
        focusCode();
    });
    connect(cmdCliente, &QPushButton::clicked, this, [this] {
        const auto &pick = qv::salesSeams().pickClient;
        int id = 0;
        // With no picker installed, or when it is cancelled, the client stays as it was. The text
        // in the code box is kept in either case.
        if (pick && pick(this, id))
            selectCliente(id);
        focusCode(false);
    });
    connect(chCredito, &QCheckBox::toggled, this, [this] { focusCode(false); });
    connect(SpeedButton3, &QPushButton::clicked, this, &TfrmModuloCaja::tablesClick);
    connect(cmdCarr, &QPushButton::clicked, this, [this] { change_existencias(true); });
    // Go by the captions: cmdinc takes one off and cmdDec adds one. The keypad handling in
    // eventFilter relies on the same pairing.
    connect(cmdinc, &QPushButton::clicked, this, [this] { fincre_decrekey(false); });
    connect(cmdDec, &QPushButton::clicked, this, [this] { fincre_decrekey(true); });
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmModuloCaja::delete_registro);
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmModuloCaja::editar_registro);
    connect(cmdPantalla, &QPushButton::clicked, this, &TfrmModuloCaja::cmdPantallaClick);
    connect(cmdLetra, &QPushButton::clicked, this, &TfrmModuloCaja::cmdLetraClick);
    connect(cmdClose, &QPushButton::clicked, this, &TfrmModuloCaja::cmdCloseClick);
    connect(cmdPrintlastFolio, &QPushButton::clicked, this, [this] {
        dmDatalocal->print_lastFolio_nota();
        focusCode(false);
    });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] {
        PrintCashCut(this);
        focusCode(false);
    });
    connect(SpeedButton9, &QPushButton::clicked, this, [this] {
        qv::ConvertChoice choice;
        if (const auto &list = qv::salesSeams().pickDocumentToConvert)
            list(this, 1, choice);
        refreshTotals();
        focusCode(false);
    });
    connect(SpeedButton6, &QPushButton::clicked, this, &TfrmModuloCaja::ordersClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmModuloCaja::parkClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmModuloCaja::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmModuloCaja::cmdCancelClick);
    // Both UpdateAmounts and refreshTotals write the total into edTotal, so following its text
    // keeps the second screen current without either of them knowing about it. Setting an
    // unchanged text emits nothing.
    connect(edTotal, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (FBOpenSEgundM && m_display)
            m_display->edTotal->setText(text);
    });

    bindKey(this, Qt::Key_F4, SpeedButton6);
    bindKey(this, Qt::Key_F5, SpeedButton1);
    bindKey(this, Qt::Key_F6, cmdOk);
    bindKey(this, Qt::Key_F7, cmdCancel);
    bindKey(this, Qt::Key_F8, cmdPrintlastFolio);
    bindKey(this, Qt::Key_F9, cmdClose);
    bindKey(this, Qt::Key_F10, cmdCategorias);
    bindKey(this, Qt::Key_F11, cmdEscaner);
    bindKey(this, QKeySequence(Qt::CTRL | Qt::Key_F1), cmdCarr);
    bindKey(this, QKeySequence(Qt::CTRL | Qt::Key_F2), cmdinc);
    bindKey(this, QKeySequence(Qt::CTRL | Qt::Key_F3), cmdDec);
    // Price and delete are the two keys that also require their button to be visible; the others
    // click even a hidden button as long as it is enabled.
    bindKey(this, QKeySequence(Qt::CTRL | Qt::Key_F4), cmdEdit, true);
    bindKey(this, QKeySequence(Qt::CTRL | Qt::Key_F5), cmdDelete, true);
    bindKey(this, QKeySequence(Qt::CTRL | Qt::Key_F6), cmdLetra);
    bindKey(this, QKeySequence(Qt::CTRL | Qt::Key_F7), cmdPantalla);

    // The filter colours the two entry boxes while they have the focus and takes the keypad's plus
    // and minus from the grid.
    for (QWidget *w : {static_cast<QWidget *>(edCodebar), static_cast<QWidget *>(spnQty),
                       static_cast<QWidget *>(tvPartsAddS)})
        w->installEventFilter(this);
    resize(1000, 720);
}

TfrmModuloCaja::~TfrmModuloCaja()
{
    // The window was created without a parent, so Qt does not delete it together with this screen.
    // It also holds a pointer to edCodebar and a callback into this object, and must not outlive
    // them.
    delete m_display;
}

// ---- Show ------------------------------------------------------------------------------------

void TfrmModuloCaja::showEvent(QShowEvent *event)
{
    // Qt sends a show event each time the window reappears. m_shown limits the setup to the first
    // one; a second run would reset the ids of a sale in progress.
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Panel7->setVisible(dmData->activate_mesas());
    dmData->FBDescCNEG = dmData->b_permitirdescuento_NEG();
    // The sale this screen left at its last close is taken up again; a cart left by another screen is discarded.
    const std::optional<tl::KeptSale> kept = tl::takeKeptSale();
    if (!kept)
        dmData->ClearTempParts();
    pnUser->setText(QStringLiteral("USUARIO : ") + dmData->FStrUser);
    m_fontSize = dmDatalocal->Size_font_cajero();
    // Cleared first and then filled from the kept sale, so a fresh start never inherits an order
    // or a table. The kept order needs no new lock here, because leaveScreen did not release it.
    FIDCliente = FIDEspera = FIDMesa = FIDUserMesa = 0;
    if (kept) {
        FIDEspera = kept->order;
        FIDMesa = kept->mesa;
        FIDUserMesa = kept->userMesa;
        chCredito->setChecked(kept->credit);
    }
    // Read before UpdateAmounts, which passes it to the calculation of the totals.
    FMultiImpuesto = dmData->multi_impuesto_activado();
    if (dmData->openWindowdefault())
        Timer1->start();
    else
        Timer1->stop();
    UpdateAmounts();
    refreshTotals();
    spnQty->setValue(1);
    refresh_sizeFont(m_fontSize);
    // A kept sale brings back its client; otherwise 0 is passed and captureClient decides which
    // client that stands for.
    selectCliente(kept ? kept->client : 0);
    const QImage logo = dmdataPermisos ? dmdataPermisos->cargarlogotipo() : QImage();
    // Without a logo the label stays empty. Scaling keeps the proportions, so the picture may fill
    // only one side of the 120 by 60 box.
    if (!logo.isNull())
        cxImage1->setPixmap(QPixmap::fromImage(logo).scaled(cxImage1->size(), Qt::KeepAspectRatio));
    rezise_button();
    focusCode();
    qv::sales::takeUpCart(dmData->FIdUser);
}

void TfrmModuloCaja::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The column follows the window, so the screen fits whatever monitor it is on.
    if (m_shown)
        rezise_button();
    lbEmpty->setGeometry(tvPartsAddS->viewport()->rect());
}

void TfrmModuloCaja::rezise_button()
{
    // Must be the same quarter rightColumnLayout uses for the panels: a window 1000 wide gives a
    // column of 250 in both places.
    const int width = this->width() / 4;
    Panel9->setFixedWidth(width);
    // The new width only takes effect with the next layout pass. Forcing that pass now makes
    // Panel9->height() below the current height and not the one from before the resize.
    if (layout())
        layout()->activate();
    const tl::ColumnLayout c = tl::rightColumnLayout(this->width(), Panel9->height());
    // Only direct children are taken. A recursive search could also return frames nested inside
    // the panels and shift the pairing with the rectangles.
    const QList<QFrame *> panels = Panel9->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly);
    for (int k = 0; k < panels.size() && k < int(c.panels.size()); ++k)
        panels[k]->setGeometry(c.panels[size_t(k)]);
}

void TfrmModuloCaja::refresh_sizeFont(int size)
{
    // A stored size of 0 or less means no usable setting: the buttons keep the font they have,
    // since Qt does not accept such a point size.
    if (size <= 0)
        return;
    for (QPushButton *b : {cmdClose, cmdPrintlastFolio, SpeedButton7, SpeedButton9, SpeedButton6, SpeedButton1, cmdOk,
                           cmdCancel}) {
        QFont f = b->font();
        f.setPointSize(size);
        b->setFont(f);
    }
}

void TfrmModuloCaja::focusCode(bool clear)
{
    // Callers that pass false return the cashier to a code that is half typed, for example after
    // choosing a client.
    if (clear)
        edCodebar->clear();
    edCodebar->setFocus();
}

// ---- Client and totals ---------------------------------------------------------------------

void TfrmModuloCaja::selectCliente(int n)
{
    // The id kept is the one captureClient answers, not n itself, so the screen and the later
    // charge use the same client that the label names.
    const qv::accounts::ChargeClient c = od::captureClient(n);
    FIDCliente = c.id;
    lbCliente->setText(c.name);
}

void TfrmModuloCaja::UpdateAmounts()
{
    // These are the figures cmdOkClick hands to the charge. FTTotal keeps the plain sum of
    // subtotal and tax; rounding is applied only to the text shown.
    const ed::Totals t = od::readOrLog([this] { return ed::calcularTotales(ed::Nota, {}, FMultiImpuesto); });
    FTSub = t.sub;
    FTTax = t.tax;
    FTTotal = FTSub + FTTax;
    edTotal->setText(qv::formatMoney(dmData->roundMoney(FTTotal)));
}

void TfrmModuloCaja::refreshTotals(int keepSeq)
{
    // Rereads the grid, the footer, the count and the shown total from the cart, but leaves FTSub,
    // FTTax and FTTotal alone. Code that needs those after a change has to call UpdateAmounts as
    // well.
    const std::vector<od::CaptureLine> lines = od::readOrLog([] { return od::captureLines(dmData->dbLocal()); });
    partsModel->load(lines);
    Currency sum;
    for (size_t r = 0; r < lines.size(); ++r) {
        sum = sum + lines[r].total;
        // The row is found by its seq because positions can change between two loads. A keepSeq
        // that is no longer in the cart selects nothing here, and the fallback below applies.
        if (lines[r].seq == keepSeq)
            tvPartsAddS->selectRow(int(r));
    }
    // Keeps a row current whenever there are lines, so the quantity, price and delete buttons have
    // one to work on.
    if (!lines.empty() && !tvPartsAddS->currentIndex().isValid())
        tvPartsAddS->selectRow(0);
    lbFooter->setText(QString::number(lines.size()) + QStringLiteral("    ") + qv::formatMoney(sum));
    edTotal->setText(qv::formatMoney(Currency::fromDouble(dmDatalocal->UpdateAmounts())));
    edQtyT->setText(QString::number(dmDatalocal->count_regpartes()));
    // The text about the last folio is read only for an empty cart; with lines present the label
    // is cleared and hidden.
    lbEmpty->setText(lines.empty() ? od::readOrLog([] { return dmDatalocal->last_datosfolio(); }) : QString());
    lbEmpty->setGeometry(tvPartsAddS->viewport()->rect());
    lbEmpty->setVisible(lines.empty());
}

int TfrmModuloCaja::focusedSeq() const
{
    // An empty cart answers 0. With lines but no current row the first line is meant, so a button
    // press still has a target.
    if (partsModel->rowCount() == 0)
        return 0;
    const QModelIndex i = tvPartsAddS->currentIndex();
    return partsModel->row(i.isValid() ? i.row() : 0).seq;
}

// ---- Capture -----------------------------------------------------------------------------------

void TfrmModuloCaja::cmdEscanerClick()
{
    // The first press from elsewhere only brings the focus to the code box; the mode changes when
    // the box already has it.
    if (edCodebar->hasFocus()) {
        m_searchMode = m_searchMode == 0 ? 1 : 0;
        cmdEscaner->setText(m_searchMode == 0 ? QStringLiteral("F11 Código") : QStringLiteral("F11 Nombre"));
    }
    edCodebar->setFocus();
}

// Enter in the code box ends in one of three ways: a waiting order is loaded, a product is added
// with the quantity in spnQty, or a message is shown and the cart stays as it is. Search by name
// uses the picker, while code mode parses the text first. Both leave a product id in id, and 0 or
// less means not found.
void TfrmModuloCaja::capture()
{
    const QString text = edCodebar->text();
    int id = 0;
    if (m_searchMode == 1) {
        // The picker opens only when the count for the text is at least one. Otherwise id stays 0
        // and the code below reports the product as not found.
        if (dmDatalocal->numero_registrosrepetidos(text) >= 1) {
            double qty = spnQty->value();
            id = pickProduct ? pickProduct(text, qty) : 0;
            spnQty->setValue(qty);
            // A cancelled picker is not a failed search: no message appears, and the text stays in
            // the box to be changed.
            if (id <= 0)
                return;
        }
    } else {
        if (text.trimmed().isEmpty()) {
            info(tl::SinCodigo);
            return;
        }
        const tl::Capture c = tl::parseCapture(text, dmData->validate_use_qty_in_codebar(), [](const QString &code) {
            return dmDatalocal->espera_por_codigo(code);
        });
        if (c.order > 0) {
            // A ticket replaces the cart, but only once the order's lock is held. The result is
            // not needed here: when the load is refused, the refresh simply shows the old cart
            // again.
            cargar_informacion_pedido(c.order, true);
            refreshTotals();
            spnQty->setValue(1);
            focusCode();
            return;
        }
        // Stops before the lookup. Going on would add the product with whatever quantity the box
        // happened to hold.
        if (!c.qtyRefusal.isEmpty()) {
            TSpanishDialog::MessageDlg(c.qtyRefusal, mtError, mbOK);
            focusCode();
            return;
        }
        // Passed through the box because the insert below reads its quantity there for both modes.
        // With the box at 1, "750*2.5" sets it to 2.5 and adds that much of 750.
        if (c.qty)
            spnQty->setValue(*c.qty);
        id = od::readOrLog([&c] {
            // The local catalogue is asked first. The second lookup runs only when that gave no id
            // and the setting allows it, so a known code never reaches it.
            const int own = dmData->function_id_producto(c.code, 0);
            return own <= 0 && dmData->validate_use_precargado() ? dmdataPermisos->validate_downloadnubeprecarg(c.code)
                                                                 : own;
        });
    }
    if (id <= 0) {
        info(tl::NoEncontrado);
        edCodebar->clear();
        return;
    }
    dmDatalocal->Insertlocal(1, QString::number(id), Currency(), spnQty->value(), FMultiImpuesto, true);
    // FSeqParts is read after the insert and names the line to select, which is then the one the
    // quantity and price buttons act on.
    refreshTotals(dmData->FSeqParts);
    spnQty->setValue(1);
    focusCode();
}

// ---- Line operations ---------------------------------------------------------------------------

void TfrmModuloCaja::fincre_decrekey(bool plus)
{
    if (partsModel->rowCount() > 0) {
        const int seq = focusedSeq();
        // The seq is taken before the change and handed to refreshTotals afterwards, so repeated
        // presses keep working on the same line. When the step is not made, the grid is not
        // reloaded.
        const bool changed = od::readOrLog([&] { return ed::stepQuantity(seq, plus, ed::Nota, false, FMultiImpuesto); });
        if (changed) {
            UpdateAmounts();
            refreshTotals(seq);
        }
    }
    edCodebar->clear();
}

void TfrmModuloCaja::change_existencias(bool edit)
{
    const int seq = focusedSeq();
    const auto line = od::readOrLog([seq] { return ed::lineBySeq(seq); });
    // A line that works with lots and has none, or whose lot has nothing left, must get a lot
    // before its quantity can be edited. The method ends here whether or not one is chosen, so a
    // new quantity takes a second press.
    if (line && line->lot && (line->idLote < 1 || dmDatalocal->qty_lote(line->idLote) <= 0)) {
        if (yes(QString::fromUtf8(od::PreguntaLote))) {
            int lot = 0;
            QString noLote;
            QDate date;
            // Only a confirmed choice reaches setLineLot; after a cancel the line keeps the lot
            // data it had.
            if (pickLot && pickLot(line->idProd, line->qty, line->desc, lot, noLote, date))
                od::setLineLot(seq, lot, noLote, date);
            refreshTotals(seq);
        }
        return;
    }
    // Also the way out for an empty cart: focusedSeq then gave 0, and no line was found under it.
    if (!line) {
        error(tl::SinConceptosNota);
        return;
    }
    // Copies go to the dialog, so a cancel or a refused quantity leaves both the cart line and the
    // grid untouched.
    double qty = line->qty;
    QString notes = line->notes;
    if (askQuantity && askQuantity(qty, line->weighed, notes)) {
        // ed::setQuantity shows "El producto no tiene existencias suficientes." when refused.
        const bool ok = od::readOrLog([&] { return ed::setQuantity(seq, qty, notes, ed::Nota, false, FMultiImpuesto); });
        if (ok) {
            UpdateAmounts();
            refreshTotals(seq);
        }
    }
    Q_UNUSED(edit);
    edCodebar->setFocus();
}

void TfrmModuloCaja::editar_registro()
{
    if (partsModel->rowCount() == 0)
        return;
    const int seq = focusedSeq();
    // The totals are recalculated only when the price was changed, but the grid is reread either
    // way and the selection stays on the line.
    if (editPrice && editPrice(seq))
        UpdateAmounts();
    refreshTotals(seq);
    edCodebar->setFocus();
}

void TfrmModuloCaja::delete_registro()
{
    if (partsModel->rowCount() == 0) {
        error(tl::SinConceptosDoc);
        return;
    }
    const int seq = focusedSeq();
    // Read again from the cart for the description in the question. A line that is no longer there
    // ends the method without one.
    const auto line = od::readOrLog([seq] { return ed::lineBySeq(seq); });
    if (!line)
        return;
    // When the setting is on, the reason dialog comes before the confirmation, and a cancel in
    // either keeps the line.
    if (dmData->b_showmotivo_del_prodtmp()) {
        Tfrmmotivocancelregtmp reason(this);
        if (reason.exec() != QDialog::Accepted)
            return;
    }
    if (!yes(QStringLiteral("¿Está seguro de eliminar el registro \n\r") + line->desc + QStringLiteral("?")))
        return;
    if (qv::accounts::removeWorkingLine(seq).removed)
        UpdateAmounts();
    // No seq is passed, because the selected one may just have been removed; refreshTotals falls
    // back to the first row if none is current.
    refreshTotals();
    edCodebar->setFocus();
}

// ---- Cancel, close, lettering, display ---------------------------------------------------------

void TfrmModuloCaja::cmdCancelClick()
{
    // With this setting on, the confirmation dialog has to be accepted before the ordinary
    // question is even asked.
    if (dmdataPermisos->Cancelar_ptv_confirmacion()) {
        TfrmconfirmCancel confirm(this);
        confirm.Tag = 1;
        if (confirm.exec() != QDialog::Accepted) {
            focusCode();
            return;
        }
    }
    if (yes(QString::fromUtf8(tl::PreguntaCancelar))) {
        // Needs the order id and the client's name as they are now, so it runs before both are
        // reset below. ordersClick later looks at FIDEspera to see whether an order's cart was
        // really given up.
        tl::cancelSale(FIDEspera, lbCliente->text());
        // The order's table and waiter go with it, so the next sale does not carry them.
        FIDEspera = FIDMesa = FIDUserMesa = 0;
        selectCliente(0);
        UpdateAmounts();
        refreshTotals();
    }
    focusCode();
}

void TfrmModuloCaja::cmdCloseClick()
{
    close();
}

void TfrmModuloCaja::leaveScreen()
{
    // A dialog that was never shown has taken up no sale, so it must neither keep nor release one.
    if (!m_shown)
        return;
    if (dmDatalocal->count_regpartes() > 0) {
        // The order in FIDEspera stays locked on purpose: its lines are still in the cart and the
        // sale can continue at the next showing. The fingerprint is stored with it, to identify
        // the cart these ids belong to.
        tl::keepSale({FIDCliente, FIDEspera, FIDMesa, FIDUserMesa, chCredito->isChecked(), tl::cartFingerprint()});
        return;
    }
    // With no lines left there is nothing to come back to, so the order goes back to the other
    // terminals.
    tl::releaseOrder(FIDEspera);
    FIDEspera = 0;
}

void TfrmModuloCaja::done(int r)
{
    // Closing the window, Escape and cmdClose all arrive at done(), because QDialog turns a close
    // into a reject. Leaving is handled here once for every route, while the cart and the ids are
    // still intact.
    leaveScreen();
    QDialog::done(r);
}

void TfrmModuloCaja::closeEvent(QCloseEvent *event)
{
    if (m_display)
        m_display->deleteLater();
    QDialog::closeEvent(event);
}

void TfrmModuloCaja::cmdLetraClick()
{
    int size = m_fontSize;
    // The size is stored before it is applied. If the save fails, the buttons and m_fontSize keep
    // the old value and still agree with the configuration.
    if (askLettering && askLettering(size) && tl::saveLetteringSize(size)) {
        m_fontSize = size;
        refresh_sizeFont(size);
    }
    edCodebar->setFocus();
}

void TfrmModuloCaja::cmdPantallaClick()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2) {
        info(tl::UnMonitor);
    } else if (FBOpenSEgundM && m_display) {
        // The window deletes itself when it closes, because of WA_DeleteOnClose below; the next
        // press then builds a new one.
        m_display->close();
    } else {
        auto *d = new Tfrmscrenservice(nullptr);
        d->setAttribute(Qt::WA_DeleteOnClose);
        // The connection on edTotal sends only later changes, so the total already on the screen
        // has to be copied once.
        d->edTotal->setText(edTotal->text());
        QScreen *other = nullptr;
        for (QScreen *s : screens)
            if (s != QGuiApplication::primaryScreen()) {
                other = s;
                break;
            }
        // The first monitor that is not the primary one is used. Its available area leaves out
        // taskbars and similar reserved space.
        const QRect area = (other ? other : screens.first())->availableGeometry();
        d->FLeft = area.left();
        d->FTop = area.top();
        // QRect::right() is the last pixel inside, one less than left plus width. For a monitor
        // starting at 1920 and 1920 wide it gives 3839, and adding 1 makes the edge 3840; the
        // bottom works the same way.
        d->FRigth = area.right() + 1;
        d->FBottom = area.bottom() + 1;
        d->FBCoordenadas = false;
        d->codeBox = edCodebar;
        // FBOpenSEgundM follows what the window itself reports, not the button. The blinking, the
        // copying of the total and the next press of this button all read it.
        d->openChanged = [this](bool open) { FBOpenSEgundM = open; };
        m_display = d;
        d->show();
        // Started here as well, since showEvent may have left it stopped; from now on blink can
        // act as soon as the window is closed.
        Timer1->start();
    }
    edCodebar->setFocus();
}

void TfrmModuloCaja::blink()
{
    // With the window closed the frame changes colour each second. Once it is open the next tick
    // brings back the steady colour, and the timer keeps running.
    m_blink = tl::nextBlink(m_blink, FBOpenSEgundM);
    Panel1->setStyleSheet(colour(m_blink));
}

void TfrmModuloCaja::tablesClick()
{
    // The account windows share the working copy with this screen.
    if (partsModel->rowCount() > 0) {
        info(tl::ConMesas);
        focusCode(false);
        return;
    }
    // The result is not used: whichever way the tables are left, the user's name and the cart are
    // read again.
    if (openTables)
        openTables();
    // The plan's "Cambiar de usuario" may have left another cashier at this till.
    pnUser->setText(QStringLiteral("USUARIO : ") + dmData->FStrUser);
    refreshTotals();
    focusCode(false);
}

// ---- Waiting orders ------------------------------------------------------------------------------

bool TfrmModuloCaja::cargar_informacion_pedido(int id, bool fromTicket)
{
    // The lock comes before any change to the cart, so a refusal leaves the current sale and its
    // own order as they were. A missing order gets a message; a user who answered no gets none.
    const tl::OrderLock lock = tl::takeOrderLock(id, [] { return yes(QString::fromUtf8(tl::OtraTerminal)); });
    if (lock == tl::OrderLock::Missing)
        error(qv::accounts::NoExisteCuenta);
    if (lock != tl::OrderLock::Taken)
        return false;
    if (fromTicket) {
        // A scanned ticket replaces the cart, so the order it held until now is let go. Scanning
        // the ticket of the order already loaded must skip that release, or the lock just taken
        // would be lost again.
        dmData->ClearTempParts();
        if (FIDEspera != id)
            tl::releaseOrder(FIDEspera);
    }
    // Set before the lines are copied, so from the first line on the cart is tied to the order
    // whose lock it holds.
    FIDEspera = id;
    const tl::LoadedOrder o = tl::loadOrder(id);
    FIDMesa = o.mesa;
    FIDUserMesa = o.user;
    selectCliente(o.client);
    return true;
}

void TfrmModuloCaja::ordersClick()
{
    if (partsModel->rowCount() > 0) {
        if (!yes(QString::fromUtf8(tl::PreguntaPedidos)))
            return;
        // Uses the ordinary cancel, with its questions and its audit row, so a sale dropped to
        // open an order leaves the same trace as any other cancelled one.
        cmdCancelClick();
        // Lines of an order still in the cart would be charged without that order being removed.
        if (FIDEspera > 0)
            return;
    }
    const int id = pickOrder ? pickOrder() : 0;
    // An id of 0 means the list was closed without a choice. Totals are reread only when the order
    // was really loaded.
    if (id > 0 && cargar_informacion_pedido(id, false)) {
        UpdateAmounts();
        refreshTotals();
    }
    focusCode(false);
}

void TfrmModuloCaja::parkClick()
{
    if (partsModel->rowCount() == 0) {
        error(tl::SinProductosPedido);
        focusCode();
        return;
    }
    tl::ParkInput in;
    // Only a proposal: the dialog starts with this number and writes back the one the cashier
    // accepts.
    in.copies = tl::parkTicketCopies();
    in.header.client = FIDCliente;
    in.header.user = dmData->FIdUser;
    in.header.today = QDate::currentDate();
    if (askPark && askPark(in, lbCliente->text())) {
        const od::SavedOrder p = tl::parkCart(in, FIDEspera);
        if (p.id > 0) {
            // parkCart has already released the order the cart came from, so only the ids remain
            // to be cleared. On failure they stay, because the cart still belongs to that order
            // and its lock is still held.
            FIDEspera = FIDMesa = FIDUserMesa = 0;
        } else {
            error(od::NoGuardado);
        }
    }
    selectCliente(0);
    spnQty->setValue(1);
    UpdateAmounts();
    refreshTotals();
    focusCode();
}

void TfrmModuloCaja::setButtonsEnabled(bool on)
{
    cmdOk->setEnabled(on);
    // Disabling the column disables the buttons inside it, so F4 to F9 do nothing either: their
    // shortcuts go through click().
    Panel9->setEnabled(on);
    cmdCancel->setEnabled(on);
}

void TfrmModuloCaja::cmdOkClick()
{
    // Starts as false, so a server date that could not be read refuses the charge just like a date
    // that differs.
    bool sameDate = false;
    try {
        sameDate = dmdataPermisos->fecha_server_igual_caja();
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmModuloCaja::cmdOkClick")), mtError, mbOK);
    }
    if (!sameDate || !qv::cashier::validateSaveDocs(this)) {
        focusCode();
        return;
    }
    // Keeps a second F6, a cancel or a close button press from acting on the cart while the charge
    // and its dialogs run. There is no early return before the buttons are enabled again.
    setButtonsEnabled(false);
    // The charge takes its amounts from FTSub, FTTax and FTTotal. Adding a product refreshes only
    // the shown total, so they are calculated again from the cart here.
    UpdateAmounts();
    QString detail;
    // The order's lines are read now because the order is removed with the charge, and
    // recordCharge needs them afterwards for the audit row.
    if (FIDEspera > 0)
        dmDatalocal->load_detalletemporal(FIDEspera, detail);
    qv::cashier::CashierSale sale;
    sale.idCliente = FIDCliente;
    sale.idEspera = FIDEspera;
    sale.idMesa = FIDMesa;
    sale.idUserMesa = FIDUserMesa;
    sale.sub = FTSub;
    sale.tax = FTTax;
    sale.total = FTTotal;
    // sale works both ways: it takes in the ids and amounts and brings back the compared total,
    // the money received and the change. An id of 0 or less means nothing was charged, and the
    // cart, the order and the client stay for another try.
    const int id = qv::cashier::saveDocumento(this, sale, chCredito->isChecked(), 0);
    FTotalComparativo = sale.totalComparativo;
    Frecibido = sale.recibido;
    Fcambio = sale.cambio;
    if (id > 0) {
        // Runs before the resets below, while FIDEspera and the client's label still describe the
        // sale that was charged.
        tl::recordCharge(FIDEspera, lbCliente->text(), detail);
        dmData->ClearTempParts();
        UpdateAmounts();
        FIDEspera = FIDMesa = FIDUserMesa = 0;
        selectCliente(0);
        refreshTotals();
        // Credit is a choice for one sale; left on, it would be passed along with the next
        // customer's charge.
        chCredito->setChecked(false);
        spnQty->setValue(1);
    }
    setButtonsEnabled(true);
    focusCode();
}

bool TfrmModuloCaja::eventFilter(QObject *watched, QEvent *event)
{
    // The grid has no colour of its own for the focus, so only the two entry boxes are handled
    // here and their style is emptied again when they lose it.
    if (event->type() == QEvent::FocusIn && (watched == edCodebar || watched == spnQty)) {
        static_cast<QWidget *>(watched)->setStyleSheet(kFocused);
        // Delayed until the focus event has been handled: a mouse press that brought the focus
        // would otherwise place the cursor and undo the selection. With everything selected, the
        // next digit replaces the old quantity.
        if (watched == spnQty)
            QTimer::singleShot(0, spnQty, &QDoubleSpinBox::selectAll);
    } else if (event->type() == QEvent::FocusOut && (watched == edCodebar || watched == spnQty)) {
        static_cast<QWidget *>(watched)->setStyleSheet(QString());
    } else if (watched == tvPartsAddS && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Only the numeric keypad counts; plus and minus on the main keyboard are treated like
        // other keys.
        const bool keypad = k->modifiers() & Qt::KeypadModifier;
        if (keypad && (k->key() == Qt::Key_Plus || k->key() == Qt::Key_Minus) && partsModel->rowCount() > 0) {
            (k->key() == Qt::Key_Plus ? cmdDec : cmdinc)->click();
            // Consumed here, so the grid does not use the same key for its own keyboard search.
            return true;
        }
        // Other keys typed in the grid empty the code box and still reach the grid, so the arrows
        // keep moving the selection.
        edCodebar->clear();
    }
    return QDialog::eventFilter(watched, event);
}

namespace qv::till::ui {

void openCashierScreen(QWidget *parent)
{
    // Modal and on the stack: exec() returns after done() has kept the sale or released its order,
    // and the destructor then removes the second-screen window.
    TfrmModuloCaja w(parent);
    w.exec();
}

} // namespace qv::till::ui
