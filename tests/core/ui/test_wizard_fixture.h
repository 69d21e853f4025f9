#pragma once
// Drives the set-up wizard in-process as a user would: clicks and typing on the
// widgets found by objectName; its messages and file pickers answered by hooks.

#include "TestDb.h"
#include "TestEnv.h"
#include "core/seams/UiPort.h"
#include "core/ui/WidgetUiPort.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "core/modules/dm_datapermisos.h"
#include "core/modules/dm_styles.h"
#include "cloud/dm_dataremote.h"
#include "core/firstrun/frm_messageWizard.h"
#include "core/firstrun/frm_wizard.h"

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
        return qvtest::mainValue(sql, values);
    }
};

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages = std::make_unique<MessageRecorder>();
        folder = std::make_unique<ProgramFolder>();
        qv::uiPort().wizardMessage = [this](int tag, const QString &text) { shown.emplace_back(tag, text); };
        qv::uiPort().fileName = [this](const qv::FileRequest &r) {
            for (const auto &[kind, path] : picks)
                if (wizardPickName(kind) == r.purpose)
                    return path;
            return QString();
        };
    }

    void TearDown() override
    {
        wizard.reset();
        qv::installWidgetUiPort();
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
        return valueInFile(QStringLiteral("QSQLITE"), folder->localDatabase(), sql);
    }

    std::unique_ptr<MessageRecorder> messages;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<Tfrmwizard> wizard;
    std::vector<std::pair<int, QString>> shown;
    std::map<WizardPick, QString> picks;
};

} // namespace qvtest
