/*
 * Builds a dialog from an editor definition, with one control per field, and moves values between
 * those controls and the database row. The constructor creates the controls, links dependent
 * look-ups and fills the independent ones; the first showEvent loads the row for an edit, and
 * cmdOkClick passes the values to saveEditor. m_controls runs parallel to m_spec.fields, so an
 * index means the same field in both and in the value lists. The subclasses copy saved values into
 * public members through afterSave, which runs before the dialog is accepted.
 */
#include "products/catalogues/frm_catalogue_editor.h"
#include "core/db/EngineError.h"
#include "products/ui/ColorWidgets.h"

#include "core/modules/dm_data.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"
#include "core/ui/FormWidgets.h"
#include "products/ui/ProductWidgets.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace qv::products;

namespace {

// A refusal without a box or a text shows nothing, and box kinds other than information and
// warning appear as errors.
void showOutcome(const EditorOutcome &o)
{
    if (o.box == BoxKind::None || o.message.isEmpty())
        return;
    switch (o.box) {
    case BoxKind::Information:
        TSpanishDialog::MessageDlg(o.message, mtInformation, mbOK);
        break;
    case BoxKind::Warning:
        TSpanishDialog::MessageDlg(o.message, mtWarning, mbYes);
        break;
    default:
        TSpanishDialog::MessageDlg(o.message, mtError, mbOK);
    }
}

} // namespace

TfrmCatalogueEditor::TfrmCatalogueEditor(EditorKind kind, QWidget *parent)
    : QDialog(parent), m_spec(editorSpec(kind))
{
    // Drops the leading letter of the form name: TfrmTaxEditor becomes frmTaxEditor.
    setObjectName(QString::fromLatin1(m_spec.formName).mid(1));
    setWindowTitle(m_spec.caption);
    try {
        // Without a data module, or when the setting cannot be read, kitchen printing counts as
        // off and updateEnabled greys out its controls.
        m_context.printByCategory = dmData && dmData->print_prod_x_categoria();
    } catch (const qv::DbError &) {
        m_context.printByCategory = false;
    }
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    for (std::size_t i = 0; i < m_spec.fields.size(); ++i) {
        const EditorField &f = m_spec.fields[i];
        // The controls are created without a parent; adding them to the form layout below hands
        // them to the dialog, which then deletes them.
        QWidget *w = nullptr;
        switch (f.kind) {
        case FieldKind::Text:
        case FieldKind::Factor: {
            auto *e = new QLineEdit;
            if (f.upper)
                qv::products::ui::upperCaseAsTyped(e);
            // A new row starts on factor 1, written with the locale's decimal sign, for example
            // 1.00 or 1,00.
            if (f.kind == FieldKind::Factor)
                e->setText(QLocale().toString(1.0, 'f', 2));
            w = e;
            break;
        }
        case FieldKind::Lookup:
        case FieldKind::Choice: {
            auto *c = new QComboBox;
            // Long SAT descriptions must not widen the window past the screen.
            c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            c->setMinimumContentsLength(24);
            for (const EditorChoice &ch : f.choices)
                c->addItem(ch.extra.isEmpty() ? ch.text : ch.text + QStringLiteral("  ") + ch.extra, ch.value);
            // A fixed list starts on its value 0 (a free table, the VAT kind); a look-up on nothing.
            c->setCurrentIndex(c->findData(0));
            w = c;
            break;
        }
        case FieldKind::Check: {
            auto *c = new QCheckBox(f.caption);
            // toggled also fires when setValue changes the box, so loading a row refreshes the
            // dependent controls just as a click does.
            connect(c, &QCheckBox::toggled, this, &TfrmCatalogueEditor::updateEnabled);
            w = c;
            break;
        }
        case FieldKind::Spin: {
            auto *s = new QSpinBox;
            s->setRange(0, 999999);
            w = s;
            break;
        }
        case FieldKind::Color:
            w = qv::products::ui::swatchButton(f.objectName);
            break;
        case FieldKind::Printer: {
            auto *c = new QComboBox;
            // Editable, so that a stored printer name missing from this machine's list can still
            // be shown and kept.
            c->setEditable(true);
            c->addItems(qv::printerNames());
            c->setCurrentIndex(-1);
            c->setEditText(QString());
            w = c;
            break;
        }
        }
        w->setObjectName(QLatin1String(f.objectName));
        // A check box carries its own caption, so it takes a whole row without a label.
        if (f.kind == FieldKind::Check)
            form->addRow(w);
        else
            form->addRow(f.caption, w);
        m_controls.push_back(w);
    }
    // Dependent look-ups follow the box they depend on.
    for (std::size_t i = 0; i < m_spec.fields.size(); ++i) {
        // This needs a second pass because the parent's control must already be in m_controls. The
        // field named by dependsOn must be a combo box.
        const int parentIndex = m_spec.fields[i].dependsOn;
        if (parentIndex < 0)
            continue;
        auto *parentBox = qobject_cast<QComboBox *>(m_controls.at(std::size_t(parentIndex)));
        connect(parentBox, &QComboBox::currentIndexChanged, this, [this, i] { reloadLookup(int(i)); });
    }
    QPushButton *ok = qv::ui::okCancelRow(this, layout);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfrmCatalogueEditor::cmdOkClick);

    if (m_spec.kind == EditorKind::MotEntrada) {
        auto *compras = static_cast<QCheckBox *>(m_controls.at(1));
        auto *desc = static_cast<QLineEdit *>(m_controls.at(0));
        // clicked fires on user action but not on setChecked, so loading a row does not overwrite
        // its description with the fixed text. Unticking enables the field again and leaves the
        // text as it is.
        connect(compras, &QCheckBox::clicked, desc, [desc](bool on) {
            desc->setEnabled(!on);
            if (on)
                desc->setText(QStringLiteral("COMPRA A PROVEEDOR"));
        });
    }
    // Dependent look-ups are skipped here; they fill when their parent's selection changes.
    for (std::size_t i = 0; i < m_spec.fields.size(); ++i)
        if (m_spec.fields[i].kind == FieldKind::Lookup && m_spec.fields[i].dependsOn < 0)
            reloadLookup(int(i));
    updateEnabled();
    resize(460, sizeHint().height());
}

void TfrmCatalogueEditor::reloadLookup(int index)
{
    const EditorField &f = m_spec.fields.at(std::size_t(index));
    auto *box = static_cast<QComboBox *>(m_controls.at(std::size_t(index)));
    QVariantList binds;
    if (f.dependsOn >= 0) {
        // A parent with nothing selected reads as 0, which leaves the dependent box empty without
        // a query.
        const int parentId = value(f.dependsOn).toInt();
        box->clear();
        if (parentId == 0)
            return;
        binds << parentId;
    }
    // An independent box gets its selection back after the reload. A dependent one was cleared
    // above, so nothing is kept: when its parent goes from 5 to 7 it lists the rows of 7 with none
    // selected.
    const QVariant kept = box->currentData();
    box->clear();
    if (!dmData)
        return;
    try {
        for (const LookupRow &r : lookupRows(dmData->dbQXV2(), f.lookupSql, binds))
            box->addItem(r.texts.join(QStringLiteral("  ")), r.id);
    } catch (const qv::DbError &e) {
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmCatalogueEditor::reloadLookup")), mtError,
                                   mbOK);
    }
    // Qt selects the first item added to an empty combo box, so without this line an untouched
    // look-up would save its first row.
    box->setCurrentIndex(kept.isValid() ? box->findData(kept) : -1);
}

void TfrmCatalogueEditor::updateEnabled()
{
    // Fields are addressed by position: in the category editor 1 is the check box and 2 the
    // control it governs, in the print area editor 2 governs 3. Reordering the fields of these
    // definitions breaks this.
    if (m_spec.kind == EditorKind::Categoria) {
        auto *assign = static_cast<QCheckBox *>(m_controls.at(1));
        assign->setEnabled(m_context.printByCategory);
        m_controls.at(2)->setEnabled(m_context.printByCategory && assign->isChecked());
    } else if (m_spec.kind == EditorKind::AreaImpresion) {
        m_controls.at(1)->setEnabled(m_context.printByCategory);
        m_controls.at(3)->setEnabled(static_cast<QCheckBox *>(m_controls.at(2))->isChecked());
    }
}

QVariant TfrmCatalogueEditor::value(int index) const
{
    QWidget *w = m_controls.at(std::size_t(index));
    switch (m_spec.fields.at(std::size_t(index)).kind) {
    case FieldKind::Text:
    case FieldKind::Factor:
        return static_cast<QLineEdit *>(w)->text();
    case FieldKind::Lookup:
    case FieldKind::Choice: {
        const QVariant d = static_cast<QComboBox *>(w)->currentData();
        // No selection becomes 0, the same value reloadLookup takes as no parent.
        return d.isValid() ? d.toInt() : 0;
    }
    case FieldKind::Check:
        return static_cast<QCheckBox *>(w)->isChecked() ? 1 : 0;
    case FieldKind::Spin:
        return static_cast<QSpinBox *>(w)->value();
    case FieldKind::Color:
        return qv::products::ui::swatchValue(static_cast<QPushButton *>(w));
    case FieldKind::Printer:
        return static_cast<QComboBox *>(w)->currentText();
    }
    return {};
}

std::vector<QVariant> TfrmCatalogueEditor::values() const
{
    std::vector<QVariant> v;
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        v.push_back(value(int(i)));
    return v;
}

void TfrmCatalogueEditor::setValue(int index, const QVariant &v)
{
    QWidget *w = m_controls.at(std::size_t(index));
    switch (m_spec.fields.at(std::size_t(index)).kind) {
    case FieldKind::Text:
    case FieldKind::Factor:
        static_cast<QLineEdit *>(w)->setText(v.toString());
        break;
    case FieldKind::Lookup:
    case FieldKind::Choice: {
        auto *c = static_cast<QComboBox *>(w);
        // An id that is not in the list gives index -1, so the box shows nothing and value()
        // returns 0. Changing the index of a parent box reloads its dependents at once.
        c->setCurrentIndex(c->findData(v.toInt()));
        break;
    }
    case FieldKind::Check:
        static_cast<QCheckBox *>(w)->setChecked(v.toInt() == 1);
        break;
    case FieldKind::Spin:
        static_cast<QSpinBox *>(w)->setValue(v.toInt());
        break;
    case FieldKind::Color:
        qv::products::ui::paintSwatch(static_cast<QPushButton *>(w), v.toString());
        break;
    case FieldKind::Printer:
        static_cast<QComboBox *>(w)->setEditText(v.toString());
        break;
    }
}

void TfrmCatalogueEditor::setValues(const std::vector<QVariant> &v)
{
    // Values go in by field order, so a parent look-up must come before its dependent: setting the
    // parent refills the dependent box, and its value is then found there.
    for (std::size_t i = 0; i < v.size() && i < m_controls.size(); ++i) {
        // A printer box kept disabled is not loaded (categories without kitchen printing).
        if (m_spec.kind == EditorKind::Categoria && i == 1 && !m_context.printByCategory)
            break;
        setValue(int(i), v[i]);
    }
    // Resumes after the two printing fields skipped above: of six values, 0, 3, 4 and 5 are set,
    // and 1 and 2 keep their initial state.
    if (m_spec.kind == EditorKind::Categoria && !m_context.printByCategory)
        for (std::size_t i = 3; i < v.size(); ++i)
            setValue(int(i), v[i]);
    // Needed even though check boxes report changes, because setting a box to the state it already
    // has emits no signal.
    updateEnabled();
}

void TfrmCatalogueEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; loading again would overwrite what the user has typed.
    if (m_shown)
        return;
    m_shown = true;
    // Loading waits until here because the caller sets Tag and FID after construction. If the row
    // no longer exists, the controls keep their initial values.
    if (Tag == 1 && dmData) {
        try {
            if (const auto row = loadEditorRow(dmData->dbQXV2(), m_spec, FID)) {
                // Kept for saveEditor, which receives it on OK along with the edited values.
                m_loaded = editorRowAsLoaded(dmData->dbQXV2(), m_spec, FID, m_context);
                setValues(*row);
            }
        } catch (const qv::DbError &e) {
            TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("TfrmCatalogueEditor::showEvent")), mtError,
                                       mbOK);
        }
    }
    m_controls.front()->setFocus();
}

void TfrmCatalogueEditor::cmdOkClick()
{
    // Read once, so saveEditor and afterSave work on the same values.
    const std::vector<QVariant> v = values();
    const EditorOutcome outcome = saveEditor(*dmData, m_spec, Tag, FID, v, m_context, m_loaded);
    if (!outcome.ok) {
        showOutcome(outcome);
        // A negative focusField means that no field is to blame. The focus moves after the message
        // box has closed.
        if (outcome.focusField >= 0)
            m_controls.at(std::size_t(outcome.focusField))->setFocus();
        return;
    }
    // Must come before accept, because the caller reads the handed-back members once the modal
    // dialog has returned.
    afterSave(v);
    accept();
}

TfrmEditorCategoria::TfrmEditorCategoria(QWidget *parent) : TfrmCatalogueEditor(EditorKind::Categoria, parent) {}

void TfrmEditorCategoria::afterSave(const std::vector<QVariant> &v)
{
    // Reset first, so a disabled or unticked print box reports 0 for both members, even if an area
    // is still selected in field 2.
    FBPrint = 0;
    FIDPrintArea = 0;
    if (control(1)->isEnabled()) {
        FBPrint = v.at(1).toInt();
        if (FBPrint == 1)
            FIDPrintArea = v.at(2).toInt();
    }
    FBShow = v.at(3).toInt();
    FBNoventa = v.at(4).toInt();
    FBtablet = v.at(5).toInt();
}

TfrmUnitEditor::TfrmUnitEditor(QWidget *parent) : TfrmCatalogueEditor(EditorKind::Unidad, parent) {}

void TfrmUnitEditor::afterSave(const std::vector<QVariant> &v)
{
    FUnitName = v.at(0).toString();
    // The field holds the text as typed; if readNumber yields no number, the factor handed back is
    // 0.
    FFactor = readNumber(v.at(1).toString()).value_or(0.0);
}

// The parent, when given, owns the new window; with a null parent the caller must delete it.
// Categories and units get their own classes because their callers read values back after the
// save.
TfrmCatalogueEditor *createCatalogueEditor(EditorKind kind, QWidget *parent)
{
    switch (kind) {
    case EditorKind::Categoria:
        return new TfrmEditorCategoria(parent);
    case EditorKind::Unidad:
        return new TfrmUnitEditor(parent);
    default:
        return new TfrmCatalogueEditor(kind, parent);
    }
}
