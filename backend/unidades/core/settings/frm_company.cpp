/*
 * Builds the tabbed dialog that edits one company row and moves its values between FRow, the
 * widgets and the database. The caller sets Tag and FidCompany and calls loadRow before showing
 * the window, because showEvent fills the widgets from whatever FRow holds then. On accept,
 * cmdAceptarClick copies the widgets back with takeControls, validates the row, checks text
 * lengths and calls saveRow. m_loaded keeps the row as last read or saved and goes to saveCompany
 * beside FRow. m_filling mutes the combo and radio handlers while code, not the user, changes
 * them.
 */
#include "core/settings/frm_company.h"

#include "core/db/EngineError.h"
#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/ui/FormWidgets.h"
#include "core/seams/CoreSeams.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/modules/dm_data.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSignalBlocker>
#include <QSqlTableModel>
#include <QTextCursor>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using qv::ui::named;

namespace {
// The range is widened before a value arrives because QSpinBox starts at 0 to 99 and setValue
// clamps: a counter of 1500 would show, and later be saved, as 99.
QSpinBox *spin(const char *name)
{
    auto *s = named(new QSpinBox, name);
    s->setRange(0, 999999999);
    return s;
}

QCheckBox *check(const char *name, const QString &caption)
{
    return named(new QCheckBox(caption), name);
}
} // namespace

// Builds the pages and connects the handlers but loads no row data; fillControls does that at show
// time. The optional coreSeams services are tested here to enable or disable their buttons, so
// they have to be installed before the dialog is constructed.
TfrmCompanyEditor::TfrmCompanyEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCompanyEditor"));
    setWindowTitle(QStringLiteral("Información de Empresa"));
    resize(640, 520);
    auto *main = new QVBoxLayout(this);
    auto *toolbar = new QToolBar(this);
    QAction *catalogs = toolbar->addAction(QStringLiteral("Catálogos"));
    catalogs->setObjectName(QStringLiteral("actCatalogos"));
    // The manager may have changed the brands, so the shared CAT_BRANDS table, if there is one, is
    // queried again once the call returns.
    connect(catalogs, &QAction::triggered, this, [this] {
        if (!qv::coreSeams().openCatalogueManager)
            return;
        qv::coreSeams().openCatalogueManager(this);
        if (auto *brands = dmData->sharedTable(QStringLiteral("CAT_BRANDS")))
            brands->select();
    });
    if (!qv::coreSeams().openCatalogueManager) {
        catalogs->setEnabled(false);
        catalogs->setToolTip(QStringLiteral("El administrador de catálogos no está disponible."));
    }
    main->addWidget(toolbar);
    m_pages = named(new QTabWidget(this), "cxPageControl1");
    main->addWidget(m_pages);

    // Empresa
    auto *empresa = new QWidget;
    auto *el = new QVBoxLayout(empresa);
    auto *info = new QGroupBox(QStringLiteral("Información de la empresa "), empresa);
    auto *f = new QFormLayout(info);
    f->addRow(QStringLiteral("* Nombre"), m_nombre = named(new QLineEdit, "edNombre"));
    m_nombre->setMaxLength(200);
    f->addRow(QStringLiteral("* R.F.C."), m_rfc = named(new QLineEdit, "edRFC"));
    m_rfc->setMaxLength(30);
    f->addRow(QStringLiteral("Teléfono"), m_telefono = named(new QLineEdit, "edTelefono"));
    m_telefono->setMaxLength(30);
    f->addRow(QStringLiteral("Dirección"), m_direccion = named(new QPlainTextEdit, "memoDireccion"));
    m_direccion->setMaximumHeight(60);
    // QPlainTextEdit has no maximum length property as QLineEdit does, so each change is checked
    // and the text past 250 characters is cut.
    connect(m_direccion, &QPlainTextEdit::textChanged, this, [this] { limitText(m_direccion, 250); });
    f->addRow(QStringLiteral("Colonia"), m_colonia = named(new QLineEdit, "edColonia"));
    m_colonia->setMaxLength(155);
    auto *numbers = new QHBoxLayout;
    numbers->addWidget(new QLabel(QStringLiteral("No. Ext")));
    numbers->addWidget(m_noExt = spin("spnNoExt"));
    numbers->addWidget(new QLabel(QStringLiteral("No. Int")));
    numbers->addWidget(m_noInt = spin("spnNoInt"));
    f->addRow(numbers);
    f->addRow(QStringLiteral("* Código postal"), m_cp = named(new QLineEdit, "edCP"));
    m_cp->setMaxLength(250);
    f->addRow(QStringLiteral("País"), m_pais = named(new QComboBox, "lucbPais"));
    f->addRow(QStringLiteral("Estado"), m_estado = named(new QComboBox, "lucbEstado"));
    f->addRow(QStringLiteral("Ciudad"), m_ciudad = named(new QComboBox, "lucbCiudad"));
    f->addRow(m_principal = check("chPrincipal", QStringLiteral("Principal")));
    el->addWidget(info);
    m_pages->addTab(empresa, QStringLiteral("Empresa"));
    // Country, state and city form a chain: a new country reloads the states, and reloadStates
    // reloads the cities. The m_filling test is needed because clear, addItem and setCurrentIndex
    // emit this signal too.
    connect(m_pais, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            reloadStates();
    });
    connect(m_estado, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            reloadCities();
    });

    // Otros datos
    auto *otros = new QWidget;
    auto *ol = new QFormLayout(otros);
    m_image = named(new QLabel, "imgProd");
    m_image->setFixedSize(220, 160);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setFrameShape(QFrame::Box);
    auto *load = named(new QPushButton(QStringLiteral("Cargar Imagen")), "cmdCargarImagen");
    load->setAutoDefault(false);
    connect(load, &QPushButton::clicked, this, &TfrmCompanyEditor::cmdCargarImagenClick);
    ol->addRow(m_image, load);
    ol->addRow(QStringLiteral("Alias comercial"), m_alias = named(new QLineEdit, "edAlias"));
    m_alias->setMaxLength(245);
    m_pages->addTab(otros, QStringLiteral("Otros datos"));

    // Config. Folios
    auto *folios = new QWidget;
    auto *fl = new QVBoxLayout(folios);
    auto *counters = new QGroupBox(QStringLiteral("Consecutivo de folios"), folios);
    auto *cf = new QFormLayout(counters);
    // The order of this list is a contract: fillControls and takeControls pair m_counters with
    // FRow fields by position. Position 0 is spnNote with idNote, position 8 is spnComplemento
    // with noComplemento. A new counter has to enter all three lists at the same place.
    const std::pair<const char *, const char *> names[] = {
        {"Próxima nota de venta", "spnNote"}, {"Próximo Pedido", "spnOrder"},
        {"Próxima cotización", "spnQuote"}, {"Próxima devolución", "spnReturn"},
        {"Última Factura electrónica", "spnElectronicBill"}, {"Próximo apartado", "spnApartado"},
        {"Próximo salida ", "spnOutApartado"}, {"Último folio de egreso", "spnEgreso"},
        {"Último folio de pago", "spnComplemento"}};
    for (const auto &[caption, name] : names) {
        m_counters.push_back(spin(name));
        cf->addRow(QString::fromUtf8(caption), m_counters.back());
    }
    fl->addWidget(counters);
    m_pages->addTab(folios, QStringLiteral("Config. Folios"));

    // Facturación
    m_billingPage = new QWidget;
    auto *bl = new QFormLayout(m_billingPage);
    m_clave = named(new QLineEdit, "edClave");
    m_clave->setEchoMode(QLineEdit::Password);
    m_clave->setMaxLength(50);
    bl->addRow(QStringLiteral("* Clave del archivo .KEY"), m_clave);
    m_claveNote = named(new QLabel(QStringLiteral(
                            "La clave guardada no se puede leer en esta terminal; se conserva como está. "
                            "Escríbala solo si desea reemplazarla.")),
                        "lbClaveIlegible");
    m_claveNote->setWordWrap(true);
    m_claveNote->setVisible(false);
    bl->addRow(m_claveNote);
    auto *kind = new QHBoxLayout;
    kind->addWidget(m_fisica = named(new QRadioButton(QStringLiteral("Persona física")), "rbFisica"));
    kind->addWidget(m_moral = named(new QRadioButton(QStringLiteral("Persona moral")), "rbMoral"));
    bl->addRow(QStringLiteral("* Tipo de régimen"), kind);
    bl->addRow(QStringLiteral("* Regimen"), m_regimen = named(new QComboBox, "lucbRegimen"));
    bl->addRow(QStringLiteral("Serie de documentos CFDI"), m_serie = named(new QLineEdit, "edSerie"));
    m_serie->setMaxLength(25);
    bl->addRow(m_predial = check("chPredial", QStringLiteral("Facturar con número de cuenta predial en conceptos de arrendamiento")));
    bl->addRow(m_facturacion = check("chFacturacion", QStringLiteral("Clave de facturación  ")));
    bl->addRow(m_uuid = named(new QLineEdit, "edUUID"));
    m_uuid->setMaxLength(255);
    m_uuid->setReadOnly(true);
    connect(m_facturacion, &QCheckBox::toggled, m_uuid, [this](bool on) { m_uuid->setReadOnly(!on); });
    // Connecting rbMoral alone is enough: the two radio buttons share a parent and exclude each
    // other, so choosing either one toggles it.
    connect(m_moral, &QRadioButton::toggled, this, [this] {
        if (!m_filling)
            reloadRegimes();
    });
    m_pages->addTab(m_billingPage, QStringLiteral("Facturación"));

    // Sincronización
    auto *sync = new QWidget;
    auto *sl = new QVBoxLayout(sync);
    auto *online = new QGroupBox(QStringLiteral("Sincronización online"), sync);
    auto *of = new QFormLayout(online);
    of->addRow(new QLabel(QStringLiteral("El proceso de sincronización solo se ejecutara en el servidor ")));
    m_sucursal = named(new QLineEdit, "edClaveSucursal");
    m_sucursal->setEchoMode(QLineEdit::Password);
    m_sucursal->setMaxLength(30);
    of->addRow(QStringLiteral("Clave de sucursal"), m_sucursal);
    auto *every = new QHBoxLayout;
    every->addWidget(m_minutos = spin("spnSincronizar"));
    every->addWidget(new QLabel(QStringLiteral("Minutos")));
    of->addRow(QStringLiteral("Sincronizar cada ..."), every);
    auto *what = new QHBoxLayout;
    what->addWidget(m_ingresos = check("chIngresos", QStringLiteral(" Ingresos")));
    what->addWidget(m_egresos = check("chEgresos", QStringLiteral(" Egresos")));
    what->addWidget(m_entradas = check("chEntradas", QStringLiteral(" Entradas")));
    what->addWidget(m_salidas = check("chSalidas", QStringLiteral(" Salidas")));
    of->addRow(QStringLiteral("Sincronizar"), what);
    of->addRow(m_runtime = check("chRuntime", QStringLiteral("Sincronizar en tiempo real (al guardar ventas, salidas, entradas y egresos)")));
    auto *probar = named(new QPushButton(QStringLiteral("Probar clave")), "cmdProbarClave");
    probar->setAutoDefault(false);
    connect(probar, &QPushButton::clicked, this, &TfrmCompanyEditor::cmdProbarClaveClick);
    if (!qv::coreSeams().checkBranchKey) {
        probar->setEnabled(false);
        probar->setToolTip(QStringLiteral("La revisión de la clave no está disponible."));
    }
    of->addRow(probar);
    sl->addWidget(online);
    sl->addStretch();
    m_pages->addTab(sync, QStringLiteral("Sincronización "));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = named(new QPushButton(QStringLiteral("&Aceptar")), "cmdAceptar");
    auto *cancel = named(new QPushButton(QStringLiteral("&Cancelar")), "cmdCancelar");
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TfrmCompanyEditor::cmdAceptarClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
}

// The row read goes to FRow and then to m_loaded, so both start out equal. keyAllowed is called
// directly because m_keyVisible is not set until showEvent, which runs later. A row that is not
// found falls through to the last message, while a DbError shows its own.
bool TfrmCompanyEditor::loadRow()
{
    try {
        if (qv::company::loadCompany(dmData->dbQXV2(), FidCompany, &FRow, keyAllowed())) {
            m_loaded = FRow;
            return true;
        }
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmCompanyEditor::loadRow")), mtError, mbOK);
        return false;
    }
    TSpanishDialog::MessageDlg(QStringLiteral("No se encontró la empresa."), mtError, mbOK);
    return false;
}

// Passes the edited row together with m_loaded, the state before the edit, and shows a message for
// each outcome other than Saved. It does not close the window; cmdAceptarClick decides that from
// the returned outcome.
qv::company::SaveOutcome TfrmCompanyEditor::saveRow()
{
    const qv::company::SaveScope scope{dmData->FBElectronicBills, m_keyVisible};
    qv::company::SaveOutcome outcome;
    QString error;
    {
        // The lock covers the write alone. The inner braces release it before a message box opens,
        // so a dialog waiting for the user cannot hold up other code that needs scriptLock.
        QMutexLocker lock(&dmData->scriptLock());
        outcome = qv::company::saveCompany(dmData->dbQXV2(), FRow, m_loaded, scope, &error);
    }
    if (outcome == qv::company::SaveOutcome::Failed) {
        TSpanishDialog::MessageDlg(qv::engineMessage(error, QStringLiteral("No se guardó la empresa"),
                                                     QStringLiteral("No se finalizo la operación realize de nuevo")),
                                   mtError, mbOK);
    }
    if (outcome == qv::company::SaveOutcome::Moved)
        TSpanishDialog::MessageDlg(qv::company::movedText(), mtWarning, mbOK);
    if (outcome == qv::company::SaveOutcome::ChangedMeanwhile)
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
    if (outcome == qv::company::SaveOutcome::Saved) {
        // A key that was typed has replaced the unreadable one, so the flag is dropped; with an
        // empty key it stays. m_loaded then takes the saved values, so a second save from this
        // object starts from them and not from the first read.
        if (!FRow.claveKey.isEmpty())
            FRow.claveKeyUnreadable = false;
        m_loaded = FRow;
    }
    // Runs after every outcome, not just Saved: with Moved or ChangedMeanwhile the shared table
    // may lag behind a change made elsewhere.
    if (auto *table = dmData->sharedTable(QStringLiteral("CAT_COMPANY")))
        table->select();
    return outcome;
}

// Copies the text one QChar at a time until the allowed number of characters is kept. A character
// outside the basic plane takes two QChars; the low half skips the limit test and always follows
// its high half, so a pair is never split.
void TfrmCompanyEditor::limitText(QPlainTextEdit *box, int characters)
{
    const QString text = box->toPlainText();
    if (qv::textCharacters(text) <= characters)
        return;
    QString kept;
    for (const QChar c : text) {
        if (!c.isLowSurrogate() && qv::textCharacters(kept) >= characters)
            break;
        kept += c;
    }
    // setPlainText emits textChanged, which would call this method again, so the signals of the
    // box are blocked until the method ends. It also puts the cursor at the start, hence the move
    // to the end.
    const QSignalBlocker block(box);
    box->setPlainText(kept);
    box->moveCursor(QTextCursor::End);
}

// Maps a column name from tooLongColumn to its widget so the user can be taken there. For a column
// not listed it gives nullptr, and cmdAceptarClick then shows only the message.
QWidget *TfrmCompanyEditor::fieldOf(const QString &column) const
{
    const std::pair<const char *, QWidget *> fields[] = {
        {"NOMBRE", m_nombre}, {"RFC", m_rfc}, {"TELEFONO", m_telefono}, {"DIRECCION", m_direccion},
        {"COLONIA", m_colonia}, {"CP", m_cp}, {"ALIAS_COMERCIAL", m_alias}, {"SERIE_FACTURA", m_serie},
        {"UUID_BILL", m_uuid}, {"CLV_SUCURSAL", m_sucursal}, {"CLAVE_KEY", m_clave}};
    for (const auto &[name, widget] : fields)
        if (column == QLatin1String(name))
            return widget;
    return nullptr;
}

bool TfrmCompanyEditor::keyAllowed()
{
    // The key password is a secret of the business: only configuration users see it.
    return dmData->FBElectronicBills && dmData->VerifyAccess(1 << 16);
}

// Every show starts on the first tab with the widgets refilled from FRow. m_keyVisible has to be
// set before fillControls, which uses it for the key box, its label and the note.
void TfrmCompanyEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_pages->setCurrentIndex(0);
    m_keyVisible = keyAllowed();
    fillControls();
    m_nombre->setFocus();
}

// Expects the id in the first column and the name in the second; the id becomes the item data. If
// current is not in the list, findData gives -1 and the box shows no choice, which takeControls
// reads as an order to keep the stored id.
void TfrmCompanyEditor::fillLookup(QComboBox *box, const QString &sql, const QVariantList &values, int current)
{
    box->clear();
    QSqlQuery q = dmData->mainQuery();
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec()) { // a list that cannot be read stays empty
        while (q.next())
            box->addItem(qv::dbText(q.value(1)), q.value(0));
    }
    box->setCurrentIndex(box->findData(current));
}

// Filling the state box emits its index signal, and m_filling keeps that from querying the cities
// on the way; one reloadCities at the end does it. The old flag value is restored, not simply
// cleared, so a caller that is itself filling stays muted. With no country chosen, currentData is
// invalid and toInt gives 0.
void TfrmCompanyEditor::reloadStates()
{
    const bool was = m_filling;
    m_filling = true;
    fillLookup(m_estado, QStringLiteral("select id, name from cat_states where id_pais = ? order by name"),
               {m_pais->currentData().toInt()}, FRow.idEstado);
    m_filling = was;
    reloadCities();
}

void TfrmCompanyEditor::reloadCities()
{
    fillLookup(m_ciudad, QStringLiteral("select id, name from cat_cities where id_state = ? order by name"),
               {m_estado->currentData().toInt()}, FRow.idCiudad);
}

// kind uses the same coding as FRow.idRazonSocial: 1 for rbMoral, 0 for rbFisica. The item text
// puts column 2 of the query before column 1, and column 0 is the item data. The stored regime is
// selected again only if the new list contains it.
void TfrmCompanyEditor::reloadRegimes()
{
    const int kind = m_moral->isChecked() ? 1 : 0;
    m_regimen->clear();
    QSqlQuery q = dmData->mainQuery();
    if (q.exec(qv::company::regimeListSql(kind))) {
        while (q.next())
            m_regimen->addItem(qv::dbText(q.value(2)) + QStringLiteral(" - ") + qv::dbText(q.value(1)), q.value(0));
    }
    m_regimen->setCurrentIndex(m_regimen->findData(FRow.idRegimenFiscal));
}

// m_filling stays on while the country and the radio buttons are set, so their handlers do
// nothing. Only then is it cleared and each dependent list loaded once, with the country and the
// kind already in place; loading earlier would query with the previous choice.
void TfrmCompanyEditor::fillControls()
{
    m_filling = true;
    m_predial->setChecked(false);
    m_nombre->setText(FRow.nombre);
    m_rfc->setText(FRow.rfc);
    m_telefono->setText(FRow.telefono);
    m_direccion->setPlainText(FRow.direccion);
    m_colonia->setText(FRow.colonia);
    m_noExt->setValue(FRow.noExt);
    m_noInt->setValue(FRow.noInt);
    m_cp->setText(FRow.cp);
    fillLookup(m_pais, QStringLiteral("select id, name from cat_countries order by name"), {}, FRow.idPais);
    m_principal->setChecked(FRow.bDefault == 1);
    m_alias->setText(FRow.aliasComercial);
    // Has to follow the order of the names array in the constructor. The loop runs to
    // m_counters.size(), so a spin box without an entry here would read past the end of the array.
    const int counters[] = {FRow.idNote, FRow.idOrder, FRow.idQuote, FRow.idReturn, FRow.idElectronicBill,
                            FRow.idApartado, FRow.idOutApartado, FRow.noEgreso, FRow.noComplemento};
    for (size_t i = 0; i < m_counters.size(); ++i)
        m_counters[i]->setValue(counters[i]);
    (FRow.idRazonSocial == 1 ? m_moral : m_fisica)->setChecked(true);
    m_serie->setText(FRow.serieFactura);
    m_filling = false;
    reloadStates();
    reloadRegimes();

    const bool billing = dmData->FBElectronicBills;
    m_pages->setTabVisible(m_pages->indexOf(m_billingPage), billing);
    m_clave->setVisible(m_keyVisible);
    // QFormLayout keeps the row label as a separate widget, so hiding the box alone would leave
    // its caption on the page.
    if (auto *form = qobject_cast<QFormLayout *>(m_billingPage->layout()))
        if (QWidget *label = form->labelForField(m_clave))
            label->setVisible(m_keyVisible);
    // Without the right to see the key, or for a row that is not being edited, the box is emptied,
    // so no key from an earlier show remains in it.
    m_clave->setText(m_keyVisible && Tag == 1 ? FRow.claveKey : QString());
    m_claveNote->setVisible(m_keyVisible && Tag == 1 && FRow.claveKeyUnreadable);
    if (Tag == 1) {
        m_sucursal->setText(FRow.clvSucursal);
        m_minutos->setValue(FRow.minSincronizar);
        m_ingresos->setChecked(FRow.bSendIngresos == 1);
        m_egresos->setChecked(FRow.bSendEgresos == 1);
        m_entradas->setChecked(FRow.bSendEntradas == 1);
        m_salidas->setChecked(FRow.bSendSalidas == 1);
        m_runtime->setChecked(FRow.bSendOnlineRuntime == 1);
        if (billing) {
            m_predial->setChecked(FRow.billUseCuentaPredial == 1);
            m_uuid->setText(FRow.uuidBill);
        }
        QImage logo;
        if (!FRow.foto.isEmpty())
            logo.loadFromData(FRow.foto);
        setLogo(logo);
    }
}

// m_logo keeps the image at full size, and that is what takeControls stores; only the preview is
// scaled to the 220 by 160 label. An image of 1000 by 500 is shown as 220 by 110. A null image
// clears the preview and leads to an empty FRow.foto.
void TfrmCompanyEditor::setLogo(const QImage &image)
{
    m_logo = image;
    if (image.isNull())
        m_image->clear();
    else
        m_image->setPixmap(QPixmap::fromImage(image.scaled(m_image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Does the reverse of fillControls. The billing fields are left alone when billing is off, and so
// is the key when the user may not see it: its box was emptied then, and reading it would wipe the
// key in FRow.
void TfrmCompanyEditor::takeControls()
{
    if (dmData->FBElectronicBills) {
        if (m_keyVisible)
            FRow.claveKey = m_clave->text();
        FRow.uuidBill = m_uuid->text();
        FRow.billUseCuentaPredial = m_predial->isChecked() ? 1 : 0;
    }
    FRow.clvSucursal = m_sucursal->text();
    FRow.minSincronizar = m_minutos->value();
    FRow.bSendIngresos = m_ingresos->isChecked() ? 1 : 0;
    FRow.bSendEgresos = m_egresos->isChecked() ? 1 : 0;
    FRow.bSendEntradas = m_entradas->isChecked() ? 1 : 0;
    FRow.bSendSalidas = m_salidas->isChecked() ? 1 : 0;
    FRow.bSendOnlineRuntime = m_runtime->isChecked() ? 1 : 0;
    FRow.foto.clear();
    if (!m_logo.isNull()) {
        QBuffer buffer(&FRow.foto);
        buffer.open(QIODevice::WriteOnly);
        m_logo.save(&buffer, "BMP");
    }
    FRow.nombre = m_nombre->text();
    FRow.rfc = m_rfc->text();
    FRow.telefono = m_telefono->text();
    FRow.direccion = m_direccion->toPlainText();
    FRow.colonia = m_colonia->text();
    FRow.noExt = m_noExt->value();
    FRow.noInt = m_noInt->value();
    FRow.cp = m_cp->text();
    // An id missing from its list (a catalogue row gone) is kept, not saved as 0.
    auto chosen = [](const QComboBox *box, int stored) {
        return box->currentIndex() >= 0 ? box->currentData().toInt() : stored;
    };
    FRow.idPais = chosen(m_pais, FRow.idPais);
    FRow.idEstado = chosen(m_estado, FRow.idEstado);
    FRow.idCiudad = chosen(m_ciudad, FRow.idCiudad);
    FRow.bDefault = m_principal->isChecked() ? 1 : 0;
    FRow.aliasComercial = m_alias->text();
    int *counters[] = {&FRow.idNote, &FRow.idOrder, &FRow.idQuote, &FRow.idReturn, &FRow.idElectronicBill,
                       &FRow.idApartado, &FRow.idOutApartado, &FRow.noEgreso, &FRow.noComplemento};
    for (size_t i = 0; i < m_counters.size(); ++i)
        *counters[i] = m_counters[i]->value();
    FRow.idRazonSocial = m_moral->isChecked() ? 1 : 0;
    FRow.idRegimenFiscal = chosen(m_regimen, FRow.idRegimenFiscal);
    FRow.serieFactura = m_serie->text();
}

// Works in a fixed order: widgets into FRow, required fields and the main-company rule, text
// lengths, then the save. A refusal before the save returns with the window open and the widgets
// untouched, although FRow already holds the typed values.
void TfrmCompanyEditor::cmdAceptarClick()
{
    takeControls();
    // Validation gets a copy so that FRow keeps the box as ticked: for a new row marked Principal,
    // check.bDefault is 0 while FRow.bDefault stays 1 and goes to saveRow.
    qv::company::CompanyRow check = FRow;
    if (Tag != 1)
        check.bDefault = 0; // only an edited company is checked against the main one
    qv::company::Problem problem;
    try {
        problem = qv::company::validateCompany(dmData->dbQXV2(), check);
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmCompanyEditor::cmdAceptarClick")), mtError,
                                   mbOK);
        return;
    }
    if (problem == qv::company::Problem::SecondMain) {
        TSpanishDialog::MessageDlg(qv::company::problemText(problem), mtWarning, mbOK);
        return;
    }
    if (problem == qv::company::Problem::MissingFields) {
        TSpanishDialog::MessageDlg(qv::company::problemText(problem), mtError, mbOK);
        return;
    }
    // Saved here, so a refused text leaves the editor open with what was typed.
    const qv::company::SaveScope scope{dmData->FBElectronicBills, m_keyVisible};
    QString tooLong, column;
    try {
        tooLong = qv::company::tooLongText(dmData->dbQXV2(), FRow, scope);
        column = qv::company::tooLongColumn(dmData->dbQXV2(), FRow, scope);
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmCompanyEditor::cmdAceptarClick")), mtError,
                                   mbOK);
        return;
    }
    if (!tooLong.isEmpty()) {
        if (QWidget *field = fieldOf(column)) {
            // Climbs from the field to the ancestor that is a tab page, since indexOf gives -1 for
            // other widgets. From edRFC the way leads through the group box to the Empresa page,
            // index 0. The page is switched first so that the focused field is on screen.
            for (QWidget *w = field->parentWidget(); w; w = w->parentWidget())
                if (m_pages->indexOf(w) >= 0) {
                    m_pages->setCurrentWidget(w);
                    break;
                }
            field->setFocus();
        }
        TSpanishDialog::MessageDlg(tooLong, mtError, mbOK);
        return;
    }
    switch (saveRow()) {
    case qv::company::SaveOutcome::Saved: accept(); break;
    case qv::company::SaveOutcome::Moved:
    case qv::company::SaveOutcome::ChangedMeanwhile: reject(); break; // the message asks to open the company again
    case qv::company::SaveOutcome::Failed: break;
    }
}

// Checks the key as typed, without saving it; a key of blanks only counts as empty. The service is
// tested again because this method is public and can be reached without the button that the
// constructor disables.
void TfrmCompanyEditor::cmdProbarClaveClick()
{
    const QString key = m_sucursal->text().trimmed();
    if (key.isEmpty()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha capturado una clave de sincronización."), mtError, mbOK);
        return;
    }
    if (!qv::coreSeams().checkBranchKey)
        return;
    if (qv::coreSeams().checkBranchKey(key))
        TSpanishDialog::MessageDlg(QStringLiteral("La clave capturada es correcta."), mtInformation, mbOK);
    else
        TSpanishDialog::MessageDlg(QStringLiteral("La clave no esta registrada."), mtError, mbOK);
}

// Cancelling, or picking a file QImage cannot read, leaves the current logo in place. The
// conversion to RGB32 drops the alpha channel, so the preview is the same opaque picture that
// takeControls later writes as BMP.
void TfrmCompanyEditor::cmdCargarImagenClick()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), QString(),
        QStringLiteral("Imágenes (*.jpg *.jpeg *.bmp *.png);;JPEG (*.jpg *.jpeg);;Mapa de bits (*.bmp)"));
    if (file.isEmpty())
        return;
    QImage image(file);
    if (!image.isNull())
        setLogo(image.convertToFormat(QImage::Format_RGB32));
}
