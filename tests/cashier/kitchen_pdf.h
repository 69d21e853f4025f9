#pragma once
// The text of a printed ticket (a PDF) as pdftotext reads it back.

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace qvtest {

inline QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(-1) && p.exitCode() == 0) << qPrintable(path);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace qvtest
