/*
 * Turns an amount of money into a quantity at FPreciounitario, which the caller sets beforehand.
 * Changing the amount rewrites the quantity, while changing the quantity leaves the amount alone.
 * The save button, F1 and Enter lead to cmdOkClick, which accepts once both numbers are above 0.
 */
#include "sales/quantity/frm_CatidadCovert.h"

#include "core/money/Currency.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "sales/quantity/QuantityRules.h"
#include "sales/quantity/frm_quantity_widgets.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

using qv::ui::button;

TfrmCatidadCovert::TfrmCatidadCovert(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCatidadCovert"));
    setWindowTitle(QStringLiteral("Editor de cantidad"));
    auto *main = new QVBoxLayout(this);
    qv::quantity::ui::addHeading(main, QStringLiteral("Editor de cantidad"));
    auto *form = new QFormLayout;
    spnQty = qv::quantity::ui::numberBox("spnQty", 3);
    auto *amount = qv::quantity::ui::numberBox("edTotal", 2);
    amount->setWhat(QStringLiteral("El monto"));
    edTotal = amount;
    edTotal->setPrefix(QStringLiteral("$ "));
    spnQty->installEventFilter(this);
    edTotal->installEventFilter(this);
    form->addRow(QStringLiteral("Cantidad : "), spnQty);
    form->addRow(QStringLiteral(" Precio : "), edTotal);
    main->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = button("cmdOk", QStringLiteral("Guardar F1"));
    auto *close = button("cmdCliente", QStringLiteral("Cerrar F2"));
    buttons->addWidget(ok);
    buttons->addWidget(close);
    main->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TfrmCatidadCovert::cmdOkClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, &TfrmCatidadCovert::cmdOkClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &QDialog::reject);
    connect(edTotal, &QDoubleSpinBox::valueChanged, this, &TfrmCatidadCovert::recompute);
}

void TfrmCatidadCovert::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Starts the two-step Enter afresh when the same dialog object is shown again.
    Freturn = false;
    spnQty->setFocus();
    spnQty->selectAll();
}

// At a unit price of 40, an amount of 100 sets the quantity to 2.5. With a price of 0 the typed
// quantity stays.
void TfrmCatidadCovert::recompute()
{
    if (const auto q = qv::quantity::quantityForAmount(qv::Currency::fromDouble(edTotal->value()), FPreciounitario))
        spnQty->setValue(*q);
}

// Catches Enter in both boxes before the dialog can act on it. In the amount, the first Enter
// works out the quantity so that it can be seen, and the next one saves; in the quantity, Enter
// saves at once.
bool TfrmCatidadCovert::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is consumed even when the check fails, so it cannot go on to press a default
            // button.
            if (!qv::ui::numbersAccepted(this))
                return true;
            if (watched == edTotal) {
                edTotal->interpretText();
                // Called directly because valueChanged stays silent when the amount is unchanged,
                // for example after the quantity was edited by hand.
                recompute();
                if (!Freturn)
                    Freturn = true;
                else
                    cmdOkClick();
            } else {
                cmdOkClick();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCatidadCovert::cmdOkClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    // Both texts are committed before either value is read: a pending amount may still change the
    // quantity through recompute.
    spnQty->interpretText();
    edTotal->interpretText();
    const QString refusal =
        qv::quantity::convertRefusal(spnQty->value(), qv::Currency::fromDouble(edTotal->value()));
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    // The quantity is checked first, so with both at 0 the message and the focus concern the
    // quantity.
    TSpanishDialog::MessageDlg(refusal, mtError, mbOK);
    (refusal == qv::quantity::ZeroQuantity ? spnQty : edTotal)->setFocus();
}
