// A save that meets another till's change of the same row, through the server:
// the editor says so in the program's words, never the engine's, and the row
// keeps the other till's change only.

#include "../../core/ui/test_frm_helpers.h"
#include "ServerDb.h"
#include "accounts/clients/frm_ClientEditor.h"
#include "core/db/Query.h"
#include "core/db/ReadCheck.h"
#include "core/settings/frm_company.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <future>

using qvtest::child;

namespace {

// The other till: it changes a row and holds the change until this till's
// statement waits on it, then commits. This till's transaction, begun before
// that commit, meets the change.
class OtherTill
{
public:
    explicit OtherTill(const QString &update)
    {
        const qint64 waiter =
            qv::scalar(dmData->dbQXV2(), QStringLiteral("select current_connection from rdb$database")).toLongLong();
        std::promise<void> holding;
        std::future<void> held = holding.get_future();
        m_thread.reset(QThread::create([update, waiter, holding = std::move(holding)]() mutable {
            {
                QSqlDatabase till = dmData->openThreadConnection(QStringLiteral("otherTill"));
                QSqlDatabase watch = dmData->openThreadConnection(QStringLiteral("watch"));
                till.transaction();
                qv::run(till, update);
                holding.set_value();
                // This till's statement is running while it waits for the lock.
                const QString waiting =
                    QStringLiteral("select count(*) from mon$statements where mon$attachment_id = ? and mon$state = 1");
                for (int i = 0; i < 500 && qv::scalarInt(watch, waiting, {waiter}) == 0; ++i) {
                    watch.commit(); // a fresh look at the monitoring tables
                    QThread::msleep(10);
                }
                till.commit();
                till.close();
                watch.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("otherTill"));
            QSqlDatabase::removeDatabase(QStringLiteral("watch"));
        }));
        m_thread->start();
        held.wait();
    }
    ~OtherTill() { m_thread->wait(); }

private:
    std::unique_ptr<QThread> m_thread;
};

class SaveConflictServer : public qvtest::CoreTest
{
protected:
    void SetUp() override
    {
        qvtest::CoreTest::SetUp();
        ASSERT_EQ(qvtest::useServerDatabase(QStringLiteral("SAVE_CONFLICT.FDB")), QString());
        connectMain();
    }
};

// The company's save locks the row it read, waits for the other till and finds it changed.
TEST_F(SaveConflictServer, CompanyEditor)
{
    qvtest::execMain("update cat_company set cp = '28000', telefono = '' where id = 1");
    TfrmCompanyEditor editor;
    editor.Tag = 1;
    editor.FidCompany = 1;
    ASSERT_TRUE(editor.loadRow());
    editor.show();
    auto *phone = child<QLineEdit>(&editor, "edTelefono");
    phone->setFocus();
    QTest::keyClicks(phone, "6181234567");
    {
        OtherTill other(QStringLiteral("update cat_company set cp = '28999' where id = 1"));
        QTest::mouseClick(child<QPushButton>(&editor, "cmdAceptar"), Qt::LeftButton);
    }
    EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
    EXPECT_NE(editor.result(), QDialog::Accepted);
    EXPECT_EQ(qvtest::mainInt("select count(*) from cat_company where id = 1 and cp = '28999' "
                              "and coalesce(telefono, '') = ''"),
              1);
}

// So does the client's.
TEST_F(SaveConflictServer, ClientEditor)
{
    qvtest::execMain("insert into cat_clients (id, name, phone_1, b_main) values (90, 'FERRETERIA RUIZ', '', 0)");
    TfrmClientEditor editor;
    editor.Tag = 1;
    editor.FIDCliente = 90;
    editor.show();
    editor.edName->setFocus();
    QTest::keyClick(editor.edName, Qt::Key_End);
    QTest::keyClicks(editor.edName, " NORTE");
    {
        OtherTill other(QStringLiteral("update cat_clients set phone_1 = '5550001' where id = 90"));
        QTest::mouseClick(editor.cmdOk, Qt::LeftButton);
    }
    EXPECT_EQ(messages->last(), qv::ChangedMeanwhileMessage);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(qvtest::mainInt("select count(*) from cat_clients where id = 90 and name = 'FERRETERIA RUIZ' "
                              "and phone_1 = '5550001'"),
              1);
}

} // namespace
