/*
 * Keeps the one AppConfig record and answers from it: the loaders pass to dmData, and the readers
 * return what the record holds at that moment without loading anything themselves.
 */
#include "core/session/Config.h"

#include "core/modules/dm_data.h"

TConfig AppConfig;

namespace Config {

bool LoadTermConfig()
{
    // Before the data module exists this answers false instead of following a null pointer.
    return dmData && dmData->LoadTermConfig();
}

bool LoadConfig()
{
    return dmData && dmData->LoadConfig();
}

QString PrnBill() { return AppConfig.FPrnBill; }
QString PrnMarbs() { return AppConfig.FPrnMarbs; }
int TermID() { return 1; }
bool TaxIncluded() { return AppConfig.FTaxIncluded == 1; }
bool TaxIncludedCosto() { return AppConfig.FTaxIncludedCosto == 1; }
bool UsePriceProv() { return AppConfig.FUsePriceProv == 1; }
bool RetIVA() { return AppConfig.FBRETIVA; }
bool UseCat_Categoria() { return AppConfig.FUseCat_Categoria == 1; }
bool UseCat_Marcas() { return AppConfig.FUseCat_Marcas == 1; }
bool UseCat_Grupo1() { return AppConfig.FUseCat_Grupo1 == 1; }
bool UseCat_Grupo2() { return AppConfig.FUseCat_Grupo2 == 1; }
bool PercTGInclude() { return AppConfig.FPercTGInclude == 1; }

bool CheckAccess(int mask, int needed)
{
    if (mask & 1)
        return true;
    // A mask of 6 passes a need of 2 but fails a need of 10, because bit 3 is missing.
    return (mask & needed) == needed;
}

int parityFromWord(const QString &word, int current)
{
    // at(0) needs a first character, so an empty word has to leave here.
    if (word.isEmpty())
        return current;
    switch (word.at(0).unicode()) {
    case 'N': return 0;
    case 'P': return 1;
    case 'I': return 2;
    case 'M': return 3;
    case 'E': return 4;
    default: return current;
    }
}

} // namespace Config
