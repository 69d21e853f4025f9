/*
 * Builds the employee dialog in the constructor, fills it once when it is first shown and hands
 * the edited row to saveEmployee on accept. Tag and FID must be set before showing, because
 * showEvent uses them to choose between loading a row and starting blank. The photo bytes have no
 * widget to be read back from, so m_row carries them to the save. m_originalRights and m_loaded
 * keep the state the row had when read, which the save compares against. bBoll holds back the
 * point-of-sale handler while the widgets are being filled.
 */
#include "products/employees/frm_emp_editor.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"
#include "core/ui/FormWidgets.h"
#include "products/catalogues/CatalogueTabs.h"
#include "products/ui/ProductWidgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace qv::products;

// Reads dmData and moduleSwitches() before it builds any widget, so dmData must exist by the time
// the dialog is constructed.
TfrmEmpEditor::TfrmEmpEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEmpEditor"));
    setWindowTitle(QStringLiteral("Captura de Empleados"));
    m_rights.editorPrivileges = dmData->GetCurrentPrivileges();
    m_rights.refaccionaria = moduleSwitches().refaccionaria;
    m_nube = moduleSwitches().nube;
    // A database error here does not stop the dialog: the flags not yet read stay false, which
    // keeps right 23 locked and the waiter tab hidden.
    try {
        m_rights.manualDates = dmData->Habilitar_edicionFechaDoc();
        m_mesas = dmData->activate_mesas();
    } catch (const qv::DbError &e) {
        TdmData::Bitacora(QStringLiteral("Captura de empleados: %1").arg(QString::fromUtf8(e.what())));
    }

    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget;
    layout->addWidget(m_tabs);

    // Personal data, login and photo.
    auto *data = new QWidget;
    auto *dataRow = new QHBoxLayout(data);
    auto *form = new QFormLayout;
    // Adds a captioned box to the form. Name, address and phones turn to upper case while typing;
    // email, user and password keep the case typed.
    const auto line = [&form](const char *name, const QString &caption, bool upper) {
        auto *e = qv::ui::named(new QLineEdit, name);
        if (upper)
            qv::products::ui::upperCaseAsTyped(e);
        form->addRow(caption, e);
        return e;
    };
    m_name = line("edName", QStringLiteral("Nombre"), true);
    m_address = line("edAddress", QStringLiteral("Dirección"), true);
    m_phone = line("edPhone", QStringLiteral("Teléfono"), true);
    m_cell = line("edCellphone", QStringLiteral("Celular"), true);
    m_email = line("edEmail", QStringLiteral("Email"), false);
    auto *login = new QGroupBox(QStringLiteral("Datos de login"));
    auto *loginForm = new QFormLayout(login);
    m_user = qv::ui::named(new QLineEdit, "edUser");
    m_password = qv::ui::named(new QLineEdit, "edPassword");
    m_password->setEchoMode(QLineEdit::Password);
    loginForm->addRow(QStringLiteral("Usuario"), m_user);
    loginForm->addRow(QStringLiteral("Contraseña"), m_password);
    form->addRow(login);
    dataRow->addLayout(form, 1);
    auto *photoBox = new QVBoxLayout;
    photoBox->addWidget(new QLabel(QStringLiteral("Foto (clic derecho para abrir menú)")));
    m_photo = qv::ui::named(new QLabel, "imgFoto");
    m_photo->setFixedSize(250, 240);
    m_photo->setFrameShape(QFrame::Box);
    m_photo->setAlignment(Qt::AlignCenter);
    // With this policy the label shows its own actions as the right-click menu, so adding an
    // action is enough to offer it.
    m_photo->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copy = new QAction(QStringLiteral("Copiar"), m_photo);
    connect(copy, &QAction::triggered, this, [this] {
        // Without a photo the clipboard keeps its content instead of receiving an empty picture.
        if (!m_photo->pixmap().isNull())
            QApplication::clipboard()->setPixmap(m_photo->pixmap());
    });
    m_photo->addAction(copy);
    photoBox->addWidget(m_photo);
    auto *load = qv::ui::button("spnLoadimg", QStringLiteral("Cargar Imagen"));
    connect(load, &QPushButton::clicked, this, &TfrmEmpEditor::spnLoadimgClick);
    photoBox->addWidget(load);
    photoBox->addStretch();
    dataRow->addLayout(photoBox);
    m_tabs->addTab(data, QStringLiteral("Datos del empleado"));

    // Rights and the switches, grouped as on the screen.
    const auto &switches = employeeSwitches();
    // Each group a switch can name needs its layout in here before the switches are placed:
    // operator[] would yield a null layout for a missing one.
    std::map<SwitchGroup, QVBoxLayout *> groups;
    auto *rightsPage = new QWidget;
    auto *rightsLayout = new QVBoxLayout(rightsPage);
    rightsLayout->addWidget(new QLabel(QStringLiteral("Permisos del sistema")));
    m_privs = qv::ui::named(new QListWidget, "lstPrivs");
    // The list row doubles as the bit number of the right, so the items must stay unsorted and
    // number at least kRightCount.
    for (const QString &text : rightTexts()) {
        auto *item = new QListWidgetItem(text, m_privs);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    rightsLayout->addWidget(m_privs);
    groups[SwitchGroup::UnderRights] = rightsLayout;
    m_tabs->addTab(rightsPage, QStringLiteral("Permisos"));

    auto *others = new QWidget;
    auto *othersRow = new QHBoxLayout(others);
    const auto groupBox = [&](SwitchGroup g, const QString &caption, QBoxLayout *parentLayout) {
        auto *box = new QGroupBox(caption);
        auto *l = new QVBoxLayout(box);
        parentLayout->addWidget(box);
        groups[g] = l;
    };
    groupBox(SwitchGroup::PuntoDeVenta, QStringLiteral("Punto de venta"), othersRow);
    auto *right = new QVBoxLayout;
    othersRow->addLayout(right);
    groupBox(SwitchGroup::Administrativos, QStringLiteral("Permisos administrativos"), right);
    groupBox(SwitchGroup::AppNube, QStringLiteral("Aplicación y nube"), right);
    m_tabs->addTab(others, QStringLiteral("Otros permisos"));
    m_waiterTab = new QWidget;
    groups[SwitchGroup::Comandero] = new QVBoxLayout(m_waiterTab);
    m_tabs->addTab(m_waiterTab, QStringLiteral("Permisos adicionales comandero"));

    // m_switches ends up parallel to employeeSwitches(): index i is the same switch in both and in
    // EmployeeRow::switches.
    for (const EmployeeSwitch &s : switches) {
        auto *box = new QCheckBox(s.caption);
        box->setObjectName(QStringLiteral("ch") + QString::fromLatin1(s.column));
        box->setToolTip(s.hint);
        groups[s.group]->addWidget(box);
        m_switches.push_back(box);
    }
    // Added after the boxes, so that the spare height gathers below them.
    for (auto &[g, l] : groups)
        l->addStretch();
    // The first entry of employeeSwitches() has to be the point-of-sale-only mark; another one in
    // its place would get the handler that clears the rights.
    m_ptv = m_switches.front();
    m_ptv->setObjectName(QStringLiteral("dbPtv"));
    connect(m_ptv, &QCheckBox::toggled, this, &TfrmEmpEditor::dbPtvPropertiesEditValueChanged);
    // Found by column name, so its position is free, but the column must stay in the list:
    // showEvent uses the pointer without a null check.
    for (std::size_t i = 0; i < switches.size(); ++i)
        if (qstrcmp(switches[i].column, "B_VENTAINTRA_SUC") == 0)
            m_branchSale = m_switches[i];

    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = qv::ui::button("cmdOk", QStringLiteral("&Guardar"));
    auto *cancel = qv::ui::button("cmdCancel", QStringLiteral("&Cancelar"));
    connect(ok, &QPushButton::clicked, this, &TfrmEmpEditor::cmdOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    resize(900, 640);
}

void TfrmEmpEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can get further show events, for instance after being hidden; filling it again
    // would overwrite what the user has typed.
    if (m_shown)
        return;
    m_shown = true;
    m_branchSale->setVisible(m_nube);
    m_tabs->setTabVisible(m_tabs->indexOf(m_waiterTab), m_mesas);
    // Off while filling: setChecked on the point-of-sale box emits toggled, and the handler would
    // then clear the rights ticked just before.
    bBoll = false;
    if (Tag == 1) {
        try {
            if (loadEmployee(*dmData, FID, m_row)) {
                m_name->setText(m_row.name);
                m_address->setText(m_row.address);
                m_phone->setText(m_row.phone);
                m_cell->setText(m_row.cellphone);
                m_email->setText(m_row.email);
                m_user->setText(m_row.username);
                // Kept apart from the ticks, since storedRights needs the mask the row had before
                // the user changed anything.
                m_originalRights = m_row.uprivs;
                m_loaded = qv::products::employeeAsLoaded(dmData->dbQXV2(), FID);
                // A mask of 5 (binary 101) ticks items 0 and 2 and unticks the others.
                for (int bit = 0; bit < kRightCount; ++bit)
                    m_privs->item(bit)->setCheckState((m_row.uprivs >> bit) & 1 ? Qt::Checked : Qt::Unchecked);
                for (int i = 0; i < kSwitchCount; ++i)
                    m_switches[std::size_t(i)]->setChecked(m_row.switches[std::size_t(i)] == 1);
                showPhoto();
            }
        } catch (const qv::DbError &e) {
            qv::products::ui::showRefusal(QString::fromUtf8(e.what()));
        }
    } else {
        m_row = {};
    }
    bBoll = true;
    // The handler was held back during the fill, so the enabled state is set here from the box as
    // loaded.
    EnablePrivileges(!m_ptv->isChecked());
    m_name->setFocus();
}

// `value` is true for an ordinary user and false for a point-of-sale-only one, hence the negation
// for rightEnabled. A disabled item keeps its tick, so a right the editor may not change still
// shows; right 23 is the exception and loses its tick without manual dates, as storedRights
// requires.
void TfrmEmpEditor::EnablePrivileges(bool value)
{
    for (int bit = 0; bit < kRightCount; ++bit) {
        QListWidgetItem *item = m_privs->item(bit);
        const bool on = rightEnabled(bit, !value, m_rights);
        item->setFlags(on ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
        if (bit == 23 && !m_rights.manualDates)
            item->setCheckState(Qt::Unchecked);
    }
}

// Ticking the mark wipes the rights; unticking it makes them available again but does not bring
// the former ticks back.
void TfrmEmpEditor::dbPtvPropertiesEditValueChanged(bool checked)
{
    if (!bBoll)
        return;
    if (checked)
        for (int bit = 0; bit < kRightCount; ++bit)
            m_privs->item(bit)->setCheckState(Qt::Unchecked);
    EnablePrivileges(!checked);
}

// Sets an empty pixmap when there are no bytes or they give no picture, so an earlier photo does
// not linger.
void TfrmEmpEditor::showPhoto()
{
    QImage picture;
    if (!m_row.photo.isEmpty())
        TdmData::LoadBitmapFromBlob(picture, m_row.photo);
    m_photo->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

// Changes just the row in memory; the database sees the photo when the dialog is saved. A refused
// file leaves the former photo in place.
bool TfrmEmpEditor::loadPhoto(const QString &path)
{
    QByteArray bitmap;
    QString error;
    if (!photoFromFile(path, bitmap, &error)) {
        qv::products::ui::showRefusal(error);
        return false;
    }
    m_row.photo = bitmap;
    showPhoto();
    return true;
}

void TfrmEmpEditor::spnLoadimgClick()
{
    qv::FileRequest request;
    request.purpose = QStringLiteral("FotoEmpleado");
    request.filter = QStringLiteral("All (*.jpg *.jpeg *.bmp *.png);;JPEG Image File (*.jpg);;"
                                    "JPEG Image File (*.jpeg);;Bitmaps (*.bmp)");
    const QString path = qv::askFileName(request);
    // An empty path means that no file was chosen, and the photo stays as it is.
    if (!path.isEmpty())
        loadPhoto(path);
}

void TfrmEmpEditor::cmdOkClick()
{
    // Starting from m_row carries the photo along; the other fields are then replaced from the
    // widgets.
    EmployeeRow row = m_row;
    row.id = Tag == 1 ? FID : 0;
    row.name = m_name->text();
    row.address = m_address->text();
    row.phone = m_phone->text();
    row.cellphone = m_cell->text();
    row.email = m_email->text();
    row.username = m_user->text();
    row.uprivs = 0;
    // Disabled items count as well, so rights shown locked stay in the mask. Rights 0 and 3 ticked
    // give 1 + 8 = 9.
    for (int bit = 0; bit < kRightCount; ++bit)
        if (m_privs->item(bit)->checkState() == Qt::Checked)
            row.uprivs |= 1 << bit;
    for (int i = 0; i < kSwitchCount; ++i)
        row.switches[std::size_t(i)] = m_switches[std::size_t(i)]->isChecked() ? 1 : 0;
    EmployeeSaveContext context;
    context.nube = m_nube;
    context.mesas = m_mesas;
    context.rights = m_rights;
    context.originalRights = m_originalRights;
    context.loaded = m_loaded;
    const EmployeeOutcome outcome = saveEmployee(*dmData, row, m_password->text(), context);
    // Tested before ok because this case gets a warning box of its own; the dialog stays open with
    // what was typed.
    if (outcome.changedMeanwhile) {
        TSpanishDialog::MessageDlg(outcome.message, mtWarning, mbOK);
        return;
    }
    if (!outcome.ok) {
        qv::products::ui::showRefusal(outcome.message);
        // The cursor moves to the name only when the name is blank; after another refusal the
        // focus is left alone.
        if (row.name.trimmed().isEmpty())
            m_name->setFocus();
        return;
    }
    // Lets the caller read the id of a new employee from FID after the dialog closes.
    FID = outcome.id;
    // The session takes the mask that was stored, not the one ticked, because the save may have
    // dropped rights the editor could not grant.
    if (outcome.id == dmData->GetLoggedUser())
        dmData->SetLoginData(outcome.id, outcome.rights);
    accept();
}
