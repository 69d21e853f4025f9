/*
 * Colours SQL text one line at a time in three passes: keywords, then string literals, then block
 * comments. Each pass overwrites the format an earlier one left on the same characters, so a
 * keyword inside a literal ends up in the string colour. The constructor builds the patterns and
 * formats once, and highlightBlock only reads them. A comment left open is passed to the next line
 * through the block state.
 */
#include "sqlhighlighter.h"

namespace skem::ui {

SqlHighlighter::SqlHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
    , m_keywords(QStringLiteral("\\b(CREATE|ALTER|DROP|TABLE|VIEW|INDEX|DOMAIN|PROCEDURE|TRIGGER|EXCEPTION|GENERATOR|"
                                "SEQUENCE|ROLE|GRANT|REVOKE|ON|TO|FROM|SELECT|INSERT|UPDATE|DELETE|INTO|VALUES|WHERE|"
                                "AND|OR|NOT|NULL|PRIMARY|FOREIGN|KEY|UNIQUE|CHECK|CONSTRAINT|REFERENCES|ADD|AS|BEGIN|"
                                "END|SET|TERM|COMMIT|WORK|CONNECT|USER|DEFAULT|COMPUTED|BY|ACTIVE|INACTIVE|BEFORE|"
                                "AFTER|POSITION|RETURNS|DECLARE|VARIABLE|SUSPEND|IF|THEN|ELSE|FOR|DO|COMMENT|IS|"
                                "INTEGER|SMALLINT|BIGINT|VARCHAR|CHAR|NUMERIC|DECIMAL|DATE|TIME|TIMESTAMP|BLOB|"
                                "DOUBLE|PRECISION|FLOAT|CHARACTER|COLLATE|NAMES|DIALECT|SQL)\\b"),
                   QRegularExpression::CaseInsensitiveOption)
    , m_strings(QStringLiteral("'(?:[^']|'')*'"))
{
    m_keywordFormat.setForeground(QColor(0, 0, 160));
    m_keywordFormat.setFontWeight(QFont::Bold);
    m_stringFormat.setForeground(QColor(160, 0, 0));
    m_commentFormat.setForeground(QColor(0, 128, 0));
    m_commentFormat.setFontItalic(true);
}

void SqlHighlighter::highlightBlock(const QString &text)
{
    for (auto it = m_keywords.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), m_keywordFormat);
    }
    // A doubled quote stays inside the literal, so 'it''s' is one match.
    for (auto it = m_strings.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        setFormat(int(m.capturedStart()), int(m.capturedLength()), m_stringFormat);
    }
    // Block comments may span lines: state 1 means "inside a comment".
    int start = previousBlockState() == 1 ? 0 : int(text.indexOf(QLatin1String("/*")));
    setCurrentBlockState(0);
    while (start >= 0) {
        const int end = int(text.indexOf(QLatin1String("*/"), start + (previousBlockState() == 1 && start == 0 ? 0 : 2)));
        if (end < 0) {
            setFormat(start, int(text.size()) - start, m_commentFormat);
            setCurrentBlockState(1);
            break;
        }
        setFormat(start, end + 2 - start, m_commentFormat);
        start = int(text.indexOf(QLatin1String("/*"), end + 2));
    }
}

} // namespace skem::ui
