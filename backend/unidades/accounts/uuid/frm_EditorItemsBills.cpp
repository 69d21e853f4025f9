/*
 * Edits the description and price of one concept and accepts only what conceptRefusal lets
 * through. The checks run in a fixed order: the number box, the concept's rules, then a question
 * for a zero price. A failed check leaves the dialog open, and FTotal is written only just before
 * accepting.
 */
#include "accounts/uuid/frm_EditorItemsBills.h"

#include "accounts/uuid/RelatedUuid.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;

TfrmEditorItemsBills::TfrmEditorItemsBills(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorItemsBills"));
    setWindowTitle(QStringLiteral("Editor de conceptos"));
    auto *root = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Datos faltantes"));
    auto *form = new QFormLayout(group);
    edDesc = named(new QLineEdit, "edDesc");
    // textEdited fires for the user's typing but not for setText, so the handler does not call
    // itself. setText moves the cursor to the end, so it is put back: a "b" typed inside "AC"
    // gives "ABC" with the cursor still at 2.
    connect(edDesc, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int at = edDesc->cursorPosition();
        edDesc->setText(t.toUpper());
        edDesc->setCursorPosition(at);
    });
    // The range admits negative prices so that conceptRefusal can answer them with its own
    // message.
    curCost = qv::ui::numberSpin("curCost", 6, -999999999.0, 999999999.0, QStringLiteral("El precio"));
    curCost->setPrefix(QStringLiteral("$"));
    form->addRow(QStringLiteral("Descripción"), edDesc);
    form->addRow(QStringLiteral("Precio"), curCost);
    root->addWidget(group);
    cmdOk = qv::ui::okCancelRow(this, root);
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    connect(cmdOk, &QPushButton::clicked, this, &TfrmEditorItemsBills::cmdOkClick);
    resize(520, 160);
}

void TfrmEditorItemsBills::cmdOkClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    // The tests below use the converted amount, the same one that goes to FTotal.
    const qv::Currency price = qv::Currency::fromDouble(curCost->value());
    const qv::acct::ConceptRefusal refusal = qv::acct::conceptRefusal(edDesc->text(), price);
    if (refusal.field != qv::acct::ConceptRefusal::None) {
        TSpanishDialog::MessageDlg(refusal.message, mtError, mbOK);
        if (refusal.field == qv::acct::ConceptRefusal::Description)
            edDesc->setFocus();
        else
            curCost->setFocus();
        return;
    }
    // The question appears only for a price of exactly zero, and any answer but Yes returns to the
    // price box.
    if (price == qv::Currency()
        && TSpanishDialog::MessageDlg(QStringLiteral("El precio de venta es igual a cero ¿Está seguro de continuar?"),
                                      mtConfirmation, mbYes | mbNo)
               != mrYes) {
        TSpanishDialog::MessageDlg(QStringLiteral("Operación cancelada."), mtInformation, mbOK);
        curCost->setFocus();
        return;
    }
    FTotal = price;
    accept();
}
