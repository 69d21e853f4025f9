#include "ddl_tokenizer.h"

namespace skem::ddl {

namespace {

const TResWordSymb kBaseNames[] = {
    {"<EOF>", TokEof},         {"<Ident>", TokIdent}, {"<Float Value>", TokFloat}, {"<String Value>", TokString},
    {"<Integer Value>", TokInteger}, {"\"(\"", TokLParen}, {"\")\"", TokRParen},   {"\",\"", TokComma},
    {"\"-\"", TokMinus},       {"\"+\"", TokPlus},    {"<Term>", TokTerm},        {"\";\"", TokSemicolon},
    {"\"=\"", TokEquals},      {"\".\"", TokDot},
};

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isIdentChar(QChar c)
{
    return isAsciiLetter(c) || c.isDigit() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QString positionLine(const QString &script, int line, int column)
{
    return QStringLiteral("\r\nScript: ") + script + QStringLiteral(" Line:") + QString::number(line)
           + QStringLiteral(" Pos:") + QString::number(column) + QStringLiteral("\r\n");
}

} // namespace

void TParser::Load(const QString &text, model::TObjs &target)
{
    Text = text;
    Target = &target;
    Parse();
}

QString TParser::PositionText() const
{
    return positionLine(ScriptName, TokenLine, TokenColumn);
}

void TParser::resetPosition()
{
    Pos = 0;
    Line = 1;
    Column = 0;
    CurChar = QChar();
    m_prev = QChar();
    TokenLine = 1;
    TokenColumn = 0;
    TokenPos = 0;
    Token = TokEof;
    ErrorShown = false;
    Errors.clear();
    Terminator = TerminatorText();
}

void TParser::Parse()
{
    resetPosition();
    NextToken();
    while (Token != TokEof)
        NextToken();
}

void TParser::Expect(int token)
{
    if (Token != token)
        Error(QStringLiteral("Missing: ") + TokenName(token) + QLatin1Char('.'));
}

void TParser::ExpectThenNext(int token)
{
    Expect(token);
    NextToken();
}

void TParser::NextThenExpect(int token)
{
    NextToken();
    Expect(token);
}

QString TParser::TokenName(int code) const
{
    for (const TResWordSymb &s : kBaseNames)
        if (s.code == code)
            return QLatin1String(s.word);
    return QStringLiteral("<?\?\?>");
}

void TParser::Error(const QString &message)
{
    ErrorAt(message, TokenLine, TokenColumn);
}

void TParser::ErrorAt(const QString &message, int line, int column)
{
    Errors.append(TParseError{message, line, column});
    if (ErrorShown)
        return;
    ErrorShown = true;
    const QString position = positionLine(ScriptName, line, column);
    model::log(QStringLiteral("!!! Error: ") + message + QLatin1Char(' ') + position.trimmed());
    if (ShowMessage)
        ShowMessage(message + position);
}

QChar TParser::NextChar()
{
    if (Pos >= Text.size()) {
        CurChar = QChar();
        return CurChar;
    }
    QChar c = Text.at(Pos++);
    if (c.isNull()) {
        // A NUL is no end of the text: reading on past it would lose what follows.
        ++Column;
        m_prev = c;
        CurChar = QChar(QChar::ReplacementCharacter);
        if (Pos < 2 || !Text.at(Pos - 2).isNull())
            ErrorAt(QStringLiteral("Unexpected character: #0"), Line, Column);
        return CurChar;
    }
    if (c == QLatin1Char('\r')) {
        ++Line;
        Column = 0;
    } else if (c == QLatin1Char('\n')) {
        if (m_prev != QLatin1Char('\r'))
            ++Line;
        Column = 0;
    } else {
        ++Column;
    }
    m_prev = c;
    if (c == QLatin1Char('\t'))
        c = QLatin1Char(' ');
    CurChar = c;
    return c;
}

QChar TParser::PeekChar(int ahead) const
{
    const int i = Pos + ahead;
    return i < Text.size() ? Text.at(i) : QChar();
}

bool TParser::atTerminator() const
{
    return !Terminator.isEmpty() && Pos >= 1
           && QStringView(Text).mid(Pos - 1, Terminator.size()) == Terminator;
}

bool TParser::atLineBreak() const
{
    return CurChar == QLatin1Char('\r') || CurChar == QLatin1Char('\n');
}

void TParser::ReadNumber()
{
    StringValue = CurChar;
    while (PeekChar().isDigit() || PeekChar() == QLatin1Char('.'))
        StringValue += NextChar();
    TokenText = StringValue;
    if (StringValue.contains(QLatin1Char('.'))) {
        Token = TokFloat;
        FloatValue = StringValue.toDouble();
        return;
    }
    bool ok = false;
    IntValue = StringValue.toLongLong(&ok);
    Token = TokInteger;
    if (!ok)
        Error(QStringLiteral("Missing: Integer(Float) value..."));
}

bool TParser::skipQuoted()
{
    const QChar quote = CurChar;
    for (;;) {
        const QChar c = NextChar();
        if (c.isNull())
            return false;
        if (c == quote) {
            if (PeekChar() != quote)
                return true;
            NextChar();
        }
    }
}

void TParser::ReadString()
{
    const QChar quote = CurChar;
    const int start = Pos;
    const int line = TokenLine;
    const int column = TokenColumn;
    if (!skipQuoted()) {
        StringValue = Text.mid(start);
        ErrorAt(QStringLiteral("Missing: closing quote ") + quote, line, column);
    } else {
        StringValue = Text.mid(start, Pos - 1 - start);
    }
    TokenText = StringValue;
}

void TParser::ReadIdent()
{
    TokenText = CurChar;
    while (isIdentChar(PeekChar()))
        TokenText += NextChar();
}

int TParser::KeywordCode(const QString &) const
{
    return TokIdent;
}

void TParser::NextToken()
{
    Token = TokEof;
    TokenText.clear();
    for (;;) {
        const QChar c = NextChar();
        TokenLine = Line;
        TokenColumn = Column;
        TokenPos = Pos - 1;
        if (c.isNull()) {
            TokenPos = int(Text.size());
            return;
        }
        if (atTerminator()) {
            for (int i = 1; i < Terminator.size(); ++i)
                NextChar();
            Token = TokTerm;
            TokenText = Terminator;
            return;
        }
        if (c.isSpace())
            continue;
        switch (c.unicode()) {
        case '\'':
        case '"':
            QuoteChar = c;
            ReadString();
            Token = TokString;
            return;
        case '(': Token = TokLParen; break;
        case ')': Token = TokRParen; break;
        case '+': Token = TokPlus; break;
        case ',': Token = TokComma; break;
        case '.': Token = TokDot; break;
        case ';': Token = TokSemicolon; break;
        case '=': Token = TokEquals; break;
        case '-':
            if (SkipComment())
                continue;
            Token = TokMinus;
            break;
        default:
            if (c.isDigit()) {
                ReadNumber();
                return;
            }
            if (isAsciiLetter(c)) {
                ReadIdent();
                Token = KeywordCode(TokenText.toUpper());
                return;
            }
            if (SkipComment())
                continue;
            if (Text.at(TokenPos).isNull())
                continue; // reported when it was read
            Error(QStringLiteral("Unexpected character: ") + c);
            continue;
        }
        TokenText = c;
        return;
    }
}

QString TParser::ReadParenthesised(bool keepLeading)
{
    const int leadStart = Pos;
    while (PeekChar().isSpace())
        NextChar();
    if (PeekChar() != QLatin1Char('(')) {
        ErrorAt(QStringLiteral("Missing: \"(\"."), Line, Column + 1);
        return QString();
    }
    const int start = Pos;
    const int line = Line;
    const int column = Column + 1;
    int depth = 0;
    for (;;) {
        const QChar c = NextChar();
        if (c.isNull()) {
            ErrorAt(QStringLiteral("Missing: \")\"."), line, column);
            break;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            if (!skipQuoted()) {
                ErrorAt(QStringLiteral("Missing: closing quote ") + c, line, column);
                break;
            }
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            break;
        }
    }
    return Text.mid(keepLeading ? leadStart : start, Pos - (keepLeading ? leadStart : start));
}

bool TParser::SkipComment()
{
    return false;
}

QString TParser::plainString() const
{
    QString value = StringValue;
    value.replace(QString(2, QuoteChar), QString(QuoteChar));
    return value;
}

QString TParser::ReadName()
{
    QString name;
    if (Token == TokString && QuoteChar == QLatin1Char('"')) {
        name = plainString();
        Token = TokIdent;
        if (Target)
            Target->Dialect = 3;
    } else if (Token == TokString) {
        Error(QStringLiteral("Must be: double quote in obj/field name"));
        name = plainString();
    } else if (Token == TokIdent || Token >= 20) {
        // Keywords that are not reserved by the server may name objects.
        name = TokenText.toUpper();
    } else {
        Error(QStringLiteral("Must be: <Ident>"));
    }
    TokenText = name;
    return name;
}

void TParser::ReadPrecision(model::TFldData &field)
{
    if (readPrecisionBody(field))
        NextToken();
}

bool TParser::readPrecisionBody(model::TFldData &field)
{
    Expect(TokLParen);
    if (Token != TokLParen)
        return false;
    NextThenExpect(TokInteger);
    if (Token != TokInteger)
        return false;
    field.Precision = int(IntValue);
    field.Scale = 0;
    NextToken();
    if (Token == TokComma) {
        NextThenExpect(TokInteger);
        if (Token != TokInteger)
            return false;
        field.Scale = int(IntValue);
        NextToken();
    }
    Expect(TokRParen);
    return Token == TokRParen;
}

} // namespace skem::ddl
