// Generated sales made into every kind of CFDI the program makes; each document
// passes the SAT's schema, its chain stylesheet, the seal check and the filling
// guide's arithmetic (cfdi_rules.h). CI runs a fixed seed and a small budget;
// `make cfdi-soak SEEDS=N` runs more.
#include "documentos_generados.h"

#include "accounts/creditnote/CreditNote.h"
#include "billing/BillModulo.h"
#include "cfdi/ComplementoPago.h"
#include "cfdi/FacturaGlobal.h"
#include "cfdi/NotasFactura.h"
#include "cfdi/PagosAnteriores.h"
#include "tools/ArchivosCfdi.h"
#include "transfer/TrasladoEditor.h"
#include "core/modules/dm_datalocal.h"
#include "sales/editor/DocEditor.h"
#include "venta/EtapaFactura.h"

#include <QDir>
#include <QDomDocument>
#include <QSqlRecord>

#include <functional>
#include <optional>

using namespace cfditest;
using namespace cfdigen;
using qv::Currency;

namespace {

class Generados : public InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        const struct {
            int id;
            const char *clave;
            double perc;
            int tipo, exento;
            const char *factor;
        } taxes[] = {{Iva16, "002", 16, 0, 0, "Tasa"},       {Iva8, "002", 8, 0, 0, "Tasa"},
                     {Iva0, "002", 0, 0, 0, "Tasa"},         {IvaExento, "002", 0, 0, 1, "Exento"},
                     {Ieps8, "003", 8, 1, 0, "Tasa"},        {Ieps265, "003", 26.5, 1, 0, "Tasa"},
                     {Ieps30, "003", 30, 1, 0, "Tasa"},      {Ieps53, "003", 53, 1, 0, "Tasa"},
                     {RetIva, "002", 10.666667, 0, 0, "Tasa"}, {RetIsr125, "001", 1.25, 0, 0, "Tasa"},
                     {RetIsr10, "001", 10, 0, 0, "Tasa"}};
        for (const auto &t : taxes)
            addTax(t.id, QLatin1String(t.clave), t.perc, t.tipo, t.exento, QLatin1String(t.factor));
        main(QStringLiteral("insert into cat_clients (id, name, rfc, codepost, id_regimenfiscal, b_main, id_retisr) "
                            "values (60, 'PUBLICO EN GENERAL', 'XAXX010101000', '42501', 12, 1, 0)"));
        setConfig(QStringLiteral("B_PROD_PRICE_0"), 1);
        for (int part : KitPartProducts) {
            addProduct({part, QStringLiteral("Parte %1").arg(part), 1000, 0, 0, QStringLiteral("B%1").arg(part), 0, Iva16});
            main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                                "values (?, 1, 'Público', ?, 1)"),
                 {part, part * 1.5});
            giveTax(part, Iva16);
        }
        ASSERT_TRUE(qv::cfdi::generate_data_certificado(dmData->dbQXV2(), dmData->FIDCompany, satCer(), satKey(), cert));
    }
    void TearDown() override
    {
        for (const auto &[kind, n] : counts())
            std::cout << "documentos " << kind << ": " << n << std::endl;
        counts().clear();
        InvoiceFixture::TearDown();
    }

    void setMode(bool multi, bool taxIncluded)
    {
        setConfig(QStringLiteral("B_MUTIIMPUESTOS"), multi ? 1 : 0);
        setConfig(QStringLiteral("tax_included"), taxIncluded ? 1 : 0);
        dmData->LoadConfig();
    }

    // The sale's lines in an empty working copy, each a product of its own added
    // as the sale screens add one.
    bool sell(const Sale &s, int first = 100)
    {
        stock(s, first);
        int id = first;
        for (const DrawnLine &l : s.lines)
            if (!dmDatalocal->Insertlocal(1, QString::number(++id), Currency::fromDouble(l.discountCenti / 100.0),
                                          l.qtyMilli / 1000.0, s.multi, false))
                return false;
        return true;
    }
    // The sale's mode, an empty working copy and one product per line, from `first` + 1;
    // the products before it stay, as the products of earlier notes do.
    void stock(const Sale &s, int first = 100)
    {
        setMode(s.multi, s.taxIncluded);
        dmData->ClearTempParts();
        main(QStringLiteral("delete from products_kits where id_prodmain > ?"), {first});
        main(QStringLiteral("delete from products_impuestos where id_producto > ?"), {first});
        main(QStringLiteral("delete from products_prices where id_product > ?"), {first});
        main(QStringLiteral("delete from products where id > ?"), {first});
        int id = first;
        for (const DrawnLine &l : s.lines) {
            ++id;
            const int iva = IvaTaxes[l.iva], ieps = s.multi ? IepsTaxes[l.ieps] : 0;
            addProduct({id, QStringLiteral("Producto %1").arg(id), 1000, l.kitParts > 0 ? 1 : 0, 0,
                        QStringLiteral("B%1").arg(id), 0, iva});
            // A kit sells at its own price and tax; its parts only go with it.
            for (int k = 0; k < l.kitParts; ++k)
                addKitPart(id, KitPartProducts[k % 3], k + 1.5);
            main(QStringLiteral("insert into products_prices (id_product, id_pdef, price_name, price, is_main) "
                                "values (?, 1, 'Público', ?, 1)"),
                 {id, double(l.priceMicros) / 1e6});
            giveTax(id, iva);
            if (ieps)
                giveTax(id, ieps);
        }
    }
    Currency lineDiscounts()
    {
        return *Currency::fromString(localValue(QStringLiteral("select coalesce(sum(monto_desc), 0) from parts")).toString());
    }

    // What the schema, the filling guide, the SAT's chain (equal to the one sealed)
    // and the seal say against the document; empty when it holds.
    std::string problems(const char *kind, const qv::cfdi::ResultadoCfdi &r)
    {
        const QString errors = schemaErrors(r.path, work);
        if (!errors.isEmpty())
            return errors.toStdString();
        const QByteArray chain = satChain(r.path);
        if (QString::fromUtf8(chain) != r.cadena)
            return "la cadena del SAT no es la sellada:\n" + chain.toStdString() + "\n" + r.cadena.toStdString();
        if (!sealVerifies(chain, r.sello, satCer(), work))
            return "el sello no verifica";
        ++counts()[kind];
        return {};
    }
    // The same for a document known only by its file: the seal over the SAT's chain.
    std::string fileProblems(const char *kind, const QString &path)
    {
        const QString errors = schemaErrors(path, work);
        if (!errors.isEmpty())
            return errors.toStdString();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QDomDocument d;
        d.setContent(&f, true);
        if (!sealVerifies(satChain(path), d.documentElement().attribute(QStringLiteral("Sello")).toLatin1(), satCer(), work))
            return "el sello no verifica";
        ++counts()[kind];
        return {};
    }
    static void holds(const std::string &problem)
    {
        if (!problem.empty())
            RC_FAIL(problem);
    }

    // The invoice's Total against what the sale editor charges for the same working
    // copy: the retentions are the invoice's alone.
    std::string chargedAsStamped(const Sale &s, const qv::cfdi::ResultadoCfdi &r)
    {
        QDomDocument d;
        d.setContent(r.xml, true);
        const QDomElement root = d.documentElement();
        const Currency total = *Currency::fromString(root.attribute(QStringLiteral("Total")));
        const Currency retained = *Currency::fromString(
            rules::child(root, rules::CfdiNs, "Impuestos").attribute(QStringLiteral("TotalImpuestosRetenidos"), QStringLiteral("0")));
        const Currency charged = qv::editor::calcularTotales(0, QStringLiteral("XIQB891116QE4"), s.multi).total;
        if (total + retained != charged)
            return "la factura timbra " + (total + retained).toString(2).toStdString() + " y la venta cobra " +
                   charged.toString(2).toStdString();
        return {};
    }

    qv::cfdi::ResultadoCfdi saleInvoice(const Sale &s) { return invoiceWithRetentions(s, invoice(Currency(), lineDiscounts())); }
    // The client withholds the sale's ISR, the invoice its IVA.
    qv::cfdi::ResultadoCfdi invoiceWithRetentions(const Sale &s, qv::cfdi::ArgumentosCfdi a)
    {
        main(QStringLiteral("update cat_clients set id_retisr = ? where id = 50"),
             {s.retIsr == 0 ? 0 : s.retIsr == 1 ? int(RetIsr125) : int(RetIsr10)});
        a.nIDRetIVA = s.retIva ? int(RetIva) : 0;
        return qv::cfdi::create_xml(*dmData, cert, a);
    }

    // The notes loaded for the client as "Facturar notas" loads them, equal products
    // at one price merged or not, and invoiced with the first sale's retentions.
    qv::cfdi::ResultadoCfdi notesInvoice(const std::vector<Sale> &sales, bool merge)
    {
        const QList<int> notes = storeNotes(sales);
        if (!qv::cfdi::load_facturaglobal_cliente(*dmData, notes, merge ? 1 : 0))
            throw std::runtime_error("no se cargaron las notas");
        return saleInvoice(sales.front());
    }

    // The sale's lines captured in the billing module (which has no line discounts)
    // and its invoice; its Total is what the module's totals less the withholdings
    // say. The invoice, or nothing when the module took no line.
    std::optional<qv::cfdi::ResultadoCfdi> billed(const Sale &s, bool precision, std::string *problem)
    {
        stock(s);
        const int digit = qv::billing::digitoModulo(s.multi, precision);
        int id = 100, taken = 0;
        for (const DrawnLine &l : s.lines)
            if (qv::billing::Insertlocal(*dmData, ++id, l.qtyMilli / 1000.0, s.multi, digit, {}))
                ++taken;
        if (!taken)
            return std::nullopt;
        const qv::billing::Totales t = qv::billing::calculando_totales(dmData->dbLocal(), s.multi, digit);
        qv::cfdi::ArgumentosCfdi a = invoice(t.sub, t.descuento);
        a.bMaxPrecicion = precision;
        qv::billing::DigitosModulo scope(dmData->FNO_DIGITS, dmData->FNO_DIGITS);
        const qv::cfdi::ResultadoCfdi r = invoiceWithRetentions(s, a);
        qv::cfdi::Dec6 withheld;
        for (const qv::cfdi::FilaImpuesto &row : r.memRetenciones)
            withheld += row.sumaIva.roundTo(-2);
        QDomDocument d;
        d.setContent(r.xml, true);
        const QString total = d.documentElement().attribute(QStringLiteral("Total"));
        if (total != (t.total - withheld.toCurrency()).toString(2))
            *problem = "la factura timbra " + total.toStdString() + " y el módulo cobra " +
                       (t.total - withheld.toCurrency()).toString(2).toStdString();
        return r;
    }

    // The working copy stored as note `id` of the public, as a finished sale stores it.
    void storeNote(int id)
    {
        const auto sum = [&](const char *column) {
            return localValue(QStringLiteral("select coalesce(sum(%1), 0) from parts").arg(QLatin1String(column))).toDouble();
        };
        const double sub = sum("importe_neto") - sum("monto_desc"), total = sum("total");
        main(QStringLiteral("insert into documents (id, id_class, id_client, doc_no, amount_sub, amount_tax, amount_total) "
                            "values (?, 0, 60, ?, ?, ?, ?)"),
             {id, QString::number(id), sub, total - sub, total});
        QSqlQuery q = qv::run(dmData->dbLocal(),
                              QStringLiteral("select id, seq, id_prod, qty, price, tax, total, unitario_neto, importe_neto, "
                                             "precio_real, monto_desc, cDescIndividual, clv_iva, tasa_cuota_iva, factor_iva, "
                                             "code, clv_unidad, clv_producto, unid, desc_short, perc_desc, id_tax, id_moneda "
                                             "from parts order by seq"));
        while (q.next()) {
            const int part = id * 100 + q.value(1).toInt();
            QVariantList v{part, id};
            for (int i = 1; i < 23; ++i)
                v << q.value(i);
            main(QStringLiteral("insert into documents_parts (id, id_doc, seq, id_prod, qty, price, tax, total, unitario_neto, "
                                "importe_neto, precio_real, monto_desc, cDescIndividual, clv_iva, tasa_cuota_iva, "
                                "factor_iva, code, clv_unidad, clv_producto, unid, desc_short, perc_desc, id_tax, id_moneda) "
                                "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 v);
            QSqlQuery t = qv::run(dmData->dbLocal(),
                                  QStringLiteral("select importe, tasaocuota, tipofactor, impuesto, base, order_ "
                                                 "from parts_impuestos where id_parts = ? order by order_ desc, id"),
                                  {q.value(0)});
            while (t.next())
                main(QStringLiteral("insert into documents_parts_imp (id_doc, id_parts, importe, tasaocuota, tipofactor, "
                                    "impuesto, base, order_) values (?,?,?,?,?,?,?,?)"),
                     {id, part, t.value(0), t.value(1), t.value(2), t.value(3), t.value(4), t.value(5)});
        }
        QSqlQuery k = qv::run(dmData->dbLocal(), QStringLiteral("select k.id_producto, k.qty * p.qty, k.seq, k.desc_, k.tipo "
                                                                "from parts_parts k join parts p on p.seq = k.seq"));
        while (k.next())
            main(QStringLiteral("insert into documents_kit (id_doc, id_producto, qty, seq, desc_, ntipo) values (?,?,?,?,?,?)"),
                 {id, k.value(0), k.value(1), k.value(2), k.value(3), k.value(4)});
    }

    // Each sale a note of the public, in the first one's mode: the notes come from one shop.
    QList<int> storeNotes(const std::vector<Sale> &sales)
    {
        main(QStringLiteral("delete from documents_kit"));
        main(QStringLiteral("delete from documents_parts_imp"));
        main(QStringLiteral("delete from documents_parts"));
        main(QStringLiteral("delete from documents"));
        QList<int> notes;
        for (Sale s : sales) {
            s.multi = sales.front().multi;
            s.taxIncluded = sales.front().taxIncluded;
            // Each note sells products of its own.
            if (!sell(s, 100 + 10 * int(notes.size())))
                throw std::runtime_error("no se agregó un producto");
            const int id = 70 + int(notes.size());
            storeNote(id);
            notes << id;
        }
        setMode(sales.front().multi, sales.front().taxIncluded);
        return notes;
    }

    qv::cfdi::ResultadoCfdi globalInvoice(const QList<int> &notes, bool net)
    {
        if (!qv::cfdi::load_facturaglobal_RGL(*dmData, notes, 0))
            throw std::runtime_error("no se cargaron las notas");
        qv::cfdi::Periodicidad p;
        p.FstrP = QStringLiteral("01");
        p.FstrM = QStringLiteral("12");
        p.FstrYear_ = QStringLiteral("2026");
        p.fecha = QDate(2026, 12, 15);
        p.hora = QTime(18, 5, 0);
        p.objetoImp = net ? QStringLiteral("03") : QStringLiteral("02");
        return qv::cfdi::create_xml_facturaglobal_RGL(
            qv::cfdi::contextoDe(*dmData, cert),
            {60, QStringLiteral("16"), QStringLiteral("01"), QStringLiteral("S01"), QStringLiteral("PUE")}, p);
    }

    // Each sale invoiced on credit and stored with its tax totals as a finished sale
    // stores them, then one payment of the drawn share of each: its taxes staged from
    // the stored totals or from the invoice's XML, and the complement built.
    struct Payment {
        qv::cfdi::ResultadoCfdi complement;
        std::map<QString, QByteArray> invoices; // by UUID
    };
    Payment pay(const std::vector<Paid> &paid, bool fromXml)
    {
        main(QStringLiteral("delete from documents_total_imp"));
        main(QStringLiteral("delete from electronic_comple"));
        std::vector<Installment> payments;
        Payment out;
        for (const Paid &p : paid) {
            const Issued inv = issue(p.sale, int(payments.size()) + 1);
            Currency share = (inv.total * Currency::fromDouble(p.shareCenti / 10000.0)).roundTo(-2);
            share = std::clamp(share, Currency::fromDouble(0.01), inv.total);
            payments.push_back({inv, inv.total, share, 1});
            out.invoices[inv.uid] = inv.xml;
        }
        out.complement = complement(payments, fromXml);
        return out;
    }

    // The sale invoiced on credit as invoice `n`, written to its file and stored with
    // its tax totals as sales document 500 + n, as a finished sale stores them.
    struct Issued {
        int n = 0, doc = 0;
        QString path, uid;
        Currency total;
        QByteArray xml;
    };
    Issued issue(const Sale &s, int n)
    {
        if (!sell(s))
            throw std::runtime_error("no se agregó un producto");
        qv::cfdi::ArgumentosCfdi args = invoice(Currency(), lineDiscounts());
        args.strFormaPago = QStringLiteral("99");
        args.strMetodopago = QStringLiteral("PPD");
        const qv::cfdi::ResultadoCfdi r = invoiceWithRetentions(s, args);
        Issued out;
        out.n = n;
        out.doc = 500 + n;
        out.path = work + QStringLiteral("/factura_%1.xml").arg(n);
        out.uid = QStringLiteral("AB12CD34-5678-4EF0-9ABC-DEF0123456%1").arg(n, 2, 10, QLatin1Char('0'));
        out.xml = r.xml;
        QFile f(out.path);
        f.open(QIODevice::WriteOnly);
        f.write(r.xml);
        f.close();
        QDomDocument d;
        d.setContent(r.xml);
        out.total = *Currency::fromString(d.documentElement().attribute(QStringLiteral("Total")));
        // An invoice of courtesy lines owes nothing to pay.
        RC_PRE(out.total > Currency());
        const auto totals = qv::cfdi::totalesImpuesto(r);
        RC_ASSERT(totals.empty() || dmData->executeScript(qv::cfdi::lectura_totales_impuesto(out.doc, totals)));
        return out;
    }

    // One payment of an issued invoice: its balance before, the amount and its number.
    struct Installment {
        Issued invoice;
        Currency before, paid;
        int number = 1;
    };
    // The complement of one payment of each installment, its taxes staged from the
    // stored totals or from the invoices' XML as the payment windows stage them; the
    // payment that settles an invoice takes what its stored complements left. Each
    // invoice is its own ELECTRONIC_BILL row, numbered as it is.
    qv::cfdi::ResultadoCfdi complement(const std::vector<Installment> &payments, bool fromXml)
    {
        qv::cfdi::ArgumentosComplemento a;
        a.nIDCliente = 50;
        a.nNoFolio = QStringLiteral("7");
        a.FormaDePagoP = QStringLiteral("03");
        a.dtFecha = QDate(2026, 12, 10);
        a.tmTime = QTime(9, 30);
        qv::cfdi::clearImpuestospagos(dmData->dbLocal());
        for (const Installment &p : payments) {
            qv::cfdi::DocumentoPagado dp;
            dp.id = dp.id_doc = p.invoice.n;
            dp.uid = p.invoice.uid;
            dp.folio = QString::number(100 + p.invoice.n);
            dp.metodopago = QStringLiteral("PPD");
            dp.NumParcialidad = p.number;
            dp.ImpSaldoAnt = p.before;
            dp.ImpPagado = p.paid;
            dp.ImpSaldoInsoluto = p.before - p.paid;
            a.cMonto += p.paid;
            a.documentos.push_back(dp);
            // The share is of the invoice's total, whatever was paid before.
            const auto saldo = qv::cfdi::saldoDeFactura(dmData->dbQXV2(), p.invoice.n, p.invoice.uid, p.paid,
                                                        p.invoice.total, dp.ImpSaldoInsoluto);
            if (fromXml)
                qv::cfdi::impuestosDesdeXml(dmData->dbLocal(), p.invoice.path, dp.id_doc, p.paid, p.invoice.total, -2,
                                            saldo ? &*saldo : nullptr);
            else
                qv::cfdi::refreshimpuetos(dmData->dbQXV2(), dmData->dbLocal(), p.invoice.doc, p.paid, p.invoice.total,
                                          dp.id_doc, saldo ? &*saldo : nullptr);
        }
        dmData->ClearTempParts();
        local(QStringLiteral("insert into parts (seq, id, qty, clv_producto, clv_unidad, unid, desc_short) "
                             "values (1, 1, 1, '84111506', 'ACT', 'Actividad', 'Pago')"));
        return qv::cfdi::create_xml_complemento(qv::cfdi::contextoDe(*dmData, cert), a);
    }
    // The sale invoiced on credit and paid in installments, each `percents` of the
    // balance and the last one settling it, staged from the stored totals or the XML
    // by turns; with `reissued` the first complement is cancelled beside the one in
    // force. What the checks say against them, empty when they hold.
    std::string installments(const Sale &s, const std::vector<int> &percents, bool fromXml, bool reissued)
    {
        main(QStringLiteral("delete from documents_total_imp"));
        main(QStringLiteral("delete from electronic_comple"));
        const Issued inv = issue(s, 1);
        std::vector<QByteArray> complements;
        Currency balance = inv.total;
        for (size_t i = 0; i <= percents.size() && balance > Currency(); ++i) {
            Currency paid = balance;
            if (i < percents.size())
                paid = std::clamp((balance * Currency::fromDouble(percents[i] / 100.0)).roundTo(-2),
                                  Currency::fromDouble(0.01), balance);
            const qv::cfdi::ResultadoCfdi r = complement({{inv, balance, paid, int(i) + 1}}, fromXml != (i % 2 == 1));
            if (const std::string p = problems("complemento de parcialidad", r); !p.empty())
                return p;
            complements.push_back(r.xml);
            if (i == 0 && reissued && i < percents.size())
                file(complement({{inv, balance, std::max(Currency::fromDouble(0.01), paid - Currency::fromDouble(0.5)), 1}},
                                fromXml),
                     inv.n, paid, true);
            file(r, inv.n, paid);
            balance = balance - paid;
        }
        return installmentsAgainstInvoice(complements, inv.xml, inv.uid).toStdString();
    }
    // A stamped complement of a payment of invoice `bill`, stored as the payment windows
    // store it: its row and its XML in the folder of its UUID.
    void file(const qv::cfdi::ResultadoCfdi &r, int bill, Currency paid, bool cancelled = false)
    {
        const int id = mainValue(QStringLiteral("select coalesce(max(id), 0) + 1 from electronic_comple")).toInt();
        const QString uid = QStringLiteral("CC12CD34-5678-4EF0-9ABC-DEF0123456%1").arg(id, 2, 10, QLatin1Char('0'));
        const QString folder = work + QLatin1Char('/') + uid;
        QDir().mkpath(folder);
        QFile f(qv::cfdi::rutaXml(folder, uid));
        f.open(QIODevice::WriteOnly);
        f.write(r.xml);
        f.close();
        main(QStringLiteral("insert into electronic_comple (id, id_cliente, id_bill, uid_complemento, ruta_general, "
                            "amount, st_cancelado) values (?, 50, ?, ?, ?, ?, ?)"),
             {id, bill, uid, folder, paid.toDouble(), cancelled ? 1 : 0});
    }

    // The transfer of a stored note's goods, loaded as "Cargar" loads them, with an
    // origin, a destination, a driver and a vehicle, and the freight as its concept.
    QString transfer(int note)
    {
        qv::cfdi::DocumentoTraslado d;
        d.nIDCliente = 50;
        d.ubicaciones = {
            {QStringLiteral("Origen"), QStringLiteral("EKU9003173C9"), QStringLiteral("ESCUELA KEMPER URGATE"),
             QStringLiteral("MEX"), QStringLiteral("HID"), QStringLiteral("048"), QString(), QString(),
             QStringLiteral("42501"), QString(), QStringLiteral("12"), QStringLiteral("Av. Juárez"), QString(),
             QStringLiteral("2026-12-16T08:00:00"), QString()},
            {QStringLiteral("Destino"), QStringLiteral("XIQB891116QE4"), QStringLiteral("CLIENTE DE PRUEBA"),
             QStringLiteral("MEX"), QStringLiteral("CMX"), QString(), QString(), QString(), QStringLiteral("06600"),
             QString(), QStringLiteral("45"), QStringLiteral("Reforma"), QString(), QStringLiteral("2026-12-16T11:30:00"),
             QStringLiteral("95.5")}};
        d.mercancias = qv::cfdi::mercanciasDocumento(dmData->dbQXV2(), note, false);
        d.figuras = {{QStringLiteral("JUAN PÉREZ LÓPEZ"), QStringLiteral("LIC0012345"), QStringLiteral("XIQB891116QE4"),
                      QStringLiteral("01"), QStringLiteral("Operador")}};
        d.transporte = {QStringLiteral("TPAF01"), QStringLiteral("PERM-7788"), QStringLiteral("C2"),
                        QStringLiteral("12.5"), QStringLiteral("ABC123"), QStringLiteral("2021"),
                        QStringLiteral("Seguros del Norte"), QStringLiteral("POL-998")};
        dmData->ClearTempParts();
        local(QStringLiteral("insert into parts (seq, id, id_prod, code, qty, desc_short, unid, clv_unidad, clv_producto) "
                             "values (1, 1, 7, 'FLETE', 1, 'Traslado de mercancía', 'Servicio', 'E48', '78101800')"));
        return qv::cfdi::crearTraslado(*dmData, d);
    }
    // The sale stored as a note, each product with its drawn weight; the first goods
    // row (from 1) that cannot travel, without a weight or a value, or 0 when all can.
    int shipment(const Sale &s)
    {
        const int note = storeNotes({s}).front();
        int bad = 0, row = 0;
        for (const DrawnLine &l : s.lines) {
            ++row;
            main(QStringLiteral("update products set c_peso_individual = ? where id = ?"), {l.gramsPerUnit / 1000.0, 100 + row});
            const double value = mainValue(QStringLiteral("select total from documents_parts where id = ?"),
                                           {note * 100 + row})
                                     .toDouble();
            const long long mg = (long long)l.gramsPerUnit * l.qtyMilli; // the line's weight in milligrams
            // A weight at three decimals of kg rounds at half a gram: leave that edge to chance, not to the test.
            RC_PRE(mg != 500);
            if (!bad && (mg < 500 || qRound64(value * 100) <= 0))
                bad = row;
        }
        return bad;
    }

    // The sale stored as note 70 of an invoice to the client and the invoice built;
    // then each product drawn for it takes another IVA, and the credit note of the
    // whole invoice is built from its lines as the credit-note editor loads them.
    struct Credit {
        qv::cfdi::ResultadoCfdi invoice, note;
    };
    Credit credit(Sale s, const std::vector<bool> &retaxed)
    {
        s.retIva = s.retIsr = 0;
        const int note = storeNotes({s}).front();
        main(QStringLiteral("update documents set id_client = 50, id_bill = 30, b_timbrado = 1 where id = ?"), {note});
        main(QStringLiteral("delete from electronic_bill"));
        main(QStringLiteral("insert into electronic_bill (id, uid, status_factura, id_cliente, id_tipocomprobante) "
                            "values (30, ?, 1, 50, 1)"),
             {QStringLiteral("AB12CD34-5678-4EF0-9ABC-DEF012345699")});
        Credit out;
        out.invoice = saleInvoice(s);
        for (size_t i = 0; i < s.lines.size() && i < retaxed.size(); ++i)
            if (retaxed[i]) {
                const int product = 101 + int(i), tax = IvaTaxes[(s.lines[i].iva + 1) % 4];
                main(QStringLiteral("update products set id_tax = ? where id = ?"), {tax, product});
                main(QStringLiteral("delete from products_impuestos where id_producto = ?"), {product});
                giveTax(product, tax);
            }
        dmData->ClearTempParts();
        if (qv::acct::addInvoiceConcepts(dmData->dbQXV2(), dmData->dbLocal(), 30, s.multi, dmData->FNO_DIGITS) !=
            int(s.lines.size()))
            throw std::runtime_error("no se cargaron las líneas de la factura");
        qv::cfdi::ArgumentosCfdi a = invoice(Currency(), lineDiscounts());
        a.strClaveUsoCDFI = QStringLiteral("G02");
        a.strTipoDocumento = QStringLiteral("E");
        a.claveRelacion = QStringLiteral("01");
        a.strUuidRelacionados = {QStringLiteral("AB12CD34-5678-4EF0-9ABC-DEF012345699")};
        out.note = qv::cfdi::create_xml(*dmData, cert, a);
        return out;
    }

    qv::cfdi::CertificadoEmpresa cert;
};

} // namespace

namespace {

// One text of each concept of the document, in order.
QStringList perConcept(const QByteArray &xml, const std::function<QString(const QDomElement &)> &text)
{
    QDomDocument d;
    d.setContent(xml, true);
    QStringList out;
    const QDomNodeList list = d.elementsByTagNameNS(QLatin1String(qv::cfdi::CfdiNamespace), QStringLiteral("Concepto"));
    for (int i = 0; i < list.count(); ++i)
        out << text(list.at(i).toElement());
    return out;
}

// The ObjetoImp of each concept, and whether it carries taxes: "02+" or "01".
QStringList objects(const QByteArray &xml)
{
    return perConcept(xml, [](const QDomElement &c) {
        return c.attribute(QStringLiteral("ObjetoImp")) +
               (rules::child(c, rules::CfdiNs, "Impuestos").isNull() ? QString() : QStringLiteral("+"));
    });
}

} // namespace

// The invoice of a sale, in single- and several-taxes mode, with and without retentions
// and kits.
TEST_F(Generados, SaleInvoicesAreValid)
{
    const bool held = rc::check("factura de una venta", [this](const Sale &s) {
        RC_ASSERT(sell(s));
        int parts = 0;
        for (const DrawnLine &l : s.lines)
            parts += l.kitParts;
        RC_ASSERT(localValue(QStringLiteral("select count(*) from parts_parts")).toInt() == parts);
        const qv::cfdi::ResultadoCfdi r = saleInvoice(s);
        holds(problems("factura de venta", r));
        holds(chargedAsStamped(s, r));
        // A kit is one concept at its own price: its parts are no concepts of their own.
        RC_ASSERT(objects(r.xml).size() == qsizetype(s.lines.size()));
    });
    EXPECT_TRUE(held);
}

// The invoice of several notes to a client, equal products merged or not.
TEST_F(Generados, NotesInvoicesAreValid)
{
    const bool held = rc::check("factura de varias notas", [this](const std::vector<Sale> &drawn, bool merge) {
        RC_PRE(!drawn.empty());
        const std::vector<Sale> sales(drawn.begin(), drawn.begin() + std::min<size_t>(drawn.size(), 3));
        const qv::cfdi::ResultadoCfdi r = notesInvoice(sales, merge);
        // Notes of courtesy lines only leave nothing to invoice.
        RC_PRE(localValue(QStringLiteral("select count(*) from parts")).toInt() > 0);
        holds(problems("factura de notas", r));
    });
    EXPECT_TRUE(held);
}

// The billing module's invoice, at two decimals, with "Precisión" or several taxes:
// valid, and its Total the module's own.
TEST_F(Generados, BillingModuleInvoicesAreValid)
{
    const bool held = rc::check("factura del módulo de facturación", [this](const Sale &s, bool precision) {
        std::string charged;
        const auto r = billed(s, precision, &charged);
        RC_PRE(r.has_value());
        holds(problems("factura del módulo", *r));
        holds(charged);
    });
    EXPECT_TRUE(held);
}

// The global invoice of several notes of the public, each tax object.
TEST_F(Generados, GlobalInvoicesAreValid)
{
    const bool held = rc::check("factura global", [this](const std::vector<Sale> &drawn, bool net) {
        RC_PRE(!drawn.empty());
        const QList<int> notes =
            storeNotes(std::vector<Sale>(drawn.begin(), drawn.begin() + std::min<size_t>(drawn.size(), 4)));
        // A note of courtesy lines only is no sale to invoice.
        RC_PRE(mainValue(QStringLiteral("select count(*) from documents_parts where precio_real > 0")).toInt() > 0);
        holds(problems("factura global", globalInvoice(notes, net)));
    });
    EXPECT_TRUE(held);
}

// The payment complement of one or several invoices, paid in full or in part, its
// taxes from the stored totals or from the invoices' XML: valid, and each document's
// taxes the invoice's own times the share paid.
TEST_F(Generados, PaymentComplementsAreValid)
{
    const bool held = rc::check("complemento de pago", [this](const std::vector<Paid> &drawn, bool fromXml) {
        RC_PRE(!drawn.empty());
        const Payment p = pay(std::vector<Paid>(drawn.begin(), drawn.begin() + std::min<size_t>(drawn.size(), 3)), fromXml);
        holds(problems("complemento de pago", p.complement));
        holds(complementAgainstInvoices(p.complement.xml, p.invoices).toStdString());
    });
    EXPECT_TRUE(held);
}

// An invoice paid in up to three installments, the last one settling it, each
// payment a complement of its own staged from the stored totals or from the XML,
// a cancelled one among them at times: each valid, and over all of them the
// invoice's figures to the cent.
TEST_F(Generados, InstallmentsAddUpToTheInvoice)
{
    const bool held = rc::check("pagos en parcialidades", [this](const Sale &s, const std::vector<int> &shares, bool fromXml,
                                                                 bool reissued) {
        std::vector<int> percents;
        for (size_t i = 0; i < std::min<size_t>(shares.size(), 2); ++i)
            percents.push_back(std::abs(shares[i] % 91) + 5);
        holds(installments(s, percents, fromXml, reissued));
    });
    EXPECT_TRUE(held);
}

// The transfer of a sale's goods: sealed and valid when every row has its weight
// and value, refused naming the first row that lacks one otherwise.
TEST_F(Generados, TransfersAreValidOrNameTheRowToMend)
{
    const bool held = rc::check("traslado", [this](Sale s) {
        s.multi = false;
        // A few rows, so that most trips have every weight and value.
        s.lines.resize(std::min<size_t>(s.lines.size(), 3));
        const int bad = shipment(s);
        messages->asked.clear();
        const QString path = transfer(70);
        if (bad) {
            RC_ASSERT(path.isEmpty());
            RC_ASSERT(messages->last().startsWith(QStringLiteral("Mercancía %1 ").arg(bad)));
            ++counts()["traslado rehusado con su renglón"];
        } else {
            RC_ASSERT(!path.isEmpty());
            holds(fileProblems("traslado", path));
        }
    });
    EXPECT_TRUE(held);
}

// The credit note of a whole invoice, after some of its products changed their
// tax: valid, and it reverses the taxes the invoice charged, concept by concept.
TEST_F(Generados, CreditNotesReverseTheTaxesCharged)
{
    const bool held = rc::check("nota de crédito", [this](const Sale &s, const std::vector<bool> &retaxed) {
        const Credit c = credit(s, retaxed);
        QDomDocument d;
        d.setContent(c.invoice.xml);
        // An invoice of courtesy lines has nothing to credit.
        RC_PRE(d.documentElement().attribute(QStringLiteral("Total")).toDouble() > 0);
        holds(problems("nota de crédito", c.note));
        holds(creditAgainstInvoice(c.note.xml, c.invoice.xml).toStdString());
    });
    EXPECT_TRUE(held);
}

// Found by the generator: a line with nothing to tax (a courtesy line, a discount
// of 100 %, a note discounted in full) is no object of tax, with no tax rows.
TEST_F(Generados, NothingToTaxIsNoObjectOfTax)
{
    const DrawnLine full{0, 1, 10000, 1000, 10000}, courtesy{1, 0, 0, 2000, 0}, taxed{0, 2, 12345678, 1500, 1000};
    struct Case {
        const char *name;
        Sale sale;
        QStringList objects;
    } cases[] = {
        {"100 % con ISR", {false, false, 0, 1, {full}}, {"01"}},
        {"100 %, cortesía y gravada", {false, true, 1, 0, {full, courtesy, taxed}}, {"01", "01", "02+"}},
        {"varios impuestos, 100 %", {true, false, 1, 2, {taxed, full}}, {"02+", "01"}},
        {"varios impuestos, cortesía", {true, true, 0, 0, {courtesy, taxed}}, {"01", "02+"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sell(c.sale));
        const qv::cfdi::ResultadoCfdi r = saleInvoice(c.sale);
        EXPECT_EQ(problems("factura de venta", r), "");
        EXPECT_EQ(objects(r.xml), c.objects);
    }
    struct Global {
        const char *name;
        std::vector<Sale> notes;
        QStringList objects;
    } globals[] = {
        {"nota al 100 %", {{false, false, 0, 0, {{0, 0, 51, 1000, 10000}}}}, {"01"}},
        {"nota al 100 % y nota gravada", {{false, false, 0, 0, {full}}, {false, false, 0, 0, {taxed}}}, {"01", "02+"}},
        {"varios impuestos, nota al 100 %", {{true, false, 0, 0, {full}}, {true, false, 0, 0, {taxed}}}, {"01", "02+"}},
    };
    for (const Global &g : globals) {
        SCOPED_TRACE(g.name);
        const qv::cfdi::ResultadoCfdi r = globalInvoice(storeNotes(g.notes), false);
        EXPECT_EQ(problems("factura global", r), "");
        EXPECT_EQ(objects(r.xml), g.objects);
    }
}

namespace {

// The Retencion rows of IVA of each concept ("rate importe"), and of the first
// document of a complement ("rate importe" per RetencionDR).
QStringList ivaWithheld(const QByteArray &xml, const QString &ns, const char *element, const char *suffix)
{
    QDomDocument d;
    d.setContent(xml, true);
    QStringList out;
    const QDomNodeList list = d.elementsByTagNameNS(ns, QLatin1String(element));
    const QString s = QLatin1String(suffix);
    for (int i = 0; i < list.count(); ++i) {
        const QDomElement r = list.at(i).toElement();
        if (r.attribute(QStringLiteral("Impuesto") + s) == QLatin1String("002") && r.hasAttribute(QStringLiteral("Base") + s))
            out << r.attribute(QStringLiteral("TasaOCuota") + s) + QLatin1Char(' ') + r.attribute(QStringLiteral("Importe") + s);
    }
    return out;
}

} // namespace

// Found by the generator: IVA withheld on 16 % and 8 % concepts is two thirds of
// each one's rate, and a payment of the invoice withholds, per rate, the
// invoice's own share, from the stored totals as from the XML.
TEST_F(Generados, IvaWithheldAtEachConceptsRate)
{
    const Sale sale{false, false, 1, 0, {{0, 0, 100000000, 1000, 0}, {1, 0, 80000000, 2000, 0}}};
    ASSERT_TRUE(sell(sale));
    const qv::cfdi::ResultadoCfdi r = saleInvoice(sale);
    EXPECT_EQ(problems("factura de venta", r), "");
    EXPECT_EQ(ivaWithheld(r.xml, QLatin1String(qv::cfdi::CfdiNamespace), "Retencion", ""),
              (QStringList{QStringLiteral("0.106667 10.67"), QStringLiteral("0.053333 8.53")}));
    struct Case {
        const char *name;
        int shareCenti;
        bool fromXml;
        QStringList withheld;
    } cases[] = {
        {"pago total, totales guardados", 10000, false, {"0.106667 10.67", "0.053333 8.53"}},
        {"pago total, del XML", 10000, true, {"0.106667 10.67", "0.053333 8.53"}},
        {"mitad, totales guardados", 5000, false, {"0.106667 5.33", "0.053333 4.27"}},
        {"mitad, del XML", 5000, true, {"0.106667 5.33", "0.053333 4.27"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Payment p = pay({{sale, c.shareCenti}}, c.fromXml);
        EXPECT_EQ(problems("complemento de pago", p.complement), "");
        EXPECT_EQ(complementAgainstInvoices(p.complement.xml, p.invoices).toStdString(), "");
        QStringList withheld = ivaWithheld(p.complement.xml, QLatin1String(qv::cfdi::PagosNamespace), "RetencionDR", "DR");
        withheld.sort();
        QStringList expected = c.withheld;
        expected.sort();
        EXPECT_EQ(withheld, expected);
    }
}

// Found by the generator: amounts below a cent. Six-decimal concepts that withhold
// less than a cent in all still make the document withhold; a payment too small
// for a cent of a tax's base leaves that tax out of the document it pays.
TEST_F(Generados, AmountsBelowACentStayConsistent)
{
    const Sale withholdsLittle{true, false, 1, 1, {{0, 0, 10000, 1000, 0}}};
    ASSERT_TRUE(sell(withholdsLittle));
    EXPECT_EQ(problems("factura de venta", saleInvoice(withholdsLittle)), "");

    const Sale tiny{true, false, 0, 0, {{0, 1, 10000, 1000, 0}, {0, 0, 1651, 3000, 1}}};
    const Payment p = pay({{tiny, 1}}, false);
    EXPECT_EQ(problems("complemento de pago", p.complement), "");
    EXPECT_EQ(complementAgainstInvoices(p.complement.xml, p.invoices).toStdString(), "");
}

// Found by the generator: goods loaded from a sale carry the product's weight times
// the quantity, and a row without a weight is refused by name before sealing.
TEST_F(Generados, TransferGoodsCarryTheirWeightOrAreRefused)
{
    const DrawnLine weighed{0, 0, 50000000, 2500, 0, 1250}, unweighed{1, 0, 20000000, 1000, 0, 0};
    ASSERT_EQ(shipment({false, false, 0, 0, {weighed, weighed}}), 0);
    EXPECT_EQ(qv::cfdi::mercanciasDocumento(dmData->dbQXV2(), 70, false).front().PesoEnKg, QStringLiteral("3.125"));
    const QString path = transfer(70);
    ASSERT_FALSE(path.isEmpty()) << qPrintable(messages->last());
    EXPECT_EQ(fileProblems("traslado", path), "");

    ASSERT_EQ(shipment({false, false, 0, 0, {weighed, unweighed}}), 2);
    EXPECT_TRUE(transfer(70).isEmpty());
    EXPECT_EQ(messages->last(), QStringLiteral("Mercancía 2 (Producto 102): El peso del producto es un valor obligatorio.\r\n"
                                               "Corríjala en la lista de mercancías antes de sellar el traslado."));
}

// Found by the generator: a credit note reverses the tax the sale charged, not the
// product's tax of today, and takes the unit discount unrounded as the sale did.
TEST_F(Generados, CreditNoteTakesTheTaxAndDiscountOfTheSale)
{
    struct Case {
        const char *name;
        Sale sale;
        std::vector<bool> retaxed;
    } cases[] = {
        {"16 % que hoy es 8 %", {false, false, 0, 0, {{0, 0, 10000, 1000, 0}}}, {true}},
        {"exento que hoy es 16 %", {false, true, 0, 0, {{3, 0, 250000000, 3000, 0}, {0, 0, 80000000, 1000, 0}}}, {true, false}},
        {"varios impuestos, IVA cambiado", {true, false, 0, 0, {{0, 1, 125500000, 2000, 1500}}}, {true}},
        {"descuento unitario de más de dos decimales", {false, false, 0, 0, {{0, 0, 99990000, 33000, 700}}}, {false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Credit credited = credit(c.sale, c.retaxed);
        EXPECT_EQ(problems("nota de crédito", credited.note), "");
        EXPECT_EQ(creditAgainstInvoice(credited.note.xml, credited.invoice.xml).toStdString(), "");
    }
}

// Found by the generator: the billing module's total is the Total it stamps, its tax
// at two decimals taken as the invoice takes it, in money of four decimals first.
TEST_F(Generados, BillingModuleTotalsWhatItStamps)
{
    const struct {
        Sale sale;
        bool precision;
    } cases[] = {
        {{false, false, 0, 0, {{0, 0, 27810000, 1181, 0}}}, false},
        {{false, false, 1, 1, {{0, 0, 27810000, 1181, 0}, {1, 0, 10000, 3, 0}}}, true},
        {{true, true, 0, 0, {{0, 2, 27810000, 1181, 0}, {3, 1, 10000, 3, 0}}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sale));
        std::string charged;
        const auto r = billed(c.sale, c.precision, &charged);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(problems("factura del módulo", *r), "");
        EXPECT_EQ(charged, "");
    }
}

// Found by the generator: the stamped invoice totals what the sale editor charges,
// to the cent, with one tax or several, a discount rounding apart or a tax rounding
// apart from the line's net.
TEST_F(Generados, InvoiceTotalsWhatTheSaleCharges)
{
    const Sale sales[] = {
        {false, false, 1, 0, {{0, 0, 3089750, 34, 5}}},
        {true, false, 1, 0, {{0, 1, 2044651, 66, 4}}},
        {false, true, 0, 0, {{0, 0, 936790000, 29821, 4500}}},
        {true, true, 0, 1, {{1, 1, 1069240000, 5000, 0}}},
    };
    for (const Sale &s : sales) {
        SCOPED_TRACE(testing::PrintToString(s));
        ASSERT_TRUE(sell(s));
        const qv::cfdi::ResultadoCfdi r = saleInvoice(s);
        EXPECT_EQ(problems("factura de venta", r), "");
        EXPECT_EQ(chargedAsStamped(s, r), "");
    }
}

namespace {

// The Importe and Descuento of each concept, "importe/descuento".
QStringList amounts(const QByteArray &xml)
{
    return perConcept(xml, [](const QDomElement &c) {
        return c.attribute(QStringLiteral("Importe")) + QLatin1Char('/') + c.attribute(QStringLiteral("Descuento"));
    });
}

} // namespace

// Found by the generator: at six decimals a concept's amount is its quantity times
// its unit value, though the sale keeps it at four and a few cents times a fraction
// of a unit round to nothing there; its discount never passes it.
TEST_F(Generados, SixDecimalAmountIsQuantityTimesUnitValue)
{
    struct Case {
        const char *name;
        Sale sale;
        QStringList amounts;
    } cases[] = {
        {"un centavo por un milésimo, al 100 %", {true, false, 0, 1, {{0, 0, 10000, 1, 10000}}}, {"0.000010/"}},
        {"sin descuento, con IEPS", {true, false, 1, 0, {{0, 1, 10000, 3, 0}, {1, 0, 12345670, 2000, 0}}},
         {"0.000030/", "24.691400/"}},
        {"descuento redondeado sobre el importe", {true, true, 0, 0, {{0, 0, 107000, 7, 10000}, {2, 0, 990000, 1500, 5000}}},
         {"0.000645/0.000645", "1.485000/0.742500"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sell(c.sale));
        const qv::cfdi::ResultadoCfdi r = saleInvoice(c.sale);
        EXPECT_EQ(problems("factura de venta", r), "");
        EXPECT_EQ(chargedAsStamped(c.sale, r), "");
        EXPECT_EQ(amounts(r.xml).join(QLatin1Char(' ')).toStdString(), c.amounts.join(QLatin1Char(' ')).toStdString());
    }
}

// The payment that settles an invoice takes, per tax and rate, what the earlier
// complements in force left of the invoice's figures: thirds of a sum that does not
// split in cents, retentions at two rates, a cancelled complement that does not count.
TEST_F(Generados, SettlingPaymentTakesWhatEarlierComplementsLeft)
{
    const struct {
        const char *name;
        Sale sale;
        std::vector<int> percents;
        bool fromXml, reissued;
    } cases[] = {
        {"tercios, totales guardados", {false, false, 0, 0, {{0, 0, 33330000, 1000, 0}, {0, 0, 12340000, 3000, 0}}}, {33, 50}, false, false},
        {"tercios, del XML", {false, false, 0, 0, {{0, 0, 33330000, 1000, 0}, {0, 0, 12340000, 3000, 0}}}, {33, 50}, true, false},
        {"retenciones a dos tasas", {false, false, 1, 2, {{0, 0, 10010000, 7000, 0}, {1, 0, 8330000, 3000, 0}}}, {37, 41}, false, false},
        {"exento y varios impuestos, un complemento cancelado",
         {true, false, 0, 1, {{3, 0, 21110000, 3000, 0}, {0, 2, 15550000, 7000, 0}}}, {29}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(installments(c.sale, c.percents, c.fromXml, c.reissued), "");
    }
}
