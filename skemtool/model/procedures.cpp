#include "procedures.h"

namespace skem::model {

const QString TPrcData::EmptyBody = QStringLiteral(" BEGIN EXIT; END");
const QString TPrcData::SelectableEmptyBody = QStringLiteral(" BEGIN IF (1 = 0) THEN SUSPEND; EXIT; END");

TFldData *TPrcData::addInput(std::unique_ptr<TFldData> param)
{
    param->Parent = this;
    const QString key = param->Name;
    return InputParams.add(key, std::move(param));
}

TFldData *TPrcData::addOutput(std::unique_ptr<TFldData> param)
{
    param->Parent = this;
    const QString key = param->Name;
    return OutputParams.add(key, std::move(param));
}

QString TPrcData::ParamList() const
{
    QString text;
    QStringList defs;
    for (TFldData *p : InputParams)
        defs << p->ParamText();
    if (!defs.isEmpty())
        text += QLatin1Char('(') + defs.join(QLatin1String(",\r\n")) + QLatin1Char(')') + CRLF;
    defs.clear();
    for (TFldData *p : OutputParams)
        defs << p->ParamText();
    if (!defs.isEmpty())
        text += QStringLiteral(" RETURNS(") + defs.join(QLatin1String(",\r\n")) + QLatin1Char(')') + CRLF;
    return text;
}

QString TPrcData::GetCreateText() const
{
    return QStringLiteral("CREATE PROCEDURE ") + QuoteName(Name) + ParamList() + QStringLiteral(" AS") + CRLF + Body;
}

QString TPrcData::GetInitialCreateText() const
{
    return QStringLiteral("CREATE PROCEDURE ") + QuoteName(Name) + ParamList() + QStringLiteral(" AS") + CRLF
           + (InitialBody.isEmpty() ? Body : InitialBody);
}

QString TPrcData::GetAlterText() const
{
    return QStringLiteral("ALTER PROCEDURE ") + QuoteName(Name) + ParamList() + QStringLiteral(" AS") + CRLF + Body;
}

QString TPrcData::InitialAlterText() const
{
    return QStringLiteral("ALTER PROCEDURE ") + QuoteName(Name) + ParamList() + QStringLiteral(" AS") + CRLF
           + (InitialBody.isEmpty() ? Body : InitialBody);
}

QString TPrcData::EmptyCreateText() const
{
    return QStringLiteral("CREATE PROCEDURE ") + QuoteName(Name) + ParamList() + QStringLiteral(" AS") + CRLF
           + emptyBody();
}

QString TPrcData::EmptyAlterText() const
{
    return QStringLiteral("ALTER PROCEDURE ") + QuoteName(Name) + ParamList() + QStringLiteral(" AS") + CRLF
           + emptyBody();
}

void TPrcData::ClearParams()
{
    InputParams.clear();
    OutputParams.clear();
}

} // namespace skem::model
