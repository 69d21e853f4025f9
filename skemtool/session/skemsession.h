#pragma once
// The compare workflow without the window: connecting master and target
// through their aliases, reading both sets, building the update script with its
// header, running it against the target, and the batch over many targets.
//
// A session holds what the window's creation makes once: the two connections
// (TDataMod), the master and target sets, the update statement list and the
// difference notes. It is used by one thread at a time; the window reads its
// sets and statements only while no work runs. What a request needs of the
// window's boxes travels in the request, so the work never reads a widget.

#include "aliasfile.h"
#include "datamod.h"
#include "objs.h"
#include "scriptrun.h"
#include "sqlexec.h"

#include <QtCore/QStringList>

#include <optional>

namespace skem::compare {
class TCompareRun;
}

namespace skem::session {

inline const QString ProgramVersion = QStringLiteral("1.15.Beta");

// What the compare tells the window besides its log.
class CompareHost : public exec::WorkHost
{
public:
    // "Ok" after a connect (master true: the master's label).
    virtual void connected(bool master) {}
    virtual void showMetadata(const QString &masterText, const QString &targetText) {}
    // The window builds its DB tree from the session's sets; the work waits.
    virtual void buildDbTree() {}
    // The finished script lines and the difference notes below them.
    virtual void showScript(const QStringList &lines, const QStringList &notes) {}
    // The batch moves to the item at `index` of its target list / clears its mark.
    virtual void batchSelect(int index, const QString &alias) {}
    virtual void batchItemDone(int index) {}
};

struct CompareRequest
{
    bool scriptMode = false;
    QString masterScriptFile;
    QStringList masterScriptLines; // the editor's lines, unsaved edits included
    std::optional<config::TDbInfoRec> master;
    std::optional<config::TDbInfoRec> target;
    quint16 mask = 0xFFFF;
    bool dbCharSet = true;
    bool fldCharSet = true;
    bool showMetadata = true;
    bool showDbTree = true;
    bool fullLog = true;
};

enum class CompareOutcome {
    Failed,   // an alias missing, a connection or an extraction failed: no update possible
    Finished, // reached the end (terminate included)
    NoScript, // script mode without a file or with an empty script
};

struct BatchItem
{
    int index = 0; // position in the batch target list
    config::TDbInfoRec target;
};

struct BatchRequest
{
    CompareRequest compare; // its target is replaced by each item's
    std::vector<BatchItem> items; // the checked items, in list order
    bool breakOnError = false;
    bool repeat = true; // "Repeat Compare && Update (max. 3 pass)"
    exec::RunOptions run;
};

class SkemSession
{
public:
    SkemSession();
    ~SkemSession();

    extract::TDataMod data;
    model::TObjs master;
    model::TObjs target;
    script::TSQLExec statements;
    QStringList diffNotes;

    // False after a message box when the alias is missing or the connect fails.
    bool ConnectMaster(const std::optional<config::TDbInfoRec> &alias, CompareHost &host);
    bool ConnectTarget(const std::optional<config::TDbInfoRec> &alias, CompareHost &host);
    bool ConnectDatabases(const CompareRequest &request, CompareHost &host);
    void disconnectBoth();

    CompareOutcome CompareDatabases(const CompareRequest &request, CompareHost &host);
    void WriteScriptHeader(compare::TCompareRun &run);
    // False at once when terminated; otherwise the run's result.
    bool UpdateTarget(CompareHost &host, const exec::RunOptions &options);
    void BatchCompareUpdate(const BatchRequest &request, CompareHost &host);

private:
    bool connect(fb::Database &db, fb::Transaction &tr, fb::Statement &st, model::TObjs &set,
                 const config::TDbInfoRec &alias, bool isMaster, CompareHost &host);
};

} // namespace skem::session
