/*
 * Stands in for the remote ends of invoicing tests, so real client code runs over real sockets and
 * TLS. A LoopbackCertificate comes first, because both peers load its files when they are
 * constructed. HttpsPeer saves the client settings on construction, then takes its routes, for
 * instance from StampingService::serve(), and listens once start() is called, whereas SmtpPeer
 * listens from its constructor on. Each peer answers on threads of its own while the test thread
 * reads the results, so shared counters are atomic and the seal map and received messages sit
 * behind mutexes.
 */
#pragma once
// Peers on loopback for the invoicing services: an HTTPS server whose routes a test
// sets (the stamping, cancellation and status services stand behind it, speaking
// their wire formats), and a TLS SMTP server that keeps the messages it accepts.
// Both use a certificate made for 127.0.0.1 that the client trusts through its
// settings, so peer verification stays on.

#include "cfdi_fixture.h"
#include "mail/CorreoCfdi.h"
#include "stamping/Timbrado.h"

#include <QDomDocument>
#include <map>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <atomic>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace cfditest {

// The stamped document the stamping service returns: the sealed one with the stamp in its complement.
// A document the filling guide's arithmetic refuses fails the test, as a real service would refuse it.
inline std::string stampedDocument(const std::string &sealed, const std::string &uuid)
{
    // ADD_FAILURE marks the test failed but does not return, so a stamped document is still built
    // and the client gets its answer.
    const QString refused = ruleErrorsOf(QByteArray::fromStdString(sealed));
    if (!refused.isEmpty())
        ADD_FAILURE() << "the stamping service refuses the document:\n" << refused.toStdString();
    QDomDocument doc;
    // The true turns on namespace processing, without which the elementsByTagNameNS lookup below
    // would not find the complement by its namespace.
    doc.setContent(QString::fromStdString(sealed), true);
    QDomElement root = doc.documentElement();
    // The stamp joins a complement the document already has (a payment's Pagos).
    QDomElement comp = root.elementsByTagNameNS(QLatin1String(qv::cfdi::CfdiNamespace), QStringLiteral("Complemento"))
                           .at(0)
                           .toElement();
    if (comp.isNull())
        comp = doc.createElementNS(QLatin1String(qv::cfdi::CfdiNamespace), QStringLiteral("cfdi:Complemento"));
    QDomElement tfd = doc.createElementNS(QStringLiteral("http://www.sat.gob.mx/TimbreFiscalDigital"),
                                          QStringLiteral("tfd:TimbreFiscalDigital"));
    tfd.setAttribute(QStringLiteral("Version"), QStringLiteral("1.1"));
    tfd.setAttribute(QStringLiteral("UUID"), QString::fromStdString(uuid));
    tfd.setAttribute(QStringLiteral("FechaTimbrado"), QStringLiteral("2025-02-19T08:37:30"));
    tfd.setAttribute(QStringLiteral("RfcProvCertif"), QStringLiteral("CVD110412TF6"));
    // The stamp repeats the document's own seal, which ties it to the document that was sent.
    tfd.setAttribute(QStringLiteral("SelloCFD"), root.attribute(QStringLiteral("Sello")));
    tfd.setAttribute(QStringLiteral("NoCertificadoSAT"), QStringLiteral("30001000000500003456"));
    tfd.setAttribute(QStringLiteral("SelloSAT"), QStringLiteral("c2VsbG8gZGVsIFNBVA=="));
    comp.appendChild(tfd);
    // For a complement that was already a child of the root, appendChild moves it to the end
    // instead of adding a second one.
    root.appendChild(comp);
    return doc.toString(1).toStdString();
}

struct LoopbackCertificate {
    QString cert, key;
    explicit LoopbackCertificate(const QString &folder)
        : cert(folder + QStringLiteral("/peer.pem")), key(folder + QStringLiteral("/peer.key"))
    {
        runTool(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                                            "-days", "1", "-subj", "/CN=localhost", "-addext",
                                            "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    }
};

// An HTTPS server on 127.0.0.1 trusted by the stamping settings (and so by every
// invoicing call).
class HttpsPeer {
public:
    explicit HttpsPeer(const LoopbackCertificate &c)
        : server(c.cert.toLocal8Bit().constData(), c.key.toLocal8Bit().constData())
    {
        // Saved before any request is made, so that the client trusts this self-signed certificate
        // and gives up after 3 seconds instead of stalling the test.
        qv::cfdi::AjustesTimbrado a;
        a.caFile = c.cert;
        a.connectTimeoutMs = 3000;
        a.timeoutMs = 3000;
        a.save();
    }
    // Binds first, so port is known before the thread starts; listen_after_bind() blocks and
    // therefore runs on the listener thread. Waiting for is_running() matters for the destructor
    // too, as stop() has no effect on a server that is not running yet. Register routes before
    // this call, since the listener reads them without a lock.
    void start()
    {
        port = server.bind_to_any_port("127.0.0.1");
        listener = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~HttpsPeer()
    {
        server.stop();
        // The thread is not joinable when start() was never called.
        if (listener.joinable())
            listener.join();
    }
    // Valid only after start(), since port is 0 until then. The path must bring its own leading
    // slash.
    QString url(const char *path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path)); }
    httplib::SSLServer server;
    int port = 0;
    std::thread listener;
};

// The stamping service's "/timbrar": each sealed document is stamped with a UUID
// of its own; one sent again (the same seal) is answered with the stamp it got.
struct StampingService {
    std::atomic<int> stamps{0};       // documents stamped, one per seal
    // Milliseconds, read anew for each request, so a test can change it while the server runs.
    std::atomic<int> replyDelayMs{0}; // the answer comes after this
    std::mutex sealsMutex;
    std::map<QString, std::string> seals;
    void serve(httplib::SSLServer &server)
    {
        server.Post("/timbrar", [this](const httplib::Request &req, httplib::Response &res) {
            // With exceptions off, a malformed body gives a discarded value, which is not an
            // object, so xml stays empty.
            const nlohmann::json j = nlohmann::json::parse(req.body, nullptr, false);
            const std::string xml = j.is_object() ? j.value("xml", std::string()) : std::string();
            QDomDocument d;
            d.setContent(QString::fromStdString(xml));
            const QString seal = d.documentElement().attribute(QStringLiteral("Sello"));
            std::string uuid;
            {
                // Lookup, count and insert happen under one lock, so two simultaneous requests
                // with the same seal cannot both raise stamps. The lock ends before the delay,
                // leaving other requests free to proceed.
                std::lock_guard<std::mutex> lock(sealsMutex);
                auto it = seals.find(seal);
                if (it == seals.end()) {
                    char text[40];
                    // The count fills the last group, so the first seal gets
                    // 5F0C2A1B-7D3E-4C5A-9B8F-000000000001. That is 36 characters plus the
                    // terminator, within the 40 available.
                    std::snprintf(text, sizeof text, "5F0C2A1B-7D3E-4C5A-9B8F-%012d", ++stamps);
                    it = seals.emplace(seal, std::string(text)).first;
                }
                uuid = it->second;
            }
            // dump() supplies the quotes around the XML and escapes its contents, which is why the
            // literal has none after xml_stamped.
            const std::string body = R"({"data":{"uuid":")" + uuid + R"(","xml_stamped":)" +
                                     nlohmann::json(stampedDocument(xml, uuid)).dump() + R"(,"qr_string":"qr"}})";
            // The stamp is already recorded when the wait begins. With a delay of 4000 against the
            // client's 3000 ms timeout, the client sees a failure, yet sending the document again
            // returns the same UUID and stamps stays at 1.
            if (const int delay = replyDelayMs.load(); delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            res.set_content(body, "application/json");
        });
    }
};

// SMTP with STARTTLS: nothing but EHLO and STARTTLS before TLS is up; then any
// login is accepted and each message's envelope and data are kept.
class SmtpPeer {
public:
    struct Message {
        QString from;
        QStringList to;
        QByteArray data;
        // The decoded AUTH PLAIN credentials, empty when the client sent none; a login is not
        // required before MAIL FROM.
        QString auth;
        bool overTls = false;
    };
    explicit SmtpPeer(const LoopbackCertificate &c)
    {
        ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(ctx, c.cert.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(ctx, c.key.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
        fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        listen(fd, 4);
        socklen_t len = sizeof addr;
        // The port was left at 0 for the system to choose, so the real one is read back here. The
        // worker starts last because it uses both fd and ctx.
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
        worker = std::thread([this] { serve(); });
    }
    ~SmtpPeer()
    {
        stopping = true;
        // Wakes the worker if it is blocked in accept(), which then fails and ends serve(). A
        // session in progress finishes first, and join() must precede SSL_CTX_free because that
        // session may still use ctx.
        shutdown(fd, SHUT_RDWR);
        close(fd);
        worker.join();
        SSL_CTX_free(ctx);
    }
    // Returns a copy taken under the lock, so a test can inspect it while the worker goes on
    // receiving.
    std::vector<Message> messages()
    {
        std::lock_guard<std::mutex> lock(m);
        return received;
    }
    int port = 0;

private:
    // State of one client connection. While ssl is null, traffic is plain; once session() sets it,
    // say() and readLine() both go through TLS. serve() releases the socket and the SSL object.
    struct Conn {
        int fd = -1;
        SSL *ssl = nullptr;
        QByteArray buffer;
        void say(const char *line) const
        {
            if (ssl)
                SSL_write(ssl, line, int(strlen(line)));
            else
                ::send(fd, line, strlen(line), MSG_NOSIGNAL);
        }
        // Returns one line without its CRLF and keeps what follows for the next call: from "EHLO
        // a\r\nSTA" it returns "EHLO a" and leaves "STA". False means the connection closed,
        // failed or stayed silent past the receive timeout.
        bool readLine(QByteArray &line)
        {
            for (;;) {
                const int at = buffer.indexOf("\r\n");
                if (at >= 0) {
                    line = buffer.left(at);
                    buffer.remove(0, at + 2);
                    return true;
                }
                char chunk[4096];
                const int n = ssl ? SSL_read(ssl, chunk, sizeof chunk) : int(::recv(fd, chunk, sizeof chunk, 0));
                if (n <= 0)
                    return false;
                buffer.append(chunk, n);
            }
        }
    };
    void serve()
    {
        // Clients are served one at a time; others wait in the listen queue.
        while (!stopping) {
            const int c = accept(fd, nullptr, nullptr);
            if (c < 0)
                return;
            // Five seconds without data end a read, so a silent client cannot hold the worker, and
            // with it the destructor's join(), forever.
            timeval tv{5, 0};
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            Conn conn;
            conn.fd = c;
            session(conn);
            if (conn.ssl) {
                SSL_shutdown(conn.ssl);
                SSL_free(conn.ssl);
            }
            // SSL_set_fd does not hand over ownership of the socket, so SSL_free leaves it open
            // and it is closed here.
            close(c);
        }
    }
    void session(Conn &c)
    {
        c.say("220 localhost ESMTP\r\n");
        QByteArray line;
        Message msg;
        while (c.readLine(line)) {
            // Commands are matched in upper case, but arguments are taken from line, since base64
            // and addresses must keep their case.
            const QByteArray upper = line.toUpper();
            if (upper.startsWith("EHLO") || upper.startsWith("HELO")) {
                // AUTH is offered only under TLS and STARTTLS only before it, so the client has to
                // send EHLO again after the handshake.
                c.say(c.ssl ? "250-localhost\r\n250 AUTH PLAIN\r\n" : "250-localhost\r\n250 STARTTLS\r\n");
            } else if (upper == "STARTTLS" && !c.ssl) {
                c.say("220 Ready to start TLS\r\n");
                c.ssl = SSL_new(ctx);
                SSL_set_fd(c.ssl, c.fd);
                if (SSL_accept(c.ssl) != 1)
                    return;
                // Drops anything sent in plain text behind STARTTLS, so it cannot be read as a
                // command received over TLS.
                c.buffer.clear();
            } else if (!c.ssl && upper != "QUIT") {
                c.say("530 Must issue a STARTTLS command first\r\n");
            } else if (upper.startsWith("AUTH PLAIN")) {
                // Skips "AUTH PLAIN" and the space after it, 11 characters. With nothing left, the
                // client is using the two-step form: the 334 reply asks for the credentials, which
                // arrive as the next line.
                QByteArray credentials = line.mid(11).trimmed();
                if (credentials.isEmpty()) {
                    c.say("334 \r\n");
                    if (!c.readLine(credentials))
                        return;
                }
                msg.auth = QString::fromUtf8(QByteArray::fromBase64(credentials));
                c.say("235 2.7.0 Accepted\r\n");
            } else if (upper.startsWith("MAIL FROM:")) {
                // Everything after the colon is kept, including angle brackets and any parameters.
                msg.from = QString::fromUtf8(line.mid(10)).trimmed();
                c.say("250 OK\r\n");
            } else if (upper.startsWith("RCPT TO:")) {
                msg.to << QString::fromUtf8(line.mid(8)).trimmed();
                c.say("250 OK\r\n");
            } else if (upper == "DATA") {
                c.say("354 End data with <CR><LF>.<CR><LF>\r\n");
                QByteArray data;
                // A lone dot ends the message. The client doubles a dot that begins a line, so
                // "..fin" is stored as ".fin".
                while (c.readLine(line) && line != ".")
                    data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
                msg.data = data;
                msg.overTls = c.ssl != nullptr;
                {
                    // Stored before the 250 reply goes out, so a client that has seen its message
                    // accepted will find it in messages().
                    std::lock_guard<std::mutex> lock(m);
                    received.push_back(msg);
                }
                // Clears the envelope so recipients do not carry over to the next message. The
                // login goes too, so a second message on the same connection has an empty auth
                // unless the client logs in again.
                msg = Message{};
                c.say("250 OK queued\r\n");
            } else if (upper == "QUIT") {
                c.say("221 Bye\r\n");
                return;
            } else {
                c.say("250 OK\r\n");
            }
        }
    }
    SSL_CTX *ctx = nullptr;
    int fd = -1;
    std::atomic<bool> stopping{false};
    std::thread worker;
    std::mutex m;
    std::vector<Message> received;
};

} // namespace cfditest
