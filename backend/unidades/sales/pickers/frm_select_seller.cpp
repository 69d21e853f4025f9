/*
 * Lets the user choose between a counter sale, a sale credited to a listed seller, and cancelling.
 * Every showing reloads m_rows from the database and rebuilds the drop-down from it, and the
 * seller button later finds the chosen id in those same rows. All three outcomes fill FSellerID
 * and Fperc before the dialog ends, so the caller can read them once it has closed.
 */
#include "sales/pickers/frm_select_seller.h"

#include "core/modules/dm_data.h"
#include "core/ui/FormWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;

TfrmSelectSeller::TfrmSelectSeller(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectSeller"));
    setWindowTitle(QStringLiteral("Seleccionar vendedor"));
    auto *root = new QVBoxLayout(this);
    auto *group = named(new QGroupBox(QStringLiteral("Lista de vendedores")), "grpVendedores");
    auto *form = new QFormLayout(group);
    m_sellers = named(new QComboBox, "lucbVendedores");
    // The drop-down shows name and percentage side by side.
    auto *popup = new QTreeView;
    popup->setRootIsDecorated(false);
    popup->setHeaderHidden(false);
    m_sellers->setView(popup);
    form->addRow(QStringLiteral("Vendedor"), m_sellers);
    root->addWidget(group);

    auto *row = new QHBoxLayout;
    auto *mostrador = button("cmdMostrador", QStringLiteral("Venta de mostrador"));
    auto *vendedor = button("cmdVendedor", QStringLiteral("Venta de  vendedor"));
    auto *cancelar = button("cmdCancelar", QStringLiteral("Cancelar operación"));
    row->addWidget(mostrador);
    row->addWidget(vendedor);
    row->addWidget(cancelar);
    root->addLayout(row);

    connect(mostrador, &QPushButton::clicked, this, [this] { choose(qv::sales::counterSale(), Accepted); });
    connect(vendedor, &QPushButton::clicked, this, &TfrmSelectSeller::ventaVendedor);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSelectSeller::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    m_rows = qv::sales::sellerList(dmData->dbQXV2());
    auto *model = new QStandardItemModel(0, 2, m_sellers);
    model->setHorizontalHeaderLabels({QStringLiteral("Vendedor"), QStringLiteral("%")});
    for (const qv::sales::SellerRow &s : m_rows) {
        auto *name = new QStandardItem(s.nombre);
        // The id travels with the name cell, where currentData finds it; a row is matched by id,
        // so two sellers may share a name.
        name->setData(s.id, Qt::UserRole);
        model->appendRow({name, new QStandardItem(s.comision.toString(2))});
    }
    m_sellers->setModel(model);
    // An empty list leaves the index at -1, which ventaVendedor refuses; the counter sale still
    // works.
    m_sellers->setCurrentIndex(m_rows.empty() ? -1 : 0);
}

// Stores the result before done() ends the dialog. Going through done() bypasses the reject()
// override, which would replace the choice with the cancelled values.
void TfrmSelectSeller::choose(const qv::sales::SellerChoice &c, int result)
{
    FSellerID = c.sellerId;
    Fperc = c.perc;
    done(result);
}

// With no row selected or a blank name it returns and leaves the dialog open.
void TfrmSelectSeller::ventaVendedor()
{
    if (m_sellers->currentText().trimmed().isEmpty() || m_sellers->currentIndex() < 0)
        return;
    const int id = m_sellers->currentData(Qt::UserRole).toInt();
    for (const qv::sales::SellerRow &s : m_rows) {
        if (s.id == id) {
            choose(qv::sales::sellerSale(s), Accepted);
            return;
        }
    }
}

// Without this override a cancelled dialog would keep the initial 0 or the seller of an earlier
// showing.
void TfrmSelectSeller::reject()
{
    // Closed through the title bar or Esc too: never read as a counter sale.
    const qv::sales::SellerChoice c = qv::sales::cancelledSale();
    FSellerID = c.sellerId;
    Fperc = c.perc;
    QDialog::reject();
}
