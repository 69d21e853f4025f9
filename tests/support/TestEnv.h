#pragma once
// Test fixtures of qvdesk: every test gets a program folder of its own with a
// fresh main database (a copy of the template built once per build), a fresh
// embedded database and the five data modules created over them. Message
// dialogs are answered by a hook that records what was asked.

#include "core/seams/SpanishMessageDialog.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace qvtest {

// Records every message dialog and answers from a queue (mrOk / mrYes by default).
// It stands in the UI port's message member and puts back what was there.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;
    std::vector<TMessageRequest> asked;
    std::deque<int> answers;
    bool saw(const QString &text) const;
    QString last() const { return asked.empty() ? QString() : asked.back().msg; }

private:
    std::function<int(const TMessageRequest &)> m_previous;
};

// The template databases built by the build (`qvinit`), copied per test.
QString templateFolder();
QString sourceFolder();
// Where tests leave files for a reader (screenshots, PDFs).
QString outputFolder();

class ProgramFolder {
public:
    // Lays out binPTV/ with copies of the template databases.
    explicit ProgramFolder(bool withDatabases = true);
    ~ProgramFolder();
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString mainDatabase() const { return path() + QStringLiteral("binPTV/BD/QXDATA.FDB"); }
    QString localDatabase() const { return path() + QStringLiteral("binPTV/BD/local.ABS"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

// The five data modules over the current program folder, in start-up's order;
// deleting them goes the other way round and clears the globals.
void createDataModules();
void deleteDataModules();

// A program folder with the data modules created (but not yet connected).
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // conectar_BD on data source 1; fails the test when it does not connect.
    void connectMain();

    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MessageRecorder> messages;
};

// Runs an isql-fb script on the main database of the folder (for fixtures).
bool runIsql(const QString &database, const QString &script, QString *error = nullptr);

// The Firebird server's SYSDBA password, read from the server's own password file.
QString serverPassword();
// A folder the server's user can write, for databases created through the server.
QString serverFolder();

} // namespace qvtest
