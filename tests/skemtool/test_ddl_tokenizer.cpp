#include "ib_parser.h"
#include "skem_test_db.h"

#include <gtest/gtest.h>

using namespace skem::ddl;

namespace {

// Steps through a text token by token with the reader's keywords and comments.
class Stepper : public TIbParser
{
public:
    explicit Stepper(const QString &text)
    {
        Text = text;
        Target = &m_set;
        m_set.beginLoad();
        resetPosition();
    }
    struct Tok
    {
        int code;
        QString text;
        int line;
        int column;
    };
    QList<Tok> all()
    {
        QList<Tok> out;
        for (NextToken(); Token != TokEof; NextToken())
            out << Tok{Token, Token == TokString || Token == TokFloat || Token == TokInteger ? StringValue : TokenText,
                       TokenLine, TokenColumn};
        return out;
    }
    QList<int> codes()
    {
        QList<int> out;
        for (const Tok &t : all())
            out << t.code;
        return out;
    }
    skem::model::TObjs m_set;
};

} // namespace

// Each character class makes its token; keywords take the reader's codes and
// words keep their case in TokenText; comments of both forms are skipped.
TEST(DdlTokenizer, CharactersMakeTheirTokens)
{
    struct Case
    {
        const char *text;
        QList<int> codes;
    } cases[] = {
        {"( ) , - + . = ;", {TokLParen, TokRParen, TokComma, TokMinus, TokPlus, TokDot, TokEquals, TokTerm}},
        {"create Table t_1$x", {KwCreate, KwTable, TokIdent}},
        {"'it''s' \"Q\"", {TokString, TokString}},
        {"12 1.5 1.2.3", {TokInteger, TokFloat, TokFloat}},
        {"A /* ; */ B -- C ;\r\nD", {TokIdent, TokIdent, TokIdent}},
        {"a-b", {TokIdent, TokMinus, TokIdent}},
        {"BIGINT BOOLEAN int character", {KwBigInt, KwBoolean, KwInteger, KwChar}},
    };
    for (const Case &c : cases) {
        Stepper s(QString::fromUtf8(c.text));
        EXPECT_EQ(s.codes(), c.codes) << c.text;
        EXPECT_TRUE(s.Errors.isEmpty()) << c.text;
    }
    Stepper s(QStringLiteral("select 'it''s' 1.2.3 Mixed"));
    const auto tokens = s.all();
    ASSERT_EQ(tokens.size(), 4);
    EXPECT_EQ(tokens[0].text, "select");
    EXPECT_EQ(tokens[1].text, "it''s"); // doubled quotes stay doubled in the value
    EXPECT_EQ(tokens[2].text, "1.2.3");
    EXPECT_EQ(tokens[3].text, "Mixed");
}

// After SET TERM the old terminator is an ordinary ";" and the new one ends
// statements; a terminator of several characters is one token.
TEST(DdlTokenizer, TerminatorIsWhateverSetTermMadeIt)
{
    Stepper s(QStringLiteral("A; B ^ C !! D"));
    s.Terminator = QStringLiteral("^");
    EXPECT_EQ(s.codes(), (QList<int>{TokIdent, TokSemicolon, TokIdent, TokTerm, TokIdent, TokIdent}) );
    EXPECT_EQ(s.Errors.size(), 2); // "!" is no token while "^" ends statements

    Stepper t(QStringLiteral("A !! B"));
    t.Terminator = QStringLiteral("!!");
    EXPECT_EQ(t.codes(), (QList<int>{TokIdent, TokTerm, TokIdent}));
}

// Positions: one line per CR, LF or CR LF, the first character of a line is
// column 1, and a tab counts as one column.
TEST(DdlTokenizer, LinesBreakOnceAndColumnsRestart)
{
    Stepper s(QStringLiteral("A\r\nB\nC\rD\r\n\r\n\tE  F"));
    const auto tokens = s.all();
    ASSERT_EQ(tokens.size(), 6);
    const int expected[][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 2}, {6, 5}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tokens[i].line, expected[i][0]) << i;
        EXPECT_EQ(tokens[i].column, expected[i][1]) << i;
    }
}

// A character that starts no token is an error at its position, and reading
// goes on after it instead of ending as if the text ended there.
TEST(DdlTokenizer, UnexpectedCharacterIsAnErrorNotAnEnd)
{
    Stepper s(QStringLiteral("A\n  : B * C"));
    EXPECT_EQ(s.codes(), (QList<int>{TokIdent, TokIdent, TokIdent}));
    ASSERT_EQ(s.Errors.size(), 2);
    EXPECT_EQ(s.Errors[0].message, "Unexpected character: :");
    EXPECT_EQ(s.Errors[0].line, 2);
    EXPECT_EQ(s.Errors[0].column, 3);
    EXPECT_EQ(s.Errors[1].column, 7);
}

// Texts that never close are errors at the place they opened.
TEST(DdlTokenizer, UnclosedStringAndCommentAreErrors)
{
    for (const char *text : {"A\n 'open", "A\n /* open", "A\n \"open"}) {
        Stepper s(QString::fromUtf8(text));
        s.all();
        ASSERT_EQ(s.Errors.size(), 1) << text;
        EXPECT_EQ(s.Errors[0].line, 2) << text;
        EXPECT_EQ(s.Errors[0].column, 2) << text;
    }
}

// Only the first error of a reading is shown; all are kept with their positions.
TEST(DdlTokenizer, OnlyTheFirstErrorIsShown)
{
    QStringList shown;
    Stepper s(QStringLiteral(": ;\n:"));
    s.ShowMessage = [&](const QString &m) { shown << m; };
    s.all();
    EXPECT_EQ(s.Errors.size(), 2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "Unexpected character: :\r\nScript:  Line:1 Pos:1\r\n");
}

// A double-quoted name keeps its case and puts the set into dialect 3; a bare
// name is upper-cased; a name in single quotes is an error.
TEST(DdlTokenizer, NamesInDoubleQuotesKeepTheirCase)
{
    Stepper s(QStringLiteral("\"My \"\"Tab\" plain 'single'"));
    s.NextToken();
    EXPECT_EQ(s.ReadName(), "My \"Tab");
    EXPECT_EQ(s.m_set.Dialect, 3);
    s.NextToken();
    EXPECT_EQ(s.ReadName(), "PLAIN");
    s.NextToken();
    s.ReadName();
    ASSERT_EQ(s.Errors.size(), 1);
    EXPECT_EQ(s.Errors[0].message, "Must be: double quote in obj/field name");
}

// A parenthesised text runs to its matching parenthesis over line breaks;
// parentheses inside quoted strings do not count.
TEST(DdlTokenizer, ParenthesisedTextMatchesOutsideStrings)
{
    Stepper s(QStringLiteral("CHECK (A IN (')', '(')\r\n  AND B > 0) NEXT"));
    s.NextToken();
    EXPECT_EQ(s.ReadParenthesised(true), " (A IN (')', '(')\r\n  AND B > 0)");
    s.NextToken();
    EXPECT_EQ(s.TokenText, "NEXT");

    Stepper open(QStringLiteral("CHECK (A > (0)"));
    open.NextToken();
    open.ReadParenthesised();
    ASSERT_EQ(open.Errors.size(), 1);
    EXPECT_EQ(open.Errors[0].message, "Missing: \")\".");
}
