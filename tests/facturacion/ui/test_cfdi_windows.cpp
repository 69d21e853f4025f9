// The invoicing windows offscreen: the stamped-document picker, the cancellation
// reason, the file tool and the cancellation requests.
#include "cfdi_fixture.h"
#include "loopback_peers.h"
#include "sale_dialog_helpers.h"

#include "core/db/Query.h"
#include "core/seams/UiPort.h"
#include "dialogs/frm_lista_bills.h"
#include "tools/frm_archivos_cfdi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <mutex>

using namespace cfditest;

namespace {

// Exercises the invoicing dialogs against the fixture's database, temporary XML files and a local
// HTTPS server. Bills are inserted directly and substitute documents are written to disk, then the
// dialogs are driven through their widgets or public methods and their result fields are read.
// Questions to the user go through the message log or the UI port, so nothing waits for a person.
// The last test also covers the network path: list the requests, pick one, send the answer, and
// compare what the server received.
class CfdiWindows : public InvoiceFixture {
protected:
    // Inserts an invoice with a fixed client, amount and folio; the tests vary its UUID, status
    // and date. The path is a Windows folder ending in the UUID, without a file name.
    void addBill(const QString &uid, int status, const QDate &date = QDate::currentDate())
    {
        main(QStringLiteral("insert into electronic_bill (uid, id_tipocomprobante, status_factura, str_ruta, date_, "
                            "id_cliente, amount_total, no_folio) values (?, 1, ?, ?, ?, 50, 10, 1)"),
             {uid, status, QStringLiteral("C:\\QV\\") + uid, date});
    }
    // Writes the least a loader needs to tell documents apart: the document type and the UUID in
    // the stamp. Truncating lets a test reuse one path, and the file is closed on return, before
    // anything reads it.
    void writeXml(const QString &path, const char *kind, const QString &uuid)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("<?xml version=\"1.0\"?><cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
                               "xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" TipoDeComprobante=\"%1\">"
                               "<cfdi:Complemento><tfd:TimbreFiscalDigital UUID=\"%2\"/></cfdi:Complemento>"
                               "</cfdi:Comprobante>")
                    .arg(QLatin1String(kind), uuid)
                    .toUtf8());
    }
};

// The picker opens on today's invoices, offers two states for complements, and OK
// hands back the row; every window fits the smallest screen.
TEST_F(CfdiWindows, PickerShowsTodaysInvoicesAndHandsBackTheChoice)
{
    addBill(QStringLiteral("HOY-1"), 1);
    addBill(QStringLiteral("AYER-1"), 1, QDate::currentDate().addDays(-1));
    TfrmListaBills w;
    qvtest::showActive(&w);
    EXPECT_LE(w.width(), 1024);
    EXPECT_LE(w.height(), 768);
    // Yesterday's bill has the same status, so the date alone keeps it out of the list.
    ASSERT_EQ(w.tvBilluuid->model()->rowCount(), 1);
    EXPECT_EQ(w.cbEstatus->count(), 3);
    w.rbComplementos->setChecked(true);
    EXPECT_EQ(w.cbEstatus->count(), 2);
    EXPECT_EQ(w.cbEstatus->currentText(), QStringLiteral("Todos"));
    w.rbFacturas->setChecked(true);
    // Going back to invoices changes the filter choices, so the list is loaded again before OK
    // takes a row from it.
    w.cmdFilterClick();
    w.cmdOk->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.FstrUuid, QStringLiteral("HOY-1"));
    EXPECT_GT(w.FIDBill, 0);
    // The stored C:\QV\HOY-1 comes back with forward slashes and with the XML file name, built
    // from the UUID, added to the folder.
    EXPECT_EQ(w.FRuta, QStringLiteral("C:/QV/HOY-1/HOY-1.xml"));

    // These three are measured without being shown: adjustSize applies the size their layouts ask
    // for. They have no parent, so the loop deletes them itself.
    for (QDialog *d : std::initializer_list<QDialog *>{new TfrmmotivoCancelbill, new TfrmMoveFiles,
                                                      new Tfrmconsultasolicitudes}) {
        d->adjustSize();
        EXPECT_LE(d->width(), 1024) << d->objectName().toStdString();
        EXPECT_LE(d->height(), 768) << d->objectName().toStdString();
        delete d;
    }
}

// Only "01" takes a substitute; a reason change clears a typed UUID; the file
// loader takes invoices and complements and reports a cancelled one.
TEST_F(CfdiWindows, ReasonAndSubstitute)
{
    TfrmmotivoCancelbill w;
    qvtest::showActive(&w);
    EXPECT_EQ(w.claveActual(), QStringLiteral("01"));
    EXPECT_TRUE(w.gbUUID->isEnabled());
    // Reason 01 with no substitute is turned down with a message, and the same window goes on
    // being used below.
    w.cmdOk->click();
    EXPECT_TRUE(messages->last().startsWith(QStringLiteral("No se capturó un folio de factura que sustituye")));
    // Typing by hand and loading from XML exclude each other: ticking the box opens the text field
    // and disables the file button.
    w.chManual->setChecked(true);
    EXPECT_FALSE(w.edUuid->isReadOnly());
    EXPECT_FALSE(w.cmdXml->isEnabled());
    w.edUuid->setText(QStringLiteral("TECLEADO"));
    // Row 1 is reason 02, which takes no substitute. The typed text has to go, or it would be
    // handed back with a reason that does not accept it.
    w.lucbClave->selectRow(1);
    EXPECT_FALSE(w.gbUUID->isEnabled());
    EXPECT_TRUE(w.edUuid->text().isEmpty());
    w.cmdOk->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.FClave, QStringLiteral("02"));
    EXPECT_TRUE(w.FUUID.isEmpty());

    // A second window starts again at the first reason, where a substitute is accepted.
    TfrmmotivoCancelbill f;
    const QString path = work + QStringLiteral("sustituto.xml");
    writeXml(path, "T", QStringLiteral("TRASLADO-1"));
    f.cargarXml(path);
    EXPECT_TRUE(f.edUuid->text().isEmpty()) << "a transfer document is not a substitute";
    // Status 2 is what makes the loader report this bill as cancelled. The same file is then
    // rewritten as an invoice with that UUID.
    addBill(QStringLiteral("CANCELADA-1"), 2);
    writeXml(path, "I", QStringLiteral("CANCELADA-1"));
    f.cargarXml(path);
    EXPECT_EQ(f.edUuid->text(), QStringLiteral("CANCELADA-1"));
    // A cancelled bill gives no bill id, yet its UUID stays in the field and OK still hands it
    // back: the message warns but does not block.
    EXPECT_EQ(f.FIDBILL, -1);
    EXPECT_EQ(messages->last(), QStringLiteral("El documento esta cancelado."));
    f.cmdOk->click();
    EXPECT_EQ(f.FUUID, QStringLiteral("CANCELADA-1"));
}

// An empty range leaves both pages empty; OK asks for the folder and finishes.
TEST_F(CfdiWindows, MoveFilesWithNothingToMove)
{
    QStringList asked;
    auto previous = qv::uiPort().fileName;
    // Records the title of each file request and answers with an empty path, as if the user had
    // closed the picker. The lambda refers to the local list, so the previous function must be put
    // back before the test ends.
    qv::uiPort().fileName = [&](const qv::FileRequest &r) {
        asked << r.title;
        return QString();
    };
    TfrmMoveFiles w;
    // A range in 2001 holds no bills, so both lists stay empty after the filter runs.
    w.date1->setDate(QDate(2001, 1, 1));
    w.date2->setDate(QDate(2001, 1, 2));
    w.cmdFiltrarClick();
    EXPECT_EQ(w.memElec->rowCount(), 0);
    EXPECT_EQ(w.memComple->rowCount(), 0);
    w.cmdOk->click();
    qv::uiPort().fileName = previous;
    EXPECT_EQ(asked, QStringList{QStringLiteral("Selecciona directorio:")});
    EXPECT_EQ(messages->last(), QStringLiteral("Operación finalizada."));
}

// The access values and PEM texts are ready when the window shows; "Aplicar" with
// an empty list calls nothing.
TEST_F(CfdiWindows, RequestsWindowPreparesItsAccess)
{
    // The blanks around the address are deliberate input: prepare must trim them. Nothing needs to
    // listen at this address, because the test makes no request that has to succeed.
    dmData->FBillUrl = QStringLiteral(" https://127.0.0.1:1/soap ");
    Tfrmconsultasolicitudes w;
    w.prepare();
    EXPECT_EQ(w.FreceptorRFC, QStringLiteral("EKU9003173C9"));
    EXPECT_EQ(w.FurlCancelado, QStringLiteral("https://127.0.0.1:1/soap"));
    EXPECT_FALSE(w.FkeyPem.isEmpty());
    EXPECT_TRUE(w.FcerPem.startsWith(QStringLiteral("-----BEGIN PUBLIC KEY-----")));
    EXPECT_EQ(w.lcRespuesta->currentText(), QStringLiteral("Aceptacion"));
    // Counting the questions before and after the click shows that an empty list does not even ask
    // for confirmation.
    const size_t before = messages->asked.size();
    w.cmdResponse->click();
    EXPECT_EQ(messages->asked.size(), before);
}

// The requests addressed to the company, and the receiver's answer: a refusal
// chosen in the box reaches the service for the request picked in the list.
TEST_F(CfdiWindows, RequestsWindowSendsTheReceiversRefusal)
{
    QTemporaryDir certs;
    LoopbackCertificate c(certs.path());
    HttpsPeer peer(c);
    // The server runs its handlers on its own threads, so the list of answers is guarded both
    // where it is written and where the test reads it.
    std::mutex m;
    QStringList answers;
    peer.server.Post("/soap", [&](const httplib::Request &req, httplib::Response &res) {
        QDomDocument d;
        d.setContent(QByteArray::fromStdString(req.body));
        // One address serves both operations. A body without a respuesta element is taken as the
        // listing and gets two UUIDs; one with it is an answer, and its UUID and text are echoed
        // back.
        const QString reply = d.elementsByTagName(QStringLiteral("respuesta")).isEmpty()
                                  ? QStringLiteral("<r><CodEstatus>1100</CodEstatus><Number>2</Number><E1>UNO</E1>"
                                                   "<E2>DOS</E2></r>")
                                  : QStringLiteral("<r><CodEstatus>1000</CodEstatus><UUID>%1</UUID><Respuesta>%2</Respuesta></r>")
                                        .arg(d.elementsByTagName(QStringLiteral("UUID")).at(0).toElement().text(),
                                             d.elementsByTagName(QStringLiteral("respuesta")).at(0).toElement().text());
        {
            std::lock_guard<std::mutex> lock(m);
            if (!d.elementsByTagName(QStringLiteral("respuesta")).isEmpty())
                answers << d.elementsByTagName(QStringLiteral("UUID")).at(0).toElement().text() + QLatin1Char('/') +
                               d.elementsByTagName(QStringLiteral("respuesta")).at(0).toElement().text();
        }
        res.set_content(("<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/"
                         "envelope/\"><SOAP-ENV:Body>" + reply + "</SOAP-ENV:Body></SOAP-ENV:Envelope>")
                            .toStdString(),
                        "text/xml");
    });
    // The handler is registered before the server starts, and the service address is set before
    // the window is created.
    peer.start();
    dmData->FBillUrl = peer.url("/soap");
    Tfrmconsultasolicitudes w;
    qvtest::showActive(&w);
    QTest::mouseClick(w.cmdConsultar, Qt::LeftButton);
    ASSERT_EQ(w.memUIDS->rowCount(), 2);
    EXPECT_EQ(w.lbCount->text(), QStringLiteral("2"));
    // Clicks the centre of a cell in the second row through the viewport, as a user would. The
    // check at the end expects UNO, the first UUID in the reply, so grid order must not be read as
    // reply order.
    QTest::mouseClick(w.tvUUIDS->viewport(), Qt::LeftButton, {},
                      w.tvUUIDS->visualRect(w.tvUUIDS->model()->index(1, 1)).center());
    ASSERT_TRUE(w.lcRespuesta->isEnabled());
    // One step down moves from Aceptacion to Rechazo, so the default answer cannot pass this test
    // by accident.
    QTest::keyClick(w.lcRespuesta, Qt::Key_Down);
    EXPECT_EQ(w.lcRespuesta->currentText(), QStringLiteral("Rechazo"));
    QTest::mouseClick(w.cmdResponse, Qt::LeftButton);
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(answers, QStringList{QStringLiteral("UNO/Rechazo")});
}

} // namespace
