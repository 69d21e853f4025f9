/*
 * Holds the table of catalogue tabs and answers questions from it: which tabs a user sees, which
 * one opens first and what rows a tab lists. CatalogueAccess::current gathers privileges,
 * configuration and module switches into one value, visibleTabs hands that value to the rule of
 * each descriptor, and initialTab picks a starting number from the result. loadTab runs a
 * descriptor's query and relies on its column order, while writeName and deleteRow put the
 * descriptor's table name into their own SQL. Rule, query and captions of a tab must therefore
 * agree with one another.
 */
#include "products/catalogues/CatalogueTabs.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/secrets/InstallationSettings.h"
#include "core/session/Config.h"
#include "products/seams/ProductsSeams.h"


namespace qv::products {

namespace {

// Bit positions for CatalogueAccess::has, not masks: 17 is tested as 1 << 17, which is 131072.
constexpr int kCatalogues = 17; // "Trabajar con catálogos"
constexpr int kMechanics = 19;  // "Lista de mecánicos"
constexpr int kClientCategoryRecord = 3;

// The descriptors store plain function pointers that visibleTabs calls without a null test, so an
// ungated tab needs a function too.
bool always(const CatalogueAccess &) { return true; }
bool catalogues(const CatalogueAccess &a) { return a.has(kCatalogues); }
bool brands(const CatalogueAccess &a) { return a.useMarcas && a.has(kCatalogues); }
bool categories(const CatalogueAccess &a) { return a.useCategoria && a.has(kCatalogues); }
bool group1(const CatalogueAccess &a) { return a.useGrupo1 && a.has(kCatalogues); }
bool group2(const CatalogueAccess &a) { return a.useGrupo2 && a.has(kCatalogues); }
// One of the three installation switches is enough, but the catalogue right is needed as well.
bool vehicles(const CatalogueAccess &a)
{
    return a.has(kCatalogues) && (a.modules.refaccionaria || a.modules.taloVex || a.electronicBills);
}
// initialTab calls this directly before returning 21, so it must stay the rule of tab 21 in
// buildTabs.
bool mechanics(const CatalogueAccess &a) { return a.has(kMechanics) && a.modules.refaccionaria; }
// No privilege is tested: a user with privileges 0 still sees the drivers and trucks tabs when
// taloVex or electronicBills is set.
bool transport(const CatalogueAccess &a) { return a.modules.taloVex || a.electronicBills; }
bool restaurant(const CatalogueAccess &a) { return a.mesas && a.has(kCatalogues); }
bool sellers(const CatalogueAccess &a) { return a.vendedor && a.has(kCatalogues); }
bool subGroups(const CatalogueAccess &a) { return a.subGrupo && a.has(kCatalogues); }

TabColumn col(const char *caption) { return {QString::fromUtf8(caption)}; }

// The push order is the strip order and does not follow the numbers: 18 stands between 4 and 5.
// Keep a tab's number when moving it, because catalogueTab looks tabs up by number and initialTab
// returns 21 as a literal.
std::vector<CatalogueTab> buildTabs()
{
    // Makes a tab with a single name column: "CAT_BRANDS" gives "select id, name from CAT_BRANDS
    // order by 1", which sorts by id. The table must have the columns id and name.
    const auto name = [](int n, const char *caption, const char *object, bool (*shown)(const CatalogueAccess &),
                         const char *table, TabWrite write = TabWrite::Name) {
        return CatalogueTab{n, QString::fromUtf8(caption), object, shown,
                            QStringLiteral("select id, name from %1 order by 1").arg(QLatin1String(table)),
                            {col("Nombre")}, table, write, std::nullopt};
    };
    std::vector<CatalogueTab> t;
    t.push_back(name(0, "Marcas", "lvBrands", brands, "CAT_BRANDS"));
    t.push_back(name(1, "Categorías", "lvCats", categories, "CAT_CATS", TabWrite::Editor));
    // The lambda leaves the editor empty, so a TabWrite::Editor tab made with it gets its
    // EditorKind here, while t.back() is still that tab.
    t.back().editor = EditorKind::Categoria;
    t.push_back(name(2, "Grupo 1", "lvGroup1", group1, "CAT_GROUP1"));
    t.push_back(name(3, "Grupo 2", "lvGroup2", group2, "CAT_GROUP2"));
    t.push_back({4, QStringLiteral("Unidades de medida"), "lvUnits", catalogues,
                 QStringLiteral("select id, name, factor, clave from cat_units order by 1"),
                 {col("Nombre"), col("Factor"), col("Clave")}, "CAT_UNITS", TabWrite::Editor, EditorKind::Unidad});
    // The id is selected twice because loadTab takes the first column as the row's key and does
    // not show it; the second copy fills the visible Id column. The left join keeps a locality
    // whose city is missing, with no Municipio.
    t.push_back({18, QStringLiteral("Localidad"), "lvLocs", catalogues,
                 QStringLiteral("select l.id, l.id, l.name, c.name from cat_locs l "
                                "left join cat_cities c on c.id = l.id_citie order by 1"),
                 {col("Id"), col("Localidad"), col("Municipio")}, "CAT_LOCS", TabWrite::Editor,
                 EditorKind::Localidad});
    t.push_back({5, QStringLiteral("Municipios"), "lvCities", catalogues,
                 QStringLiteral("select c.id, c.id, c.name, st.name from cat_cities c "
                                "left join cat_states st on st.id = c.id_state order by 1"),
                 {col("Id"), col("Municipio"), col("Estado")}, "CAT_CITIES", TabWrite::Editor,
                 EditorKind::Municipio});
    t.push_back({6, QStringLiteral("Estados"), "lvStates", catalogues,
                 QStringLiteral("select cs.id, cs.id, cs.name, cu.name from cat_states cs "
                                "left join cat_countries cu on cu.id = cs.id_pais order by 1"),
                 {col("Id"), col("Estado"), col("País")}, "CAT_STATES", TabWrite::Editor, EditorKind::Estado});
    t.push_back(name(7, "Países", "lvCountries", catalogues, "CAT_COUNTRIES"));
    t.push_back({9, QStringLiteral("I.V.A."), "lvTaxes", catalogues,
                 QStringLiteral("select id, name, perc, clave, valor_tasa, factor from cat_taxes order by 1"),
                 {col("Nombre"), col("%"), col("Clave"), col("Tasa"), col("Factor")}, "CAT_TAXES",
                 TabWrite::Editor, EditorKind::Impuesto});
    t.push_back(name(10, "Mot. entradas", "lvInDesc", catalogues, "CAT_IN_DESC", TabWrite::Editor));
    t.back().editor = EditorKind::MotEntrada;
    t.push_back(name(11, "Mov. salidas", "lvOutDesc", catalogues, "CAT_OUT_DESC"));
    t.push_back(name(13, "Tipos de gastos (Empresa)", "lvPmtClass", catalogues, "CAT_PMT_CLASS"));
    // The list is the plain name list, but ClientClass makes writeName set b_online as well and
    // lets deleteRow ask the cloud first.
    t.push_back(name(14, "Categorías de cliente", "lvClientClass", catalogues, "CAT_CLIENT_CLASS",
                     TabWrite::ClientClass));
    t.push_back(name(15, "Bancos", "lvBanks", catalogues, "CAT_BANKS"));
    t.push_back({16, QStringLiteral("Cuentas bancarias"), "lvAccounts", catalogues,
                 QStringLiteral("select a.id, b.name, a.account, a.notes from cat_accounts a "
                                "left join cat_banks b on b.id = a.id_bank order by 1"),
                 {col("Banco"), col("Cuenta"), col("Notas")}, "CAT_ACCOUNTS", TabWrite::Editor, EditorKind::Cuenta});
    // The ColorSwatch mark sits on the second shown column and so applies to name; reordering the
    // query means moving the mark too.
    t.push_back({19, QStringLiteral("Lista de Colores"), "lvColores", vehicles,
                 QStringLiteral("select id, id, name, desc_ from cat_color order by 1"),
                 {col("Id"), {QStringLiteral("Color"), ColumnShow::ColorSwatch}, col("Descripción")}, "CAT_COLOR",
                 TabWrite::Editor, EditorKind::Color});
    t.push_back({20, QStringLiteral("Lista de  modelos"), "lvModelos", vehicles,
                 QStringLiteral("select m.id, m.id, b.name, m.name from cat_modelo m "
                                "left join cat_brands b on b.id = m.id_marca order by 1"),
                 {col("Id"), col("Marca"), col("Modelo")}, "CAT_MODELO", TabWrite::Editor, EditorKind::Modelo});
    // Status 1 reads Activo and other values, null included, read Inactivo, since iif takes its
    // last argument when the test is not true.
    t.push_back({21, QStringLiteral("Lista de mecánicos"), "lvMecanicos", mechanics,
                 QStringLiteral("select id, id, rfc, curp, name, addr, phone, "
                                "trim(iif(status = 1, 'Activo', 'Inactivo')) from mecanicos order by 1"),
                 {col("Id"), col("Rfc"), col("Curp"), col("Mecánico"), col("Dirección"), col("Teléfono"),
                  col("Estatus")},
                 "MECANICOS", TabWrite::Editor, EditorKind::Mecanico});
    t.push_back({22, QStringLiteral("Lista de choferes"), "lvChoferes", transport,
                 QStringLiteral("select id, id, name, phone, licencia from cat_choferes order by 1"),
                 {col("Id"), col("Nombre"), col("Teléfono"), col("Licencia")}, "CAT_CHOFERES", TabWrite::Editor,
                 EditorKind::Chofer});
    t.push_back({23, QStringLiteral("Lista de camiones"), "lvCamiones", transport,
                 QStringLiteral("select c.id, c.id, c.placa, c.year_, b.name, m.name, cl.desc_ from cat_camiones c "
                                "left join cat_brands b on b.id = c.id_marca "
                                "left join cat_modelo m on m.id = c.id_modelo "
                                "left join cat_color cl on cl.id = c.id_color order by 1"),
                 {col("Id"), col("Placa"), col("Año"), col("Marca"), col("Modelo"), col("Color")}, "CAT_CAMIONES",
                 TabWrite::Editor, EditorKind::Camion});
    t.push_back({24, QStringLiteral("Lista de ingredientes"), "lvIngredientes", restaurant,
                 QStringLiteral("select id, id, name from cat_ingredientes order by 1"), {col("Id"), col("Nombre")},
                 "CAT_INGREDIENTES", TabWrite::Name, std::nullopt});
    t.push_back({25, QStringLiteral("Áreas de impresión"), "lvPrintArea", restaurant,
                 QStringLiteral("select id, name, print_name from cat_print_area order by 1"),
                 {col("Descripción"), col("Impresora")}, "CAT_PRINT_AREA", TabWrite::Editor, EditorKind::AreaImpresion});
    t.push_back({26, QStringLiteral("Mesas"), "lvMesas", restaurant,
                 QStringLiteral("select id, id, no_mesa, name from cat_mesas order by 1"),
                 {col("Id"), col("# "), col("Mesa")}, "CAT_MESAS", TabWrite::Editor, EditorKind::Mesa});
    // The trailing false turns off doubleClickEdits, which entries that omit it leave on. The name
    // column here is nombre, so writeName, which writes to name, would not fit this table.
    t.push_back({27, QStringLiteral("Lista de vendedores"), "lvVendedores", sellers,
                 QStringLiteral("select id, nombre, telefono, amount_comision from cat_seller order by 1"),
                 {col("Nombre"), col("Teléfono"), col("% Comisión")}, "CAT_SELLER", TabWrite::Editor,
                 EditorKind::Vendedor, false});
    t.push_back({28, QStringLiteral("Aseguradora"), "lvAseguradora", always,
                 QStringLiteral("select id, poliza, name from cat_aseguradora order by 1"),
                 {col("Póliza"), col("Nombre")}, "CAT_ASEGURADORA", TabWrite::Editor, EditorKind::Aseguradora, false});
    t.push_back({29, QStringLiteral("Permiso SCT"), "lvPermisoSCT", always,
                 QStringLiteral("select c.id, c.num_permiso, cp.desc_, cp.clave from cat_permisosct c "
                                "left join sat_clv_permisos cp on cp.id = c.id_tipopermiso order by 1"),
                 {col("Número de permiso"), col("Tipo"), col("Clave")}, "CAT_PERMISOSCT", TabWrite::Editor,
                 EditorKind::PermisoSct, false});
    t.push_back({30, QStringLiteral("Motivos de eliminación (TMP)"), "lvMotivosDeletetmp", catalogues,
                 QStringLiteral("select id, id, name from cat_motivo_del_reg_tmp order by 1"),
                 {col("Id"), col("Descripción")}, "CAT_MOTIVO_DEL_REG_TMP", TabWrite::Name, std::nullopt});
    t.push_back({31, QStringLiteral("SubGrupo de clientes"), "lvSubGrupo", subGroups,
                 QStringLiteral("select cs.id, cs.id, c.name, cs.name from cat_clients_class_sub cs "
                                "left join cat_client_class c on c.id = cs.id_class order by 1"),
                 {col("Id"), col("Categoría de cliente"), col("Subgrupo")}, "CAT_CLIENTS_CLASS_SUB", TabWrite::Editor,
                 EditorKind::SubGrupo, false});
    return t;
}

} // namespace

// The reference is writable: an assignment changes what later calls of CatalogueAccess::current
// copy, while access values taken earlier keep their old switches.
ModuleSwitches &moduleSwitches()
{
    // The lambda runs on the first call. If loading throws, the static stays uninitialised and the
    // next call tries again.
    static ModuleSwitches switches = [] {
        const ModuleSettings m = InstallationSettings::load().modules;
        ModuleSwitches s;
        s.refaccionaria = m.refacionaria;
        s.taloVex = m.taloVex;
        s.nube = m.nube;
        s.boutique = m.boutique;
        return s;
    }();
    return switches;
}

bool CatalogueAccess::has(int bit) const
{
    // Bit 17 needs 131072, so privileges 131072 pass and 65536 do not, while privileges 1 pass for
    // either constant above through the first test. The shift needs a bit from 0 to 30 to stay
    // within a positive int.
    const int needed = 1 << bit;
    return (privileges & 1) != 0 || (privileges & needed) == needed;
}

CatalogueAccess CatalogueAccess::current(TdmData &dm)
{
    CatalogueAccess a;
    a.privileges = dm.GetCurrentPrivileges();
    // Only the value 1 switches a catalogue on; other values count as off.
    a.useMarcas = AppConfig.FUseCat_Marcas == 1;
    a.useCategoria = AppConfig.FUseCat_Categoria == 1;
    a.useGrupo1 = AppConfig.FUseCat_Grupo1 == 1;
    a.useGrupo2 = AppConfig.FUseCat_Grupo2 == 1;
    a.modules = moduleSwitches();
    a.electronicBills = dm.FBElectronicBills;
    try {
        // The flags are assigned one by one: if the third call throws, mesas and vendedor keep
        // what was read, while subGrupo and printByCategory stay at their default false.
        a.mesas = dm.activate_mesas();
        a.vendedor = dm.activate_vendedor();
        a.subGrupo = dm.bShowSubGrupocliente();
        a.printByCategory = dm.print_prod_x_categoria();
    } catch (const DbError &e) {
        // A CONFIG that cannot be read shows only the tabs without a CONFIG rule.
        TdmData::Bitacora(QStringLiteral("Catálogos: no se leyó CONFIG: %1").arg(QString::fromUtf8(e.what())));
    }
    return a;
}

const std::vector<CatalogueTab> &catalogueTabs()
{
    // Built on first use and const afterwards, so the pointers catalogueTab returns into it stay
    // valid until the program ends.
    static const std::vector<CatalogueTab> tabs = buildTabs();
    return tabs;
}

const CatalogueTab *catalogueTab(int number)
{
    // A number is not an index: tab 18 is the sixth element. Numbers without a tab, such as 8, 12
    // and 17, give nullptr.
    for (const CatalogueTab &t : catalogueTabs())
        if (t.number == number)
            return &t;
    return nullptr;
}

std::vector<int> visibleTabs(const CatalogueAccess &access)
{
    std::vector<int> numbers;
    for (const CatalogueTab &t : catalogueTabs())
        if (t.shown(access))
            numbers.push_back(t.number);
    return numbers;
}

int initialTab(const CatalogueAccess &access)
{
    if (access.has(kCatalogues)) {
        // With the catalogue right but none of the four use switches, the first shown tab is 4,
        // the units; with useMarcas it is 0.
        const std::vector<int> shown = visibleTabs(access);
        return shown.empty() ? -1 : shown.front();
    }
    // Reached without bits 0 and 17. A user holding just bit 19 starts on 21 where refaccionaria
    // is on; otherwise nothing is activated, even if ungated tabs are visible.
    if (mechanics(access))
        return 21;
    return -1;
}

std::vector<CatalogueRow> loadTab(const QSqlDatabase &db, const CatalogueTab &tab)
{
    std::vector<CatalogueRow> rows;
    QSqlQuery q = run(db, tab.query);
    while (q.next()) {
        CatalogueRow r{q.value(0).toInt(), {}};
        // Starts at 1 to skip the key and stops at the number of captions, so query columns beyond
        // the captions are not read.
        for (int c = 1; c <= int(tab.columns.size()); ++c) {
            // Strings and byte arrays go through dbText; other values keep their type, so a number
            // reaches the grid as a number.
            const QVariant v = q.value(c);
            r.values << (v.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::QString ? QVariant(dbText(v))
                                                                                                 : v);
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

CatalogueOutcome writeName(TdmData &dm, const CatalogueTab &tab, int id, const QString &name)
{
    // A table name cannot be a bound parameter, so it goes into the SQL text from the descriptor,
    // while name and id are bound.
    const QString table = QString::fromLatin1(tab.table);
    const bool clientClass = tab.write == TabWrite::ClientClass;
    qv::SqlStatement st;
    if (id == 0) {
        // A new client category starts with b_online 0, which deleteRow takes to mean that there
        // is no cloud copy to remove.
        st = clientClass ? SqlStatement{QStringLiteral("insert into %1 (name, b_online) values (?, 0)").arg(table), {name}}
                         : SqlStatement{QStringLiteral("insert into %1 (name) values (?)").arg(table), {name}};
    } else {
        // A changed category is sent again, whether or not it was ever sent.
        st = clientClass
            ? SqlStatement{QStringLiteral("update %1 set name = ?, b_online = 2 where id = ?").arg(table), {name, id}}
            : SqlStatement{QStringLiteral("update %1 set name = ? where id = ?").arg(table), {name, id}};
    }
    ScriptTransaction tx(dm);
    // The commit is tried only after the statement succeeded; a failure of either ends with the
    // transaction's own error text.
    if (!tx.exec(st) || !tx.commit())
        return {false, tx.error()};
    return {true};
}

CatalogueOutcome deleteRow(TdmData &dm, const CatalogueTab &tab, int id, bool nube)
{
    const QString table = QString::fromLatin1(tab.table);
    if (tab.write == TabWrite::ClientClass && nube) {
        int mark = 0;
        try {
            // The mark is read before anything is deleted, so a failed read leaves both the cloud
            // and the local row untouched.
            mark = scalarInt(dm.dbQXV2(), QStringLiteral("select b_online from %1 where id = ?").arg(table), {id});
        } catch (const DbError &e) {
            return {false, QString::fromUtf8(e.what())};
        }
        if (mark == 1 || mark == 2) {
            const auto &online = productsSeams().deleteOnlineRecord;
            // An unset seam counts as a refusal, just like one that returns false. Both give an
            // outcome with an empty message, so the caller gets no text to show.
            if (!online || !online(id, kClientCategoryRecord))
                return {false};
        }
    }
    // Opened after the cloud has accepted, so a refusal there returns before the local row is
    // touched.
    ScriptTransaction tx(dm);
    if (!tx.exec({QStringLiteral("delete from %1 where id = ?").arg(table), {id}}) || !tx.commit())
        return {false, tx.error()};
    return {true};
}

} // namespace qv::products
