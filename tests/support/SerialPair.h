#pragma once
// A pseudo-terminal pair made by socat, standing in for a serial scale: the
// program opens `port()`, the test plays the scale on `peer()`. `answer` runs the
// scale in a thread: it waits for the request and writes the reply.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qvtest {

class SerialPair {
public:
    SerialPair()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) {
            ADD_FAILURE() << "socat is not installed (scripts/install-deps.sh)";
            return;
        }
        m_socat.start(QStringLiteral("socat"),
                      {QStringLiteral("pty,raw,echo=0,link=") + port(), QStringLiteral("pty,raw,echo=0,link=") + peer()});
        for (int i = 0; i < 100 && !(QFile::exists(port()) && QFile::exists(peer())); ++i)
            QThread::msleep(20);
        if (!QFile::exists(port()) || !QFile::exists(peer()))
            ADD_FAILURE() << "socat made no pseudo-terminals";
    }
    ~SerialPair()
    {
        if (m_scale.joinable())
            m_scale.join();
        m_socat.terminate();
        m_socat.waitForFinished(2000);
    }
    SerialPair(const SerialPair &) = delete;
    SerialPair &operator=(const SerialPair &) = delete;

    QString port() const { return m_dir.path() + QStringLiteral("/scale"); }
    QString peer() const { return m_dir.path() + QStringLiteral("/peer"); }

    // Plays the scale once: reads until `request` arrived (or 3 s passed), then
    // writes the reply's pieces `gapMs` apart.
    void answer(const std::string &request, const std::string &reply) { answer(request, {reply}, 0); }
    void answer(const std::string &request, const std::vector<std::string> &pieces, int gapMs)
    {
        m_scale = std::thread([this, request, pieces, gapMs] {
            const int fd = ::open(peer().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd < 0)
                return;
            std::string got;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (got.find(request) == std::string::npos && std::chrono::steady_clock::now() < until) {
                char buf[64];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0)
                    got.append(buf, size_t(n));
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            m_received = got;
            if (got.find(request) != std::string::npos) {
                for (size_t i = 0; i < pieces.size(); ++i) {
                    if (i > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
                    (void)!::write(fd, pieces[i].data(), pieces[i].size());
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let the reader drain it
            ::close(fd);
        });
    }
    // What the scale received before it answered (after `answer` finished).
    std::string received()
    {
        if (m_scale.joinable())
            m_scale.join();
        return m_received;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    std::thread m_scale;
    std::string m_received;
};

} // namespace qvtest
