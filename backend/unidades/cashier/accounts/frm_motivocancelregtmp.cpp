/*
 * Collects a deletion reason, either from a card or typed by hand. Both ways end in edMotivo,
 * which motivo() returns as plain text, so the caller need not know which one was used. Each
 * showing clears the text and reloads the cards from the database.
 */
#include "cashier/accounts/frm_motivocancelregtmp.h"

#include "cashier/accounts/AccountDialogs.h"
#include "core/modules/dm_data.h"
#include "core/ui/FormWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <QVBoxLayout>

using qv::ui::named;

Tfrmmotivocancelregtmp::Tfrmmotivocancelregtmp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmmotivocancelregtmp"));
    setWindowTitle(QStringLiteral("Motivo eliminación"));
    resize(640, 480);
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Seleccione el motivo de la eliminación")));
    tblMotivoDeltmp = new QStringListModel(this);
    lvMotivos = named(new QListView, "lvMotivos");
    lvMotivos->setViewMode(QListView::IconMode);
    lvMotivos->setResizeMode(QListView::Adjust);
    lvMotivos->setMovement(QListView::Static);
    lvMotivos->setWordWrap(true);
    lvMotivos->setGridSize(QSize(150, 70));
    lvMotivos->setUniformItemSizes(true);
    lvMotivos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvMotivos->setModel(tblMotivoDeltmp);
    l->addWidget(lvMotivos, 1);
    chOtro = named(new QCheckBox(QStringLiteral("Otro motivo")), "chOtro");
    l->addWidget(chOtro);
    edMotivo = named(new QPlainTextEdit, "edMotivo");
    edMotivo->setMaximumHeight(90);
    l->addWidget(edMotivo);
    auto *row = new QHBoxLayout;
    row->addStretch();
    cmdGuardar = qv::ui::button("cmdGuardar", QStringLiteral("&Guardar"));
    cmdCancelar = qv::ui::button("cmdCancelar", QStringLiteral("&Cancelar"));
    row->addWidget(cmdGuardar);
    row->addWidget(cmdCancelar);
    l->addLayout(row);

    // Works while edMotivo is disabled too, since that blocks only the user's typing. With "Otro
    // motivo" checked, the card's text can be edited further.
    connect(lvMotivos, &QListView::clicked, this,
            [this](const QModelIndex &i) { edMotivo->setPlainText(i.data().toString()); });
    // Checking the box drops a card's text to make room for a typed reason; unchecking it keeps
    // the text and only locks the field.
    connect(chOtro, &QCheckBox::toggled, this, [this](bool on) {
        edMotivo->setEnabled(on);
        if (on) {
            edMotivo->clear();
            edMotivo->setFocus();
        }
    });
    connect(cmdGuardar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

QString Tfrmmotivocancelregtmp::motivo() const { return edMotivo->toPlainText(); }

void Tfrmmotivocancelregtmp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edMotivo->clear();
    // The checkbox keeps its state between showings and toggled fires only on a change, so the
    // field is matched to it here.
    edMotivo->setEnabled(chOtro->isChecked());
    try {
        tblMotivoDeltmp->setStringList(qv::accounts::deletionReasons(dmData->dbQXV2()));
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("motivos: ") + QString::fromUtf8(e.what()));
        // A failed read leaves no cards, but a reason can still be typed through "Otro motivo".
        tblMotivoDeltmp->setStringList({});
    }
    lvMotivos->setFocus();
}
