#include "ib_parser.h"

#include "system_domains.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace skem::ddl {

using namespace skem::model;

namespace {

const TResWordSymb kWords[] = {
    {"DATABASE", KwDatabase}, {"PAGE_SIZE", KwPageSize}, {"USER", KwUser}, {"PASSWORD", KwPassword},
    {"CREATE", KwCreate}, {"ALTER", KwAlter}, {"PRIMARY", KwPrimary}, {"FOREIGN", KwForeign}, {"KEY", KwKey},
    {"TABLE", KwTable}, {"NOT", KwNot}, {"NULL", KwNull}, {"DEFAULT", KwDefault}, {"INTEGER", KwInteger},
    {"INT", KwInteger}, {"FLOAT", KwFloat}, {"DOUBLE", KwDouble}, {"PRECISION", KwPrecision},
    {"SMALLINT", KwSmallInt}, {"CHAR", KwChar}, {"CHARACTER", KwChar}, {"CSTRING", KwCString},
    {"VARCHAR", KwVarchar}, {"DATE", KwDate}, {"TIME", KwTime}, {"TIMESTAMP", KwTimestamp},
    {"DECIMAL", KwDecimal}, {"NUMERIC", KwNumeric}, {"BLOB", KwBlob}, {"SUB_TYPE", KwSubType},
    {"SEGMENT", KwSegment}, {"SET", KwSet}, {"NAMES", KwNames}, {"SIZE", KwSize}, {"COLLATE", KwCollate},
    {"UNIQUE", KwUnique}, {"ADD", KwAdd}, {"DROP", KwDrop}, {"CONSTRAINT", KwConstraint}, {"DECLARE", KwDeclare},
    {"EXTERNAL", KwExternal}, {"FUNCTION", KwFunction}, {"RETURNS", KwReturns}, {"ENTRY_POINT", KwEntryPoint},
    {"MODULE_NAME", KwModuleName}, {"INDEX", KwIndex}, {"ASC", KwAsc}, {"ASCENDING", KwAsc}, {"DESC", KwDesc},
    {"DESCENDING", KwDesc}, {"ON", KwOn}, {"GENERATOR", KwGenerator}, {"TO", KwTo}, {"EXCEPTION", KwException},
    {"COMMIT", KwCommit}, {"WORK", KwWork}, {"AUTODDL", KwAutoDdl}, {"OFF", KwOff}, {"TERM", KwTerm},
    {"PROCEDURE", KwProcedure}, {"TRIGGER", KwTrigger}, {"REFERENCES", KwReferences}, {"DOMAIN", KwDomain},
    {"AS", KwAs}, {"BY", KwBy}, {"VALUE", KwValue}, {"FREE_IT", KwFreeIt}, {"INSERT", KwInsert},
    {"UPDATE", KwUpdate}, {"DELETE", KwDelete}, {"NO", KwNo}, {"ACTION", KwAction}, {"CASCADE", KwCascade},
    {"VIEW", KwView}, {"CHECK", KwCheck}, {"GRANT", KwGrant}, {"FOR", KwFor}, {"BEFORE", KwBefore},
    {"AFTER", KwAfter}, {"POSITION", KwPosition}, {"ACTIVE", KwActive}, {"INACTIVE", KwInactive},
    {"ROLE", KwRole}, {"COMPUTED", KwComputed}, {"CONNECT", KwConnect}, {"<Term>", TokTerm},
    {"<String Value>", TokString}, {"<Integer Value>", TokInteger}, {"<Float Value>", TokFloat},
    {"<Ident>", TokIdent}, {"\"(\"", TokLParen}, {"\")\"", TokRParen}, {"\",\"", TokComma}, {"SQL", KwSql},
    {"DIALECT", KwDialect}, {"DESCRIBE", KwDescribe}, {"FIELD", KwField}, {"PARAMETER", KwParameter},
    {"RECREATE", KwRecreate}, {"COMMENT", KwComment}, {"SEQUENCE", KwSequence}, {"COLLATION", KwCollation},
    {"DESCRIPTOR", KwDescriptor}, {"OR", KwOr}, {"SELECT", KwSelect}, {"ALL", KwAll},
    {"PRIVILEGES", KwPrivileges}, {"WITH", KwWith}, {"ADMIN", KwAdmin}, {"OPTION", KwOption},
    {"EXECUTE", KwExecute}, {"PUBLIC", KwPublic}, {"\";\"", 99}, {"<EOF>", TokEof},
    {"BIGINT", KwBigInt}, {"BOOLEAN", KwBoolean},
};

const QHash<QString, int> &keywordIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> words;
        for (const TResWordSymb &s : kWords)
            if (QChar(QLatin1Char(s.word[0])).isLetter())
                words.insert(QLatin1String(s.word), s.code);
        return words;
    }();
    return index;
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Tables of the server itself, which no script defines.
bool isSystemRelation(const QString &name)
{
    for (const char *prefix : {"RDB$", "MON$", "SEC$"})
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

// The storage type the server gives an exact numeric of this precision.
int numericStorageType(bool decimal, int precision, int dialect)
{
    if (precision <= 4 && !decimal)
        return FtSmallInt;
    if (precision <= 9)
        return FtInteger;
    return dialect == 1 ? FtDoublePrecision : FtBigInt;
}

// The byte length the server gives a type that has no length of its own (0 for text).
int storageLength(int type, int dialect)
{
    switch (type) {
    case FtSmallInt: return 2;
    case FtInteger:
    case FtFloat:
    case FtTime: return 4;
    case FtDate: return dialect == 1 ? 8 : 4;
    case FtBigInt:
    case FtDoublePrecision:
    case FtTimestamp:
    case FtBlob: return 8;
    case FtBoolean: return 1;
    default: return 0;
    }
}

} // namespace

int TIbParser::dialect() const
{
    return Target->Dialect ? Target->Dialect : CurrentDialect;
}

bool TIbParser::isTypeKeyword(int code)
{
    return (code >= KwInteger && code <= KwBlob) || code == KwBigInt || code == KwBoolean;
}

void TIbParser::Load(const QStringList &lines, TObjs &target)
{
    Load(lines.join(CRLF), target);
}

namespace {

// Where a comment that starts at `i` ends; `i` when none starts there.
int afterComment(const QString &text, int i)
{
    const int n = int(text.size());
    if (i + 1 >= n)
        return i;
    if (text.at(i) == QLatin1Char('-') && text.at(i + 1) == QLatin1Char('-')) {
        const int eol = int(text.indexOf(QLatin1Char('\n'), i));
        return eol < 0 ? n : eol;
    }
    if (text.at(i) == QLatin1Char('/') && text.at(i + 1) == QLatin1Char('*')) {
        const int close = int(text.indexOf(QLatin1String("*/"), i + 2));
        return close < 0 ? n : close + 2;
    }
    return i;
}

// The commented-out CREATE DATABASE of an extraction tool stands anywhere before
// the first statement other than SET (isql writes it after "SET SQL DIALECT 3;").
// Its comment marks become blanks, so that lines and columns stay as written.
QString uncommentedHeader(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            const int close = int(text.indexOf(QLatin1String("*/"), i + 2));
            if (close < 0)
                return text;
            const QStringView inside = QStringView(text).mid(i + 2, close - i - 2).trimmed();
            if (inside.startsWith(QLatin1String("CREATE DATABASE"), Qt::CaseInsensitive)) {
                QString out = text;
                out.replace(i, 2, QStringLiteral("  "));
                out.replace(close, 2, QStringLiteral("  "));
                return out;
            }
            i = close + 2;
        } else if (QStringView(text).mid(i, 4).compare(QLatin1String("SET "), Qt::CaseInsensitive) == 0) {
            const int semicolon = int(text.indexOf(QLatin1Char(';'), i));
            if (semicolon < 0)
                return text;
            i = semicolon + 1;
        } else {
            return text;
        }
    }
    return text;
}

} // namespace

void TIbParser::Load(const QString &text, TObjs &target)
{
    Text = uncommentedHeader(text);
    Target = &target;
    AutoDdl = true;
    Parse();
}

void TIbParser::Parse()
{
    resetPosition();
    DiffNotes.clear();
    CurrentField.clear();
    Target->beginLoad();
    NextToken();
    m_typeOfRelations.clear();
    while (Token != TokEof)
        readStatement();
    for (const PendingRelation &r : m_typeOfRelations)
        if (!Target->Tables().contains(r.name) && !Target->Views().contains(r.name))
            ErrorAt(QStringLiteral("TYPE OF COLUMN: column not defined..."), r.line, r.column);
    linkViewSources();
    if (!hasErrors())
        Target->finishLoad();
}

namespace {

// The names a source reads: words and quoted names outside strings and
// comments, upper-cased unless quoted; a name after "." is a column.
QStringList namesInSource(const QString &source)
{
    QStringList names;
    const int n = int(source.size());
    int i = 0;
    bool afterDot = false;
    while (i < n) {
        const QChar c = source.at(i);
        if (const int after = afterComment(source, i); after != i) {
            i = after;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString quoted;
            ++i;
            while (i < n) {
                if (source.at(i) == c) {
                    if (i + 1 < n && source.at(i + 1) == c) {
                        quoted += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                quoted += source.at(i++);
            }
            if (c == QLatin1Char('"') && !afterDot)
                names << quoted;
            afterDot = false;
        } else if (isIdentChar(c)) {
            const int start = i;
            while (i < n && isIdentChar(source.at(i)))
                ++i;
            if (!afterDot && !c.isDigit())
                names << source.mid(start, i - start).toUpper();
            afterDot = false;
        } else {
            if (!c.isSpace())
                afterDot = c == QLatin1Char('.');
            ++i;
        }
    }
    names.removeDuplicates();
    return names;
}

} // namespace

// A script carries no dependency rows: what a view's source reads is found by
// name, so the compare orders views after the procedures and views they read,
// as it does for a database.
void TIbParser::linkViewSources()
{
    for (TViwData *view : Target->Views()) {
        if (!view->Uses.empty())
            continue;
        for (const QString &name : namesInSource(view->Source)) {
            if (TTblData *table = Target->Tables().find(name))
                TDbObj::link(view, DepView, table, DepTable);
            else if (TViwData *other = Target->Views().find(name); other && other != view)
                TDbObj::link(view, DepView, other, DepView);
            else if (TPrcData *procedure = Target->Procedures().find(TPrcData::listKey(name, false)))
                TDbObj::link(view, DepView, procedure, DepProcedure);
        }
    }
}

bool TIbParser::SkipComment()
{
    const int line = Line;
    const int column = Column;
    if (CurChar == QLatin1Char('/') && PeekChar() == QLatin1Char('*')) {
        NextChar();
        for (;;) {
            const QChar c = NextChar();
            if (c.isNull()) {
                ErrorAt(QStringLiteral("Missing: end of comment \"*/\"."), line, column);
                return true;
            }
            if (c == QLatin1Char('*') && PeekChar() == QLatin1Char('/')) {
                NextChar();
                return true;
            }
        }
    }
    if (CurChar == QLatin1Char('-') && PeekChar() == QLatin1Char('-')) {
        int end = Pos;
        while (end < Text.size() && Text.at(end) != QLatin1Char('\r') && Text.at(end) != QLatin1Char('\n'))
            ++end;
        // An extract writes its terminator right after a source; after a source
        // that ends in a comment it lands in the comment, and it ends the
        // statement when a statement follows.
        int stop = end;
        const QStringView rest = QStringView(Text).mid(Pos, end - Pos).trimmed();
        if (!Terminator.isEmpty() && rest.endsWith(Terminator) && statementFollows(end))
            stop = int(QStringView(Text).left(end).lastIndexOf(Terminator));
        while (Pos < stop)
            NextChar();
        return true;
    }
    return false;
}

bool TIbParser::statementFollows(int from) const
{
    static const QSet<QString> starts{
        QStringLiteral("CREATE"),  QStringLiteral("ALTER"),    QStringLiteral("RECREATE"), QStringLiteral("COMMIT"),
        QStringLiteral("SET"),     QStringLiteral("GRANT"),    QStringLiteral("REVOKE"),   QStringLiteral("COMMENT"),
        QStringLiteral("DROP"),    QStringLiteral("DESCRIBE"), QStringLiteral("CONNECT"),
    };
    int i = from;
    const int n = int(Text.size());
    QStringList words;
    while (i < n && words.size() < 2) {
        const QChar c = Text.at(i);
        if (const int after = afterComment(Text, i); after != i) {
            i = after;
        } else if (c.isSpace()) {
            ++i;
        } else if (isIdentChar(c)) {
            const int start = i;
            while (i < n && isIdentChar(Text.at(i)))
                ++i;
            words << Text.mid(start, i - start).toUpper();
        } else {
            break;
        }
    }
    if (words.isEmpty())
        return i >= n;
    if (words.first() == QLatin1String("DECLARE"))
        return words.size() > 1 && (words[1] == QLatin1String("EXTERNAL") || words[1] == QLatin1String("FILTER"));
    return starts.contains(words.first());
}

int TIbParser::KeywordCode(const QString &upperWord) const
{
    return keywordIndex().value(upperWord, TokIdent);
}

QString TIbParser::TokenName(int code) const
{
    for (const TResWordSymb &s : kWords)
        if (s.code == code)
            return QLatin1String(s.word);
    return TParser::TokenName(code);
}

QString TIbParser::rawToTerminator(bool *found)
{
    const int start = Pos;
    *found = false;
    for (;;) {
        const QChar c = NextChar();
        if (c.isNull())
            return Text.mid(start);
        if (atTerminator()) {
            const int end = Pos - 1;
            TokenLine = Line;
            TokenColumn = Column;
            TokenPos = end;
            for (int i = 1; i < Terminator.size(); ++i)
                NextChar();
            *found = true;
            return Text.mid(start, end - start);
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            if (!skipQuoted())
                return Text.mid(start);
        } else if ((c == QLatin1Char('/') && PeekChar() == QLatin1Char('*'))
                   || (c == QLatin1Char('-') && PeekChar() == QLatin1Char('-'))) {
            SkipComment();
        }
    }
}

QString TIbParser::readBodyRaw()
{
    const int line = TokenLine;
    const int column = TokenColumn;
    bool found = false;
    const QString body = rawToTerminator(&found);
    if (found) {
        Token = TokTerm;
        TokenText = Terminator;
    } else {
        Token = TokEof;
        ErrorAt(QStringLiteral("Missing: <Term>. The statement does not end."), line, column);
    }
    return body;
}

QString TIbParser::ReadBody()
{
    return crlfBody(readBodyRaw());
}

QString TIbParser::crlfBody(const QString &raw)
{
    return crlfLines(raw.trimmed());
}

QString TIbParser::crlfLines(const QString &raw)
{
    QString text = raw;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), CRLF);
    return text;
}

void TIbParser::skipStatement()
{
    if (Token == TokEof)
        return;
    if (Token != TokTerm) {
        bool found = false;
        rawToTerminator(&found);
        if (!found) {
            Token = TokEof;
            return;
        }
    }
    NextToken();
}

void TIbParser::endStatement()
{
    if (Token == TokTerm) {
        NextToken();
        return;
    }
    Error(QStringLiteral("Missing: <Term>."));
    skipStatement();
}

bool TIbParser::peekWord(const char *word) const
{
    int i = Pos;
    while (i < Text.size() && Text.at(i).isSpace())
        ++i;
    const QLatin1String w(word);
    if (QStringView(Text).mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
        return false;
    const int after = i + int(w.size());
    return after >= Text.size() || !isIdentChar(Text.at(after));
}

QString TIbParser::nameThenNext()
{
    const QString name = ReadName();
    if (Token != TokTerm && Token != TokEof)
        NextToken();
    return name;
}

QStringList TIbParser::nameList()
{
    QStringList names;
    Expect(TokLParen);
    if (Token != TokLParen)
        return names;
    NextToken();
    for (;;) {
        names << nameThenNext();
        if (Token != TokComma)
            break;
        NextToken();
    }
    ExpectThenNext(TokRParen);
    return names;
}

void TIbParser::readStatement()
{
    switch (Token) {
    case TokTerm: NextToken(); return; // an empty statement
    case KwSet: readSet(); return;
    case KwDeclare: readDeclareFunction(); return;
    case KwCommit:
        NextToken();
        if (Token == KwWork)
            NextToken();
        endStatement();
        return;
    case KwGrant: readGrant(); return;
    case KwDescribe: readDescribe(); return;
    case KwCreate:
    case KwRecreate: readCreate(); return;
    case KwAlter: readAlter(); return;
    case KwComment: readComment(); return;
    case KwConnect: readDatabase(); return;
    default:
        Error(QStringLiteral("Missing: DDL-statement..."));
        skipStatement();
    }
}

void TIbParser::readSet()
{
    NextToken();
    switch (Token) {
    case KwNames:
        NextToken();
        Target->ClientNames = nameThenNext();
        endStatement();
        return;
    case KwGenerator:
        NextToken();
        nameThenNext();
        ExpectThenNext(KwTo);
        if (Token == TokMinus || Token == TokPlus)
            NextToken();
        ExpectThenNext(TokInteger);
        endStatement();
        return;
    case KwAutoDdl:
        NextToken();
        if (Token == KwOn)
            AutoDdl = true;
        else if (Token == KwOff)
            AutoDdl = false;
        else
            Error(QStringLiteral("Missing: ON/OFF in \"SET AUTODDL...\""));
        NextToken();
        endStatement();
        return;
    case KwTerm: {
        while (PeekChar().isSpace())
            NextChar();
        QString term;
        while (!PeekChar().isNull() && !PeekChar().isSpace() && PeekChar() != Terminator.at(0))
            term += NextChar();
        if (term.isEmpty())
            Error(QStringLiteral("Missing: the new terminator of \"SET TERM...\""));
        NextToken();
        if (Token != TokTerm) {
            Error(QStringLiteral("Missing: <Term>."));
            skipStatement();
            return;
        }
        if (!term.isEmpty())
            Terminator = term;
        NextToken();
        return;
    }
    case KwSql:
        NextThenExpect(KwDialect);
        NextThenExpect(TokInteger);
        if (Token == TokInteger) {
            Target->Dialect = int(IntValue);
            NextToken();
        }
        endStatement();
        return;
    default:
        // SET BAIL, SET ECHO, SET LIST, ...: settings of the tool that runs the script.
        skipStatement();
    }
}

void TIbParser::readDeclareFunction()
{
    NextThenExpect(KwExternal);
    NextThenExpect(KwFunction);
    NextToken();
    auto udf = std::make_unique<TUdfData>();
    udf->Name = nameThenNext();
    if (Token != KwReturns) {
        for (;;) {
            auto argument = std::make_unique<TFldData>();
            if (!readType(*argument, TypeContext::Function)) {
                Error(QStringLiteral("Missing: argument type"));
                skipStatement();
                return;
            }
            readAttributes(*argument, TypeContext::Function, nullptr);
            finishField(*argument, TypeContext::Function);
            udf->addArgument(std::move(argument));
            if (Token != TokComma)
                break;
            NextToken();
        }
    }
    ExpectThenNext(KwReturns);
    TFldData &result = *udf->Result;
    if (Token == KwParameter) {
        NextThenExpect(TokInteger);
        // Arguments count from 1; a result "PARAMETER 0" names none.
        if (Token == TokInteger && (IntValue < 1 || IntValue > udf->Arguments.count()))
            Error(QStringLiteral("Must be: RETURNS PARAMETER 1 to ") + QString::number(udf->Arguments.count()));
        result.ParameterNumber = int(IntValue);
        NextToken();
    } else if (readType(result, TypeContext::Function)) {
        readAttributes(result, TypeContext::Function, nullptr);
        finishField(result, TypeContext::Function);
    } else {
        Error(QStringLiteral("Missing: result type"));
    }
    if (Token == KwFreeIt) {
        udf->FreeIt = true;
        NextToken();
    }
    Expect(KwEntryPoint);
    NextThenExpect(TokString);
    udf->EntryPoint = plainString();
    NextToken();
    Expect(KwModuleName);
    NextThenExpect(TokString);
    udf->ModuleName = plainString();
    NextToken();
    endStatement();
    Target->add(std::move(udf));
}

void TIbParser::readDescribe()
{
    NextToken();
    const int kind = Token;
    NextToken();
    TDbObj *object = nullptr;
    TDbObj *second = nullptr;
    switch (kind) {
    case KwField: {
        const QString field = nameThenNext();
        ExpectThenNext(KwTable);
        const QString table = nameThenNext();
        if (TTblData *t = Target->Tables().find(table))
            object = t->Fields.find(field);
        break;
    }
    case KwParameter: {
        const QString param = nameThenNext();
        ExpectThenNext(KwProcedure);
        const QString procedure = nameThenNext();
        if (TPrcData *p = Target->Procedures().find(TPrcData::listKey(procedure, false))) {
            object = p->InputParams.find(param);
            if (!object)
                object = p->OutputParams.find(param);
        }
        break;
    }
    case KwFunction: object = Target->Functions().find(nameThenNext()); break;
    case KwIndex: object = Target->Indexes().find(nameThenNext()); break;
    case KwException: object = Target->Exceptions().find(nameThenNext()); break;
    case KwProcedure: object = Target->Procedures().find(TPrcData::listKey(nameThenNext(), false)); break;
    case KwTrigger: object = Target->Triggers().find(nameThenNext()); break;
    case KwView: object = Target->Views().find(nameThenNext()); break;
    case KwTable: object = Target->Tables().find(nameThenNext()); break;
    case KwDomain:
        if (TDmnData *d = Target->Domains().find(nameThenNext())) {
            object = d;
            second = d->Body.get();
        }
        break;
    default:
        Error(QStringLiteral("Description for unknown object: ") + TokenName(kind));
        skipStatement();
        return;
    }
    Expect(TokString);
    if (Token == TokString) {
        // The text keeps its doubled quotes here; SetDescription makes them single.
        if (object)
            object->SetDescription(StringValue);
        if (second)
            second->SetDescription(StringValue);
        NextToken();
    }
    endStatement();
}

template<class T>
void TIbParser::replaceEarlier(TObjList<T> &list, T &fresh)
{
    const int i = m_replace == Replacing::None ? -1 : list.indexOf(fresh.Name);
    if (i < 0)
        return;
    // CREATE OR ALTER keeps the object and its comment; RECREATE drops both.
    if (m_replace == Replacing::CreateOrAlter && fresh.Description.isEmpty())
        fresh.Description = list.at(i)->Description;
    list.removeAt(i);
}

void TIbParser::dropEarlierTable(const QString &name)
{
    const int i = Target->Tables().indexOf(name);
    if (i < 0)
        return;
    // The server drops the table's keys, checks, indices and triggers with it.
    std::vector<TCtrData *> constraints;
    for (TCtrData *c : Target->Constraints())
        if (QString::compare(c->TableName, name, Qt::CaseInsensitive) == 0)
            constraints.push_back(c);
    for (TCtrData *c : constraints)
        Target->removeConstraint(c);
    for (int k = Target->Indexes().count() - 1; k >= 0; --k)
        if (QString::compare(Target->Indexes().at(k)->TableName, name, Qt::CaseInsensitive) == 0)
            Target->Indexes().removeAt(k);
    for (int k = Target->Triggers().count() - 1; k >= 0; --k)
        if (QString::compare(Target->Triggers().at(k)->RelationName, name, Qt::CaseInsensitive) == 0)
            Target->Triggers().removeAt(k);
    Target->Tables().removeAt(i);
}

void TIbParser::readCreate()
{
    // RECREATE and CREATE OR ALTER replace what an earlier statement made.
    m_replace = Token == KwRecreate ? Replacing::Recreate : Replacing::None;
    NextToken();
    if (Token == KwOr) {
        NextThenExpect(KwAlter);
        NextToken();
        m_replace = Replacing::CreateOrAlter;
    }
    const bool replace = m_replace != Replacing::None;
    switch (Token) {
    case KwUnique:
    case KwAsc:
    case KwDesc:
    case KwIndex: readIndex(); return;
    case KwGenerator:
    case KwSequence: {
        NextToken();
        auto generator = std::make_unique<TGnrData>();
        generator->Name = nameThenNext();
        skipStatement(); // START WITH, INCREMENT BY: values, not metadata
        replaceEarlier(Target->Generators(), *generator);
        if (!Target->Generators().contains(generator->Name))
            Target->add(std::move(generator));
        return;
    }
    case KwCollation: readCollation(); return;
    case KwException: {
        NextToken();
        auto exception = std::make_unique<TExcData>();
        exception->Name = nameThenNext();
        Expect(TokString);
        if (Token == TokString) {
            exception->Message = plainString();
            NextToken();
        }
        endStatement();
        replaceEarlier(Target->Exceptions(), *exception);
        Target->add(std::move(exception));
        return;
    }
    case KwProcedure: readProcedure(replace ? Replace::CreateOrAlter : Replace::Create); return;
    case KwFunction: readProcedure(replace ? Replace::CreateOrAlter : Replace::Create, true); return;
    case KwTrigger: readTrigger(); return;
    case KwDomain: readDomain(); return;
    case KwView: readView(); return;
    case KwRole: {
        NextToken();
        auto role = std::make_unique<TRolData>();
        role->Name = nameThenNext();
        endStatement();
        Target->add(std::move(role));
        return;
    }
    case KwDatabase: readDatabase(); return;
    case KwTable: readTable(); return;
    case TokIdent:
        if (TokenText.toUpper() == QLatin1String("GLOBAL") && peekWord("TEMPORARY")) {
            NextToken();
            NextThenExpect(KwTable);
            readTable(true);
            return;
        }
        Error(QStringLiteral("Missing: DDL-statement..."));
        skipStatement();
        return;
    default:
        Error(QStringLiteral("Missing: DDL-statement..."));
        skipStatement();
    }
}

void TIbParser::readCollation()
{
    // CREATE COLLATION name FOR charset FROM [EXTERNAL ('base') | base]
    //   [NO PAD | PAD SPACE] [CASE [IN]SENSITIVE] [ACCENT [IN]SENSITIVE] ['attributes']
    NextToken();
    auto collation = std::make_unique<TColData>();
    collation->Name = nameThenNext();
    ExpectThenNext(KwFor);
    collation->CharSet = nameThenNext().toUpper();
    if (Token != TokIdent || TokenText.toUpper() != QLatin1String("FROM")) {
        Error(QStringLiteral("Missing: FROM"));
        skipStatement();
        return;
    }
    NextToken();
    if (Token == KwExternal) {
        NextThenExpect(TokLParen);
        NextThenExpect(TokString);
        collation->BaseCollation = plainString();
        NextThenExpect(TokRParen);
        NextToken();
    } else {
        collation->BaseCollation = nameThenNext();
    }
    // An attribute left out is the base collation's; the server's own tool
    // writes every attribute that is set.
    collation->Attributes = 0;
    while (Token != TokTerm && Token != TokEof) {
        if (Token == TokString) {
            collation->SpecificAttributes = TColData::withoutVersion(plainString());
            NextToken();
            continue;
        }
        const QString word = TokenText.toUpper();
        NextToken();
        const QString second = TokenText.toUpper();
        const bool insensitive = second == QLatin1String("INSENSITIVE");
        if (word == QLatin1String("PAD") && second == QLatin1String("SPACE")) {
            collation->Attributes |= TColData::PadSpace;
        } else if (word == QLatin1String("NO") && second == QLatin1String("PAD")) {
            collation->Attributes &= ~TColData::PadSpace;
        } else if ((word == QLatin1String("CASE") || word == QLatin1String("ACCENT"))
                   && (insensitive || second == QLatin1String("SENSITIVE"))) {
            const int bit = word == QLatin1String("CASE") ? TColData::CaseInsensitive : TColData::AccentInsensitive;
            collation->Attributes = insensitive ? (collation->Attributes | bit) : (collation->Attributes & ~bit);
        } else {
            Error(QStringLiteral("Missing: collation attribute"));
            skipStatement();
            return;
        }
        NextToken();
    }
    endStatement();
    replaceEarlier(Target->Collations(), *collation);
    Target->add(std::move(collation));
}

void TIbParser::readAlter()
{
    NextToken();
    switch (Token) {
    case KwIndex: readAlterIndex(); return;
    case KwProcedure: readProcedure(Replace::Alter); return;
    case KwFunction: readProcedure(Replace::Alter, true); return;
    case KwTrigger: readAlterTrigger(); return;
    case KwTable: readAlterTable(); return;
    case KwDomain: readAlterDomain(); return;
    default:
        Error(QStringLiteral("Missing: DDL-statement..."));
        skipStatement();
    }
}

void TIbParser::readDatabase()
{
    NextThenExpect(TokString);
    if (Token == TokString) {
        Target->DatabaseFile = plainString();
        NextToken();
    }
    while (Token != TokTerm && Token != TokEof) {
        switch (Token) {
        case KwDefault:
            NextThenExpect(KwChar);
            NextThenExpect(KwSet);
            NextToken();
            Target->CharacterSet = nameThenNext().toUpper();
            break;
        case KwPageSize:
            NextToken();
            if (Token == TokEquals)
                NextToken();
            Expect(TokInteger);
            Target->PageSize = int(IntValue);
            NextToken();
            break;
        case KwUser:
        case KwPassword:
            NextThenExpect(TokString);
            NextToken();
            break;
        default:
            Error(QStringLiteral("Missing: <Term>."));
            skipStatement();
            return;
        }
    }
    endStatement();
}

void TIbParser::readDomain()
{
    NextToken();
    auto domain = std::make_unique<TDmnData>();
    domain->Name = nameThenNext();
    CurrentField = domain->Name;
    ExpectThenNext(KwAs);
    TFldData &body = *domain->Body;
    if (!readType(body, TypeContext::Domain)) {
        Error(QStringLiteral("Missing: domain type"));
        skipStatement();
        return;
    }
    readAttributes(body, TypeContext::Domain, nullptr);
    finishField(body, TypeContext::Domain);
    endStatement();
    Target->add(std::move(domain));
}

bool TIbParser::readType(TFldData &field, TypeContext context)
{
    const bool column = context == TypeContext::Column || context == TypeContext::Parameter;
    switch (Token) {
    case KwInteger: field.FieldType = FtInteger; break;
    case KwSmallInt: field.FieldType = FtSmallInt; break;
    case KwBigInt: field.FieldType = FtBigInt; break;
    case KwBoolean: field.FieldType = FtBoolean; break;
    case KwFloat: field.FieldType = FtFloat; break;
    case KwDate: field.FieldType = FtDate; break;
    case KwTime: field.FieldType = FtTime; break;
    case KwTimestamp: field.FieldType = FtTimestamp; break;
    case KwDouble:
        NextThenExpect(KwPrecision);
        field.FieldType = FtDoublePrecision;
        break;
    case KwCString:
        if (column)
            return false;
        [[fallthrough]];
    case KwChar:
    case KwVarchar:
        field.FieldType = Token == KwChar ? FtChar : Token == KwVarchar ? FtVarchar : FtCString;
        NextThenExpect(TokLParen);
        NextThenExpect(TokInteger);
        field.Length = int(IntValue);
        NextThenExpect(TokRParen);
        break;
    case KwDecimal:
    case KwNumeric: {
        const bool decimal = Token == KwDecimal;
        NextToken();
        const bool closed = readPrecisionBody(field);
        field.FieldType = numericStorageType(decimal, field.Precision, dialect());
        if (field.FieldType != FtDoublePrecision)
            field.SubType = decimal ? 2 : 1;
        if (!closed)
            return true;
        break;
    }
    case KwBlob:
        field.FieldType = FtBlob;
        NextToken();
        for (;;) {
            if (Token == KwSubType) {
                NextToken();
                const QString word = TokenText.toUpper();
                if (Token == TokIdent && word == QLatin1String("TEXT")) {
                    field.SubType = 1;
                } else if (Token == TokIdent && word == QLatin1String("BLR")) {
                    field.SubType = 2;
                } else {
                    const bool negative = Token == TokMinus;
                    if (negative || Token == TokPlus)
                        NextToken();
                    Expect(TokInteger);
                    // The server keeps a sub-type as a SMALLINT: -32768 to 32767.
                    const qint64 value = negative ? -IntValue : IntValue;
                    if (value < -32768 || value > 32767)
                        Error(QStringLiteral("SUB_TYPE out of range: ") + QString::number(value));
                    else
                        field.SubType = int(value);
                }
                NextToken();
            } else if (Token == KwSegment) {
                NextThenExpect(KwSize);
                NextThenExpect(TokInteger);
                field.SegmentSize = int(IntValue);
                NextToken();
            } else if (Token == TokLParen) {
                NextThenExpect(TokInteger);
                field.SegmentSize = int(IntValue);
                NextToken();
                if (Token == TokComma) {
                    NextThenExpect(TokInteger);
                    field.SubType = int(IntValue);
                    NextToken();
                }
                ExpectThenNext(TokRParen);
            } else {
                return true;
            }
        }
    case KwComputed:
        if (context != TypeContext::Column)
            return false;
        if (peekWord("BY"))
            NextToken();
        // The expression as the server keeps it, over as many lines as it takes.
        field.ComputedSource = crlfBody(ReadParenthesised());
        break;
    default: {
        const bool quoted = Token == TokString && QuoteChar == QLatin1Char('"');
        if (Token != TokIdent && !(column && quoted))
            return false;
        if (context == TypeContext::Parameter && Token == TokIdent && TokenText.toUpper() == QLatin1String("TYPE")
            && peekWord("OF")) {
            NextToken();
            NextToken();
            field.TypeOf = true;
            if (Token == TokIdent && TokenText.toUpper() == QLatin1String("COLUMN")) {
                // TYPE OF COLUMN table.column: the type follows that column.
                NextToken();
                field.TypeOfTable = ReadName();
                NextThenExpect(TokDot);
                NextToken();
                field.TypeOfField = ReadName();
                field.TypeOf = false;
                // The parameter carries the column's type, as extraction reads it.
                const TTblData *table = Target->Tables().find(field.TypeOfTable);
                if (!table) {
                    // A system table's column, or a view's that isql writes after the
                    // procedure headers: the name is checked when the script is read.
                    if (!isSystemRelation(field.TypeOfTable))
                        m_typeOfRelations.push_back({field.TypeOfTable, TokenLine, TokenColumn});
                } else if (const TFldData *column = table->Fields.find(field.TypeOfField)) {
                    field.FieldType = column->FieldType;
                    field.Length = column->Length;
                    field.Precision = column->Precision;
                    field.Scale = column->Scale;
                    field.SubType = column->SubType;
                    field.SegmentSize = column->SegmentSize;
                    field.CharSet = column->CharSet;
                    field.DomainName = column->DomainName;
                    field.DomainIndex = column->DomainIndex;
                } else {
                    Error(QStringLiteral("TYPE OF COLUMN: column not defined..."));
                }
                NextToken();
                return true;
            }
        }
        const QString name = ReadName();
        const TDmnData *domain = Target->Domains().find(name);
        if (!domain && name.startsWith(QLatin1String("RDB$"))) {
            if (const TSystemDomain *system = findSystemDomain(name)) {
                setSystemDomainType(field, *system);
                break;
            }
        }
        if (!domain) {
            Error(QStringLiteral("? DOMAIN field type. Domain not define..."));
        } else {
            // A column of a domain carries the domain's type, as extraction reads it.
            const TFldData &body = *domain->Body;
            field.Length = body.Length;
            field.Precision = body.Precision;
            field.Scale = body.Scale;
            field.SubType = body.SubType;
            field.SegmentSize = body.SegmentSize;
            field.CharSet = body.CharSet;
            field.DomainIndex = Target->Domains().indexOf(name);
            field.DomainName = domain->Name;
        }
        field.FieldType = FtDomain;
        break;
    }
    }
    if (!field.isDomainBased() && !field.isComputed())
        readDimensions(field);
    NextToken();
    if (context == TypeContext::Column && Token == TokIdent && TokenText.toUpper() == QLatin1String("GENERATED")) {
        // GENERATED BY DEFAULT AS IDENTITY [(START WITH n)]
        NextThenExpect(KwBy);
        NextThenExpect(KwDefault);
        NextThenExpect(KwAs);
        NextToken();
        if (Token != TokIdent || TokenText.toUpper() != QLatin1String("IDENTITY"))
            Error(QStringLiteral("Missing: IDENTITY"));
        field.Identity = true;
        if (PeekChar() == QLatin1Char('(') || peekWord("("))
            ReadParenthesised();
        NextToken();
    }
    if (Token == KwChar && context == TypeContext::Column && !field.isComputed() && peekWord("SET")) {
        // "C VARCHAR(20) CHARACTER SET UTF8 COMPUTED BY (...)", as isql writes it.
        NextThenExpect(KwSet);
        NextToken();
        field.CharSet = nameThenNext();
    }
    if (Token == KwComputed && context == TypeContext::Column && !field.isComputed()) {
        // "C BIGINT COMPUTED BY (...)": the type the server gives the expression.
        if (peekWord("BY"))
            NextToken();
        field.ComputedSource = crlfBody(ReadParenthesised());
        NextToken();
    }
    return true;
}

void TIbParser::readDimensions(TFldData &field)
{
    int i = Pos;
    while (i < Text.size() && Text.at(i).isSpace())
        ++i;
    if (i >= Text.size() || Text.at(i) != QLatin1Char('['))
        return;
    while (Pos <= i)
        NextChar();
    const int line = Line;
    const int column = Column;
    QString raw;
    for (;;) {
        const QChar c = NextChar();
        if (c.isNull()) {
            ErrorAt(QStringLiteral("Missing: \"]\"."), line, column);
            return;
        }
        if (c == QLatin1Char(']'))
            break;
        raw += c;
    }
    // Bounds as the server keeps them: a single number n is 1:n.
    QStringList bounds;
    for (const QString &part : raw.split(QLatin1Char(','))) {
        const QStringList ends = part.trimmed().split(QLatin1Char(':'));
        bool ok = ends.size() <= 2;
        QStringList numbers;
        for (const QString &end : ends) {
            bool isNumber = false;
            // isql writes -1 as 4294967295: the bound is a 32-bit number.
            numbers << QString::number(qint32(quint32(end.trimmed().toLongLong(&isNumber))));
            ok = ok && isNumber;
        }
        if (!ok) {
            ErrorAt(QStringLiteral("Must be: array bounds [n] or [lower:upper]"), line, column);
            return;
        }
        bounds << (numbers.size() == 1 ? QStringLiteral("1:") + numbers.at(0) : numbers.join(QLatin1Char(':')));
    }
    field.Dimensions = QLatin1Char('[') + bounds.join(QLatin1String(", ")) + QLatin1Char(']');
}

QString TIbParser::readDefault()
{
    QString value;
    switch (Token) {
    case TokIdent:
    case KwNull:
    case KwUser: {
        value = TokenText;
        int i = Pos;
        while (i < Text.size() && Text.at(i).isSpace())
            ++i;
        if (Token == TokIdent && i < Text.size() && Text.at(i) == QLatin1Char('('))
            value += ReadParenthesised(); // CURRENT_TIMESTAMP(0)
        break;
    }
    case TokFloat:
    case TokInteger: value = StringValue; break;
    case TokString: value = QuoteChar + StringValue + QuoteChar; break;
    case TokMinus:
    case TokPlus: {
        const bool minus = Token == TokMinus;
        const QString sign = TokenText;
        NextToken();
        if (Token != TokInteger && Token != TokFloat) {
            Error(QStringLiteral("DEFAUT ") + sign + TokenText + QStringLiteral(" error..."));
            return QString();
        }
        value = (minus ? QStringLiteral("-") : QString()) + StringValue;
        break;
    }
    default:
        Error(QStringLiteral("DEFAUT ") + TokenText + QStringLiteral(" error..."));
        return QString();
    }
    NextToken();
    return value;
}

void TIbParser::readAttributes(TFldData &field, TypeContext context, TTblData *table)
{
    for (;;) {
        switch (Token) {
        case KwDefault:
        case TokEquals: {
            if (Token == TokEquals && context != TypeContext::Parameter)
                return;
            NextToken();
            // Kept as typed up to the next word, comments included, as the server keeps it.
            const int start = TokenPos;
            const int errors = int(Errors.size());
            readDefault();
            if (int(Errors.size()) == errors) {
                // With the line breaks extraction gives a source.
                field.DefaultSource = crlfBody(Text.mid(start, TokenPos - start));
                if (field.DefaultSource.startsWith(QLatin1Char('+')))
                    field.DefaultSource = field.DefaultSource.mid(1).trimmed();
            }
            break;
        }
        case KwPrimary:
        case KwUnique:
        case KwReferences:
        case KwConstraint: {
            if (context != TypeContext::Column || !table)
                return;
            QString constraintName;
            if (Token == KwConstraint) {
                NextToken();
                constraintName = nameThenNext();
            }
            if (Token == KwPrimary)
                field.Nullable = false;
            if (Token == KwCheck) {
                field.CheckSource.clear();
                auto check = std::make_unique<TCtrData>();
                check->ConstraintType = CtrCheck;
                check->TableName = table->Name;
                check->ConstraintName = constraintName;
                check->Name = constraintName;
                check->CheckSource = crlfLines(ReadParenthesised(true));
                addConstraint(std::move(check), m_creating == table);
                NextToken();
                break;
            }
            readConstraint(table->Name, constraintName, m_creating == table, field.Name);
            break;
        }
        case KwNot:
            NextThenExpect(KwNull);
            field.Nullable = false;
            NextToken();
            break;
        case KwCheck:
            if (context == TypeContext::Column && table) {
                // The server files a column's CHECK as a check constraint of the table.
                auto check = std::make_unique<TCtrData>();
                check->ConstraintType = CtrCheck;
                check->TableName = table->Name;
                check->CheckSource = crlfLines(ReadParenthesised(true));
                addConstraint(std::move(check), true);
            } else {
                field.CheckSource = crlfBody(ReadParenthesised());
            }
            NextToken();
            break;
        case KwCollate:
            NextToken();
            field.Collation = nameThenNext();
            break;
        case KwBy:
            NextToken();
            if (Token == KwDescriptor)
                field.ByDescriptor = true;
            else if (Token == KwValue)
                field.ByValue = true;
            else
                Error(QStringLiteral("Must be: DESCRIPTOR/VALUE"));
            NextToken();
            break;
        case KwChar:
            NextThenExpect(KwSet);
            NextToken();
            field.CharSet = nameThenNext();
            break;
        default: return;
        }
    }
}

void TIbParser::finishField(TFldData &field, TypeContext context)
{
    if (field.FieldType == FtBlob && context == TypeContext::Domain)
        field.SubTypeName = field.SubType == 1 ? QStringLiteral("TEXT") : field.SubType == 2 ? QStringLiteral("BLR") : QString();
    else
        field.SubTypeName.clear();
    if (field.isDomainBased() || field.isComputed())
        return;
    if (const int bytes = storageLength(field.FieldType, dialect()))
        field.Length = bytes;
    // Character set and collation as extraction keeps them: only for text, the
    // collation only when it is not the character set's default.
    if (field.isText() || (field.FieldType == FtBlob && field.SubType == 1)) {
        if (field.CharSet.isEmpty())
            field.CharSet = Target->CharacterSet;
        if (QString::compare(field.Collation, field.CharSet, Qt::CaseInsensitive) == 0
            || field.Collation == QLatin1String("NONE"))
            field.Collation.clear();
    } else {
        field.CharSet.clear();
        field.Collation.clear();
    }
}

void TIbParser::readColumn(TFldData &field, TypeContext context, TTblData *table)
{
    field.Name = nameThenNext();
    CurrentField = field.Name;
    if (!readType(field, context)) {
        Error(QStringLiteral("Missing: field type"));
        return;
    }
    readAttributes(field, context, table);
    finishField(field, context);
}

void TIbParser::readTable(bool global)
{
    NextToken();
    auto table = std::make_unique<TTblData>();
    table->Name = nameThenNext();
    Expect(TokLParen);
    if (Token != TokLParen) {
        skipStatement();
        return;
    }
    NextToken();
    m_creating = table.get();
    int position = 0;
    for (;;) {
        switch (Token) {
        case KwPrimary:
        case KwUnique:
        case KwForeign:
        case KwCheck: readConstraint(table->Name, QString(), true); break;
        case KwConstraint: {
            NextToken();
            const QString name = nameThenNext();
            readConstraint(table->Name, name, true);
            break;
        }
        default: {
            auto field = std::make_unique<TFldData>();
            readColumn(*field, TypeContext::Column, table.get());
            field->Position = position++;
            table->addField(std::move(field));
            break;
        }
        }
        if (Token != TokComma)
            break;
        NextToken();
    }
    m_creating = nullptr;
    ExpectThenNext(TokRParen);
    if (Token == KwOn) {
        // ON COMMIT DELETE ROWS / ON COMMIT PRESERVE ROWS of a global temporary table.
        NextToken();
        NextToken();
        const QString kind = TokenText.toUpper();
        table->TemporaryType = kind == QLatin1String("PRESERVE") ? TTblData::TempPreserveRows : TTblData::TempDeleteRows;
        NextToken();
        NextToken();
    } else if (global) {
        table->TemporaryType = TTblData::TempDeleteRows;
    }
    endStatement();
    if (m_replace == Replacing::Recreate)
        dropEarlierTable(table->Name);
    Target->add(std::move(table));
}

void TIbParser::readAlterTable()
{
    NextToken();
    const QString tableName = nameThenNext();
    TTblData *table = Target->Tables().find(tableName);
    // Clauses one after another, as isql writes the computed columns of a table.
    for (;;) {
        if (Token == KwAlter) {
            if (!readAlterColumn(table))
                return;
        } else if (Token == KwAdd) {
            NextToken();
            switch (Token) {
            case KwPrimary:
            case KwUnique:
            case KwForeign:
            case KwCheck: readConstraint(tableName, QString(), false); break;
            case KwConstraint: {
                NextToken();
                const QString name = nameThenNext();
                readConstraint(tableName, name, false);
                break;
            }
            default: {
                if (!table) {
                    Error(QStringLiteral("Field added to Unknown table: ") + tableName);
                    skipStatement();
                    return;
                }
                auto field = std::make_unique<TFldData>();
                readColumn(*field, TypeContext::Column, table);
                field->Position = table->Fields.count();
                table->addField(std::move(field));
                break;
            }
            }
        } else {
            Error(QStringLiteral("Unknown symbol"));
            skipStatement();
            return;
        }
        if (Token != TokComma)
            break;
        NextToken();
    }
    endStatement();
}

bool TIbParser::readAlterColumn(TTblData *table)
{
    // ALTER [COLUMN] c TYPE <type> [COMPUTED BY (...)], as isql writes computed columns.
    NextToken();
    if (Token == TokIdent && TokenText.toUpper() == QLatin1String("COLUMN"))
        NextToken();
    const QString column = nameThenNext();
    TFldData *field = table ? table->Fields.find(column) : nullptr;
    if (!field || Token != TokIdent || TokenText.toUpper() != QLatin1String("TYPE")) {
        Error(QStringLiteral("Unknown symbol"));
        skipStatement();
        return false;
    }
    NextToken();
    TFldData changed;
    if (!readType(changed, TypeContext::Column)) {
        Error(QStringLiteral("Missing: field type"));
        skipStatement();
        return false;
    }
    finishField(changed, TypeContext::Column);
    // isql names a computed column's collation only in the placeholder it
    // creates the column with: "(CAST(NULL AS ...) COLLATE name)".
    static const QRegularExpression placeholder(
        QStringLiteral("^\\(\\s*CAST\\s*\\(\\s*NULL\\s+AS\\s.*\\)\\s*COLLATE\\s+(\\w+)\\s*\\)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch collate = placeholder.match(field->ComputedSource.trimmed());
    if (changed.isComputed() && changed.Collation.isEmpty() && collate.hasMatch())
        changed.Collation = collate.captured(1).toUpper();
    const QString name = field->Name;
    const int position = field->Position;
    const bool nullable = field->Nullable;
    const QString defaultSource = field->DefaultSource;
    field->CopyFrom(changed);
    field->Name = name;
    field->Position = position;
    field->Nullable = nullable;
    field->DefaultSource = defaultSource;
    return true;
}

void TIbParser::readConstraint(const QString &tableName, const QString &constraintName, bool inCreate,
                               const QString &column)
{
    auto c = std::make_unique<TCtrData>();
    c->TableName = tableName;
    c->ConstraintName = constraintName;
    c->Name = constraintName;
    // A key written after a column names no columns: it is that column's.
    auto columns = [&] { return column.isEmpty() ? nameList() : QStringList{column}; };
    switch (Token) {
    case KwPrimary:
        NextThenExpect(KwKey);
        NextToken();
        c->ConstraintType = CtrPrimaryKey;
        c->Columns = columns();
        break;
    case KwUnique:
        NextToken();
        c->ConstraintType = CtrUnique;
        c->Columns = columns();
        break;
    case KwReferences:
        if (column.isEmpty()) {
            Error(QStringLiteral("Missing: PRIMARY... or UNIQUE..."));
            return;
        }
        [[fallthrough]];
    case KwCheck:
        c->ConstraintType = CtrCheck;
        // As the server keeps a check's source: everything after the word CHECK.
        c->CheckSource = crlfLines(ReadParenthesised(true));
        NextToken();
        break;
    case KwForeign:
        c->ConstraintType = CtrForeignKey;
        if (Token == KwForeign) {
            NextThenExpect(KwKey);
            NextToken();
            c->Columns = nameList();
        } else {
            c->Columns = {column};
        }
        ExpectThenNext(KwReferences);
        c->RefTable = nameThenNext();
        if (Token == TokLParen)
            c->RefColumns = nameList();
        else
            // Without columns the key references the primary key, as the server
            // records it; keyed that way it meets the key of an extracted set.
            for (TCtrData *key : Target->PrimaryKeys())
                if (QString::compare(key->TableName, c->RefTable, Qt::CaseInsensitive) == 0)
                    c->RefColumns = key->Columns;
        while (Token == KwOn) {
            NextToken();
            const bool update = Token == KwUpdate;
            if (!update && Token != KwDelete)
                Error(QStringLiteral("Missing: UPDATE/DELETE"));
            NextToken();
            int rule = RuleNone;
            if (Token == KwCascade) {
                rule = RuleCascade;
            } else if (Token == KwSet) {
                NextToken();
                if (Token == KwNull)
                    rule = RuleSetNull;
                else if (Token == KwDefault)
                    rule = RuleSetDefault;
                else
                    Error(QStringLiteral("Missing: DEFAULT/NULL"));
            } else if (Token == KwNo) {
                NextThenExpect(KwAction);
                rule = RuleNoAction;
            } else {
                Error(QStringLiteral("Missing: CASCADE/SET NULL/SET DEFAULT/NO ACTION"));
            }
            NextToken();
            (update ? c->OnUpdate : c->OnDelete) = rule;
        }
        break;
    default:
        Error(QStringLiteral("Missing: PRIMARY... or UNIQUE..."));
        return;
    }
    if (Token == TokIdent && TokenText.toUpper() == QLatin1String("USING")) {
        NextToken();
        if (Token == KwAsc || Token == KwDesc || (Token == TokIdent && TokenText.toUpper() == QLatin1String("ASCENDING"))
            || (Token == TokIdent && TokenText.toUpper() == QLatin1String("DESCENDING")))
            NextToken();
        ExpectThenNext(KwIndex);
        const QString index = nameThenNext();
        // An index of the constraint's own name is the one the server would give it.
        if (index != constraintName)
            c->UsingIndex = index;
    }
    addConstraint(std::move(c), inCreate);
}

// A database keeps a parameter of a system domain with the domain's base type;
// so does the reader, as extraction reads it.
void TIbParser::setSystemDomainType(TFldData &field, const TSystemDomain &system) const
{
    field.SystemType = system.type;
    field.FieldType = fieldTypeFromSystem(system.type, dialect());
    field.Scale = -system.scale;
    field.Precision = system.precision;
    field.Length = system.length;
    field.SubType = system.subType;
    field.SegmentSize = system.segmentLength;
    field.SetCharSet(system.charSetId, QLatin1String(system.charSet), QLatin1String(system.collation),
                     system.collationId);
}

bool TIbParser::notNullDomain(const TFldData &field) const
{
    if (!field.isDomainBased())
        return false;
    const TDmnData *domain = Target->Domains().find(field.DomainName);
    return domain && !domain->Body->Nullable;
}

void TIbParser::addConstraint(std::unique_ptr<TCtrData> c, bool inCreate)
{
    if (c->ConstraintType == CtrPrimaryKey) {
        if (!inCreate && !Target->Tables().contains(c->TableName)) {
            Error(QStringLiteral("Primary Key defined for Unknown table: ") + c->TableName);
            return;
        }
        for (TCtrData *existing : Target->PrimaryKeys()) {
            if (QString::compare(existing->TableName, c->TableName, Qt::CaseInsensitive) != 0)
                continue;
            if (c->ConstraintName.isEmpty()) {
                DiffNotes << QStringLiteral("Duplicate Primary Key, Table: ") + c->TableName
                                 + QStringLiteral(" (convert to Unique)")
                          << existing->GetCreateText() << c->GetCreateText();
                c->ConstraintType = CtrUnique;
                DiffNotes << c->GetCreateText() << QString();
            } else {
                DiffNotes << QStringLiteral("Duplicate Primary Key, Table: ") + c->TableName
                          << existing->GetCreateText() << c->GetCreateText() << QString();
            }
            return;
        }
        // The server makes the columns of a primary key NOT NULL; a column of a
        // NOT NULL domain keeps what the script says of its own (a key added
        // later leaves it without), as the server's tool writes it.
        TTblData *table = m_creating && QString::compare(m_creating->Name, c->TableName, Qt::CaseInsensitive) == 0
                              ? m_creating
                              : Target->Tables().find(c->TableName);
        if (table)
            for (const QString &column : std::as_const(c->Columns))
                if (TFldData *f = table->Fields.find(column); f && !notNullDomain(*f))
                    f->Nullable = false;
    } else if (c->ConstraintType == CtrForeignKey && Target->Constraints().contains(c->KeyText())) {
        DiffNotes << QStringLiteral("Duplicate Foreign Key:") << c->GetCreateText() << QString();
        return;
    }
    Target->add(std::move(c));
}

void TIbParser::readIndex()
{
    auto index = std::make_unique<TIdxData>();
    if (Token == KwUnique) {
        index->Unique = true;
        NextToken();
    }
    if (Token == KwAsc) {
        NextToken();
    } else if (Token == KwDesc) {
        index->Descending = true;
        NextToken();
    }
    ExpectThenNext(KwIndex);
    index->Name = nameThenNext();
    ExpectThenNext(KwOn);
    index->TableName = nameThenNext();
    if (Token == TokLParen) {
        index->Segments = nameList();
    } else if (Token == KwComputed) {
        if (peekWord("BY"))
            NextToken();
        index->ExpressionSource = crlfBody(ReadParenthesised());
        NextToken();
    } else {
        Error(QStringLiteral("Missing: \"(\"."));
    }
    endStatement();
    Target->add(std::move(index));
}

void TIbParser::readView()
{
    NextToken();
    auto view = std::make_unique<TViwData>();
    view->Name = nameThenNext();
    if (Token == TokLParen)
        for (const QString &column : nameList())
            view->addColumn(column);
    if (Token != KwAs) {
        Error(QStringLiteral("Missing: AS."));
        skipStatement();
        return;
    }
    view->Source = ReadBody();
    endStatement();
    replaceEarlier(Target->Views(), *view);
    Target->add(std::move(view));
}

void TIbParser::readParams(TObjList<TFldData> &, TPrcData &procedure, bool output)
{
    for (;;) {
        auto param = std::make_unique<TFldData>();
        readColumn(*param, TypeContext::Parameter, nullptr);
        if (output)
            procedure.addOutput(std::move(param));
        else
            procedure.addInput(std::move(param));
        if (Token != TokComma)
            break;
        NextToken();
    }
}

void TIbParser::readProcedure(Replace mode, bool function)
{
    NextToken();
    const QString name = nameThenNext();
    std::unique_ptr<TPrcData> fresh;
    TPrcData *procedure = nullptr;
    const QString key = TPrcData::listKey(name, function);
    const bool alter = mode == Replace::Alter
                       || (mode == Replace::CreateOrAlter && Target->Procedures().contains(key));
    if (alter) {
        procedure = Target->Procedures().find(key);
        if (!procedure) {
            Error(function ? QStringLiteral("ALTER'ed function not CREATE")
                           : QStringLiteral("ALTER'ed procedure not CREATE"));
            skipStatement();
            return;
        }
        procedure->ClearParams();
    } else {
        fresh = std::make_unique<TPrcData>();
        fresh->Name = name;
        fresh->IsFunction = function;
        procedure = fresh.get();
    }
    if (Token == TokLParen) {
        NextToken();
        if (Token != TokRParen)
            readParams(procedure->InputParams, *procedure, false);
        ExpectThenNext(TokRParen);
    }
    if (function) {
        Expect(KwReturns);
        NextToken();
        auto result = std::make_unique<TFldData>();
        if (!readType(*result, TypeContext::Parameter)) {
            Error(QStringLiteral("Missing: field type"));
            skipStatement();
            return;
        }
        readAttributes(*result, TypeContext::Parameter, nullptr);
        finishField(*result, TypeContext::Parameter);
        result->Parent = procedure;
        procedure->Result = std::move(result);
        if (Token == TokIdent && TokenText.toUpper() == QLatin1String("DETERMINISTIC")) {
            procedure->Deterministic = true;
            NextToken();
        }
    } else if (Token == KwReturns) {
        NextThenExpect(TokLParen);
        NextToken();
        readParams(procedure->OutputParams, *procedure, true);
        ExpectThenNext(TokRParen);
    }
    if (Token != KwAs) {
        Error(QStringLiteral("Missing: AS."));
        skipStatement();
        return;
    }
    procedure->Body = ReadBody();
    if (!alter)
        procedure->InitialBody = procedure->Body;
    endStatement();
    if (fresh)
        Target->add(std::move(fresh));
}

void TIbParser::readAlterDomain()
{
    NextToken();
    TDmnData *domain = Target->Domains().find(nameThenNext());
    if (!domain || Token != KwAdd) {
        Error(QStringLiteral("Unknown symbol"));
        skipStatement();
        return;
    }
    NextToken();
    if (Token == KwConstraint)
        NextToken();
    Expect(KwCheck);
    domain->Body->CheckSource = crlfBody(ReadParenthesised());
    NextToken();
    endStatement();
}

void TIbParser::readComment()
{
    // COMMENT ON <kind> [<name>[.<sub>]] IS '<text>' | NULL
    NextThenExpect(KwOn);
    NextToken();
    int kind = Token;
    const QString kindWord = TokenText.toUpper();
    NextToken();
    // "PROCEDURE PARAMETER", "FUNCTION PARAMETER", "EXTERNAL FUNCTION".
    if ((kind == KwProcedure || kind == KwFunction) && Token == KwParameter) {
        kind = KwParameter;
        NextToken();
    } else if (kind == KwExternal && Token == KwFunction) {
        kind = KwFunction;
        NextToken();
    }
    QString first;
    QString second;
    if (kind != KwDatabase) {
        first = nameThenNext();
        if (Token == TokDot) {
            NextToken();
            second = nameThenNext();
        }
    }
    TDbObj *object = nullptr;
    TDbObj *body = nullptr;
    if (kindWord == QLatin1String("COLUMN")) {
        if (TTblData *t = Target->Tables().find(first))
            object = t->Fields.find(second);
    } else if (kind == KwParameter) {
        if (TPrcData *p = Target->Procedures().find(TPrcData::listKey(first, false))) {
            object = p->InputParams.find(second);
            if (!object)
                object = p->OutputParams.find(second);
        }
    } else if (kind == KwDomain) {
        if (TDmnData *d = Target->Domains().find(first)) {
            object = d;
            body = d->Body.get();
        }
    } else if (kind == KwFunction) {
        object = Target->Functions().find(first);
        if (!object)
            object = Target->Procedures().find(TPrcData::listKey(first, true));
    } else {
        switch (kind) {
        case KwTable: object = Target->Tables().find(first); break;
        case KwView: object = Target->Views().find(first); break;
        case KwProcedure: object = Target->Procedures().find(TPrcData::listKey(first, false)); break;
        case KwTrigger: object = Target->Triggers().find(first); break;
        case KwException: object = Target->Exceptions().find(first); break;
        case KwIndex: object = Target->Indexes().find(first); break;
        case KwRole: object = Target->Roles().find(first); break;
        case KwSequence:
        case KwGenerator: object = Target->Generators().find(first); break;
        case KwCollation: object = Target->Collations().find(first); break;
        default: break;
        }
    }
    if (Token != TokIdent || TokenText.toUpper() != QLatin1String("IS")) {
        Error(QStringLiteral("Missing: IS"));
        skipStatement();
        return;
    }
    NextToken();
    QString text;
    if (Token == TokString)
        text = StringValue;
    else if (Token != KwNull)
        Error(QStringLiteral("Missing: the comment's text or NULL"));
    NextToken();
    // The text keeps its doubled quotes here; SetDescription makes them single.
    for (TDbObj *o : {object, body})
        if (o)
            o->SetDescription(text);
    if (kind == KwDatabase)
        Target->Description = text.replace(QLatin1String("''"), QLatin1String("'"));
    endStatement();
}

bool TIbParser::readTriggerEvents(TTrgData &trigger)
{
    bool before = true;
    if (Token == KwBefore) {
        before = true;
    } else if (Token == KwAfter) {
        before = false;
    } else if (Token == KwOn && trigger.RelationName.isEmpty()) {
        before = true;
    } else {
        Error(QStringLiteral("Missing: BEFORE / AFTER"));
        return false;
    }
    if (trigger.RelationName.isEmpty()) {
        // A database or DDL trigger: its event is words up to POSITION or AS.
        QString words = TokenText;
        NextToken();
        while (Token != KwPosition && Token != KwAs && Token != TokTerm && Token != TokEof) {
            words += QLatin1Char(' ') + TokenText;
            NextToken();
        }
        trigger.TriggerType = TTrgData::databaseEventType(words);
        if (trigger.TriggerType == 0) {
            Error(QStringLiteral("Missing: database or DDL trigger event"));
            return false;
        }
        return true;
    }
    NextToken();
    QList<int> events;
    for (;;) {
        if (Token == KwInsert)
            events << EventInsert;
        else if (Token == KwUpdate)
            events << EventUpdate;
        else if (Token == KwDelete)
            events << EventDelete;
        else {
            Error(QStringLiteral("Missing: INSERT / UPDATE / DELETE"));
            return false;
        }
        NextToken();
        if (Token != KwOr)
            break;
        NextToken();
    }
    const int type = TTrgData::encodeType(before, events);
    if (type == 0) {
        Error(QStringLiteral("Missing: INSERT / UPDATE / DELETE"));
        return false;
    }
    trigger.TriggerType = type;
    return true;
}

void TIbParser::readTrigger()
{
    NextToken();
    auto trigger = std::make_unique<TTrgData>();
    trigger->Name = nameThenNext();
    // Without FOR: a trigger of the database (connections, transactions, DDL).
    if (Token == KwFor) {
        NextToken();
        trigger->RelationName = nameThenNext();
    }
    if (Token == KwActive || Token == KwInactive) {
        trigger->TriggerActive = Token == KwActive;
        NextToken();
    }
    if (!readTriggerEvents(*trigger)) {
        skipStatement();
        return;
    }
    if (Token == KwPosition) {
        NextThenExpect(TokInteger);
        trigger->Sequence = int(IntValue);
        trigger->Body = ReadBody();
    } else if (Token == KwAs) {
        // Without POSITION the body begins at AS.
        const QString as = TokenText;
        trigger->Body = crlfBody(as + readBodyRaw());
    } else {
        Error(QStringLiteral("Missing: POSITION / AS"));
        skipStatement();
        return;
    }
    trigger->InitialBody = trigger->Body;
    endStatement();
    replaceEarlier(Target->Triggers(), *trigger);
    Target->add(std::move(trigger));
}

void TIbParser::readAlterTrigger()
{
    NextToken();
    const QString name = nameThenNext();
    TTrgData *trigger = Target->Triggers().find(name);
    if (!trigger) {
        Error(QStringLiteral("ALTER'ed trigger not CREATE'd"));
        skipStatement();
        return;
    }
    if (Token == KwActive || Token == KwInactive) {
        trigger->TriggerActive = Token == KwActive;
        NextToken();
    }
    if ((Token == KwBefore || Token == KwAfter) && !readTriggerEvents(*trigger)) {
        skipStatement();
        return;
    }
    if (Token == KwPosition) {
        NextThenExpect(TokInteger);
        trigger->Sequence = int(IntValue);
        NextToken();
    }
    if (Token == KwAs) {
        const QString as = TokenText;
        trigger->Body = crlfBody(as + readBodyRaw());
    } else if (Token != TokTerm) {
        Error(QStringLiteral("Missing: AS."));
        skipStatement();
        return;
    }
    endStatement();
}

void TIbParser::readAlterIndex()
{
    NextToken();
    const QString name = nameThenNext();
    TIdxData *index = Target->Indexes().find(name);
    if (!index)
        Error(QStringLiteral("Index not defined: ") + name + QStringLiteral(" (for ALTER INDEX... declaration)"));
    if (Token == KwActive || Token == KwInactive) {
        if (index)
            index->IndexActive = Token == KwActive;
        NextToken();
    } else {
        Error(QStringLiteral("Must be: ACTIVE/INACTIVE (ALTER INDEX... declaration)"));
    }
    endStatement();
}

void TIbParser::readGrant()
{
    const int start = TokenPos;
    NextToken();
    auto isPrivilege = [](int token) {
        return token == KwReferences || token == KwInsert || token == KwUpdate || token == KwDelete
               || token == KwSelect || token == KwExecute || token == KwAll;
    };
    // Privileges on kinds of metadata (GRANT CREATE TABLE TO ...) belong to the server's users.
    if (Token == KwCreate || Token == KwAlter || Token == KwDrop) {
        skipStatement();
        return;
    }
    const bool membership = !isPrivilege(Token);
    int tableBits = 0;
    QList<std::pair<QString, int>> columnBits; // per column, in the order written
    int objectType = -1;
    QString object;
    if (membership) {
        object = nameThenNext();
        objectType = GranteeRole;
    } else {
        for (;;) {
            int bit = 0;
            switch (Token) {
            case KwReferences: bit = PrivReferences; break;
            case KwInsert: bit = PrivInsert; break;
            case KwUpdate: bit = PrivUpdate; break;
            case KwDelete: bit = PrivDelete; break;
            case KwSelect: bit = PrivSelect; break;
            case KwExecute: bit = PrivExecute; break;
            case KwAll: bit = PrivDelete | PrivInsert | PrivSelect | PrivUpdate | PrivReferences; break;
            default: Error(QStringLiteral("Missing: privilege")); break;
            }
            NextToken();
            if (bit == (PrivDelete | PrivInsert | PrivSelect | PrivUpdate | PrivReferences) && Token == KwPrivileges)
                NextToken();
            if (Token == TokLParen && (bit == PrivUpdate || bit == PrivReferences)) {
                // The server holds a column privilege per column.
                for (const QString &column : nameList()) {
                    auto it = std::find_if(columnBits.begin(), columnBits.end(),
                                           [&](const auto &p) { return p.first == column; });
                    if (it == columnBits.end())
                        columnBits.append({column, bit});
                    else
                        it->second |= bit;
                }
            } else {
                tableBits |= bit;
            }
            if (Token != TokComma)
                break;
            NextToken();
        }
        ExpectThenNext(KwOn);
        int given = -2;
        switch (Token) {
        case KwProcedure: given = GranteeProcedure; break;
        case KwTrigger: given = GranteeTrigger; break;
        case KwView: given = GranteeView; break;
        case KwTable: given = 0; break;
        default: break;
        }
        if (given != -2)
            NextToken();
        object = nameThenNext();
        if (given != -2)
            objectType = given;
        else if (Target->Tables().contains(object))
            objectType = 0;
        else if (Target->Views().contains(object))
            objectType = GranteeView;
    }
    ExpectThenNext(KwTo);
    int granteeType = -1;
    switch (Token) {
    case KwProcedure: granteeType = GranteeProcedure; break;
    case KwTrigger: granteeType = GranteeTrigger; break;
    case KwView: granteeType = GranteeView; break;
    case KwUser: granteeType = GranteeUser; break;
    case KwRole: granteeType = GranteeRole; break;
    default: break;
    }
    if (granteeType != -1)
        NextToken();
    QString grantee;
    if (Token == KwPublic) {
        grantee = QStringLiteral("PUBLIC");
        NextToken();
    } else {
        grantee = nameThenNext();
    }
    if (granteeType == -1)
        granteeType = Target->Roles().contains(grantee) ? GranteeRole : GranteeUser;
    int option = 0;
    if (Token == KwWith) {
        NextToken();
        if (Token == KwGrant || Token == KwAdmin) {
            NextThenExpect(KwOption);
            option = 1;
        } else {
            Error(QStringLiteral("Must be: with GRANT/ADMIN option"));
        }
        NextToken();
    }
    const QString text = Text.mid(start, TokenPos - start).trimmed();
    endStatement();

    auto make = [&](int privileges, const QString &column) {
        auto grant = std::make_unique<TGntData>();
        grant->Privileges = privileges;
        grant->Grantee = grantee;
        grant->GranteeType = granteeType;
        grant->GrantObject = object;
        grant->ObjectType = objectType;
        grant->GrantOption = option;
        if (!column.isEmpty())
            grant->ColumnList = QLatin1Char('(') + QuoteName(column) + QLatin1Char(')');
        if (objectType == -1)
            grant->GrantText = text; // an object the script has not defined: kept as written
        Target->add(std::move(grant));
    };
    if (membership) {
        make(0, QString());
        return;
    }
    if (objectType == -1) {
        make(tableBits, QString());
        return;
    }
    if (tableBits != 0 || columnBits.isEmpty())
        make(tableBits, QString());
    for (const auto &[column, bits] : columnBits)
        make(bits, column);
}

} // namespace skem::ddl
