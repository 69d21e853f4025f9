#pragma once
// The order tracking board's rules: which records each column shows and the
// status moves the board itself makes (sent with its driver, delivered). Records
// only move forward, and only from the column a record was shown in; every
// statement binds its values.

#include "core/db/ReadCheck.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <vector>

class TdmData;

namespace qv::cloud {

enum class BoardColumn { Pedidos, Revision, Compra, Listo, Enviado, Entregado, Facturado, Cobrado, Count };

struct BoardCard {
    int id = 0;
    QString name; // record name, or the document's client
    QDate date;
    QTime time;
    int clientId = 0;
    bool stamped = false;
};

// The column's caption ("PEDIDOS" ... "COBRADO").
QString boardCaption(BoardColumn column);
// Records of a workflow status (0-5), or tracked documents (FACTURADO: unpaid;
// COBRADO: paid between the two dates). Throws qv::DbError.
std::vector<BoardCard> boardCards(TdmData &dm, BoardColumn column, const QDate &from = {}, const QDate &to = {});
// "update TBL_ESPERA set ID_ESTATUS_VENTA = 4, ID_REPARTIROR = driver" of a
// record listed ready, while it still is (another till may have sent,
// charged or deleted it since the board showed it).
CheckedSave markSent(TdmData &dm, int id, int driver);
// Status 5 for a record listed as sent, while it still is.
CheckedSave markDelivered(TdmData &dm, int id);

} // namespace qv::cloud
