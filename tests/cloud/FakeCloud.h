/*
 * Runs an httplib server on a thread of its own, so that a test can script replies and then read
 * back what the client sent. A post to /name is read part by part into a Request, its digest is
 * worked out again with the client's own encryptMD5, and the result is stored before the handler
 * of that path picks the Reply. Handlers and stored requests are shared between the server's
 * threads and the test's thread under one mutex. A reply must be set before the client posts to
 * its path, or the default goes out.
 */
#pragma once
// A fake of the branch's cloud service on loopback. It speaks the service's wire
// format: multipart form posts whose first fields are dataCadena, datatm and
// clave, with the digest checked against the shared text it was given. Every
// request is recorded with its fields in arrival order; replies come from a
// handler per path (default "SAVE").

#include "cloud/CloudRequest.h"

#include <QProcess>
#include <QTemporaryDir>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cloudtest {

// One received post. A part name that comes twice appears twice in order, while its contents are
// joined under one key in fields.
struct Request {
    std::string path;
    std::vector<std::string> order;
    std::map<std::string, std::string> fields;
    std::map<std::string, std::string> fileNames;
    std::map<std::string, std::string> contentTypes;
    std::string userAgent, accept, cookie;
    bool digestOk = false;
    // Returns an empty string for a field that did not come, without adding it to the map, so an
    // absent field and an empty one look the same here; order tells them apart.
    std::string operator[](const std::string &name) const
    {
        const auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second;
    }
};

// Tests fill this by position, as in Reply{200, "SAVE", "", 1500} for a reply held back 1.5 s, so
// the order of the members must stay.
struct Reply {
    int status = 200;
    std::string body = "SAVE";
    std::string setCookie;
    int delayMs = 0;
};

// A self-signed certificate for 127.0.0.1 / localhost made by the openssl command.
struct TestCertificate {
    // The files go away with this object, so it has to outlive whoever still reads them by path.
    QTemporaryDir dir;
    QString cert() const { return dir.path() + QStringLiteral("/cert.pem"); }
    QString key() const { return dir.path() + QStringLiteral("/key.pem"); }
    // Must succeed before cert() and key() name real files. It gives false when openssl cannot be
    // started, fails or takes over a minute.
    bool make()
    {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key(), "-out", cert(), "-days", "1",
                       "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit
            && openssl.exitCode() == 0;
    }
};

class FakeCloud {
public:
    using Handler = std::function<Reply(const Request &)>;

    explicit FakeCloud(std::string sharedText, const TestCertificate *tls = nullptr)
        : m_shared(std::move(sharedText)), m_tls(tls != nullptr)
    {
        if (tls)
            m_server = std::make_unique<httplib::SSLServer>(tls->cert().toLocal8Bit().constData(),
                                                            tls->key().toLocal8Bit().constData());
        else
            m_server = std::make_unique<httplib::Server>();
        // The overload with a content reader hands over the parts as they arrive, which is what
        // lets serve() record their order. The group in the pattern gives the path without its
        // slash.
        m_server->Post(R"(/(\w+))", [this](const httplib::Request &req, httplib::Response &res,
                                          const httplib::ContentReader &reader) { serve(req, res, reader); });
        // The system picks a free port. Binding comes before the thread starts, so m_port is final
        // by the time url() can be called.
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // Once the constructor returns, a test can post at once and the destructor's stop() finds
        // a running server.
        while (!m_server->is_running())
            std::this_thread::yield();
    }
    ~FakeCloud()
    {
        m_server->stop();
        m_thread.join();
    }

    QString url(const char *path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/%3").arg(m_tls ? "https" : "http").arg(m_port).arg(path);
    }
    int port() const { return m_port; }
    // Replaces the path's earlier handler. It will run on a server thread, so what it captures by
    // reference must outlive the requests.
    void on(const std::string &path, Handler handler)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_handlers[path] = std::move(handler);
    }
    void reply(const std::string &path, const std::string &body)
    {
        on(path, [body](const Request &) { return Reply{200, body}; });
    }
    std::vector<Request> requests()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_requests;
    }
    // Takes no lock itself: requests() does, and locking a std::mutex twice on one thread is not
    // allowed.
    std::vector<Request> requests(const std::string &path)
    {
        std::vector<Request> out;
        for (const Request &r : requests())
            if (r.path == path)
                out.push_back(r);
        return out;
    }
    // Forgets the requests but keeps the handlers, so a second run meets the same replies.
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_requests.clear();
    }

private:
    void serve(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader)
    {
        Request r;
        r.path = req.matches[1];
        r.userAgent = req.get_header_value("User-Agent");
        r.accept = req.get_header_value("Accept");
        r.cookie = req.get_header_value("Cookie");
        std::string current;
        reader(
            [&](const httplib::MultipartFormData &field) {
                current = field.name;
                r.order.push_back(current);
                // Creates the entry even if no content follows, so an empty field still counts as
                // received.
                r.fields[current];
                if (!field.filename.empty())
                    r.fileNames[current] = field.filename;
                r.contentTypes[current] = field.content_type;
                return true;
            },
            [&](const char *data, std::size_t length) {
                r.fields[current].append(data, length);
                return true;
            });
        // For clave "K" at 07:05:09 the digest is taken over "K", the shared text and "07:05:09"
        // joined in that order.
        const QString expected = qv::cloud::encryptMD5(QString::fromStdString(r["clave"] + m_shared + r["datatm"]));
        r.digestOk = r.order.size() >= 3 && r.order[0] == "dataCadena" && r.order[1] == "datatm"
            && (r.order[2] == "clave" || r.order[2] == "clave32") && expected.toStdString() == r["dataCadena"];
        // Here the key travels as clave32, so the digest above was taken over an empty clave and
        // is replaced by one over the right field.
        if (r.order.size() >= 3 && r.order[2] == "clave32")
            r.digestOk = qv::cloud::encryptMD5(QString::fromStdString(r["clave32"] + m_shared + r["datatm"]))
                             .toStdString()
                == r["dataCadena"];
        // The handler is copied under the lock and called outside it, so it may call on() or
        // requests() itself, and a slow one does not hold up the test thread. The request is
        // stored first, so it is on record even if the client gives up waiting.
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_requests.push_back(r);
            const auto it = m_handlers.find(r.path);
            if (it != m_handlers.end())
                handler = it->second;
        }
        const Reply out = handler ? handler(r) : Reply{};
        if (out.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(out.delayMs));
        res.status = out.status;
        if (!out.setCookie.empty())
            res.set_header("Set-Cookie", out.setCookie);
        res.set_content(out.body, "text/html; charset=utf-8");
    }

    std::string m_shared;
    bool m_tls = false;
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::map<std::string, Handler> m_handlers;
    std::vector<Request> m_requests;
};

} // namespace cloudtest
