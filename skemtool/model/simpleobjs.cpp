#include "simpleobjs.h"

namespace skem::model {

QString TDmnData::GetCreateText() const
{
    return createTextAs(Name);
}

QString TDmnData::createTextAs(const QString &name) const
{
    return QStringLiteral("CREATE DOMAIN ") + QuoteName(name) + QStringLiteral(" AS ") + Body->GetCreateText()
           + QLatin1Char(';');
}

QString TGnrData::GetCreateText() const
{
    return QStringLiteral("CREATE GENERATOR ") + QuoteName(Name) + QLatin1Char(';');
}

QString TGnrData::GetDropText() const
{
    return QStringLiteral("/* Drop generator: ") + Name + QStringLiteral(" */") + CRLF + QStringLiteral("DROP SEQUENCE ")
           + QuoteName(Name) + QLatin1Char(';');
}

QString TExcData::GetCreateText() const
{
    return QStringLiteral("CREATE EXCEPTION ") + QuoteName(Name) + QLatin1Char(' ') + QuoteLiteral(Message)
           + QLatin1Char(';');
}

QString TExcData::GetAlterText() const
{
    return QStringLiteral("ALTER EXCEPTION ") + QuoteName(Name) + QLatin1Char(' ') + QuoteLiteral(Message)
           + QLatin1Char(';');
}

TFldData *TUdfData::addArgument(std::unique_ptr<TFldData> argument)
{
    argument->Parent = this;
    return Arguments.add(QString::number(Arguments.count() + 1), std::move(argument));
}

QString TUdfData::GetCreateText() const
{
    QStringList args;
    for (TFldData *a : Arguments)
        args << a->GetCreateText();
    QString text = QStringLiteral("DECLARE EXTERNAL FUNCTION ") + QuoteName(Name) + CRLF;
    if (!args.isEmpty())
        text += args.join(QLatin1Char(',')) + CRLF;
    text += QStringLiteral("RETURNS ") + Result->GetCreateText();
    if (FreeIt)
        text += QStringLiteral(" FREE_IT");
    text += CRLF + QStringLiteral("ENTRY_POINT ") + QuoteLiteral(EntryPoint) + QStringLiteral(" MODULE_NAME ")
            + QuoteLiteral(ModuleName) + QLatin1Char(';');
    return text;
}

} // namespace skem::model
