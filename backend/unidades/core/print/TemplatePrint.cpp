/*
 * Decides where a template prints and turns query results into pipelines the report engine can lay
 * out. A query goes through queryPipeline and printPipeline, which settle the value types;
 * withField then copies the result with a computed column, and the address and amount-in-words
 * helpers are built on it. Pipelines are copied rather than changed, so these steps can be
 * chained, each one reading the fields added before it.
 */
#include "core/print/TemplatePrint.h"

#include "core/session/Config.h"
#include "core/db/DbValues.h"
#include "core/db/SqlScript.h"
#include "core/db/Query.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace qv {

// The order of the checks matters: 1 and 1002 are settled before the terminal copy is looked at,
// so a copy of 1002 still goes to the ticket printer, while a copy of 700 goes to
// `templatePrinter` without preview instead of to FPrnBill.
PrintTarget printTargetFor(int nIDReport, bool terminalCopy, const TConfig &config, const QString &templatePrinter)
{
    switch (nIDReport) {
    case 1:
    case 1002:
        return ticketTarget(config);
    default:
        break;
    }
    if (terminalCopy)
        return {templatePrinter, false};
    switch (nIDReport) {
    case 700:
    case 1000:
    case 1001:
        return {config.FPrnBill, config.FBPrnBill == 1};
    default:
        return {QString(), true};
    }
}

PrintTarget ticketTarget(const TConfig &config)
{
    // The switch counts as on when it is exactly 1; another value prints directly.
    return {config.FPrnTickets, config.FBPrnTickets == 1};
}

bool isKitTicket(int nIDReport)
{
    return nIDReport == 1002 || nIDReport == 1034;
}

// An empty item is an error too, so an empty setting or a trailing comma ("27,112,") throws
// instead of sending a shortened command.
QByteArray drawerCodes(const QString &strSend)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    QByteArray bytes;
    const QStringList items = strSend.split(QLatin1Char(','));
    for (const QString &raw : items) {
        const QString item = raw.trimmed();
        // The pattern settles the form; toInt can still clear `ok` for digits too large for an
        // int.
        bool ok = wholeNumber.match(item).hasMatch();
        const int value = ok ? item.toInt(&ok) : 0;
        if (!ok)
            throw PrintError(QStringLiteral("'%1' no es un valor entero válido.").arg(item));
        // A value outside a byte would reach the printer as some other command.
        if (value < 0 || value > 255)
            throw PrintError(QStringLiteral("'%1' no es un código de byte válido (0 a 255).").arg(item));
        bytes.append(char(value));
    }
    return bytes;
}

// Fields are added before any row is read, so a query with no rows still gives a pipeline with its
// columns.
QvReport::Pipeline printPipeline(const QString &name, QSqlQuery &query, const QStringList &rawColumns)
{
    QvReport::Pipeline pipeline(name);
    const QSqlRecord record = query.record();
    std::vector<bool> keepRaw;
    for (int i = 0; i < record.count(); ++i) {
        pipeline.addField(record.fieldName(i));
        keepRaw.push_back(rawColumns.contains(record.fieldName(i), Qt::CaseInsensitive));
    }
    while (query.next()) {
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i) {
            const QVariant v = query.value(i);
            QVariant out = v;
            // Nulls stay null, and integers, dates and strings pass unchanged. The shortest form
            // that reads back to the same double turns 0.1 into "0.1", and 'f' keeps exponents
            // out.
            if (!v.isNull() && !keepRaw[size_t(i)]) {
                if (v.typeId() == QMetaType::QByteArray)
                    out = dbText(v);
                else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                    out = QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
            }
            row.insert(record.fieldName(i), out);
        }
        pipeline.appendRow(row);
    }
    return pipeline;
}

QvReport::Pipeline queryPipeline(const QSqlDatabase &db, const QString &name, const QString &sql,
                                 const QVariantList &values, const QStringList &rawColumns)
{
    QSqlQuery q = run(db, sql, values);
    return printPipeline(name, q, rawColumns);
}

// `field` may already exist: `compute` then sees the old value and its result replaces it in the
// row, which is how withPrintedWords rewrites a column under its own name.
QvReport::Pipeline withField(const QvReport::Pipeline &pipeline, const QString &field,
                             const std::function<QVariant(const QVariantMap &row)> &compute)
{
    QvReport::Pipeline out(pipeline.name());
    for (const QString &f : pipeline.fields())
        out.addField(f);
    out.addField(field);
    for (int r = 0; r < pipeline.rowCount(); ++r) {
        QVariantMap row;
        for (int f = 0; f < pipeline.fields().size(); ++f)
            row.insert(pipeline.fields().at(f), pipeline.value(r, f));
        row.insert(field, compute(row));
        out.appendRow(row);
    }
    return out;
}

QString printedWords(const QString &stored)
{
    // The stored words keep the blanks of their spelling.
    return stored.simplified();
}

QvReport::Pipeline withPrintedWords(const QvReport::Pipeline &pipeline, const QString &field)
{
    return withField(pipeline, field,
                     [field](const QVariantMap &row) { return QVariant(printedWords(row.value(field).toString())); });
}

// Null reads as an empty string and counts as blank; apart from blanks, the text "0" is the one
// value dropped.
bool blankAddressPart(const QVariant &v)
{
    const QString t = v.toString().trimmed();
    return t.isEmpty() || t == QLatin1String("0");
}

// With street "Hidalgo", outside number 12, inside number 0, neighbourhood "Centro" and no postal
// code, the result is "Hidalgo 12, Col. Centro". A row without any part gives an empty string.
QString addressLine(const QVariantMap &row, const AddressFields &fields)
{
    const auto part = [&row](const char *f) {
        return f && !blankAddressPart(row.value(QLatin1String(f))) ? row.value(QLatin1String(f)).toString().trimmed()
                                                                   : QString();
    };
    QStringList street{part(fields.street), part(fields.noExt), part(fields.noInt)};
    // Empty parts go before joining, or they would leave double blanks.
    street.removeAll(QString());
    QStringList line;
    if (!street.isEmpty())
        line << street.join(QLatin1Char(' '));
    if (const QString colonia = part(fields.colonia); !colonia.isEmpty())
        line << QStringLiteral("Col. ") + colonia;
    if (const QString cp = part(fields.cp); !cp.isEmpty())
        line << QStringLiteral("C.P. ") + cp;
    return line.join(QStringLiteral(", "));
}

QvReport::Pipeline withAddress(const QvReport::Pipeline &pipeline, const QString &field, const AddressFields &fields)
{
    return withField(pipeline, field, [fields](const QVariantMap &row) { return QVariant(addressLine(row, fields)); });
}

// Price 100 with cost 60 gives 40, and price 50 with cost 80 gives -30. Price 0 with a readable
// cost gives no value, while a null or non-numeric price or cost gives 0, because readability is
// checked first.
std::optional<Currency> priceProfit(const QVariant &price, const QVariant &cost)
{
    const auto readable = [](const QVariant &v) {
        if (v.isNull())
            return false;
        bool ok = false;
        v.toString().toDouble(&ok);
        return ok;
    };
    if (!readable(price) || !readable(cost))
        return Currency();
    const Currency p = Currency::fromVariant(price);
    if (p <= Currency())
        return std::nullopt;
    return p - Currency::fromVariant(cost);
}

int kitPartCount(const QSqlDatabase &db, int nID)
{
    try {
        return scalarInt(db, QStringLiteral("select count(*) from DOCUMENTS_KIT where ID_DOC = ?"), {nID});
    } catch (const DbError &) {
        return 0;
    }
}

bool showsKitPartsNote(const QSqlDatabase &db)
{
    try {
        return scalarInt(db, QStringLiteral("select B_SHOWPARTS_KIT from CONFIG where ID = 1")) == 1;
    } catch (const DbError &) {
        return false;
    }
}

} // namespace qv
