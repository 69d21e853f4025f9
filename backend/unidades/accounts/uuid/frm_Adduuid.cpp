/*
 * Collects the UUID of a stamped document, either from the list of stored ones or from an XML
 * file, and keeps it with its id, kind and path for the caller. Both ways fill the same box, and
 * the latest pick replaces the earlier one. OK closes the dialog only when the box and the path
 * are both filled.
 */
#include "accounts/uuid/frm_Adduuid.h"

#include "accounts/uuid/RelatedUuid.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "dialogs/SeleccionCfdi.h"
#include "dialogs/frm_lista_bills.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;

TfrmAdduuid::TfrmAdduuid(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdduuid"));
    setWindowTitle(QStringLiteral("Agregar UUID"));
    auto *root = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Folio Fiscal Digital"));
    auto *row = new QHBoxLayout(group);
    edUuid = named(new QLineEdit, "edUuid");
    edUuid->setReadOnly(true);
    edUuid->setMinimumWidth(320);
    cmdBD = button("cmdBD", QStringLiteral("BD"));
    cmdBD->setToolTip(QStringLiteral("Cargar desde base de datos"));
    cmdXml = button("cmdXml", QStringLiteral("XML"));
    cmdXml->setToolTip(QStringLiteral("Cargar desde archivo"));
    row->addWidget(edUuid, 1);
    row->addWidget(cmdBD);
    row->addWidget(cmdXml);
    root->addWidget(group);
    cmdOk = qv::ui::okCancelRow(this, root);
    // okCancelRow returns only the OK button, so the other is looked up by its object name.
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    connect(cmdBD, &QPushButton::clicked, this, &TfrmAdduuid::cmdBDClick);
    connect(cmdXml, &QPushButton::clicked, this, &TfrmAdduuid::cmdXmlClick);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmAdduuid::cmdOkClick);
}

// With FRuta emptied, OK is refused until a document is picked in this showing, even if edUuid
// still has text.
void TfrmAdduuid::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FIDBILL = 0;
    FIDTipo = -1;
    FRuta.clear();
}

void TfrmAdduuid::cmdBDClick()
{
    TfrmListaBills list(this);
    // Cancelling the list keeps the earlier pick.
    if (list.exec() != QDialog::Accepted)
        return;
    edUuid->setText(list.FstrUuid.trimmed());
    FIDBILL = list.FIDBill;
    FIDTipo = list.tipo();
    FRuta = list.FRuta;
}

void TfrmAdduuid::cmdXmlClick()
{
    const QString path = qv::cfdi::pedirXmlCfdi();
    if (!path.isEmpty())
        loadXml(path);
}

void TfrmAdduuid::loadXml(const QString &path)
{
    QString refusal;
    std::optional<qv::acct::UuidFromFile> read;
    try {
        read = qv::acct::relatedUuidFromFile(dmData->dbQXV2(), path, refusal);
    } catch (const qv::DbError &err) {
        // A database error takes the same way out as a refused file: its text is shown and the
        // fields are emptied.
        refusal = QString::fromUtf8(err.what());
    }
    if (!read) {
        // What an earlier file filled would otherwise be related in its place.
        edUuid->clear();
        FIDBILL = 0;
        FIDTipo = -1;
        FTotal = {};
        FRuta.clear();
        // An empty refusal means a file of another kind, say "E": the fields are cleared without a
        // message.
        if (!refusal.isEmpty())
            TSpanishDialog::MessageDlg(refusal, mtError, mbOK);
        return;
    }
    FRuta = read->ruta;
    FIDTipo = read->tipo;
    FTotal = read->total;
    edUuid->setText(read->uuid);
    // May be -1 for a document that cannot be related; cmdOkClick does not look at it, so the
    // caller has to.
    FIDBILL = read->idBill;
}

void TfrmAdduuid::cmdOkClick()
{
    if (const QString refusal = qv::acct::relatedUuidRefusal(edUuid->text(), FRuta); !refusal.isEmpty()) {
        TSpanishDialog::MessageDlg(refusal, mtError, mbOK);
        return;
    }
    accept();
}
