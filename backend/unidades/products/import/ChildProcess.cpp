/*
 * Runs a callback in a forked child and collects the bytes it serialises through a pipe. The child
 * signals success with exit status 0, and the parent hands the bytes over only on that status, so
 * partial output is discarded.
 */
#include "products/import/ChildProcess.h"

#include <QDeadlineTimer>
#include <QIODevice>

#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::products {

namespace {

// Writes in a loop because a pipe may take fewer bytes than offered.
[[noreturn]] void childMain(const std::function<void(QDataStream &out)> &work, int fd)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        work(out);
    }
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(1);
        p += n;
        left -= n;
    }
    // No exit handlers of the parent's: the child only reports.
    _exit(0);
}

} // namespace

bool runInChild(const std::function<void(QDataStream &out)> &work, QByteArray &result, int milliseconds)
{
    result.clear();
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        // A file that crashes the child leaves no core behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        childMain(work, fds[1]);
    }
    // While the parent held this end open, read() would never report the end of the data.
    close(fds[1]);
    QByteArray bytes;
    bool timedOut = false;
    const QDeadlineTimer deadline(milliseconds);
    // Reading comes before waitpid: a child with more output than the pipe holds blocks until
    // someone reads.
    for (;;) {
        pollfd pfd{fds[0], POLLIN, 0};
        // The time left is computed anew each round, so interruptions and slow trickles do not
        // extend the deadline.
        const int ready = poll(&pfd, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        char buffer[65536];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    close(fds[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    // A killed child is waited for too, or it would remain a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    result = bytes;
    return true;
}

} // namespace qv::products
