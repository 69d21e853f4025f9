/*
 * Writes the database rows that print tests work on and gives the tests ways to see what was
 * printed: the text of a preview window, the text of a PDF, or the bytes sent to a print queue.
 * The database helpers go through the global dmData, so the main connection must be open first.
 * PDF text and queue set-up rely on outside programs run as child processes with time limits. A
 * queue is used in order: construct it, check that it is ready, print to its name, then receive
 * the job.
 */
#include "test_print_fixture.h"

#include "report_preview.h"
#include "report_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <QUuid>

namespace printtest {

// The header amounts are fixed whatever the lines hold: 158.6207 + 25.3793 = 184.0000. A caller
// that needs lines and total to agree must pass lines that add up to 184.
int insertNote(int docNo, const std::vector<NoteLine> &lines)
{
    const int id = dmData
                       ->insertReturning(
                           "insert into DOCUMENTS (ID_COMPANY, ID_CLASS, ID_CLIENT, ID_STATUS, ID_USER, DOC_NO, DOC_DATE,"
                           " DOC_TIME, AMOUNT_SUB, AMOUNT_TAX, AMOUNT_TOTAL, AMOUNT_WORDS, NOTAS_)"
                           " values (1, 0, 1, 1, 1, ?, ?, ?, ?, ?, ?, ?, '')",
                           {docNo, QDate(2024, 5, 17), QTime(12, 30), "158.6207", "25.3793", "184.0000",
                            "CIENTO OCHENTA Y CUATRO PESOS 00/100 M.N."},
                           "ID")
                       .toInt();
    int seq = 1;
    for (const NoteLine &l : lines) {
        QSqlQuery q = dmData->mainQuery();
        q.prepare("insert into DOCUMENTS_PARTS (ID, ID_DOC, SEQ, CODE, QTY, DESC_SHORT, PRECIO_REAL, TOTAL, UNID)"
                  " values (gen_id(GEN_DOCUMENTS_PARTS_ID, 1), ?, ?, ?, ?, ?, ?, ?, 'PZA')");
        for (const QVariant &v : QVariantList{id, seq++, l.code, l.qty, l.desc, l.price, l.total})
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << qPrintable(q.lastError().text());
    }
    QSqlQuery p = dmData->mainQuery();
    p.prepare("insert into DOCUMENTS_CRED_PAYMENT (ID, ID_DOC, MONTO, FECHA, HORA, ID_FORMAPAGO, RECIBIDO, CAMBIO)"
              " values (gen_id(GEN_DOCUMENTS_CRED_PAYMENT_ID, 1), ?, '184.0000', ?, ?, 0, '200.0000', '16.0000')");
    p.addBindValue(id);
    p.addBindValue(QDate(2024, 5, 17));
    p.addBindValue(QTime(12, 30));
    EXPECT_TRUE(p.exec()) << qPrintable(p.lastError().text());
    return id;
}

void insertKitPart(int idDoc, int seq, double qty, const QString &name)
{
    QSqlQuery q = dmData->mainQuery();
    q.prepare("insert into DOCUMENTS_KIT (ID_DOC, ID_PRODUCTO, QTY, SEQ, DESC_) values (?, 0, ?, ?, ?)");
    for (const QVariant &v : QVariantList{idDoc, qty, seq, name})
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << qPrintable(q.lastError().text());
}

void setConfigInt(const QString &column, int value)
{
    // A column name cannot be bound as a value and goes into the SQL text, so it has to pass as an
    // identifier first.
    ASSERT_TRUE(qv::isSafeIdentifier(column));
    QSqlQuery q = dmData->mainQuery();
    q.prepare(QStringLiteral("update CONFIG set %1 = ? where ID = 1").arg(column));
    q.addBindValue(value);
    ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
}

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfBytesText(const QByteArray &pdf)
{
    QTemporaryFile f(QDir::tempPath() + QStringLiteral("/qv-job-XXXXXX.pdf"));
    if (!f.open())
        return {};
    f.write(pdf);
    // pdftotext opens the file by name from another process, so the bytes must have left this
    // buffer. The file is removed when f goes out of scope, after the text was read.
    f.flush();
    return pdfText(f.fileName());
}

PreviewCatcher::PreviewCatcher()
{
    m_timer = new QTimer;
    m_timer->setInterval(20);
    // The modal window runs its own event loop inside the print call, and this timer fires there.
    // One catcher serves one preview; other windows are passed over until it appears.
    QObject::connect(m_timer, &QTimer::timeout, [this] {
        auto *window = qobject_cast<QvReportUi::PreviewWindow *>(QApplication::activeModalWidget());
        if (!window || m_opened)
            return;
        m_opened = true;
        const QvReport::Document &doc = window->view()->document();
        for (int page = 0; page < doc.pageCount(); ++page)
            m_texts << doc.texts(page);
        // Ends the modal loop, so the print call can return to the test; the texts are gathered
        // before this.
        window->reject();
    });
    m_timer->start();
}

PreviewCatcher::~PreviewCatcher()
{
    // Deleting the timer also drops its connection, whose lambda holds this.
    delete m_timer;
}

bool cupsReachable(QString *why)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C")); // its answer is read in English
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("lpstat"), {QStringLiteral("-r")});
    if (!p.waitForFinished(10000)) {
        *why = QStringLiteral("lpstat did not answer");
        return false;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    if (p.exitCode() != 0 || !out.contains(QStringLiteral("scheduler is running"))) {
        *why = QStringLiteral("cupsd is not reachable (start it, as scripts/start-services.sh does): ") + out;
        return false;
    }
    return true;
}

RawQueue::RawQueue()
{
    if (!cupsReachable(&m_error))
        return;
    // Port 0 lets the system pick a free port. Listening comes first because the queue's address
    // below needs that port number.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        m_error = m_server.errorString();
        return;
    }
    m_name = QStringLiteral("qvtest_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QProcess p;
    p.start(QStringLiteral("lpadmin"),
            {QStringLiteral("-p"), m_name, QStringLiteral("-E"), QStringLiteral("-v"),
             QStringLiteral("socket://127.0.0.1:%1").arg(m_server.serverPort()), QStringLiteral("-m"),
             QStringLiteral("raw")});
    p.waitForFinished(30000);
    if (p.exitCode() != 0) {
        m_error = QStringLiteral("lpadmin failed: ") + QString::fromUtf8(p.readAllStandardError());
        return;
    }
    // Set last, so the destructor removes the queue just when lpadmin had created it.
    m_ready = true;
}

RawQueue::~RawQueue()
{
    if (!m_ready)
        return;
    QProcess p;
    p.start(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_name});
    p.waitForFinished(30000);
}

// One clock covers both the wait for a connection and the reading, so timeoutMs spans the two. A
// quiet 200 ms does not end the job while the sender is connected; its disconnecting does. At the
// time limit, what has arrived so far is returned.
QByteArray RawQueue::receiveJob(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_server.hasPendingConnections() && clock.elapsed() < timeoutMs)
        m_server.waitForNewConnection(100);
    QTcpSocket *socket = m_server.nextPendingConnection();
    if (!socket)
        return {};
    QByteArray data;
    while (clock.elapsed() < timeoutMs) {
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(200)) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        data += socket->readAll();
    }
    data += socket->readAll();
    delete socket;
    return data;
}

} // namespace printtest
