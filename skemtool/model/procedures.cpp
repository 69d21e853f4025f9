/*
 * Builds the CREATE, ALTER and DROP statements of a stored procedure or function. The CREATE and
 * ALTER variants all go through textWith() and differ only in verb and body; it puts the header
 * from ParamList() between the two.
 */
#include "procedures.h"

namespace skem::model {

const QString TPrcData::EmptyBody = QStringLiteral(" BEGIN EXIT; END");
// The condition is never true, so no row is returned, but the SUSPEND in the text keeps the
// procedure selectable.
const QString TPrcData::SelectableEmptyBody = QStringLiteral(" BEGIN IF (1 = 0) THEN SUSPEND; EXIT; END");
const QString TPrcData::FunctionEmptyBody = QStringLiteral(" BEGIN RETURN NULL; END");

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
    // A function has a single result, so it returns here and OutputParams is not read.
    if (IsFunction) {
        if (Result)
            text += QStringLiteral(" RETURNS ") + Result->ParamTypeText() + CRLF;
        if (Deterministic)
            text += QStringLiteral(" DETERMINISTIC") + CRLF;
        return text;
    }
    // Without this the inputs would appear again among the outputs.
    defs.clear();
    for (TFldData *p : OutputParams)
        defs << p->ParamText();
    if (!defs.isEmpty())
        text += QStringLiteral(" RETURNS(") + defs.join(QLatin1String(",\r\n")) + QLatin1Char(')') + CRLF;
    return text;
}

// No terminator is added: the caller supplies one, as BuildScript() does with ^. GetDropText()
// ends its own statement.
QString TPrcData::textWith(const char *verb, const QString &body) const
{
    return QLatin1String(verb) + (IsFunction ? QStringLiteral(" FUNCTION ") : QStringLiteral(" PROCEDURE "))
           + QuoteName(Name) + ParamList() + QStringLiteral(" AS") + CRLF + body;
}

QString TPrcData::GetCreateText() const
{
    return textWith("CREATE", Body);
}

QString TPrcData::GetInitialCreateText() const
{
    return textWith("CREATE", InitialBody.isEmpty() ? Body : InitialBody);
}

QString TPrcData::GetAlterText() const
{
    return textWith("ALTER", Body);
}

QString TPrcData::InitialAlterText() const
{
    return textWith("ALTER", InitialBody.isEmpty() ? Body : InitialBody);
}

QString TPrcData::EmptyCreateText() const
{
    return textWith("CREATE", emptyBody());
}

QString TPrcData::EmptyAlterText() const
{
    return textWith("ALTER", emptyBody());
}

QString TPrcData::GetDropText() const
{
    return (IsFunction ? QStringLiteral("DROP FUNCTION ") : QStringLiteral("DROP PROCEDURE ")) + QuoteName(Name)
           + QLatin1Char(';');
}

// Pointers returned earlier by addInput() and addOutput() are invalid afterwards. Name, bodies and
// IsFunction stay.
void TPrcData::ClearParams()
{
    InputParams.clear();
    OutputParams.clear();
    Result.reset();
    Deterministic = false;
}

} // namespace skem::model
