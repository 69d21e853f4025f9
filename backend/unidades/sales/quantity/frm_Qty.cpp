/*
 * Asks for a quantity, or for a percentage when chDescuento is no longer hidden as the dialog
 * opens, with optional notes. Tag, FBBalanza and FstrNotasEdit must be set before the first
 * showing, because showEvent arranges the dialog from them just once. The number can be typed,
 * entered on the on-screen keypad or taken from the weight window, and both Enter and the save
 * button pass through cmdOkClick. The caller then reads the boxes, with notesShown telling whether
 * notes could be entered.
 */
#include "sales/quantity/frm_Qty.h"

#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/TouchKeyboard.h"
#include "sales/quantity/QuantityRules.h"
#include "sales/quantity/frm_pesoproducto.h"
#include "sales/quantity/frm_quantity_widgets.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;

TfrmQty::TfrmQty(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQty"));
    setWindowTitle(QStringLiteral("Editor de cantidad"));
    auto *main = new QVBoxLayout(this);
    qv::quantity::ui::addHeading(main, QStringLiteral("Editor de cantidad"));

    auto *row = new QHBoxLayout;
    spnQty = qv::quantity::ui::numberBox("spnQty", 4);
    spnQty->setValue(1);
    row->addWidget(spnQty, 1);
    spnKey = button("spnKey", QStringLiteral("Teclado"));
    // The keypad types into the box with the focus: showing it must leave the focus there.
    spnKey->setFocusPolicy(Qt::NoFocus);
    row->addWidget(spnKey);
    cmdBalanza = button("cmdBalanza", QStringLiteral("Balanza F5 "));
    row->addWidget(cmdBalanza);
    main->addLayout(row);
    chDescuento = named(new QCheckBox(QStringLiteral("   % Global ")), "chDescuento");
    // Hidden by default, since its hidden flag is what showEvent and cmdOkClick test to tell a
    // quantity from a percentage.
    chDescuento->hide();
    main->addWidget(chDescuento);

    pncomentario = named(new QGroupBox(QStringLiteral("Notas adicionales")), "pncomentario");
    auto *notes = new QVBoxLayout(pncomentario);
    edNotas = named(new QLineEdit, "edNotas");
    notes->addWidget(edNotas);
    main->addWidget(pncomentario);

    keyT = new TouchKeyboard;
    keyT->setLayoutName(QStringLiteral("NumPad"));
    keyT->hide();
    main->addWidget(keyT);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = button("cmdOk", QStringLiteral("Guardar"));
    auto *cancel = button("cmdCancel", QStringLiteral("Cancelar"));
    auto *close = button("cmdClose", QStringLiteral("Cerrar"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(close);
    main->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TfrmQty::cmdOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdBalanza, &QPushButton::clicked, this, &TfrmQty::cmdBalanzaClick);
    connect(spnKey, &QPushButton::clicked, this, &TfrmQty::toggleKeyboard);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] {
        // The shortcut exists even without a scale, so it follows the button's visibility.
        if (cmdBalanza->isVisible())
            cmdBalanzaClick();
    });
    spnQty->installEventFilter(this);
    edNotas->installEventFilter(this);
}

void TfrmQty::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A show event also arrives when a minimised window is restored; running the setup again would
    // overwrite notes already typed.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    qv::quantity::NotesSettings settings;
    const bool percentage = !chDescuento->isHidden();
    if (percentage) {
        spnQty->setRange(0, 100);
        spnQty->setWhat(QStringLiteral("El descuento"));
    }
    // The settings are read just where showNotesPanel uses them. For an edited line it ignores
    // oneLinePerUnit, so that one is not asked for.
    if (Tag != qv::quantity::NumberOnly && !percentage) {
        settings.notesWithQuantity = dmDatalocal->activate_shownotasqty();
        settings.oneLinePerUnit = Tag != qv::quantity::EditLine && dmDatalocal->registros_separados();
    }
    // With notesWithQuantity on and oneLinePerUnit off, Tag 1 shows the panel and Tag 0 hides it.
    const bool notes = qv::quantity::showNotesPanel(Tag, percentage, !pncomentario->isHidden(), settings);
    pncomentario->setVisible(notes);
    if (notes)
        edNotas->setText(FstrNotasEdit);
    spnKey->setVisible(dmData->virtual_key_active());
    keyT->hide();
    cmdBalanza->setVisible(FBBalanza);
    // Resized after the visibility of every optional part is settled, so the window fits what is
    // left.
    adjustSize();
    spnQty->setFocus();
    spnQty->selectAll();
}

bool TfrmQty::eventFilter(QObject *watched, QEvent *event)
{
    // The keypad follows the focus: digits for the quantity, letters for the notes.
    if (event->type() == QEvent::FocusIn && spnKey->isVisible())
        keyT->setLayoutName(watched == spnQty ? QStringLiteral("NumPad") : QStringLiteral("Standard"));
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter saves from the notes box as well as from the quantity.
            cmdOkClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Commits the typed text before judging it, so the value checked is the one on screen. A 0 is
// refused as a quantity but accepted as a percentage; a refusal keeps the dialog open.
void TfrmQty::cmdOkClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    spnQty->interpretText();
    if (!qv::quantity::quantityAccepted(spnQty->value(), !chDescuento->isHidden())) {
        TSpanishDialog::MessageDlg(qv::quantity::ZeroQuantity, mtError, mbOK);
        spnQty->setFocus();
        return;
    }
    accept();
}

void TfrmQty::cmdBalanzaClick()
{
    Tfrmpesoproducto peso(this);
    // A cancelled weighing leaves the number as it was. An accepted weight is merely filled in,
    // and still has to be saved through cmdOkClick.
    if (peso.exec() == QDialog::Accepted)
        spnQty->setValue(peso.fqty);
}

void TfrmQty::toggleKeyboard()
{
    // Flips the keypad's own hidden flag, then refits the window to the new content.
    keyT->setVisible(keyT->isHidden());
    adjustSize();
}

// Reads the panel's own flag, so the answer still holds after the dialog has closed, when
// isVisible would be false.
bool TfrmQty::notesShown() const
{
    return !pncomentario->isHidden();
}
