/*
 * Prints a stored entry by feeding two queries on the main database, header and lines, to the
 * report template. print_entrada fetches the report, loads the template into it, adds the company,
 * header and line pipelines and only then prints. A missing template, a failed load or print and a
 * standard exception lead to the same message.
 */
#include "inventory/entries/EntryPrint.h"

#include "core/modules/dm_data.h"
#include "core/print/CostFields.h"
#include "core/print/TemplatePrint.h"
#include "core/seams/SpanishMessageDialog.h"

#include "report.h"

namespace qv::inventory {

// Supplier, type, user and place come through left joins, so an entry that lacks one of them still
// gives its header row, with those columns null.
QvReport::Pipeline qryIn(const QSqlDatabase &main, int entry)
{
    return queryPipeline(main, QStringLiteral("In"),
                         QStringLiteral("select d.id, p.name Proveedor, t.name Tipo, d.bill_no Factura, d.date_movement "
                                        "Fecha, p.address, p.phone_1 phone, p.rfc, p.curp, p.email, s.name estado, "
                                        "c.name ciudad, e.name Usuario, d.amount_total from depot_in d left join "
                                        "cat_provs p on p.id = d.id_prov left join cat_states s on s.id = p.id_state "
                                        "left join cat_cities c on c.id = p.id_city left join cat_in_desc t on t.id = "
                                        "d.id_type left join cat_employees e on e.id = d.id_user where d.id = ?"),
                         {entry});
}

// The description saved with the line comes before the product's present one, so a later renaming
// does not change the printed entry. Ordering by the line id keeps the rows in a fixed sequence.
QvReport::Pipeline qryInItems(const QSqlDatabase &main, int entry)
{
    return queryPipeline(main, QStringLiteral("InItems"),
                         QStringLiteral("select p.code, p.code_ex, p.barcode, coalesce(i.desc_, p.desc_short) desc_short, "
                                        "i.qty, i.price_orig, u.name unidad, i.qty_previo, i.qty_last, i.OBS_, i.total "
                                        "from depot_in_items i left join products p on p.id = i.id_product left join "
                                        "cat_units u on u.id = p.id_unit where i.id_in = ? order by i.id"),
                         {entry});
}

void print_entrada(int entry)
{
    try {
        // Without its template the entry is not printed either: said like any other failure.
        QvReport::Report &report = dmData->ppReport();
        const TdmData::TemplateSource source = dmData->findTemplateByName(QStringLiteral("Entrada"));
        if (source.found && dmData->loadTemplate(report, source)) {
            report.addPipeline(dmData->dataEmpresaPipeline(dmData->FIDCompany));
            report.addPipeline(qv::print::printableFor(*dmData, qryIn(dmData->dbQXV2(), entry)));
            report.addPipeline(qv::print::printableFor(*dmData, qryInItems(dmData->dbQXV2(), entry)));
            // Success is the only path that returns here; the others fall through to the message
            // below the try block.
            if (dmData->printReportTo(report, QString(), true))
                return;
        }
    } catch (const std::exception &) {
    }
    TSpanishDialog::MessageDlg(QStringLiteral("La impresión no pudo realizarse intente de nuevo."), mtError, mbOK);
}

} // namespace qv::inventory
