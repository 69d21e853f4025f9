// Notes invoiced the way a shop does it: three notes sold at the counter to a
// client with a tax id, the first stamped from "Área de ventas" with "Timbrar",
// the rest of the day's notes gathered into one invoice with "Notas", each
// through the stamping service (on loopback), its XML and PDF kept in the
// program's answers folder; every CFDI passes the SAT's schemas, the
// filling guide's arithmetic, the SAT's chain and the seal check.

#include "journey_helpers2.h"
#include "loopback_peers.h"

#include "accounts/notes/frm_Listanotas.h"
#include "core/secrets/SealedSecret.h"
#include "main/documents/frm_filter_docs.h"
#include "mail/CorreoCfdi.h"
#include "sales/editor/frm_document_editor.h"

#include <QAction>
#include <QComboBox>
#include <QDomDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

using namespace qvtest::shop;

namespace {

class InvoiceJourney : public ShopDay {
protected:
    void SetUp() override
    {
        ShopDay::SetUp();
        cert = std::make_unique<cfditest::LoopbackCertificate>(certs.path());
        peer = std::make_unique<cfditest::HttpsPeer>(*cert);
        peer->server.Post("/timbrar", [this](const httplib::Request &req, httplib::Response &res) {
            const nlohmann::json j = nlohmann::json::parse(req.body, nullptr, false);
            const std::string xml = j.is_object() ? j.value("xml", std::string()) : std::string();
            char uuid[40];
            std::snprintf(uuid, sizeof uuid, "7A1D3C5E-2B4F-4E6A-8C9D-%012d", ++stamps);
            res.set_content(R"({"data":{"uuid":")" + std::string(uuid) + R"(","xml_stamped":)" +
                                nlohmann::json(cfditest::stampedDocument(xml, uuid)).dump() + R"(,"qr_string":"qr"}})",
                            "application/json");
        });
        peer->start();
    }
    void TearDown() override
    {
        ShopDay::TearDown();
        peer.reset();
    }

    // The wizard's shop made a taxpayer: the SAT's test company with its certificate
    // and key, a client with a tax id at the counter, a product with its SAT key, the
    // sales area on and the stamping access in the program folder.
    void setUpTaxpayer()
    {
        ASSERT_TRUE(runFirstRunWizard());
        qvtest::createDataModules();
        ASSERT_TRUE(dmData->conectar_BD(1));
        auto db = dmData->dbQXV2();
        qvtest::exec(db, QStringLiteral("update cat_company set rfc = 'EKU9003173C9', nombre = 'ESCUELA KEMPER URGATE', "
                                        "cp = '42501', id_regimenfiscal = 1, clave_key = ?, serie_factura = 'A'"),
                     {QString::fromLatin1(cfditest::SatPassword)});
        qvtest::exec(db, QStringLiteral("update cat_clients set b_main = 0"));
        qvtest::exec(db, QStringLiteral("insert into cat_clients (id, name, rfc, codepost, id_regimenfiscal, b_main, "
                                        "id_retisr) values (50, 'CLIENTE DE PRUEBA', 'XIQB891116QE4', '86400', 3, 1, 0)"));
        qvtest::exec(db, QStringLiteral("insert into products (id, code, barcode, desc_short, id_unit, id_tax, b_activate, "
                                        "inv_qty, clv_productosat) values (800, 'MAR', '750800', 'MARTILLO', 1, 1, 1, "
                                        "10, '27111602')"));
        qvtest::exec(db, QStringLiteral("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor, tipo) values "
                                        "(1, 'IVA 16', '002', 16, '0.160000', 'Tasa', 0)"));
        qvtest::exec(db, QStringLiteral("insert into products_impuestos (id_producto, id_tax) values (800, 1)"));
        qvtest::exec(db, QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                                        "values (800, 1, 'Precio público', 116, 1)"));
        qvtest::exec(db, QStringLiteral("update cat_employees set b_factura = 1"));
        qvtest::exec(db, QStringLiteral("update config set b_showareaventas = 1"));
        answers = folder->path() + QStringLiteral("respuestas/");
        QDir().mkpath(answers);
        qvtest::exec(dmData->dbLocal(),
                     QStringLiteral("update config set ruta_cer = ?, ruta_key = ?, ruta_response = ?"),
                     {cfditest::satCer(), cfditest::satKey(), answers});
        db.commit();
        qvtest::deleteDataModules();
        ASSERT_TRUE(qv::writeBillAccessFile(folder->path() + QStringLiteral("configdatabill.bill"), "usuario@pac",
                                            "token-de-la-tienda", peer->url("/timbrar")));
        // The stamped PDF is "shown" by a viewer that does nothing.
        qv::cfdi::AjustesCorreo viewer;
        viewer.visorPdf = QStringLiteral("true");
        ASSERT_TRUE(viewer.save());
    }

    // A hammer sold at the counter in the sales document editor, paid in cash: its folio.
    QString sellAHammer()
    {
        bool charged = false;
        onModalOver(mainWindow.get(), [&](QWidget *editor) {
            QApplication::setActiveWindow(editor);
            typeText(QStringLiteral("750800"));
            pressKey(Qt::Key_Return);
            onModalOver(editor, [&](QWidget *pay) {
                QApplication::setActiveWindow(pay);
                typeText(QStringLiteral("200"));
                pressKey(Qt::Key_F7);
                charged = true;
            });
            clickOn(editor, "cmdFinalizar");
            static_cast<QDialog *>(editor)->reject();
        });
        mainWindow->action(QStringLiteral("cmdOperVentas"))->trigger();
        EXPECT_TRUE(charged) << qPrintable(said(*messages));
        return qvtest::mainValue("select doc_no from documents where id = (select max(id) from documents)").toString();
    }

    // The entry of `box` whose data is `value`, chosen by typing its caption into the box.
    static void typeChoice(QComboBox *box, int value)
    {
        ASSERT_TRUE(box && box->isEnabled());
        const QString caption = box->itemText(box->findData(value));
        ASSERT_FALSE(caption.isEmpty()) << value;
        box->setFocus();
        QTest::keyClicks(box, caption);
        ASSERT_EQ(box->currentData().toInt(), value) << qPrintable(box->currentText());
    }

    // Every stamped file passes the schemas and the filling guide, and its seal the SAT's chain.
    void expectValidCfdis() { cfditest::expectStampedCfdisValid(dmData->dbQXV2(), cfditest::satCer(), certs.path()); }

    QTemporaryDir certs;
    std::unique_ptr<cfditest::LoopbackCertificate> cert;
    std::unique_ptr<cfditest::HttpsPeer> peer;
    std::atomic<int> stamps{0};
    QString answers;
};

} // namespace

// Three hammers sold as notes; the first is stamped from "Área de ventas":
// "Timbrar" opens the editor with "Uso de factura" ticked, "Gastos en general"
// is typed into the CFDI use list and "Finalizar" stamps it. The note carries
// the bill, the bill its UUID, and the XML and PDF lie in the answers folder.
// The other two are then invoiced together in one bill of $232.
TEST_F(InvoiceJourney, ANoteStampedThenTheRestOfTheDayTogether)
{
    setUpTaxpayer();
    startProgram();
    ASSERT_TRUE(dmData->FBElectronicBills);
    PrintedTickets tickets(QStringLiteral("factura"));
    const QString first = sellAHammer();
    const QString second = sellAHammer();
    const QString third = sellAHammer();
    ASSERT_EQ(qvtest::mainValue("select count(*) from documents where id_class = 0").toInt(), 3)
        << qPrintable(said(*messages));
    const int note = qvtest::mainValue("select id from documents where doc_no = ?", {first}).toInt();

    clickTab(mainWindow->findChild<QTabWidget *>(QStringLiteral("dxRibbon")), "tabDocumentos");
    ASSERT_TRUE(filterToday(mainWindow.get()));
    clickRow(mainWindow->findChild<QTableView *>(QStringLiteral("tvDocs")), QStringLiteral("Folio"), first);
    bool stamped = false;
    whenOpen<TfrmDocEditor>([&](TfrmDocEditor *editor) {
        auto *bill = editor->findChild<QCheckBox *>(QStringLiteral("chBill"));
        EXPECT_TRUE(bill->isChecked());
        typeChoice(editor->findChild<QComboBox *>(QStringLiteral("lucbUsoCfdi")), 3);
        clickOn(editor, "cmdFinalizar");
        stamped = true;
        if (editor->isVisible())
            editor->reject();
    });
    mainWindow->action(QStringLiteral("cmdDocToBills"))->trigger();
    ASSERT_TRUE(stamped);
    ASSERT_EQ(stamps.load(), 1) << qPrintable(said(*messages));
    EXPECT_TRUE(messages->saw(QStringLiteral("¿Está seguro de la información que desea facturar?")));

    // The note is the invoice's source; no new document, one bill.
    EXPECT_EQ(qvtest::mainValue("select count(*) from documents").toInt(), 3);
    ASSERT_EQ(qvtest::mainValue("select count(*) from electronic_bill").toInt(), 1);
    const int bill = qvtest::mainValue("select id from electronic_bill").toInt();
    EXPECT_EQ(qvtest::mainValue("select b_timbrado from documents where id = ?", {note}).toInt(), 1);
    EXPECT_EQ(qvtest::mainValue("select id_bill from documents where id = ?", {note}).toInt(), bill);
    EXPECT_EQ(qvtest::mainValue("select coalesce(b_timbrado, 0) + coalesce(id_bill, 0) from documents where doc_no = ?",
                                {second})
                  .toInt(),
              0);
    const QString uuid = qvtest::mainValue("select uid from electronic_bill").toString().trimmed();
    EXPECT_EQ(uuid.toStdString(), "7A1D3C5E-2B4F-4E6A-8C9D-000000000001");
    const QString where = qvtest::mainValue("select str_ruta from electronic_bill").toString().trimmed();
    EXPECT_TRUE(QDir(where).canonicalPath().startsWith(QDir(answers).canonicalPath())) << qPrintable(where);
    EXPECT_TRUE(QFile::exists(where + QLatin1Char('/') + uuid + QStringLiteral(".xml")));
    EXPECT_TRUE(QFile::exists(where + QLatin1Char('/') + uuid + QStringLiteral(".pdf")))
        << qPrintable(QDir(where).entryList().join(' '));
    // The hammer's $116 with its tax, billed to the client's tax id.
    QFile xml(where + QLatin1Char('/') + uuid + QStringLiteral(".xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QDomDocument cfdi;
    ASSERT_TRUE(cfdi.setContent(&xml, true));
    EXPECT_EQ(cfdi.documentElement().attribute(QStringLiteral("Total")).toStdString(), "116.00");
    EXPECT_EQ(cfdi.documentElement().attribute(QStringLiteral("SubTotal")).toStdString(), "100.00");
    EXPECT_EQ(cfdi.documentElement()
                  .elementsByTagNameNS(QLatin1String(qv::cfdi::CfdiNamespace), QStringLiteral("Receptor"))
                  .at(0)
                  .toElement()
                  .attribute(QStringLiteral("Rfc"))
                  .toStdString(),
              "XIQB891116QE4");

    // The rest of the day's notes invoiced together: a new document of the kind
    // that gathers notes, "Notas", their folios filtered and all ticked, F6.
    bool gathered = false;
    onModalOver(mainWindow.get(), [&](QWidget *w) {
        auto *editor = qobject_cast<TfrmDocEditor *>(w);
        ASSERT_TRUE(editor);
        QApplication::setActiveWindow(editor);
        typeChoice(editor->findChild<QComboBox *>(QStringLiteral("lucbTipoDocs")), 4);
        whenOpen<TfrmListanotas>([&](TfrmListanotas *picker) {
            QTest::mouseClick(picker->edFolios, Qt::LeftButton);
            picker->edFolios->setFocus();
            typeText(second + QLatin1Char(',') + third, picker->edFolios);
            clickOn(picker, "cmdFiltro");
            clickOn(picker, "chSelect");
            clickOn(picker, "cmdOk");
            gathered = true;
        });
        clickOn(editor, "cmdLoad");
        EXPECT_GT(qvtest::localValue("select count(*) from parts").toInt(), 0);
        typeChoice(editor->findChild<QComboBox *>(QStringLiteral("lucbUsoCfdi")), 3);
        clickOn(editor, "cmdFinalizar");
        editor->reject();
    });
    mainWindow->action(QStringLiteral("cmdOperVentas"))->trigger();
    ASSERT_TRUE(gathered);
    ASSERT_EQ(stamps.load(), 2) << qPrintable(said(*messages));
    ASSERT_EQ(qvtest::mainValue("select count(*) from electronic_bill").toInt(), 2);
    const int together = qvtest::mainValue("select max(id) from electronic_bill").toInt();
    for (const QString &folio : {second, third}) {
        EXPECT_EQ(qvtest::mainValue("select b_timbrado from documents where doc_no = ?", {folio}).toInt(), 1) << qPrintable(folio);
        EXPECT_EQ(qvtest::mainValue("select id_bill from documents where doc_no = ?", {folio}).toInt(), together)
            << qPrintable(folio);
    }
    EXPECT_EQ(qvtest::mainValue("select id_bill from documents where id = ?", {note}).toInt(), bill);
    EXPECT_EQ(qvtest::mainValue("select count(*) from documents").toInt(), 3);
    const QString uuid2 = qvtest::mainValue("select uid from electronic_bill where id = ?", {together}).toString().trimmed();
    EXPECT_EQ(uuid2.toStdString(), "7A1D3C5E-2B4F-4E6A-8C9D-000000000002");
    const QString where2 = qvtest::mainValue("select str_ruta from electronic_bill where id = ?", {together}).toString().trimmed();
    EXPECT_TRUE(QFile::exists(where2 + QLatin1Char('/') + uuid2 + QStringLiteral(".pdf")));
    QFile xml2(where2 + QLatin1Char('/') + uuid2 + QStringLiteral(".xml"));
    ASSERT_TRUE(xml2.open(QIODevice::ReadOnly));
    QDomDocument cfdi2;
    ASSERT_TRUE(cfdi2.setContent(&xml2, true));
    EXPECT_EQ(cfdi2.documentElement().attribute(QStringLiteral("Total")).toStdString(), "232.00");
    expectValidCfdis();
}
