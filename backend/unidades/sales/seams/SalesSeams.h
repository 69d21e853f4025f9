#pragma once
// Calls from the sales unit up to windows of higher units. Sales cannot include
// them, so it calls through these members. backend/main.cpp is the only place
// that installs them; tests set their own. Each member names its caller, the
// unit that installs it, and what happens while it is not installed.

#include <functional>

class QWidget;

namespace qv {

struct SalesSeams {
    // TfrmSelectProductEx2 "Productos". Installed by products (the product
    // manager, shown modally). Unset: the action does nothing.
    std::function<void(QWidget *parent)> openProductManager;
};

// The seams of this process (main thread).
SalesSeams &salesSeams();

} // namespace qv
