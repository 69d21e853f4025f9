/*
 * Times how long QvReport::Report takes to write two documents to PDF: a 200-line ticket whose
 * template is read from disk, and a grouped sales report whose template is written inline. Each
 * benchmark loads its template and adds its pipelines once, before the timed loop, so an iteration
 * measures printToPdf alone, writing to the same path in a temporary folder. The pipeline names
 * and column names given here are what the templates refer to, so data and template have to change
 * together.
 */
#include "BenchSmoke.h"
#include "report.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray defaultTemplate(const char *file)
{
    // QV_SOURCE_DIR, when set, replaces the source folder compiled in as QV_BENCH_SOURCE_DIR.
    QFile f(qEnvironmentVariable("QV_SOURCE_DIR", QStringLiteral(QV_BENCH_SOURCE_DIR)) + QStringLiteral("/data/reports/") + QLatin1String(file));
    // A file that can't be opened gives an empty array and no message; the caller notices through
    // the result of setTemplateXml.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void addTicketData(QvReport::Report &r, int lines)
{
    using QvReport::Pipeline;
    r.addPipeline(Pipeline::fromRows(QStringLiteral("DataEmpresa"), {{{"ALIAS_COMERCIAL", "Abarrotes La Esperanza"}, {"NAME", "Comercializadora Esperanza SA de CV"}, {"RFC", "CES010101AB1"}}}));
    r.addPipeline(Pipeline::fromRows(QStringLiteral("ReportLocal"), {{{"HEAD_TICKET", "Sucursal Centro"}, {"FOOT_TICKET", "Vuelva pronto"}}}));
    r.addPipeline(Pipeline::fromRows(QStringLiteral("Docs"), {{{"DOC_NO", 4711}, {"AMOUNT_TOTAL", "9999.9900"}, {"AMOUNT_WORDS", "NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE PESOS 99/100 M.N."}, {"CAMBIO", "0"}}}));
    QList<QVariantMap> items;
    for (int i = 0; i < lines; ++i)
        items.append({{"SEQ", i}, {"QTY", 1.0 + i % 3}, {"DESC_SHORT", QStringLiteral("Producto de prueba número %1 con descripción larga").arg(i)},
                      {"PRECIO_REAL", "17.4000"}, {"TOTAL", "34.8000"}, {"MONTO_DESC", "0"}, {"NAME_K", i % 10 == 0 ? "Parte de kit" : ""}});
    r.addPipeline(Pipeline::fromRows(QStringLiteral("DocsItems"), items));
    r.addPipeline(Pipeline::fromRows(QStringLiteral("Formapago"), {{{"FORMA_PAGO", "Efectivo"}, {"AMOUNT", "9999.9900"}}}));
}

void BM_Ticket200LinesToPdf(benchmark::State &state)
{
    QvReport::Report r;
    if (!r.setTemplateXml(defaultTemplate("1002-nota-ticket.xml"))) {
        state.SkipWithError("template 1002 not found");
        return;
    }
    addTicketData(r, 200);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ticket.pdf"));
    for (auto _ : state) {
        if (!r.printToPdf(path))
            state.SkipWithError("PDF not written");
    }
}
BENCHMARK(BM_Ticket200LinesToPdf)->Unit(benchmark::kMillisecond);

// About 20 letter pages: grouped rows with group totals, page header and footer.
void BM_Report20PagesToPdf(benchmark::State &state)
{
    QvReport::Report r;
    // Lengths are in millimetres: the rule ends at 195.9, which is Letter's width of 215.9 less
    // two margins of 10. The raw string ends at the first closing parenthesis followed by a double
    // quote, so the XML must not contain that pair.
    r.setTemplateXml(R"(<report name="Ventas por categoría"><page size="Letter" margins="10 10 10 10"/>
      <pageHeader height="12"><text x="0" y="0" w="195" h="8" size="12" bold="1">Ventas por categoría</text><line x1="0" y1="10" x2="195.9" y2="10"/></pageHeader>
      <detail pipeline="Ventas" height="5">
        <group field="CATEGORIA">
          <header height="6"><text x="0" y="1" w="195" h="5" bold="1">[CATEGORIA]</text></header>
          <footer height="6"><text x="100" y="0" w="95" h="5" align="right" bold="1">Total [CATEGORIA]: [sum(Ventas.TOTAL)|$#,##0.00]</text></footer>
        </group>
        <text x="0" y="0" w="30" h="5">[CODE]</text>
        <text x="30" y="0" w="110" h="5">[DESC_SHORT]</text>
        <field x="140" y="0" w="20" h="5" field="QTY" format="#,##0.###" align="right"/>
        <field x="160" y="0" w="35" h="5" field="TOTAL" format="$#,##0.00" align="right"/>
      </detail>
      <summary height="8"><text x="100" y="1" w="95" h="6" align="right" bold="1">Total general: [sum(Ventas.TOTAL)|$#,##0.00]</text></summary>
      <pageFooter height="8"><text x="0" y="2" w="195" h="5" align="right">Página [#page] de [#pages]</text></pageFooter>
    </report>)");
    QList<QVariantMap> rows;
    // Rows come already ordered by category, 40 to each, so 880 rows make 22 groups. TOTAL is text
    // with two padded decimals: row 105 gives 105.05.
    for (int i = 0; i < 880; ++i)
        rows.append({{"CATEGORIA", QStringLiteral("Categoría %1").arg(i / 40)}, {"CODE", QStringLiteral("P%1").arg(i)},
                     {"DESC_SHORT", QStringLiteral("Producto %1").arg(i)}, {"QTY", i % 7 + 1}, {"TOTAL", QStringLiteral("%1.%2").arg(i).arg(i % 100, 2, 10, QLatin1Char('0'))}});
    r.addPipeline(QvReport::Pipeline::fromRows(QStringLiteral("Ventas"), rows));
    // Laid out once before the timing, to show the real page count beside the result.
    state.counters["pages"] = r.layout().pageCount();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reporte.pdf"));
    for (auto _ : state) {
        if (!r.printToPdf(path))
            state.SkipWithError("PDF not written");
    }
}
BENCHMARK(BM_Report20PagesToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so this has to come
    // first. A value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qvbench::runAll(argc, argv);
    return qvbench::exitCode();
}
