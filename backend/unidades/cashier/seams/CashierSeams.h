#pragma once
// Calls from the cashier unit up to the cloud. backend/main.cpp is the only
// place that installs them; tests set their own. Each member names its caller,
// the unit that installs it, and what happens while it is not installed.

#include "cashier/cash/CashMoves.h"

#include <functional>

class QWidget;

namespace qv {

struct CashierSeams
{
    // TfrmEditorFondoCaja "&Ok": what decides the upload at once of a new
    // movement (cash/CashMoves.h uploadAtOnce). Installed by cloud. Unset:
    // nothing is sent at once. May throw; the error is logged and the
    // movement stays pending.
    std::function<cash::UploadSwitches()> uploadSwitches;
    // The upload of one movement (cloud operation 17), marked sent on "SAVE".
    // Installed by cloud. Unset: the movement stays pending for the
    // background run.
    std::function<bool(int movementId)> uploadCashMove;
    // Tfrmcobrar "Cobrar" of an order delivery (Tag 500): the driver picker
    // (TfrmselectChofer); the driver's id, 0 when cancelled. Installed by
    // inventory. Unset: the delivery is not charged.
    std::function<int(QWidget *parent)> selectDriver;
    // The "+" of TfrmselectmecanicoAuto: the mechanic editor (TfrmMecanicoEditor,
    // Tag 0) for a new mechanic; true when one was saved. Installed by products.
    // Unset: the button is disabled.
    std::function<bool(QWidget *parent)> addMechanic;
    // Tfrmmesas "Capturar cuenta para domicilio": the client picker with its
    // comments panel; the client, its name and the comment typed. Installed by
    // accounts. Unset: no delivery account is opened.
    std::function<bool(QWidget *parent, int &client, QString &name, QString &comment)> pickDeliveryClient;
};

// The seams of this process (main thread).
CashierSeams &cashierSeams();

// A new cash movement sent at once when uploadSwitches allow it. A refusal or
// an error is logged and the movement stays pending for the background run.
void uploadCashMoveAtOnce(int movementId);

} // namespace qv
