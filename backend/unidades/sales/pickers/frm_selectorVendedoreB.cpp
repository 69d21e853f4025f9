/*
 * Shows the sellers as a scrollable grid of large buttons and takes one click as the choice. The
 * constructor builds the frame, and each showing makes the cards anew from the database. A click
 * stores the seller and percentage and accepts; cancelling leaves both fields as they were, so the
 * caller must check the dialog's result first.
 */
#include "sales/pickers/frm_selectorVendedoreB.h"

#include "core/modules/dm_data.h"
#include "core/ui/FormWidgets.h"

#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;

TfrmselectorVendedoreB::TfrmselectorVendedoreB(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmselectorVendedoreB"));
    setWindowTitle(QStringLiteral("Selector"));
    resize(800, 600);
    auto *root = new QVBoxLayout(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *cards = named(new QWidget, "cvVendedores");
    m_cards = new QGridLayout(cards);
    scroll->setWidget(cards);
    root->addWidget(scroll, 1);
    auto *cancelar = button("cmdCancelar", QStringLiteral("Cancelar operación"));
    root->addWidget(cancelar, 0, Qt::AlignRight);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmselectorVendedoreB::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Taking an item out of the layout does not remove its widget, so both are deleted; otherwise
    // old cards would stay behind the new ones.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<qv::sales::SellerRow> rows = qv::sales::sellerList(dmData->dbQXV2());
    constexpr int perRow = 3;
    for (int i = 0; i < int(rows.size()); ++i) {
        // Copied because the click handler captures it by value and outlives the local list.
        const qv::sales::SellerRow s = rows[std::size_t(i)];
        auto *card = new QPushButton(QStringLiteral("%1\n%2 %\n%3").arg(s.nombre, s.comision.toString(2)).arg(s.id));
        card->setObjectName(QStringLiteral("card%1").arg(s.id));
        card->setAutoDefault(false);
        card->setMinimumSize(220, 110);
        connect(card, &QPushButton::clicked, this, [this, s] {
            const qv::sales::SellerChoice c = qv::sales::sellerSale(s);
            FSellerID = c.sellerId;
            Fperc = c.perc;
            accept();
        });
        // Fills row by row: index 4 lands in row 1, column 1.
        m_cards->addWidget(card, i / perRow, i % perRow);
    }
}
