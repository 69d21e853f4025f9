// Every grid of the products windows, opened as a user opens it, shows the
// captions its window gives: no column headed by a database name.

#include "../../core/ui/test_frm_helpers.h"
#include "../products_fixture.h"
#include "products/catalogues/frm_catman.h"
#include "products/editor/frm_product_editor.h"
#include "products/import/frm_excelstringgrid.h"
#include "products/list/frm_list_tools.h"
#include "products/list/frm_product_admin.h"
#include "products/lookup/frm_consulta_precios.h"
#include "products/suppliers/frm_suppliers.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <functional>
#include <memory>

using namespace qv::products;
using qvtest::onNextModal;

namespace {

using GridCaptions = qvtest::ProductsTest;

// A header that reads as a column of the database: "ID", "NAME", "ID_CLASS", "name".
bool rawName(const QString &header)
{
    // Three tests decide. "ID_CLASS" matches the upper pattern and "name" the lower one, while
    // "Id_Class" matches neither and is caught by its underscore. "Precio" passes, and so does an
    // empty header, since both patterns need at least one character. A bare number counts as raw
    // too: Qt's default headerData gives section + 1, so a first column left without a caption
    // reads "1".
    static const QRegularExpression upper(QStringLiteral("^[A-Z0-9_]+$")), lower(QStringLiteral("^[a-z0-9_]+$"));
    // Captions that are rightly all capitals. The list lifts the upper-case test alone, so "iva"
    // is still reported.
    static const QStringList words = {QStringLiteral("IVA"), QStringLiteral("CURP")};
    return (upper.match(header).hasMatch() && !words.contains(header)) || lower.match(header).hasMatch()
        || header.contains(QLatin1Char('_'));
}

// The raw headers of the shown columns of every grid of `w`, as "grid: header".
QStringList rawHeaders(QWidget *w)
{
    QStringList found;
    for (QTableView *view : w->findChildren<QTableView *>()) {
        const QAbstractItemModel *m = view->model();
        if (!m)
            continue;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString header = m->headerData(c, Qt::Horizontal).toString();
            // A hidden column may keep a database name, since the user does not see it.
            if (!view->isColumnHidden(c) && rawName(header))
                found << view->objectName() + QStringLiteral(": ") + header;
        }
    }
    return found;
}

struct WindowCase {
    const char *name;
    // Building is put off until the loop calls this, so one window is gone before the next is
    // made.
    std::function<std::unique_ptr<QDialog>()> make;
};

} // namespace

TEST_F(GridCaptions, NoGridShowsADatabaseName)
{
    execMain("insert into products (id, code, barcode, desc_short, inv_qty, inv_min, b_activate) "
             "values (1, 'C1', 'B1', 'UNO', 0, 5, 1)");
    execMain("insert into cat_provs (id, name, rfc) values (901, 'PROVEEDOR', 'XAXX010101000')");
    CatalogueAccess all;
    all.privileges = 1;
    all.useMarcas = all.useCategoria = all.useGrupo1 = all.useGrupo2 = true;
    all.electronicBills = all.mesas = all.vendedor = all.subGrupo = all.printByCategory = true;
    // The first entry holds `all` by reference, so `all` must outlive the loop below.
    const std::vector<WindowCase> windows = {
        {"catálogos", [&] { return std::make_unique<TfrmCatMan>(all); }},
        {"productos", [] { return std::make_unique<TfrmProductAdmin>(); }},
        {"proveedores", [] { return std::make_unique<TfrmProvAdmin>(); }},
        {"sin existencia", [] { return std::make_unique<TfrmListnotqty>(); }},
        {"consulta de precios", [] { return std::make_unique<TfrmConsultaPrecios>(); }},
        {"importación", [] { return std::make_unique<TfrmExcelStringGrid>(); }},
        {"datos de producto",
         [] {
             // Tag and SetMode are set through the concrete type, before the pointer becomes a
             // QDialog one and the window opens.
             auto w = std::make_unique<TfrmProductEditor>();
             w->Tag = 1;
             w->SetMode(1, 1);
             return std::unique_ptr<QDialog>(std::move(w));
         }},
    };
    for (const WindowCase &c : windows) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> w = c.make();
        QStringList raw;
        bool opened = false;
        // The handler has to be in place before exec(), which blocks until the dialog closes.
        // `opened` proves that it ran: without it, a window that failed to open would leave `raw`
        // empty and pass.
        onNextModal([&](QWidget *) {
            opened = true;
            raw = rawHeaders(w.get());
            w->reject();
        });
        w->exec();
        EXPECT_TRUE(opened);
        EXPECT_TRUE(raw.isEmpty()) << qPrintable(raw.join(QStringLiteral(", ")));
    }
}
