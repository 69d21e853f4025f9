#pragma once
// TfrmListVentasOtherBD, "Ventas  por base de datos": the sales of another data
// source of this terminal and the copy of one sale's lines into the working
// copy, without widgets.
//
// A copied line is not tied to a product of this database: each one takes a
// negative id_prod of its own below every one the working copy holds. The
// columns go through one list (core/db/Columns.h), and the lines are written in
// one transaction of the terminal's file.

#include "core/money/Currency.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <vector>

namespace qv::acct {

// One row of the sales list (sqlSelect).
struct OtherSale {
    int id = 0;
    int docNo = 0;
    QDate date;
    QTime time;
    QString cliente;
    int bTimbrado = 0;
    QString estatus, clase;
    Currency total, saldo;
};

// Notes and invoices (classes 0 and 1) of the other source between two dates.
// Throws qv::DbError.
std::vector<OtherSale> otherSales(const QSqlDatabase &other, const QDate &from, const QDate &to);

// Appends the lines of sale `saleId` of the other source to the working copy
// `local`; the number of lines copied, -1 with `error` when nothing was written.
int copySaleLines(const QSqlDatabase &other, QSqlDatabase local, int saleId, QString *error = nullptr);

} // namespace qv::acct
