#pragma once
// SQL of the stock that open parked records hold of a product: the quantity of
// their lines of it plus their kit rows of it times the quantity of the line
// each row belongs to. Net stock is inv_qty minus this.

#include <QString>

namespace qv {

// An expression for the product named by `productColumn` (a column reference
// from code, such as "p.id"). With `skipKind4`, records whose tipo_oper is 4
// hold nothing.
QString parkedQtySql(const QString &productColumn, bool skipKind4);

// The net stock of the product row aliased `p`: inv_qty less what parked records
// of kinds other than 4 hold.
QString netStockSql();

} // namespace qv
