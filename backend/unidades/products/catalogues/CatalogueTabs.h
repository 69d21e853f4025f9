#pragma once
// The tabs of TfrmCatMan ("Administrador de catálogos"), one descriptor each.
//
// A tab has its number (the one the editors dispatch on), its caption, the rule
// that shows it, the query of its list (the row's id first, then the shown
// columns), how it is written and which editor it opens. The window builds its
// tab strip, grids and button dispatch from this table alone, and the tests
// read the same table.
//
// The buttons act on the tab activated last, and only while that tab is shown:
// a user without the catalogue right sees the ungated tabs but has nothing
// activated until he picks one, so "Añadir" never reaches a hidden tab.

#include "products/catalogues/CatalogueEditors.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class TdmData;

namespace qv::products {

// Modules of the installation that decide some tabs.
struct ModuleSwitches {
    bool refaccionaria = true;    // FBRefacionaria: auto parts and workshop
    bool taloVex = true;          // FB_TALO_VEX: delivery module
    bool nube = true;             // FBNubeOrvalisTools: cloud synchronisation
    bool boutique = true;         // FBoutique: sizes and colours of products
};
// The installation's switches (qv::InstallationSettings::modules). Read once; tests assign.
ModuleSwitches &moduleSwitches();

// What decides the visible tabs and the first active one.
struct CatalogueAccess {
    int privileges = 0; // UPRIVS of the logged user
    bool useMarcas = false, useCategoria = false, useGrupo1 = false, useGrupo2 = false;
    ModuleSwitches modules;
    bool electronicBills = false;
    bool mesas = false, vendedor = false, subGrupo = false;
    bool printByCategory = false;

    // TdmData::VerifyAccess over `privileges`: bit 0 passes every test.
    bool has(int bit) const;
    // From the session: the logged user, AppConfig, the module switches and CONFIG.
    static CatalogueAccess current(TdmData &dm);
};

enum class TabWrite {
    Name,        // TfrmGetElement, NAME only
    ClientClass, // TfrmGetElement, NAME and B_ONLINE (0 new, 2 changed)
    Editor,      // the tab's editor writes the row
};

enum class ColumnShow { Text, ColorSwatch };

struct TabColumn {
    QString caption;
    ColumnShow show = ColumnShow::Text;
};

struct CatalogueTab {
    int number;
    QString caption;
    const char *objectName;
    bool (*shown)(const CatalogueAccess &);
    QString query;            // id first, then one column per TabColumn
    std::vector<TabColumn> columns;
    const char *table;        // written and deleted here
    TabWrite write;
    std::optional<EditorKind> editor;
    bool doubleClickEdits = true;
};

// In the order of the tab strip.
const std::vector<CatalogueTab> &catalogueTabs();
const CatalogueTab *catalogueTab(int number);

std::vector<int> visibleTabs(const CatalogueAccess &access);
// The tab activated when the window shows: with the catalogue right the first
// shown tab (brands when they are shown), else the mechanics when the user may
// see them, else none (-1).
int initialTab(const CatalogueAccess &access);

struct CatalogueRow {
    int id = 0;
    QVariantList values; // one per TabColumn
};
std::vector<CatalogueRow> loadTab(const QSqlDatabase &db, const CatalogueTab &tab);

struct CatalogueOutcome {
    bool ok = false;
    QString message; // the database's refusal
};

// A name-only row: a new one (id 0) or a rename; client categories keep their upload mark.
CatalogueOutcome writeName(TdmData &dm, const CatalogueTab &tab, int id, const QString &name);
// Deletes row `id`. An uploaded client category (B_ONLINE 1 or 2 with the cloud
// module on) is first deleted in the cloud through the products seam, and stays
// when the cloud does not accept.
CatalogueOutcome deleteRow(TdmData &dm, const CatalogueTab &tab, int id, bool nube);

} // namespace qv::products
