/*
 * Writes spreadsheets that hold a title row and, for the size-and-colour sheet, one row for each
 * report row. The client, supplier and size-and-colour builders return a TitledSheet that
 * saveSheet writes, while the product titles go straight to a TXLSXWriter in saveTemplate. Both
 * paths ask for the file first, stop quietly on an empty name and end in finished(), which reports
 * the outcome.
 */
#include "main/export/Templates.h"

#include <xlsx/XlsxPackage.h>
#include "core/db/DbValues.h"
#include "core/seams/SpanishMessageDialog.h"
#include "core/seams/UiPort.h"

#include "report_pipeline.h"

#include <QSqlQuery>

namespace qv::mainwin {

namespace {

QString askXlsx()
{
    return qv::askFileName({qv::FileRequest::Save, QStringLiteral("saved"), QString(), QString(),
                            QStringLiteral("*.xlsx")});
}

// Shows the error or the completion message and passes `ok` on, so a caller can return the result
// directly.
bool finished(bool ok, const QString &error)
{
    if (!ok) {
        TSpanishDialog::ShowError(error);
        return false;
    }
    TSpanishDialog::MessageDlg(QStringLiteral("Se ha finalizado la creación del archivo."), mtInformation, mbOK);
    return true;
}

} // namespace

const QStringList &productTemplateTitles()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList titles = {
        QStringLiteral("CODIGO_PRODUCTO"), QStringLiteral("COD_PROVEEDOR"),         QStringLiteral("CÓDIGO BARRAS"),
        QStringLiteral("DESCRIPCIÓN"),     QStringLiteral("PRECIO DE COSTO"),      QStringLiteral("% IVA (NÚMERO ENTERO)"),
        QStringLiteral("RFC PROVEEDOR"),   QStringLiteral("MINIMO"),               QStringLiteral("MAXIMO"),
        QStringLiteral("UNIDAD DE MEDIDA"), QStringLiteral("CÓDIGO SAT"),          QStringLiteral("CANTIDAD")};
    return titles;
}

qv::TitledSheet clientTemplate()
{
    qv::TitledSheet s;
    s.name = QStringLiteral("Clientes");
    s.titles = {QStringLiteral("RFC"),       QStringLiteral("CURP"),          QStringLiteral("CLIENTE"),
                QStringLiteral("DIRECCIÓN"), QStringLiteral("TELÉFONO"),      QStringLiteral("CELULAR"),
                QStringLiteral("CORREO"),    QStringLiteral("CÓDIGO POSTAL"), QStringLiteral("COLONIA"),
                QStringLiteral("NO. INTERIOR"), QStringLiteral("NO. EXTERIOR"), QStringLiteral("PAÍS"),
                QStringLiteral("ESTADO"),    QStringLiteral("MUNICIPIO"),     QStringLiteral("LOCALIDAD"),
                QStringLiteral("TIPO 0 = PERSONA FÍSICA, 1 = PERSONA MORAL"), QStringLiteral("CLAVE REGIMEN")};
    return s;
}

qv::TitledSheet supplierTemplate()
{
    qv::TitledSheet s;
    s.name = QStringLiteral("Proveedores");
    s.titles = {QStringLiteral("RFC"),      QStringLiteral("PROVEEDOR"), QStringLiteral("DIRECCIÓN"),
                QStringLiteral("TELÉFONO"), QStringLiteral("CELULAR"),   QStringLiteral("CORREO")};
    return s;
}

qv::TitledSheet sizeColourTemplate(const QvReport::Pipeline &rows)
{
    qv::TitledSheet s;
    s.name = QStringLiteral("captura de productos");
    s.titles = {QStringLiteral("CODIGO_PRODUCTO"), QStringLiteral("CLAVE IDENTIFICACIÓN"), QStringLiteral("DESCRIPCIÓN"),
                QStringLiteral("COLOR"),           QStringLiteral("PRECIO DE COSTO"),      QStringLiteral("PRECIO MENUDEO"),
                QStringLiteral("PRECIO MAYOREO"),  QStringLiteral("CLAVE SAT"),            QStringLiteral("CANTIDAD"),
                QStringLiteral("TALLA")};
    // Column indexes count from 0 in the title list: 0 is CODIGO_PRODUCTO, 1 CLAVE IDENTIFICACIÓN
    // and 7 CLAVE SAT. They must be adjusted whenever a title is inserted or moved.
    s.textColumns = {0, 1, 7};
    s.textFormatColumns = {1, 7};
    const auto money = [](const QVariant &v) { return v.toDouble(); };
    for (int r = 0; r < rows.rowCount(); ++r) {
        const auto text = [&](const char *field) { return qv::dbText(rows.value(r, QLatin1String(field))); };
        const auto number = [&](const char *field) { return money(rows.value(r, QLatin1String(field))); };
        // Values must follow the order of the titles, as nothing ties them together by name: desc_
        // goes under COLOR, minorista under PRECIO MENUDEO and existencia under CANTIDAD. The SAT
        // key is the same text in each row; as a number, 0101010101 would lose its leading zero.
        s.rows.push_back({text("code"), text("clv_color"), text("desc_short"), text("desc_"), number("price_cost"),
                          number("minorista"), number("mayorita"), QStringLiteral("0101010101"), number("existencia"),
                          text("tallas")});
    }
    return s;
}

bool saveSheet(const qv::TitledSheet &sheet)
{
    const QString file = askXlsx();
    if (file.isEmpty())
        return false;
    QString error;
    const bool ok = qv::writeTitledSheet(file, sheet, &error);
    return finished(ok, error);
}

bool saveTemplate(SheetTemplate kind)
{
    if (kind == SheetTemplate::Clients)
        return saveSheet(clientTemplate());
    if (kind == SheetTemplate::Suppliers)
        return saveSheet(supplierTemplate());
    // Reached for the products template, which has no sheet name or column settings and is written
    // as a single row.
    const QString file = askXlsx();
    if (file.isEmpty())
        return false;
    qv::TXLSXWriter writer;
    writer.AddRow(productTemplateTitles());
    QString error;
    const bool ok = writer.SaveToFile(file, &error);
    return finished(ok, error);
}

} // namespace qv::mainwin
