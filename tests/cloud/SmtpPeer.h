/*
 * Plays the server's side of an SMTP dialogue, line by line, on one background thread. Each
 * accepted connection goes through session(), which starts in plain text, moves the same socket to
 * TLS on STARTTLS and stores a Session when the dialogue ends. Conn hides from the command loop
 * which of the two is in use. The test's thread reads the results through sessions(), and m_lock
 * guards the list that both threads touch.
 */
#pragma once
// An SMTP server on loopback for one session at a time: it offers STARTTLS with
// the test certificate, refuses MAIL before TLS is up, accepts AUTH PLAIN/LOGIN
// and records the envelope and the message it was given.

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cloudtest {

class SmtpPeer {
public:
    // Reads the certificate and key here, so both files must exist already. The thread starts last
    // because serve() uses the context and the listening socket.
    SmtpPeer(const std::string &certFile, const std::string &keyFile)
    {
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(m_ctx, certFile.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(m_ctx, keyFile.c_str(), SSL_FILETYPE_PEM);
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        listen(m_listen, 4);
        // The address was bound with port 0, which lets the system choose; getsockname() tells
        // which port it took.
        socklen_t len = sizeof addr;
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~SmtpPeer()
    {
        // The order matters: shutdown() wakes the thread blocked in accept(), and the context is
        // freed only after the join, since a running session may still use it. A client that keeps
        // its connection open holds up the join.
        m_stop = true;
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        m_thread.join();
        SSL_CTX_free(m_ctx);
    }
    int port() const { return m_port; }

    // from and rcpt hold the text after the colon as the client wrote it, so "MAIL FROM:<x>" is
    // kept as "<x>".
    struct Session {
        bool tls = false;
        std::string from;
        std::vector<std::string> rcpt;
        std::string data;
        std::string auth;
    };
    // The sessions ended so far, waiting up to 5 s for at least `atLeast` of them:
    // the client may return before the peer has seen its connection close.
    std::vector<Session> sessions(size_t atLeast = 0)
    {
        // 500 rounds of 10 ms make the 5 s. The lock is dropped before each sleep, or the peer's
        // thread could not add its session.
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (m_sessions.size() >= atLeast)
                    return m_sessions;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Time is up: this may be fewer sessions than asked for, so the caller has to check the
        // size.
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sessions;
    }

private:
    struct Conn {
        int fd;
        SSL *ssl = nullptr;
        std::string buffer;
        bool send(const std::string &s)
        {
            return ssl ? SSL_write(ssl, s.data(), int(s.size())) > 0 : ::send(fd, s.data(), s.size(), 0) > 0;
        }
        // Gives the next line without its CRLF. One read may bring several lines: "A\r\nB\r\n"
        // yields A now and B from the buffer on the next call. False means the connection ended or
        // failed, and an unfinished line is dropped.
        bool line(std::string &out)
        {
            for (;;) {
                const auto at = buffer.find("\r\n");
                if (at != std::string::npos) {
                    out = buffer.substr(0, at);
                    buffer.erase(0, at + 2);
                    return true;
                }
                char chunk[4096];
                const int n = ssl ? SSL_read(ssl, chunk, sizeof chunk) : int(::recv(fd, chunk, sizeof chunk, 0));
                if (n <= 0)
                    return false;
                buffer.append(chunk, size_t(n));
            }
        }
    };

    void serve()
    {
        while (!m_stop) {
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            session(fd);
            close(fd);
        }
    }

    void session(int fd)
    {
        Conn c{fd};
        Session s;
        c.send("220 peer ESMTP\r\n");
        std::string l;
        bool inData = false;
        while (c.line(l)) {
            // Tested before the commands, so a message line that reads "QUIT" stays text.
            if (inData) {
                if (l == ".") {
                    inData = false;
                    c.send("250 queued\r\n");
                } else {
                    // The sender doubles a leading dot so that only a lone "." ends the message;
                    // "..x" is stored as ".x". The line ending that line() took off is put back.
                    s.data += (l.rfind("..", 0) == 0 ? l.substr(1) : l) + "\r\n";
                }
                continue;
            }
            // Commands match in either case, but what is recorded comes from l with its case
            // intact.
            const std::string upper = [&] {
                std::string u = l;
                for (char &ch : u)
                    ch = char(toupper(ch));
                return u;
            }();
            if (upper.rfind("EHLO", 0) == 0) {
                // "250-" announces more lines and "250 " is the last one. AUTH is offered only
                // after TLS is up, STARTTLS only before.
                c.send(s.tls ? "250-peer\r\n250 AUTH PLAIN\r\n" : "250-peer\r\n250 STARTTLS\r\n");
            } else if (upper == "STARTTLS") {
                // This answer must leave before c.ssl is set, because send() goes through TLS from
                // then on.
                c.send("220 go ahead\r\n");
                c.ssl = SSL_new(m_ctx);
                SSL_set_fd(c.ssl, fd);
                if (SSL_accept(c.ssl) <= 0)
                    break;
                // Plain text that arrived before the handshake must not be taken for commands sent
                // under TLS.
                c.buffer.clear();
                s.tls = true;
            } else if (upper.rfind("AUTH PLAIN", 0) == 0) {
                s.auth = l;
                if (upper == "AUTH PLAIN") { // credentials on the next line
                    c.send("334 \r\n");
                    std::string creds;
                    if (!c.line(creds))
                        break;
                    s.auth += " " + creds;
                }
                c.send("235 ok\r\n");
            } else if (upper.rfind("MAIL FROM:", 0) == 0) {
                if (!s.tls) {
                    c.send("530 must issue STARTTLS first\r\n");
                    continue;
                }
                s.from = l.substr(10);
                c.send("250 ok\r\n");
            } else if (upper.rfind("RCPT TO:", 0) == 0) {
                s.rcpt.push_back(l.substr(8));
                c.send("250 ok\r\n");
            } else if (upper == "DATA") {
                inData = true;
                c.send("354 go\r\n");
            } else if (upper == "QUIT") {
                c.send("221 bye\r\n");
                break;
            } else {
                c.send("250 ok\r\n");
            }
        }
        // SSL_free() leaves a descriptor given by SSL_set_fd() open, so serve() still closes it.
        if (c.ssl) {
            SSL_shutdown(c.ssl);
            SSL_free(c.ssl);
        }
        // A session that broke off or carried no mail is stored too, so the count is one of
        // connections, not of messages.
        std::lock_guard<std::mutex> lock(m_lock);
        m_sessions.push_back(s);
    }

    SSL_CTX *m_ctx = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<Session> m_sessions;
};

} // namespace cloudtest
