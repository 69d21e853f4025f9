// The layouts the products windows keep: a column widened by dragging its
// header's edge, the price panel's splitter dragged, the window moved and
// resized, then closed with Esc; opened again (its caller's exec(), the layout
// file read back), it shows them as they were left.

#include "../../core/ui/test_frm_helpers.h"
#include "../products_fixture.h"
#include "core/modules/dm_styles.h"
#include "products/editor/frm_product_editor.h"
#include "products/list/frm_list_tools.h"
#include "products/list/frm_product_admin.h"
#include "products/lookup/frm_consulta_precios.h"
#include "products/suppliers/frm_suppliers.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

namespace {

using StoredLayouts = qvtest::ProductsTest;

// A press, a move with the button held and a release on `on`, as a hand drags.
void drag(QWidget *on, QPoint from, QPoint to)
{
    const auto send = [on](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(on->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(on, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Widens by 60 pixels the first shown column a user may resize (not the last shown).
void widenAColumn(QTableView *grid)
{
    QHeaderView *h = grid->horizontalHeader();
    int lastShown = -1;
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            lastShown = v;
    for (int v = 0; v < lastShown; ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c) || h->sectionResizeMode(c) != QHeaderView::Interactive)
            continue;
        const int before = h->sectionSize(c);
        const int edge = h->sectionViewportPosition(c) + before - 2;
        const int y = h->height() / 2;
        drag(h->viewport(), QPoint(edge, y), QPoint(edge + 60, y));
        ASSERT_EQ(h->sectionSize(c), before + 60) << "column " << c;
        return;
    }
    ADD_FAILURE() << "no column to resize in " << qPrintable(grid->objectName());
}

// What the window keeps, as text: the columns in their order with widths and
// hidden marks, the splitter's panels and, when kept, its place and size.
QString layoutOf(QWidget *w, QTableView *grid, bool geometry)
{
    QStringList parts;
    if (grid) {
        const QHeaderView *h = grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            parts << QStringLiteral("%1:%2%3").arg(c).arg(h->sectionSize(c)).arg(h->isSectionHidden(c) ? "h" : "");
        }
    }
    if (auto *s = w->findChild<QSplitter *>())
        for (int size : s->sizes())
            parts << QStringLiteral("panel %1").arg(size);
    if (geometry)
        parts << QStringLiteral("at %1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
    return parts.join(QLatin1Char(' '));
}

struct LayoutCase {
    const char *window;
    std::function<std::unique_ptr<QDialog>()> open; // as its caller creates it
    std::function<QTableView *(QDialog *)> grid;    // none: only the window's place is kept
    bool geometry;
    bool gridMode = false; // the terminal's grid mode, in which lists read as they scroll
};

} // namespace

TEST_F(StoredLayouts, ReopenedAsTheUserLeftThem)
{
    execMain("insert into price_definitions (id, name, percent, is_main, f_autocreate) values (1, 'PUBLICO', 30, 1, 1)");
    execMain("insert into cat_provs (id, name) values (5, 'ACME')");
    for (int id = 1; id <= 3; ++id)
        execMain("insert into products (id, code, barcode, desc_short, inv_qty, inv_min, b_activate, id_prov) "
                 "values (?, ?, ?, ?, 0, 2, 1, 5)",
                 {id, QStringLiteral("C%1").arg(id), QStringLiteral("B%1").arg(id), QStringLiteral("PRODUCTO %1").arg(id)});

    const LayoutCase cases[] = {
        {"product list", [] { return std::make_unique<TfrmProductAdmin>(); },
         [](QDialog *w) { return static_cast<TfrmProductAdmin *>(w)->tvProductsAdm; }, false},
        {"product list in grid mode", [] { return std::make_unique<TfrmProductAdmin>(); },
         [](QDialog *w) { return static_cast<TfrmProductAdmin *>(w)->tvProductsAdm; }, false, true},
        {"price look-up", [] { return std::make_unique<TfrmConsultaPrecios>(); },
         [](QDialog *w) { return static_cast<TfrmConsultaPrecios *>(w)->tvProducts; }, true},
        {"price look-up in grid mode", [] { return std::make_unique<TfrmConsultaPrecios>(); },
         [](QDialog *w) { return static_cast<TfrmConsultaPrecios *>(w)->tvProducts; }, true, true},
        {"out-of-stock list", [] { return std::make_unique<TfrmListnotqty>(); },
         [](QDialog *w) { return static_cast<TfrmListnotqty *>(w)->tvNotQty; }, false},
        {"supplier list", [] { return std::make_unique<TfrmProvAdmin>(); },
         [](QDialog *w) { return static_cast<TfrmProvAdmin *>(w)->view(); }, true},
        {"product editor",
         [] {
             auto editor = std::make_unique<TfrmProductEditor>();
             editor->Tag = 0;
             editor->SetMode(0, -1);
             return std::unique_ptr<QDialog>(std::move(editor));
         },
         nullptr, true},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.window);
        qvtest::execLocal(QStringLiteral("update config set bmodogrid = ?"), {c.gridMode ? 1 : 0});
        QString initial, left;
        {
            std::unique_ptr<QDialog> w = c.open();
            qvtest::onNextModal([&](QWidget *m) {
                QTableView *grid = c.grid ? c.grid(w.get()) : nullptr;
                initial = layoutOf(m, grid, c.geometry);
                if (grid)
                    widenAColumn(grid);
                if (auto *s = m->findChild<QSplitter *>()) {
                    QWidget *handle = s->handle(1);
                    const QPoint mid = handle->rect().center();
                    drag(handle, mid, mid - QPoint(80, 0));
                }
                if (c.geometry) {
                    // Where the window manager leaves it after the user's drag: as large as
                    // the window may be and the screen holds, a little off its corner.
                    const QRect screen = m->screen()->availableGeometry();
                    const QSize frame = m->frameGeometry().size() - m->size();
                    const QSize size = QSize(720, 520).expandedTo(m->minimumSize()).boundedTo(screen.size() - frame);
                    const QSize room = screen.size() - frame - size;
                    m->resize(size);
                    m->move(screen.topLeft() + QPoint(qBound(0, 20, room.width()), qBound(0, 30, room.height())));
                }
                left = layoutOf(m, grid, c.geometry);
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m, Qt::Key_Escape);
                if (m->isVisible()) {
                    ADD_FAILURE() << "Esc left the window open";
                    static_cast<QDialog *>(m)->reject();
                }
            });
            w->exec();
        }
        ASSERT_NE(left.toStdString(), initial.toStdString());
        // What is in memory goes; the next opening reads the file.
        ASSERT_TRUE(dmStyles->JvAppXMLFileStorage1().load());
        QString reopened;
        std::unique_ptr<QDialog> w = c.open();
        qvtest::onNextModal([&](QWidget *m) {
            reopened = layoutOf(m, c.grid ? c.grid(w.get()) : nullptr, c.geometry);
            static_cast<QDialog *>(m)->reject();
        });
        w->exec();
        EXPECT_EQ(reopened.toStdString(), left.toStdString());
    }
}
