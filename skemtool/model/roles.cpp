/*
 * Builds the SQL texts that create and drop roles and that grant and revoke privileges. A grant
 * takes one of three shapes by ObjectType: a whole text kept as written, a role membership, or
 * privilege bits on an object. The REVOKE side has to follow the same three shapes as the GRANT
 * side. KeyText is the GRANT text itself, so a change to the wording or word order here also
 * changes the key under which grants are held and compared.
 */
#include "roles.h"

#include <QRegularExpression>

namespace skem::model {

namespace {

// Views, triggers and procedures need their keyword before the name. A user falls to the default
// case and is written bare when its name is a plain upper-case identifier.
QString granteeText(const TGntData &g)
{
    switch (g.GranteeType) {
    case GranteeView: return QStringLiteral("VIEW ") + QuoteName(g.Grantee);
    case GranteeTrigger: return QStringLiteral("TRIGGER ") + QuoteName(g.Grantee);
    case GranteeProcedure: return QStringLiteral("PROCEDURE ") + QuoteName(g.Grantee);
    case GranteeRole: return QuoteName(g.Grantee);
    default: return BareOrQuotedName(g.Grantee);
    }
}

// The words come in the order of this table, not of the bit values, so equal privileges give equal
// texts and equal keys. With Privileges 0x18 and ColumnList "(A)" the result is SELECT, UPDATE(A).
// GetDropText passes withExecute as false because it writes EXECUTE itself, together with the
// PROCEDURE keyword.
QStringList privilegeWords(const TGntData &g, bool withExecute)
{
    static const struct { int bit; const char *word; } order[] = {
        {PrivDelete, "DELETE"}, {PrivInsert, "INSERT"}, {PrivSelect, "SELECT"},
        {PrivUpdate, "UPDATE"}, {PrivReferences, "REFERENCES"}, {PrivExecute, "EXECUTE"},
    };
    QStringList words;
    for (const auto &p : order) {
        if (!(g.Privileges & p.bit) || (p.bit == PrivExecute && !withExecute))
            continue;
        QString word = QLatin1String(p.word);
        // Only UPDATE and REFERENCES are held per column.
        if (!g.ColumnList.isEmpty() && (p.bit == PrivUpdate || p.bit == PrivReferences))
            word += g.ColumnList;
        words << word;
    }
    return words;
}

} // namespace

QString TRolData::GetCreateText() const
{
    QString text;
    if (!Owner.isEmpty())
        text = QStringLiteral("/* Role: ") + Name + QStringLiteral(", Owner: ") + Owner + QStringLiteral(" */") + CRLF;
    return text + QStringLiteral("CREATE ROLE ") + QuoteName(Name) + QLatin1Char(';');
}

QString TRolData::GetDropText() const
{
    return QStringLiteral("DROP ROLE ") + QuoteName(Name) + QLatin1Char(';');
}

QString TGntData::GetCreateText() const
{
    if (ObjectType == -1)
        return GrantText + QLatin1Char(';');
    if (ObjectType == GranteeRole)
        return QStringLiteral("GRANT ") + QuoteName(GrantObject) + QStringLiteral(" TO ") + BareOrQuotedName(Grantee)
               + (GrantOption == 1 ? QStringLiteral(" WITH ADMIN OPTION") : QString()) + QLatin1Char(';');
    QString text = QStringLiteral("GRANT ") + privilegeWords(*this, true).join(QLatin1String(", "))
                   + QStringLiteral(" ON ");
    if (ObjectType == 5)
        text += QStringLiteral("PROCEDURE ");
    text += QuoteName(GrantObject) + QStringLiteral(" TO ") + granteeText(*this);
    if (GrantOption == 1)
        text += QStringLiteral(" WITH GRANT OPTION");
    return text + QLatin1Char(';');
}

QString TGntData::GetDropText() const
{
    // Revoking the privilege itself also takes its grant option away; revoking
    // only the option would leave a privilege the master does not have.
    if (ObjectType == -1) {
        static const QRegularExpression option(QStringLiteral("\\s+WITH\\s+(GRANT|ADMIN)\\s+OPTION\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
        // The pattern takes exactly four characters, one blank on each side of TO, which is what
        // the last + 4 below counts on.
        static const QRegularExpression to(QStringLiteral("\\sTO\\s"), QRegularExpression::CaseInsensitiveOption);
        QString text = GrantText.trimmed();
        text.remove(option);
        if (!text.startsWith(QLatin1String("GRANT "), Qt::CaseInsensitive))
            return QString();
        // The last TO is the one before the grantee. In "GRANT SELECT ON T TO BOB" it is found at
        // 17, so mid(6, 11) gives "SELECT ON T" and mid(21) gives "BOB".
        const int last = text.lastIndexOf(to);
        if (last < 0)
            return QString();
        return QStringLiteral("REVOKE ") + text.mid(6, last - 6) + QStringLiteral(" FROM ") + text.mid(last + 4)
               + QLatin1Char(';');
    }
    if (ObjectType == GranteeRole)
        return QStringLiteral("REVOKE ") + QuoteName(GrantObject) + QStringLiteral(" FROM ")
               + BareOrQuotedName(Grantee) + QLatin1Char(';');
    QString text = QStringLiteral("REVOKE ") + privilegeWords(*this, false).join(QLatin1String(", "));
    if (Privileges & PrivExecute) {
        if (Privileges & ~PrivExecute)
            text += QStringLiteral(", ");
        text += QStringLiteral("EXECUTE ON PROCEDURE ") + QuoteName(GrantObject);
    } else {
        text += QStringLiteral(" ON ") + QuoteName(GrantObject);
    }
    return text + QStringLiteral(" FROM ") + granteeText(*this) + QLatin1Char(';');
}

QString TGntData::KeyText() const
{
    // In dialect 1 QuoteName adds no quotes, so the key stays the same whatever dialect is
    // current. The scope ends after the text is built.
    DialectScope dialect(1);
    return GetCreateText();
}

} // namespace skem::model
