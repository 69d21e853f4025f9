#pragma once
// The ribbon of TfrmMain as data: its tabs in index order, the bars of each
// tab and their buttons (objectName and caption), and the entries of the
// application menu "Opciones". The window builds its QTabWidget of QToolBars
// from this table alone; the privilege rules (RibbonRules.h) name the same
// objects.

#include <vector>

namespace qv::mainwin {

struct RibbonButton {
    const char *name;
    const char *caption;
};

struct RibbonBar {
    const char *name;
    const char *caption;
    std::vector<RibbonButton> buttons;
};

struct RibbonTab {
    const char *name;
    const char *caption;
    std::vector<RibbonBar> bars;
};

// The eleven tabs, index 0 "Operaciones" to 10 "Configuraciones".
const std::vector<RibbonTab> &ribbonTabs();
// The application menu, in order.
const std::vector<RibbonButton> &applicationMenu();

} // namespace qv::mainwin
