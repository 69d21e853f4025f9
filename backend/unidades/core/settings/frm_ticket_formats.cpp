/*
 * Four dialogs that build their widgets in the constructor and, apart from the cash fund one,
 * refill them in showEvent, so a reopened dialog does not keep what an earlier showing left. The
 * ticket format dialog reads and writes through dmData's local database by FIDInternal, which has
 * to be set before it is shown. The grouping dialog holds edits in its model and deleted ids in
 * m_removed until save() sends both together and reloads. The last two store nothing: they hold an
 * answer that the caller reads through monto() or respaldo().
 */
#include "core/settings/frm_ticket_formats.h"

#include "core/db/EngineError.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/NumberBoxes.h"
#include "core/money/MoneyText.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/settings/TerminalSettings.h"
#include "core/modules/dm_data.h"

#include <report_designer.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using qv::ui::button;
using qv::ui::named;
using qv::ui::okCancelRow;

TfrmEditorReports::TfrmEditorReports(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorReports"));
    setWindowTitle(QStringLiteral("Editor de reportes"));
    auto *l = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_kind = named(new QComboBox, "lucbTipoprinter");
    // An item's position is the value itself: showEvent sets it from typePrint, cmdOkClick saves
    // it and updateEnabled compares it with the qv::terminal constants. Reordering these items
    // would change what the stored values mean.
    m_kind->addItems({QStringLiteral("Formato global"), QStringLiteral("Formato terminal"),
                      QStringLiteral("Formato terminal genérico")});
    m_edit = button("cmdEditReport", QStringLiteral("Modificar formato"));
    top->addWidget(m_kind);
    top->addWidget(m_edit);
    l->addLayout(top);
    auto *generic = new QGroupBox(QStringLiteral("Configuración genérica"));
    auto *gf = new QFormLayout(generic);
    gf->addRow(QStringLiteral("Cabecera del ticket"), m_head = named(new QPlainTextEdit, "memoHead"));
    gf->addRow(QStringLiteral("Píe de página del ticket"), m_foot = named(new QPlainTextEdit, "memoFoot"));
    l->addWidget(generic);
    QPushButton *ok = okCancelRow(this, l);
    connect(ok, &QPushButton::clicked, this, &TfrmEditorReports::cmdOkClick);
    connect(m_edit, &QPushButton::clicked, this, &TfrmEditorReports::cmdEditReportClick);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &TfrmEditorReports::updateEnabled);
}

void TfrmEditorReports::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    qv::terminal::ReportCopy copy;
    try {
        qv::terminal::readReportCopy(dmData->dbLocal(), FIDInternal, &copy);
    } catch (const qv::DbError &) {
    }
    // Keeps a stored value outside the three choices from leaving the combo without a selection: 7
    // shows as item 2, -1 as item 0.
    m_kind->setCurrentIndex(qBound(0, copy.typePrint, 2));
    m_head->setPlainText(copy.head);
    m_foot->setPlainText(copy.foot);
    // Called outright because the combo signals only a change of index: a stored 0 on a combo
    // already at 0 would leave every control enabled.
    updateEnabled();
}

// Opens at most one way of editing: the designer for FormatoTerminal, the two texts for
// TerminalGenerico, neither for the first item. Disabled texts keep their content, and cmdOkClick
// saves them whatever the kind.
void TfrmEditorReports::updateEnabled()
{
    m_edit->setEnabled(m_kind->currentIndex() == qv::terminal::FormatoTerminal);
    m_head->setEnabled(m_kind->currentIndex() == qv::terminal::TerminalGenerico);
    m_foot->setEnabled(m_kind->currentIndex() == qv::terminal::TerminalGenerico);
}

void TfrmEditorReports::cmdOkClick()
{
    // A failed local update is reported by the script runner; the editor still closes.
    dmData->executeScriptLocal(qv::terminal::saveFormatScript(FIDInternal, m_kind->currentIndex(),
                                                              m_head->toPlainText(), m_foot->toPlainText()));
    accept();
}

// Works on a copy read at this moment, not on what showEvent loaded; no designer opens when that
// read gives false or throws. What the designer saves is stored at once, so cancelling this dialog
// afterwards does not undo it.
void TfrmEditorReports::cmdEditReportClick()
{
    qv::terminal::ReportCopy copy;
    try {
        if (!qv::terminal::readReportCopy(dmData->dbLocal(), FIDInternal, &copy))
            return;
    } catch (const qv::DbError &) {
        return;
    }
    QvReportUi::DesignerWindow designer(this);
    designer.setWindowTitle(copy.name);
    designer.setTemplateXml(copy.report);
    const int id = FIDInternal;
    // Answers true once the template is stored; otherwise false, with the script's error text
    // handed over if the designer passed a place for it. The id is captured by value, so the
    // target stays the one the template was read from.
    designer.setSaveFunction([id](const QByteArray &xml, QString *error) {
        if (dmData->executeScriptLocal(qv::terminal::saveTemplateScript(id, xml)))
            return true;
        if (error)
            *error = dmData->lastScriptError();
        return false;
    });
    designer.exec();
}

Tfrmconfigformatocortecaja::Tfrmconfigformatocortecaja(QWidget *parent) : QDialog(parent)
{
    using qv::config::CutGroupingRow;
    setObjectName(QStringLiteral("frmconfigformatocortecaja"));
    setWindowTitle(QStringLiteral("Configuración"));
    resize(480, 360);
    auto *l = new QVBoxLayout(this);
    // The order is typed, the active state is a check; the name comes with the row.
    m_model = new Model({{{QStringLiteral("Orden agrup"), [](const CutGroupingRow &r) { return r.id; },
                           Qt::AlignRight | Qt::AlignVCenter,
                           [](CutGroupingRow &r, const QVariant &typed) {
                               // Blanks around the number are dropped, so " 3 " gives 3; an empty
                               // text or "2.5" is refused and the row keeps its order and its
                               // changed flag.
                               bool ok = false;
                               const int id = typed.toString().trimmed().toInt(&ok);
                               if (!ok)
                                   return false;
                               r.id = id;
                               r.changed = true;
                               return true;
                           }},
                          {QStringLiteral("Campo de agrupación"),
                           [](const CutGroupingRow &r) { return QVariant(r.name); }},
                          {QStringLiteral("Activo"), [](const CutGroupingRow &) { return QVariant(); },
                           Qt::AlignLeft | Qt::AlignVCenter,
                           [](CutGroupingRow &r, const QVariant &on) {
                               // The model hands a check column a bool, kept here as 1 or 0; the
                               // box shows checked for exactly 1. The column's display is empty so
                               // that no text stands beside the box.
                               r.activo = on.toBool() ? 1 : 0;
                               r.changed = true;
                               return true;
                           },
                           [](const CutGroupingRow &r) { return r.activo == 1; }}}},
                        this);
    auto *nav = named(new QToolBar, "DBNavigator1");
    m_view = named(new QTableView, "grdAgrupacion");
    m_view->setModel(m_model);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Captures by reference, which holds because it runs only within this constructor. Passing the
    // dialog as context ends each connection with it.
    auto act = [&](const char *name, const QString &text, auto fn) {
        QAction *a = nav->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, fn);
    };
    act("actInsert", QStringLiteral("Insertar"), [this] {
        // The new row lives only in the model until a save; append puts it last, hence the row
        // selected next.
        m_model->append(CutGroupingRow{});
        m_view->selectRow(m_model->rowCount() - 1);
    });
    // A deletion does not wait for actPost: it is saved at once, together with the other edits
    // held in the grid. If that save fails, m_removed keeps the id for the next one, until
    // reload() clears it.
    act("actDelete", QStringLiteral("Eliminar"), [this] {
        const QModelIndex current = m_view->currentIndex();
        if (!current.isValid())
            return;
        // Uses loadedId and not id, since the order may have been retyped: a row loaded as 3 and
        // changed to 5 is still stored as 3. A null one has nothing stored to remove. It is copied
        // before removeAt() destroys the row.
        const QVariant stored = m_model->row(current.row()).loadedId;
        if (!stored.isNull())
            m_removed.push_back(stored);
        m_model->removeAt(current.row());
        save();
    });
    act("actEdit", QStringLiteral("Editar"), [this] {
        // Only the order column opens an editor here: the name has no edit function, and the
        // active state is checkable rather than editable.
        if (m_view->currentIndex().isValid())
            m_view->edit(m_view->currentIndex());
    });
    act("actPost", QStringLiteral("Guardar"), [this] { save(); });
    act("actCancel", QStringLiteral("Cancelar"), [this] { reload(); });
    l->addWidget(nav);
    l->addWidget(m_view);
}

void Tfrmconfigformatocortecaja::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    reload();
}

void Tfrmconfigformatocortecaja::reload()
{
    // The rows about to be read are the stored ones again, so deletions still pending from before
    // must not reach a later save.
    m_removed.clear();
    try {
        m_model->load(qv::config::listCutGroupings(dmData->dbQXV2()));
    } catch (const qv::DbError &e) {
        m_model->load({});
        TSpanishDialog::MessageDlg(qv::engineMessage(e, QStringLiteral("Tfrmconfigformatocortecaja::reload")), mtError,
                                   mbOK);
    }
}

// On either failure the edits and m_removed stay as they are, so the user can try again or drop
// them with actCancel.
bool Tfrmconfigformatocortecaja::save()
{
    const qv::CheckedSave saved = qv::config::saveCutGroupings(*dmData, m_model->rows(), m_removed);
    // Asked before saved() so that a conflict with another change gets its own warning instead of
    // the general error text.
    if (saved.changedMeanwhile()) {
        TSpanishDialog::MessageDlg(qv::ChangedMeanwhileMessage, mtWarning, mbOK);
        return false;
    }
    if (!saved.saved()) {
        TSpanishDialog::MessageDlg(qv::shownText(saved.error, QStringLiteral("Guardar formato de corte")), mtError, mbOK);
        return false;
    }
    // Gives the rows their stored state back and empties m_removed; without it the next save would
    // send the same deletions again.
    reload();
    return true;
}

TfrmEditorcaja::TfrmEditorcaja(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorcaja"));
    setWindowTitle(QStringLiteral("Editor caja"));
    auto *l = new QVBoxLayout(this);
    // As 0 lies within the range, an emptied box reads as zero instead of being refused;
    // cmdOkClick then turns that zero away.
    m_monto = qv::ui::numberSpin("edMonto", 2, 0, 999999999.99, QStringLiteral("El fondo de caja"));
    m_monto->setPrefix(QStringLiteral("$ "));
    auto *caption = named(new QLabel(QStringLiteral("&Fondo de caja:")), "lbMonto");
    caption->setBuddy(m_monto);
    l->addWidget(caption);
    l->addWidget(m_monto);
    QPushButton *ok = okCancelRow(this, l);
    connect(ok, &QPushButton::clicked, this, &TfrmEditorcaja::cmdOkClick);
}

void TfrmEditorcaja::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_monto->setFocus();
    m_monto->selectAll(); // what the cashier types replaces the 0
}

qv::Currency TfrmEditorcaja::monto() const
{
    // Reads the text shown, not the spin box's last value, so a text that cannot be read gives
    // zero rather than an older amount.
    return qv::ui::readingOf(m_monto).value.value_or(qv::Currency());
}

void TfrmEditorcaja::cmdOkClick()
{
    // Has to come before the zero check, because monto() turns an unreadable text into zero. "abc"
    // is refused here with its own reason, while "0" or an empty box passes and gets the message
    // below.
    if (!qv::ui::numbersAccepted(this))
        return;
    if (monto() <= qv::Currency()) {
        TSpanishDialog::MessageDlg(QStringLiteral("No se ha capturado el fondo caja."), mtInformation, mbOK);
        return;
    }
    accept();
}

TfrmEditorRespaldo::TfrmEditorRespaldo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditorRespaldo"));
    setWindowTitle(QStringLiteral("Editor de respaldos"));
    auto *l = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Seleccionar forma de respaldo"));
    auto *gl = new QVBoxLayout(group);
    m_kind = named(new QComboBox, "cbRespaldo");
    m_kind->addItems({QStringLiteral("Respaldo en unidad local de su Computadora."),
                      QStringLiteral("Respaldo en línea de su base de datos.")});
    gl->addWidget(m_kind);
    l->addWidget(group);
    QPushButton *ok = okCancelRow(this, l);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmEditorRespaldo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing starts at the online choice, whatever was picked the time before.
    m_kind->setCurrentIndex(1);
}

int TfrmEditorRespaldo::respaldo() const
{
    return m_kind->currentIndex();
}
