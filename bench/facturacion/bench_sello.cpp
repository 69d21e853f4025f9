// Sealing a 50-concept invoice: the seal made in the program (key opened and
// decrypted in memory, SHA-256 and RSA, verified with the certificate, support
// files written) beside one `openssl dgst -sha256 -sign` process per seal, and the
// whole build (XML, chain and seal) beside the seal alone. The ratios are printed
// at the end.

#include "BenchProgramFolder.h"
#include "BenchTiming.h"
#include "cfdi/CfdiXml.h"
#include "core/modules/dm_data.h"
#include "core/modules/dm_datalocal.h"
#include "ssl/Sello.h"

#include <QFile>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Sets both the number of rows in `parts` and the subtotal passed to create_xml, which must agree.
constexpr int Concepts = 50;

// An unset and an empty QV_SAT_DIR both fall back to the folder compiled in as QV_SAT_DIR_DEFAULT.
QString satDir()
{
    const QByteArray env = qgetenv("QV_SAT_DIR");
    return env.isEmpty() ? QStringLiteral(QV_SAT_DIR_DEFAULT) : QString::fromLocal8Bit(env);
}

// Takes a connection and opens a query for the one statement. The inner call must stay qualified,
// since this overload hides the shared one inside this namespace.
void mustRun(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    qvbench::mustRun(q, sql, values);
}

using qvbench::means;
using qvbench::timed;

// Prepares one company, client and invoice for the three benchmarks. Members are destroyed in
// reverse order, so `modules` goes before the folder `dir` it works in.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<qvbench::DataModules> modules;
    QTemporaryDir keys;
    qv::cfdi::CertificadoEmpresa cert;
    qv::cfdi::ArgumentosCfdi args;
    QString chain;
    QString pem;
    Fixture()
    {
        qvbench::prepareProgramFolder(dir.path());
        modules = std::make_unique<qvbench::DataModules>();
        const QSqlDatabase db = dmData->dbQXV2();
        // The key password stored here must be the one handed to `openssl pkcs8` below, since both
        // open the same key file.
        mustRun(db, "update cat_company set rfc = 'EKU9003173C9', nombre = 'ESCUELA KEMPER URGATE', cp = '42501', "
                    "id_regimenfiscal = 1, clave_key = '12345678a' where id = ?",
                {dmData->FIDCompany});
        mustRun(db, "insert into cat_clients (id, name, rfc, codepost, id_regimenfiscal) "
                    "values (50, 'CLIENTE', 'XIQB891116QE4', '86400', 3)");
        const QSqlDatabase local = dmData->dbLocal();
        // Each row is 2 x 12.5 = 25 net, so the 50 rows add up to the 1250 set as cSubTotalNeto
        // further down.
        for (int seq = 1; seq <= Concepts; ++seq)
            mustRun(local, "insert into parts (seq, id, id_prod, code, qty, desc_short, unid, clv_unidad, clv_producto, "
                           "unitario_neto, importe_neto, monto_desc, clv_iva, factor_iva, tasa_cuota_iva) "
                           "values (?, ?, ?, ?, 2, 'Producto de prueba con descripción', 'PIEZA', 'H87', '01010101', "
                           "12.5, 25, 0, '002', 'Tasa', '0.160000')",
                    {seq, seq, seq, QStringLiteral("C%1").arg(seq)});
        dmData->FRutaFileKey = satDir() + "/csd/EKU9003173C9.key";
        if (!qv::cfdi::generate_data_certificado(db, dmData->FIDCompany, satDir() + "/csd/EKU9003173C9.cer",
                                                 dmData->FRutaFileKey, cert))
            qFatal("certificate refused");
        args.nIDCliente = 50;
        args.nNoFolio = "1";
        args.strFormaPago = "01";
        args.strClaveUsoCDFI = "G03";
        args.strMetodopago = "PUE";
        args.cSubTotalNeto = qv::Currency::fromUnits(25 * Concepts);
        // The chain is made once and kept, so both seal benchmarks sign the same text.
        chain = qv::cfdi::create_xml(*dmData, cert, args).cadena;
        // The command-line seal signs with a PEM copy of the key, as the older way did.
        pem = keys.path() + "/key.pem";
        // Without `-topk8`, `pkcs8` writes the key out unencrypted, so the timed `dgst` process
        // needs no password.
        qv::cfdi::CmdExec("openssl", {"pkcs8", "-inform", "DER", "-in", dmData->FRutaFileKey, "-passin", "stdin", "-out", pem},
                          "12345678a");
        // The chain is written as bare UTF-8 with no line end, because `dgst` signs the file's
        // exact bytes. `f` closes when the constructor ends, which flushes the text before a
        // benchmark reads it.
        QFile f(keys.path() + "/cadenaoriginal.txt");
        f.open(QIODevice::WriteOnly);
        f.write(chain.toUtf8());
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The fixture and companyKey's result are obtained before timing starts, so the mean covers
// SellarCadenaOriginal alone.
void BM_SealInProcess(benchmark::State &state)
{
    Fixture &f = fixture();
    const qv::cfdi::LlaveSello key = qv::cfdi::companyKey(dmData->dbQXV2(), dmData->FIDCompany, dmData->FRutaFileKey);
    timed(state, "seal/in process", [&] {
        benchmark::DoNotOptimize(qv::cfdi::SellarCadenaOriginal(f.chain, key, f.cert.certificadoDer, dmData->PATH_TMP));
    });
}
BENCHMARK(BM_SealInProcess)->Unit(benchmark::kMillisecond);

void BM_SealOpensslProcess(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString out = f.keys.path() + "/sellobinario.bin";
    // The time covers starting the process, signing, and opening the result to check its size. An
    // RSA signature is as long as the key's modulus, so 256 bytes is what a 2048-bit key gives.
    timed(state, "seal/openssl process", [&] {
        qv::cfdi::CmdExec("openssl", {"dgst", "-sha256", "-out", out, "-sign", f.pem, f.keys.path() + "/cadenaoriginal.txt"});
        QFile s(out);
        if (!s.open(QIODevice::ReadOnly) || s.size() != 256)
            state.SkipWithError("no signature");
    });
}
BENCHMARK(BM_SealOpensslProcess)->Unit(benchmark::kMillisecond);

// Runs create_xml anew in each iteration, with the certificate and arguments the fixture prepared.
// Passing the XML's size to DoNotOptimize keeps the result in use.
void BM_BuildXmlChainAndSeal(benchmark::State &state)
{
    Fixture &f = fixture();
    timed(state, "build", [&] { benchmark::DoNotOptimize(qv::cfdi::create_xml(*dmData, f.cert, f.args).xml.size()); });
}
BENCHMARK(BM_BuildXmlChainAndSeal)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qvbench::runBenchmarks(argc, argv);
    const auto &m = means();
    // A benchmark left out by the command line's filter has no entry in the map, so each ratio is
    // printed only when both its sides ran. The first one divides the process by the program: 8 ms
    // against 2 ms prints 4.00, and above 1 the program is faster. The second has the seal as its
    // divisor, so it tells how many seals' time a whole build takes.
    const auto in = m.find("seal/in process"), cli = m.find("seal/openssl process"), build = m.find("build");
    if (in != m.end() && cli != m.end() && in->second > 0)
        std::printf("seal     openssl process / in process = %.2f  (%.3f ms / %.3f ms)\n", cli->second / in->second,
                    cli->second / 1000, in->second / 1000);
    if (in != m.end() && build != m.end() && in->second > 0)
        std::printf("build    XML, chain and seal / seal alone = %.2f  (%.3f ms / %.3f ms)\n", build->second / in->second,
                    build->second / 1000, in->second / 1000);
    return qvbench::exitCode();
}
