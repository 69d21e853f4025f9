/*
 * Asks whether a stamped document goes by WhatsApp or by mail. The constructor builds two radio
 * buttons and the accept and cancel buttons; after the dialog is accepted, itemIndex() gives the
 * choice as the button's id.
 */
#include "main/documents/frm_select_type_send.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmSelectTypeSend::TfrmSelectTypeSend(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectTypeSend"));
    setWindowTitle(QStringLiteral("Tipo de envío"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Tipo de envío"), this);
    box->setObjectName(QStringLiteral("rgType"));
    auto *items = new QVBoxLayout(box);
    rgType = new QButtonGroup(this);
    int n = 0;
    for (const char *caption : {"Enviar el documento por WhatsApp", "Enviar el documento por Correo"}) {
        auto *b = new QRadioButton(QString::fromUtf8(caption), box);
        b->setObjectName(QStringLiteral("rgType_%1").arg(n));
        // The id follows the order of the captions, 0 for WhatsApp and 1 for mail, so reordering
        // the list would change what itemIndex() means to callers.
        rgType->addButton(b, n++);
        items->addWidget(b);
    }
    // Gives the group a choice from the start, so itemIndex() does not return -1.
    rgType->button(0)->setChecked(true);
    layout->addWidget(box);
    auto *row = new QHBoxLayout;
    row->addStretch();
    cxButton1 = new QPushButton(QStringLiteral("&Aceptar"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(QStringLiteral("&Cancelar"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    row->addWidget(cxButton1);
    row->addWidget(cxButton2);
    layout->addLayout(row);
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because sizeHint() depends on the widgets and layouts added above.
    setFixedSize(sizeHint());
}

int TfrmSelectTypeSend::itemIndex() const
{
    return rgType->checkedId();
}
