/*
 * Runs the dialog that fills jugs and configures products, and the editor for one product's
 * settings. The main dialog keeps two in-memory tables, one behind the grid and one copied into
 * the combo of empties, and openLists loads both. Applying passes the chosen id and quantity to
 * fillJugs and shows its answer. Configuring reads the settings, puts them in the editor and saves
 * the result, leaving out the type and the relation when their controls are disabled. In the
 * editor, applyRule is the one place that derives what is enabled and shown from the check box,
 * the radio buttons and the relation.
 */
#include "cashier/jugs/frm_jugs.h"

#include "cashier/jugs/Jugs.h"
#include "core/db/MemoryTable.h"
#include "core/modules/dm_data.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "sales/pickers/frm_sel_product_ex2.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using qv::ui::named;

namespace {
// Also shown for a product that is not an empty, even while the editor still holds a relation for
// it.
const QString NoRelation = QStringLiteral("SIN RELACIÓN");
}

TfrmeditorCon::TfrmeditorCon(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmeditorCon"));
    setWindowTitle(QStringLiteral("Configurar"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edComision = qv::ui::numberSpin("edComision", 2, 0, 1e9, QStringLiteral("La comisión"));
    form->addRow(QStringLiteral("Comisón x producto"), edComision);
    layout->addLayout(form);
    cxTipoprod = named(new QCheckBox(QStringLiteral("El producto es de tipo botellones."), this), "cxTipoprod");
    layout->addWidget(cxTipoprod);
    auto *group = named(new QGroupBox(QStringLiteral("Representación de producto :"), this), "rgProducto");
    auto *gl = new QVBoxLayout(group);
    rbVacios = named(new QRadioButton(QStringLiteral("Botellones vacíos"), group), "rbVacios");
    rbLlenos = named(new QRadioButton(QStringLiteral("Botellones llenos"), group), "rbLlenos");
    gl->addWidget(rbVacios);
    gl->addWidget(rbLlenos);
    auto *relation = new QHBoxLayout;
    cmdRelacionar = named(new QPushButton(QStringLiteral("Relacionar producto"), group), "cmdRelacionar");
    lbProd = named(new QLabel(NoRelation, group), "lbProd");
    relation->addWidget(cmdRelacionar);
    relation->addWidget(lbProd, 1);
    gl->addLayout(relation);
    layout->addWidget(group);
    // Taking the product out of the module clears both radio buttons. The rule is applied here as
    // well, because clearing buttons that were already off emits no toggled signal.
    connect(cxTipoprod, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            setRgProducto(-1);
        applyRule();
    });
    connect(rbVacios, &QRadioButton::toggled, this, &TfrmeditorCon::applyRule);
    connect(rbLlenos, &QRadioButton::toggled, this, &TfrmeditorCon::applyRule);
    // Cancelling the picker keeps the relation the editor already had.
    connect(cmdRelacionar, &QPushButton::clicked, this, [this] {
        TfrmSelectProductEx2 picker(this);
        picker.Tag = 100;
        if (picker.exec() == QDialog::Accepted)
            setRelation(picker.FPID, picker.FSTRP);
    });
    // The editor closes with OK only when its number boxes are accepted; otherwise it stays open.
    connect(qv::ui::okCancelRow(this, layout), &QPushButton::clicked, this, [this] {
        if (qv::ui::numbersAccepted(this))
            accept();
    });
}

int TfrmeditorCon::rgProducto() const
{
    return rbVacios->isChecked() ? 0 : rbLlenos->isChecked() ? 1 : -1;
}

// Each button that changes emits toggled, so applyRule can run between the two setChecked calls
// and see neither button on. The run after the last change sees the final state.
void TfrmeditorCon::setRgProducto(int index)
{
    // Both off needs the exclusive group lifted for a moment.
    rbVacios->setAutoExclusive(false);
    rbLlenos->setAutoExclusive(false);
    rbVacios->setChecked(index == 0);
    rbLlenos->setChecked(index == 1);
    rbVacios->setAutoExclusive(true);
    rbLlenos->setAutoExclusive(true);
}

// applyRule enables and disables both buttons together, so one answers for the pair.
bool TfrmeditorCon::rgProductoEnabled() const
{
    return rbVacios->isEnabled();
}

// Sets id and description together: an id of 0 or less drops the description, and the label falls
// back to NoRelation.
void TfrmeditorCon::setRelation(int id, const QString &desc)
{
    FIDP = id;
    m_relationDesc = id > 0 ? desc : QString();
    applyRule();
}

// The relation can be edited only for a module product marked as empties. Choosing fulls disables
// the button and shows NoRelation, but FIDP and m_relationDesc stay as they are, so going back to
// empties shows the relation again.
void TfrmeditorCon::applyRule()
{
    const bool module = cxTipoprod->isChecked();
    rbVacios->setEnabled(module);
    rbLlenos->setEnabled(module);
    const bool empties = module && rgProducto() == 0;
    cmdRelacionar->setEnabled(empties);
    lbProd->setEnabled(empties);
    lbProd->setText(empties && !m_relationDesc.isEmpty() ? m_relationDesc : NoRelation);
}

// The constructor does not apply the rule, so this puts the controls right for an editor shown
// without a call to setRelation.
void TfrmeditorCon::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    applyRule();
}

TfrmconfigAddbotellones::TfrmconfigAddbotellones(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmconfigAddbotellones"));
    setWindowTitle(QStringLiteral("Configurar botellones"));
    sqlConfigProd = new qv::MemoryTable(this);
    sqlVacios = new qv::MemoryTable(this);
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget(this);
    auto *fillPage = new QWidget(pages);
    auto *fl = new QFormLayout(fillPage);
    lucbVacios = named(new QComboBox(fillPage), "lucbVacios");
    // The range admits zero and negatives; refusing them is left to fillJugs, which answers with a
    // message.
    spnQty = qv::ui::numberSpin("spnQty", 0, -1000000, 1000000, QStringLiteral("La cantidad"));
    fl->addRow(QStringLiteral("Producto vacío"), lucbVacios);
    fl->addRow(QStringLiteral("Cantidad"), spnQty);
    auto *apply = named(new QPushButton(QStringLiteral("Aplicar llenado"), fillPage), "cmdAplicar");
    fl->addRow(apply);
    lbLleno = named(new QLabel(fillPage), "lbLleno");
    fl->addRow(lbLleno);
    pages->addTab(fillPage, QStringLiteral("LLENADO DE BOTELLONES"));
    auto *configPage = new QWidget(pages);
    auto *cl = new QVBoxLayout(configPage);
    tvConfig = named(new QTableView(configPage), "tvConfig");
    tvConfig->setModel(sqlConfigProd);
    tvConfig->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvConfig->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cl->addWidget(tvConfig);
    auto *configure = named(new QPushButton(QStringLiteral("Configurar producto"), configPage), "cmdConfigurar");
    cl->addWidget(configure);
    pages->addTab(configPage, QStringLiteral("CONFIGURAR PRODUCTO PARA ESTE MÓDULO"));
    layout->addWidget(pages);
    connect(apply, &QPushButton::clicked, this, &TfrmconfigAddbotellones::cmdAplicarClick);
    connect(configure, &QPushButton::clicked, this, &TfrmconfigAddbotellones::cmdConfigurarClick);
    // A replacement must return true only when the edit is to be saved.
    runEditor = [](TfrmeditorCon &editor) { return editor.exec() == QDialog::Accepted; };
    resize(760, 560);
    // Comes last because it fills the tables and the combo created above. It dereferences dmData,
    // which must exist before this dialog is built.
    openLists();
}

// Each combo item carries its product id as data, so the later fill does not depend on row
// numbers.
void TfrmconfigAddbotellones::openLists()
{
    qv::cashier::loadJugProducts(*dmData, *sqlConfigProd);
    qv::cashier::loadEmptyJugs(*dmData, *sqlVacios);
    lucbVacios->clear();
    for (int r = 0; r < sqlVacios->rowCount(); ++r)
        lucbVacios->addItem(QStringLiteral("%1 (%2)")
                                .arg(sqlVacios->value(r, QStringLiteral("DESC_SHORT")).toString())
                                .arg(sqlVacios->value(r, QStringLiteral("INV_QTY")).toDouble()),
                            sqlVacios->value(r, QStringLiteral("ID")));
    // Qt selects the first item added to an empty combo; clearing that makes the user choose the
    // product to fill.
    lucbVacios->setCurrentIndex(-1);
}

void TfrmconfigAddbotellones::cmdAplicarClick()
{
    // Cleared first, so an earlier success text does not stand beside a new refusal.
    lbLleno->clear();
    if (!qv::ui::numberAccepted(spnQty))
        return;
    // No selection is passed as id 0, which fillJugs refuses with the focus on the product.
    const qv::cashier::JugFill r = qv::cashier::fillJugs(
        *dmData, lucbVacios->currentIndex() < 0 ? 0 : lucbVacios->currentData().toInt(), qRound(spnQty->value()));
    if (!r.message.isEmpty()) {
        TSpanishDialog::MessageDlg(r.message, mtInformation, mbOK);
        (r.focus == qv::cashier::JugField::Quantity ? static_cast<QWidget *>(spnQty) : lucbVacios)->setFocus();
        return;
    }
    // When the question was declined or the fill was not applied, there is no message and done is
    // false, so the quantity stays as typed for another try.
    if (r.done) {
        lbLleno->setText(r.filled);
        spnQty->setValue(0);
    }
}

void TfrmconfigAddbotellones::cmdConfigurarClick()
{
    const QModelIndex current = tvConfig->currentIndex();
    if (!current.isValid())
        return;
    const int id = sqlConfigProd->value(current.row(), QStringLiteral("ID")).toInt();
    // Read afresh because the grid row may be older and lacks the type and the relation. A product
    // that is no longer found ends the click here.
    const auto settings = qv::cashier::readJugSettings(*dmData, id);
    if (!settings)
        return;
    TfrmeditorCon editor(this);
    editor.cxTipoprod->setChecked(settings->favoritos == 1);
    // A product outside the module opens with neither button on, whatever type it has stored.
    editor.setRgProducto(settings->favoritos == 1 ? settings->tipo : -1);
    editor.edComision->setValue(settings->comision.toString(2).toDouble());
    editor.setRelation(settings->llena, settings->llenaDesc);
    if (!runEditor(editor))
        return;
    qv::cashier::JugSettingsEdit edit;
    edit.favoritos = editor.cxTipoprod->isChecked() ? 1 : 0;
    // A field left unset is not written. A product with favoritos 0 and tipo 1, edited only for
    // its commission, keeps tipo 1, and an empty switched to full keeps its stored relation.
    if (editor.rgProductoEnabled())
        edit.tipo = editor.rgProducto();
    if (editor.cmdRelacionar->isEnabled())
        edit.llena = editor.FIDP;
    edit.comision = qv::Currency::fromDouble(editor.edComision->value());
    if (qv::cashier::saveJugSettings(*dmData, id, *settings, edit).changedMeanwhile())
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
    // Reloaded even after a refused save, so the grid shows what is stored now. Rows may have
    // moved, so the product is found again by its id.
    openLists();
    for (int r = 0; r < sqlConfigProd->rowCount(); ++r)
        if (sqlConfigProd->value(r, QStringLiteral("ID")).toInt() == id)
            tvConfig->selectRow(r);
}
