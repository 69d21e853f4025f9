// The start-up benchmark's yardstick: a plain Qt program that attaches to the
// main database given on its command line and opens one window.

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QWidget>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: plain_window DATABASE\n");
        return 2;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    QWidget window;
    window.setObjectName(QStringLiteral("plainWindow"));
    window.setWindowTitle(QStringLiteral("Ventana"));
    window.resize(400, 300);
    window.show();
    return app.exec();
}
