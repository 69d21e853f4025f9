/*
 * Builds the payment window and ties it to the rules in m_form. Typing, buttons and function keys
 * change m_form, and showFields then writes its state back to the boxes, so m_form and not the
 * widgets decides what is enabled and what is owed. showEvent starts the payment from FTotal and
 * FTIPO, which must be set by then; finalizar copies the outcome to the public fields before it
 * accepts. Boxes are indexed by tender number, while their place on the form comes from a separate
 * row table.
 */
#include "cashier/checkout/frm_formapagocajero.h"

#include "core/modules/dm_data.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/TouchKeyboard.h"
#include "sales/charge/frm_sale_widgets.h"

#include <QCheckBox>
#include <QShortcut>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

using qv::Currency;
using namespace qv::cashier;

namespace {
// These tables share the tender number as index, so their order must follow PayTender. Credit is
// tender 1 but sits in row 2 under F3; debit is tender 2, in row 1 under F2.
constexpr const char *kEditNames[PayTenderCount] = {"edEfectivo", "edTarjetaC", "edTarjetaD", "edTransferencia"};
constexpr const char *kButtonNames[PayTenderCount] = {"cmdEfectivo", "cmdTjCredito", "cmdTjDebito",
                                                      "cmdTransferencia"};
constexpr const char *kButtonCaptions[PayTenderCount] = {"Efectivo F1", "Crédito F3", "Debito F2",
                                                         "Transferencia F4"};
constexpr Qt::Key kKeys[PayTenderCount] = {Qt::Key_F1, Qt::Key_F3, Qt::Key_F2, Qt::Key_F4};
// Row on the form of each tender (the fields' Tag).
constexpr int kRows[PayTenderCount] = {0, 2, 1, 3};

QLabel *bigLabel(const char *name)
{
    auto *l = qv::ui::named(new QLabel(QStringLiteral("$0.00")), name);
    QFont f = l->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

Tfrmformapagocajero::Tfrmformapagocajero(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmformapagocajero"));
    setWindowTitle(QStringLiteral("Forma de pago"));
    setWindowFlag(Qt::FramelessWindowHint);
    auto *outer = new QHBoxLayout(this);
    auto *l = new QVBoxLayout;
    outer->addLayout(l);

    auto *head = new QHBoxLayout;
    m_chMixto = qv::ui::named(new QCheckBox(QStringLiteral("Pago Mixto F5")), "chMixto");
    // Without focus of its own, a click here leaves the cursor in the amount box the cashier was
    // using. The buttons below do the same.
    m_chMixto->setFocusPolicy(Qt::NoFocus);
    head->addWidget(m_chMixto);
    head->addStretch();
    head->addWidget(new QLabel(QStringLiteral(" Total :")));
    m_lblTotal = bigLabel("lblTotal");
    head->addWidget(m_lblTotal);
    l->addLayout(head);

    auto *grid = new QGridLayout;
    for (int t = 0; t < PayTenderCount; ++t) {
        auto *b = qv::ui::button(kButtonNames[t], QString::fromUtf8(kButtonCaptions[t]));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(44);
        QLineEdit *e = qv::ui::amountEdit(kEditNames[t]);
        qv::ui::setAmount(e, Currency());
        e->setMinimumHeight(44);
        QFont f = e->font();
        f.setPointSize(f.pointSize() + 4);
        e->setFont(f);
        e->setProperty("Tag", kRows[t]);
        // Lets eventFilter see the box's focus, mouse and Enter events before the box handles
        // them.
        e->installEventFilter(this);
        m_edits[std::size_t(t)] = e;
        grid->addWidget(b, kRows[t], 0);
        grid->addWidget(e, kRows[t], 1);
        connect(b, &QPushButton::clicked, this, [this, t] { chooseTender(t); });
        qv::ui::bindKey(this, kKeys[t], b);
        // textEdited comes only from the user's editing, not from setText, so the refill in
        // showFields does not come back through here.
        connect(e, &QLineEdit::textEdited, this, [this, t, e] {
            if (!m_filling)
                m_form.typed(t, qv::ui::amountOf(e));
            showFields();
        });
        // Disabling the focused box in showFields can end its editing too; m_filling then keeps
        // the box's old text from being taken as a new amount.
        connect(e, &QLineEdit::editingFinished, this, [this, t, e] {
            if (!m_filling)
                m_form.typed(t, qv::ui::amountOf(e));
            showFields();
        });
    }
    l->addLayout(grid);

    auto *change = new QHBoxLayout;
    change->addWidget(new QLabel(QStringLiteral("Cambio")));
    change->addStretch();
    m_lbPorPagar = bigLabel("lbPorPagar");
    change->addWidget(m_lbPorPagar);
    l->addLayout(change);

    auto *buttons = new QHBoxLayout;
    m_spnKey = qv::ui::button("spnKey", QStringLiteral("Tec. F9"));
    auto *onlyPay = qv::ui::button("cmdNotprinter", QStringLiteral("Solo Pagar F6"));
    m_cmdCharge = qv::ui::button("cmdCharge", QStringLiteral("Pagar Imp F7"));
    auto *cancel = qv::ui::button("cmdCancel", QStringLiteral("Cancelar F8"));
    for (QPushButton *b : {m_spnKey, onlyPay, m_cmdCharge, cancel}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(44);
        buttons->addWidget(b);
    }
    l->addLayout(buttons);

    m_keypad = new TouchKeyboard(this);
    m_keypad->setLayoutName(QStringLiteral("NumPad"));
    m_keypad->setObjectName(QStringLiteral("TouchKeyboard1"));
    // The layout adds its spacing between the two columns, so keypad and gap together take the
    // KeypadWidth by which setKeypad widens the window.
    m_keypad->setFixedWidth(KeypadWidth - outer->spacing());
    m_keypad->hide();
    outer->addWidget(m_keypad);

    connect(m_chMixto, &QCheckBox::toggled, this, [this](bool on) {
        m_chMixto->setText(on ? QStringLiteral("Pago Mixto F5  Si ") : QStringLiteral("Pago Mixto F5  No"));
        m_form.setMixed(on);
        showFields();
    });
    connect(onlyPay, &QPushButton::clicked, this, [this] { finalizar(false); });
    connect(m_cmdCharge, &QPushButton::clicked, this, [this] { finalizar(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_spnKey, &QPushButton::clicked, this, &Tfrmformapagocajero::spnKeyClick);
    qv::ui::bindKey(this, Qt::Key_F6, onlyPay);
    qv::ui::bindKey(this, Qt::Key_F7, m_cmdCharge);
    qv::ui::bindKey(this, Qt::Key_F8, cancel);
    // The caption promises F5: a cashier at the keyboard switches mixed payment with it.
    auto *mixedKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    mixedKey->setContext(Qt::WindowShortcut);
    connect(mixedKey, &QShortcut::activated, m_chMixto, &QCheckBox::click);
    // The box starts unchecked and toggled has not fired yet, so the first caption is set by hand.
    m_chMixto->setText(QStringLiteral("Pago Mixto F5  No"));
    m_baseWidth = 520;
    setFixedWidth(m_baseWidth);
}

// isHidden tells the keypad's own setting even while the dialog is not on screen, when isVisible
// would be false.
bool Tfrmformapagocajero::keypadVisible() const { return !m_keypad->isHidden(); }

void Tfrmformapagocajero::showEvent(QShowEvent *event)
{
    // Comes first, because the total, the boxes and the change are all filled from m_form.
    m_form.open(FTotal, FTIPO);
    m_lblTotal->setText(qv::formatMoney(m_form.FTotalcuenta));
    showFields();
    // setKeypad centres the window itself, so only the other branch has to.
    if (qv::cashier::keypadShown(dmData->dbLocal()))
        setKeypad(true);
    else
        centre();
    QDialog::showEvent(event);
    // The cash box opens with the amount selected, so what the cashier types replaces it.
    QLineEdit *cash = m_edits[std::size_t(PayCash)];
    cash->setFocus();
    cash->selectAll();
}

bool Tfrmformapagocajero::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        for (int t = 0; t < PayTenderCount; ++t)
            if (watched == m_edits[std::size_t(t)]) {
                // Remembered because switching mixed payment off puts the whole total on the last
                // focused tender.
                m_form.focused(t);
                // A box that takes the focus offers its whole amount to be typed over; after a
                // click only once the button is up (below), since the press places the cursor.
                if (static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
                    m_edits[std::size_t(t)]->selectAll();
            }
    } else if (event->type() == QEvent::MouseButtonPress) {
        // So is a tap on the box that already has the focus: the keypad's keys then replace
        // the amount instead of going in where the tap left the cursor.
        for (QLineEdit *e : m_edits)
            if (watched == e)
                m_selectOnRelease = e;
    } else if (event->type() == QEvent::MouseButtonRelease && watched == m_selectOnRelease) {
        // Cleared after use, so a release without a new press on a box does not select again.
        m_selectOnRelease->selectAll();
        m_selectOnRelease = nullptr;
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter charges and prints like F7. The event stops here, so neither the box nor the
            // dialog acts on it as well.
            finalizar(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmformapagocajero::showFields()
{
    m_filling = true;
    for (int t = 0; t < PayTenderCount; ++t) {
        QLineEdit *e = m_edits[std::size_t(t)];
        const PayField &f = m_form.field(t);
        e->setEnabled(f.enabled);
        e->setReadOnly(f.readOnly);
        // A box whose text already stands for the amount is left alone; rewriting it at each
        // keystroke would reformat the text and move the cursor under the cashier.
        if (qv::ui::amountOf(e) != f.value)
            qv::ui::setAmount(e, f.value);
    }
    m_filling = false;
    m_lbPorPagar->setText(qv::formatMoney(m_form.FChange));
}

void Tfrmformapagocajero::chooseTender(int tender)
{
    m_form.choose(tender);
    showFields();
    const int focus = m_form.focusTarget();
    // The target is -1 when the chosen box cannot be typed in, such as a card that pays the whole
    // sale or a mixed tender just switched off.
    if (focus >= 0) {
        m_edits[std::size_t(focus)]->setFocus();
        m_edits[std::size_t(focus)]->selectAll();
    }
}

void Tfrmformapagocajero::finalizar(bool print)
{
    // Checked before finish, because an accepted finish freezes the form and its amounts could no
    // longer be corrected.
    if (!qv::ui::numbersAccepted(this))
        return;
    const CashierPaymentForm::Finish r = m_form.finish(print);
    if (!r.accepted) {
        // A refusal without text comes from a form that has already finished, so a repeated key
        // press shows no message.
        if (!r.message.isEmpty())
            TSpanishDialog::MessageDlg(r.message, mtError, mbOK);
        return;
    }
    // Read only after finish, which turns FEfectivo from the cash typed into the cash applied; the
    // cash handed over is in FRecibed.
    FEfectivo = m_form.FEfectivo;
    FTarjetaC = m_form.FTarjetaC;
    FTarjetaD = m_form.FTarjetaD;
    FTranferencia = m_form.FTranferencia;
    FRecibed = m_form.FRecibed;
    FChange = m_form.FChange;
    FPrint = m_form.FPrint;
    accept();
}

void Tfrmformapagocajero::spnKeyClick()
{
    const bool show = !keypadVisible();
    // Stored first: if that fails the keypad stays as it was, so the screen and the stored choice
    // agree.
    if (!qv::cashier::storeKeypadShown(*dmData, show))
        return;
    setKeypad(show);
}

void Tfrmformapagocajero::setKeypad(bool shown)
{
    m_keypad->setVisible(shown);
    m_spnKey->setText(shown ? QStringLiteral("Ocultar") : QStringLiteral("Mostrar"));
    // The width must be set before centre, which reads it: 520 alone, 925 with the keypad.
    setFixedWidth(m_baseWidth + (shown ? KeypadWidth : 0));
    centre();
}

void Tfrmformapagocajero::centre()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect g = s->availableGeometry();
    // On a 1920 wide screen starting at 0, the window goes to x 700 without the keypad and 497
    // with it. The height comes from the size hint and not from the window's current height.
    move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - sizeHint().height()) / 2);
}
