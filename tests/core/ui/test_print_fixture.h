#pragma once
// Shared by the template-printing tests: a sales note in the main database,
// a CUPS raw queue that the test itself receives on, and pdftotext.

#include "TestEnv.h"
#include "core/modules/dm_data.h"

#include <QByteArray>
#include <QString>
#include <QTcpServer>

class QTimer;

namespace printtest {

struct NoteLine {
    QString code, desc;
    double qty;
    const char *price, *total;
};

// A paid sales note (class 0) of folio docNo with the given lines and one cash
// payment of 200 against its total of 184; returns its id.
int insertNote(int docNo, const std::vector<NoteLine> &lines);
// A kit part row of a note's line.
void insertKitPart(int idDoc, int seq, double qty, const QString &name);
void setConfigInt(const QString &column, int value);
// The text of a PDF file or of PDF bytes, read with pdftotext.
QString pdfText(const QString &path);
QString pdfBytesText(const QByteArray &pdf);

// The texts of the first preview window the next print opens; the window is
// closed at once. Empty when no preview opened within the print.
class PreviewCatcher {
public:
    PreviewCatcher();
    ~PreviewCatcher();
    bool opened() const { return m_opened; }
    QString text() const { return m_texts.join(QLatin1Char('\n')); }

private:
    bool m_opened = false;
    QStringList m_texts;
    QTimer *m_timer = nullptr;
};

// A raw CUPS queue whose device is a socket this test listens on. Creating it
// fails the test (not skips it) when cupsd cannot be reached.
class RawQueue {
public:
    RawQueue();
    ~RawQueue();
    bool ready() const { return m_ready; }
    QString name() const { return m_name; }
    QString error() const { return m_error; }
    // The bytes of the next job the queue sends, empty after the timeout.
    QByteArray receiveJob(int timeoutMs = 20000);

private:
    QTcpServer m_server;
    QString m_name;
    QString m_error;
    bool m_ready = false;
};

// "scheduler is running" from lpstat, or the reason it is not.
bool cupsReachable(QString *why);

} // namespace printtest
