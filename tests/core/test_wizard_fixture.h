#pragma once
// Drives the set-up wizard in-process as a user would: clicks and typing on the
// widgets found by objectName; its messages and file pickers answered by hooks.

#include "TestEnv.h"
#include "dm_data.h"
#include "dm_datalocal.h"
#include "dm_datapermisos.h"
#include "dm_styles.h"
#include "../../backend/unidades/cloud/dm_dataremote.h"
#include "frm_messageWizard.h"
#include "frm_wizard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace qvtest {

// The five data modules over the current program folder, as start-up creates
// them once the wizard has closed.
struct DataModules {
    DataModules() { createDataModules(); }
    ~DataModules() { deleteDataModules(); }
    // One value of the connected main database.
    QVariant mainValue(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q = dmData->mainQuery();
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
};

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages = std::make_unique<MessageRecorder>();
        folder = std::make_unique<ProgramFolder>();
        setWizardMessageHook([this](int tag, const QString &text) { shown.emplace_back(tag, text); });
        setWizardPickerHook([this](WizardPick kind) {
            auto it = picks.find(kind);
            return it == picks.end() ? QString() : it->second;
        });
    }

    void TearDown() override
    {
        wizard.reset();
        setWizardMessageHook({});
        setWizardPickerHook({});
        folder.reset();
        messages.reset();
    }

    Tfrmwizard &open()
    {
        wizard = std::make_unique<Tfrmwizard>();
        wizard->show();
        return *wizard;
    }

    // The objectName of the page showing.
    QString page() const
    {
        return wizard->findChild<QStackedWidget *>("cxPageControl1")->currentWidget()->objectName();
    }

    void click(const char *name)
    {
        auto *b = wizard->findChild<QAbstractButton *>(name);
        ASSERT_TRUE(b) << name;
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name << " cannot be clicked";
        // A check or radio box only reacts on its box and caption, not on the whole row.
        const bool box = qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b);
        const QPoint at = box ? QPoint(6, b->height() / 2) : b->rect().center();
        QTest::mouseClick(b, Qt::LeftButton, {}, at);
    }

    void type(const char *name, const QString &text)
    {
        auto *e = wizard->findChild<QLineEdit *>(name);
        ASSERT_TRUE(e) << name;
        ASSERT_TRUE(e->isEnabled()) << name << " is disabled";
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        for (const QChar ch : text) {
            if (ch.unicode() < 128)
                QTest::keyClick(e, char(ch.unicode()));
            else // keys beyond ASCII arrive as text, as a keyboard layout sends them
                QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), {});
        }
    }

    // The company page as a user fills it in; leaves it forward.
    void fillCompany(const QString &name = "Abarrotes La Esperanza", const QString &user = "dueno",
                     const QString &password = "s3creta-larga")
    {
        type("edCompanyName", name);
        type("edAdminUser", user);
        type("edAdminPwd", password);
        type("edAdminPwd2", password);
        click("cmdWizNext");
    }

    bool sawMessage(int tag, const QString &text = QString()) const
    {
        for (const auto &[t, m] : shown)
            if (t == tag && (text.isEmpty() || m == text))
                return true;
        return false;
    }

    // One value of the terminal's own file, read through a connection of the test.
    QVariant localValue(const QString &sql) const
    {
        const QString name = QStringLiteral("wiztest") + QUuid::createUuid().toString(QUuid::Id128);
        QVariant v;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(folder->localDatabase());
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    v = q.value(0);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return v;
    }

    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<Tfrmwizard> wizard;
    std::vector<std::pair<int, QString>> shown;
    std::map<WizardPick, QString> picks;
};

} // namespace qvtest
