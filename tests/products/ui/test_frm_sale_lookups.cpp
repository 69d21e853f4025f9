// The sale screens' small product windows offscreen: the quick product, the
// association picker and another branch's price list against a loopback
// service that speaks the cloud's list replies.

#include "../../core/ui/test_frm_helpers.h"
#include "../products_fixture.h"
#include "cashier/branchstock/frm_branchstock.h"
#include "cloud/CloudSettings.h"
#include "products/quick/frm_select_asoc.h"
#include "products/quick/frm_speedproduct.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <httplib.h>

#include <map>
#include <mutex>
#include <thread>

using qvtest::execMain;

namespace {

// The branch price service: records the form fields of each post in arrival
// order and answers with the body and status it was given.
class BranchPriceService {
public:
    BranchPriceService()
    {
        m_server.Post("/general", [this](const httplib::Request &req, httplib::Response &res,
                                         const httplib::ContentReader &reader) {
            std::vector<std::pair<std::string, std::string>> fields;
            reader(
                [&](const httplib::MultipartFormData &field) {
                    fields.emplace_back(field.name, std::string());
                    return true;
                },
                [&](const char *data, std::size_t length) {
                    fields.back().second.append(data, length);
                    return true;
                });
            std::lock_guard<std::mutex> lock(m_lock);
            m_fields = fields;
            m_agent = req.get_header_value("User-Agent");
            res.status = m_status;
            res.set_content(m_body, "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~BranchPriceService()
    {
        m_server.stop();
        m_thread.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/general").arg(m_port); }
    void answer(std::string body, int status = 200)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_body = std::move(body);
        m_status = status;
    }
    std::vector<std::pair<std::string, std::string>> fields()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_fields;
    }
    std::string agent()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_agent;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_lock;
    std::string m_body = "null";
    int m_status = 200;
    std::vector<std::pair<std::string, std::string>> m_fields;
    std::string m_agent;
};

class SaleLookups : public qvtest::ProductsTest {
protected:
    void SetUp() override
    {
        ProductsTest::SetUp();
        qv::cloud::CloudSettings settings;
        settings.sharedText = QStringLiteral("Qv7sharedTEXT16c");
        settings.connectTimeoutMs = 2000;
        settings.timeoutMs = 3000;
        ASSERT_TRUE(settings.save());
        execMain(QStringLiteral("update cat_company set clv_sucursal = 'SUC-7' where id = 1"));
        qvtest::exec(dmData->dbLocal(), QStringLiteral("delete from tbl_urlservices"));
        qvtest::exec(dmData->dbLocal(), QStringLiteral("insert into tbl_urlservices (id, url_name) values (9, ?)"),
                     {service.url()});
    }
    BranchPriceService service;
};

// Member names that would mislead a reader by name: only their order counts.
const char *ThreePrices = R"([{"precio":"11","nombre":"PUBLICO","clave":"12.50"},)"
                          R"({"b":12,"a":"\"MAYOREO\"","c":"10"},{"z":"13","y":"CAJA","x":9.755}])";

QStringList names(const QTableWidget *t)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->item(r, 0)->text();
    return out;
}

} // namespace

// Cost and percentage give the price; a typed price gives the whole percentage
// and stays as typed; with cost 0 the percentage waits. The first missing datum
// is reported and the window stays open.
TEST_F(SaleLookups, QuickProductPriceAndChecks)
{
    execMain(QStringLiteral("insert into cat_units (id, name, clave) values (901, 'PIEZA RAPIDA', 'H87')"));
    execMain(QStringLiteral("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor) "
                            "values (901, 'IVA RAPIDO', '002', 16, '0.160000', 'Tasa')"));
    TfrmEditorspeedproduct w;
    w.show();
    w.cedCost->setValue(100);
    w.spnUtilidad->setValue(30);
    EXPECT_DOUBLE_EQ(w.edcVenta->value(), 130);
    w.edcVenta->setValue(150);
    EXPECT_EQ(w.spnUtilidad->value(), 50);
    w.edcVenta->setValue(133.33);
    EXPECT_EQ(w.spnUtilidad->value(), 33);
    EXPECT_DOUBLE_EQ(w.edcVenta->value(), 133.33);
    w.cedCost->setValue(0);
    w.edcVenta->setValue(80);
    EXPECT_EQ(w.spnUtilidad->value(), 33);

    w.spnQty->setValue(0);
    w.cmdSaveClick();
    EXPECT_EQ(messages->last(), QStringLiteral("La cantidad es un dato obligatorio."));
    EXPECT_TRUE(w.isVisible());
    w.spnQty->setValue(2);
    QTest::keyClicks(w.edShortDesc, QStringLiteral("balero 6203"));
    w.cmdSaveClick();
    EXPECT_EQ(messages->last(), QStringLiteral("El costo es un dato obligatorio."));
    w.cedCost->setValue(50);
    w.edcVenta->setValue(0);
    w.cmdSaveClick();
    EXPECT_EQ(messages->last(), QStringLiteral("El precio de venta es un dato obligatorio."));
    EXPECT_TRUE(w.isVisible());

    w.edcVenta->setValue(65);
    w.lucbTax->setCurrentIndex(w.lucbTax->findData(901));
    w.lucbUnit->setCurrentIndex(w.lucbUnit->findData(901));
    w.lucbMoneda->setCurrentIndex(0);
    EXPECT_TRUE(w.grab().save(qvtest::outputFolder() + QStringLiteral("/producto_rapido.png")));
    w.cmdSaveClick();
    EXPECT_EQ(w.result(), QDialog::Accepted) << qPrintable(messages->last());
    EXPECT_EQ(w.edShortDesc->text(), QStringLiteral("BALERO 6203"));
    EXPECT_EQ(w.FclvUnidad, QStringLiteral("H87"));
    EXPECT_EQ(w.FclvTax, QStringLiteral("002"));
    EXPECT_EQ(w.FstrFactor, QStringLiteral("Tasa"));
    EXPECT_DOUBLE_EQ(w.FPerc, 16);
}

// The picker's text is a bound value: an apostrophe finds its product, a
// lower-case fragment finds the OEM number; "Marca :" without a brand filters
// nothing; OK on an empty list is refused.
TEST_F(SaleLookups, AssociationPickerSearch)
{
    execMain(QStringLiteral("insert into cat_brands (id, name) values (71, 'NISSAN')"));
    execMain(QStringLiteral("insert into products (id, code, desc_short) values (501, 'BAL-1', 'Balata d''Oro')"));
    execMain(QStringLiteral("insert into products (id, code, desc_short) values (502, 'FIL-2', 'Filtro de aire')"));
    execMain(QStringLiteral("insert into asociaciones (id_producto, id_brand, id_model, year1, year2, oem, "
                            "original_part) values (501, 71, 0, 2010, 2014, 'OEM-55A', '')"));
    execMain(QStringLiteral("insert into asociaciones (id_producto, id_brand, id_model, year1, year2, oem, "
                            "original_part) values (502, 71, 0, 2010, 2014, '', 'ORIG-9')"));
    TfrmSelectAsoc w;
    w.show();
    EXPECT_EQ(w.model()->rowCount(), 0);
    w.cmdOkClick();
    EXPECT_EQ(messages->last(), QStringLiteral("La lista no contiene información."));
    EXPECT_TRUE(w.isVisible());
    struct Case {
        const char *text;
        int product;
    };
    w.chMarca->setChecked(true);
    for (const Case c : {Case{"d'Oro", 501}, Case{"oem-55", 501}, Case{"orig-9", 502}, Case{"fil-2", 502}}) {
        SCOPED_TRACE(c.text);
        w.edDescripcion->setText(QString::fromUtf8(c.text));
        QTest::keyClick(w.edDescripcion, Qt::Key_Return);
        ASSERT_EQ(w.model()->rowCount(), 1);
        EXPECT_EQ(w.model()->row(0).idProducto, c.product);
    }
    w.cmdOkClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.FID, 502);
}

// The list request carries the envelope and the operation's fields with the
// browser's user-agent; replies are read by member position. A failed request
// or a reply that breaks off says so and keeps the rows read before it.
TEST_F(SaleLookups, BranchPriceListReplies)
{
    struct Case {
        const char *name;
        std::string body;
        int status;
        QStringList rows;
        bool reported;
    };
    const Case cases[] = {
        {"null", "null", 200, {}, false},
        {"three objects by position", ThreePrices, 200, {"PUBLICO", "MAYOREO", "CAJA"}, false},
        {"truncated", R"([{"a":1,"b":"PUBLICO","c":"10"},{"a":2,"b":"MAYOREO","c":"9"},{"a":3,"b":"CA)", 200,
         {"PUBLICO", "MAYOREO"}, true},
        {"refused request", "SAVE", 500, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.answer(c.body, c.status);
        messages->asked.clear();
        TfrmlistpriceOnline w;
        w.FIDProducto = 15;
        w.FIDSucursal = 4;
        w.FQty = 10;
        w.show();
        EXPECT_EQ(names(w.tvPrices), c.rows);
        EXPECT_EQ(messages->saw(QStringLiteral("No se pudo consultar la lista de precios de la sucursal.")), c.reported);
        EXPECT_DOUBLE_EQ(w.spnQty->value(), 1);
    }
    const auto fields = service.fields();
    std::vector<std::string> order;
    for (const auto &[name, value] : fields)
        order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"dataCadena", "datatm", "clave", "tipoLista", "idProducto",
                                               "id_sucursal"}));
    EXPECT_EQ(fields[3].second, "2");
    EXPECT_EQ(fields[4].second, "15");
    EXPECT_EQ(fields[5].second, "4");
    EXPECT_EQ(service.agent(), "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                               "Chrome/60.0.3112.113 Safari/537.36");
}

// With a branch stock of 3 a quantity of 3 takes the focused price; 3.5 is
// refused and the window stays open. An empty list saves nothing.
TEST_F(SaleLookups, BranchPriceAgainstStock)
{
    service.answer(ThreePrices);
    TfrmlistpriceOnline w;
    w.FQty = 3;
    w.show();
    ASSERT_EQ(w.tvPrices->rowCount(), 3);
    w.tvPrices->selectRow(2);
    w.spnQty->setValue(3.5);
    w.cmdSaveClick();
    EXPECT_EQ(messages->last(), QStringLiteral("La existencia es insuficiente."));
    EXPECT_TRUE(w.isVisible());
    w.spnQty->setValue(3);
    w.cmdSaveClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.FPrice, *qv::Currency::fromString(u"9.755"));

    service.answer("null");
    TfrmlistpriceOnline empty;
    empty.FQty = 3;
    empty.show();
    empty.cmdSaveClick();
    EXPECT_TRUE(empty.isVisible());
}
