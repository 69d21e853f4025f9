/*
 * Captures products into the local `parts` table, either for a round of an account or for a quick
 * sale. In both windows picking a category or searching fills the product cards, and picking a
 * card inserts a line through dmDatalocal. The larger window also shows the lines, reading them
 * back from `parts` after a change, lets them be edited and saves them with saveCapture; the touch
 * window just adds lines and counts them. `parts` is state shared outside the windows, so the
 * larger one empties it when first shown and again when it closes.
 */
#include "cashier/accounts/frm_AddServicios.h"

#include "cashier/accounts/AccountCharge.h"
#include "cashier/accounts/frm_cobrar.h"
#include "cashier/accounts/frm_configimp.h"
#include "core/ui/NumberBoxes.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/MoneyText.h"
#include "core/ui/FormWidgets.h"
#include "inventory/seams/InventorySeams.h"
#include "sales/editor/DocEditor.h"
#include "sales/lineeditor/frm_Notasparteskit.h"
#include "sales/lineeditor/frm_product_editor_ex.h"
#include "sales/pickers/frm_sel_product_ex2.h"
#include "sales/quantity/frm_Qty.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace acc = qv::accounts;
using qv::Currency;

namespace qv::accounts::ui {

// The model shows either categories or products. Filling one list empties the other, and rowCount,
// data and idAt rely on that to tell which kind they hold.
void CardModel::setCategories(std::vector<CategoryCard> cards)
{
    beginResetModel();
    m_categories = std::move(cards);
    m_products.clear();
    endResetModel();
}

void CardModel::setProducts(std::vector<ProductCard> cards, const CardLook &look)
{
    beginResetModel();
    m_products = std::move(cards);
    m_categories.clear();
    m_look = look;
    endResetModel();
}

// A database error is logged and shown as an empty list, so the cards of the previous category do
// not stay on screen as if they belonged to the new one.
void CardModel::loadProducts(int category, const QString &search, int top, const CardLook &look)
{
    try {
        setProducts(productCards(dmData->dbQXV2(), category, search, top), look);
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("productos: ") + QString::fromUtf8(e.what()));
        setProducts({}, look);
    }
}

int CardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_categories.size() + m_products.size());
}

QVariant CardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::size_t r = std::size_t(index.row());
    if (!m_categories.empty())
        return role == Qt::DisplayRole ? QVariant(m_categories[r].name) : QVariant();
    const ProductCard &p = m_products[r];
    if (role == Qt::DisplayRole)
        return m_look.showCode ? p.code + QLatin1Char('\n') + p.desc : p.desc;
    if (role == Qt::DecorationRole && m_look.showPicture && !p.picture.isEmpty()) {
        // The bytes are decoded each time the view asks for the icon; a picture that cannot be
        // decoded leaves the card with text alone.
        const QImage image = QImage::fromData(p.picture);
        if (!image.isNull())
            return QIcon(QPixmap::fromImage(image));
    }
    if (role == Qt::ToolTipRole)
        return p.desc;
    return {};
}

// Returns 0 for a row outside the list, such as -1 when nothing is current. Callers depend on it:
// 0 as a category means a text search, and 0 as a product adds nothing.
int CardModel::idAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    return m_categories.empty() ? m_products[std::size_t(row)].id : m_categories[std::size_t(row)].id;
}

QListView *cardView(const char *name, QAbstractItemModel *model, QSize grid)
{
    auto *v = qv::ui::named(new QListView, name);
    v->setModel(model);
    v->setViewMode(QListView::IconMode);
    v->setResizeMode(QListView::Adjust);
    v->setMovement(QListView::Static);
    v->setGridSize(grid);
    v->setIconSize(QSize(grid.width() - 20, grid.height() / 2));
    v->setWordWrap(true);
    v->setUniformItemSizes(true);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return v;
}

// Derives cell sizes from line counts, measured in the products view's font for both views. With a
// line of 16 pixels, 4 picture lines, 2 description lines and 1 shown code line, the product cell
// is 64 + 48 + 12 = 124 pixels high. Counts that add up to 0 leave the sizes set by cardView.
void applyCardLines(QListView *products, QListView *categories, const CardLook &look)
{
    const int line = products->fontMetrics().lineSpacing();
    const int picture = look.showPicture ? look.pictureLines * line : 0;
    const int text = (look.descLines + (look.showCode ? look.codeLines : 0)) * line;
    if (picture + text > 0) {
        const int width = products->gridSize().width();
        products->setIconSize(QSize(width - 20, std::max(picture, 1)));
        products->setGridSize(QSize(width, picture + text + 12));
    }
    if (look.categoryLines > 0) {
        const int height = look.categoryLines * line + 12;
        categories->setGridSize(QSize(categories->gridSize().width(), height));
        categories->setFixedHeight(height + 20);
    }
}

} // namespace qv::accounts::ui

namespace {

// Clamps the target, so stepping past either end stays on the card there, and a step from -1 lands
// on the first. It moves the current card without emitting `clicked`, so a caller that wants the
// products of the new category must load them itself.
void moveCurrent(QListView *v, int to)
{
    const int n = v->model()->rowCount();
    if (n == 0)
        return;
    v->setCurrentIndex(v->model()->index(qBound(0, to, n - 1), 0));
}

int currentRow(const QListView *v) { return v->currentIndex().isValid() ? v->currentIndex().row() : -1; }

// The four buttons that walk the product cards.
void walkButtons(QHBoxLayout *row, QListView *cards, QPushButton *&first, QPushButton *&prev, QPushButton *&next,
                 QPushButton *&last)
{
    first = qv::ui::button("cxGotoFirstP", QStringLiteral("|<"));
    prev = qv::ui::button("cmdProdPrev", QStringLiteral("<"));
    next = qv::ui::button("cmdProdNext", QStringLiteral(">"));
    last = qv::ui::button("cxGotoLast", QStringLiteral(">|"));
    for (QPushButton *b : {first, prev, next, last})
        row->addWidget(b);
    QObject::connect(first, &QPushButton::clicked, cards, [cards] { moveCurrent(cards, 0); });
    QObject::connect(prev, &QPushButton::clicked, cards, [cards] { moveCurrent(cards, currentRow(cards) - 1); });
    QObject::connect(next, &QPushButton::clicked, cards, [cards] { moveCurrent(cards, currentRow(cards) + 1); });
    QObject::connect(last, &QPushButton::clicked, cards,
                     [cards] { moveCurrent(cards, cards->model()->rowCount() - 1); });
}

void info(const QString &text) { TSpanishDialog::MessageDlg(text, mtInformation, mbOK); }
void error(const QString &text) { TSpanishDialog::MessageDlg(text, mtError, mbOK); }

} // namespace

// ---- TfrmAddServicios ---------------------------------------------------------------------

TfrmAddServicios::TfrmAddServicios(QWidget *parent) : QDialog(parent)
{
    using qv::ui::button;
    using qv::ui::named;
    setObjectName(QStringLiteral("frmAddServicios"));
    setWindowTitle(QStringLiteral("Agregar servicios"));
    resize(1010, 720);
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    outer->addLayout(left, 3);
    panelMesa = named(new QLabel(QStringLiteral("MESA")), "panelMesa");
    QFont big = panelMesa->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    panelMesa->setFont(big);
    left->addWidget(panelMesa);

    sqlCate = new acc::ui::CardModel(this);
    sqlSearchCate = new acc::ui::CardModel(this);
    auto *catRow = new QHBoxLayout;
    cmdCatPr = button("cmdCatPr", QStringLiteral("<"));
    cmdCatPr->setToolTip(QStringLiteral("Ctrl+F"));
    cmdCatNext = button("cmdCatNext", QStringLiteral(">"));
    cmdCatNext->setToolTip(QStringLiteral("Ctrl+L"));
    cardCategoria = acc::ui::cardView("cardCategoria", sqlCate, QSize(120, 56));
    cardCategoria->setFlow(QListView::LeftToRight);
    cardCategoria->setWrapping(false);
    cardCategoria->setFixedHeight(76);
    catRow->addWidget(cmdCatPr);
    catRow->addWidget(cardCategoria, 1);
    catRow->addWidget(cmdCatNext);
    left->addLayout(catRow);

    auto *searchRow = new QHBoxLayout;
    edCodebar = named(new QLineEdit, "edCodebar");
    edCodebar->setPlaceholderText(QStringLiteral("Buscar"));
    spnQty = named(new qv::ui::NumberSpinBox, "spnQty");
    spnQty->setDecimals(3);
    // The lower bound keeps a quantity from being zero or negative; three decimals allow fractions
    // such as 0.250.
    spnQty->setRange(0.001, 99999);
    spnQty->setValue(1);
    spnQty->setPrefix(QStringLiteral("No. "));
    cmdAdd = button("cmdAdd", QStringLiteral("..."));
    searchRow->addWidget(edCodebar, 1);
    searchRow->addWidget(spnQty);
    searchRow->addWidget(cmdAdd);
    left->addLayout(searchRow);

    cardSpeedproductos = acc::ui::cardView("cardSpeedproductos", sqlSearchCate, QSize(140, 110));
    left->addWidget(cardSpeedproductos, 1);
    auto *walk = new QHBoxLayout;
    walkButtons(walk, cardSpeedproductos, cxGotoFirstP, cmdProdPrev, cmdProdNext, cxGotoLast);
    cxGotoFirstP->setToolTip(QStringLiteral("F2"));
    walk->addStretch();
    SpeedButton1 = button("SpeedButton1", QStringLiteral("Impresoras"));
    cmdProducto = button("cmdProducto", QStringLiteral("Nuevo producto"));
    walk->addWidget(SpeedButton1);
    walk->addWidget(cmdProducto);
    left->addLayout(walk);

    auto *right = new QVBoxLayout;
    outer->addLayout(right, 2);
    // These columns must stay in the order of the Column enum, which is used below to pick the one
    // that stretches.
    sqlParts = new Model({{
                             {QStringLiteral("Cantidad"), [](const Line &l) { return l.qty; },
                              Qt::AlignRight | Qt::AlignVCenter},
                             {QStringLiteral("Descripción"), [](const Line &l) { return l.desc; }},
                             {QStringLiteral("Precio"), [](const Line &l) { return qv::formatMaskMoney(l.precioReal); },
                              Qt::AlignRight | Qt::AlignVCenter},
                             {QStringLiteral("Total"), [](const Line &l) { return qv::formatMaskMoney(l.total); },
                              Qt::AlignRight | Qt::AlignVCenter},
                         }},
                         this);
    tvPartsAddS = named(new QTableView, "tvPartsAddS");
    tvPartsAddS->setModel(sqlParts);
    tvPartsAddS->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvPartsAddS->setSelectionMode(QAbstractItemView::SingleSelection);
    tvPartsAddS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvPartsAddS->verticalHeader()->hide();
    tvPartsAddS->horizontalHeader()->setSectionResizeMode(int(Column::Descripcion), QHeaderView::Stretch);
    right->addWidget(tvPartsAddS, 1);
    edTotal = named(new QLineEdit, "edTotal");
    edTotal->setReadOnly(true);
    edTotal->setAlignment(Qt::AlignRight);
    edTotal->setFont(big);
    right->addWidget(edTotal);
    auto *lineButtons = new QHBoxLayout;
    cmdEdit = button("cmdEdit", QStringLiteral("Editar"));
    cmdEdit->setToolTip(QStringLiteral("F3"));
    cmdDelete = button("cmdDelete", QStringLiteral("Eliminar"));
    cmdDelete->setToolTip(QStringLiteral("F4"));
    spnNotas = button("spnNotas", QStringLiteral("Notas"));
    for (QPushButton *b : {cmdEdit, cmdDelete, spnNotas})
        lineButtons->addWidget(b);
    right->addLayout(lineButtons);
    auto *saveRow = new QHBoxLayout;
    cmdOk = button("cmdOk", QStringLiteral("Guardar"));
    cmdCancel = button("cmdCancel", QStringLiteral("Cancelar"));
    cmdOk->setMinimumHeight(50);
    cmdCancel->setMinimumHeight(50);
    saveRow->addWidget(cmdOk);
    saveRow->addWidget(cmdCancel);
    right->addLayout(saveRow);

    connect(cardCategoria, &QListView::clicked, this,
            [this](const QModelIndex &i) { select_prod_x_categoria(sqlCate->idAt(i.row())); });
    connect(cmdProducto, &QPushButton::clicked, this, [this] {
        // The product window is reached through a seam that may be unset. An id above 0 means a
        // product was created, and the category is read again so it can appear; with no current
        // category the first one is used.
        const auto &create = qv::inventorySeams().createProduct;
        if (create && create(this, {}) > 0)
            select_prod_x_categoria(sqlCate->idAt(std::max(currentRow(cardCategoria), 0)));
    });
    connect(cmdCatPr, &QPushButton::clicked, this, [this] { stepCategory(-1); });
    connect(cmdCatNext, &QPushButton::clicked, this, [this] { stepCategory(1); });
    connect(cardSpeedproductos, &QListView::clicked, this,
            [this](const QModelIndex &i) { addProduct(sqlSearchCate->idAt(i.row())); });
    connect(edCodebar, &QLineEdit::returnPressed, this, &TfrmAddServicios::searchClick);
    connect(cmdAdd, &QPushButton::clicked, this, &TfrmAddServicios::pickProduct);
    connect(tvPartsAddS, &QTableView::doubleClicked, this, &TfrmAddServicios::quantityClick);
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmAddServicios::editClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmAddServicios::deleteClick);
    connect(spnNotas, &QPushButton::clicked, this, &TfrmAddServicios::notesClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmAddServicios::saveClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        Tfrmconfigimp areas(this);
        areas.FIDUser = dmData->FIdUser;
        areas.exec();
    });
}

// Sets the window up on its first showing, because Tag is assigned after construction and decides
// which buttons appear. Qt sends this event again whenever the window is shown after being hidden;
// without the m_shown guard the captured lines would be cleared then.
void TfrmAddServicios::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    dmData->FBDescCNEG = dmData->b_permitirdescuento_NEG();
    cmdEdit->setVisible(dmData->VerifyAccess(4194304));
    SpeedButton1->setVisible(dmData->VerifyAccess(1) && Tag != acc::QuickSaleMain);
    cmdProducto->setVisible(dmData->VerifyAccess(128) && Tag != acc::QuickSaleMain);
    cmdProducto->setEnabled(bool(qv::inventorySeams().createProduct));
    Ffolio = 0;
    // Starts from an empty working table, so lines left by another capture do not enter this one.
    // It must come before refreshLines.
    dmData->ClearTempParts();
    FMultiImpuesto = dmData->multi_impuesto_activado();
    m_look = acc::cardLook(dmData->dbQXV2());
    acc::ui::applyCardLines(cardSpeedproductos, cardCategoria, m_look);
    try {
        sqlCate->setCategories(acc::categoryCards(dmData->dbQXV2(), false));
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("categorías: ") + QString::fromUtf8(e.what()));
    }
    if (sqlCate->rowCount() > 0) {
        moveCurrent(cardCategoria, 0);
        select_prod_x_categoria(sqlCate->idAt(0));
    }
    refreshLines();
    edCodebar->setFocus();
}

// accept, reject and the title bar's close all end here, so the working lines are discarded
// however the window closes.
void TfrmAddServicios::done(int r)
{
    dmData->ClearTempParts();
    QDialog::done(r);
}

// At either end the same category is loaded again. With no categories the row is -1, idAt gives 0
// and the step turns into a search for the text in the box.
void TfrmAddServicios::stepCategory(int delta)
{
    moveCurrent(cardCategoria, currentRow(cardCategoria) + delta);
    select_prod_x_categoria(sqlCate->idAt(currentRow(cardCategoria)));
}

void TfrmAddServicios::select_prod_x_categoria(int category)
{
    // The limit is 0 because this window lists its categories without the best sellers, the one
    // case that uses it.
    sqlSearchCate->loadProducts(category, edCodebar->text(), 0, m_look);
}

// Rebuilds the grid from `parts` and keeps the same line selected by its seq, since row positions
// shift when a line is removed. If that seq is gone, the last row is selected: of 1, 2 and 3,
// losing 2 leaves 3 selected.
void TfrmAddServicios::refreshLines()
{
    std::vector<Line> rows;
    QSqlQuery q = qv::run(dmData->dbLocal(), QStringLiteral("select seq, qty, desc_short, precio_real, total, is_kit, obs_ "
                                                            "from parts order by seq"));
    // is_kit is accepted both as the number 1 and as the text true.
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toDouble(), qv::dbText(q.value(2)),
                        Currency::fromVariant(q.value(3)), Currency::fromVariant(q.value(4)),
                        q.value(5).toInt() == 1 || q.value(5).toString() == QLatin1String("true"),
                        qv::dbText(q.value(6))});
    // Must be read before load, which replaces the rows that focusedSeq looks in.
    const int keep = focusedSeq();
    sqlParts->load(std::move(rows));
    for (int i = 0; i < sqlParts->rowCount(); ++i)
        if (sqlParts->row(i).seq == keep || i == sqlParts->rowCount() - 1) {
            tvPartsAddS->selectRow(i);
            if (sqlParts->row(i).seq == keep)
                break;
        }
    edTotal->setText(qv::formatMaskMoney(Currency::fromDouble(dmDatalocal->UpdateAmounts())));
}

// Falls back to the first row when none is current and gives -1 for an empty list, which
// refreshLines takes as no line to keep.
int TfrmAddServicios::focusedSeq() const
{
    const QModelIndex i = tvPartsAddS->currentIndex();
    const int row = i.isValid() ? i.row() : (sqlParts->rowCount() > 0 ? 0 : -1);
    return row >= 0 && row < sqlParts->rowCount() ? sqlParts->row(row).seq : -1;
}

// The quantity is checked before anything is inserted; if it is refused, the box and the search
// text stay for correction. After the insert both are reset, so the next scan or tap starts at 1.
void TfrmAddServicios::addProduct(int productId)
{
    if (!qv::ui::numberAccepted(spnQty))
        return;
    if (productId <= 0)
        return;
    dmDatalocal->Insertlocal(1, QString::number(productId), Currency(), spnQty->value(), FMultiImpuesto, true);
    refreshLines();
    spnQty->setValue(1);
    edCodebar->clear();
    edCodebar->setFocus();
}

void TfrmAddServicios::searchClick()
{
    if (edCodebar->text().trimmed().isEmpty()) {
        info(QString::fromUtf8(acc::SinCodigo));
        return;
    }
    // Clearing the selection shows that the cards no longer belong to a chosen category. The
    // current index stays, so the step buttons go on from the category visited last.
    cardCategoria->clearSelection();
    select_prod_x_categoria(0);
}

void TfrmAddServicios::pickProduct()
{
    TfrmSelectProductEx2 picker(this);
    picker.Tag = 0;
    picker.FQtySearch = spnQty->value();
    picker.grid()->setProperty("Tag", 1000);
    if (picker.exec() == QDialog::Accepted && picker.FPID > 0) {
        // addProduct takes its quantity from this box, so the picker's quantity has to be put
        // there first; zero or less becomes 1.
        spnQty->setValue(picker.Fqty > 0 ? picker.Fqty : 1);
        addProduct(picker.FPID);
    }
    spnQty->setValue(1);
    // addProduct empties the search box, so text is left here when nothing was added, and the
    // cards for it are loaded again.
    if (!edCodebar->text().trimmed().isEmpty())
        select_prod_x_categoria(0);
}

void TfrmAddServicios::quantityClick()
{
    if (sqlParts->rowCount() == 0) {
        error(QString::fromUtf8(acc::NotaSinConceptos));
        return;
    }
    const int seq = focusedSeq();
    const auto line = qv::editor::lineBySeq(seq);
    if (!line)
        return;
    TfrmQty dlg(this);
    dlg.FstrNotasEdit = line->notes;
    dlg.spnQty->setValue(line->qty);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The notes text is passed when the dialog showed that field; otherwise an empty text goes in.
    // The grid is read again only if setQuantity reports success.
    if (qv::editor::setQuantity(seq, dlg.spnQty->value(), dlg.notesShown() ? dlg.edNotas->text() : QString(),
                                qv::editor::Nota, false, FMultiImpuesto))
        refreshLines();
}

void TfrmAddServicios::editClick()
{
    if (sqlParts->rowCount() == 0)
        return;
    if (acc::editLinePriceDialog(this, focusedSeq(), 150, false, FMultiImpuesto))
        refreshLines();
    edCodebar->setFocus();
}

void TfrmAddServicios::deleteClick()
{
    if (sqlParts->rowCount() == 0) {
        error(QString::fromUtf8(acc::SinConceptos));
        return;
    }
    acc::removeWorkingLine(focusedSeq());
    refreshLines();
}

void TfrmAddServicios::notesClick()
{
    if (sqlParts->rowCount() == 0) {
        error(QString::fromUtf8(acc::NotaSinConceptos));
        return;
    }
    // Seq and row fall back to the first line in the same way, so both name the same line. The
    // copy of it stays valid while a dialog is open.
    const int seq = focusedSeq();
    const int row = tvPartsAddS->currentIndex().isValid() ? tvPartsAddS->currentIndex().row() : 0;
    const Line l = sqlParts->row(row);
    // A kit line goes to the product editor, which is told its seq; other lines get a single text
    // kept in obs_.
    if (l.kit) {
        TfrmProductEditorEx dlg(this);
        dlg.Tag = 250;
        dlg.FIDSeq = seq;
        dlg.exec();
        return;
    }
    TfrmNotasparteskit dlg(this);
    dlg.edComentario->setPlainText(l.obs);
    if (dlg.exec() != QDialog::Accepted)
        return;
    dmData->executeScriptLocal(
        {{QStringLiteral("update parts set obs_ = ? where seq = ?"), {dlg.edComentario->toPlainText(), seq}}});
    refreshLines();
}

// Saves the captured lines and decides whether the window stays. Failed shows a message and keeps
// the lines for another try; Nothing keeps the window open with no message from here; Saved closes
// it, except in QuickSaleMain, where it stays for the next sale.
void TfrmAddServicios::saveClick()
{
    // Keeps a second press from starting another save while this one runs.
    cmdOk->setEnabled(false);
    // Starts as Failed so that an exception, which is logged below, ends in the same message as a
    // refused save.
    acc::CaptureOutcome o = acc::CaptureOutcome::Failed;
    try {
        const bool multiTax = FMultiImpuesto;
        // The charge is handed over as a callback, so saveCapture decides when to run it, after
        // its stock check; an account round does not use it.
        o = acc::saveCapture(Tag, FIDEspera, FBAddProdCuenta, panelMesa->text(), FMultiImpuesto,
                             [multiTax](int client, Currency total, Currency sub, Currency tax) {
                                 return dmDatalocal->save_documento_notas(0, client, total, sub, tax, 0,
                                                                          dmData->FIdUser,
                                                                          QString::fromUtf8(acc::VentaRapida), multiTax,
                                                                          true, false, true, 0, false);
                             });
    } catch (const std::exception &e) {
        TdmData::Bitacora(QStringLiteral("captura: ") + QString::fromUtf8(e.what()));
    }
    cmdOk->setEnabled(true);
    Ffolio = 0;
    if (o == acc::CaptureOutcome::Failed)
        info(QString::fromUtf8(acc::NoGuardado));
    if (o != acc::CaptureOutcome::Saved)
        return;
    if (Tag == acc::QuickSaleMain) {
        refreshLines();
        edCodebar->setFocus();
        return;
    }
    accept();
}

// ---- TfrmAddServiciosTouch ------------------------------------------------------------------

TfrmAddServiciosTouch::TfrmAddServiciosTouch(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddServiciosTouch"));
    setWindowTitle(QStringLiteral("Agregar servicios"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(1000, 700);
    auto *l = new QVBoxLayout(this);
    memCate = new acc::ui::CardModel(this);
    sqlSearchCate = new acc::ui::CardModel(this);
    cardCategoria = acc::ui::cardView("cardCategoria", memCate, QSize(130, 60));
    cardCategoria->setFlow(QListView::LeftToRight);
    cardCategoria->setWrapping(false);
    cardCategoria->setFixedHeight(80);
    l->addWidget(cardCategoria);
    edCodebar = qv::ui::named(new QLineEdit, "edCodebar");
    edCodebar->setPlaceholderText(QStringLiteral("Buscar"));
    l->addWidget(edCodebar);
    cardSpeedproductos = acc::ui::cardView("cardSpeedproductos", sqlSearchCate, QSize(150, 120));
    l->addWidget(cardSpeedproductos, 1);
    auto *bottom = new QHBoxLayout;
    walkButtons(bottom, cardSpeedproductos, cxGotoFirstP, cmdProdPrev, cmdProdNext, cxGotoLast);
    cxGotoFirstP->setToolTip(QStringLiteral("F3"));
    cxGotoLast->setToolTip(QStringLiteral("F4"));
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("Artículos agregados : ")));
    edQtyT = qv::ui::named(new QLineEdit, "edQtyT");
    edQtyT->setReadOnly(true);
    edQtyT->setMaximumWidth(80);
    bottom->addWidget(edQtyT);
    cmdOk = qv::ui::button("cmdOk", QStringLiteral("Salir F5"));
    bottom->addWidget(cmdOk);
    l->addLayout(bottom);
    // Counts products added, not money, although it is a Currency.
    FTTotal = Currency();
    connect(cardCategoria, &QListView::clicked, this,
            [this](const QModelIndex &i) { select_prod_x_categoria(memCate->idAt(i.row())); });
    connect(cardSpeedproductos, &QListView::clicked, this,
            [this](const QModelIndex &i) { addProduct(sqlSearchCate->idAt(i.row())); });
    connect(cardSpeedproductos, &QListView::activated, this,
            [this](const QModelIndex &i) { addProduct(sqlSearchCate->idAt(i.row())); });
    connect(edCodebar, &QLineEdit::returnPressed, this, [this] {
        if (edCodebar->text().trimmed().isEmpty())
            info(QString::fromUtf8(acc::SinCodigo));
        else
            select_prod_x_categoria(0);
    });
    // Leaving by this button keeps the added lines in the working table; this window does not
    // clear it, unlike TfrmAddServicios.
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
}

// Loads everything again at each showing, with no first-time guard, and leaves the working lines
// as they are. The look must come before the products, because FTopPedidos is taken from it and
// limits the best sellers.
void TfrmAddServiciosTouch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    dmData->FBDescCNEG = dmData->b_permitirdescuento_NEG();
    FMultiImpuesto = dmData->multi_impuesto_activado();
    m_look = acc::cardLook(dmData->dbQXV2());
    acc::ui::applyCardLines(cardSpeedproductos, cardCategoria, m_look);
    FTopPedidos = m_look.topSellers;
    try {
        memCate->setCategories(acc::categoryCards(dmData->dbQXV2(), true));
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("categorías: ") + QString::fromUtf8(e.what()));
    }
    moveCurrent(cardCategoria, 0);
    select_prod_x_categoria(acc::BestSellers);
    cardCategoria->setFocus();
}

// Handles the keys the focused child did not take. Keys without a case go to QDialog, which closes
// the window on Esc.
void TfrmAddServiciosTouch::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        cardCategoria->setFocus();
        moveCurrent(cardCategoria, 0);
        // Row 0 is the best sellers; with no categories loaded idAt gives 0 and this becomes a
        // text search.
        select_prod_x_categoria(memCate->idAt(0));
        return;
    case Qt::Key_F2: edCodebar->setFocus(); return;
    case Qt::Key_F3: moveCurrent(cardSpeedproductos, 0); return;
    case Qt::Key_F4: moveCurrent(cardSpeedproductos, sqlSearchCate->rowCount() - 1); return;
    case Qt::Key_F5: accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void TfrmAddServiciosTouch::select_prod_x_categoria(int category)
{
    sqlSearchCate->loadProducts(category, edCodebar->text(), FTopPedidos, m_look);
}

// Adds one unit per tap and counts it only when Insertlocal reports success, so three accepted
// taps show 3, even on the same card.
void TfrmAddServiciosTouch::addProduct(int productId)
{
    if (productId <= 0)
        return;
    if (dmDatalocal->Insertlocal(1, QString::number(productId), Currency(), 1, FMultiImpuesto, true)) {
        FTTotal = FTTotal + Currency::fromUnits(1);
        edQtyT->setText(QString::number(FTTotal.toDouble(), 'g', 15));
    }
    edCodebar->clear();
    edCodebar->setFocus();
}

namespace qv::accounts {

// The fields are set before exec because showEvent reads Tag. The label text is also used as the
// account name when saving. In QuickSaleMain a saved sale does not accept the window, so false
// does not mean that nothing was sold.
bool openCaptureWindow(QWidget *parent, int tag, int id, const QString &cuenta, bool addingToAccount)
{
    TfrmAddServicios w(parent);
    w.Tag = tag;
    w.FIDEspera = id;
    w.FBAddProdCuenta = addingToAccount;
    w.panelMesa->setText(isQuickSale(tag) ? QString::fromUtf8(VentaRapida) : cuenta);
    return w.exec() == QDialog::Accepted;
}

} // namespace qv::accounts
