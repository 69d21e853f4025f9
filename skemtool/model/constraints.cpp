/*
 * Builds the ALTER TABLE ... ADD statement of a key, foreign key or check, and derives the
 * fallback caption and the comparison key from that same text. Whatever GetCreateText writes, the
 * constraint's own name included, therefore also decides which constraints count as equal.
 * TargetOdsMajor shapes the text too, so it must not change between keys that are compared with
 * each other.
 */
#include "constraints.h"

namespace skem::model {

int TargetOdsMajor = 0;

namespace {

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted << QuoteName(n);
    return quoted.join(QLatin1Char(','));
}

QString ruleText(int rule)
{
    switch (rule) {
    case RuleCascade: return QStringLiteral("CASCADE");
    case RuleSetDefault: return QStringLiteral("SET DEFAULT");
    case RuleSetNull: return QStringLiteral("SET NULL");
    case RuleNoAction: return QStringLiteral("NO ACTION");
    default: return QString();
    }
}

} // namespace

int TCtrData::objectKind() const
{
    switch (ConstraintType) {
    case CtrPrimaryKey: return ObjPrimaryKey;
    case CtrUnique: return ObjUnique;
    case CtrCheck: return ObjCheck;
    default: return ObjForeignKey;
    }
}

int TCtrData::maskBit() const
{
    switch (ConstraintType) {
    case CtrPrimaryKey: return MaskPrimaryKeys;
    case CtrUnique: return MaskUniques;
    case CtrCheck: return MaskChecks;
    default: return MaskForeignKeys;
    }
}

QString TCtrData::GetCreateText() const
{
    QString text = QStringLiteral("ALTER TABLE ") + QuoteName(TableName) + QStringLiteral(" ADD ");
    if (!ConstraintName.isEmpty())
        text += QStringLiteral("CONSTRAINT ") + QuoteName(ConstraintName) + QLatin1Char(' ');
    switch (ConstraintType) {
    case CtrForeignKey:
        text += QStringLiteral("FOREIGN KEY (") + quotedList(Columns) + QStringLiteral(") REFERENCES ")
                + QuoteName(RefTable);
        if (!RefColumns.isEmpty())
            text += QLatin1Char('(') + quotedList(RefColumns) + QLatin1Char(')');
        // With a target ODS of 8 both rules are left out, so two foreign keys that differ only in
        // ON DELETE get the same text and the same key.
        if (TargetOdsMajor == 0 || TargetOdsMajor > 8) {
            // ruleText gives an empty string for RuleNone, so without this test a bare ON UPDATE
            // would be written.
            if (OnUpdate != RuleNone)
                text += QStringLiteral(" ON UPDATE ") + ruleText(OnUpdate);
            if (OnDelete != RuleNone)
                text += QStringLiteral(" ON DELETE ") + ruleText(OnDelete);
        }
        break;
    case CtrCheck:
        text += QStringLiteral("CHECK") + EndSource(CheckSource);
        break;
    case CtrPrimaryKey:
        text += QStringLiteral("PRIMARY KEY (") + quotedList(Columns) + QLatin1Char(')');
        break;
    case CtrUnique:
        text += QStringLiteral("UNIQUE (") + quotedList(Columns) + QLatin1Char(')');
        break;
    }
    // A check has no index, so UsingIndex is ignored for it.
    if (!UsingIndex.isEmpty() && ConstraintType != CtrCheck)
        text += QStringLiteral(" USING INDEX ") + QuoteName(UsingIndex);
    return text + QLatin1Char(';');
}

QString TCtrData::GetCaption() const
{
    if (!ConstraintName.isEmpty())
        return ConstraintName;
    if (!IndexName.isEmpty())
        return IndexName;
    return GetCreateText();
}

QString TCtrData::KeyText() const
{
    // The scope object must stay alive while GetCreateText runs, so that the key does not depend
    // on the dialect in force at the caller.
    DialectScope dialect(1);
    return GetCreateText();
}

} // namespace skem::model
