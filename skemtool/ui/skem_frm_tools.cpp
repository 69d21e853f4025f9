// The "Backup/Restore" tab and the "Tools" menu.
#include "datatransfer.h"
#include "servicerun.h"
#include "skem_dialogs.h"
#include "skem_frm.h"
#include "skem_hosts.h"
#include "skem_worker.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace skem::ui {

namespace {

// The box starts without a parent and passes to the group box when it is added, because each
// layout given here already sits on one; the returned pointer is only for reading the box later
// and must not be deleted.
QCheckBox *option(QVBoxLayout *into, const char *caption, const char *name, bool checked)
{
    auto *b = new QCheckBox(QLatin1String(caption));
    b->setObjectName(QLatin1String(name));
    b->setChecked(checked);
    into->addWidget(b);
    return b;
}

} // namespace

// Creates the widgets first, then lays them out, and connects the signals last, so no setChecked
// or setEnabled made while building runs a handler. PageControl must exist already, as the
// finished tab is added to it.
void TSKEMForm::buildBackupTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabBackupRestore"));
    BRComboBox = new QComboBox;
    BRComboBox->setObjectName(QStringLiteral("BRComboBox"));
    lblBRPath = new QLabel;
    lblBRPath->setObjectName(QStringLiteral("lblBRPath"));
    auto mk = [](const char *caption, const char *name) {
        auto *b = new QPushButton(QLatin1String(caption));
        b->setObjectName(QLatin1String(name));
        return b;
    };
    BtnBackup = mk("Backup", "BtnBackup");
    BtnRestore = mk("Restore", "BtnRestore");
    BtnBatchBR = mk("Start", "BtnBatchBR");
    // Start stays off until cbBatchBRClick finds at least one of the two batch boxes checked.
    BtnBatchBR->setEnabled(false);
    BtnValidate = mk("Validate", "BtnValidate");
    BtnBatchValidate = mk("Batch Validate", "BtnBatchValidate");
    cbVerbose = new QCheckBox(QStringLiteral("Verbose"));
    cbVerbose->setObjectName(QStringLiteral("cbVerbose"));
    cbVerbose->setChecked(true);
    cbBatchBackup = new QCheckBox(QStringLiteral("Backup"));
    cbBatchBackup->setObjectName(QStringLiteral("cbBatchBackup"));
    cbBatchRestore = new QCheckBox(QStringLiteral("Restore"));
    cbBatchRestore->setObjectName(QStringLiteral("cbBatchRestore"));
    auto *batch = new QGroupBox(QStringLiteral("Batch..."));
    auto *batchLayout = new QHBoxLayout(batch);
    batchLayout->addWidget(cbBatchBackup);
    batchLayout->addWidget(cbBatchRestore);
    batchLayout->addWidget(BtnBatchBR);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("DataBase:")), 0, 0);
    top->addWidget(BRComboBox, 0, 1);
    top->addWidget(BtnBackup, 0, 2);
    top->addWidget(BtnRestore, 0, 3);
    top->addWidget(cbVerbose, 0, 4);
    top->addWidget(lblBRPath, 1, 1);
    top->addWidget(batch, 0, 5, 2, 1);
    top->setColumnStretch(1, 1);

    PageControlBR = new QTabWidget;
    PageControlBR->setObjectName(QStringLiteral("PageControlBR"));
    auto *options = new QWidget;
    auto *optLayout = new QHBoxLayout(options);
    auto *backupGroup = new QGroupBox(QStringLiteral("Backup Options..."));
    auto *b = new QVBoxLayout(backupGroup);
    // The position in this list is what gives a box its meaning: serviceOptions pairs box i with
    // entry i of its own backup array. A box added, removed or moved here needs the same change
    // there, or the boxes after it switch the wrong options. The braces are evaluated from left to
    // right, so this is also the order on screen.
    backupBoxes = {option(b, "Ignore Checksums", "cbBkIgnoreChecksums", false),
                   option(b, "Ignore Limbo", "cbBkIgnoreLimbo", true),
                   option(b, "Metadata Only", "cbBkMetadataOnly", false),
                   option(b, "No Garbage Collection", "cbBkNoGarbage", true),
                   option(b, "Old Metadata Desc", "cbBkOldMetadata", false),
                   option(b, "Non Transportable", "cbBkNonTransportable", false),
                   option(b, "Convert Ext Tables", "cbBkConvertExt", false)};
    auto *restoreGroup = new QGroupBox(QStringLiteral("Restore Options..."));
    auto *r = new QVBoxLayout(restoreGroup);
    // Paired by position with the restore array in serviceOptions, for example index 4, "Replace
    // Old Database", with RO::Replace.
    restoreBoxes = {option(r, "Deactivate Indexes", "cbRsDeactivateIdx", false),
                    option(r, "No Shadow", "cbRsNoShadow", false),
                    option(r, "No Validity Check", "cbRsNoValidity", false),
                    option(r, "One Relation At a Time", "cbRsOneAtATime", false),
                    option(r, "Replace Old Database", "cbRsReplace", true),
                    option(r, "Create New Database", "cbRsCreate", true),
                    option(r, "Use All Space", "cbRsUseAllSpace", false)};
    optLayout->addWidget(backupGroup);
    optLayout->addWidget(restoreGroup);
    PageControlBR->addTab(options, QStringLiteral("Options"));
    // This page is built but not added to PageControlBR; cbBatchBRClick puts it in and takes it
    // out. The list inside exists either way, so the batch handlers can read it even while the
    // page is not shown.
    TabBRDatabases = new QWidget;
    CheckListBoxBR = new QListWidget;
    CheckListBoxBR->setObjectName(QStringLiteral("CheckListBoxBR"));
    (new QVBoxLayout(TabBRDatabases))->addWidget(CheckListBoxBR);
    auto *validate = new QWidget;
    auto *v = new QVBoxLayout(validate);
    auto *validateGroup = new QGroupBox(QStringLiteral("Validate Options..."));
    auto *vg = new QVBoxLayout(validateGroup);
    // Paired by position with the validate array in serviceOptions; by default entries 1, 6 and 7
    // are on.
    validateBoxes = {option(vg, "Limbo Transactions", "cbVlLimbo", false),
                     option(vg, "Check DB", "cbVlCheckDB", true),
                     option(vg, "IgnoreChecksum", "cbVlIgnoreChecksum", false),
                     option(vg, "Kill Shadows", "cbVlKillShadows", false),
                     option(vg, "Mend DB", "cbVlMendDB", false),
                     option(vg, "Sweep DB", "cbVlSweepDB", false),
                     option(vg, "Validate DB", "cbVlValidateDB", true),
                     option(vg, "Validate Full", "cbVlValidateFull", true)};
    v->addWidget(validateGroup);
    auto *vb = new QHBoxLayout;
    vb->addWidget(BtnValidate);
    vb->addWidget(BtnBatchValidate);
    v->addLayout(vb);
    PageControlBR->addTab(validate, QStringLiteral("Validate"));

    MemoService = new QPlainTextEdit;
    MemoService->setObjectName(QStringLiteral("MemoService"));
    MemoService->setReadOnly(true);
    MemoService->setLineWrapMode(QPlainTextEdit::NoWrap);
    StatusBarBR = new QLabel;
    StatusBarBR->setObjectName(QStringLiteral("StatusBarBR"));
    auto *split = new QSplitter;
    split->addWidget(PageControlBR);
    split->addWidget(MemoService);
    // Only the memo gets a stretch factor, so extra width goes to the service output rather than
    // to the options.
    split->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addWidget(StatusBarBR);
    PageControl->addTab(tab, QStringLiteral("Backup/Restore"));

    connect(BRComboBox, &QComboBox::currentIndexChanged, this, [this] { BRComboBoxChange(BRComboBox); });
    connect(BtnBackup, &QPushButton::clicked, this, &TSKEMForm::BtnBackupClick);
    connect(BtnRestore, &QPushButton::clicked, this, &TSKEMForm::BtnRestoreClick);
    connect(BtnBatchBR, &QPushButton::clicked, this, &TSKEMForm::BtnBatchBRClick);
    // The clicked signal comes from the user's action and not from setChecked, so code that
    // changes these boxes has to call cbBatchBRClick itself if the Databases page and the Start
    // button are to follow.
    connect(cbBatchBackup, &QCheckBox::clicked, this, &TSKEMForm::cbBatchBRClick);
    connect(cbBatchRestore, &QCheckBox::clicked, this, &TSKEMForm::cbBatchBRClick);
    connect(BtnValidate, &QPushButton::clicked, this, &TSKEMForm::BtnValidateClick);
    connect(BtnBatchValidate, &QPushButton::clicked, this, &TSKEMForm::BtnBatchValidateClick);
}

namespace {

// Turns the state of the check boxes into the option sets of a service job. It reads widgets, so
// it has to run on the window's thread; the click handlers call it before startWork and give the
// job the result by value.
services::ServiceOptions serviceOptions(const TSKEMForm &w)
{
    services::ServiceOptions o;
    using BO = fb::BackupOption;
    using RO = fb::RestoreOption;
    using VO = fb::ValidateOption;
    // These three arrays follow the order in which buildBackupTab creates the boxes.
    const BO backup[] = {BO::IgnoreChecksums, BO::IgnoreLimbo, BO::MetadataOnly, BO::NoGarbageCollection,
                         BO::OldMetadataDesc, BO::NonTransportable, BO::ConvertExtTables};
    const RO restore[] = {RO::DeactivateIndexes, RO::NoShadow, RO::NoValidityCheck, RO::OneRelationAtATime,
                          RO::Replace, RO::CreateNewDB, RO::UseAllSpace};
    const VO validate[] = {VO::LimboTransactions, VO::CheckDB, VO::IgnoreChecksum, VO::KillShadows,
                           VO::MendDB, VO::SweepDB, VO::ValidateDB, VO::ValidateFull};
    // The sets are emptied first so that the boxes alone decide, whatever values a new
    // ServiceOptions starts with.
    o.backup = {};
    o.restore = {};
    o.validate = {};
    // The loop runs over the boxes and not over the array, so the array needs at least as many
    // entries as there are boxes. With the boxes as first built, indexes 1 and 3 are checked and
    // the result is IgnoreLimbo together with NoGarbageCollection.
    for (size_t i = 0; i < w.backupBoxes.size(); ++i)
        if (w.backupBoxes[i]->isChecked())
            o.backup |= backup[i];
    for (size_t i = 0; i < w.restoreBoxes.size(); ++i)
        if (w.restoreBoxes[i]->isChecked())
            o.restore |= restore[i];
    for (size_t i = 0; i < w.validateBoxes.size(); ++i)
        if (w.validateBoxes[i]->isChecked())
            o.validate |= validate[i];
    o.verbose = w.cbVerbose->isChecked();
    return o;
}

} // namespace

// Shows the Databases page while either batch box is checked. The first check inserts it at index
// 1, between Options and Validate; checking the second box finds it there and only brings it to
// the front; clearing both takes it out and returns to Options.
void TSKEMForm::cbBatchBRClick()
{
    const bool batch = cbBatchBackup->isChecked() || cbBatchRestore->isChecked();
    // indexOf gives -1 while the page is not in the tab widget, which keeps it from being inserted
    // twice.
    const int at = PageControlBR->indexOf(TabBRDatabases);
    if (batch) {
        if (at < 0)
            PageControlBR->insertTab(1, TabBRDatabases, QStringLiteral("Databases"));
        PageControlBR->setCurrentWidget(TabBRDatabases);
    } else {
        // removeTab takes the page out without deleting it, so the list and its check marks are
        // still there when the page comes back.
        if (at >= 0)
            PageControlBR->removeTab(at);
        PageControlBR->setCurrentIndex(0);
    }
    BtnBatchBR->setEnabled(batch && !isBusy());
}

// Both early returns stand before the button is switched off, so a click with an unknown alias or
// during another job leaves the button as it was. Restore and Validate follow the same pattern.
void TSKEMForm::BtnBackupClick()
{
    const std::optional<config::TDbInfoRec> alias = aliasNamed(BRComboBox->currentText());
    if (!alias || isBusy())
        return;
    BtnBackup->setEnabled(false);
    // Alias and options are copied into the job, so a click on a box or another choice in the
    // combo box does not change a backup that has started.
    const services::ServiceOptions o = serviceOptions(*this);
    startWork([this, a = *alias, o](session::SkemSession &s) { services::ServiceRunner(s.data, *m_serviceHost).Backup(a, o); },
              [this] { BtnBackup->setEnabled(true); });
}

void TSKEMForm::BtnRestoreClick()
{
    const std::optional<config::TDbInfoRec> alias = aliasNamed(BRComboBox->currentText());
    if (!alias || isBusy())
        return;
    BtnRestore->setEnabled(false);
    // Taken before startWork for the same reason as in BtnBackupClick: the job must not read the
    // check boxes from its own thread.
    const services::ServiceOptions o = serviceOptions(*this);
    startWork([this, a = *alias, o](session::SkemSession &s) { services::ServiceRunner(s.data, *m_serviceHost).Restore(a, o, true); },
              [this] { BtnRestore->setEnabled(true); });
}

void TSKEMForm::BtnBatchBRClick()
{
    if (isBusy())
        return;
    std::vector<services::ServiceItem> items;
    // Row i of the list stands for m_aliases[i], so both must be filled in the same order; the
    // second bound stops the loop if the list has more rows than there are aliases. The row number
    // travels with the alias: with rows 0 and 2 checked, the items carry 0 and 2, not 0 and 1.
    for (int i = 0; i < CheckListBoxBR->count() && i < int(m_aliases.size()); ++i)
        if (CheckListBoxBR->item(i)->checkState() == Qt::Checked)
            items.push_back({i, m_aliases[size_t(i)]});
    const bool backup = cbBatchBackup->isChecked();
    const bool restore = cbBatchRestore->isChecked();
    const services::ServiceOptions o = serviceOptions(*this);
    BRComboBox->setEnabled(false);
    BtnBatchBR->setEnabled(false);
    startWork([this, items, backup, restore, o](session::SkemSession &s) {
        services::ServiceRunner(s.data, *m_serviceHost).BatchBackupRestore(items, backup, restore, o);
    }, [this] {
        BtnBatchBR->setEnabled(true);
        BRComboBox->setEnabled(true);
    });
}

void TSKEMForm::BtnValidateClick()
{
    const std::optional<config::TDbInfoRec> alias = aliasNamed(BRComboBox->currentText());
    if (!alias || isBusy())
        return;
    BtnValidate->setEnabled(false);
    const services::ServiceOptions o = serviceOptions(*this);
    startWork([this, a = *alias, o](session::SkemSession &s) { services::ServiceRunner(s.data, *m_serviceHost).Validate(a, o); },
              [this] { BtnValidate->setEnabled(true); });
}

// Works on the rows checked on the Databases page, the same list that the batch backup uses, and
// not on the database chosen in BRComboBox. With no row checked the job still starts, with an
// empty list.
void TSKEMForm::BtnBatchValidateClick()
{
    if (isBusy())
        return;
    std::vector<services::ServiceItem> items;
    for (int i = 0; i < CheckListBoxBR->count() && i < int(m_aliases.size()); ++i)
        if (CheckListBoxBR->item(i)->checkState() == Qt::Checked)
            items.push_back({i, m_aliases[size_t(i)]});
    const services::ServiceOptions o = serviceOptions(*this);
    BtnValidate->setEnabled(false);
    startWork([this, items, o](session::SkemSession &s) { services::ServiceRunner(s.data, *m_serviceHost).BatchValidate(items, o); },
              [this] { BtnValidate->setEnabled(true); });
}

void TSKEMForm::CmdSyncDataExecute()
{
    if (isBusy())
        return;
    // The request and the run options are gathered from the window before the job starts, and the
    // job keeps its own copies.
    session::CompareRequest request = compareRequest();
    const exec::RunOptions run = runOptions();
    showCompareLog();
    CompareBtn->setEnabled(false);
    UpdateBtn->setEnabled(false);
    // cbBatch is read when the job has ended, not when it starts, so CompareBtn follows the state
    // the box has by then.
    startWork([this, request, run](session::SkemSession &s) { transfer::DataTransfer(s, *m_host).SyncData(request, run); },
              [this] { CompareBtn->setEnabled(!cbBatch->isChecked()); });
}

// Runs the table dialog together with the jobs it starts. The dialog gets two callbacks:
// showTables fetches the list of tables and moveData copies the chosen ones. Both use the request
// taken before the dialog opens. The jobs keep a plain pointer to the dialog, which lives on this
// function's stack, so the function may not return while a job is running.
void TSKEMForm::CmdSyncTablesExecute()
{
    if (isBusy())
        return;
    const session::CompareRequest request = compareRequest();
    auto showTables = [this, request](TSyncTablDlg *dialog) {
        startWork([this, request, dialog](session::SkemSession &s) {
            s.disconnectBoth();
            const QStringList tables = transfer::DataTransfer(s, *m_host).ShowTables(request);
            const QString master = request.master ? request.master->Alias : QString();
            const QString target = request.target ? request.target->Alias : QString();
            // The job runs on the worker's thread and may not touch the dialog itself, so it hands
            // the result to the window and waits until the table has been filled. An empty list
            // leaves the dialog as it is.
            toWindowWait(this, [dialog, master, target, tables] {
                if (!tables.isEmpty())
                    dialog->fillTables(master, target, tables);
            });
        });
    };
    auto moveData = [this, request](TSyncTablDlg *dialog, const QStringList &tables) {
        showCompareLog();
        // The callback only switches BtnMoveData back on; switching it off is not done here.
        startWork([this, request, tables](session::SkemSession &s) {
            transfer::DataTransfer(s, *m_host).SyncTables(request, tables);
        }, [dialog] { dialog->BtnMoveData->setEnabled(true); });
    };
    TSyncTablDlg dialog(this, showTables, moveData);
    dialog.edtMaster->setText(MComboBox->currentText());
    dialog.edtTarget->setText(TComboBox->currentText());
    startWork([](session::SkemSession &s) { s.disconnectBoth(); });
    execDialog(&dialog);
    // A job may still be running when the dialog closes, and it or its callback may still use the
    // dialog. A plain wait would hang: toWindowWait needs this thread to handle its call, and
    // SkemWorker clears its busy flag in a call queued to this thread. That same call also runs
    // the callback, so once the loop sees the window idle, the callback is over too.
    while (isBusy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void TSKEMForm::CmdGenUpdateExecute()
{
    if (isBusy())
        return;
    TGenMaskDlg dialog(this);
    // Cancelling leaves before the log is cleared, so the earlier messages stay.
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    const QString mask = dialog.cbMask->currentText();
    const bool update = dialog.rbUpdate->isChecked();
    // The target may be empty if the combo box names no known alias; it is passed on as an
    // optional without a check here.
    const std::optional<config::TDbInfoRec> target = aliasNamed(TComboBox->currentText());
    LogMemo->clear();
    showCompareLog();
    startWork([this, target, mask, update](session::SkemSession &s) {
        transfer::DataTransfer(s, *m_host).UpdateGeneratorValues(target, mask, update);
    });
}

void TSKEMForm::CmdDropCtrExecute()
{
    if (isBusy())
        return;
    TSelCtrDlg dialog(this);
    dialog.edtDataBase->setText(TComboBox->currentText());
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    // The choices are copied out because the dialog is a local object and the job may outlive it.
    transfer::DataTransfer::DropKinds kinds;
    kinds.primaryKeys = dialog.cbPrimaryKeys->isChecked();
    kinds.uniques = dialog.cbUniques->isChecked();
    kinds.foreignKeys = dialog.cbForeignKeys->isChecked();
    kinds.checks = dialog.cbChecks->isChecked();
    // The target comes from TComboBox; edtDataBase only shows its text, so a change to that field
    // in the dialog has no effect on which database is used.
    const std::optional<config::TDbInfoRec> target = aliasNamed(TComboBox->currentText());
    showCompareLog();
    startWork([this, target, kinds](session::SkemSession &s) {
        transfer::DataTransfer(s, *m_host).DropSelectedConstraints(target, kinds);
    });
}

} // namespace skem::ui
