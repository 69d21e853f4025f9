// Invoices the way a shop makes them. The owner sets the shop up as a taxpayer
// through its windows (the company's billing data and seal in the wizard, or later
// in the settings; the client's tax data in the client editor; the product's SAT
// key in the product editor's picker). Notes sold at the counter are stamped from
// "Área de ventas" with "Timbrar", the rest of the day's notes gathered into one
// invoice with "Notas", an order and a note sold on credit converted in the sales
// editor, each through the stamping service (on loopback), its XML and PDF kept
// in the program's answers folder; every CFDI passes the SAT's schemas, the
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
#include <QFileDialog>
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

    // The answer to the file window `current` opens next: the path typed into the
    // box that has the focus, then Enter.
    static void answerFileWindow(QWidget *current, const QString &path)
    {
        onModalOver(current, [path](QWidget *dialog) {
            EXPECT_TRUE(qobject_cast<QFileDialog *>(dialog)) << dialog->metaObject()->className();
            QApplication::setActiveWindow(dialog);
            typeText(path);
            pressKey(Qt::Key_Return);
        });
    }

    // "Datos de facturación" of the wizard: the SAT's test company, a legal person,
    // its seal certificate and key picked in the file window, the key's password.
    void fillBillingPage(QWidget *wizard)
    {
        clickOn(wizard, "swBilling");
        clickOn(wizard, "rbMoral");
        typeInto(wizard, "edRFC", QStringLiteral("EKU9003173C9"));
        typeInto(wizard, "edRazonSocial", QStringLiteral("ESCUELA KEMPER URGATE"));
        typeInto(wizard, "edPwdCSD", QString::fromLatin1(cfditest::SatPassword));
        answerFileWindow(wizard, answers);
        clickOn(wizard, "btnBillsFolder");
        answerFileWindow(wizard, cfditest::satKey());
        clickOn(wizard, "btnKeyFile");
        answerFileWindow(wizard, cfditest::satCer());
        clickOn(wizard, "btnCerFile");
        chooseIn(wizard, "lucbRegimen", QStringLiteral("General de Ley Personas Morales"));
        typeInto(wizard, "edCodep", QStringLiteral("42501"));
    }

    // Before the program first starts: the company's billing data and its seal given
    // in the wizard, the hammer on the shelf, the stamping access beside the program.
    void setUpTaxpayer()
    {
        answers = folder->path() + QStringLiteral("respuestas/");
        QDir().mkpath(answers);
        ASSERT_TRUE(runFirstRunWizard([this](QWidget *wizard) { fillBillingPage(wizard); }))
            << qPrintable(wizardNotices.join('\n'));
        putTheHammerOnTheShelf();
        layTheStampingAccess();
    }

    // The hammer on the shelf, bought from its supplier, with its price and VAT; the
    // installation's SAT catalogue holds its key. The sales area is shown.
    void putTheHammerOnTheShelf()
    {
        qvtest::createDataModules();
        ASSERT_TRUE(dmData->conectar_BD(1));
        auto db = dmData->dbQXV2();
        qvtest::exec(db, QStringLiteral("insert into sat_cat_clvprod (id, desc_, str_clave, id_clase) values "
                                        "(2, 'Martillos', '27111602', 1)"));
        qvtest::exec(db, QStringLiteral("insert into cat_provs (id, rfc, name) values (70, 'FER010101AB1', "
                                        "'FERRETERA DEL NORTE')"));
        qvtest::exec(db, QStringLiteral("insert into products (id, code, barcode, code_ex, desc_short, id_unit, id_tax, "
                                        "id_prov, id_moneda, b_activate, inv_qty) values (800, 'MAR', '750800', "
                                        "'FN-MAR', 'MARTILLO', 1, 1, 70, 1, 1, 10)"));
        qvtest::exec(db, QStringLiteral("insert into cat_taxes (id, name, clave, perc, valor_tasa, factor, tipo) values "
                                        "(1, 'IVA 16', '002', 16, '0.160000', 'Tasa', 0)"));
        qvtest::exec(db, QStringLiteral("insert into products_impuestos (id_producto, id_tax) values (800, 1)"));
        qvtest::exec(db, QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                                        "values (800, 1, 'Precio público', 116, 1)"));
        qvtest::exec(db, QStringLiteral("update config set b_showareaventas = 1"));
        db.commit();
        qvtest::deleteDataModules();
    }

    // The stamping provider's access file copied beside the program; the stamped PDF
    // is "shown" by a viewer that does nothing.
    void layTheStampingAccess()
    {
        ASSERT_TRUE(qv::writeBillAccessFile(folder->path() + QStringLiteral("configdatabill.bill"), "usuario@pac",
                                            "token-de-la-tienda", peer->url("/timbrar")));
        qv::cfdi::AjustesCorreo viewer;
        viewer.visorPdf = QStringLiteral("true");
        ASSERT_TRUE(viewer.save());
    }

    // "Productos" > "Editar" on the hammer: "..." beside "Clave SAT" opens the
    // picker, "martillo" is searched and its key chosen.
    void pickTheHammersSatKey()
    {
        clickTab(mainWindow->findChild<QTabWidget *>(QStringLiteral("dxRibbon")), "tabProductos");
        clickRow(mainWindow->findChild<QTableView *>(QStringLiteral("tvProducts")), QStringLiteral("Código"),
                 QStringLiteral("MAR"));
        bool picked = false;
        inWindowOver(mainWindow.get(), [&](QWidget *editor) {
            clickTab(editor, QStringLiteral("Adicionales"));
            inWindowOver(editor, [&](QWidget *picker) {
                typeText(QStringLiteral("martillo")); // the search box has the focus
                pressKey(Qt::Key_Return);
                clickOn(picker, "cmdSeleccionar");
                picked = true;
            });
            clickOn(editor, "cmdClave");
            clickOn(editor, "cmdOk");
        });
        press("lblProdEdit");
        ASSERT_TRUE(picked);
        ASSERT_EQ(qvtest::mainValue("select trim(clv_productosat) from products where id = 800").toString(),
                  QStringLiteral("27111602"))
            << qPrintable(said(*messages));
    }

    // "Clientes" > "Nuevo": the client's tax id, name, regime and postal code, made
    // the client of the counter with "Cliente por default"; with a credit limit
    // when one is given.
    void addTheTaxClient(const QString &creditLimit)
    {
        clickTab(mainWindow->findChild<QTabWidget *>(QStringLiteral("dxRibbon")), "tabClientes");
        inWindowOver(mainWindow.get(), [creditLimit](QWidget *editor) {
            typeText(QStringLiteral("XIQB891116QE4")); // the tax id has the focus
            pressKey(Qt::Key_Tab);
            typeText(QStringLiteral("CLIENTE DE PRUEBA"));
            chooseIn(editor, "lucbRegimen", QStringLiteral("605 - Sueldos y Salarios e Ingresos Asimilados a Salarios"));
            clickTab(editor, QStringLiteral("Dirección"));
            typeOver(editor, "edCP", QStringLiteral("86400"));
            clickTab(editor, QStringLiteral("Crédito y comercial"));
            clickOn(editor, "chDefault");
            if (!creditLimit.isEmpty())
                typeOver(editor, "curLimite", creditLimit);
            clickOn(editor, "cmdOk");
        });
        press("lblClientAdd");
        ASSERT_EQ(qvtest::mainValue("select rfc || ' ' || trim(codepost) || ' ' || id_regimenfiscal from cat_clients "
                                    "where b_main = 1")
                      .toString(),
                  QStringLiteral("XIQB891116QE4 86400 3"))
            << qPrintable(said(*messages));
    }

    // The shop set up as a taxpayer by its owner: the wizard, then with the owner
    // logged in the hammer's SAT key and the client of the counter.
    void openTaxpayerShop(const QString &creditLimit = {})
    {
        setUpTaxpayer();
        if (HasFatalFailure())
            return;
        startProgram();
        ASSERT_TRUE(dmData->FBElectronicBills);
        prepareTheTaxSale(creditLimit);
    }

    // What an invoice of the hammer needs beside the company: its SAT key and the client.
    void prepareTheTaxSale(const QString &creditLimit = {})
    {
        pickTheHammersSatKey();
        if (HasFatalFailure())
            return;
        addTheTaxClient(creditLimit);
    }

    // The sale in `editor` invoiced: "Uso de factura" ticked, "Gastos en general"
    // typed into the CFDI use, "Finalizar", and $200 handed over in cash.
    void finishInvoicedInCash(QWidget *editor, bool &charged)
    {
        clickOn(editor, "chBill");
        typeChoice(editor->findChild<QComboBox *>(QStringLiteral("lucbUsoCfdi")), 3);
        payInCashWhenAsked(editor, charged);
        clickOn(editor, "cmdFinalizar");
    }

    // The charge window that opens over `editor` next: $200 handed over in cash, F7.
    static void payInCashWhenAsked(QWidget *editor, bool &charged)
    {
        onModalOver(editor, [&charged](QWidget *pay) {
            QApplication::setActiveWindow(pay);
            typeText(QStringLiteral("200"));
            pressKey(Qt::Key_F7);
            charged = true;
        });
    }

    // The voucher element of the stamped invoice `bill`, read from where its XML was stored.
    static QDomElement storedVoucher(int bill)
    {
        const QString where =
            qvtest::mainValue("select str_ruta from electronic_bill where id = ?", {bill}).toString().trimmed();
        const QString uuid = qvtest::mainValue("select uid from electronic_bill where id = ?", {bill}).toString().trimmed();
        QFile xml(where + QLatin1Char('/') + uuid + QStringLiteral(".xml"));
        QDomDocument cfdi;
        if (!xml.open(QIODevice::ReadOnly) || !cfdi.setContent(&xml, true))
            ADD_FAILURE() << "no stored XML at " << qPrintable(xml.fileName());
        return cfdi.documentElement();
    }

    // A hammer sold at the counter in the sales document editor, paid in cash: its folio.
    QString sellAHammer()
    {
        bool charged = false;
        onModalOver(mainWindow.get(), [&](QWidget *editor) {
            QApplication::setActiveWindow(editor);
            scanTheHammer();
            payInCashWhenAsked(editor, charged);
            clickOn(editor, "cmdFinalizar");
            static_cast<QDialog *>(editor)->reject();
        });
        mainWindow->action(QStringLiteral("cmdOperVentas"))->trigger();
        EXPECT_TRUE(charged) << qPrintable(said(*messages));
        return qvtest::mainValue("select doc_no from documents where id = (select max(id) from documents)").toString();
    }

    // The hammer's barcode scanned into the code box (F12 puts the focus there).
    static void scanTheHammer()
    {
        pressKey(Qt::Key_F12);
        typeText(QStringLiteral("750800"));
        pressKey(Qt::Key_Return);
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
    openTaxpayerShop();
    if (HasFatalFailure())
        return;
    // The seal the wizard stored: the key's password sealed, the files this terminal's.
    EXPECT_NE(qvtest::mainValue("select clave_key from cat_company where id = 1").toString(),
              QString::fromLatin1(cfditest::SatPassword));
    EXPECT_EQ(qvtest::localValue("select ruta_cer from config where id = 1").toString(), cfditest::satCer());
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
    const QDomElement voucher = storedVoucher(bill);
    EXPECT_EQ(voucher.attribute(QStringLiteral("Total")).toStdString(), "116.00");
    EXPECT_EQ(voucher.attribute(QStringLiteral("SubTotal")).toStdString(), "100.00");
    EXPECT_EQ(voucher.elementsByTagNameNS(QLatin1String(qv::cfdi::CfdiNamespace), QStringLiteral("Receptor"))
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
    EXPECT_EQ(storedVoucher(together).attribute(QStringLiteral("Total")).toStdString(), "232.00");
    expectValidCfdis();
}

// An order taken in the sales editor ("Pedido", its form "POR DEFINIR") and
// later made a note: "Opciones" > "Cargar de otro registro" loads the order's
// lines, "Uso de factura" is ticked, the note is charged in cash and stamped.
// The invoice is paid at once in cash (PUE, 01), never PUE with the order's 99.
TEST_F(InvoiceJourney, AnOrderMadeANoteIsStampedAsPaidInCash)
{
    openTaxpayerShop();
    if (HasFatalFailure())
        return;
    PrintedTickets tickets(QStringLiteral("pedido"));
    bool ordered = false;
    onModalOver(mainWindow.get(), [&](QWidget *editor) {
        QApplication::setActiveWindow(editor);
        typeChoice(editor->findChild<QComboBox *>(QStringLiteral("lucbTipoDocs")), 2);
        scanTheHammer();
        clickOn(editor, "cmdFinalizar");
        ordered = true;
        static_cast<QDialog *>(editor)->reject();
    });
    mainWindow->action(QStringLiteral("cmdOperVentas"))->trigger();
    ASSERT_TRUE(ordered);
    ASSERT_EQ(qvtest::mainValue("select count(*) from documents where id_class = 2").toInt(), 1)
        << qPrintable(said(*messages));
    const int order = qvtest::mainValue("select id from documents where id_class = 2").toInt();
    EXPECT_EQ(qvtest::mainValue("select id_pmtmtd from documents where id = ?", {order}).toInt(), 7);

    bool loaded = false, charged = false;
    onModalOver(mainWindow.get(), [&](QWidget *editor) {
        QApplication::setActiveWindow(editor);
        onModalOver(editor, [&](QWidget *menu) {
            QApplication::setActiveWindow(menu);
            onModalOver(menu, [&](QWidget *picker) {
                QApplication::setActiveWindow(picker);
                chooseIn(picker, "cbTipo", QStringLiteral("Pedidos"));
                clickOn(picker, "cxButton1");
                auto *grid = picker->findChild<QTableView *>(QStringLiteral("tvNotas"));
                ASSERT_TRUE(grid && grid->model()->rowCount() == 1) << qPrintable(said(*messages));
                const QRect row = grid->visualRect(grid->model()->index(0, 0));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row.center());
                clickOn(picker, "cmdOk");
                loaded = true;
            });
            clickOn(menu, "cmdLoadInfo");
        });
        clickOn(editor, "cmdOpciones");
        EXPECT_EQ(qvtest::localValue("select count(*) from parts").toInt(), 1);
        finishInvoicedInCash(editor, charged);
        static_cast<QDialog *>(editor)->reject();
    });
    mainWindow->action(QStringLiteral("cmdOperVentas"))->trigger();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(charged) << qPrintable(said(*messages));
    ASSERT_EQ(stamps.load(), 1) << qPrintable(said(*messages));
    const int note = qvtest::mainValue("select max(id) from documents where id_class = 0").toInt();
    EXPECT_EQ(qvtest::mainValue("select b_timbrado from documents where id = ?", {note}).toInt(), 1);
    const QDomElement voucher = storedVoucher(qvtest::mainValue("select id from electronic_bill").toInt());
    EXPECT_EQ(voucher.attribute(QStringLiteral("MetodoPago")).toStdString(), "PUE");
    EXPECT_EQ(voucher.attribute(QStringLiteral("FormaPago")).toStdString(), "01");
    EXPECT_EQ(voucher.attribute(QStringLiteral("Total")).toStdString(), "116.00");
    expectValidCfdis();
}

// A shop that starts invoicing after it opened: the wizard left billing off; the
// owner types the company's tax data, the key's password and the series in
// "Configuración general" > "Empresa" > "Editar", picks the seal's key and
// certificate in "Configuración terminal", and the next hammer sold with
// "Uso de factura" is stamped by that company.
TEST_F(InvoiceJourney, TheCompanyMadeATaxpayerLaterInTheSettings)
{
    answers = folder->path() + QStringLiteral("respuestas/");
    QDir().mkpath(answers);
    ASSERT_TRUE(runFirstRunWizard()) << qPrintable(wizardNotices.join('\n'));
    putTheHammerOnTheShelf();
    layTheStampingAccess();
    if (HasFatalFailure())
        return;
    startProgram();
    ASSERT_TRUE(dmData->FBElectronicBills);

    auto *ribbon = mainWindow->findChild<QTabWidget *>(QStringLiteral("dxRibbon"));
    clickTab(ribbon, "tabConfiguraciones");
    bool edited = false;
    inWindowOver(mainWindow.get(), [&](QWidget *settings) {
        clickTab(settings, QStringLiteral("Empresa"));
        clickRow(settings->findChild<QTableView *>(QStringLiteral("grdCompanies")), QStringLiteral("Nombre"), Company);
        inWindowOver(settings, [&](QWidget *company) {
            typeOver(company, "edNombre", QStringLiteral("ESCUELA KEMPER URGATE"));
            typeOver(company, "edRFC", QStringLiteral("EKU9003173C9"));
            typeOver(company, "edCP", QStringLiteral("42501"));
            clickTab(company, QStringLiteral("Facturación"));
            typeOver(company, "edClave", QString::fromLatin1(cfditest::SatPassword));
            clickOn(company, "rbMoral");
            chooseIn(company, "lucbRegimen", QStringLiteral("601 - General de Ley Personas Morales"));
            typeOver(company, "edSerie", QStringLiteral("A"));
            clickOn(company, "cmdAceptar");
            edited = true;
        });
        clickOn(settings, "cmdEditar");
        pressKey(Qt::Key_Escape);
    });
    press("cmdConfigG");
    ASSERT_TRUE(edited);
    EXPECT_EQ(qvtest::mainValue("select rfc || ' ' || nombre || ' ' || cp || ' ' || serie_factura || ' ' || "
                                "id_regimenfiscal from cat_company where id = 1")
                  .toString(),
              QStringLiteral("EKU9003173C9 ESCUELA KEMPER URGATE 42501 A 1"))
        << qPrintable(said(*messages));

    inWindowOver(mainWindow.get(), [&](QWidget *terminal) {
        clickTab(terminal, QStringLiteral("Rutas de trabajo"));
        answerFileWindow(terminal, cfditest::satKey());
        clickOn(terminal, "cmdBrowse_edKey");
        answerFileWindow(terminal, cfditest::satCer());
        clickOn(terminal, "cmdBrowse_edCer");
        typeOver(terminal, "edFact", answers);
        clickOn(terminal, "cmdOk");
    });
    press("cmdSetup");
    EXPECT_EQ(qvtest::localValue("select ruta_key || ' ' || ruta_cer from config where id = 1").toString(),
              cfditest::satKey() + QLatin1Char(' ') + cfditest::satCer())
        << qPrintable(said(*messages));

    prepareTheTaxSale();
    if (HasFatalFailure())
        return;
    PrintedTickets tickets(QStringLiteral("factura"));
    bool charged = false;
    onModalOver(mainWindow.get(), [&](QWidget *editor) {
        QApplication::setActiveWindow(editor);
        scanTheHammer();
        finishInvoicedInCash(editor, charged);
        static_cast<QDialog *>(editor)->reject();
    });
    mainWindow->action(QStringLiteral("cmdOperVentas"))->trigger();
    EXPECT_TRUE(charged) << qPrintable(said(*messages));
    ASSERT_EQ(stamps.load(), 1) << qPrintable(said(*messages));
    const QDomElement voucher = storedVoucher(qvtest::mainValue("select id from electronic_bill").toInt());
    EXPECT_EQ(voucher.attribute(QStringLiteral("Serie")).toStdString(), "A");
    EXPECT_EQ(voucher.attribute(QStringLiteral("LugarExpedicion")).toStdString(), "42501");
    const QDomElement issuer =
        voucher.elementsByTagNameNS(QLatin1String(qv::cfdi::CfdiNamespace), QStringLiteral("Emisor")).at(0).toElement();
    EXPECT_EQ(issuer.attribute(QStringLiteral("Rfc")).toStdString(), "EKU9003173C9");
    EXPECT_EQ(issuer.attribute(QStringLiteral("Nombre")).toStdString(), "ESCUELA KEMPER URGATE");
    EXPECT_EQ(issuer.attribute(QStringLiteral("RegimenFiscal")).toStdString(), "601");
    expectValidCfdis();
}

// A note sold on credit ("DIFERIDO", form "CRÉDITO") invoiced later from the sales
// editor with "Opciones" > "Convertir a factura": the invoice says what the sale
// is, to be paid later (PPD with form 99), not paid at once in cash. The client's
// limit of $150 took the $116 note; invoicing it lends nothing more.
TEST_F(InvoiceJourney, ANoteOnCreditConvertedToAnInvoiceStaysDeferred)
{
    openTaxpayerShop(QStringLiteral("150"));
    if (HasFatalFailure())
        return;
    PrintedTickets tickets(QStringLiteral("credito"));
    bool sold = false, converted = false;
    onModalOver(mainWindow.get(), [&](QWidget *editor) {
        QApplication::setActiveWindow(editor);
        typeChoice(editor->findChild<QComboBox *>(QStringLiteral("lucbMetodopago")), 2);
        scanTheHammer();
        clickOn(editor, "cmdFinalizar");
        sold = qvtest::mainValue("select count(*) from documents where id_class = 0").toInt() == 1;
        ASSERT_TRUE(sold) << qPrintable(said(*messages));
        const QString folio = qvtest::mainValue("select doc_no from documents where id_class = 0").toString();
        EXPECT_EQ(qvtest::mainValue("select id_pmtmtd || ' ' || id_status from documents where doc_no = ?", {folio})
                      .toString(),
                  QStringLiteral("6 0"));

        onModalOver(editor, [&](QWidget *menu) {
            QApplication::setActiveWindow(menu);
            onModalOver(menu, [&](QWidget *list) {
                QApplication::setActiveWindow(list);
                clickRow(list->findChild<QTableView *>(QStringLiteral("tvDocsConvert")), QStringLiteral("Folio"), folio);
                clickOn(list, "cmdSelect");
                converted = true;
            });
            clickOn(menu, "SpeedButton7");
        });
        clickOn(editor, "cmdOpciones");
        typeChoice(editor->findChild<QComboBox *>(QStringLiteral("lucbUsoCfdi")), 3);
        clickOn(editor, "cmdFinalizar");
        static_cast<QDialog *>(editor)->reject();
    });
    mainWindow->action(QStringLiteral("cmdOperVentas"))->trigger();
    ASSERT_TRUE(sold);
    ASSERT_TRUE(converted);
    ASSERT_EQ(stamps.load(), 1) << qPrintable(said(*messages));
    EXPECT_EQ(qvtest::mainValue("select count(*) from documents").toInt(), 1);
    const QDomElement voucher = storedVoucher(qvtest::mainValue("select id from electronic_bill").toInt());
    EXPECT_EQ(voucher.attribute(QStringLiteral("MetodoPago")).toStdString(), "PPD");
    EXPECT_EQ(voucher.attribute(QStringLiteral("FormaPago")).toStdString(), "99");
    expectValidCfdis();
}
