/*
 * Collects the state, payment form, account and dates of a note and checks them before it is
 * saved. A change of state refills the payment forms and shows or hides the expiration date, and
 * the chosen form then opens or closes the account field. The delivery form sets FCuenta, calls
 * reset(), and on finishing calls checkFinish(), fill() and chargeCash() in that order, as
 * chargeCash() reads the state and form that fill() wrote.
 */
#include "accounts/layaway/ui/NotePanel.h"

#include "accounts/editing/DocumentLines.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

using qv::ui::named;

namespace qv::acct::layaway::ui {

namespace {

QDateEdit *dateBox(const char *name)
{
    auto *d = named(new QDateEdit, name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

// Puts caption and box into one widget, so a single setVisible() hides both.
QWidget *row(const QString &caption, QWidget *box)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(caption));
    l->addWidget(box, 1);
    return w;
}

} // namespace

NotePanel::NotePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnNota"));
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    cbStatus = named(new QComboBox, "cbStatus");
    // reset() selects these two by position, 0 and 1, so their order matters; state() reads the
    // value stored with the item.
    cbStatus->addItem(QStringLiteral("Pendiente"), Pendiente);
    cbStatus->addItem(QStringLiteral("Pagado"), Pagado);
    cbPmtMtd = named(new QComboBox, "cbPmtMtd");
    edCuenta = named(new QLineEdit, "edCuenta");
    dtPayment = dateBox("dtPayment");
    dtExpires = dateBox("dtExpires");
    dtDelivery = dateBox("dtDelivery");
    form->addRow(QStringLiteral("Estado"), cbStatus);
    form->addRow(QStringLiteral("Forma de pago"), cbPmtMtd);
    form->addRow(QStringLiteral("No. Cuenta"), edCuenta);
    form->addRow(QStringLiteral("Fecha de pago"), dtPayment);
    m_expires = row(QStringLiteral("Fecha vencimiento"), dtExpires);
    m_delivery = row(QStringLiteral("Fecha de entrega"), dtDelivery);
    form->addRow(m_expires);
    form->addRow(m_delivery);
    // Connected last: the first addItem() changes the index, and stateChanged() would then use
    // m_expires before it exists.
    connect(cbStatus, &QComboBox::currentIndexChanged, this, &NotePanel::stateChanged);
    connect(cbPmtMtd, &QComboBox::currentIndexChanged, this, &NotePanel::formChanged);
}

void NotePanel::reset(bool formForState)
{
    m_formForState = formForState;
    const QDate today = QDate::currentDate();
    dtPayment->setDate(today);
    // Fifteen days ahead: on 20 March the field shows 4 April.
    dtExpires->setDate(today.addDays(15));
    dtDelivery->setDate(today);
    // The row is hidden, yet fill() still passes on its date, which is today's.
    m_delivery->setVisible(false);
    // Selecting the index already current emits nothing, so stateChanged() is called by hand; the
    // blocker keeps it from running twice when the index does change.
    const QSignalBlocker block(cbStatus);
    cbStatus->setCurrentIndex(formForState ? 1 : 0);
    stateChanged();
}

int NotePanel::state() const { return cbStatus->currentIndex() < 0 ? -1 : cbStatus->currentData().toInt(); }

// With nothing chosen currentData() would convert to 0, which chargeCash() takes as cash, hence
// the explicit -1.
int NotePanel::form() const { return cbPmtMtd->currentIndex() < 0 ? -1 : cbPmtMtd->currentData().toInt(); }

void NotePanel::stateChanged()
{
    {
        // Clearing and refilling would call formChanged() several times; blocked, it runs once at
        // the end with the final form.
        const QSignalBlocker block(cbPmtMtd);
        cbPmtMtd->clear();
        try {
            for (const PaymentForm &f : paymentForms(dmData->dbQXV2(), state()))
                cbPmtMtd->addItem(f.name, f.id);
        } catch (const qv::DbError &) {
            // An empty list: the finish asks for a form.
        }
        int preselect = 0;
        if (m_formForState) {
            // "Pendiente" looks for form 7, the other state for form 0. findData() gives -1 for a
            // missing id, which max() turns into the first entry: with ids 1, 2, 7 the index is 2,
            // with ids 1, 2 it is 0.
            const int wanted = state() == Pendiente ? 7 : 0;
            preselect = std::max(0, cbPmtMtd->findData(wanted));
        }
        cbPmtMtd->setCurrentIndex(cbPmtMtd->count() > 0 ? preselect : -1);
    }
    m_expires->setVisible(state() == Pendiente);
    formChanged();
}

// Rewrites the field each time, so an account typed by hand is replaced by FCuenta, or emptied,
// when the form changes.
void NotePanel::formChanged()
{
    const bool account = accountEnabled(form());
    edCuenta->setEnabled(account);
    edCuenta->setText(account ? FCuenta : QString());
}

QString NotePanel::refusal()
{
    if (state() < 0) {
        cbStatus->setFocus();
        return QStringLiteral("Es obligatorio seleccionar el estado del documento.");
    }
    if (form() < 0) {
        cbPmtMtd->setFocus();
        return QStringLiteral("Es obligatorio seleccionar el método de pago para el documento.");
    }
    if (!dtPayment->date().isValid()) {
        dtPayment->setFocus();
        return QStringLiteral("La fecha de pago es obligatoria.");
    }
    // isVisibleTo() tells whether the row would show along with the panel, so the answer doesn't
    // depend on the panel itself being on screen.
    if (m_expires->isVisibleTo(this) && !dtExpires->date().isValid()) {
        dtExpires->setFocus();
        return QStringLiteral("La fecha de expiración es obligatoria.");
    }
    return {};
}

void NotePanel::fill(NoteInput &in) const
{
    in.state = state();
    in.pmtForm = form();
    in.account = edCuenta->text();
    in.paymentDate = dtPayment->date();
    in.expires = dtExpires->date();
    in.delivery = dtDelivery->date();
}

bool NotePanel::checkFinish(bool hasLines, QWidget *lines, int client)
{
    QString refusal;
    if (!hasLines) {
        lines->setFocus();
        refusal = QStringLiteral("No se tienen productos en la lista.");
    } else {
        refusal = this->refusal();
    }
    if (refusal.isEmpty()) {
        QString name;
        try {
            // The lookup gets a copy, so the test below still sees the id that was passed in.
            int id = client;
            name = qv::acct::editing::clientName(dmData->dbQXV2(), id);
        } catch (const qv::DbError &) {
        }
        // A failed lookup leaves the name empty and is refused like a client without a name.
        if (name.trimmed().isEmpty() || client <= 0)
            refusal = QStringLiteral("El nombre del cliente es obligatorio.");
    }
    if (refusal.isEmpty())
        return true;
    TSpanishDialog::ShowError(refusal);
    return false;
}

// Any other state or form returns true at once with the note untouched. A missing charge window
// counts as a cancel, and the note is filled only after the charge succeeds.
bool NotePanel::chargeCash(NoteInput &in, Currency total, const ChargeWindow &charge)
{
    if (in.state != Pagado || in.pmtForm != 0)
        return true;
    qv::checkout::ChargeResult paid;
    if (!charge || !charge({0, total, false}, paid))
        return false;
    in.charged = true;
    in.tenders = paid.tenders;
    in.received = paid.received;
    in.change = paid.change;
    return true;
}

} // namespace qv::acct::layaway::ui
