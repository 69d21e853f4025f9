// The catalogue manager's tabs: who sees which, the first active one, the lists,
// name-only writes and the cloud delete of uploaded client categories.

#include "cloud/CloudRequest.h"
#include "cloud/CloudSettings.h"
#include "products/catalogues/CatalogueEditors.h"
#include "products/catalogues/CatalogueTabs.h"
#include "products_fixture.h"

#include <httplib.h>
#include <thread>

using namespace qv::products;
using qvtest::mainValue;

namespace {

using CatalogueTabs = qvtest::ProductsTest;

// Bit 17 by itself opens the common catalogue tabs plus 28, 29 and 30; bit 19 by itself adds only
// tab 21, and only while the auto parts switch is on.
constexpr int kBit17 = 1 << 17;
constexpr int kBit19 = 1 << 19;

// One user and the tabs he must get. `visible` is compared as a vector, so the order of the tabs
// counts as well as their presence. An `initial` of -1 means that no tab starts active, even when
// some are visible.
struct AccessCase {
    const char *name;
    int privileges;
    bool useMarcas;
    ModuleSwitches modules;
    std::vector<int> visible;
    int initial;
};

// The tab rules as a table of users.
TEST(CatalogueTabRules, VisibleTabsAndTheFirstActiveOne)
{
    // The switches are filled by position: the first is auto parts, the second the delivery
    // module.
    const ModuleSwitches none{false, false, false};
    const ModuleSwitches parts{true, false, false};
    const std::vector<int> common = {4, 18, 5, 6, 7, 9, 10, 11, 13, 14, 15, 16};
    // `head` is taken by value, so each case builds its own list. With {0} and {28, 29, 30} the
    // result is 0, the twelve common tabs and the three last ones, 16 in all.
    auto withCommon = [&](std::vector<int> head, std::vector<int> tail) {
        head.insert(head.end(), common.begin(), common.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The brands setting adds tab 0 only to a user who has the catalogue right: the last case has
    // it on and still gets no tab 0. The two cases expecting -1 show that tabs 22, 23, 28 and 29
    // can be visible without ever becoming the first active one.
    const std::vector<AccessCase> cases = {
        {"catalogues without brands", kBit17, false, none, withCommon({}, {28, 29, 30}), 4},
        {"catalogues with brands", kBit17, true, none, withCommon({0}, {28, 29, 30}), 0},
        {"administrator with auto parts", 1, false, parts, withCommon({}, {19, 20, 21, 28, 29, 30}), 4},
        {"mechanics only", kBit19, false, parts, {21, 28, 29}, 21},
        {"mechanics right without auto parts", kBit19, false, none, {28, 29}, -1},
        {"neither right, delivery module on", 0, true, {false, true, false}, {22, 23, 28, 29}, -1},
    };
    for (const AccessCase &c : cases) {
        CatalogueAccess a;
        a.privileges = c.privileges;
        a.useMarcas = c.useMarcas;
        a.modules = c.modules;
        EXPECT_EQ(visibleTabs(a), c.visible) << c.name;
        EXPECT_EQ(initialTab(a), c.initial) << c.name;
    }
}

// Every tab's list runs on the real schema and gives one value per column.
TEST_F(CatalogueTabs, EveryListRunsWithItsColumns)
{
    // The status is left out so that the column default applies. The row also ensures that the
    // width check below has at least one mechanic to look at.
    execMain("insert into mecanicos (id, name) values (901, 'PEDRO')");
    for (const CatalogueTab &tab : catalogueTabs()) {
        std::vector<CatalogueRow> rows;
        // `rows` is declared outside the macro because the macro runs its statement in a block of
        // its own, and the loop below still needs the result.
        ASSERT_NO_THROW(rows = loadTab(dmData->dbQXV2(), tab)) << tab.number;
        for (const CatalogueRow &r : rows)
            EXPECT_EQ(r.values.size(), qsizetype(tab.columns.size())) << tab.number;
    }
    // A mechanic whose status was never set lists as inactive.
    const auto mechanics = loadTab(dmData->dbQXV2(), *catalogueTab(21));
    // This must stop the test on a mismatch, since `front()` on an empty list is undefined.
    ASSERT_EQ(mechanics.size(), 1u);
    EXPECT_EQ(mechanics.front().values.last().toString(), "Activo"); // the column's default is 1
    ASSERT_TRUE(saveEditor(*dmData, editorSpec(EditorKind::Mecanico), 0, 0, {"", "", "LUIS", "", "", 0}).ok);
    // Rows are told apart by the name in column 3, so the check does not depend on the list's
    // order.
    for (const CatalogueRow &r : loadTab(dmData->dbQXV2(), *catalogueTab(21)))
        EXPECT_EQ(r.values.last().toString(), r.values.at(3) == "LUIS" ? "Inactivo" : "Activo");
}

// Names are stored as given, duplicates allowed; editing a client category always marks it changed.
TEST_F(CatalogueTabs, NameWritesAndTheClientCategoryMark)
{
    const CatalogueTab &brands = *catalogueTab(0);
    // An id of 0 inserts, so two equal calls must leave two rows; any other id edits that row, as
    // with the class below.
    ASSERT_TRUE(writeName(*dmData, brands, 0, "FORD").ok);
    ASSERT_TRUE(writeName(*dmData, brands, 0, "FORD").ok);
    EXPECT_EQ(qvtest::ProductsTest::count("select count(*) from cat_brands where name = 'FORD'"), 2);

    const CatalogueTab &classes = *catalogueTab(14);
    ASSERT_TRUE(writeName(*dmData, classes, 0, "MAYOREO").ok);
    const int id = mainValue("select max(id) from cat_client_class").toInt();
    EXPECT_EQ(mainValue("select b_online from cat_client_class where id = ?", {id}).toInt(), 0);
    ASSERT_TRUE(writeName(*dmData, classes, id, "MAYORISTA").ok);
    // The mark goes from 0 to 2 on an edit even though this category was never uploaded.
    EXPECT_EQ(mainValue("select b_online from cat_client_class where id = ?", {id}).toInt(), 2);

    const CatalogueOutcome tooLong = writeName(*dmData, brands, 0, QString(41, QLatin1Char('B')));
    EXPECT_FALSE(tooLong.ok);
    EXPECT_FALSE(tooLong.message.isEmpty());
}

// A fake cloud service on loopback that records the form it got and answers `reply`.
class FakeCloud {
public:
    explicit FakeCloud(std::string reply) : m_reply(std::move(reply))
    {
        // The handler reads the multipart body itself through the content reader. The map sorts by
        // key and would lose the arrival order, so `order` records it separately.
        m_server.Post("/borrar", [this](const httplib::Request &, httplib::Response &res,
                                        const httplib::ContentReader &reader) {
            // Fields in the order they arrive.
            std::map<std::string, std::string> values;
            std::string current;
            reader(
                [&](const httplib::MultipartFormData &field) {
                    current = field.name;
                    order.push_back(current);
                    return true;
                },
                [&](const char *data, std::size_t length) {
                    // A field's data may come in several pieces, hence the append to the field
                    // announced last. Returning true keeps the reading going.
                    values[current].append(data, length);
                    return true;
                });
            // A field that never arrived reads as an empty string here, so it shows up as a failed
            // comparison in the test.
            id = values["id"];
            tipo = values["tipo"];
            clave = values["clave"];
            digest = values["dataCadena"];
            time = values["datatm"];
            res.set_content(m_reply, "text/plain");
        });
        // Binding before the thread starts makes the port known for `url()`, and letting the
        // system choose it avoids clashes with other processes.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waiting here keeps a short test from reaching `stop()` before the server loop is
        // running.
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~FakeCloud()
    {
        // Stopping comes first because it ends the listening loop that `join()` waits for;
        // destroying a thread still joinable would terminate the program.
        m_server.stop();
        m_thread.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/borrar").arg(m_port); }

    std::vector<std::string> order;
    std::string id, tipo, clave, digest, time;

private:
    std::string m_reply;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

class CloudDelete : public qvtest::ProductsTest {
protected:
    void SetUp() override
    {
        ProductsTest::SetUp();
        qv::cloud::CloudSettings cloud;
        cloud.sharedText = QStringLiteral("shared-text-16ch");
        ASSERT_TRUE(cloud.save());
        execMain("update cat_company set clv_sucursal = 'SUC-01' where id = 1");
        // The base fixture leaves the seams empty, so the real cloud delete is installed here; its
        // `TearDown` clears it again.
        productsSeams().deleteOnlineRecord = [](int id, int kind) {
            return qv::cloud::delete_registro_online(*dmData, id, kind);
        };
        execMain("insert into cat_client_class (id, name, b_online) values (907, 'ONLINE', 1)");
    }
    void pointAt(const QString &url)
    {
        // The old row is removed first, so a test can call this several times and leave a single
        // address under id 4.
        qvtest::exec(dmData->dbLocal(), "delete from tbl_urlservices where id = 4");
        qvtest::exec(dmData->dbLocal(), "insert into tbl_urlservices (id, url_name) values (4, ?)", {url});
    }
    int rows() { return count("select count(*) from cat_client_class where id = 907"); }
};

// An uploaded category goes only when the cloud answers SAVE, quotes and blanks aside.
TEST_F(CloudDelete, UploadedCategoryGoesOnlyOnSave)
{
    {
        // The inner blocks shut each fake server down before the next one starts.
        FakeCloud refusing("\"NO\"");
        pointAt(refusing.url());
        EXPECT_FALSE(deleteRow(*dmData, *catalogueTab(14), 907, true).ok);
        EXPECT_EQ(rows(), 1);
    }
    {
        // The comparison is case-sensitive: "save" counts as a refusal.
        FakeCloud lower("save");
        pointAt(lower.url());
        EXPECT_FALSE(deleteRow(*dmData, *catalogueTab(14), 907, true).ok);
        EXPECT_EQ(rows(), 1);
    }
    FakeCloud accepting(" \"SAVE\"\r\n");
    pointAt(accepting.url());
    EXPECT_TRUE(deleteRow(*dmData, *catalogueTab(14), 907, true).ok);
    EXPECT_EQ(rows(), 0);
    // Comparing the whole vector fixes the order of the fields and also proves that a single
    // request was sent, since a second would append five more names.
    EXPECT_EQ(accepting.order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "id", "tipo"}));
    EXPECT_EQ(accepting.id, "907");
    EXPECT_EQ(accepting.tipo, "3");
    EXPECT_EQ(accepting.clave, "SUC-01");
    // The digest covers branch key, shared text and time, joined in that order. The time is taken
    // from the request itself because the test cannot predict it.
    EXPECT_EQ(QString::fromStdString(accepting.digest),
              qv::cloud::encryptMD5("SUC-01" + qv::cloud::sharedText() + QString::fromStdString(accepting.time)));
}

// An unreachable cloud or a blank branch key keeps an uploaded category; one never sent is deleted
// here alone, and with the cloud module off no category asks the cloud.
TEST_F(CloudDelete, UnreachableCloudKeepsTheRow)
{
    // Nothing is expected to listen on port 1, so the connection fails without a server having to
    // be set up.
    pointAt("http://127.0.0.1:1/borrar");
    EXPECT_FALSE(deleteRow(*dmData, *catalogueTab(14), 907, true).ok);
    EXPECT_EQ(rows(), 1);
    execMain("insert into cat_client_class (id, name, b_online) values (908, 'LOCAL', 0)");
    EXPECT_TRUE(deleteRow(*dmData, *catalogueTab(14), 908, true).ok);
    // The address is still unreachable, so success with the last argument false shows that the
    // uploaded row went without an answer from the cloud.
    EXPECT_TRUE(deleteRow(*dmData, *catalogueTab(14), 907, false).ok);
    EXPECT_EQ(rows(), 0);
}

} // namespace
