#pragma once
// Tills that a test starts and kills. The program (one per test) forks a till
// for each line "till" it reads and speaks one line protocol on its output:
//   pid N     the till was forked
//   ready     the till has its database open
//   done N    the till committed its unit of work N (the highest counts)
//   ended S   the till is gone, killed by signal S (-1: it exited by itself)
// Forking from one started program keeps each round to the till's own work.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>

namespace qvtest {

class ForkedTills {
public:
    explicit ForkedTills(const QString &program, const QStringList &arguments = {})
    {
        m_process.start(program, arguments);
        m_process.waitForStarted(10000);
    }
    ~ForkedTills()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    // Starts a till and reads until it is ready.
    bool start()
    {
        m_pid = 0;
        m_ready = m_ended = false;
        m_done = 0;
        m_signal = 0;
        m_process.write("till\n");
        return readUntil([this] { return m_pid > 0 && m_ready; });
    }
    // Reads until the till reported unit `n` done.
    bool awaitDone(int n) { return readUntil([&] { return m_done >= n; }); }
    // SIGKILL to the till; reads all it printed before it was gone.
    bool kill()
    {
        ::kill(pid_t(m_pid), SIGKILL);
        return readUntil([this] { return m_ended; });
    }
    int done() const { return m_done; }
    int signal() const { return m_signal; }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    template <typename Done>
    bool readUntil(Done done)
    {
        while (!done()) {
            if (m_ended)
                return false;
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(30000))
                return false;
            while (m_process.canReadLine())
                take(m_process.readLine().trimmed());
        }
        return true;
    }
    void take(const QByteArray &line)
    {
        if (line.startsWith("pid "))
            m_pid = line.mid(4).toLongLong();
        else if (line == "ready")
            m_ready = true;
        else if (line.startsWith("done "))
            m_done = qMax(m_done, line.mid(5).toInt());
        else if (line.startsWith("ended ")) {
            m_ended = true;
            m_signal = line.mid(6).toInt();
        }
    }

    QProcess m_process;
    qint64 m_pid = 0;
    bool m_ready = false;
    bool m_ended = false;
    int m_done = 0;
    int m_signal = 0;
};

} // namespace qvtest
