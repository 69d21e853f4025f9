/*
 * Turns the page's filter and the focused document's state into plain values: a statement with its
 * bound values, a template number or a refusal text. Nothing here runs a query or keeps state. The
 * scope that userScope returns is of the type documentListQuery takes for its user condition, and
 * each refusal function tests for an empty list first, so its other arguments do not matter then.
 */
#include "accounts/documents/DocumentList.h"

namespace qv::acct {

UserScope userScope(bool administrator, bool showAllDocuments, int userId)
{
    if (administrator || showAllDocuments)
        return std::nullopt;
    return userId;
}

SqlStatement documentListQuery(const ConvertFilter &f, int company, int tag, const UserScope &user)
{
    const auto &select = accountsSeams().salesDocumentsSelect;
    if (!select)
        return {};
    // The installed select text must end in white space, as "where" is joined straight to it. Each
    // condition adds its placeholders and values together, since binding goes by position: company
    // 5, tag 2 and user 7 with no filter set give the values 5, 7, 7.
    QString sql = select() + QStringLiteral("where (d.id_company = ?)");
    QVariantList values{company};
    if (f.byFolio) {
        sql += QStringLiteral(" and (d.doc_no = ?)");
        values << f.folio;
    }
    if (tag == 0)
        sql += QStringLiteral(" and (d.id_class in (0, 3)) and (d.b_timbrado = 0)");
    else if (tag == 2)
        sql += QStringLiteral(" and (d.id_class = 3)");
    if (user) {
        sql += QStringLiteral(" and (d.id_user between ? and ?)");
        values << *user << *user;
    }
    if (f.byDate) {
        // Both ends are included; a from later than to matches no row.
        sql += QStringLiteral(" and (d.doc_date between ? and ?)");
        values << f.from << f.to;
    }
    if (f.byClient) {
        sql += QStringLiteral(" and d.id_client = ?");
        values << f.clientId;
    }
    sql += QStringLiteral(" order by d.id");
    return {sql, values};
}

int listPrintTemplate(int docClass)
{
    switch (docClass) {
    case 0:
        return 1002;
    case 1:
        return 1000;
    case 2:
        return 1001;
    case 3:
        return 700;
    default:
        return 0;
    }
}

QString returnRefusal(bool empty, int docClass, int status)
{
    if (empty)
        return QStringLiteral("La lista de documentos se encuentra vacía.");
    if (docClass >= 2)
        return QStringLiteral("El documento no es una nota de venta ni es factura.");
    if (status != 0 && status != 1)
        return QStringLiteral("Las devoluciones aplican solo para documentos pagados.");
    return {};
}

QString paymentRefusal(bool empty, int status, bool electronicBills, int bTipoXml)
{
    if (empty)
        return QStringLiteral("La lista de documentos se encuentra vacía.");
    if (status == 1)
        return QStringLiteral("El documento ya se encuentrá pagado.");
    if (status == 2)
        return QStringLiteral("El documento ya se encuentrá cancelado.");
    // A mark of 1 blocks payment only while electronicBills is on; with it off the mark is
    // ignored.
    if (electronicBills && bTipoXml == 1)
        return QStringLiteral("El documento no se ha generado en versión 4.0.");
    return {};
}

QString cancelRefusal(bool empty, int status, int bTimbrado)
{
    if (empty)
        return QString::fromUtf8(EmptyView);
    if (status == 2)
        return QStringLiteral("El documento ya se encuentrá cancelado.");
    if (bTimbrado == 1)
        return QStringLiteral("No se puede cancelar un ticket con una factura asociada.\n\rProceda a intentar la "
                              "cancelación desde el área de facturas.");
    return {};
}

} // namespace qv::acct
