#pragma once
// Copying the product catalogue or the client list of another data source of
// this terminal into the main database (TfrmTransferirEntreBD).
//
// The source is a second connection of its own (core/db/OtherDataSource.h);
// it is only read. Products are matched by trimmed code and updated or
// created, their catalogue references found or created by name
// (core/modules/CatalogueIds.h), their price rows, variants and kit rows copied. Kits travel
// by code: a part row of the source kit becomes a row of the local kit naming
// the local product with the part's code, after every product was copied; a
// part missing here is left out. Clients are matched by RFC and only created.
// Local products missing at the source are offered for deletion; one that a
// document, entry, output or lot names is deactivated instead of deleted.
// Every value is bound. No widget header.

#include "inventory/catalogue/CatalogueLookups.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

class TdmData;

namespace qv::inventory {

// The look-ups of the copy, each with its own message; an empty text is 0.
FindOrCreate validate_pais(const QSqlDatabase &main, const QString &name);
FindOrCreate validate_edo(const QSqlDatabase &main, int country, const QString &name);
FindOrCreate validate_mun(const QSqlDatabase &main, int country, int state, const QString &name);
FindOrCreate validate_loc(const QSqlDatabase &main, int country, int state, int city, const QString &name);
FindOrCreate validate_grupo1(const QSqlDatabase &main, const QString &name);
FindOrCreate validate_grupo2(const QSqlDatabase &main, const QString &name);
FindOrCreate validate_categoria(const QSqlDatabase &main, const QString &name);
FindOrCreate validate_marca(const QSqlDatabase &main, const QString &name);
// By RFC; created with RFC and name.
FindOrCreate validate_proveedor(const QSqlDatabase &main, const QString &rfc, const QString &name);
// By name, never created.
int validate_unidad(const QSqlDatabase &main, const QString &name);
// True when the RFC is not blank and no client has it (case and blanks aside).
bool validate_cliente(const QSqlDatabase &main, const QString &rfc);

// Progress of a run: position, the number of source rows and the text shown.
using TransferProgress = std::function<void(int position, int maximum, const QString &text)>;
// Messages of look-ups that could not create their row.
using TransferNotice = std::function<void(const QString &)>;

struct MissingProduct {
    int id = 0;
    QString desc, code;
    bool marked = true; // b_marcado
};

struct ProductTransfer {
    bool FBUpdatePrices = false;     // a product was updated or created
    int updated = 0, created = 0;
    std::vector<MissingProduct> missing; // memCodigosDel
};

ProductTransfer transferProducts(TdmData &dm, const QSqlDatabase &source, bool copyStock, bool onlyNew,
                                 const TransferProgress &progress = {}, const TransferNotice &notice = {});

struct ClientTransfer {
    int created = 0;
    QString error; // the client that stopped the run, empty when it ran to the end
};
ClientTransfer transferClients(TdmData &dm, const QSqlDatabase &source, const TransferProgress &progress = {},
                               const TransferNotice &notice = {});

struct MissingRemoval {
    int deleted = 0, deactivated = 0;
};
// "Eliminar seleccionados": each marked product deleted with its kit, price,
// serial and variant rows, or deactivated when other records name it.
MissingRemoval removeMissingProducts(TdmData &dm, const std::vector<MissingProduct> &rows);

} // namespace qv::inventory
