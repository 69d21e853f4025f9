#pragma once
// The settings record of a run.
//
// Settings come from three places: row 1 of the main database's CONFIG table
// (server-wide switches), the row of the embedded `config` table that belongs
// to the connected data source (this terminal's printers, previews and serial
// ports), and per-user switches of CAT_EMPLOYEES. Only a few are kept here: the
// loaders TdmData::LoadTermConfig and TdmData::LoadConfig fill `AppConfig` once
// per connection and again after the configuration windows close. Everything
// else is read on demand by the one-query readers of TdmData, so a saved change
// counts at the next question.
//
// `AppConfig` holds zeros and empty texts until the first successful connect.
// A failed terminal load keeps the values read before the failure and leaves
// the server settings untouched. The record is read and written on the main
// thread only.

#include <QString>

// Serial settings of the scale and of the customer display, as the terminal
// row stores them. Not consulted by the sale screens: they read config_hardware.
struct TComCfg {
    bool bEnabled = false;
    int nCom = 0;
    int nSpeed = 0;
    int nDBits = 0;
    int nSBits = 0;
    int nParity = 0;
    bool bEnableddisplay = false;
    int nComdisplay = 0;
    int nSpeeddisplay = 0;
    int nDBitsdisplay = 0;
    int nSBitsdisplay = 0;
    int nParitydisplay = 0;
};

struct TConfig {
    // Terminal settings (embedded `config` row of the data source).
    int FBPrnBill = 0;      // preview_report: 1 previews documents that are not tickets
    int FBPrnTickets = 0;   // preview_ticket: 1 previews tickets
    int FBPrnMarbs = 0;     // preview_marbs: 1 previews labels
    QString FPrnBill;       // printer_non_tickets
    QString FPrnTickets;    // printer_tickets, also the cash drawer's printer
    QString FPrnMarbs;      // printer_marbs
    int FTermID = 0;        // id_terminal; document rows take Config::TermID() instead
    TComCfg FScale;
    // Server settings (CONFIG row 1).
    int FTaxIncluded = 0;       // tax_included: 1 sale prices include tax
    int FTaxIncludedCosto = 0;  // TAX_INCLUDED_COMPRA: 1 purchase costs include tax
    int FTaxInNotes = 0;        // never loaded
    double FWholesalePct = 0;   // never loaded
    bool FZeroBill = false;     // never loaded
    bool FZeroNote = false;     // never loaded
    int FUsePriceProv = 0;      // USE_PRICES_FOR_PROVEEDOR
    bool FBISR = false;         // use_ret_isr = 1
    bool FBRETIVA = false;      // use_ret_iva = 1
    int FUseCat_Categoria = 0;  // USE_CAT_CATEGORIA
    int FUseCat_Marcas = 0;     // USE_CAT_MARCAS
    int FUseCat_Grupo1 = 0;     // USE_CAT_GRUPO1
    int FUseCat_Grupo2 = 0;     // USE_CAT_GRUPO2
    int FPercTGInclude = 0;     // PERCENT_G_WITHTAX: price-list percentages on the price with tax
};

extern TConfig AppConfig;

// Routines of the settings unit. The loaders forward to the main data module
// (`dmData`), which also keeps the settings of its own fields.
namespace Config {

// Terminal settings of the connected data source; false when the row cannot be read.
bool LoadTermConfig();
// Server settings of CONFIG; a database error throws qv::DbError.
bool LoadConfig();

QString PrnBill();
QString PrnMarbs();
// The terminal id written into document rows: always 1, whatever id_terminal holds.
int TermID();
bool TaxIncluded();
bool TaxIncludedCosto();
bool UsePriceProv();
bool RetIVA();
bool UseCat_Categoria();
bool UseCat_Marcas();
bool UseCat_Grupo1();
bool UseCat_Grupo2();
bool PercTGInclude();

// Bit n of a privilege mask is item n of the employee editor's list; bit 0 is
// the administrator and passes every test. True when bit 0 is set or every
// needed bit is in the mask; a need of 0 always passes.
bool CheckAccess(int mask, int needed);

// The parity word of a terminal row by its first letter: "Ninguna" 0, "Par" 1,
// "Impar" 2, "Marca" 3, "Espacio" 4. Any other first letter (lower case
// included) leaves `current` as it is.
int parityFromWord(const QString &word, int current);

} // namespace Config
