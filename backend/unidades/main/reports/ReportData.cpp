/*
 * Runs the report statements and keeps each result as a pipeline in one hash, keyed by the
 * lower-cased dataset name. Results enter through open() or set() and leave through pipeline() or
 * all(); a later run under the same name replaces the earlier one. The statistics report takes a
 * longer way: its rows are numbered and accumulated in memory, written to the terminal's table in
 * one transaction, then read back through open(). Export columns are declared under the same
 * lower-case keys, so one name finds both a dataset and its columns.
 */
#include "main/reports/ReportData.h"

#include "core/db/DbValues.h"
#include "core/db/Query.h"
#include "core/print/TemplatePrint.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace qv::reports {

namespace {

using K = ExportKind;

const QHash<QString, QList<ExportColumn>> &declarations()
{
    // Keys must be written in lower case, since exportColumns() lowers the name before the lookup;
    // an unknown name gives an empty list. Each field must be a column its dataset really has,
    // because a declared field the pipeline lacks drops out of the export. For the two local
    // datasets the kind sets the width: in bitacora NOTAS_ is Whole and so 545 wide, ID is Money
    // and so 175.
    static const QHash<QString, QList<ExportColumn>> d = {
        {QStringLiteral("cortecaja"),
         {{"FOLIO", K::Whole}, {"FECHA", K::Text}, {"HORA", K::Text}, {"CLIENTE", K::Text}, {"USUARIO", K::Text},
          {"TIPO", K::Text}, {"FORMA_PAGO", K::Text}, {"OPERACION", K::Text}, {"ESTATUS", K::Text},
          {"MONTO", K::Money}, {"INGRESO", K::Money}}},
        {QStringLiteral("productsreport"),
         {{"CODE", K::Text}, {"BARCODE", K::Text}, {"CODE_EX", K::Text}, {"DESC_SHORT", K::Text},
          {"CATE_PRECIO", K::Text}, {"INV_QTY", K::Whole}, {"INV_MIN", K::Whole}, {"INV_MAX", K::Whole},
          {"PRICE", K::Money}, {"TOTAL_PRICE_VENTA", K::Money}, {"PRECIO_INDIVIDUAL", K::Money},
          {"PRECIO_FINAL", K::Money}, {"CLASS", K::Text}, {"BRAND", K::Text}}},
        {QStringLiteral("salesreport"),
         {{"DOC_DATE", K::Text}, {"ESTATUS", K::Text}, {"CODE", K::Text}, {"DESC_SHORT", K::Text},
          {"TOTALQ", K::Whole}, {"PRECIO_REAL", K::Money}, {"TOTAL_SUBTOTAL", K::Money}, {"TOTAL_IVA", K::Money},
          {"TOTALM", K::Money}, {"TOTAL_COSTO", K::Money}, {"UTILIDAD", K::Money}, {"PROVEEDOR", K::Text}}},
        {QStringLiteral("resumenventasprodsxproveedor"),
         {{"PROVEEDOR", K::Text}, {"DESC_SHORT", K::Text}, {"IMPUESTO", K::Text}, {"TOTALQ", K::Whole},
          {"TOTAL_SUBTOTAL", K::Money}, {"TOTAL_IVA", K::Money}, {"TOTAL_VENTAS", K::Money},
          {"TOTAL_COSTO", K::Money}, {"UTILIDAD_IVAICLUIDO", K::Money}, {"UTILIDAD_SINIVA", K::Money}}},
        {QStringLiteral("resumendefoliosutilidad"),
         {{"DOC_NO", K::Whole}, {"DOC_DATE", K::Text}, {"CLIENTE", K::Text}, {"ESTATUS", K::Text},
          {"TOTAL_IVA", K::Money}, {"TOTAL_VENTAS", K::Money}, {"TOTAL_COSTO", K::Money},
          {"UTILIDAD_IVAICLUIDO", K::Money}, {"UTILIDAD_SINIVA", K::Money}}},
        {QStringLiteral("reportwh"),
         {{"CODE", K::Text}, {"DESC_SHORT", K::Text}, {"INV_QTY", K::Whole}, {"PRICE_COST", K::Money}}},
        {QStringLiteral("egresos"),
         {{"PROVEEDOR", K::Text}, {"DOC_DATE", K::Text}, {"BILL_NO", K::Text}, {"FORMA_PAGO", K::Text},
          {"ESTATUS", K::Text}, {"CONCEPTO", K::Text}, {"AMOUNT", K::Money}, {"EMPLEADOS", K::Text}}},
        {QStringLiteral("ventasestadistico"),
         {{"DESC_SHORT", K::Text}, {"CODE", K::Text}, {"TOTALQ", K::Whole}, {"PRICE_COST", K::Money},
          {"INDICE_VENTAS", K::Text}, {"ACOMULADO", K::Text}, {"PERIODO", K::Text}}},
        {QStringLiteral("devolucion"),
         {{"DOC_NO", K::Whole}, {"DOC_DATE", K::Text}, {"CLIENTE", K::Text}, {"USUARIO", K::Text},
          {"CODE", K::Text}, {"DESC_SHORT", K::Text}, {"QTY", K::Whole}, {"TOTAL", K::Money},
          {"MONTO_DEVOLUCION", K::Money}}},
        {QStringLiteral("cutdetail"),
         {{"DOC_DATE", K::Text}, {"FOLIO", K::Whole}, {"DOC_TIME", K::Text}, {"QTY", K::Whole},
          {"DESC_SHORT", K::Text}, {"PRECIO_UNITARIO", K::Money}, {"TOTAL", K::Money}, {"TOTAL_COSTO", K::Money},
          {"UTILIDAD", K::Money}, {"CLIENTE", K::Text}, {"USUARIO", K::Text}, {"FORMA_PAGO", K::Text},
          {"ESTATUS", K::Text}}},
        {QStringLiteral("cutdays"),
         {{"DOC_DATE", K::Text}, {"CATEGORIA", K::Text}, {"CANTIDAD", K::Whole}, {"COSTO", K::Money},
          {"INGRESO_LINEAS", K::Money}, {"UTILIDAD", K::Money}}},
        {QStringLiteral("cutmes"),
         {{"ANIO", K::Whole}, {"MES", K::Text}, {"CATEGORIA", K::Text}, {"CANTIDAD", K::Whole},
          {"COSTO", K::Money}, {"INGRESO_LINEAS", K::Money}, {"UTILIDAD", K::Money}}},
        {QStringLiteral("cutyear"),
         {{"ANIO", K::Whole}, {"CATEGORIA", K::Text}, {"CANTIDAD", K::Whole}, {"COSTO", K::Money},
          {"INGRESO_LINEAS", K::Money}, {"UTILIDAD", K::Money}}},
        {QStringLiteral("reportstallas"),
         {{"CODE", K::Text}, {"DESC_SHORT", K::Text}, {"CLV_COLOR", K::Text}, {"TALLAS", K::Text},
          {"MINORISTA", K::Money}, {"MAYORITA", K::Money}, {"EXISTENCIA", K::Whole}}},
        {QStringLiteral("pricesventa"),
         {{"CODE", K::Text}, {"DESC_SHORT", K::Text}, {"CATEGORIA", K::Text}, {"INV_QTY", K::Whole},
          {"PRECIO_COSTO", K::Money}, {"NAME_PRECIOVENTA", K::Text}, {"PRECIO_VENTA", K::Money}}},
        {QStringLiteral("pricesventa1"),
         {{"CODE", K::Text}, {"DESC_SHORT", K::Text}, {"CATEGORIA", K::Text}, {"INV_QTY", K::Whole},
          {"PRECIO_COSTO", K::Money}, {"PRECIO_PUBLICO", K::Money}, {"PRECIO2", K::Money},
          {"PRECIO3", K::Money}, {"PRECIO4", K::Money}}},
        {QStringLiteral("updateinv"),
         {{"CODE", K::Text}, {"DESC_SHORT", K::Text}, {"INV_QTY", K::Whole}, {"COSTO_PREVIO", K::Money},
          {"COSTO", K::Money}, {"DATE_UPDATE_COSTO", K::Text}}},
        {QStringLiteral("reportedeentradas"),
         {{"BILL_NO", K::Text}, {"DATE_MOVEMENT", K::Text}, {"PROVEEDOR", K::Text}, {"QTY", K::Whole},
          {"DESC_SHORT", K::Text}, {"PRICE", K::Money}, {"TOTAL", K::Money}, {"CODE", K::Text},
          {"USUARIO", K::Text}}},
        {QStringLiteral("reportesalidas"),
         {{"DATE_MOVEMENT", K::Text}, {"RECIBIO", K::Text}, {"QTY", K::Whole}, {"DESC_SHORT", K::Text},
          {"PRICE", K::Money}, {"TOTAL", K::Money}, {"CODE", K::Text}, {"USUARIO", K::Text}}},
        {QStringLiteral("bitacora"), {{"DESCRIPCION", K::Text}, {"NOTAS_", K::Whole}, {"ID", K::Money}}},
    };
    return d;
}

// Makes lookups ignore case: "VentasEstadistico" and "ventasestadistico" reach the same pipeline
// and the same declaration.
QString key(const QString &name) { return name.toLower(); }

} // namespace

bool isOpenReport(int n)
{
    return n == number::Cut || n == number::Labels || n == number::Warehouse || n == number::CutDetail;
}

const QvReport::Pipeline &ReportData::pipeline(const QString &name) const
{
    // One shared empty pipeline, so that an unfilled name still has something valid to refer to. A
    // reference to a stored pipeline should not be held across a later set() or open(), which may
    // replace it or move the hash's contents.
    static const QvReport::Pipeline none;
    const auto it = m_pipelines.constFind(key(name));
    return it == m_pipelines.cend() ? none : it.value();
}

void ReportData::set(const QvReport::Pipeline &pipeline) { m_pipelines.insert(key(pipeline.name()), pipeline); }

const QvReport::Pipeline &ReportData::open(const QSqlDatabase &db, const QString &name, const SqlStatement &st)
{
    set(queryPipeline(db, name, st.sql, st.values));
    // set() files the result under the pipeline's own name while this lookup uses the argument, so
    // the two must agree apart from case; otherwise operator[] would add an empty pipeline here
    // and return that.
    return m_pipelines[key(name)];
}

std::vector<QvReport::Pipeline> ReportData::all() const
{
    // Copies, in the arbitrary order of the hash: look for a pipeline by its name, not by its
    // position.
    std::vector<QvReport::Pipeline> v;
    for (const QvReport::Pipeline &p : m_pipelines)
        v.push_back(p);
    return v;
}

int ReportData::ventasEstadistico(const QSqlDatabase &main, QSqlDatabase local, const StatisticsChoice &choice)
{
    const SqlStatement total = statisticsTotalSql(choice);
    // The total has to come first, since the second statement divides each product's sales by it.
    // With a grand total of 200, products that sold 120 and 80 get indices 60 and 40.
    const double grand = scalar(main, total.sql, total.values).toDouble();
    const SqlStatement rows = statisticsSql(choice, grand);
    QSqlQuery q = run(main, rows.sql, rows.values);
    const NamedColumns c(q);
    struct Row
    {
        // Fourteen values in exactly the column order of the insert below, because they are bound
        // by position; a new column must be added in both places.
        QVariantList values;
    };
    std::vector<Row> read;
    double accumulated = 0;
    int seq = 0;
    while (q.next()) {
        const double index = c.number("INDICE_VENTAS");
        // Added before the row is built, so each row's running index includes its own: 60 and 40
        // give 60 and 100. The order of the query therefore decides both seq and acomulado.
        accumulated += index;
        read.push_back({{c.text("DESC_SHORT"), c.text("CODE"), c.money("PRICE_COST").toSql(), c.number("TOTALQ"),
                         index, c.text("MARCA"), c.text("CATEGORIA"), c.text("UNIDAD"), choice.heading, ++seq,
                         accumulated, c.money("PRICE_COSTOPROV").toSql(), c.money("UTILIDAD_IVAICLUIDO").toSql(),
                         c.money("UTILIDAD_SINIVA").toSql()}});
    }
    // Leaving before the transaction also keeps the "VentasEstadistico" pipeline of an earlier
    // run, not just the table.
    if (read.empty())
        return 0;

    if (!local.transaction())
        throw DbError(local.lastError().text().toStdString());
    // The delete and the inserts stand or fall together: a failed prepare, insert or commit brings
    // back the rows of the previous run before the error goes on to the caller.
    try {
        run(local, QStringLiteral("delete from tbl_reporteIndiceventas"));
        QSqlQuery insert(local);
        if (!insert.prepare(QStringLiteral(
                "insert into tbl_reporteIndiceventas(desc_short,code,price_cost,totalq,indice_ventas,marca,categoria,"
                "unidad,periodo,seq,acomulado,price_costoProv,utilidad_ivaicluido,utilidad_siniva) "
                "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)")))
            throw DbError(insert.lastError().text().toStdString());
        for (const Row &r : read) {
            for (int i = 0; i < r.values.size(); ++i)
                insert.bindValue(i, r.values.at(i));
            if (!insert.exec())
                throw DbError(insert.lastError().text().toStdString());
        }
        if (!local.commit())
            throw DbError(local.lastError().text().toStdString());
    } catch (...) {
        local.rollback();
        throw;
    }
    // Read back only after the commit, so the pipeline holds what was really stored; seq restores
    // the order in which the rows were numbered.
    open(local, QStringLiteral("VentasEstadistico"),
         {QStringLiteral("select * from tbl_reporteIndiceventas order by seq"), {}});
    return int(read.size());
}

void ReportData::clearVentasEstadistico(QSqlDatabase local)
{
    run(local, QStringLiteral("delete from tbl_reporteIndiceventas"));
    // The pipeline is a copy in memory, so without this second read the templates would go on
    // printing the deleted rows.
    open(local, QStringLiteral("VentasEstadistico"),
         {QStringLiteral("select * from tbl_reporteIndiceventas order by seq"), {}});
}

QList<ExportColumn> exportColumns(const QString &name) { return declarations().value(key(name)); }

bool isLocalDataset(const QString &name)
{
    return key(name) == QLatin1String("ventasestadistico") || key(name) == QLatin1String("bitacora");
}

int zoomIn(int percent) { return percent + 10; }

int zoomOut(int percent) { return percent > 0 ? percent - 10 : percent; }

QString mailFileName(const QString &typed)
{
    QString t = typed.trimmed();
    // A backslash separates folders for QFileInfo on Windows only; turning it into a slash gives
    // the same answer everywhere: "C:\docs\ventas.pdf" becomes "ventas.pdf".
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString file = QFileInfo(t).fileName().trimmed();
    // One character other than a dot is enough to accept the name, so ".pdf" passes while ".."
    // does not. A path ending in a separator has no file part and gives an empty answer too.
    for (const QChar ch : file)
        if (ch != QLatin1Char('.'))
            return file;
    return {};
}

namespace {

ReportRow rowOf(QSqlQuery &q)
{
    // Reads by position, so both callers must select id, id_internal and name in that order. With
    // no row the defaults stay and found is false.
    ReportRow r;
    if (q.next()) {
        r.found = true;
        r.id = q.value(0).toInt();
        r.number = q.value(1).toInt();
        r.name = dbText(q.value(2));
    }
    return r;
}

} // namespace

ReportRow reportById(const QSqlDatabase &db, int id)
{
    QSqlQuery q = run(db, QStringLiteral("select id, id_internal, name from reports where id = ?"), {id});
    return rowOf(q);
}

ReportRow reportByNumber(const QSqlDatabase &db, int n)
{
    // A report number may appear in several rows; the lowest id wins, so the answer is the same at
    // each call.
    QSqlQuery q = run(db, QStringLiteral("select first 1 id, id_internal, name from reports where id_internal = ? "
                                         "order by id"),
                      {n});
    return rowOf(q);
}

QString reportNotes(const QSqlDatabase &db, int n)
{
    const QString notes = dbText(scalar(db, QStringLiteral("select first 1 NOTAS_ from REPORTS where id_internal = ?"), {n}));
    // The heading is put in front even when the notes are empty.
    return QStringLiteral("Información del reporte : \n\r") + notes;
}

} // namespace qv::reports
