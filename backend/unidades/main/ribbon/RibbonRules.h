#pragma once
// What the ribbon of TfrmMain shows for a user, said without widgets.
//
// The privilege and module table is one ordered list of {element, shown}: the
// element is the objectName of a ribbon button (a QAction), of a ribbon tab's
// page or of a list column, and the window applies the rows in order. A right
// is tested as TdmData::VerifyAccess does: bit 0 (administrator) passes every
// test, otherwise every bit asked must be set. The table decides what is shown
// only; each handler a right governs tests the right again, so a shortcut never
// reaches a hidden button.

#include <QString>
#include <vector>

namespace qv::mainwin {

// True when bit 0 of `privileges` is set or every bit of `needed` is.
bool hasPrivilege(int privileges, int needed);
// The mask of one bit.
constexpr int bit(int n) { return 1 << n; }

struct RibbonInputs {
    int privileges = 0;          // UPRIVS of the logged user
    bool appInventarios = false; // FBAppInventarios
    bool viewDataCosto = false;  // FViewDataCosto
    bool apartadoInterno = false;
    bool refacionaria = false;
    bool viewAreaVentas = false;
    int server = 0;              // FBServer
};

struct ElementShown {
    QString element;
    bool shown = false;
};

// The back-office table, in the order it is applied.
std::vector<ElementShown> privilegeTable(const RibbonInputs &in);

// The buttons of the "Operaciones" tab that its own switches show (tab change at index 0).
struct OperationsInputs {
    bool precargado = false;      // validate_use_precargado
    bool moduloCajero = false;    // view_modulocajero
    bool electronicBills = false; // FBElectronicBills
    bool moduloFactura = false;   // view_modulofactura
};
std::vector<ElementShown> operationsButtons(const OperationsInputs &in);

// The work area each ribbon tab shows (its objectName), by tab index 0..10.
QString workAreaForTab(int index);

} // namespace qv::mainwin
