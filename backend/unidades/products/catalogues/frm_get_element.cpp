/*
 * Asks for one line of text in a modal dialog: the caller fills the box with SetElement, runs
 * exec() and reads FElement only when the result is Accepted, because cmdOkClick alone sets it.
 */
#include "products/catalogues/frm_get_element.h"

#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "products/ui/ProductWidgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGetElement::TfrmGetElement(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGetElement"));
    setWindowTitle(QStringLiteral("Nuevo elemento"));
    auto *layout = new QVBoxLayout(this);
    m_element = qv::ui::named(new QLineEdit, "edElement");
    qv::products::ui::upperCaseAsTyped(m_element);
    layout->addWidget(m_element);
    QPushButton *ok = qv::ui::okCancelRow(this, layout);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfrmGetElement::cmdOkClick);
    resize(380, sizeHint().height());
}

void TfrmGetElement::SetElement(const QString &text)
{
    // Only the blank test trims; other text keeps its outer spaces, here and in cmdOkClick.
    m_element->setText(text.trimmed().isEmpty() ? QString() : text);
}

void TfrmGetElement::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_element->setFocus();
}

void TfrmGetElement::cmdOkClick()
{
    if (m_element->text().trimmed().isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("El elemento no puede estar vacío. "), mtError, mbOK);
        // Returns without accept(), so the dialog stays open for correction.
        return;
    }
    FElement = m_element->text();
    accept();
}
