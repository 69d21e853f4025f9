#pragma once
// Stands in the UI port's preview and printer while a window test runs: every
// report shown or printed is laid out and its first page's texts kept.

#include "core/seams/UiPort.h"
#include "report.h"

#include <QStringList>
#include <vector>

namespace accttest {

class PrintCatcher {
public:
    PrintCatcher() : m_preview(qv::uiPort().previewReport), m_print(qv::uiPort().printReport)
    {
        const auto keep = [this](const QvReport::Report &r, const QString &, int, QString *) {
            const QvReport::Document d = r.layout();
            pages.push_back(d.pageCount() > 0 ? d.texts(0) : QStringList());
            return true;
        };
        qv::uiPort().previewReport = keep;
        qv::uiPort().printReport = keep;
    }
    ~PrintCatcher()
    {
        qv::uiPort().previewReport = m_preview;
        qv::uiPort().printReport = m_print;
    }
    PrintCatcher(const PrintCatcher &) = delete;
    PrintCatcher &operator=(const PrintCatcher &) = delete;

    // A kept page holding `text` among its texts.
    bool printed(const QString &text) const
    {
        for (const QStringList &p : pages)
            for (const QString &t : p)
                if (t.contains(text))
                    return true;
        return false;
    }
    std::vector<QStringList> pages;

private:
    decltype(qv::uiPort().previewReport) m_preview;
    decltype(qv::uiPort().printReport) m_print;
};

} // namespace accttest
