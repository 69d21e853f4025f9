#pragma once
// The state, payment form, account and dates of the note that a delivery or an
// exit conversion writes: "Pendiente" or "Pagado", the forms of that state,
// "No. Cuenta" for forms 1 to 5 and the payment and expiration dates.

#include "accounts/layaway/Deliveries.h"
#include "sales/checkout/Finish.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace qv::acct::layaway::ui {

class NotePanel : public QWidget {
    Q_OBJECT
public:
    explicit NotePanel(QWidget *parent = nullptr);

    QComboBox *cbStatus, *cbPmtMtd;
    QLineEdit *edCuenta;
    QDateEdit *dtPayment, *dtExpires, *dtDelivery;

    // The client's account number, shown for the forms that take one.
    QString FCuenta;
    // Today's dates and the state "Pendiente" with its first form. `formForState`
    // (the conversion) preselects a form per state instead of the first.
    void reset(bool formForState = false);
    int state() const;
    int form() const; // -1 when none is chosen

    // The checks of the finish that concern this panel; empty when all pass,
    // otherwise the message with the focus already on the field.
    QString refusal();
    // State, form, account and dates into the note's input.
    void fill(NoteInput &in) const;

    // The finish's checks up to the client, in order, each shown as an error:
    // some line (`lines` takes the focus otherwise), this panel, the client.
    bool checkFinish(bool hasLines, QWidget *lines, int client);
    using ChargeWindow = std::function<bool(const qv::checkout::ChargeRequest &, qv::checkout::ChargeResult &)>;
    // "Pagado" in cash opens the charge screen for `total`: false when it was
    // cancelled; its tenders, cash received and change go into the note.
    static bool chargeCash(NoteInput &in, Currency total, const ChargeWindow &charge);

private:
    void stateChanged();
    void formChanged();

    QWidget *m_expires, *m_delivery;
    bool m_formForState = false;
};

} // namespace qv::acct::layaway::ui
