/*
 * Lets the user pick a product from a grid of associations while a side panel follows the focused
 * row. Rows come either from the caller's FQuery, run when the window is shown, or from the filter
 * bar; both go through showRows. Moving through the grid triggers rowFocused, which rereads prices
 * and picture from the database for each row. The chosen product is left in FID, which the caller
 * reads after the dialog is accepted.
 */
#include "products/quick/frm_select_asoc.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "products/editor/ui/EditorWidgets.h"
#include "products/lookup/PriceLookup.h"
#include "products/ui/GridLayouts.h"
#include "products/ui/ProductWidgets.h"
#include "products/workshop/ui/AssocColumns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::named;
namespace pq = qv::products;
namespace pui = qv::products::ui;

TfrmSelectAsoc::TfrmSelectAsoc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectAsoc"));
    setWindowTitle(QStringLiteral("Lista de asociación"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    chMarca = named(new QCheckBox(QStringLiteral("Marca :")), "chMarca");
    lucbMarca = named(new QComboBox, "lucbMarca");
    chModelo = named(new QCheckBox(QStringLiteral("Modelo :")), "chModelo");
    lucbModelo = named(new QComboBox, "lucbModelo");
    lucbMarca->setEnabled(false);
    lucbModelo->setEnabled(false);
    auto *filter = qv::ui::button("cmdFiltrar", QStringLiteral("Filtrar"));
    edDescripcion = named(new QLineEdit, "edDescripcion");
    // The casts give the initializer list a single element type, which the compiler cannot deduce
    // from mixed widget pointers.
    for (QWidget *w : {static_cast<QWidget *>(chMarca), static_cast<QWidget *>(lucbMarca),
                       static_cast<QWidget *>(chModelo), static_cast<QWidget *>(lucbModelo)})
        bar->addWidget(w);
    bar->addWidget(filter);
    bar->addWidget(new QLabel(QStringLiteral("Descripción :")));
    bar->addWidget(edDescripcion, 1);
    layout->addLayout(bar);

    m_model = new Model(pui::assocColumns<Column>(true), this);
    tvAsoc = pui::rowGrid("tvAsoc", m_model);
    lbDescLong = named(new QLabel, "lbDescLong");
    lbDescLong->setWordWrap(true);
    auto *gridSide = new QWidget;
    auto *gridLayout = new QVBoxLayout(gridSide);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(tvAsoc, 1);
    gridLayout->addWidget(lbDescLong);

    auto *side = named(new QWidget, "pnSide");
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->addWidget(new QLabel(QStringLiteral("Foto")));
    imgFoto = named(new QLabel, "imgFoto");
    imgFoto->setFixedSize(220, 220);
    imgFoto->setAlignment(Qt::AlignCenter);
    sideLayout->addWidget(imgFoto);
    sideLayout->addWidget(new QLabel(QStringLiteral("Precios")));
    m_prices = new QStandardItemModel(0, 2, this);
    m_prices->setHorizontalHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Precio de venta")});
    tvPrecios = pui::rowGrid("tvPrecios", m_prices);
    sideLayout->addWidget(tvPrecios, 1);

    auto *split = named(new QSplitter, "splitter");
    split->addWidget(gridSide);
    split->addWidget(side);
    split->setStretchFactor(0, 1);
    layout->addWidget(split, 1);
    cmdOk = qv::ui::okCancelRow(this, layout);

    connect(chMarca, &QCheckBox::toggled, lucbMarca, &QWidget::setEnabled);
    connect(chModelo, &QCheckBox::toggled, lucbModelo, &QWidget::setEnabled);
    // activated fires on a user's choice and not when code refills the list, so filling the brands
    // does not query the models.
    connect(lucbMarca, &QComboBox::activated, this, &TfrmSelectAsoc::brandLeft);
    connect(filter, &QPushButton::clicked, this, &TfrmSelectAsoc::cmdFiltrarClick);
    connect(edDescripcion, &QLineEdit::returnPressed, this, &TfrmSelectAsoc::cmdFiltrarClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmSelectAsoc::cmdOkClick);
    // The signal belongs to the view's selection model, which setModel would replace. New rows
    // therefore have to be loaded into m_model; swapping the model would lose this connection.
    connect(tvAsoc->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmSelectAsoc::rowFocused);
    // A double click acts as OK only while that button is visible; with cmdOk hidden the window
    // can be browsed but not used to choose.
    connect(tvAsoc, &QTableView::doubleClicked, this, [this] {
        if (cmdOk->isVisible())
            cmdOkClick();
    });
    // The size used once the user leaves the maximized state set below.
    resize(1000, 640);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmSelectAsoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window. Handling them would rerun FQuery and lose the current filter and row.
    if (event->spontaneous())
        return;
    pui::fillLookup(lucbMarca, dmData->dbQXV2(), QStringLiteral("select id, name from cat_brands order by name"));
    pui::restoreGrid(tvAsoc, QStringLiteral("SelectAsoc.View"));
    // FQuery has to be set before the dialog is shown; with empty SQL the grid waits for the first
    // filter.
    if (!FQuery.sql.isEmpty())
        showRows(FQuery);
}

// accept() and reject() both end here, so the grid layout is stored however the dialog closes. The
// key must match the one restored in showEvent.
void TfrmSelectAsoc::done(int result)
{
    pui::storeGrid(tvAsoc, QStringLiteral("SelectAsoc.View"));
    QDialog::done(result);
}

// The model list is filled here alone, so it stays empty until a brand has been chosen.
void TfrmSelectAsoc::brandLeft()
{
    pui::fillLookup(lucbModelo, dmData->dbQXV2(), QStringLiteral("select id, name from cat_modelo where id_marca = ?"),
                    {pui::lookupId(lucbMarca)});
}

void TfrmSelectAsoc::showRows(const qv::SqlStatement &st)
{
    // load() runs only after readAssociations has returned, so a query that throws leaves the
    // previous rows in place.
    pui::guarded([&] { m_model->load(pq::readAssociations(dmData->dbQXV2(), st)); });
    // Selecting a row reaches rowFocused through currentRowChanged. An empty grid has no row to
    // select, so the panel is cleared by calling it directly.
    if (m_model->rowCount() > 0)
        tvAsoc->selectRow(0);
    else
        rowFocused();
}

void TfrmSelectAsoc::cmdFiltrarClick()
{
    // Unticking a box disables its list but keeps the selection, so the box decides: unticked
    // passes 0 whatever the list shows.
    const int brand = chMarca->isChecked() ? pui::lookupId(lucbMarca) : 0;
    const int model = chModelo->isChecked() ? pui::lookupId(lucbModelo) : 0;
    showRows(pq::assocPickSql(edDescripcion->text(), brand, model));
}

void TfrmSelectAsoc::rowFocused()
{
    // Clearing comes first, so an early return or a failed query leaves the panel blank instead of
    // showing the previous product's data.
    m_prices->removeRows(0, m_prices->rowCount());
    imgFoto->clear();
    lbDescLong->clear();
    const int row = tvAsoc->currentIndex().row();
    // An invalid index has row -1; the upper bound protects the row() access that follows.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const pq::AssocRow &r = m_model->row(row);
    lbDescLong->setText(r.descLong);
    pui::guarded([&] {
        const QSqlDatabase db = dmData->dbQXV2();
        const qv::SqlStatement p = pq::lookupPricesSql(r.idProducto);
        QSqlQuery q = qv::run(db, p.sql, p.values);
        // Columns 2 and 8 are taken by position, so they depend on the select list of
        // lookupPricesSql; reordering it would show wrong data without an error.
        while (q.next())
            m_prices->appendRow({new QStandardItem(qv::dbText(q.value(2))),
                                 new QStandardItem(QStringLiteral("$") +
                                                   qv::Currency::fromVariant(q.value(8)).toString(2))});
        QImage picture;
        TdmData::LoadBitmapFromBlob(
            picture, qv::scalar(db, QStringLiteral("select pic_big from products where id = ?"), {r.idProducto}));
        // A product without a usable picture keeps the cleared label. Otherwise the image is
        // fitted to the 220 x 220 label: 440 x 220 becomes 220 x 110.
        if (!picture.isNull())
            imgFoto->setPixmap(QPixmap::fromImage(picture).scaled(imgFoto->size(), Qt::KeepAspectRatio));
    });
}

void TfrmSelectAsoc::cmdOkClick()
{
    const int row = tvAsoc->currentIndex().row();
    if (m_model->rowCount() == 0 || row < 0) {
        pui::say(QStringLiteral("La lista no contiene información."));
        return;
    }
    // Written only on this path, so after a cancel FID still holds what it had before.
    FID = m_model->row(row).idProducto;
    accept();
}
