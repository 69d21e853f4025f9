#pragma once
// Helpers of the window, workflow, transfer and services tests: one
// QApplication for the binary, waiting for the window's work, and a host that
// records what the work says.

#include "skem_frm.h"
#include "skem_test_db.h"
#include "servicerun.h"
#include "skemsession.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace skemtest {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "test_skemtool";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// Waits until the window's work has ended (at most two minutes).
inline bool waitIdle(skem::ui::TSKEMForm &form)
{
    return QTest::qWaitFor([&] { return !form.isBusy(); }, 120000);
}

inline QString outputFolder()
{
    const QString folder = qEnvironmentVariable("QV_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(folder);
    return folder;
}

inline skem::config::TDbInfoRec alias(const QString &name, const QString &path,
                                      const QString &password = QString())
{
    skem::config::TDbInfoRec rec;
    rec.Alias = name;
    rec.DbPath = path;
    rec.UserName = QStringLiteral("SYSDBA");
    rec.Password = password;
    rec.BackupFile = skem::config::defaultBackupFile(path);
    rec.RestoreFile = rec.BackupFile;
    return rec;
}

// Records every call; questions are answered from `answers` (Yes when empty).
class RecordingHost : public skem::session::CompareHost
{
public:
    void log(const QString &message) override { lines << message; }
    void logRaw(const QString &message) override { lines << message; }
    void summary(const QString &message) override { summaries << message; }
    void error(const QString &message) override { errors << message; }
    bool ask(const QString &question) override
    {
        questions << question;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    QString all() const { return (lines + summaries + errors + questions).join(QLatin1Char('\n')); }

    QStringList lines;
    QStringList summaries;
    QStringList errors;
    QStringList questions;
    QList<bool> answers;
};

class RecordingServiceHost : public skem::services::ServiceHost
{
public:
    void logRaw(const QString &message) override { lines << message; }
    void summary(const QString &message) override { summaries << message; }
    void error(const QString &message) override { errors << message; }
    bool ask(const QString &question) override
    {
        questions << question;
        return answer;
    }
    void serviceLog(const QString &line) override { service << line; }

    QStringList lines;
    QStringList summaries;
    QStringList errors;
    QStringList questions;
    QStringList service;
    bool answer = true;
};

} // namespace skemtest
