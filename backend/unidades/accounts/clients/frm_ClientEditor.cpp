/*
 * Edits one client in a tabbed form, either an existing one (Tag 1, with FIDCliente set) or a new
 * one. The caller sets those fields before exec(); the first showEvent then fills the independent
 * lists, and loadRecord copies the record into the widgets along with the lists that depend on it.
 * On OK, record() turns the widgets back into a ClientRecord, which is checked and then saved, and
 * FIDCliente receives the saved id. m_loaded is the base that record() starts from, while m_stored
 * is the state at loading time, handed to the save so that a change made meanwhile can be
 * reported.
 */
#include "accounts/clients/frm_ClientEditor.h"

#include "core/db/EngineError.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/modules/dm_data.h"
#include "core/seams/CoreSeams.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using qv::acct::Choice;
using qv::ui::button;
using qv::ui::named;

namespace {

// The limit applies to setText as well as to typing: longer text is cut when loaded, and record()
// would then return the cut text. Keep each limit at least as long as what its field may hold.
QLineEdit *edit(const char *name, int maxLength)
{
    auto *e = named(new QLineEdit, name);
    e->setMaxLength(maxLength);
    return e;
}

QComboBox *combo(const char *name)
{
    return named(new QComboBox, name);
}

// Refills the box with a blank first item (id 0) and selects `id` when listed.
void fill(QComboBox *box, const std::vector<Choice> &items, int id, bool blank = true)
{
    // Signals are blocked so that listeners do not react to the emptied box or to the first item
    // being added while the list is rebuilt.
    box->blockSignals(true);
    box->clear();
    if (blank)
        box->addItem(QString(), 0);
    for (const Choice &c : items)
        box->addItem(c.name, c.id);
    const int at = box->findData(id);
    // An id that is not listed gives -1 from findData and falls back to item 0, the blank one.
    // With ids 3 and 8 listed, asking for 8 selects index 2, and asking for 5 selects index 0.
    box->setCurrentIndex(at >= 0 ? at : 0);
    box->blockSignals(false);
}

// Returns 0 both for a box without a selection and for the blank item, so 0 stands for "nothing
// chosen" in the boxes built by fill. In lucbRazonSocial, 0 is a real choice, "Persona física".
int idOf(const QComboBox *box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

// Runs a list query and turns a database error into a logged warning and an empty list. The form
// can still open, with only the blank item in that box.
template <typename F>
std::vector<Choice> read(F &&f)
{
    try {
        return f();
    } catch (const qv::DbError &err) {
        qWarning("client editor: %s", err.what());
        return {};
    }
}

} // namespace

TfrmClientEditor::TfrmClientEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmClientEditor"));
    setWindowTitle(QStringLiteral("Editor de cliente"));
    auto *root = new QVBoxLayout(this);
    pcDatos = named(new QTabWidget, "pcDatos");
    root->addWidget(pcDatos, 1);

    auto *general = new QWidget;
    auto *gf = new QFormLayout(general);
    edRFC = edit("edRFC", 15);
    edName = edit("edName", 500);
    edCURP = edit("edCURP", 20);
    lucbRazonSocial = combo("lucbRazonSocial");
    // The ids 0 and 1 equal the item positions, and loadRecord relies on this when it sets the
    // index straight from idRazonSocial.
    lucbRazonSocial->addItem(QStringLiteral("Persona física"), 0);
    lucbRazonSocial->addItem(QStringLiteral("Persona moral"), 1);
    lucbRegimen = combo("lucbRegimen");
    lucbUsoCfdi = combo("lucbUsoCfdi");
    chRetIsr = named(new QCheckBox(QStringLiteral("Activar retención ISR")), "chRetIsr");
    lucbRetIsr = combo("lucbRetIsr");
    gf->addRow(QStringLiteral("&R.F.C."), edRFC);
    gf->addRow(QStringLiteral("* &Nombre"), edName);
    gf->addRow(QStringLiteral("&C.U.R.P."), edCURP);
    gf->addRow(QStringLiteral("* Tipo de régimen"), lucbRazonSocial);
    gf->addRow(QStringLiteral("Régimen fiscal"), lucbRegimen);
    gf->addRow(QStringLiteral("Uso de CFDI"), lucbUsoCfdi);
    gf->addRow(chRetIsr, lucbRetIsr);
    pcDatos->addTab(general, QStringLiteral("Datos generales"));

    auto *addressPage = new QWidget;
    auto *af = new QFormLayout(addressPage);
    edAddress = edit("edAddress", 250);
    edNoExt = edit("edNoExt", 35);
    edNoInt = edit("edNoInt", 35);
    edColonia = edit("edColonia", 155);
    edCP = edit("edCP", 15);
    edAddressAdd = edit("edAddressAdd", 100);
    edClaveColonia = edit("edClaveColonia", 20);
    edUbicacion = edit("edUbicacion", 20);
    edReferencia = edit("edReferencia", 255);
    lucbCountry = combo("lucbCountry");
    lucbState = combo("lucbState");
    lucbCity = combo("lucbCity");
    lucbLoc = combo("lucbLoc");
    af->addRow(QStringLiteral("&Domicilio"), edAddress);
    auto *numbers = new QHBoxLayout;
    numbers->addWidget(new QLabel(QStringLiteral("No. Ext")));
    numbers->addWidget(edNoExt);
    numbers->addWidget(new QLabel(QStringLiteral("No. Int")));
    numbers->addWidget(edNoInt);
    af->addRow(QString(), numbers);
    af->addRow(QStringLiteral("Colonia"), edColonia);
    af->addRow(QStringLiteral("Clave colonia"), edClaveColonia);
    af->addRow(QStringLiteral("C.P"), edCP);
    af->addRow(QStringLiteral("País"), lucbCountry);
    af->addRow(QStringLiteral("Estado"), lucbState);
    af->addRow(QStringLiteral("C&iudad"), lucbCity);
    af->addRow(QStringLiteral("Localidad"), lucbLoc);
    af->addRow(QStringLiteral("Dirección adicional"), edAddressAdd);
    af->addRow(QStringLiteral("ID Ubicación (6 Digitos)"), edUbicacion);
    af->addRow(QStringLiteral("Referencia"), edReferencia);
    pcDatos->addTab(addressPage, QStringLiteral("Dirección"));

    auto *contact = new QWidget;
    auto *cf = new QFormLayout(contact);
    edPhone1 = edit("edPhone1", 18);
    edPhone2 = edit("edPhone2", 18);
    edPhone3 = edit("edPhone3", 18);
    edFax = edit("edFax", 25);
    edEmail = edit("edEmail", 80);
    edContact = edit("edContact", 150);
    edContactPosition = edit("edContactPosition", 150);
    edDep = edit("edDep", 255);
    edPosition = edit("edPosition", 255);
    edRedSocial = edit("edRedSocial", 250);
    cf->addRow(QStringLiteral("T&eléfono"), edPhone1);
    cf->addRow(QStringLiteral("Celular"), edPhone2);
    cf->addRow(QStringLiteral("Teléfono 3"), edPhone3);
    cf->addRow(QStringLiteral("Fax"), edFax);
    cf->addRow(QStringLiteral("Email (separados por ;)"), edEmail);
    cf->addRow(QStringLiteral("Contacto"), edContact);
    cf->addRow(QStringLiteral("Cargo cto."), edContactPosition);
    cf->addRow(QStringLiteral("Dep./Inst."), edDep);
    cf->addRow(QStringLiteral("Cargo"), edPosition);
    cf->addRow(QStringLiteral("Red social"), edRedSocial);
    pcDatos->addTab(contact, QStringLiteral("Contacto"));

    auto *credit = new QWidget;
    auto *crl = new QHBoxLayout(credit);
    auto *kf = new QFormLayout;
    lucbClass = combo("lucbClass");
    lucbSubGrupo = combo("lucbSubGrupo");
    lbSubGrupo = new QLabel(QStringLiteral("Sub-grupo"));
    lucbPromotor = combo("lucbPromotor");
    edNoCliente = edit("edNoCliente", 35);
    edNoCuenta = edit("edNoCuenta", 35);
    curLimite = qv::ui::numberSpin("curLimite", 2, 0, 999999999.99, QStringLiteral("El límite de crédito"));
    curLimite->setPrefix(QStringLiteral("$"));
    // No decimals and a minimum of 1, which is why loadRecord raises smaller stored factors and
    // record() can round to an int.
    spnFactor = qv::ui::numberSpin("spnFactor", 0, 1, 1000, QStringLiteral("El factor de enganche"));
    chDefault = named(new QCheckBox(QStringLiteral("Cliente por default")), "chDefault");
    chSend = named(new QCheckBox(QStringLiteral("Subir en línea")), "chSend");
    gbDistribuidor = named(new QGroupBox(QStringLiteral("Comprobante de distribuidor  ")), "gbDistribuidor");
    chDistribuidor = named(new QCheckBox(QStringLiteral("Imprimir formato de distribuidor")), "chDistribuidor");
    (new QVBoxLayout(gbDistribuidor))->addWidget(chDistribuidor);
    cmdCatalogos = button("cmdCatalogos", QStringLiteral("Catálogos"));
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(lucbClass, 1);
    classRow->addWidget(cmdCatalogos);
    kf->addRow(QStringLiteral("Giro comercial"), classRow);
    kf->addRow(lbSubGrupo, lucbSubGrupo);
    kf->addRow(QStringLiteral("Promotor"), lucbPromotor);
    kf->addRow(QStringLiteral("No. Cliente"), edNoCliente);
    kf->addRow(QStringLiteral("No.Cuenta"), edNoCuenta);
    kf->addRow(QStringLiteral("Límite de crédito"), curLimite);
    kf->addRow(QStringLiteral("Factor de enganche"), spnFactor);
    kf->addRow(QString(), chDefault);
    kf->addRow(QString(), chSend);
    kf->addRow(gbDistribuidor);
    crl->addLayout(kf, 1);
    auto *qrBox = new QGroupBox(QStringLiteral("Código QR"));
    imgQR = named(new QLabel, "imgQR");
    imgQR->setMinimumSize(140, 140);
    imgQR->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(qrBox))->addWidget(imgQR);
    crl->addWidget(qrBox);
    pcDatos->addTab(credit, QStringLiteral("Crédito y comercial"));

    cmdOk = qv::ui::okCancelRow(this, root);
    // okCancelRow creates both buttons but returns only OK, so Cancel is found by its object name;
    // renaming it there would leave this pointer null.
    cmdCancel = findChild<QPushButton *>(QStringLiteral("cmdCancel"));

    connect(cmdOk, &QPushButton::clicked, this, &TfrmClientEditor::cmdOkClick);
    // activated fires only when the user picks an item, not when code sets the index. loadRecord
    // can therefore set stored places without these handlers blanking the boxes below them.
    connect(lucbCountry, &QComboBox::activated, this, &TfrmClientEditor::countryLeft);
    connect(lucbState, &QComboBox::activated, this, &TfrmClientEditor::stateLeft);
    connect(lucbCity, &QComboBox::activated, this, &TfrmClientEditor::cityLeft);
    connect(lucbClass, &QComboBox::activated, this, [this] { selectSubGrupo(idOf(lucbClass)); });
    // currentIndexChanged also fires when code changes the index, so loadRecord blocks it and
    // loads the regimes itself.
    connect(lucbRazonSocial, &QComboBox::currentIndexChanged, this, [this] { load_regimen(idOf(lucbRazonSocial)); });
    connect(chRetIsr, &QCheckBox::toggled, this, &TfrmClientEditor::retencionChanged);
    connect(cmdCatalogos, &QPushButton::clicked, this, [this] {
        if (const auto &open = qv::coreSeams().openCatalogueManager) {
            open(this);
            // Remembers the class across the refill, since the catalogue may have changed. If the
            // class is gone, the box falls back to blank, so the sub-groups are loaded from the
            // box's new id and not from cls.
            const int cls = idOf(lucbClass);
            fill(lucbClass, read([] { return qv::acct::clientClasses(dmData->dbQXV2()); }), cls);
            selectSubGrupo(idOf(lucbClass));
        }
    });
    // Without an installed catalogue manager the button is disabled. This is decided once, at
    // construction, so the seam has to be set before the editor is created.
    cmdCatalogos->setEnabled(bool(qv::coreSeams().openCatalogueManager));
    resize(760, 560);
}

// Runs once, in a fixed order. Visibility comes first because loadRecord reads whether chSend is
// hidden; the lists come before the record because a stored id can only be selected once its item
// exists.
void TfrmClientEditor::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // Both options count as off until they are read. If the second read fails, the first keeps the
    // value it already got.
    bool distributor = false, subGroups = false;
    try {
        distributor = dmData->b_Formatodistribuidor();
        subGroups = dmData->bShowSubGrupocliente();
    } catch (const qv::DbError &) {
    }
    gbDistribuidor->setVisible(distributor);
    chSend->setVisible(dmData->FBNubeOrvalisTools);
    lucbSubGrupo->setVisible(subGroups);
    lbSubGrupo->setVisible(subGroups);
    fillLists();
    loadRecord();
    pcDatos->setCurrentIndex(0);
    edRFC->setFocus();
}

// Fills only the lists that depend on no other field. States, cities, localities, sub-groups and
// regimes need a parent id and are filled by loadRecord.
void TfrmClientEditor::fillLists()
{
    const QSqlDatabase db = dmData->dbQXV2();
    fill(lucbUsoCfdi, read([&] { return qv::acct::cfdiUses(db); }), 0);
    fill(lucbRetIsr, read([&] { return qv::acct::withholdingTaxes(db); }), 0);
    fill(lucbClass, read([&] { return qv::acct::clientClasses(db); }), 0);
    fill(lucbPromotor, read([&] { return qv::acct::promoters(db); }), 0);
    fill(lucbCountry, read([&] { return qv::acct::countries(db); }), 0);
}

void TfrmClientEditor::loadRecord()
{
    const QSqlDatabase db = dmData->dbQXV2();
    if (Tag == 1) {
        try {
            m_loaded = qv::acct::loadClient(db, FIDCliente);
            m_stored = qv::acct::clientAsLoaded(db, FIDCliente);
        } catch (const qv::DbError &err) {
            TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmClientEditor::loadRecord")), mtError,
                                       mbOK);
        }
    } else {
        // A new client starts from an empty record with a few defaults. Online upload is preset
        // only where its checkbox is offered, which showEvent has settled by now.
        m_loaded = {};
        m_loaded.idCountry = idOf(lucbCountry);
        m_loaded.noExt = QStringLiteral("0");
        m_loaded.noInt = QStringLiteral("0");
        m_loaded.factorEnganche = 1;
        m_loaded.bSend = chSend->isHidden() ? 0 : 1;
    }
    const qv::acct::ClientRecord &r = m_loaded;
    edRFC->setText(r.rfc.trimmed());
    edName->setText(r.name.trimmed());
    edCURP->setText(r.curp);
    // Setting the index the box already has emits nothing, while a real change would load the
    // regimes through the signal. Blocking it and calling load_regimen explicitly loads them
    // exactly once in both cases.
    lucbRazonSocial->blockSignals(true);
    lucbRazonSocial->setCurrentIndex(r.idRazonSocial == 1 ? 1 : 0);
    lucbRazonSocial->blockSignals(false);
    load_regimen(idOf(lucbRazonSocial));
    // Must follow load_regimen, which creates the items searched here. An id that is not listed
    // gives -1, which max turns into 0, the blank item.
    lucbRegimen->setCurrentIndex(std::max(0, lucbRegimen->findData(r.idRegimenFiscal)));
    lucbUsoCfdi->setCurrentIndex(std::max(0, lucbUsoCfdi->findData(r.idUsoCfdi)));
    chRetIsr->setChecked(r.bRetIsr == 1);
    // toggled does not fire when the box keeps its state, so this call makes sure the withholding
    // list is disabled for an unchecked box. It comes before the stored rate is selected because
    // it resets the list when unchecked.
    retencionChanged();
    if (r.bRetIsr == 1)
        lucbRetIsr->setCurrentIndex(std::max(0, lucbRetIsr->findData(r.idRetIsr)));
    edAddress->setText(r.address);
    edNoExt->setText(r.noExt);
    edNoInt->setText(r.noInt);
    edColonia->setText(r.colonia);
    edCP->setText(r.codePost);
    edAddressAdd->setText(r.addressAdditional);
    edClaveColonia->setText(r.claveColonia);
    edUbicacion->setText(r.idUbicacion);
    edReferencia->setText(r.referencia);
    lucbCountry->setCurrentIndex(std::max(0, lucbCountry->findData(r.idCountry)));
    // Each list is loaded for the parent id in the record and selects the stored child in the same
    // step, so state, city and locality do not depend on the order of user events.
    fill(lucbState, read([&] { return qv::acct::states(db, r.idCountry); }), r.idState);
    fill(lucbCity, read([&] { return qv::acct::cities(db, r.idState); }), r.idCity);
    fill(lucbLoc, read([&] { return qv::acct::localities(db, r.idCity); }), r.idLoc);
    edPhone1->setText(r.phone1);
    edPhone2->setText(r.phone2);
    edPhone3->setText(r.phone3);
    edFax->setText(r.fax);
    edEmail->setText(r.email);
    edContact->setText(r.nameContact);
    edContactPosition->setText(r.nameContactPosition);
    edDep->setText(r.nameDep);
    edPosition->setText(r.namePosition);
    edRedSocial->setText(r.redSocial);
    lucbClass->setCurrentIndex(std::max(0, lucbClass->findData(r.idClass)));
    // Refilling resets the sub-group to blank, so the stored sub-group has to be selected after
    // this call.
    selectSubGrupo(r.idClass);
    lucbSubGrupo->setCurrentIndex(std::max(0, lucbSubGrupo->findData(r.idClassSubGrupo)));
    lucbPromotor->setCurrentIndex(std::max(0, lucbPromotor->findData(r.idPromotor)));
    edNoCliente->setText(r.noCliente);
    edNoCuenta->setText(r.noCuenta);
    curLimite->setValue(r.limitCredito.toDouble());
    // The box starts at 1, so a stored factor of 0 is shown, and later saved, as 1.
    spnFactor->setValue(std::max(1, r.factorEnganche));
    chDefault->setChecked(r.bMain == 1);
    chSend->setChecked(r.bSend == 1);
    chDistribuidor->setChecked(r.bDistribuidor == 1);
    if (Tag == 1) {
        try {
            // The picture is read apart from the record and only for an existing client. A null,
            // an unreadable image or a database error leaves the label empty and does not stop the
            // editing.
            const QVariant blob =
                qv::scalar(db, QStringLiteral("select FOTO_QR from CAT_CLIENTS where id = ?"), {FIDCliente});
            if (!blob.isNull() && LoadBitmapFromBlob(QRCodeBitmap, blob.toByteArray()))
                imgQR->setPixmap(QPixmap::fromImage(QRCodeBitmap.scaled(128, 128, Qt::KeepAspectRatio)));
        } catch (const qv::DbError &) {
        }
    }
}

// A new country invalidates everything below it. The states are refilled with the blank selected,
// so stateLeft asks for the cities of state 0 and cityLeft for the localities of city 0; a city of
// the former country cannot stay selected.
void TfrmClientEditor::countryLeft()
{
    fill(lucbState, read([&] { return qv::acct::states(dmData->dbQXV2(), idOf(lucbCountry)); }), 0);
    stateLeft();
}

void TfrmClientEditor::stateLeft()
{
    fill(lucbCity, read([&] { return qv::acct::cities(dmData->dbQXV2(), idOf(lucbState)); }), 0);
    cityLeft();
}

void TfrmClientEditor::cityLeft()
{
    fill(lucbLoc, read([&] { return qv::acct::localities(dmData->dbQXV2(), idOf(lucbCity)); }), 0);
}

// Unchecking clears the chosen rate as well as disabling the list, so checking the box again
// starts from blank.
void TfrmClientEditor::retencionChanged()
{
    if (!chRetIsr->isChecked())
        lucbRetIsr->setCurrentIndex(0);
    lucbRetIsr->setEnabled(chRetIsr->isChecked());
}

void TfrmClientEditor::selectSubGrupo(int idClass)
{
    fill(lucbSubGrupo, read([&] { return qv::acct::subGroups(dmData->dbQXV2(), idClass); }), 0);
}

// Reloads the regimes for the kind of person and keeps the current choice if the new list still
// has it; otherwise the box goes to blank.
void TfrmClientEditor::load_regimen(int kindOfPerson)
{
    const int keep = idOf(lucbRegimen);
    fill(lucbRegimen, read([&] { return qv::acct::taxRegimes(dmData->dbQXV2(), kindOfPerson); }), keep);
}

// Decodes into a local image first, so bitmap keeps its former content when the data cannot be
// read.
bool TfrmClientEditor::LoadBitmapFromBlob(QImage &bitmap, const QByteArray &blob)
{
    QImage read;
    if (!read.loadFromData(blob, "BMP"))
        return false;
    bitmap = read;
    return true;
}

// Draws the code for text, stores it in the client's row and shows it. An image that yields no
// bytes is not written, so the stored picture is not replaced by an empty one.
void TfrmClientEditor::UpdateQR(int idClient, const QString &text)
{
    QRCodeBitmap = qv::acct::qrImage(text);
    const QByteArray bytes = qv::acct::bmpBytes(QRCodeBitmap);
    if (!bytes.isEmpty())
        dmData->executeScript({{QStringLiteral("update cat_clients set FOTO_QR = ? where id = ?"), {bytes, idClient}}});
    imgQR->setPixmap(QPixmap::fromImage(QRCodeBitmap.scaled(128, 128, Qt::KeepAspectRatio)));
}

qv::acct::ClientRecord TfrmClientEditor::record() const
{
    // Starting from the loaded record preserves fields that have no widget here; everything
    // assigned below overrides it. Codes, phones and e-mail are trimmed, while the name, the
    // address and other free text go out as typed.
    qv::acct::ClientRecord r = m_loaded;
    r.id = Tag == 1 ? FIDCliente : 0;
    r.rfc = edRFC->text().trimmed();
    r.name = edName->text();
    r.curp = edCURP->text().trimmed();
    r.idRazonSocial = idOf(lucbRazonSocial);
    r.idRegimenFiscal = idOf(lucbRegimen);
    r.idUsoCfdi = idOf(lucbUsoCfdi);
    r.bRetIsr = chRetIsr->isChecked() ? 1 : 0;
    // A client without withholding carries rate id 0, whatever the list holds.
    r.idRetIsr = r.bRetIsr ? idOf(lucbRetIsr) : 0;
    r.address = edAddress->text();
    r.noExt = edNoExt->text();
    r.noInt = edNoInt->text();
    r.colonia = edColonia->text();
    r.codePost = edCP->text().trimmed();
    r.addressAdditional = edAddressAdd->text();
    r.claveColonia = edClaveColonia->text().trimmed();
    r.idUbicacion = edUbicacion->text().trimmed();
    r.referencia = edReferencia->text();
    r.idCountry = idOf(lucbCountry);
    r.idState = idOf(lucbState);
    r.idCity = idOf(lucbCity);
    r.idLoc = idOf(lucbLoc);
    r.phone1 = edPhone1->text().trimmed();
    r.phone2 = edPhone2->text().trimmed();
    r.phone3 = edPhone3->text().trimmed();
    r.fax = edFax->text().trimmed();
    r.email = edEmail->text().trimmed();
    r.nameContact = edContact->text();
    r.nameContactPosition = edContactPosition->text();
    r.nameDep = edDep->text();
    r.namePosition = edPosition->text();
    r.redSocial = edRedSocial->text();
    r.idClass = idOf(lucbClass);
    // isHidden() is the right test here because it reflects only the setVisible call in showEvent.
    // isVisible() would also be false whenever another tab is in front, and the sub-group would be
    // lost.
    r.idClassSubGrupo = lucbSubGrupo->isHidden() ? 0 : idOf(lucbSubGrupo);
    r.idPromotor = idOf(lucbPromotor);
    r.noCliente = edNoCliente->text().trimmed();
    r.noCuenta = edNoCuenta->text().trimmed();
    r.limitCredito = qv::Currency::fromDouble(curLimite->value());
    r.factorEnganche = qRound(spnFactor->value());
    r.bMain = chDefault->isChecked() ? 1 : 0;
    r.bSend = chSend->isChecked() ? 1 : 0;
    // The condition groups as (shown and checked) ? 1 : 0, so a hidden group yields 0 even if its
    // box was checked by loadRecord.
    r.bDistribuidor = !gbDistribuidor->isHidden() && chDistribuidor->isChecked() ? 1 : 0;
    return r;
}

// Goes through the number boxes, the business check and the save, in that order. Each failure
// returns without closing, so what the user typed stays in the form for another try.
void TfrmClientEditor::cmdOkClick()
{
    if (!qv::ui::numbersAccepted(this))
        return;
    const qv::acct::ClientRecord r = record();
    const bool editing = Tag == 1;
    qv::acct::ClientRefusal refusal;
    try {
        refusal = qv::acct::checkClient(dmData->dbQXV2(), r, editing);
    } catch (const qv::DbError &err) {
        TSpanishDialog::MessageDlg(qv::engineMessage(err, QStringLiteral("TfrmClientEditor::cmdOkClick")), mtError,
                                   mbOK);
        return;
    }
    if (refusal.field != qv::acct::ClientRefusal::None) {
        TSpanishDialog::MessageDlg(refusal.message, mtError, mbOK);
        QLineEdit *box = refusal.field == qv::acct::ClientRefusal::Rfc ? edRFC : edName;
        // Both boxes that can be at fault are on the first tab. It has to be brought to the front
        // first, since a widget on a hidden page cannot visibly take the focus.
        pcDatos->setCurrentIndex(0);
        box->setFocus();
        return;
    }
    const qv::acct::ClientSave saved = qv::acct::saveClient(*dmData, r, editing, QDate::currentDate(), m_stored);
    if (!saved.ok) {
        // A change made meanwhile comes with a text ready for the user and is shown as a warning;
        // other failures pass through engineMessage and appear as errors.
        TSpanishDialog::MessageDlg(saved.changedMeanwhile
                                       ? saved.error
                                       : qv::engineMessage(saved.error, QStringLiteral("No se guardó el cliente")),
                                   saved.changedMeanwhile ? mtWarning : mtError, mbOK);
        return;
    }
    // This is how the caller learns the id of a new client: TfrmClientAdmin::cmdAddClick focuses
    // its list on it.
    FIDCliente = saved.id;
    // Uses saved.id because r.id is 0 for a new client, whose id is known only after the save.
    QRCodeBitmap = qv::acct::qrImage(qv::acct::clientQrText(saved.id, r.name));
    accept();
}
