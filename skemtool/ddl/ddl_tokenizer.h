#pragma once
// The character and token reader under the DDL script reader.
//
// One reading walks one script text from its start, keeping line and column of
// the next character (lines break at CR, LF or CR LF; the first character of a
// line is column 1). Tokens are names, keywords, numbers, strings, punctuation
// and the current statement terminator (";" until SET TERM changes it). The
// keyword table and the comment forms belong to the reader built on top; it
// supplies them through the virtual operations.
//
// Every stop of a reading is an error with the position of the token it stopped
// at: a character that starts no token, an unclosed string, comment or
// parenthesised expression, a missing token. All errors of a reading are kept in
// `Errors`; only the first is shown: to the log with "!!! Error: " and, when
// the window installed it, through `ShowMessage`.
// Reading goes on after an error, so the set gets what later statements hold,
// but a set read with errors is not a faithful copy of its script.

#include "fields.h"
#include "objs.h"

#include <QList>
#include <QString>

#include <functional>

namespace skem::ddl {

// Token codes of the tokenizer; keywords take the codes of the reader's table.
enum TokenCode : int {
    TokEof = 0,
    TokIdent = 1,
    TokFloat = 2,
    TokString = 3,
    TokInteger = 4,
    TokLParen = 5,
    TokRParen = 6,
    TokComma = 7,
    TokMinus = 8,
    TokPlus = 9,
    TokTerm = 10,      // the current statement terminator
    TokSemicolon = 11, // ";" while it is not the terminator
    TokEquals = 12,
    TokDot = 13,
};

struct TResWordSymb
{
    const char *word;
    int code;
};

struct TParseError
{
    QString message;
    int line = 0;
    int column = 0;
};

class TParser
{
public:
    TParser() = default;
    virtual ~TParser() = default;
    TParser(const TParser &) = delete;
    TParser &operator=(const TParser &) = delete;

    // Sets the text and the set to fill, then parses.
    virtual void Load(const QString &text, model::TObjs &target);
    // "\r\nScript: <name> Line:<line> Pos:<column>\r\n" of the current token.
    virtual QString PositionText() const;
    // Restarts at the first character and reads the whole text.
    virtual void Parse();

    void Expect(int token);
    void ExpectThenNext(int token);
    void NextThenExpect(int token);
    virtual QString TokenName(int code) const;
    // Records the error at the current token; shows it when it is the reading's first.
    virtual void Error(const QString &message);
    void ErrorAt(const QString &message, int line, int column);

    QChar NextChar();
    QChar PeekChar(int ahead = 0) const;
    void ReadNumber();
    void ReadString();
    void NextToken();
    void ReadIdent();
    virtual int KeywordCode(const QString &upperWord) const;
    // From the next character: blanks skipped, then "(" up to its matching ")"
    // (quoted strings inside do not count), both included. With `keepLeading`
    // the skipped blanks stay in front of the text.
    QString ReadParenthesised(bool keepLeading = false);
    // At CurChar; tells whether a comment was skipped.
    virtual bool SkipComment();
    // The current token as an object name: an unquoted word upper-cased, a
    // double-quoted string as written (the set then goes to dialect 3).
    QString ReadName();
    // "(" precision ["," scale] ")", then the next token.
    void ReadPrecision(model::TFldData &field);

    static QString TerminatorText() { return QStringLiteral(";"); }
    static QString CommentText(const QString &text) { return QStringLiteral("/* ") + text + QStringLiteral(" */"); }

    bool hasErrors() const { return !Errors.isEmpty(); }
    // The value of the last string token with its doubled quotes made single.
    QString plainString() const;

    QString ScriptName; // shown in positions; empty for the editor's text
    QString Text;
    int Pos = 0; // index of the next character
    int Line = 1;
    int Column = 0; // characters read on the current line
    QChar CurChar;

    int Token = TokEof;
    QString TokenText; // the word as read (case kept); ReadName stores the name here
    QString StringValue;
    qint64 IntValue = 0;
    double FloatValue = 0;
    QChar QuoteChar;
    int TokenLine = 1;
    int TokenColumn = 0;
    int TokenPos = 0; // index of the current token's first character

    QString Terminator = QStringLiteral(";");
    bool ErrorShown = false;
    model::TObjs *Target = nullptr;
    QList<TParseError> Errors;
    // Shows the first error of a reading (the window's message box).
    std::function<void(const QString &)> ShowMessage;

protected:
    // ReadPrecision up to and including ")" as the current token; false when it is missing.
    bool readPrecisionBody(model::TFldData &field);
    void resetPosition();
    bool atTerminator() const; // the text from CurChar on starts with Terminator
    bool atLineBreak() const;
    // Skips the body of a quoted string whose opening quote is CurChar; false at the end of the text.
    bool skipQuoted();

private:
    QChar m_prev;
};

} // namespace skem::ddl
