/*
 * Lets the user edit one client's agreed products in a table and saves the list as a whole. The
 * caller sets FIDCliente and FStrCliente before showing the window; showEvent then loads the rows
 * together with m_loaded, the state of the stored rows at that moment. Adding, removing and
 * editing change only the model, and cmdGuardarClick hands all its rows and m_loaded to
 * saveAgreedProducts, so cancelling leaves the database as it was. m_editing decides whether
 * quantity and price accept input.
 */
#include "accounts/clients/frm_AdminProductosRelacion.h"

#include "core/db/EngineError.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/pickers/frm_sel_product_ex2.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

using qv::Currency;
using qv::acct::AgreedProduct;
using qv::ui::button;
using qv::ui::named;

TfrmAdminProductosRelacion::TfrmAdminProductosRelacion(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdminProductosRelacion"));
    setWindowTitle(QStringLiteral("Relacionar productos con el cliente seleccionado"));
    using R = AgreedProduct;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Each column has a title and a getter and, where needed, an alignment, a setter and a
    // check-state getter; a setter returns false to refuse the input. Their order has to match the
    // Column enum, which is used to address Producto and Activar by index.
    m_model = new Model(
        {{{QStringLiteral("Producto"), [](const R &r) { return QVariant(r.descShort); }},
          {QStringLiteral("Costo"), [](const R &r) { return QVariant(r.precioCosto.toString(2)); }, right},
          {QStringLiteral("Activar"), [](const R &) { return QVariant(); }, Qt::AlignCenter,
           [](R &r, const QVariant &v) { r.bActivate = v.toBool() ? 1 : 0; return true; },
           [](const R &r) { return r.bActivate == 1; }},
          {QStringLiteral("#"), [](const R &r) { return QVariant(r.seq); }, right,
           [](R &r, const QVariant &v) {
               // Only a whole number is taken: " 3 " gives 3, while "3.5" and an empty text are
               // refused and the row keeps its number. m_editing is not asked here.
               bool ok = false;
               const int n = v.toString().trimmed().toInt(&ok);
               if (ok)
                   r.seq = n;
               return ok;
           }},
          {QStringLiteral("Cantidad"), [](const R &r) { return QVariant(r.qtySugerido); }, right,
           [this](R &r, const QVariant &v) {
               // A decimal comma is read as a point, so "2,5" gives 2.5, and "1,250.5" is refused
               // because it ends up with two points. Zero is accepted, a negative quantity is not.
               bool ok = false;
               const double q = QString(v.toString()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
               if (!m_editing || !ok || q < 0)
                   return false;
               r.qtySugerido = q;
               return true;
           }},
          {QStringLiteral("Precio de venta"), [](const R &r) { return QVariant(r.precioNeto.toString(2)); }, right,
           [this](R &r, const QVariant &v) {
               // Accepts a comma like the quantity. The price is tested for being present before
               // it is compared, as text that is no amount yields no value to look at.
               const auto price = Currency::fromString(QString(v.toString()).replace(QLatin1Char(','), QLatin1Char('.')));
               if (!m_editing || !price || *price < Currency())
                   return false;
               r.precioNeto = *price;
               return true;
           }},
          {QStringLiteral("Unidad"), [this](const R &r) { return QVariant(m_units.value(r.idUnidad)); }}}},
        this);

    auto *root = new QVBoxLayout(this);
    lbCliente = named(new QLabel, "lbCliente");
    root->addWidget(lbCliente);
    auto *tools = new QHBoxLayout;
    cmdAgregar = button("cmdAgregar", QStringLiteral("Agregar"));
    cmdEliminar = button("cmdEliminar", QStringLiteral("Eliminar"));
    chSelectAll = named(new QCheckBox(QStringLiteral("Seleccionar todos")), "chSelectAll");
    tools->addWidget(cmdAgregar);
    tools->addWidget(cmdEliminar);
    tools->addWidget(chSelectAll);
    tools->addStretch();
    root->addLayout(tools);
    tvProductos = named(new QTableView, "tvProductos");
    tvProductos->setModel(m_model);
    tvProductos->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvProductos->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click is left out on purpose of editing cells, since it is connected to edit_data; a
    // click on the selected row or the edit key opens a cell.
    tvProductos->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    tvProductos->verticalHeader()->hide();
    tvProductos->setColumnWidth(int(Column::Producto), 300);
    root->addWidget(tvProductos, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    cmdGuardar = button("cmdGuardar", QStringLiteral("Guardar"));
    cmdCancelar = button("cmdCancelar", QStringLiteral("Cancelar"));
    bottom->addWidget(cmdGuardar);
    bottom->addWidget(cmdCancelar);
    root->addLayout(bottom);

    // Held in a member, so the way a product is chosen can be replaced without touching
    // cmdAgregarClick. `product` and `desc` are set only when it returns true; a cancelled picker
    // or an id of 0 or less returns false.
    pickProduct = [this](int &product, QString &desc) {
        TfrmSelectProductEx2 picker(this);
        picker.Tag = 100;
        picker.Fqty = 1;
        if (picker.exec() != QDialog::Accepted || picker.FPID <= 0)
            return false;
        product = picker.FPID;
        desc = picker.FStrDEsc;
        return true;
    };

    connect(cmdAgregar, &QPushButton::clicked, this, &TfrmAdminProductosRelacion::cmdAgregarClick);
    connect(cmdEliminar, &QPushButton::clicked, this, &TfrmAdminProductosRelacion::cmdEliminarClick);
    connect(cmdGuardar, &QPushButton::clicked, this, &TfrmAdminProductosRelacion::cmdGuardarClick);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvProductos, &QTableView::doubleClicked, this, &TfrmAdminProductosRelacion::edit_data);
    // Goes through setData like a tick in a single box, instead of writing to the rows behind the
    // model's back. It works whether or not m_editing is on.
    connect(chSelectAll, &QCheckBox::toggled, this, [this](bool on) {
        for (int i = 0; i < m_model->rowCount(); ++i)
            m_model->setData(m_model->index(i, int(Column::Activar)), on ? Qt::Checked : Qt::Unchecked,
                             Qt::CheckStateRole);
    });
    resize(860, 520);
}

// Every show reads the list again, so the client must be set beforehand, and a window shown once
// more starts from the stored rows and not from earlier unsaved changes.
void TfrmAdminProductosRelacion::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    load_data();
}

void TfrmAdminProductosRelacion::load_data()
{
    // Emptied before reading, so that a failed query leaves an empty table and not the rows of the
    // client shown before.
    m_model->load({});
    lbCliente->setText(FStrCliente);
    m_units.clear();
    try {
        // The unit names are read before the rows, ready for when the table draws them; a unit id
        // that is not found shows as blank.
        QSqlQuery q = qv::run(dmData->dbQXV2(), QStringLiteral("select id, name from cat_units"));
        while (q.next())
            m_units.insert(q.value(0).toInt(), qv::dbText(q.value(1)));
        // Has to come before the rows are read. If another till saves between the two reads,
        // m_loaded is the older state and the save is refused; the other way round, that till's
        // change could be written over unnoticed.
        m_loaded = qv::acct::agreedProductsAsLoaded(dmData->dbQXV2(), FIDCliente);
        m_model->load(qv::acct::loadAgreedProducts(dmData->dbQXV2(), FIDCliente));
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmAdminProductosRelacion::load_data")),
                                   mtError, mbOK);
    }
}

// The first double click unlocks quantity and price, the next locks them again. It does not open a
// cell itself.
void TfrmAdminProductosRelacion::edit_data()
{
    m_editing = !m_editing;
}

void TfrmAdminProductosRelacion::cmdAgregarClick()
{
    int product = 0;
    QString desc;
    if (!pickProduct || !pickProduct(product, desc))
        return;
    try {
        // A product without a main price gives no row, and the click ends without a message.
        const auto row = qv::acct::agreedProductFor(dmData->dbQXV2(), FIDCliente, product, desc);
        if (!row)
            return;
        // Compared by product id with the rows in the window, saved or not, so a product removed
        // here can be added again before saving.
        for (const AgreedProduct &r : m_model->rows())
            if (r.idProducto == product) {
                TSpanishDialog::MessageDlg(QStringLiteral("El producto ya se encuentrá en la lista actual. "), mtError,
                                           mbOK);
                return;
            }
        m_model->append(*row);
        tvProductos->selectRow(m_model->rowCount() - 1);
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(
            qv::engineMessage(err, QStringLiteral("TfrmAdminProductosRelacion::cmdAgregarClick")), mtError, mbOK);
    }
}

// Takes the row out of the model only; the stored one goes when the whole list is rewritten by
// "Guardar". Without a current row nothing happens.
void TfrmAdminProductosRelacion::cmdEliminarClick()
{
    const QModelIndex i = tvProductos->currentIndex();
    if (i.isValid())
        m_model->removeAt(i.row());
}

void TfrmAdminProductosRelacion::cmdGuardarClick()
{
    const qv::CheckedSave saved =
        qv::acct::saveAgreedProducts(*dmData, FIDCliente, m_model->rows(), dmData->FBNubeOrvalisTools, m_loaded);
    // Asked before saved(), so that this case gets its own warning. The window stays open and
    // m_loaded is kept, so a second "Guardar" meets the same comparison; opening the window again
    // loads the current list.
    if (saved.changedMeanwhile()) {
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
        return;
    }
    if (!saved.saved()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se guardó la lista de productos del cliente: ") +
                                       qv::shownText(saved.error, QStringLiteral("Productos del cliente")),
                                   mtError, mbOK);
        return;
    }
    // The window closes only after a successful save; a failure leaves it open with the edited
    // rows, ready for another try.
    accept();
}
