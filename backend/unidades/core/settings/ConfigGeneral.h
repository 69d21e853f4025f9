#pragma once
// Rules of TfrmConfigG: the business-wide settings row CONFIG (ID = 1) as the
// general configuration edits it, and the general price lists of PRICE_DEFINITIONS.
//
// CONFIG holds one row that comes with the database; nothing here inserts or
// deletes it. Every switch is an integer read as 1 = on and anything else = off;
// a null reads as 0. The window shows the 73 columns of `generalSwitches()` and
// writes them back in that order in one UPDATE bound to row 1. Two values depend
// on others and are forced when saved: the profit-with-tax switch only stands
// with sale prices including tax, and the container loan days only with the
// loan switch on. Nothing here includes a widget header.

#include "core/db/ReadCheck.h"
#include "core/db/SqlScript.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace qv::config {

enum class SwitchKind { Check, Number, List };

// Where a switch stands in the window.
enum class SwitchGroup {
    Producto,        // "Configuración de producto"
    Facturacion,     // "Opciones de facturación"
    Cliente,         // "Opciones de cliente"
    EntradaSalida,   // "Opciones de entrada y salida"
    Modulos,         // "Módulos"
    PuntoVenta,      // "Configuración punto de venta"
    Restaurante,     // "Configuración restaurante"
    General,         // page "Configuración"
    PanelImagenes,   // "Panel de imagenes" on page "Configuración"
};

struct GeneralSwitch {
    const char *column;
    const char *control; // objectName of the control
    const char *caption;
    SwitchKind kind;
    SwitchGroup group;
};

// The 73 columns in the order they are written.
const std::vector<GeneralSwitch> &generalSwitches();
// Position of a column in generalSwitches(), compared without regard to case; -1 if absent.
int switchIndex(const QString &column);

// The picture-fitting list of N_TIPO_IMG, by index.
const QStringList &imageFitNames();

// One value per switch, in generalSwitches() order.
using GeneralValues = std::vector<int>;

// Reads CONFIG row 1; nulls give 0. Throws qv::DbError when the row cannot be read.
GeneralValues loadGeneralValues(const QSqlDatabase &db);
// Value of a column in a set of values (0 for an unknown column).
int valueOf(const GeneralValues &values, const QString &column);
void setValue(GeneralValues &values, const QString &column, int value);

// Forces the dependent values: PERCENT_G_WITHTAX 0 unless TAX_INCLUDED is 1,
// DAY_LIMITEPRESTAMO 0 unless B_SERVICIOS_PRESTAMO is 1.
GeneralValues withDependencies(GeneralValues values);
// The one statement that stores the values (dependencies applied) into row 1.
SqlScript saveGeneralScript(const GeneralValues &values);
// Row 1's switches as stored now, for the window's save to state what it read:
// the save writes every switch back. Throws qv::DbError.
ReadCheck generalAsLoaded(const QSqlDatabase &db);

// True when a tax switch that changes stored prices differs from the loaded
// values: TAX_INCLUDED_COMPRA, TAX_INCLUDED or PERCENT_G_WITHTAX.
bool needsPriceRecalculation(const GeneralValues &loaded, const GeneralValues &saved);

// A row of the company grid.
struct CompanyListRow {
    int id = 0;
    QString nombre, rfc;
};
// CAT_COMPANY by id; throws qv::DbError.
std::vector<CompanyListRow> listCompanies(const QSqlDatabase &db);

// A general price list as PRICE_DEFINITIONS holds it.
struct PriceDefinitionRow {
    int id = 0;
    QString name;
    double percent = 0;
    int isMain = 0, fAutocreate = 0, bComparativo = 0;
};
// PRICE_DEFINITIONS by id; throws qv::DbError.
std::vector<PriceDefinitionRow> listPriceDefinitions(const QSqlDatabase &db);
// The price list `id`; false when there is none. Throws qv::DbError.
bool readPriceDefinition(const QSqlDatabase &db, int id, PriceDefinitionRow *row);
// What a change of price list `id` writes back, as stored now. Throws qv::DbError.
ReadCheck priceDefinitionAsLoaded(const QSqlDatabase &db, int id);
// The change of price list `row.id`: every column the editor shows, a percent below 0 as 0.
SqlScript priceDefinitionChangeScript(const PriceDefinitionRow &row);

// Makes one price list the main sale price and clears every other one.
SqlScript mainPriceScript(int priceDefinitionId);
// The first price list (by ID) when there are lists and none is main; 0 otherwise.
int firstPriceWithoutMain(const QSqlDatabase &db);

} // namespace qv::config
