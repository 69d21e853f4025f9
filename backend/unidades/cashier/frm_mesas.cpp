/*
 * Runs the window where the till works with tables and open accounts: a floor plan with one tile
 * per table beside a searchable account list, both refreshed by a timer. The constructor builds
 * the widgets, and the first show queues FormShow, which logs in if needed and loads the data.
 * Clicks on tiles and list rows meet in runAccountMenu, which carries out the action the account
 * menu reports. ListaSchede, ListaSchedeL1 and memPanel describe the same tiles and must change
 * together. In layout mode the same clicks select tiles for moving and sizing instead.
 */
#include "cashier/frm_mesas.h"

#include "cashier/accounts/AccountCharge.h"
#include "cashier/accounts/AddServices.h"
#include "cashier/accounts/frm_AddServicios.h"
#include "cashier/accounts/frm_EditorsaveTmp.h"
#include "cashier/accounts/frm_cobrar.h"
#include "cashier/accounts/frm_motivocancelregtmp.h"
#include "cashier/cash/CashMoves.h"
#include "cashier/cashcut/frm_filtercut.h"
#include "cashier/floor/frm_Editorplaca.h"
#include "cashier/floor/frm_TablePickers.h"
#include "cashier/layout/ui/SaveComps.h"
#include "cashier/layout/ui/SelectOnRunTime.h"
#include "cashier/usersw/frm_changeUsersoft.h"
#include "core/db/DbValues.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_styles.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/settings/frm_config_terminal.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/frm_splash.h"
#include "sales/charge/frm_Addcaja.h"
#include "sales/editor/frm_document_editor.h"
#include "sales/lineeditor/frm_Notasparteskit.h"
#include "sales/seams/SalesSeams.h"
#include "cashier/seams/CashierSeams.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace fl = qv::plan;
namespace acc = qv::accounts;
using qv::ui::button;
using Row = fl::AccountRow;

namespace {

// Bit 14, or 16384, is the mask applyPrivileges hands to VerifyAccess to decide on the quick sale
// button.
constexpr int SalesBit = 1 << 14;
// Holds the width of the account list between runs. leaving writes it and FormShow reads it; 0
// stands for no usable width and leads to the default split.
const QString ListWidthKey = QStringLiteral("frmMain\\pnLista.Width");

// Always returns false, so a caller can show the message and leave with one return statement.
bool showError(const char *text)
{
    TSpanishDialog::MessageDlg(QString::fromUtf8(text), mtError, mbOK);
    return false;
}

// A write another till overtook: says so; true when it was saved.
bool savedOrSaid(const qv::CheckedSave &r)
{
    // Only an overtaken write gets a message here. A save that failed for another reason just
    // returns false.
    if (r.changedMeanwhile())
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
    return r.saved();
}

constexpr char OtraPersona[] = "No puede modificar una cuenta creada por otra persona. ";

// The order of the entries is the column order of the table. The constructor stretches the section
// Column::Cliente, so that number has to keep matching the customer entry. Notes are added on a
// second line only when they hold more than blanks.
Tfrmmesas::Model::Columns columns()
{
    return {{
        {QStringLiteral("Folio"), [](const Row &r) { return r.id; }, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Cliente"), [](const Row &r) { return r.notas.trimmed().isEmpty() ? r.name
                                                                                          : r.name + QLatin1Char('\n') + r.notas; }},
        {QStringLiteral("Total"), [](const Row &r) { return qv::formatMoney(r.total); }, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Cuenta"), [](const Row &r) { return r.cuenta; }},
        {QStringLiteral("Usuario"), [](const Row &r) { return r.usuario; }},
    }};
}

// The width limit keeps six buttons to a row within the 1024 pixels of the window: 6 x 140 = 840.
QPushButton *bar(const char *name, const QString &caption)
{
    QPushButton *b = button(name, caption);
    b->setMinimumHeight(44);
    b->setMaximumWidth(140);
    return b;
}

} // namespace

// Stops the timed refresh for as long as the object lives, so the plan and list are not reloaded
// under an open window. Pauses are not counted: if two overlap, the first to end starts the timer
// again.
Tfrmmesas::TimerPause::TimerPause(Tfrmmesas &w) : w(w)
{
    w.tmRefresh->stop();
}

// Restarts only if FormShow set up a refresh period and layout mode is off, because a refresh must
// not run while tiles are being moved. The interval starts from zero, not from where it was
// stopped.
Tfrmmesas::TimerPause::~TimerPause()
{
    if (w.FBRefreshPendiente && !w.Modificar->isChecked())
        w.tmRefresh->start();
}

// Builds the widgets and connects them. What depends on the user, the settings or the stored
// tables is left to FormShow, which runs once the window is on screen.
Tfrmmesas::Tfrmmesas(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmmesas"));
    setWindowTitle(QStringLiteral("Lista de mesas"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    resize(1024, 740);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);

    // The top bar: company and user, then the buttons in two rows.
    pnOpcionesMenu = qv::ui::named(new QWidget, "pnOpcionesMenu");
    auto *top = new QGridLayout(pnOpcionesMenu);
    top->setContentsMargins(0, 0, 0, 0);
    lbEmpresa = qv::ui::named(new QLabel, "lbEmpresa");
    lbUser = qv::ui::named(new QLabel, "lbUser");
    QFont hf = lbEmpresa->font();
    hf.setPointSize(12);
    hf.setBold(true);
    lbEmpresa->setFont(hf);
    lbUser->setFont(hf);
    cmdPedidos = bar("cmdPedidos", QStringLiteral("Mostrar/ocultar\npedidos"));
    cmdPos = bar("cmdPos", QStringLiteral("Capturar venta\nrápida"));
    cmdIn = bar("cmdIn", QStringLiteral("Entrada de dinero\nen caja"));
    cmdOut = bar("cmdOut", QStringLiteral("Salida de dinero\nde caja"));
    cxButton11 = bar("cxButton11", QStringLiteral("Resumen de\nventas"));
    cmdUser = bar("cmdUser", QStringLiteral("Cambiar de\nusuario"));
    cmdConfig = bar("cmdConfig", QStringLiteral("Configurar\nsistema"));
    cmdBill = bar("cmdBill", QStringLiteral("Punto de\nventa/Facturar"));
    cmProductos = bar("cmProductos", QStringLiteral("Catálogo de \nproductos"));
    cxButton1 = bar("cxButton1", QStringLiteral("Actualizar"));
    cmdCloseM = bar("cmdCloseM", QStringLiteral("Salir del\nmódulo"));
    Modificar = qv::ui::named(new QCheckBox(QStringLiteral("Modificar el esquema")), "Modificar");
    top->addWidget(lbEmpresa, 0, 0, 1, 3);
    top->addWidget(lbUser, 0, 3, 1, 2);
    top->addWidget(Modificar, 0, 5);
    // Two rows of buttons, so that the bar fits a 1024-pixel screen.
    int at = 0;
    // Row 0 holds the labels, so the buttons start at row 1. Of the eleven, the first six fill row
    // 1 and the other five go to row 2: cmdCloseM (at = 10) lands in row 2, column 4.
    for (QPushButton *b : {cmdPedidos, cmdPos, cmdIn, cmdOut, cxButton11, cmdUser, cmdConfig, cmdBill, cmProductos,
                           cxButton1, cmdCloseM}) {
        top->addWidget(b, 1 + at / 6, at % 6);
        ++at;
    }
    root->addWidget(pnOpcionesMenu);

    // The plan must be added first and the list second: FormShow hides widget(0), and the list
    // width is read and set as the second of the splitter's sizes.
    splitter = qv::ui::named(new QSplitter(Qt::Horizontal), "splitter");
    // The plan: a scroll box over the picture, the tiles its children.
    auto *planSide = new QWidget;
    auto *planLayout = new QHBoxLayout(planSide);
    planLayout->setContentsMargins(0, 0, 0, 0);
    auto *planColumn = new QVBoxLayout;
    sbPlano = qv::ui::named(new QScrollArea, "sbPlano");
    sbPlano->setWidgetResizable(true);
    pnlPlano = qv::ui::named(new QWidget, "pnlPlano");
    pnlPlano->setAutoFillBackground(true);
    QPalette pp = pnlPlano->palette();
    pp.setColor(QPalette::Window, fl::bgrColor(fl::PlanBackground));
    pnlPlano->setPalette(pp);
    // A direct child without a layout, so tiles can lie over the picture at free positions. It is
    // created before the tiles, which keeps it below them, because later siblings are stacked on
    // top.
    imgPlano = qv::ui::named(new QLabel(pnlPlano), "imgPlano");
    imgPlano->move(0, 0);
    imgPlano->installEventFilter(this);
    // Shown while the plan has no tile: a new shop learns where its tables are made.
    auto *empty = qv::ui::named(new QLabel(pnlPlano), "lbSinMesas");
    empty->setText(QStringLiteral("Aún no hay mesas.\nSe dan de alta en \"Catálogos\" -> \"Mesas\" "
                                  "(con \"Activar mesas\" en \"Configuración general\");\n"
                                  "aparecen aquí en cuanto se guardan."));
    empty->setWordWrap(true);
    empty->setGeometry(20, 20, 420, 90);
    empty->hide();
    sbPlano->setWidget(pnlPlano);
    planColumn->addWidget(sbPlano, 1);

    gbGeneral = qv::ui::named(new QGroupBox, "gbGeneral");
    auto *tools = new QHBoxLayout(gbGeneral);
    auto *pos = new QGroupBox(QStringLiteral(" Posición  "));
    auto *posL = new QGridLayout(pos);
    cxButton5 = button("cxButton5", QStringLiteral("←"));
    cxButton6 = button("cxButton6", QStringLiteral("→"));
    cxButton4 = button("cxButton4", QStringLiteral("↑"));
    cxButton7 = button("cxButton7", QStringLiteral("↓"));
    posL->addWidget(cxButton5, 0, 0);
    posL->addWidget(cxButton6, 0, 1);
    posL->addWidget(cxButton4, 1, 0);
    posL->addWidget(cxButton7, 1, 1);
    auto *size = new QGroupBox(QStringLiteral(" Tamaño  "));
    auto *sizeL = new QGridLayout(size);
    cxButton3 = button("cxButton3", QStringLiteral("- Ancho"));
    cxButton2 = button("cxButton2", QStringLiteral("+ Ancho"));
    cxButton8 = button("cxButton8", QStringLiteral("- Alto"));
    cxButton9 = button("cxButton9", QStringLiteral("+ Alto"));
    sizeL->addWidget(cxButton3, 0, 0);
    sizeL->addWidget(cxButton2, 0, 1);
    sizeL->addWidget(cxButton8, 1, 0);
    sizeL->addWidget(cxButton9, 1, 1);
    cxButton10 = button("cxButton10", QStringLiteral("General"));
    cmdSave = button("cmdSave", QStringLiteral("Guardar"));
    cmdDelete = button("cmdDelete", QStringLiteral("Eliminar"));
    tools->addWidget(pos);
    tools->addWidget(size);
    tools->addWidget(cxButton10);
    tools->addWidget(cmdSave);
    tools->addWidget(cmdDelete);
    planColumn->addWidget(gbGeneral);
    planLayout->addLayout(planColumn, 1);

    panleinfo = qv::ui::named(new QWidget, "panleinfo");
    auto *legend = new QVBoxLayout(panleinfo);
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(QString::fromUtf8(fl::LegendText[i]));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumHeight(30);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("background-color: %1; color: white; font-weight: bold; font-size: 9pt;")
                             .arg(fl::bgrColor(fl::LegendBgr[i]).name()));
        legend->addWidget(l);
    }
    legend->addStretch();
    panleinfo->setFixedWidth(130);
    planLayout->addWidget(panleinfo);
    splitter->addWidget(planSide);

    // The account list with its button column.
    pnLista = qv::ui::named(new QWidget, "pnLista");
    auto *listLayout = new QVBoxLayout(pnLista);
    listLayout->setContentsMargins(0, 0, 0, 0);
    edFind = qv::ui::named(new QLineEdit, "edFind");
    edFind->setPlaceholderText(QStringLiteral("Buscar..."));
    listLayout->addWidget(edFind);
    auto *listRow = new QHBoxLayout;
    // The view shows the filtered model, not the account model itself. A row number from tvTk must
    // go through found->mapToSource before it is used with qryTickets, otherwise a search would
    // lead to the wrong account.
    qryTickets = new Model(columns(), this);
    found = new QSortFilterProxyModel(this);
    found->setSourceModel(qryTickets);
    // -1 makes the search look in every column, so a folio, a customer or a user name can all be
    // typed.
    found->setFilterKeyColumn(-1);
    found->setFilterCaseSensitivity(Qt::CaseInsensitive);
    tvTk = qv::ui::named(new QTableView, "tvTk");
    tvTk->setModel(found);
    tvTk->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvTk->setSelectionMode(QAbstractItemView::SingleSelection);
    tvTk->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvTk->horizontalHeader()->setSectionResizeMode(int(Column::Cliente), QHeaderView::Stretch);
    tvTk->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    listRow->addWidget(tvTk, 1);
    auto *listButtons = new QVBoxLayout;
    cmdCobrar = button("cmdCobrar", QStringLiteral("Abrir cuenta\npara comedor"));
    cxButton12 = button("cxButton12", QStringLiteral("Capturar cuenta\npara domicilio"));
    cmdComent = button("cmdComent", QStringLiteral("Agregar/Editar\nComentarios"));
    cmdOpciones = button("cmdOpciones", QStringLiteral("Ver opciones\npara la cuenta"));
    for (QPushButton *b : {cmdCobrar, cxButton12, cmdComent, cmdOpciones}) {
        b->setMinimumSize(110, 56);
        listButtons->addWidget(b);
    }
    listButtons->addStretch();
    listRow->addLayout(listButtons);
    listLayout->addLayout(listRow, 1);
    splitter->addWidget(pnLista);
    root->addWidget(splitter, 1);

    tmRefresh = new QTimer(this);
    tmRefresh->setObjectName(QStringLiteral("tmRefresh"));
    SelectOnRunTime = new TSelectOnRunTime(this);
    SelectOnRunTime->setObjectName(QStringLiteral("SelectOnRunTime"));
    // Repaints the control being moved and leaves both flags as they came.
    SelectOnRunTime->OnCanMove = [](TSelectOnRunTime *, QWidget *c, bool &, bool &) { c->update(); };
    SaveComps1 = new TSaveComps(this);
    SaveComps1->setObjectName(QStringLiteral("SaveComps1"));
    // Stays off except inside load_croquis and save_croquis, which switch it on around their own
    // call. The layout is thus stored when the user presses the save button.
    SaveComps1->Active = false;
    SaveComps1->IniFileName = croquisFile();
    SaveComps1->SavedProperties << QStringLiteral("Tag");

    connect(edFind, &QLineEdit::textChanged, found, &QSortFilterProxyModel::setFilterFixedString);
    // Remembers the account by id, not by row, so that refresh_listcuentas can select it again
    // after the rows have changed.
    connect(tvTk, &QTableView::clicked, this, [this](const QModelIndex &i) {
        FIDTK = qryTickets->row(found->mapToSource(i).row()).id;
    });
    connect(tvTk, &QTableView::doubleClicked, this, &Tfrmmesas::cmdOpcionesClick);
    connect(cmdPedidos, &QPushButton::clicked, this, &Tfrmmesas::cmdPedidosClick);
    connect(cmdPos, &QPushButton::clicked, this, &Tfrmmesas::cmdPosClick);
    connect(cmdIn, &QPushButton::clicked, this, [this] { cashClick(qv::cash::MoveIn); });
    connect(cmdOut, &QPushButton::clicked, this, [this] { cashClick(qv::cash::MoveOut); });
    connect(cxButton11, &QPushButton::clicked, this, [this] { PrintCashCut(this); });
    connect(cmdUser, &QPushButton::clicked, this, &Tfrmmesas::cmdUserClick);
    connect(cmdConfig, &QPushButton::clicked, this, &Tfrmmesas::cmdConfigClick);
    connect(cmdBill, &QPushButton::clicked, this, &Tfrmmesas::cmdBillClick);
    connect(cmdCloseM, &QPushButton::clicked, this, &Tfrmmesas::cmdCloseMClick);
    connect(cmProductos, &QPushButton::clicked, this, [this] {
        if (const auto &open = qv::salesSeams().openProductManager)
            open(this);
    });
    connect(cxButton1, &QPushButton::clicked, this, [this] {
        refresh_cuartos();
        refresh_listcuentas();
    });
    connect(cmdCobrar, &QPushButton::clicked, this, &Tfrmmesas::cmdCobrarClick);
    connect(cxButton12, &QPushButton::clicked, this, &Tfrmmesas::cxButton12Click);
    connect(cmdComent, &QPushButton::clicked, this, &Tfrmmesas::cmdComentClick);
    connect(cmdOpciones, &QPushButton::clicked, this, &Tfrmmesas::cmdOpcionesClick);
    connect(Modificar, &QCheckBox::toggled, this, &Tfrmmesas::ModificarClick);
    // Each of these buttons changes one value by one pixel, in the order x, y, width, height.
    connect(cxButton5, &QPushButton::clicked, this, [this] { nudge(-1, 0, 0, 0); });
    connect(cxButton6, &QPushButton::clicked, this, [this] { nudge(1, 0, 0, 0); });
    connect(cxButton4, &QPushButton::clicked, this, [this] { nudge(0, -1, 0, 0); });
    connect(cxButton7, &QPushButton::clicked, this, [this] { nudge(0, 1, 0, 0); });
    connect(cxButton3, &QPushButton::clicked, this, [this] { nudge(0, 0, -1, 0); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { nudge(0, 0, 1, 0); });
    connect(cxButton8, &QPushButton::clicked, this, [this] { nudge(0, 0, 0, -1); });
    connect(cxButton9, &QPushButton::clicked, this, [this] { nudge(0, 0, 0, 1); });
    connect(cxButton10, &QPushButton::clicked, this, &Tfrmmesas::generalClick);
    connect(cmdSave, &QPushButton::clicked, this, &Tfrmmesas::cmdSaveClick);
    connect(cmdDelete, &QPushButton::clicked, this, &Tfrmmesas::cmdDeleteClick);
    connect(tmRefresh, &QTimer::timeout, this, &Tfrmmesas::tmRefreshTimer);
    // The comment and the account menu act on the focused account: off while the list shows none.
    const auto listed = [this] {
        // Counts the rows that pass the search, so a text that matches nothing also turns the two
        // buttons off.
        const bool any = found->rowCount() > 0;
        cmdComent->setEnabled(any);
        cmdOpciones->setEnabled(any);
    };
    connect(found, &QAbstractItemModel::rowsInserted, this, listed);
    connect(found, &QAbstractItemModel::rowsRemoved, this, listed);
    connect(found, &QAbstractItemModel::modelReset, this, listed);
    connect(found, &QAbstractItemModel::layoutChanged, this, listed);
    // Called once by hand because no model signal has come yet, and the buttons must start
    // disabled over the empty list.
    listed();
}

Tfrmmesas::~Tfrmmesas() = default;

QString Tfrmmesas::croquisFile()
{
    // Nothing is put between folder and name, so programFolder has to end with a separator.
    return TdmData::programFolder() + QStringLiteral("croquis_mesas.dst");
}

// ---- Showing -----------------------------------------------------------------------------------

void Tfrmmesas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring or showing the window again must not log in or build the tiles a second time.
    if (m_started)
        return;
    m_started = true;
    // Waits for the event loop because FormShow may open a modal login, which should not run
    // inside the show event. A false result closes the window through ending.
    QTimer::singleShot(0, this, [this] {
        if (!FormShow())
            ending(QDialog::Rejected);
    });
}

// Order matters here: login comes first, then the settings, the rights that depend on them, the
// plan, the list and the timer. Only a failed connection or a refused login returns false; later
// database errors leave defaults and the window still opens.
bool Tfrmmesas::FormShow()
{
    TdmData &dm = *dmData;
    // With Tag 100 this window is the one that connects and logs in. With another value the
    // connection and user must already be there. ending uses the same number to decide whether the
    // program exits.
    if (Tag == 100) {
        dm.FID_BD = 1;
        if (!dm.conectar_BD(1))
            return false;
        TfrmChangeUsersoft login(this);
        if (login.exec() != QDialog::Accepted)
            return false;
        lbUser->setText(dm.FStrUser);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    TfrmSplash splash(this);
    splash.show();
    // The calls share one try, so the first that throws skips the ones after it. FBOcultarCorquis
    // comes last and then keeps the value it had.
    try {
        dm.FBDescCNEG = dm.b_permitirdescuento_NEG();
        dm.FIDCompany = dm.Default_Company();
        dmDatalocal->cerrar_operaciones();
        dmDatalocal->inciar_operaciones();
        FBOcultarCorquis = dmdataPermisos->fb_ocultarCorquis();
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    // Must follow the block above, since the layout checkbox is shown only when the plan is not
    // hidden.
    applyPrivileges();
    sbPlano->setVisible(!FBOcultarCorquis);
    panleinfo->setVisible(!FBOcultarCorquis);
    cmdPedidos->setEnabled(!FBOcultarCorquis);
    const int stored = dmStyles ? dmStyles->JvAppXMLFileStorage1().readInteger(ListWidthKey, 0) : 0;
    if (FBOcultarCorquis) {
        splitter->widget(0)->hide();
        pnLista->show();
        splitter->setSizes({0, pnOpcionesMenu->width()});
    } else {
        const int third = width() / 3;
        // A stored width counts only if it lies above 0 and below the width of the top bar. With a
        // window 1024 wide and nothing stored, the list gets 1024 / 3 = 341 and the plan the other
        // 683.
        const int listWidth = stored <= 0 || stored >= pnOpcionesMenu->width() ? third : stored;
        splitter->setSizes({width() - listWidth, listWidth});
        memPanel.clear();
        // All tiles start at the same place, 10, 10 with a size of 100 x 110, and get their own
        // places from load_croquis below. The object name carries the table id, which CreateCuarto
        // reads back from it.
        try {
            for (const fl::Table &t : fl::readTables(dm.dbQXV2()))
                CreateCuarto(QStringLiteral("mesa_%1").arg(t.id), pnlPlano, 10, 10, 100, 110);
        } catch (const qv::DbError &e) {
            TdmData::Bitacora(QString::fromUtf8(e.what()));
        }
        QString picture;
        try {
            picture = dmDatalocal->ruta_plano().trimmed();
        } catch (const qv::DbError &) {
        }
        // A missing path or file just leaves the plan without a picture; the tiles do not depend
        // on it.
        if (!picture.isEmpty() && QFile::exists(picture)) {
            imgPlano->setPixmap(QPixmap(picture));
            imgPlano->adjustSize();
        }
        // Has to come after the tiles and the picture, because it corrects the position of each
        // tile and then fits the plan around all of them.
        load_croquis();
        // Brings texts and colours up to date and shows the hint if there are no tiles. m_loaded
        // is still false, so this call creates no tiles of its own.
        refresh_cuartos();
    }
    gbGeneral->hide();
    FBRefreshPendiente = false;
    tmRefresh->stop();
    int period = 0;
    try {
        period = dmDatalocal->minutos_refresh_docespera();
    } catch (const qv::DbError &) {
    }
    refresh_listcuentas();
    // The value is used as seconds: 30 gives an interval of 30000 ms. Zero, or a failed read,
    // leaves FBRefreshPendiente false, and then nothing in this class starts the timer.
    if (period > 0) {
        FBRefreshPendiente = true;
        tmRefresh->setInterval(period * 1000);
        tmRefresh->start();
    }
    try {
        lbEmpresa->setText(qv::dbText(qv::scalar(dm.dbQXV2(),
                                                 QStringLiteral("select alias_comercial from cat_company where id = ?"),
                                                 {dm.FIDCompany})));
    } catch (const qv::DbError &) {
    }
    splash.hide();
    // The splash took the activation; without a window manager nobody gives it back, and keys would go nowhere.
    activateWindow();
    // Comes after the layout above, so the user's own switches have the last word on whether the
    // list is shown.
    applyEmployeeSwitches();
    // Set last. From here on refresh_cuartos may add tiles for new tables, and leaving may store
    // the list width; a refused login never gets this far, so it cannot overwrite the stored
    // width.
    m_loaded = true;
    return true;
}

// Sets what follows from the user's privileges, at start and again after a change of user. The
// layout checkbox needs privilege bit 0 and a visible plan.
void Tfrmmesas::applyPrivileges()
{
    Modificar->setVisible((dmData->GetCurrentPrivileges() & 1) != 0 && !FBOcultarCorquis);
    cmdPos->setEnabled(dmData->VerifyAccess(SalesBit));
}

// Sets which buttons this employee sees. If no switches were found, or the read failed before
// giving any, the buttons stay as they are; only the billing button is then hidden, because bills
// starts as false.
void Tfrmmesas::applyEmployeeSwitches()
{
    fl::EmployeeSwitches s;
    bool bills = false;
    try {
        s = fl::employeeSwitches(dmData->dbQXV2(), dmData->FIdUser);
        bills = dmData->user_bills();
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    if (s.found) {
        cmdIn->setVisible(s.caja);
        cmdOut->setVisible(s.caja);
        cxButton11->setVisible(s.corte);
        cmdPedidos->setVisible(s.pedidos);
        cmdConfig->setVisible(s.config);
        pnLista->setVisible(s.pedidos);
    }
    cmdBill->setVisible(bills);
}

// ---- Tiles -------------------------------------------------------------------------------------

QFrame *Tfrmmesas::CreateCuarto(const QString &strMesa, QWidget *AParent, int ALeft, int ATop, int AWidth,
                                int AHeigt)
{
    // The id comes from the object name, so mesa_7 stands for table 7. If the table cannot be
    // read, the tile is still made, with an empty name, a zero sum and state 0.
    const int id = fl::idFromName(strMesa);
    std::optional<fl::Table> t;
    try {
        t = fl::readTable(dmData->dbQXV2(), id);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    // One tile per table: if an object of this name already exists in the window, nothing is
    // created and the index lists stay untouched.
    if (findChild<QObject *>(strMesa))
        return nullptr;
    auto *tile = new QFrame(AParent);
    tile->setObjectName(strMesa);
    tile->setProperty("Tag", id);
    tile->setProperty("ClassName", QStringLiteral("TPanel"));
    tile->setAutoFillBackground(true);
    // Negative coordinates are mirrored into the plan, so -15 becomes 15; a tile left of or above
    // the origin could not be scrolled to.
    tile->setGeometry(std::abs(ALeft), std::abs(ATop), AWidth, AHeigt);
    auto *l = new QVBoxLayout(tile);
    l->setContentsMargins(10, 10, 10, 10);
    auto *label = new QLabel(tile);
    label->setProperty("Tag", id);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(10);
    label->setFont(f);
    label->setCursor(Qt::PointingHandCursor);
    const QString name = t ? t->name : QString();
    label->setToolTip(name);
    label->setText(fl::tileText(name, t ? t->suma : qv::Currency()));
    l->addWidget(label);
    // Both need the filter, because the label covers most of the tile. Releases on the label open
    // the table, and presses on the tile select it in layout mode.
    tile->installEventFilter(this);
    label->installEventFilter(this);
    tile->show();
    // The tile and its label get the same index in their lists, and memPanel maps the table id to
    // it. FIDIndex must equal the length of both lists here, or later lookups would reach another
    // table's tile.
    memPanel[id] = FIDIndex;
    ListaSchede << tile;
    ListaSchedeL1 << label;
    ++FIDIndex;
    // Must wait until both lists are filled, as it finds the tile through the position of the
    // label.
    change_color_panel(label, t ? t->estatus : 0);
    fitPlan();
    return tile;
}

void Tfrmmesas::change_color_panel(QLabel *Sender, int nStatus)
{
    // Label and tile share one index, so the position of the label also gives the tile to colour.
    // A label that is not in the list is ignored.
    const int i = ListaSchedeL1.indexOf(Sender);
    if (i < 0)
        return;
    // A state without colours leaves the tile as it was, including its estatus property.
    const auto c = fl::tileColours(nStatus);
    if (!c)
        return;
    QPalette lp = Sender->palette();
    // When the state brings no text colour, the label takes the window's own background colour.
    lp.setColor(QPalette::WindowText, c->text.isValid() ? c->text : palette().color(QPalette::Window));
    Sender->setPalette(lp);
    QFrame *tile = ListaSchede[i];
    QPalette tp = tile->palette();
    tp.setColor(QPalette::Window, c->tile);
    tile->setPalette(tp);
    tile->setProperty("estatus", nStatus);
}

// Brings each tile's text, tooltip and colour in line with the stored tables. A failed read
// returns early, so the plan keeps showing its last known state.
void Tfrmmesas::refresh_cuartos()
{
    std::vector<fl::Table> tables;
    try {
        tables = fl::readTables(dmData->dbQXV2());
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
        return;
    }
    for (const fl::Table &t : tables) {
        auto it = memPanel.find(t.id);
        if (it == memPanel.end() && m_loaded && !FBOcultarCorquis) {
            // A table made since the plan was built gets its tile now, beside the others.
            int left = 10;
            // right() is the last pixel inside a tile, so adding 11 leaves a gap of 10. After a
            // tile at x = 10 that is 100 wide, right() is 109 and the new one starts at 120.
            for (QFrame *tile : std::as_const(ListaSchede))
                left = std::max(left, tile->geometry().right() + 11);
            CreateCuarto(QStringLiteral("mesa_%1").arg(t.id), pnlPlano, left, 10, 100, 110);
            it = memPanel.find(t.id);
        }
        // Tables without a tile are skipped, as happens for all of them while the plan is hidden.
        // The bound guards the list against an index past its end.
        if (it == memPanel.end() || it->second >= ListaSchedeL1.size())
            continue;
        QLabel *l = ListaSchedeL1[it->second];
        l->setText(fl::tileText(t.name, t.suma));
        l->setToolTip(t.name);
        change_color_panel(l, t.estatus);
    }
    if (auto *empty = pnlPlano->findChild<QLabel *>(QStringLiteral("lbSinMesas")))
        empty->setVisible(ListaSchede.isEmpty() && !FBOcultarCorquis);
}

// Grows or shrinks the plan to the smallest size that holds the picture and all tiles; beyond the
// visible area sbPlano then scrolls. The 1 is added because right() and bottom() name the last
// pixel inside: a tile ending at 109 needs a width of 110.
void Tfrmmesas::fitPlan()
{
    QRect r = imgPlano->geometry();
    for (QFrame *t : std::as_const(ListaSchede))
        r |= t->geometry();
    pnlPlano->setMinimumSize(r.right() + 1, r.bottom() + 1);
}

// Reloads the account list and puts the selection back on the account in FIDTK. If the read fails,
// the list is loaded empty, which also turns off the buttons that act on an account.
void Tfrmmesas::refresh_listcuentas()
{
    bool own = false;
    try {
        own = dmData->verificate_showpendientesUser();
    } catch (const qv::DbError &) {
    }
    // The accounts are chosen by a range of user ids. For a user limited to their own, both ends
    // are that user's id, say 7 to 7; otherwise the range runs from 0 to 10000000.
    const int u1 = own ? dmData->FIdUser : 0, u2 = own ? dmData->FIdUser : 10000000;
    std::vector<Row> rows;
    try {
        rows = fl::openAccounts(dmData->dbQXV2(), u1, u2, 0, 1000);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    // Painting is held back until the rows are loaded and the selection is restored, so the user
    // does not see the list jump.
    tvTk->setUpdatesEnabled(false);
    qryTickets->load(std::move(rows));
    // Goes through the visible rows and compares ids, because the account may now stand in another
    // row. If it is gone or filtered out, no row is selected.
    for (int r = 0; r < found->rowCount(); ++r)
        if (qryTickets->row(found->mapToSource(found->index(r, 0)).row()).id == FIDTK) {
            tvTk->selectRow(r);
            break;
        }
    tvTk->setUpdatesEnabled(true);
}

// Applies the stored positions and sizes. Coordinates that come back negative are mirrored, as in
// CreateCuarto, and the plan is fitted again because the tiles have moved.
void Tfrmmesas::load_croquis()
{
    SaveComps1->Active = true;
    SaveComps1->LoadComponentsProps();
    SaveComps1->Active = false;
    for (QFrame *t : std::as_const(ListaSchede))
        t->move(std::abs(t->x()), std::abs(t->y()));
    fitPlan();
}

void Tfrmmesas::save_croquis()
{
    SaveComps1->Active = true;
    SaveComps1->SaveComponentsProps();
    SaveComps1->Active = false;
}

// ---- Accounts ----------------------------------------------------------------------------------

int Tfrmmesas::save_dataespera(const QString &value, int nTipoOper, const QString &strNotas, int, bool, int nIDMesa)
{
    // The unnamed parameters of the signature have no effect. With nIDMesa at 0 the account
    // belongs to no table, and the save gets an empty check.
    fl::NewAccount a;
    a.name = value;
    a.tipoOper = nTipoOper;
    a.notas = strNotas;
    a.mesa = nIDMesa;
    // A table is taken only from the state dialog of an available one.
    const fl::PlanSave r = fl::saveAccount(a, nIDMesa > 0 ? fl::tableAvailable(nIDMesa) : qv::ReadCheck());
    savedOrSaid(r);
    // The id goes to openCaptureAfterOpen, which opens nothing for 0 or less.
    return r.id;
}

// Cancels an account against the reading the user decided on, so that a change made meanwhile at
// another till is noticed. Where a reason is required, dismissing that window stops the
// cancellation; where it is not, reason stays empty as nullopt.
bool Tfrmmesas::delete_dataespera(int nID, int nIDM, const qv::ReadCheck &read)
{
    std::optional<QString> reason;
    bool ask = false;
    try {
        ask = dmData->b_showmotivo_del_prodtmp();
    } catch (const qv::DbError &) {
    }
    if (ask) {
        Tfrmmotivocancelregtmp w(this);
        if (w.exec() != QDialog::Accepted)
            return false;
        reason = w.motivo();
    }
    return savedOrSaid(fl::cancelOnPlan(nID, nIDM, reason, read));
}

// Goes straight on to the first round of a newly opened account. An id of 0 or less means there is
// no account to add to.
void Tfrmmesas::openCaptureAfterOpen(int id, const QString &name)
{
    if (id > 0)
        acc::openCaptureWindow(this, acc::AccountRound, id, name, false);
}

// Shows the account menu and does what it reports, for accounts on a table and for those from the
// list. The result is false if the account is being edited, the menu was closed without OK or the
// user may not cancel. True means an action was handled, not that something was written.
bool Tfrmmesas::runAccountMenu(const fl::AccountRef &a, const QString &shown, int mesa, bool onTable)
{
    // Tested before the menu opens, so that none of its actions can start on an account being
    // edited elsewhere.
    if (dmDatalocal->status_edicionTemporales(a.id))
        return showError(acc::EnEdicion);
    TfrmEditorplaca menu(this);
    menu.FID = a.id;
    menu.FstrCuenta = shown;
    menu.pnOptions->setText(shown);
    menu.FIDMesa = mesa;
    menu.FIDUserComanda = a.idUser;
    // Moving to another table is offered only for an account that was opened from one.
    menu.cmdTransfer->setVisible(onTable);
    if (menu.exec() != QDialog::Accepted)
        return false;
    // Hecho and Agregados fall to the default branch, because the menu has already done that work
    // itself.
    switch (menu.FIDTipo) {
    case TfrmEditorplaca::Pagar:
        acc::openChargeWindow(this, acc::Charge, a.id, shown, mesa, a.idUser, 0);
        break;
    case TfrmEditorplaca::Cancelar: {
        // The right is asked for again at the moment of use, since the menu read it when it
        // opened. A failed read counts as not allowed.
        bool may = false;
        try {
            may = dmData->Habilitar_eliminarcuenta();
        } catch (const qv::DbError &) {
        }
        if (!may)
            return showError("No tienen permisos para cancelar cuentas.");
        if (TSpanishDialog::MessageDlg(QStringLiteral("¿Desea eliminar el registro ") + shown + QStringLiteral("?"),
                                       mtConfirmation, mbYes | mbNo)
            == mrYes)
            delete_dataespera(a.id, mesa, menu.seen);
        break;
    }
    case TfrmEditorplaca::Transferir: {
        TfrmlistaMesas tables(this);
        // 2 limits the picker to free tables.
        tables.Tag = 2;
        // The move is checked against two things together: the account as the menu last read it,
        // and the target table still being available. The reading is copied before the second
        // check is added, so menu.seen itself does not change.
        if (tables.exec() == QDialog::Accepted)
            savedOrSaid(fl::moveToTable(a.id, shown, tables.FID, tables.FName,
                                        qv::ReadCheck(menu.seen).add(fl::tableAvailable(tables.FID))));
        break;
    }
    case TfrmEditorplaca::Imprimir:
        // For type 3 the user must confirm a repeated print. Another answer leaves the switch
        // without printing, and the method still returns true.
        if (a.tipoOper == 3
            && TSpanishDialog::MessageDlg(QStringLiteral("El registro ya fue enviado ¿Desea imprimir nuevamente?"),
                                          mtConfirmation, mbYes | mbNo)
                   != mrYes)
            break;
        dmDatalocal->printDocument_espera(a.id, dmDatalocal->otras_impresoras(), false);
        break;
    default: break;
    }
    return true;
}

// Handles a click on a table. An occupied one leads to its account menu, after a choice if it
// holds several accounts; any other state leads to the state dialog. Most ways out refresh the
// plan, since either path may have changed the table. In layout mode clicks belong to the editor
// and are ignored.
void Tfrmmesas::Asignacioncuarto(QLabel *Sender)
{
    if (Modificar->isChecked() || !Sender)
        return;
    TimerPause pause(*this);
    const int mesa = Sender->property("Tag").toInt();
    fl::TableInfo info;
    qv::ReadCheck seen;
    try {
        info = fl::tableInfo(dmData->dbQXV2(), mesa);
        // Taken before a dialog opens, so that changeTableState can compare the table with what
        // the user was looking at.
        seen = fl::tableAsRead(dmData->dbQXV2(), mesa);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    if (info.estatus == fl::Ocupado) {
        bool own = false;
        try {
            own = dmData->verificate_showpendientesUser();
        } catch (const qv::DbError &) {
        }
        // A user limited to their own accounts is turned away from a table that somebody else
        // opened. If the setting cannot be read, own stays false and the table opens.
        if (own && info.idUserOpen != dmData->FIdUser) {
            showError(OtraPersona);
            return;
        }
        std::vector<fl::AccountRef> on;
        try {
            on = fl::accountsOnTable(dmData->dbQXV2(), mesa);
        } catch (const qv::DbError &e) {
            TdmData::Bitacora(QString::fromUtf8(e.what()));
        }
        fl::AccountRef a;
        QString shown = info.name;
        // With one account the menu opens directly under the table's name. With two or more the
        // user picks one, and the menu then carries that account's name instead.
        if (on.size() < 2) {
            if (!on.empty())
                a = on.front();
        } else {
            TfrmRegEsperasMesas pick(this);
            pick.memEspera = on;
            if (pick.exec() != QDialog::Accepted)
                return;
            a = {pick.nIDEspera, pick.FName, pick.nIDTipo, pick.FIDUser};
            shown = pick.FName;
        }
        runAccountMenu(a, shown, mesa, true);
        refresh_cuartos();
        return;
    }
    TfrmchangeStatus status(this);
    status.pnOptions->setText(info.name);
    status.fIdM = mesa;
    // An account can be opened only on an available table; in the other states this dialog offers
    // the change of state and the new name.
    status.cmdAsig->setEnabled(info.estatus == fl::Disponible);
    if (status.exec() == QDialog::Accepted) {
        // -1 opens an account on the table and goes on to its first round, and 0 or more is the
        // new state. The remaining value, -2, comes from the closing button and changes nothing.
        if (status.FTipo == -1) {
            const int id = save_dataespera(info.name, 1, QString(), 0, false, mesa);
            openCaptureAfterOpen(id, info.name);
        } else if (status.FTipo >= 0) {
            savedOrSaid(fl::changeTableState(mesa, info.name, status.FTipo, seen));
        }
    }
    refresh_cuartos();
}

// Gives a copy of the selected account, or of the first visible one if no row is current. The
// result is empty only when the list shows no rows. The row is mapped back through the filter
// before the model is asked.
std::optional<Row> Tfrmmesas::currentAccount() const
{
    if (found->rowCount() == 0)
        return std::nullopt;
    const QModelIndex i = tvTk->currentIndex();
    return qryTickets->row(found->mapToSource(found->index(i.isValid() ? i.row() : 0, 0)).row());
}

// Opens an account without a table: asks for name and comment, saves it as type 1 and goes on to
// capture its products. The list is refreshed even if capturing was cancelled, because the account
// itself already exists by then.
void Tfrmmesas::cmdCobrarClick()
{
    TimerPause pause(*this);
    TfrmEditorsaveTmp w(this);
    w.Fbrestau = true;
    w.FstrCliente.clear();
    w.memComentario->clear();
    if (w.exec() != QDialog::Accepted)
        return;
    fl::NewAccount a;
    a.name = w.edDesc->text();
    a.notas = w.memComentario->toPlainText();
    a.tipoOper = 1;
    const int id = fl::saveAccount(a).id;
    openCaptureAfterOpen(id, a.name);
    refresh_listcuentas();
}

void Tfrmmesas::cxButton12Click()
{
    TimerPause pause(*this);
    const auto &pick = qv::cashierSeams().pickDeliveryClient;
    int client = 0;
    fl::NewAccount a;
    // Three things end this without saving: no picker installed, a picker the user cancelled, or a
    // client id of 0 or less. The picker writes the name and notes straight into the new account.
    if (!pick || !pick(this, client, a.name, a.notas) || client <= 0)
        return;
    a.idCliente = client;
    a.tipoOper = 2;
    const int id = fl::saveAccount(a).id;
    openCaptureAfterOpen(id, a.name);
    refresh_listcuentas();
}

// Edits the comment of the selected account. The text and the check come from the same read, so
// the save can be refused if another till changed the comment while the window was open.
void Tfrmmesas::cmdComentClick()
{
    const auto r = currentAccount();
    if (!r)
        return;
    TimerPause pause(*this);
    // The comment as stored now: the list may be a refresh behind.
    QString notas = r->notas;
    qv::ReadCheck seen;
    try {
        seen = fl::notesAsRead(dmData->dbQXV2(), r->id, &notas);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
        // After a failed read the check records the row as missing instead of staying empty.
        seen.rowMissing(QStringLiteral("tbl_espera"), r->id);
    }
    TfrmNotasparteskit w(this);
    w.edComentario->setPlainText(notas);
    if (w.exec() != QDialog::Accepted)
        return;
    qv::CheckedSave saved;
    {
        // Taken only after the dialog has closed, so the lock is not held while the user writes.
        QMutexLocker lock(&dmData->scriptLock());
        saved = fl::setAccountNotes(dmData->dbQXV2(), r->id, w.edComentario->toPlainText(), seen);
    }
    savedOrSaid(saved);
    // Set before the refresh, so the edited account is selected again even if it was only the
    // default first row.
    FIDTK = r->id;
    refresh_listcuentas();
}

// Opens the menu for an account chosen in the list. The account is read again from the database,
// since the list may be out of date, and accounts of the same origin are offered for choice when
// there are at least two.
void Tfrmmesas::cmdOpcionesClick()
{
    const auto r = currentAccount();
    if (!r)
        return;
    TimerPause pause(*this);
    FIDTK = r->id;
    bool own = false;
    std::vector<fl::AccountRef> related;
    std::optional<fl::AccountRef> a;
    try {
        own = dmData->verificate_showpendientesUser();
        related = fl::accountsOfOrigin(dmData->dbQXV2(), r->id);
        a = fl::account(dmData->dbQXV2(), r->id);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QString::fromUtf8(e.what()));
    }
    // The owner can be compared only if the account was read. If it was not, the row from the list
    // takes its place below, with user 0.
    if (own && a && a->idUser != dmData->FIdUser) {
        showError(OtraPersona);
        return;
    }
    fl::AccountRef chosen = a.value_or(fl::AccountRef{r->id, r->name, r->tipoOper, 0});
    QString shown = r->name;
    if (related.size() >= 2) {
        TfrmRegEsperasMesas pick(this);
        pick.memEspera = related;
        if (pick.exec() != QDialog::Accepted)
            return;
        chosen = {pick.nIDEspera, pick.FName, pick.nIDTipo, pick.FIDUser};
        shown = pick.FName;
    }
    // Mesa 0 and false mark an account handled without a table, which hides the button for moving
    // it.
    runAccountMenu(chosen, shown, 0, false);
    refresh_listcuentas();
}

// ---- Top bar ------------------------------------------------------------------------------------

void Tfrmmesas::cmdPedidosClick()
{
    if (FBOcultarCorquis)
        return;
    const QList<int> sizes = splitter->sizes();
    // Three cases: a hidden list is shown, a list wider than 34 pixels is hidden, and one that was
    // squeezed to 34 or less with the splitter gets a third of the window back. Without the last
    // case the button would seem to do nothing.
    if (!pnLista->isVisible()) {
        pnLista->show();
    } else if (sizes.value(1) > 34) {
        pnLista->hide();
    } else {
        splitter->setSizes({width() - width() / 3, width() / 3});
    }
}

void Tfrmmesas::cmdPosClick()
{
    TimerPause pause(*this);
    // No account exists yet, so the id is 0 and the capture window starts a quick sale.
    acc::openCaptureWindow(this, acc::QuickSaleTables, 0, QString::fromUtf8(acc::VentaRapida), true);
    refresh_cuartos();
}

// Records money put into or taken out of the till. tipo picks the caption and is stored with the
// movement, and the current user is entered in both user fields. The receipt is printed only when
// the movement got an id above 0.
void Tfrmmesas::cashClick(int tipo)
{
    TfrmAddcaja w(this);
    w.lbCliente->setText(tipo == qv::cash::MoveIn ? QStringLiteral("Entrada de caja") : QStringLiteral("Salida de caja"));
    if (w.exec() != QDialog::Accepted)
        return;
    qv::cash::Move m;
    m.idUser = dmData->FIdUser;
    m.idUserChange = dmData->FIdUser;
    m.amount = qv::Currency::fromDouble(w.FMonto);
    m.tipo = tipo;
    const int id = qv::cash::recordMove(*dmData, m);
    if (id > 0)
        dmDatalocal->printCajaoper(id, false);
}

void Tfrmmesas::cmdUserClick()
{
    // Stopped by hand instead of with a TimerPause, so both ways out have to start it again under
    // the same conditions.
    tmRefresh->stop();
    TfrmChangeUsersoft w(this);
    // Esc or "Cancelar" keeps the user who was working; only "Salir del módulo" leaves.
    const bool switched = w.exec() == QDialog::Accepted;
    if (!switched) {
        if (FBRefreshPendiente && !Modificar->isChecked())
            tmRefresh->start();
        return;
    }
    lbUser->setText(dmData->FStrUser);
    // Must come before the line that shows the layout tools, which depends on whether the new user
    // has the checkbox. A user without it does not see the tools even if layout mode is still on.
    applyPrivileges();
    gbGeneral->setVisible(!Modificar->isHidden() && Modificar->isChecked());
    // Another user may hold other switches.
    applyEmployeeSwitches();
    refresh_listcuentas();
    if (FBRefreshPendiente && !Modificar->isChecked())
        tmRefresh->start();
}

void Tfrmmesas::cmdConfigClick()
{
    TimerPause pause(*this);
    TfrmConfig w(this);
    // The terminal settings are loaded again only after OK, so that the running program takes up
    // what was changed.
    if (w.exec() == QDialog::Accepted)
        dmData->LoadTermConfig();
}

void Tfrmmesas::cmdBillClick()
{
    TimerPause pause(*this);
    TfrmDocEditor editor(this);
    editor.FDisableMesas = false;
    editor.FnTypeDocPrev = 0;
    editor.Tag = 0;
    editor.FPMT = 0;
    editor.FNO_CUENTA.clear();
    editor.exec();
    // Sales made in the editor may have changed the tables, so the plan is read again whatever the
    // editor returned.
    refresh_cuartos();
}

void Tfrmmesas::cmdCloseMClick()
{
    ending(QDialog::Accepted);
}

// The one way out for the exit button and a failed start. m_userRefused records which of the two
// it was. With Tag 100 the window is closed, and a refused login also ends the application;
// otherwise the result goes back to the caller through done.
void Tfrmmesas::ending(int result)
{
    m_userRefused = result != QDialog::Accepted;
    if (Tag == 100) {
        close();
        if (result != QDialog::Accepted)
            QCoreApplication::exit(0);
        return;
    }
    done(result);
}

void Tfrmmesas::tmRefreshTimer()
{
    // Stopped during the refresh, so a slow database cannot cause a second tick before the first
    // is finished. The next interval starts only after the work is done.
    tmRefresh->stop();
    try {
        if (!FBOcultarCorquis)
            refresh_cuartos();
        refresh_listcuentas();
    } catch (...) {
        // A failed timed refresh is tried again at the next tick.
    }
    if (FBRefreshPendiente)
        tmRefresh->start();
}

// ---- Layout editing ---------------------------------------------------------------------------

void Tfrmmesas::ModificarClick()
{
    const bool on = Modificar->isChecked();
    // In layout mode the labels let the mouse through, so presses reach the tile frames below and
    // select them. Otherwise the labels take the clicks, and a release opens the table.
    for (QLabel *l : std::as_const(ListaSchedeL1))
        l->setAttribute(Qt::WA_TransparentForMouseEvents, on);
    if (on) {
        SelectOnRunTime->setActive(true);
        gbGeneral->show();
        tmRefresh->stop();
    } else {
        SelectOnRunTime->setActive(false);
        gbGeneral->hide();
        // Drops the selection, so no tile stays marked or reachable by the move and delete buttons
        // the next time layout mode is used.
        SelectOnRunTime->setSelectControl(nullptr);
        if (FBRefreshPendiente)
            tmRefresh->start();
    }
}

// Selects a tile in layout mode, clearing the old selection first. The general size button is
// available because a tile can lend its size to the others.
void Tfrmmesas::OnMesaClick(QWidget *Sender)
{
    if (!Modificar->isChecked())
        return;
    SelectOnRunTime->setSelectControl(nullptr);
    cxButton10->setEnabled(true);
    SelectOnRunTime->setSelectControl(Sender);
}

// Selects the picture itself, so it can be moved and resized like a tile. The general size button
// is turned off, since the picture's size is not meant for tiles.
void Tfrmmesas::OnMesaClickPlano()
{
    if (!Modificar->isChecked())
        return;
    SelectOnRunTime->setSelectControl(nullptr);
    cxButton10->setEnabled(false);
    SelectOnRunTime->setSelectControl(imgPlano);
}

// Watches the picture, the tiles and their labels. Left presses on the picture or a tile serve
// layout mode, and left releases on a label open the table. Nothing is swallowed: each event still
// goes on to its widget.
bool Tfrmmesas::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == imgPlano) {
            OnMesaClickPlano();
        } else if (auto *tile = qobject_cast<QFrame *>(watched); tile && ListaSchede.contains(tile)) {
            // A tile that is already selected is left alone, because OnMesaClick would first clear
            // the selection and then set it again.
            if (SelectOnRunTime->SelectControl() != tile)
                OnMesaClick(tile);
        }
    } else if (event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The table opens from the event loop, not from here, because Asignacioncuarto runs modal
        // windows and may delay this event for minutes. The QPointer covers a label that is
        // deleted before the call arrives.
        if (auto *label = qobject_cast<QLabel *>(watched); label && ListaSchedeL1.contains(label))
            QTimer::singleShot(0, this, [this, label = QPointer<QLabel>(label)] {
                if (label)
                    Asignacioncuarto(label);
            });
    }
    return QDialog::eventFilter(watched, event);
}

// Moves and resizes the selected control by the given pixels. That may be the picture as well as a
// tile, and in both cases the plan is fitted to the new extent.
void Tfrmmesas::nudge(int dx, int dy, int dw, int dh)
{
    QWidget *c = SelectOnRunTime->SelectControl();
    if (!c)
        return;
    c->setGeometry(c->x() + dx, c->y() + dy, c->width() + dw, c->height() + dh);
    fitPlan();
}

void Tfrmmesas::generalClick()
{
    QWidget *c = SelectOnRunTime->SelectControl();
    // The picture can be selected too, but only a tile may set the common size.
    if (!c || !ListaSchede.contains(qobject_cast<QFrame *>(c)))
        return;
    // Copies the size of the selected tile to every other one; their positions stay as they are.
    for (QFrame *t : std::as_const(ListaSchede))
        t->resize(c->size());
    fitPlan();
}

void Tfrmmesas::cmdSaveClick()
{
    {
        // The inner block destroys the splash before the message appears, so it cannot cover it.
        TfrmSplash splash(this);
        splash.show();
        save_croquis();
    }
    TSpanishDialog::MessageDlg(QStringLiteral("El croquis se ha guardado. "), mtInformation, mbOK);
}

void Tfrmmesas::cmdDeleteClick()
{
    QWidget *c = SelectOnRunTime->SelectControl();
    if (!c) {
        TSpanishDialog::MessageDlg(QStringLiteral("Seleccione mediante el ratón el elemento que desea borrar."),
                                   mtWarning, mbOK);
        return;
    }
    auto *tile = qobject_cast<QFrame *>(c);
    // A QLabel is a QFrame too, so the cast alone would let the picture through. Looking it up in
    // ListaSchede is what limits deletion to table tiles.
    if (!tile || !ListaSchede.contains(tile))
        return;
    const int id = fl::idFromName(tile->objectName());
    // Stays false if the check throws, so a table whose use could not be checked is not deleted.
    bool free = false;
    try {
        free = id > 0 && dmDatalocal->validate_delete(id);
    } catch (const qv::DbError &) {
    }
    if (free
        && TSpanishDialog::MessageDlg(QStringLiteral("¿Está seguro de eliminar la mesa seleccionada?"), mtConfirmation,
                                      mbYes | mbNo)
               == mrYes) {
        bool deleted = false;
        {
            QMutexLocker lock(&dmData->scriptLock());
            deleted = fl::deleteTable(dmData->dbQXV2(), id);
        }
        if (deleted) {
            // The selection is released before its tile goes, so the editor does not keep pointing
            // at a deleted widget.
            SelectOnRunTime->setSelectControl(nullptr);
            // Takes the tile out of both lists and closes the gap in memPanel. With tables 4, 7
            // and 9 at 0, 1 and 2, deleting 7 moves 9 from 2 to 1 and lowers FIDIndex from 3 to 2,
            // so the next new tile is again appended at the matching index.
            const int i = ListaSchede.indexOf(tile);
            ListaSchede.removeAt(i);
            ListaSchedeL1.removeAt(i);
            memPanel.erase(id);
            for (auto &[table, index] : memPanel)
                if (index > i)
                    --index;
            --FIDIndex;
            // Deleted from the event loop, after the current handler has returned; the label goes
            // with it as its child.
            tile->deleteLater();
        }
    }
    refresh_cuartos();
}

// Stops the timer and stores the list width before the window goes. It can run twice for one
// closing, since closeEvent calls it and QDialog may then go through done; the second run writes
// the same values again.
void Tfrmmesas::leaving()
{
    tmRefresh->stop();
    // A window that never finished FormShow has no width worth keeping.
    if (!m_loaded)
        return;
    // A hidden list is stored as 0, which FormShow later turns into a third of the window.
    // isHidden tells whether the list itself was hidden, regardless of whether the window is on
    // screen.
    if (dmStyles)
        dmStyles->JvAppXMLFileStorage1().writeInteger(ListWidthKey, pnLista->isHidden() ? 0 : splitter->sizes().value(1));
    sbPlano->horizontalScrollBar()->setValue(0);
    sbPlano->verticalScrollBar()->setValue(0);
}

// accept and reject both end here, so this covers every ending of the dialog by result. leaving
// goes first, while the splitter still has its sizes on screen.
void Tfrmmesas::done(int r)
{
    leaving();
    QDialog::done(r);
}

void Tfrmmesas::keyPressEvent(QKeyEvent *event)
{
    // Esc would reject the dialog, which the callers take for a refused user switch.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Covers closing by the window frame and the close call in ending, so the list width is stored on
// those ways out as well.
void Tfrmmesas::closeEvent(QCloseEvent *event)
{
    leaving();
    QDialog::closeEvent(event);
}
