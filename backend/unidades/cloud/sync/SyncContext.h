#pragma once
// What a cloud step works with: the connections it reads through, the runner of
// its marking scripts, the progress calls and the period of dated records.
//
// The synchronisation thread builds one over its own connections (reads never
// touch the main thread's, and each marking script runs under TdmData's script
// lock, so it never interleaves with a document save); the single-record uploads
// and the screens build one over TdmData's connections.

#include "core/db/SqlScript.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class TdmData;

namespace qv::cloud {

struct SyncContext {
    QSqlDatabase main;
    QSqlDatabase local;
    // Runs one script in one transaction; false with its error when any statement fails.
    std::function<bool(const SqlScript &, QString *error)> runScript;
    // Runs `work` in one transaction on `main` (the statements it runs with qv::run and
    // qv::insertReturning join it); a qv::DbError from it rolls back and gives false.
    std::function<bool(const std::function<void(QSqlDatabase &)> &work, QString *error)> transact;
    // The employee of an online user (TdmData::id_clienteonline), found or created.
    std::function<int(const QString &name, int onlineId)> onlineEmployee;
    // Progress (refreshIni with the step's maximum and caption, ActualizarProgreso, refreshFin).
    std::function<void(int maximum, const QString &caption)> progressStart;
    std::function<void()> progressTick;
    std::function<void()> progressEnd;
    // The program-wide rounding digit of line totals (TdmData::FNO_DIGITS).
    int roundDigit = -2;
    QDate from = QDate::currentDate();
    QDate to = QDate::currentDate();

    bool script(const SqlScript &s, QString *error = nullptr) const { return runScript && runScript(s, error); }
    void start(int maximum, const QString &caption) const
    {
        if (progressStart)
            progressStart(maximum, caption);
    }
    void tick() const
    {
        if (progressTick)
            progressTick();
    }
    void end() const
    {
        if (progressEnd)
            progressEnd();
    }
};

// A context over TdmData's own connections and script runner, for the main thread.
SyncContext mainThreadContext(TdmData &dm);

} // namespace qv::cloud
