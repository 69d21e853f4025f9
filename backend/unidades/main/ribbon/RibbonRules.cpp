/*
 * Works out which elements are shown and which work area belongs to a tab, from plain inputs and
 * without touching a widget. The two tables return pairs of name and visibility for the caller to
 * apply. Nothing is remembered between calls, so they must be asked again when a right or setting
 * changes.
 */
#include "main/ribbon/RibbonRules.h"

namespace qv::mainwin {

bool hasPrivilege(int privileges, int needed)
{
    // The lowest bit grants everything; otherwise all needed bits must be set. Privileges 6 pass
    // for needed 2 but fail for 8, while privileges 1 pass for both.
    return (privileges & 1) != 0 || (privileges & needed) == needed;
}

std::vector<ElementShown> privilegeTable(const RibbonInputs &in)
{
    const auto has = [&](int n) { return hasPrivilege(in.privileges, bit(n)); };
    const auto any = [&](std::initializer_list<int> bits) {
        for (int n : bits)
            if (has(n))
                return true;
        return false;
    };
    std::vector<ElementShown> t;
    const auto row = [&](const char *element, bool shown) { t.push_back({QString::fromLatin1(element), shown}); };
    // These first four rows depend on settings alone, not on the user's privileges.
    row("btnInNube", in.appInventarios);
    row("cmdConsutarprecios", in.viewDataCosto);
    row("tvProductsAPARTADOS", in.apartadoInterno);
    row("cmdRespaldar", in.server == 1);
    row("lblClientAdd", has(1));
    row("lblClientEdit", has(2));
    row("lblClientDelete", has(3));
    row("tabClientes", any({1, 2, 3}));
    row("tabVehiculos", has(20) && in.refacionaria);
    row("lblProvAdd", has(4));
    row("lblProvEdit", has(5));
    row("lblProvDelete", has(6));
    row("tabProveedor", any({4, 5, 6}));
    row("lblProdAdd", has(7));
    for (const char *e : {"lblProdEdit", "cmdOnVirtual", "cmdOffVirtual"})
        row(e, has(8));
    row("cmdProdDelete", has(9));
    row("cmdImport", has(10));
    row("tabProductos", any({7, 8, 9, 10}));
    row("lblInvIn", has(11));
    row("lblViewInHIst", has(11));
    row("lblInvOut", has(12));
    row("lblViewOutHist", has(12));
    // Both price buttons also need the cost data to be viewable, so right 13 without it shows the
    // tab but neither button.
    row("lblInvRecalc", has(13) && in.viewDataCosto);
    row("lblMassEdit", has(13) && in.viewDataCosto);
    for (const char *e : {"lblViewIOHist", "cmdImportClientes", "cmdImportProv", "cmdListConex", "cmdRefresh"})
        row(e, has(0));
    row("tabAlmacen", any({11, 12, 13, 0}));
    row("tabDocumentos", has(14) && in.viewAreaVentas);
    row("cmdEditorReportes", has(15));
    row("cmdCatMan", has(17));
    row("cmdSetup", true);
    row("cmdEmail", has(16));
    row("cmdConfigG", has(16));
    row("tabUser", has(18));
    return t;
}

std::vector<ElementShown> operationsButtons(const OperationsInputs &in)
{
    // Invoices and payment complements appear together, and only with both settings on.
    const bool billing = in.electronicBills && in.moduloFactura;
    return {{QStringLiteral("cmdProductosPre"), in.precargado},
            {QStringLiteral("cmdCajero"), in.moduloCajero},
            {QStringLiteral("cmdBillMod"), billing},
            {QStringLiteral("cmdComplexOper"), billing}};
}

QString workAreaForTab(int index)
{
    switch (index) {
    case 2: return QStringLiteral("gridClients");
    case 3: return QStringLiteral("gridVehiculos");
    case 4: return QStringLiteral("gridProvs");
    case 5:
    case 6: return QStringLiteral("pnProducts");
    case 7: return QStringLiteral("pcDocs");
    case 8: return QStringLiteral("pnViewer");
    case 9: return QStringLiteral("gridUser");
    // Indexes 0, 1 and 10 have no list of their own and land here, as does an index out of range.
    default: return QStringLiteral("pnOpcions");
    }
}

} // namespace qv::mainwin
