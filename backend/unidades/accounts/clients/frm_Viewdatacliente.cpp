/*
 * Builds a read-only client card from two tables of captions and columns and fills it from one
 * joined query whenever the window is shown. The column name ties the steps together: it names
 * each box, keys the hash of boxes and finds the value in the fetched record. FID must be set
 * before the window is shown, because both the query and the edit path use it. An accepted edit
 * may go on to delete the client's cloud record and reset its upload mark, through two replaceable
 * functions that the constructor fills in.
 */
#include "accounts/clients/frm_Viewdatacliente.h"

#include "core/db/EngineError.h"
#include "accounts/clients/Clients.h"
#include "accounts/clients/frm_ClientEditor.h"
#include "cloud/CloudRequest.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

using qv::ui::button;

namespace {

// The column must be a name or alias returned by the select in showEvent. QSqlRecord::indexOf
// ignores case, so CIUDAD finds the alias ciudad.
struct CardField {
    const char *caption;
    const char *column;
};

// PAIS, ESTADO, CIUDAD and LOCALIDAD are aliases of the joined catalogs' names; the client row
// itself is joined on their ids.
constexpr CardField personal[] = {
    {"&R.F.C.", "RFC"},           {"&Nombre", "NAME"},        {"C&iudad", "CIUDAD"},
    {"Contacto", "NAME_CONTACT"}, {"Cargo cto.", "NAME_CONTACT_POSITION"},
    {"&C.U.R.P.", "CURP"},        {"Dep./Inst.", "NAME_DEP"}, {"Estado", "ESTADO"},
    {"País", "PAIS"},             {"Localidad", "LOCALIDAD"},
};
constexpr CardField contact[] = {
    {"&Domicilio", "ADDRESS"}, {"T&eléfono", "PHONE_1"}, {"Celular", "PHONE_2"},   {"Email", "EMAIL"},
    {"Fax", "FAX"},            {"C.P", "CODEPOST"},      {"Colonia", "COLONIA"},   {"No. Ext", "NO_EXT"},
    {"No. Int", "NO_INT"},     {"No.Cuenta", "NO_CUENTA"},
};

} // namespace

TfrmViewdatacliente::TfrmViewdatacliente(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmViewdatacliente"));
    setWindowTitle(QStringLiteral("Datos del cliente"));
    auto *root = new QVBoxLayout(this);
    // The fields come in as a reference to the array, so its size is kept and the same loop serves
    // both tables.
    auto group = [this, root](const QString &title, const auto &fields) {
        auto *box = new QGroupBox(title);
        auto *grid = new QGridLayout(box);
        int i = 0;
        for (const CardField &f : fields) {
            auto *edit = new QLineEdit;
            edit->setObjectName(QLatin1String("ed") + QLatin1String(f.column));
            edit->setReadOnly(true);
            m_fields.insert(QLatin1String(f.column), edit);
            // The caption's accelerator leads to its box (and so shows underlined, not as "&").
            auto *caption = new QLabel(QString::fromUtf8(f.caption));
            caption->setBuddy(edit);
            // Two caption and box pairs share a grid row: field 3 goes to row 1, with its caption
            // in column 2 and its box in column 3.
            grid->addWidget(caption, i / 2, (i % 2) * 2);
            grid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
            ++i;
        }
        root->addWidget(box);
    };
    group(QStringLiteral("Datos personales"), personal);
    group(QStringLiteral("Datos de contacto"), contact);
    auto *buttons = new QHBoxLayout;
    cmdEdit = button("cmdEdit", QStringLiteral("Editar los datos del cliente"));
    cmdClose = button("cmdClose", QStringLiteral("Cerrar ventana"));
    buttons->addWidget(cmdEdit);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    root->addLayout(buttons);

    deleteOnline = [](int id) { return qv::cloud::delete_registro_online(*dmData, id, 2); };
    editClient = [this](int id) {
        TfrmClientEditor editor(this);
        editor.Tag = 1;
        editor.FIDCliente = id;
        return editor.exec() == QDialog::Accepted;
    };
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmViewdatacliente::cmdEditClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 420);
}

void TfrmViewdatacliente::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    cmdEdit->setVisible(dmData->VerifyAccess(qv::acct::AccessModify));
    try {
        // Left joins keep the client's row when a country, state, city or locality has no match;
        // inner joins would then leave the whole card unfilled.
        QSqlQuery q = qv::run(dmData->dbQXV2(),
                              QStringLiteral("select c.*,cu.name pais,s.name estado,ci.name ciudad,l.name localidad "
                                             "from cat_clients c left join cat_countries cu on cu.id = c.id_country "
                                             "left join cat_states s on s.id = c.id_state left join cat_cities ci on "
                                             "ci.id = c.id_city left join cat_locs l on l.id = c.id_loc where c.id = ?"),
                              {FID});
        if (!q.next())
            return;
        const QSqlRecord rec = q.record();
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
            it.value()->setText(qv::dbText(q.value(rec.indexOf(it.key()))).trimmed());
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmViewdatacliente::showEvent")), mtError,
                                   mbOK);
    }
}

void TfrmViewdatacliente::cmdEditClick()
{
    // The permission is asked again here, so a direct call is covered as well as the hidden
    // button. A cancelled editor ends the method before any cloud work.
    if (!dmData->VerifyAccess(qv::acct::AccessModify) || !editClient || !editClient(FID))
        return;
    try {
        // Read after the editor has closed, so the value reflects what the edit just committed.
        const bool uploaded =
            qv::scalarInt(dmData->dbQXV2(), QStringLiteral("select b_send from cat_clients where id = ?"), {FID}) == 1;
        // The conditions run left to right, so the cloud deletion is the last one tried. Only its
        // acknowledgement lets b_online go to 0; otherwise the mark stays as it was.
        if (uploaded && dmData->FBNubeOrvalisTools && deleteOnline && deleteOnline(FID))
            dmData->executeScript({{QStringLiteral("update CAT_CLIENTS set b_online = 0 where id = ?"), {FID}}});
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmViewdatacliente::cmdEditClick")), mtError,
                                   mbOK);
    }
}
