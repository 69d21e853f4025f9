// The editor's invoiced sales and conversions, each followed by a plain note in
// the same editor: a note of "Área de ventas" stamped, paid or on credit, a quotation of "Área de
// ventas" made a note, a new sale with "Uso de factura", notes invoiced together
// with "Notas", and a parked record reopened and charged. Each first sale leaves
// its own documents, bills, payments and stock movements, the note after it only
// its own, and every CFDI the loopback stamping service returns passes the
// schemas, the filling guide's arithmetic, the SAT's chain and the seal check.

#include "doc_editor_window.h"
#include "loopback_peers.h"

#include "accounts/ui/AccountsWindows.h"
#include "accounts/notes/frm_Listanotas.h"
#include "sales/checkout/InvoiceStage.h"
#include "sales/checkout/frm_finish.h"
#include "sales/parking/ParkedRecords.h"
#include "venta/EtapaFactura.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <nlohmann/json.hpp>

namespace {

using namespace cfditest;
using qvtest::find;

// What a sale leaves in the shop's books.
struct Books {
    int documents = 0, bills = 0, payments = 0;
    double hammers = 0, nails = 0;
};

class EditorInvoices : public qvtest::EditorWindowOn<qvtest::PricedSaleOn<InvoiceFixture>> {
protected:
    using Base = qvtest::EditorWindowOn<qvtest::PricedSaleOn<InvoiceFixture>>;
    void SetUp() override
    {
        Base::SetUp();
        taxIncluded(1);
        priced(10, "Martillo", 116);
        priced(11, "Clavos", 11.6);
        // The cashier invoices and sees the waiting records; the invoicing client is the counter's.
        main("update cat_employees set b_factura = 1, b_view_doc_espera = 1 where id = 5");
        main("update cat_clients set b_main = case when id = 50 then 1 else 0 end");
        countPrints();
        qv::checkout::installCheckout();
        qv::cfdi::installInvoiceStage();
        qv::acct::installAccountsWindows();

        cert = std::make_unique<LoopbackCertificate>(certs.path());
        peer = std::make_unique<HttpsPeer>(*cert);
        peer->server.Post("/timbrar", [this](const httplib::Request &req, httplib::Response &res) {
            const nlohmann::json j = nlohmann::json::parse(req.body, nullptr, false);
            const std::string xml = j.is_object() ? j.value("xml", std::string()) : std::string();
            char uuid[40];
            std::snprintf(uuid, sizeof uuid, "5F0C2A1B-7D3E-4C5A-9B8F-%012d", ++stamps);
            res.set_content(R"({"data":{"uuid":")" + std::string(uuid) + R"(","xml_stamped":)" +
                                nlohmann::json(stampedDocument(xml, uuid)).dump() + R"(,"qr_string":"qr"}})",
                            "application/json");
        });
        peer->start();
        dmData->FBElectronicBills = true;
        dmData->FBillUrl = peer->url("/timbrar");
        dmData->FBillPw = QStringLiteral("token-del-editor-5");
        dmData->FRutaFolderResponse = folder->path() + QStringLiteral("respuestas/");
        QDir().mkpath(dmData->FRutaFolderResponse);
        qv::cfdi::AjustesCorreo viewer;
        viewer.visorPdf = QStringLiteral("true");
        ASSERT_TRUE(viewer.save());
    }
    void TearDown() override
    {
        qv::checkout::invoiceSeams() = {};
        peer.reset();
        Base::TearDown();
    }
    Books books()
    {
        return {mainValue("select count(*) from documents").toInt(),
                mainValue("select count(*) from electronic_bill").toInt(),
                mainValue("select count(*) from documents_cred_payment").toInt(),
                mainValue("select inv_qty from products where id = 10").toDouble(),
                mainValue("select inv_qty from products where id = 11").toDouble()};
    }
    int lastDocument() { return mainValue("select max(id) from documents").toInt(); }
    int lastBill() { return mainValue("select coalesce(max(id), 0) from electronic_bill").toInt(); }

    // Two hammers sold and finished in an editor of their own: a paid note, or
    // a quotation; the document's id.
    int sold(int kind)
    {
        auto w = open();
        auto *kinds = find<QComboBox>(w.get(), "lucbTipoDocs");
        kinds->setCurrentIndex(kinds->findData(kind));
        scan(*w, "B10");
        scan(*w, "B10");
        if (kind == 0)
            finishPaid(*w);
        else
            press(*w, Qt::Key_F6);
        EXPECT_EQ(lineCount(), 0) << qPrintable(messages->last());
        return lastDocument();
    }
    // Two hammers sold on credit, "Método de pago" deferred: the pending note's id.
    int soldOnCredit()
    {
        auto w = open();
        auto *metodo = find<QComboBox>(w.get(), "lucbMetodopago");
        metodo->setCurrentIndex(metodo->findData(2));
        EXPECT_EQ(w->formaPago(), 6);
        scan(*w, "B10");
        scan(*w, "B10");
        press(*w, Qt::Key_F6);
        EXPECT_EQ(lineCount(), 0) << qPrintable(messages->last());
        return lastDocument();
    }
    // An attribute of the root of the last stamped file.
    QString lastCfdi(const char *attribute)
    {
        QSqlQuery q(dmData->dbQXV2());
        if (!q.exec(QStringLiteral("select first 1 str_ruta, uid from electronic_bill order by id desc")) || !q.next())
            return {};
        QFile f(q.value(0).toString().trimmed() + QLatin1Char('/') + q.value(1).toString().trimmed() +
                QStringLiteral(".xml"));
        QDomDocument d;
        if (!f.open(QIODevice::ReadOnly) || !d.setContent(&f, true))
            return {};
        return d.documentElement().attribute(QLatin1String(attribute));
    }
    // As "Área de ventas" opens the document focused in its list to invoice or convert it.
    std::unique_ptr<TfrmDocEditor> openFromSalesArea(int doc)
    {
        auto w = std::make_unique<TfrmDocEditor>();
        w->FnTypeDocPrev = mainValue("select id_class from documents where id = ?", {doc}).toInt();
        w->FID = doc;
        w->FCID = mainValue("select id_client from documents where id = ?", {doc}).toInt();
        w->FTIPO = 0;
        w->Tag = 1;
        w->FPMT = mainValue("select id_pmtmtd from documents where id = ?", {doc}).toInt();
        w->FNO_CUENTA = mainValue("select coalesce(no_cuenta, '') from documents where id = ?", {doc}).toString();
        qvtest::showActive(w.get());
        return w;
    }
    // "Gastos en general" picked in the CFDI use list.
    static void useG03(TfrmDocEditor &w)
    {
        auto *uso = find<QComboBox>(&w, "lucbUsoCfdi");
        ASSERT_TRUE(uso->isEnabled());
        uso->setCurrentIndex(uso->findData(3));
        ASSERT_GE(uso->currentIndex(), 0);
    }
    // Every stamped file passes the schemas and the filling guide, and its seal the SAT's chain.
    void expectValidCfdis() { expectStampedCfdisValid(dmData->dbQXV2(), satCer(), certs.path()); }

    QTemporaryDir certs;
    std::unique_ptr<LoopbackCertificate> cert;
    std::unique_ptr<HttpsPeer> peer;
    std::atomic<int> stamps{0};
};

// Notes of the counter's client picked in "Lista  de notas" by their folios, all ticked.
void pickNotes(const QStringList &folios)
{
    qvtest::answerNextModal([folios](QWidget *m) {
        auto *picker = qobject_cast<TfrmListanotas *>(m);
        ASSERT_NE(picker, nullptr);
        QTest::mouseClick(picker->edFolios, Qt::LeftButton);
        QTest::keyClicks(picker->edFolios, folios.join(QLatin1Char(',')));
        QTest::mouseClick(picker->cmdFiltro, Qt::LeftButton);
        QTest::mouseClick(picker->chSelect, Qt::LeftButton, {}, QPoint(4, picker->chSelect->height() / 2));
        QTest::mouseClick(picker->cmdOk, Qt::LeftButton);
    });
}

TEST_F(EditorInvoices, EachInvoiceAndConversionThenAPlainNote)
{
    struct Case {
        const char *name;
        // The documents the sale starts from, made before it; their ids.
        std::function<QList<int>()> sources;
        // The editor opened and the first sale finished with "Finalizar F6".
        std::function<std::unique_ptr<TfrmDocEditor>(const QList<int> &)> first;
        Books moved; // what the first sale adds: documents, bills, payments; hammers and nails taken
        // Where the bill went: the source documents (a stamp of what was sold) or the new one.
        bool billOnSources;
    };
    const Case cases[] = {
        {"nota de Área de ventas facturada",
         [this] { return QList<int>{sold(0)}; },
         [this](const QList<int> &src) {
             auto w = openFromSalesArea(src[0]);
             EXPECT_TRUE(find<QCheckBox>(w.get(), "chBill")->isChecked());
             EXPECT_FALSE(find<QCheckBox>(w.get(), "chBill")->isEnabled());
             EXPECT_EQ(lineCount(), 1);
             useG03(*w);
             press(*w, Qt::Key_F6);
             return w;
         },
         {0, 1, 0, 0, 0}, true},
        {"nota a crédito de Área de ventas facturada",
         [this] {
             const int doc = soldOnCredit();
             EXPECT_EQ(mainValue("select id_status from documents where id = ?", {doc}).toInt(), 0);
             EXPECT_EQ(mainValue("select id_pmtmtd from documents where id = ?", {doc}).toInt(), 6);
             return QList<int>{doc};
         },
         [this](const QList<int> &src) {
             auto w = openFromSalesArea(src[0]);
             EXPECT_TRUE(find<QCheckBox>(w.get(), "chBill")->isChecked());
             // A sale on credit is stamped as paid in instalments, its form "por definir".
             EXPECT_EQ(w->metodoPago(), 2);
             EXPECT_EQ(w->formaPago(), 6);
             useG03(*w);
             press(*w, Qt::Key_F6);
             EXPECT_EQ(lastCfdi("MetodoPago").toStdString(), "PPD");
             EXPECT_EQ(lastCfdi("FormaPago").toStdString(), "99");
             return w;
         },
         {0, 1, 0, 0, 0}, true},
        {"cotización de Área de ventas hecha nota",
         [this] { return QList<int>{sold(3)}; },
         [this](const QList<int> &src) {
             auto w = openFromSalesArea(src[0]);
             EXPECT_TRUE(find<QLineEdit>(w.get(), "edCodebar")->isVisible());
             EXPECT_EQ(lineCount(), 1);
             EXPECT_TRUE(find<QCheckBox>(w.get(), "chBill")->isChecked());
             // The quotation's form "por definir" is no form of a paid note.
             EXPECT_EQ(mainValue("select id_pmtmtd from documents where id = ?", {src[0]}).toInt(), 7);
             EXPECT_EQ(w->formaPago(), 0);
             useG03(*w);
             finishPaid(*w);
             return w;
         },
         {1, 1, 1, 2, 0}, false},
        {"venta con uso de factura",
         [] { return QList<int>{}; },
         [this](const QList<int> &) {
             auto w = open();
             auto *bill = find<QCheckBox>(w.get(), "chBill");
             QTest::mouseClick(bill, Qt::LeftButton, {}, QPoint(4, bill->height() / 2));
             EXPECT_TRUE(bill->isChecked());
             useG03(*w);
             scan(*w, "B10");
             scan(*w, "B10");
             finishPaid(*w);
             return w;
         },
         {1, 1, 1, 2, 0}, false},
        {"notas facturadas juntas",
         [this] { return QList<int>{sold(0), sold(0)}; },
         [this](const QList<int> &src) {
             auto w = open();
             auto *kinds = find<QComboBox>(w.get(), "lucbTipoDocs");
             kinds->setCurrentIndex(kinds->findData(4));
             QStringList folios;
             for (int id : src)
                 folios << mainValue("select doc_no from documents where id = ?", {id}).toString();
             pickNotes(folios);
             click(*w, "cmdLoad");
             EXPECT_GT(lineCount(), 0);
             useG03(*w);
             press(*w, Qt::Key_F6);
             return w;
         },
         {0, 1, 0, 0, 0}, true},
        {"cuenta en espera cobrada",
         [this] {
             // Parked with "Guardar" for the dining room.
             qv::salesSeams().askParkDetails = [](QWidget *, qv::ParkDetails &d) {
                 d.desc = QStringLiteral("MESA 3");
                 d.tipo = qv::parking::ParaComedor;
                 return true;
             };
             auto w = open();
             scan(*w, "B10");
             scan(*w, "B10");
             click(*w, "cmdSave");
             EXPECT_EQ(lineCount(), 0);
             return QList<int>{mainValue("select max(id) from tbl_espera").toInt()};
         },
         [this](const QList<int> &src) {
             auto w = open();
             find<QTabWidget>(w.get(), "pcOptions")->setCurrentWidget(find<QWidget>(w.get(), "tabEspera"));
             auto *list = find<QTableView>(w.get(), "tvTk");
             EXPECT_EQ(list->model()->rowCount(), 1);
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
             click(*w, "cmdProcesar");
             EXPECT_EQ(w->FIDEspera, src[0]);
             EXPECT_EQ(lineCount(), 1);
             finishPaid(*w);
             EXPECT_EQ(mainValue("select count(*) from tbl_espera where id = ?", {src[0]}).toInt(), 0);
             EXPECT_EQ(mainValue("select count(*) from tbl_espera_items where id_espera = ?", {src[0]}).toInt(), 0);
             return w;
         },
         {1, 0, 1, 2, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<int> sources = c.sources();
        const Books before = books();
        const int lastDoc = lastDocument();
        auto w = c.first(sources);
        const Books after = books();
        ASSERT_EQ(after.documents - before.documents, c.moved.documents) << qPrintable(messages->last());
        EXPECT_EQ(after.bills - before.bills, c.moved.bills);
        EXPECT_EQ(after.payments - before.payments, c.moved.payments);
        EXPECT_DOUBLE_EQ(before.hammers - after.hammers, c.moved.hammers);
        EXPECT_DOUBLE_EQ(before.nails - after.nails, c.moved.nails);
        const int bill = c.moved.bills > 0 ? lastBill() : 0;
        const int first = lastDocument();
        if (c.moved.bills > 0) {
            const QList<int> stamped = c.billOnSources ? sources : QList<int>{first};
            for (int doc : stamped) {
                EXPECT_EQ(mainValue("select b_timbrado from documents where id = ?", {doc}).toInt(), 1) << doc;
                EXPECT_EQ(mainValue("select id_bill from documents where id = ?", {doc}).toInt(), bill) << doc;
            }
        }
        if (c.billOnSources)
            EXPECT_EQ(first, lastDoc);

        // The editor is a new note again.
        EXPECT_EQ(lineCount(), 0);
        EXPECT_EQ(w->Tag, 0);
        EXPECT_EQ(w->kind(), 0);
        EXPECT_EQ(w->metodoPago(), 1);
        EXPECT_FALSE(w->FBOnlyElectronicbill);
        EXPECT_TRUE(w->FstrListnotas.isEmpty());
        EXPECT_FALSE(find<QCheckBox>(w.get(), "chBill")->isChecked());
        EXPECT_TRUE(find<QCheckBox>(w.get(), "chBill")->isEnabled());
        EXPECT_EQ(find<QLabel>(w.get(), "lbNameC")->text(), "NOTA DE VENTA");

        scan(*w, "B11");
        finishPaid(*w);
        const Books last = books();
        ASSERT_EQ(last.documents - after.documents, 1) << qPrintable(messages->last());
        EXPECT_EQ(last.bills, after.bills);
        EXPECT_EQ(last.payments - after.payments, 1);
        EXPECT_DOUBLE_EQ(last.hammers, after.hammers);
        EXPECT_DOUBLE_EQ(after.nails - last.nails, 1);
        const int second = lastDocument();
        EXPECT_EQ(mainValue("select id_class from documents where id = ?", {second}).toInt(), 0);
        EXPECT_EQ(mainValue("select id_status from documents where id = ?", {second}).toInt(), 1);
        EXPECT_EQ(mainValue("select coalesce(b_timbrado, 0) + coalesce(id_bill, 0) from documents where id = ?",
                            {second})
                      .toInt(),
                  0);
        EXPECT_EQ(mainValue("select count(*) from documents_parts where id_doc = ? and id_prod = 11 and qty = 1",
                            {second})
                      .toInt(),
                  1);
        EXPECT_EQ(mainValue("select count(*) from documents_parts where id_doc = ?", {second}).toInt(), 1);
        if (bill > 0)
            EXPECT_EQ(mainValue("select count(*) from documents where id_bill = ?", {bill}).toInt(),
                      c.billOnSources ? sources.size() : 1);
        w.reset();
    }
    expectValidCfdis();
}

} // namespace
