/*
 * A dialog that lists products page by page, shows the focused one's sale price and hands the
 * chosen one back through public fields. Text from either search box goes to buscar, which reloads
 * the model and focuses the first row; a change of row or a model reset then refreshes the price.
 * Enter, a double click and the select button all meet in seleccionar, which fills the result
 * fields and accepts. Callers set FQtySearch and FStrDEsc before the first show, because prepare
 * reads them once at that moment; Tag is read at selection.
 */
#include "sales/pickers/frm_sel_product_ex2.h"

#include "core/modules/dm_data.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_datalocal.h"
#include "core/money/MoneyText.h"
#include "core/seams/CoreSeams.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/session/Config.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/TouchKeyboard.h"
#include "sales/pickers/ui/PickerWidgets.h"
#include "sales/quantity/frm_Qty.h"
#include "sales/seams/SalesSeams.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

using qv::sales::SaleProductRow;
using qv::ui::button;
using qv::ui::named;

namespace {

// The entries must stand in the order of the Column enum, since the rest of the code reaches
// columns through int(Column::X). Costo, for example, is the fourteenth entry and has index 13; a
// column added in one place only would shift every later one.
TfrmSelectProductEx2::Model::Columns columnSpecs()
{
    using R = SaleProductRow;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{
        {QStringLiteral("ID"), [](const R &r) { return QVariant(r.id); }, right},
        {QStringLiteral("Código"), [](const R &r) { return QVariant(r.code); }},
        {QStringLiteral("Código de proveedor"), [](const R &r) { return QVariant(r.codeEx); }},
        {QStringLiteral("Código de barras"), [](const R &r) { return QVariant(r.barcode); }},
        {QStringLiteral("Nombre del producto"), [](const R &r) { return QVariant(r.descShort); }},
        {QStringLiteral("Descripción opcional"), [](const R &r) { return QVariant(r.descLong); }},
        {QStringLiteral("Existencia"), [](const R &r) { return QVariant(qv::sales::stockText(r.qtyReal)); }, right},
        {QStringLiteral("Clase"), [](const R &r) { return QVariant(r.clase); }},
        {QStringLiteral("Marca"), [](const R &r) { return QVariant(r.marca); }},
        {QStringLiteral("Categoría"), [](const R &r) { return QVariant(r.categoria); }},
        {QStringLiteral("Grupo1"), [](const R &r) { return QVariant(r.grupo1); }},
        {QStringLiteral("Grupo2"), [](const R &r) { return QVariant(r.grupo2); }},
        {QStringLiteral("Unidad"), [](const R &r) { return QVariant(r.unidad); }},
        {QStringLiteral("Costo"), [](const R &r) { return QVariant(r.priceCost.toString(2)); }, right},
        {QStringLiteral("Virtual"), [](const R &r) { return qv::ui::flagText(r.fVirtual); }},
        {QStringLiteral("Pesado"), [](const R &r) { return qv::ui::flagText(r.fWeighted); }},
        {QStringLiteral("Kit"), [](const R &r) { return qv::ui::flagText(r.fKit); }},
        {QStringLiteral("IVA"), [](const R &r) { return QVariant(r.iva); }},
        {QStringLiteral("Clave SAT"), [](const R &r) { return QVariant(r.claveSat); }},
        {QStringLiteral("Proveedor"), [](const R &r) { return QVariant(r.proveedor); }},
        {QStringLiteral("Moneda"), [](const R &r) { return QVariant(r.moneda); }},
        {QStringLiteral("B_ONLINE"), [](const R &r) { return QVariant(r.bOnline); }},
        {QStringLiteral("B_SENDONLINE"), [](const R &r) { return QVariant(r.bSendOnline); }},
    }};
}

} // namespace

TfrmSelectProductEx2::TfrmSelectProductEx2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectProductEx2"));
    setWindowTitle(QStringLiteral("Seleccione el/los productos"));
    resize(1000, 700);
    // Default quantity prompt, which a caller may replace. The values are copied into answer
    // before dlg goes out of scope, and a cancelled dialog leaves answer untouched.
    askQuantity = [this](double proposed, QuantityAnswer &answer) {
        TfrmQty dlg(this);
        dlg.Tag = 0;
        dlg.FBBalanza = false;
        dlg.spnQty->setValue(proposed);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        answer.qty = dlg.spnQty->value();
        answer.notesShown = dlg.notesShown();
        answer.notes = dlg.edNotas->text();
        return true;
    };
    // The product id is ignored here, and the 0 passed on is the unit price. Without
    // dmdataPermisos the result is 0.0, which seleccionar treats as a cancelled weighing.
    weighProduct = [](int) { return dmdataPermisos ? dmdataPermisos->select_productoPesado(0) : 0.0; };
    auto *root = new QVBoxLayout(this);

    auto *tools = new QHBoxLayout;
    auto *productos = button("cmdProductos", QStringLiteral("Productos"));
    m_onVirtual = button("cmdOnVirtual", QStringLiteral("Virtualizar"));
    m_offVirtual = button("cmdOffVirtual", QStringLiteral("No virtual"));
    auto *cats = button("tbCats", QStringLiteral("Catálogos"));
    m_key = button("spnKey", QStringLiteral("Teclado"));
    // The keyboard types into the box that had the focus: its buttons never take it.
    m_key->setFocusPolicy(Qt::NoFocus);
    auto *minimize = button("cmdMin", QStringLiteral("Minimizar"));
    auto *maximize = button("cmdMax", QStringLiteral("Maximizar"));
    auto *close = button("cmdClose", QStringLiteral("Cerrar"));
    for (QPushButton *b : {productos, m_onVirtual, m_offVirtual, cats, m_key})
        tools->addWidget(b);
    tools->addStretch();
    for (QPushButton *b : {minimize, maximize, close})
        tools->addWidget(b);
    root->addLayout(tools);

    m_search = qv::ui::pickerSearch("spnBusqueda", "cxButton2");
    root->addWidget(m_search.panel);
    root->addWidget(m_search.find);

    m_model = new Model(columnSpecs(), this);
    m_grid = qv::ui::pickerGrid(m_model);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The filter sees Enter before the table does, so the key selects the product instead of being
    // handled by the view.
    m_grid->installEventFilter(this);
    root->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    auto *first = button("cmdFirst", QStringLiteral("|<"));
    auto *prev = button("cmdPrev", QStringLiteral("<"));
    auto *next = button("cmdNext", QStringLiteral(">"));
    auto *last = button("cmdLast", QStringLiteral(">|"));
    for (QPushButton *b : {first, prev, next, last})
        bottom->addWidget(b);
    bottom->addStretch();
    m_price = named(new QLabel(QStringLiteral("$0.00")), "lbVenta");
    QFont big = m_price->font();
    big.setPointSize(big.pointSize() * 2);
    m_price->setFont(big);
    bottom->addWidget(m_price);
    bottom->addStretch();
    auto *ok = button("cmdOk", QStringLiteral("Seleccionar [Enter]"));
    auto *cancel = button("cmdCancel", QStringLiteral("Cancelar [Esc]"));
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    root->addLayout(bottom);

    // The touch keyboard types into the search box without taking its focus; two
    // buttons move the panel out of the grid's way.
    m_keyboard = named(new QFrame(this), "pnlKeyboard");
    m_keyboard->setFrameShape(QFrame::StyledPanel);
    auto *kbColumn = new QVBoxLayout(m_keyboard);
    auto *kb = new QHBoxLayout;
    kbColumn->addLayout(kb);
    kbColumn->addWidget(new TouchKeyboard(m_keyboard));
    auto *kbTop = button("cmdKeyTop", QStringLiteral("^"));
    kbTop->setToolTip(QStringLiteral("Ctrl+F"));
    kbTop->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    auto *kbBottom = button("cmdKeyBottom", QStringLiteral("v"));
    kbBottom->setToolTip(QStringLiteral("Ctrl+L"));
    kbBottom->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    kbTop->setFocusPolicy(Qt::NoFocus);
    kbBottom->setFocusPolicy(Qt::NoFocus);
    kb->addWidget(kbTop);
    kb->addWidget(kbBottom);
    // The panel belongs to no layout, so it floats over the other widgets and placeKeyboard has to
    // give it a size and position whenever it opens.
    m_keyboard->hide();

    // The managers opened by this button and the catalogue button are optional hooks; while one is
    // unset, its button does nothing.
    connect(productos, &QPushButton::clicked, this, [this] {
        if (qv::salesSeams().openProductManager)
            qv::salesSeams().openProductManager(this);
    });
    connect(cats, &QPushButton::clicked, this, [this] {
        if (qv::coreSeams().openCatalogueManager)
            qv::coreSeams().openCatalogueManager(this);
    });
    connect(m_onVirtual, &QPushButton::clicked, this, [this] { marcarVirtual(1); });
    connect(m_offVirtual, &QPushButton::clicked, this, [this] { marcarVirtual(0); });
    connect(m_key, &QPushButton::clicked, this, [this] {
        m_keyboard->setVisible(!m_keyboard->isVisible());
        if (m_keyboard->isVisible())
            placeKeyboard(false);
    });
    connect(kbTop, &QPushButton::clicked, this, [this] { placeKeyboard(true); });
    connect(kbBottom, &QPushButton::clicked, this, [this] { placeKeyboard(false); });
    connect(minimize, &QPushButton::clicked, this, [this] { setWindowState(Qt::WindowNoState); });
    connect(maximize, &QPushButton::clicked, this, [this] { setWindowState(Qt::WindowMaximized); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &TfrmSelectProductEx2::seleccionar);
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmSelectProductEx2::seleccionar);
    connect(m_search.search, &QLineEdit::returnPressed, this, [this] { buscar(m_search.search->text()); });
    connect(m_search.buscar, &QPushButton::clicked, this, [this] { buscar(m_search.search->text()); });
    // The find box filters the list as it is typed; Enter there takes the highlighted row.
    connect(m_search.find, &QLineEdit::textEdited, this, [this](const QString &text) { buscar(text, false); });
    m_search.find->installEventFilter(this);
    // Enter never presses a button of its own: it searches in the search box and selects elsewhere.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // Clearing the box from code emits neither textEdited nor returnPressed, so only the explicit
    // buscar call reloads the list. Focus is set last so the user can type the next search at
    // once.
    connect(m_search.limpiar, &QPushButton::clicked, this, [this] {
        buscar(QString());
        m_search.search->clear();
        m_search.search->setFocus();
    });
    // With absolute set, only the sign of delta counts: -1 goes to row 0 and 1 to the last row
    // loaded so far, which need not be the last product of the catalogue. With 200 rows held, that
    // is row 199. Otherwise delta is added to the current row and focusRow keeps the result in
    // range.
    auto move = [this](int delta, bool absolute) {
        if (m_model->rowCount() == 0)
            return;
        const int current = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
        focusRow(absolute ? (delta < 0 ? 0 : m_model->rowCount() - 1) : current + delta);
        m_grid->setFocus();
    };
    connect(first, &QPushButton::clicked, this, [move] { move(-1, true); });
    connect(prev, &QPushButton::clicked, this, [move] { move(-1, false); });
    connect(next, &QPushButton::clicked, this, [move] { move(1, false); });
    connect(last, &QPushButton::clicked, this, [move] { move(1, true); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmSelectProductEx2::showFocusedPrice);
    // On a reset the selection model drops its current index without emitting currentRowChanged,
    // so the price must be refreshed here too or the label would keep that of a row no longer
    // shown.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmSelectProductEx2::showFocusedPrice);
}

// Preparation waits for the first show so that the caller can set the public fields after
// construction. The flag keeps later show events from repeating it, which would discard the user's
// search.
void TfrmSelectProductEx2::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_prepared) {
        m_prepared = true;
        prepare();
    }
}

void TfrmSelectProductEx2::prepare()
{
    // The quantity prompt proposes this value, so a missing or negative one becomes 1.
    if (FQtySearch <= 0)
        FQtySearch = 1;
    m_gridMode = dmDatalocal->modogrid();
    m_search.setGridMode(m_gridMode);
    const bool privileged = dmData->VerifyAccess(0x100);
    m_onVirtual->setVisible(privileged);
    m_offVirtual->setVisible(privileged);
    const bool keyboard = dmData->virtual_key_active();
    m_key->setVisible(keyboard);
    if (keyboard)
        m_grid->verticalHeader()->setDefaultSectionSize(40);
    qv::ui::restoreGridLayout(m_grid, QLatin1String(LayoutKey));
    qv::ui::applyCatalogueColumns(m_grid, {int(Column::Costo), int(Column::Codigo), int(Column::CodigoProveedor),
                                           int(Column::Marca), int(Column::Categoria), int(Column::Grupo1),
                                           int(Column::Grupo2)});
    // These two columns are hidden after the saved layout is restored, so a stored layout cannot
    // bring them back into view.
    m_grid->setColumnHidden(int(Column::BOnline), true);
    m_grid->setColumnHidden(int(Column::BSendOnline), true);

    // The first search uses the text supplied by the caller; a blank one lists the first page of
    // all products.
    buscar(FStrDEsc.trimmed());
    // In grid mode, focus goes to the grid when there are rows, so Enter selects straight away,
    // and to the search box when there are none, so another text can be typed. Outside grid mode
    // the find box takes the focus last, whatever the result was.
    if (m_model->rowCount() > 0) {
        if (m_gridMode)
            m_search.search->clear();
        m_grid->setFocus();
    } else if (m_gridMode) {
        m_search.search->setFocus();
    }
    if (!m_gridMode)
        m_search.find->setFocus();
}

// Accepting and rejecting both end in done, so the column layout is saved either way.
void TfrmSelectProductEx2::done(int r)
{
    qv::ui::saveGridLayout(m_grid, QLatin1String(LayoutKey));
    QDialog::done(r);
}

// The trimmed text is kept in m_lastSearch so that marcarVirtual can repeat the same search after
// changing products.
void TfrmSelectProductEx2::buscar(const QString &text, bool tell)
{
    m_lastSearch = text.trimmed();
    const qv::sales::SaleProductSearch search{m_lastSearch, dmData->activate_mesas()};
    const QSqlDatabase db = dmData->dbQXV2();
    // The loader is kept by the model for later pages, so it captures the connection and the
    // search by value. It receives the last row held, or null for the first page, which then
    // starts above id 0. If the grid ends at id 912, the next page holds up to 200 matching
    // products with ids from 913 up.
    m_model->loadPaged(
        [db, search](const SaleProductRow *last) {
            return qv::sales::saleProductPage(db, search, last ? last->id : 0, PageSize);
        },
        PageSize);
    if (m_model->rowCount() == 0) {
        // Searches made while typing pass false, so a half-typed word that matches nothing does
        // not interrupt the user with a message box.
        if (tell)
            TSpanishDialog::MessageDlg(QStringLiteral("No se encontraron productos."), mtError, mbOK);
        return;
    }
    focusRow(0);
}

// Any row number may be passed, as it is clamped to the loaded rows: with 30 rows, 35 becomes 29
// and -1 becomes 0. The empty check has to come first, because std::clamp is undefined when its
// upper bound, here -1, lies below the lower one.
void TfrmSelectProductEx2::focusRow(int row)
{
    if (m_model->rowCount() == 0)
        return;
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    m_grid->setCurrentIndex(m_model->index(row, int(Column::Nombre)));
    m_grid->selectRow(row);
}

// Does nothing when the product is not in the current search result, so the row focused before the
// call stays focused.
void TfrmSelectProductEx2::locate(int productId)
{
    while (true) {
        const auto &rows = m_model->rows();
        for (int i = 0; i < int(rows.size()); ++i) {
            if (rows[std::size_t(i)].id == productId) {
                focusRow(i);
                return;
            }
        }
        // Ids ascend, so a last id above the wanted one proves the product is absent. Looking for
        // 450 with pages ending at 210, 430 and 640, the loop fetches up to the third page; if 450
        // is not there, 640 > 450 ends it instead of reading the remaining catalogue.
        if (rows.empty() || rows.back().id > productId || !m_model->canFetchMore(QModelIndex()))
            return;
        m_model->fetchMore(QModelIndex());
    }
}

// The price is queried each time the focus moves, not stored in the row. With no current row, the
// default Currency value is shown.
void TfrmSelectProductEx2::showFocusedPrice()
{
    const QModelIndex current = m_grid->currentIndex();
    qv::Currency price;
    if (current.isValid())
        price = qv::sales::saleDisplayPrice(dmData->dbQXV2(), m_model->row(current.row()).id, Config::TaxIncluded());
    m_price->setText(qv::formatMaskMoney(price));
}

// There are three ways to finish: Tag 100 accepts at once, a product sold by weight asks for its
// weight, and any other asks for a quantity. Cancelling either prompt returns without accepting,
// so the picker stays open for another choice.
void TfrmSelectProductEx2::seleccionar()
{
    const QModelIndex current = m_grid->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid()) {
        TSpanishDialog::MessageDlg(
            QStringLiteral("No hay productos registrados en la base de datos. Presione el botón Productos ubicado\r\n"
                           "en la barra de herramientas superior de esta ventana."),
            mtError, mbOK);
        return;
    }
    const SaleProductRow &row = m_model->row(current.row());
    // These fields are filled before any prompt runs, so after a cancelled one they still describe
    // a product that was not taken. Callers may read them only once the dialog is accepted.
    FPID = row.id;
    FSTRP = row.descShort;
    FstrNotas.clear();
    Fqty = 1;
    if (Tag == 100) {
        accept();
        return;
    }
    // A weighed product never reaches the quantity prompt, so FQtySearch plays no part. A weight
    // of 1.250 is returned as Fqty, while 0 or less leaves the picker open.
    if (row.fWeighted == 1) {
        Fqty = weighProduct ? weighProduct(FPID) : 0;
        if (Fqty > 0)
            accept();
        return;
    }
    QuantityAnswer answer;
    if (!askQuantity || !askQuantity(FQtySearch, answer))
        return;
    // A zero line would later divide by zero in its tax rows.
    if (answer.qty <= 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("La cantidad no puede tener valor CERO."), mtError, mbOK);
        return;
    }
    Fqty = answer.qty;
    // When the notes panel was not shown, FstrNotas stays empty as cleared above.
    if (answer.notesShown)
        FstrNotas = answer.notes;
    accept();
}

// Applies the flag to every selected row, or to the current row when none is selected, then
// reloads the list so the grid shows the stored values.
void TfrmSelectProductEx2::marcarVirtual(int value)
{
    if (m_model->rowCount() == 0) {
        TSpanishDialog::MessageDlg(QStringLiteral("No hay productos registrados en la base de datos."), mtError, mbOK);
        return;
    }
    // The rows are copied, not referenced, because the reload below replaces the model's contents.
    std::vector<SaleProductRow> chosen;
    const QModelIndexList selected = m_grid->selectionModel()->selectedRows();
    for (const QModelIndex &i : selected)
        chosen.push_back(m_model->row(i.row()));
    if (chosen.empty() && m_grid->currentIndex().isValid())
        chosen.push_back(m_model->row(m_grid->currentIndex().row()));
    if (chosen.empty())
        return;
    const int lastId = chosen.back().id;
    if (!dmData->executeScript(qv::sales::virtualMarkScript(chosen, value)))
        TSpanishDialog::MessageDlg(QStringLiteral("No se finalizo la operación realize de nuevo"), mtError, mbOK);
    // The reload also runs after a failed script, so the grid shows what the database really
    // holds. buscar moves the focus to the first row and drops the pages fetched earlier, hence
    // locate afterwards, which fetches them again as far as the marked product.
    buscar(m_lastSearch);
    locate(lastId);
}

// The width is capped at 600 and otherwise leaves 5 pixels on each side: a dialog 1000 wide gives
// a panel of 600 at x 200, one 500 wide gives 490 at x 5. Raising it keeps the grid from covering
// it.
void TfrmSelectProductEx2::placeKeyboard(bool top)
{
    m_keyboard->adjustSize();
    m_keyboard->resize(std::min(width() - 10, 600), m_keyboard->sizeHint().height());
    const int x = (width() - m_keyboard->width()) / 2;
    m_keyboard->move(x, top ? 5 : height() - m_keyboard->height() - 5);
    m_keyboard->raise();
}

// Returning true consumes the key; whatever is not handled here goes on to the widget, so normal
// typing in the find box still works.
bool TfrmSelectProductEx2::eventFilter(QObject *o, QEvent *e)
{
    if ((o == m_grid || o == m_search.find) && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            seleccionar();
            return true;
        }
        // From the find box the arrows move the highlighted row, as in the grid.
        if (o == m_search.find && m_model->rowCount() > 0) {
            const int current = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0;
            // One page is the number of rows that fit in the view: 400 pixels at 40 per row give
            // 10. Both minimums of 1 matter: the inner one avoids a division by zero, the outer
            // one makes the key move even in a very low grid.
            const int page = std::max(1, m_grid->viewport()->height() / std::max(1, m_grid->rowHeight(0)));
            int target = -1;
            switch (k->key()) {
            case Qt::Key_Down: target = current + 1; break;
            case Qt::Key_Up: target = current - 1; break;
            case Qt::Key_PageDown: target = current + page; break;
            case Qt::Key_PageUp: target = current - page; break;
            default: break;
            }
            // A target of -1 is ambiguous: it means another key was pressed, but also Up from row
            // 0. Testing the two upward keys by name tells them apart, and focusRow then clamps
            // the negative target to row 0.
            if (target >= 0 || k->key() == Qt::Key_Up || k->key() == Qt::Key_PageUp) {
                // A step past the loaded rows first fetches one more page. From row 199 of 200,
                // Down gives 200, so the next page is read and the focus can move on; with no
                // further page, the clamp keeps it on the last row.
                if (target >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
                    m_model->fetchMore(QModelIndex());
                focusRow(target);
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}
