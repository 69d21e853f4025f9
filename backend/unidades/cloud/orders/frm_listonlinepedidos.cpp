/*
 * Shows online orders in two dialogs, asking the service through onlineOrders, reofferOrder and
 * onlineOrderLines. The list dialog stays empty until filtrar runs; it stores the answer in
 * m_rows, and show_rows copies that into the model. Grid row n stands for m_rows[n], and activar
 * and verDetalle rely on this to find the order behind the current row. The lines dialog gets its
 * order id in FID and loads when it is shown.
 */
#include "cloud/orders/frm_listonlinepedidos.h"

#include "core/modules/dm_data.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::cloud;

namespace {

QTableView *makeGrid(QWidget *parent, const char *name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only because the handlers work from the stored rows; text typed into the grid
    // would never reach them.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Groups and rounds in the Mexican format with two decimals: 1234.5 gives $1,234.50. The sign
// follows the symbol, so -5 gives $-5.00.
QString money(double value)
{
    return QStringLiteral("$") + QLocale(QLocale::Spanish, QLocale::Mexico).toString(value, 'f', 2);
}

} // namespace

Tfrmlistonlinepedidos::Tfrmlistonlinepedidos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmlistonlinepedidos"));
    setWindowTitle(QStringLiteral("Lista  de pedidos online"));
    resize(980, 600);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // Both dates start at today, so pressing the filter button straight away asks for a single
    // day.
    dtIni = new QDateEdit(QDate::currentDate(), this);
    dtIni->setObjectName(QStringLiteral("dtIni"));
    dtIni->setCalendarPopup(true);
    dtFin = new QDateEdit(QDate::currentDate(), this);
    dtFin->setObjectName(QStringLiteral("dtFin"));
    dtFin->setCalendarPopup(true);
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar pedidos"), this);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    top->addWidget(dtIni);
    top->addWidget(dtFin);
    top->addWidget(btnFiltrar);
    top->addStretch();
    layout->addLayout(top);
    grdPedidos = makeGrid(this, "grdPedidos");
    // The nine columns are filled by position in show_rows, and activar writes to Estatus as
    // column 8; reordering them means changing all three places.
    m_model = new QStandardItemModel(0, 9, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Folio Nota"), QStringLiteral("Fecha"),
                                        QStringLiteral("Hora"), QStringLiteral("Cliente"), QStringLiteral("Usuario"),
                                        QStringLiteral("Tipo"), QStringLiteral("Forma de pago"),
                                        QStringLiteral("Estatus")});
    grdPedidos->setModel(m_model);
    layout->addWidget(grdPedidos, 1);
    auto *bottom = new QHBoxLayout;
    btnActivar = new QPushButton(QStringLiteral("Activar"), this);
    btnActivar->setObjectName(QStringLiteral("btnActivar"));
    btnDetalle = new QPushButton(QStringLiteral("Ver detalle"), this);
    btnDetalle->setObjectName(QStringLiteral("btnDetalle"));
    bottom->addWidget(btnActivar);
    bottom->addWidget(btnDetalle);
    bottom->addStretch();
    layout->addLayout(bottom);
    connect(btnFiltrar, &QPushButton::clicked, this, &Tfrmlistonlinepedidos::filtrar);
    connect(btnActivar, &QPushButton::clicked, this, &Tfrmlistonlinepedidos::activar);
    connect(btnDetalle, &QPushButton::clicked, this, &Tfrmlistonlinepedidos::verDetalle);
}

// The answer replaces the earlier rows even when it is empty, and onlineOrders also answers empty
// on a failure, so the grid is then cleared.
void Tfrmlistonlinepedidos::filtrar()
{
    m_rows = onlineOrders(*dmData, dtIni->date(), dtFin->date());
    show_rows();
}

void Tfrmlistonlinepedidos::show_rows()
{
    // Removing the rows keeps the header labels, which clear() would drop.
    m_model->removeRows(0, m_model->rowCount());
    for (const OnlineOrderRow &r : m_rows)
        m_model->appendRow({new QStandardItem(QString::number(r.id)), new QStandardItem(QString::number(r.folioNota)),
                            new QStandardItem(r.fecha), new QStandardItem(r.hora), new QStandardItem(r.cliente),
                            new QStandardItem(r.usuario), new QStandardItem(r.tipo), new QStandardItem(r.formaPago),
                            new QStandardItem(r.estatus)});
    // Selecting the first row also makes it current, so the two lower buttons have an order to act
    // on at once.
    if (!m_rows.empty())
        grdPedidos->selectRow(0);
}

// Changes the status on screen only after the service has saved the new offer; otherwise the row
// stays as it was. The list is not fetched again.
void Tfrmlistonlinepedidos::activar()
{
    const int row = grdPedidos->currentIndex().row();
    // row is -1 when the grid has no current index, so it is tested before the cast to size_t.
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    if (reofferOrder(*dmData, m_rows[size_t(row)].id)) {
        // The stored row and the grid cell are updated together to keep them in step. The model
        // deletes the item that setItem replaces.
        m_rows[size_t(row)].estatus = QStringLiteral("No descargado");
        m_model->setItem(row, 8, new QStandardItem(m_rows[size_t(row)].estatus));
    }
}

void Tfrmlistonlinepedidos::verDetalle()
{
    const int row = grdPedidos->currentIndex().row();
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    TfrmlistonlinepedidosItems items(this);
    // FID has to be set before exec(), because showing the dialog is what loads the lines.
    items.FID = m_rows[size_t(row)].id;
    items.exec();
}

TfrmlistonlinepedidosItems::TfrmlistonlinepedidosItems(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmlistonlinepedidosItems"));
    setWindowTitle(QStringLiteral("Lista de productos"));
    resize(860, 520);
    auto *layout = new QVBoxLayout(this);
    grdItems = makeGrid(this, "grdItems");
    layout->addWidget(grdItems, 1);
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setAlignment(Qt::AlignRight);
    layout->addWidget(lblTotal);
}

// Fetches the lines at show time rather than in the constructor, since FID is still 0 there.
void TfrmlistonlinepedidosItems::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The grid is made the parent because setModel does not take ownership of a model.
    auto *model = new QStandardItemModel(0, 7, grdItems);
    model->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Código"), QStringLiteral("Cantidad"),
                                      QStringLiteral("Descripción"), QStringLiteral("Unitario"), QStringLiteral("Total"),
                                      QStringLiteral("Notas")});
    double sum = 0;
    for (const OnlineOrderLine &l : onlineOrderLines(*dmData, FID)) {
        // Adds up the totals as the service gave them, not quantity times unit price; rounding
        // happens only when the sum is formatted.
        sum += l.total;
        model->appendRow({new QStandardItem(QString::number(l.seq)), new QStandardItem(l.code),
                          new QStandardItem(QLocale::c().toString(l.qty)), new QStandardItem(l.description),
                          new QStandardItem(money(l.unitario)), new QStandardItem(money(l.total)),
                          new QStandardItem(l.notes)});
    }
    grdItems->setModel(model);
    lblTotal->setText(money(sum));
}
