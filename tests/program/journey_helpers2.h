#pragma once
// What the tests of a shop's day at the till and the tables share: answering a
// window of a given kind once it is the one on top, the printed tickets kept as
// PDFs, and the text of a PDF.

#include "shop_fixture.h"
#include "core/seams/UiPort.h"
#include "main/documents/frm_filter_docs.h"
#include "report.h"

#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QProcess>

namespace qvtest::shop {

// Runs `handle` on the next modal window of kind W, once it is the one on top,
// made active (offscreen, as a display would on showing it) and `ready` says
// it has finished opening. When it closes, the window it was opened from is
// made active again, as a window manager gives the activation back. Windows of
// other kinds opening and closing meanwhile are left alone.
template <typename W>
void whenOpen(std::function<void(W *)> handle, std::function<bool(W *)> ready = {}, int attempts = 1500)
{
    QTimer::singleShot(10, [handle, ready, attempts] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (w && w->isVisible() && (!ready || ready(w))) {
            w->activateWindow();
            QApplication::setActiveWindow(w);
            if (auto *d = qobject_cast<QDialog *>(w)) {
                QPointer<QWidget> below = w->parentWidget() ? w->parentWidget()->window() : nullptr;
                QObject::connect(d, &QDialog::finished, d, [below] {
                    if (below && below->isVisible()) {
                        below->activateWindow();
                        QApplication::setActiveWindow(below);
                    }
                });
            }
            handle(w);
        } else if (attempts > 0) {
            whenOpen<W>(handle, ready, attempts - 1);
        } else {
            QWidget *m = QApplication::activeModalWidget();
            ADD_FAILURE() << W::staticMetaObject.className() << " never opened; on top: "
                          << (m ? m->metaObject()->className() : "nothing");
            if (m)
                m->close();
        }
    });
}

// Every message the program showed, one a line, for a failure to say what happened.
inline QString said(const MessageRecorder &m)
{
    QStringList all;
    for (const TMessageRequest &r : m.asked)
        all << r.msg;
    return all.join(QLatin1Char('\n'));
}

// A click on the card of a card list, as a finger or a mouse does.
inline void clickCard(QListView *view, int row)
{
    ASSERT_TRUE(view && view->model() && row < view->model()->rowCount()) << "no card " << row;
    view->scrollTo(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
}

inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every ticket the program prints or previews goes to a PDF named after `stem`.
class PrintedTickets {
public:
    explicit PrintedTickets(const QString &stem)
    {
        qv::uiPort().printReport = [this, stem](const QvReport::Report &r, const QString &, int, QString *) {
            files << QDir(qvtest::outputFolder()).filePath(QStringLiteral("%1-%2.pdf").arg(stem).arg(files.size()));
            return r.printToPdf(files.back());
        };
        qv::uiPort().previewReport = qv::uiPort().printReport;
    }
    ~PrintedTickets()
    {
        qv::uiPort().printReport = nullptr;
        qv::uiPort().previewReport = nullptr;
    }
    // The text of every ticket printed since `from`, joined.
    QString textFrom(int from) const
    {
        QString all;
        for (int i = from; i < files.size(); ++i)
            all += pdfText(files[i]);
        return all;
    }
    QStringList files;
};

// The tab of `tabs` whose page is `page`, clicked as the user clicks it.
inline void clickTab(QTabWidget *tabs, const char *page)
{
    ASSERT_TRUE(tabs);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == QLatin1String(page)) {
            QTabBar *bar = tabs->tabBar();
            ASSERT_TRUE(bar->isTabVisible(i)) << page << " is hidden";
            // A tab beyond the bar's width is brought in with the bar's arrow.
            for (int step = 0; step < 20 && !bar->rect().contains(bar->tabRect(i)); ++step)
                for (auto *arrow : bar->findChildren<QToolButton *>())
                    if (arrow->arrowType() == Qt::RightArrow && arrow->isVisible() && arrow->isEnabled())
                        QTest::mouseClick(arrow, Qt::LeftButton);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            ASSERT_EQ(tabs->currentIndex(), i);
            return;
        }
    FAIL() << page << " is not a page of " << qPrintable(tabs->objectName());
}
// A click on the row of `view` whose column `caption` reads `text`.
inline void clickRow(QTableView *view, const QString &caption, const QString &text)
{
    ASSERT_TRUE(view);
    QAbstractItemModel *m = view->model();
    int column = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption)
            column = c;
    ASSERT_GE(column, 0) << qPrintable(caption);
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, column).data().toString().trimmed() == text) {
            const QModelIndex i = m->index(r, column);
            view->scrollTo(i);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
            ASSERT_EQ(view->currentIndex().row(), r);
            return;
        }
    FAIL() << "no row reads " << qPrintable(text) << " under " << qPrintable(caption);
}
// "Filtrar" with "Fechas del" ticked: the sales list shows today's documents.
inline bool filterToday(TfrmMain *main)
{
    bool filtered = false;
    whenOpen<TfrmFilterDocIn>([&filtered](TfrmFilterDocIn *filter) {
        clickOn(filter, "chDate");
        clickOn(filter, "cmdAceptar");
        filtered = true;
    });
    main->action(QStringLiteral("cmdFilter"))->trigger();
    return filtered;
}

} // namespace qvtest::shop
