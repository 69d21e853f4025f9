/*
 * Builds one button for each entry of KitchenStates, in that state's colours, and reports the
 * choice through Fstatus. The caller runs exec and reads Fstatus only when the result is Accepted,
 * since closing any other way leaves it as it was.
 */
#include "cashier/accounts/frm_EditorOptions.h"

#include "cashier/accounts/AccountDialogs.h"
#include "core/ui/FormWidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmEditorOptions::TfrmEditorOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorOptions"));
    setWindowTitle(QStringLiteral("Selector de estatus"));
    auto *l = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("SELECIONE EL ESTATUS"));
    caption->setAlignment(Qt::AlignCenter);
    l->addWidget(caption);
    chStatus = qv::ui::named(new QCheckBox(QStringLiteral("Aplicar en todos   los productos ")), "chStatus");
    l->addWidget(chStatus);
    auto *grid = new QGridLayout;
    for (const qv::accounts::KitchenState &s : qv::accounts::KitchenStates) {
        QPushButton *b = qv::ui::button(QStringLiteral("cmdStatus%1").arg(s.value).toLatin1().constData(),
                                        QString::fromUtf8(s.button));
        b->setMinimumSize(150, 60);
        b->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3); color: %4")
                             .arg(s.red)
                             .arg(s.green)
                             .arg(s.blue)
                             .arg(s.whiteText ? QStringLiteral("white") : QStringLiteral("black")));
        // The value is captured by copy, and Fstatus is set before accept so that it is ready when
        // exec returns.
        connect(b, &QPushButton::clicked, this, [this, value = s.value] {
            Fstatus = value;
            accept();
        });
        // cmdStatus has four slots, so a state value must lie between 0 and 3. The grid has two
        // columns: value 3 lands in row 1, column 1.
        cmdStatus[s.value] = b;
        grid->addWidget(b, s.value / 2, s.value % 2);
    }
    l->addLayout(grid);
    cmdClose = qv::ui::button("cmdClose", QStringLiteral("Cerrar"));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    l->addWidget(cmdClose);
}

void TfrmEditorOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Tag is read on showing because callers can set it only after construction.
    chStatus->setVisible(Tag == 1000);
}
