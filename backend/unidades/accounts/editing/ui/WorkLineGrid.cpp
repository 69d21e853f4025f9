/*
 * Turns working-copy lines into a table model, with one function per column giving the cell's
 * value, and sums them for the footer. Both work on the rows last loaded into the model, so a
 * change in the working copy shows after the next load.
 */
#include "accounts/editing/ui/WorkLineGrid.h"

#include "accounts/ui/AccountWidgets.h"

namespace qv::acct::editing::ui {

namespace {

// The display has two decimals while the line keeps its full quantity: 1.234 appears as 1.23.
QVariant qtyText(double q) { return QString::number(q, 'f', 2); }
QVariant money(Currency c) { return qv::acct::ui::moneyText(c); }

} // namespace

// The columns must stand in the order of WorkColumn, because its values are used as column
// numbers: the editor hides Entregados as column 1.
WorkLineModel *workLineModel(QObject *parent)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    using L = WorkLine;
    return new WorkLineModel(
        {{{QStringLiteral("Cantidad"), [](const L &l) { return qtyText(l.qty); }, right},
          {QStringLiteral("Entregados"), [](const L &l) { return qtyText(l.qtyEntregado); }, right},
          {QStringLiteral("Unidad"), [](const L &l) { return QVariant(l.unid); }},
          {QStringLiteral("Descripción"), [](const L &l) { return QVariant(l.descShort); }},
          {QStringLiteral("Precio"), [](const L &l) { return money(l.price); }, right},
          {QStringLiteral("Iva"), [](const L &l) { return money(l.tax); }, right},
          {QStringLiteral("Total"), [](const L &l) { return money(l.total); }, right},
          {QStringLiteral("Código de barras"), [](const L &l) { return QVariant(l.barcode); }},
          {QStringLiteral("Código"), [](const L &l) { return QVariant(l.code); }},
          {QStringLiteral("Código Prov"), [](const L &l) { return QVariant(l.codeEx); }}}},
        parent);
}

QString footerText(const WorkLineModel &model)
{
    Currency total;
    for (const WorkLine &l : model.rows())
        total += l.total;
    return QStringLiteral("%1 descripciones   %2").arg(model.rowCount()).arg(qv::acct::ui::moneyText(total));
}

} // namespace qv::acct::editing::ui
