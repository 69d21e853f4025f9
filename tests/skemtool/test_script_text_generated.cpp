// Generated scripts in the shape the server's tool writes for a one-byte
// database: names, bodies and comments in UTF-8, the messages of exception
// statements in the database's bytes. Whatever the mix, the reader gives back
// the text that was written, each piece in its own set.

#include "script_text.h"

#include <QtCore/QStringEncoder>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

namespace {

// Characters every piece may hold, WIN1251 has each of them; no "*", so a
// generated comment never closes early, and no line break.
const std::vector<QString> &alphabet()
{
    static const std::vector<QString> chars = [] {
        std::vector<QString> out;
        for (const QChar c : QString::fromUtf8("aZ0 ;'-/(Жяё№\""))
            out.push_back(QString(c));
        return out;
    }();
    return chars;
}

QString text(const std::vector<int> &picks)
{
    QString out;
    for (int i : picks)
        out += alphabet()[size_t(i) % alphabet().size()];
    return out;
}

QString doubled(QString s, QChar quote)
{
    return s.replace(quote, QString(2, quote));
}

struct Piece
{
    int kind; // 0 exception statement, 1 body raising, 2 block comment, 3 line comment, 4 quoted table name
    int verb; // CREATE, RECREATE, ALTER, CREATE OR ALTER
    std::vector<int> picks;
};

} // namespace

namespace rc {
template<>
struct Arbitrary<Piece>
{
    static Gen<Piece> arbitrary()
    {
        return gen::build<Piece>(gen::set(&Piece::kind, gen::inRange(0, 5)), gen::set(&Piece::verb, gen::inRange(0, 4)),
                                 gen::set(&Piece::picks, gen::container<std::vector<int>>(gen::inRange(0, 64))));
    }
};
} // namespace rc

RC_GTEST_PROP(ScriptTextGenerated, EachPieceReadsInTheSetItWasWrittenIn, (const std::vector<Piece> &pieces))
{
    static const char *const verbs[] = {"CREATE", "RECREATE", "ALTER", "CREATE OR ALTER"};
    QStringEncoder win1251("windows-1251");
    QByteArray bytes = "/* CREATE DATABASE 'x.fdb' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251; */\n";
    QString expected;
    int n = 0;
    for (const Piece &p : pieces) {
        const QString t = text(p.picks);
        const QString name = QStringLiteral("E_%1").arg(++n);
        QString plain;
        switch (p.kind) {
        case 0: {
            const QString head = QString::fromLatin1(verbs[p.verb]) + QStringLiteral(" EXCEPTION ") + name
                                 + QStringLiteral(" '");
            const QString literal = doubled(t, QLatin1Char('\''));
            bytes += head.toUtf8() + win1251.encode(literal) + "';\n";
            expected += head + literal + QStringLiteral("';\n");
            continue;
        }
        case 1:
            plain = QStringLiteral("SET TERM ^ ;\nCREATE PROCEDURE P_%1 AS BEGIN EXCEPTION %1 '%2'; END^\nSET TERM ; ^\n")
                        .arg(name, doubled(t, QLatin1Char('\'')));
            break;
        case 2: plain = QStringLiteral("/* CREATE EXCEPTION X '") + t + QStringLiteral(" */\n"); break;
        case 3: plain = QStringLiteral("-- ALTER EXCEPTION X '") + t + QStringLiteral("\n"); break;
        default:
            plain = QStringLiteral("CREATE TABLE \"%1\" (A INTEGER);\n").arg(doubled(t, QLatin1Char('"')));
            break;
        }
        bytes += plain.toUtf8();
        expected += plain;
    }
    const skem::ddl::TScriptText read = skem::ddl::ReadScriptText(bytes, QString());
    RC_ASSERT(read.ok);
    RC_ASSERT(read.text.endsWith(expected));
    RC_ASSERT(read.charset == QStringLiteral("WIN1251"));
}
