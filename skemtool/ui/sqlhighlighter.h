#pragma once

#include <QtGui/QSyntaxHighlighter>
#include <QtCore/QRegularExpression>

namespace skem::ui {

// Keywords, strings and comments of the script panes.
class SqlHighlighter : public QSyntaxHighlighter
{
public:
    explicit SqlHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QRegularExpression m_keywords;
    QRegularExpression m_strings;
    QTextCharFormat m_keywordFormat;
    QTextCharFormat m_stringFormat;
    QTextCharFormat m_commentFormat;
};

} // namespace skem::ui
