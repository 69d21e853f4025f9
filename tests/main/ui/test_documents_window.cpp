// The "Área de ventas" tab driven offscreen: each filter dialog fills its page,
// typed texts travel as values, a user sees only his own rows unless he may
// see all, the buttons follow the page and the focused document, and a
// cancellation from the list.

#include "../documents_fixture.h"
#include "main_window_fixture.h"

#include "core/db/MemoryTable.h"
#include "core/seams/UiPort.h"
#include "core/secrets/InstallationSettings.h"
#include "xlsx/XlsxReader.h"
#include "main/documents/frm_filter_docs.h"
#include "main/documents/frm_select_type_send.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

using namespace doctest;

namespace {

class DocumentsWindow : public MainWindow
{
protected:
    // The tab shown, with the page and (for page 2) the inner page.
    void showPage(TfrmMain &w, int page, int inner = 0)
    {
        auto *ribbon = w.findChild<QTabWidget *>(QStringLiteral("dxRibbon"));
        ribbon->setCurrentIndex(7);
        auto *pages = w.findChild<QTabWidget *>(QStringLiteral("pcDocs"));
        pages->setTabVisible(2, true); // the invoice page as with electronic invoicing
        pages->setCurrentIndex(page);
        w.findChild<QTabWidget *>(QStringLiteral("tsFacturacion"))->setCurrentIndex(inner);
    }
    // "&Filtrar" answered by `fill` on the dialog, then its OK.
    void filter(TfrmMain &w, const std::function<void(QWidget *)> &fill, const char *ok = "cmdAceptar")
    {
        qvtest::answerNextModal([fill, ok](QWidget *dlg) {
            fill(dlg);
            dlg->findChild<QPushButton *>(QLatin1String(ok))->click();
        });
        w.cmdFilterClick();
    }
    QSet<int> ids(TfrmMain &w, TfrmMain::DocList list)
    {
        QSet<int> out;
        const qv::MemoryTable *rows = w.documentRows(list);
        for (int r = 0; r < rows->rowCount(); ++r)
            out << rows->value(r, QStringLiteral("ID")).toInt();
        return out;
    }
    void seed(int own, int other)
    {
        addDoc({1, 0, 1, own, 10, QDate::currentDate()});
        addDoc({2, 0, 2, own, 11, QDate::currentDate()});
        addDoc({3, 6, 3, other, 12, QDate::currentDate()});
        addDoc({4, 1, 1, 20000, 13, QDate::currentDate()});
        sql("insert into saldos (monto, id_tipo, f_aplicate, id_doc_generate) values (5, 0, 1, 3)");
        sql("insert into electronic_bill (id, no_folio, uid, status_factura, id_user, date_) "
            "values (11, 1, 'AB''CD-1', 2, ?, current_date)",
            {own});
        sql("insert into electronic_bill (id, no_folio, uid, status_factura, id_user, date_) "
            "values (12, 2, 'ABCD-2', 1, ?, current_date)",
            {other});
        sql("insert into electronic_comple (id, no_doc, uid_complemento, st_cancelado, id_user, fecha) "
            "values (21, 1, 'C-1', 1, ?, current_date)",
            {own});
        sql("insert into documents_out (id, id_company, id_user, doc_date) values (31, ?, ?, current_date)",
            {dmData->FIDCompany, own});
        sql("insert into documents_out_detail (id, id_doc, amount) values (1, 31, 5)");
        addPayment(41, 1, 50, 1);
        addPayment(42, 4, 50, 0);
        sql("update documents_cred_payment set id_user = ? where id = 41", {own});
        sql("update documents_cred_payment set id_user = ? where id = 42", {other});
        sql("update documents_cred_payment set fecha = current_date");
    }
};

// Each filter fills its page; the UUID with an apostrophe finds its invoice.
TEST_F(DocumentsWindow, EachFilterFillsItsPage)
{
    auto w = open(1);
    seed(m_lastUser, m_lastUser);
    showPage(*w, 0);
    filter(*w, [](QWidget *dlg) { static_cast<TfrmFilterDocIn *>(dlg)->rgDocs->button(1)->click(); });
    EXPECT_EQ(ids(*w, TfrmMain::sqlQryDocs), QSet<int>{4});
    filter(*w, [](QWidget *dlg) { static_cast<TfrmFilterDocIn *>(dlg)->rgDocs->button(100)->click(); });
    EXPECT_EQ(ids(*w, TfrmMain::sqlQryDocs), (QSet<int>{1, 2, 3, 4}));

    // A folio search with folio 0 refuses to close.
    qvtest::answerNextModal([](QWidget *dlg) {
        auto *f = static_cast<TfrmFilterDocIn *>(dlg);
        f->chFolio->setChecked(true);
        f->cmdAceptar->click();
        EXPECT_TRUE(f->isVisible());
        f->spnFolio->setValue(11);
        f->cmdAceptar->click();
    });
    w->cmdFilterClick();
    EXPECT_TRUE(messages->saw(QStringLiteral("El folio del documento es un valor obligatorio.")));
    EXPECT_EQ(ids(*w, TfrmMain::sqlQryDocs), QSet<int>{2});

    showPage(*w, 1);
    filter(
        *w, [](QWidget *) {}, "cmdOk");
    EXPECT_EQ(ids(*w, TfrmMain::sqlDocsOut), QSet<int>{31});
    EXPECT_EQ(w->documentRows(TfrmMain::sqlDocsOutDetail)->rowCount(), 1);

    showPage(*w, 2, 0);
    filter(*w, [](QWidget *dlg) {
        auto *f = static_cast<TfrmfilterBill *>(dlg);
        f->chBill->setChecked(true);
        QTest::keyClicks(f->edBill, QStringLiteral("AB'CD-1"));
    });
    EXPECT_EQ(ids(*w, TfrmMain::sqlFacturas), QSet<int>{11});
    showPage(*w, 2, 1);
    filter(*w, [](QWidget *dlg) { static_cast<TfrmfilterBill *>(dlg)->rgType->button(2)->click(); });
    EXPECT_EQ(ids(*w, TfrmMain::sqlComplementos), QSet<int>{21});

    showPage(*w, 3);
    filter(
        *w, [](QWidget *) {}, "cmdOk");
    EXPECT_EQ(ids(*w, TfrmMain::sqlTickets), (QSet<int>{41, 42}));

    // A cancelled filter leaves the list as it was.
    qvtest::answerNextModal(
        [](QWidget *dlg) { dlg->findChild<QPushButton *>(QStringLiteral("cmdCancelar"))->click(); });
    w->cmdFilterClick();
    EXPECT_EQ(ids(*w, TfrmMain::sqlTickets), (QSet<int>{41, 42}));

    showPage(*w, 2, 0);
    filter(*w, [](QWidget *) {});
    showPage(*w, 0);
    EXPECT_TRUE(w->grab().save(QDir(qvtest::outputFolder()).filePath(QStringLiteral("frmMain-area-de-ventas.png"))));
}
// A page nobody has filtered opens on today: today's documents, expenses and
// receipts, not older ones; a filter chosen later stays. Amounts show in the
// program's money format.
TEST_F(DocumentsWindow, PagesOpenOnTodayWithTheirAmountsAsMoney)
{
    auto w = open(1);
    seed(m_lastUser, m_lastUser);
    addDoc({5, 0, 1, m_lastUser, 14, QDate::currentDate().addDays(-3), 0, 0, 1, 74.1897});
    sql("update documents set amount_total = 85.4 where id = 1");
    sql("insert into documents_out (id, id_company, id_user, doc_date) values (32, ?, ?, ?)",
        {dmData->FIDCompany, m_lastUser, QDate::currentDate().addDays(-3)});
    showPage(*w, 0);
    EXPECT_EQ(ids(*w, TfrmMain::sqlQryDocs), (QSet<int>{1, 2, 3, 4}));
    const auto shown = [&](TfrmMain::DocList list, int id, const char *field) {
        const qv::MemoryTable *rows = w->documentRows(list);
        auto *view = w->findChild<QTableView *>(list == TfrmMain::sqlQryDocs ? "tvDocs" : "tvTickets");
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->value(r, QStringLiteral("ID")).toInt() == id)
                return view->model()->index(r, rows->fieldIndex(QLatin1String(field))).data().toString();
        return QString();
    };
    EXPECT_EQ(shown(TfrmMain::sqlQryDocs, 1, "AMOUNT_TOTAL"), QStringLiteral("$85.40"));
    EXPECT_EQ(shown(TfrmMain::sqlQryDocs, 2, "AMOUNT_TOTAL"), QStringLiteral("$100.00"));
    showPage(*w, 1);
    EXPECT_EQ(ids(*w, TfrmMain::sqlDocsOut), QSet<int>{31});
    showPage(*w, 3);
    EXPECT_EQ(ids(*w, TfrmMain::sqlTickets), (QSet<int>{41, 42}));
    EXPECT_EQ(shown(TfrmMain::sqlTickets, 41, "MONTO"), QStringLiteral("$50.00"));

    // Back on the first page the filtered list is kept, not replaced by today's.
    showPage(*w, 0);
    filter(*w, [](QWidget *dlg) { static_cast<TfrmFilterDocIn *>(dlg)->rgDocs->button(1)->click(); });
    showPage(*w, 3);
    showPage(*w, 0);
    EXPECT_EQ(ids(*w, TfrmMain::sqlQryDocs), QSet<int>{4});
}


// A user without the administrator bit and without "see all documents" sees
// only what he took; with the switch he sees everyone's, user 20000 included.
TEST_F(DocumentsWindow, OwnRowsUnlessAllowedToSeeAll)
{
    const int other = qvtest::addEmployee(QStringLiteral("otro"), QStringLiteral("clave"), 1 << 14);
    auto w = open(1 << 14);
    seed(m_lastUser, other);
    const auto everyPage = [&] {
        showPage(*w, 0);
        filter(*w, [](QWidget *) {});
        showPage(*w, 1);
        filter(
            *w, [](QWidget *) {}, "cmdOk");
        showPage(*w, 2, 0);
        filter(*w, [](QWidget *) {});
        showPage(*w, 2, 1);
        filter(*w, [](QWidget *) {});
        showPage(*w, 3);
        filter(
            *w, [](QWidget *) {}, "cmdOk");
    };
    everyPage();
    EXPECT_EQ(ids(*w, TfrmMain::sqlQryDocs), (QSet<int>{1, 2}));
    EXPECT_EQ(ids(*w, TfrmMain::sqlFacturas), QSet<int>{11});
    EXPECT_EQ(ids(*w, TfrmMain::sqlComplementos), QSet<int>{21});
    EXPECT_EQ(ids(*w, TfrmMain::sqlDocsOut), QSet<int>{31});
    EXPECT_EQ(ids(*w, TfrmMain::sqlTickets), QSet<int>{41});

    sql("update cat_employees set b_showalldocs = 1 where id = ?", {m_lastUser});
    everyPage();
    EXPECT_EQ(ids(*w, TfrmMain::sqlQryDocs), (QSet<int>{1, 2, 3, 4}));
    EXPECT_EQ(ids(*w, TfrmMain::sqlFacturas), (QSet<int>{11, 12}));
    EXPECT_EQ(ids(*w, TfrmMain::sqlTickets), (QSet<int>{41, 42}));
}

// "Exportar" writes the sales list as it shows: its shown columns under their
// captions in the shown order, no hidden key, no column of a switched-off module.
TEST_F(DocumentsWindow, ExportWritesTheSalesListAsShown)
{
    qv::InstallationSettings settings = qv::InstallationSettings::load();
    settings.modules.refacionaria = false; // no vehicle columns
    ASSERT_TRUE(settings.save());
    auto w = open(1);
    ASSERT_FALSE(dmData->FBElectronicBills); // no invoice columns
    seed(m_lastUser, m_lastUser);
    showPage(*w, 0);
    filter(*w, [](QWidget *) {});
    const QString file = QDir(folder->path()).filePath(QStringLiteral("ventas.xlsx"));
    qv::uiPort().fileName = [file](const qv::FileRequest &) { return file; };
    w->action(QStringLiteral("dxBarLargeButton6"))->trigger();
    EXPECT_TRUE(messages->saw(QStringLiteral("Exportacion finalizada.")));
    QStringList names;
    std::vector<qv::SheetRow> rows;
    QString error;
    ASSERT_TRUE(qv::xlsxSheetNames(file, names, &error) && !names.isEmpty()) << qPrintable(error);
    ASSERT_TRUE(qv::readXlsxSheet(file, names.first(), rows, &error)) << qPrintable(error);
    ASSERT_FALSE(rows.empty());
    auto *view = w->findChild<QTableView *>(QStringLiteral("tvDocs"));
    QStringList shown;
    for (int visual = 0; visual < view->model()->columnCount(); ++visual) {
        const int c = view->horizontalHeader()->logicalIndex(visual);
        if (!view->isColumnHidden(c))
            shown << view->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(rows.front().cells, shown);
    EXPECT_EQ(rows.size(), size_t(w->documentRows(TfrmMain::sqlQryDocs)->rowCount()) + 1);
    const qv::MemoryTable *docs = w->documentRows(TfrmMain::sqlQryDocs);
    for (const char *never : {"ID_CLASS", "ID_STATUS", "ID_CLIENT", "T_FOLIO", "ID_FACTURA", "UID_FACTURA", "SERIE",
                              "PLACA", "MECANICO"}) {
        const int field = docs->fieldIndex(QLatin1String(never));
        if (field >= 0)
            EXPECT_FALSE(rows.front().cells.contains(view->model()->headerData(field, Qt::Horizontal).toString()))
                << never;
        EXPECT_FALSE(rows.front().cells.contains(QLatin1String(never))) << never;
    }
}

// The buttons follow the page and the focused document.
TEST_F(DocumentsWindow, ButtonsFollowPageAndFocusedDocument)
{
    auto w = open(1);
    // "&Timbrar" is there only with electronic invoicing.
    EXPECT_EQ(w->elementShown(QStringLiteral("cmdDocToBills")), dmData->FBElectronicBills);
    dmData->FBElectronicBills = true;
    w->show_Form_Main();
    ASSERT_TRUE(w->elementShown(QStringLiteral("cmdDocToBills")));
    seed(m_lastUser, m_lastUser);
    showPage(*w, 0);
    filter(*w, [](QWidget *) {});
    auto *view = w->findChild<QTableView *>(QStringLiteral("tvDocs"));
    const auto focus = [&](int row) { view->setCurrentIndex(view->model()->index(row, 0)); };
    const auto enabled = [&](const char *name) { return w->action(QLatin1String(name))->isEnabled(); };
    focus(0); // a paid note
    EXPECT_TRUE(enabled("cmdDocToBills"));
    EXPECT_TRUE(enabled("cmdCancelbill"));
    focus(1); // a cancelled note
    EXPECT_FALSE(enabled("cmdDocToBills"));
    EXPECT_FALSE(enabled("cmdDocToNote"));
    EXPECT_FALSE(enabled("cmdCancelbill"));
    focus(2); // a return whose balances were all applied
    EXPECT_FALSE(w->action(QStringLiteral("cmdAplicarDev"))->isVisible());
    EXPECT_TRUE(enabled("cmdDocToBills"));

    showPage(*w, 2);
    EXPECT_TRUE(enabled("cmdEnviarEmail"));
    EXPECT_FALSE(enabled("cmdDocToBills"));
    EXPECT_FALSE(enabled("lblDocNew"));
    showPage(*w, 3);
    EXPECT_FALSE(enabled("cmdCancelbill"));
    // The windows of the accounts unit are not installed: their buttons stay off.
    showPage(*w, 0);
    EXPECT_FALSE(enabled("cmdSendAdd"));
    EXPECT_FALSE(enabled("cmdPagos"));
}

// "Cancelar registro" on a note: the confirmation, no restock, the list reopened on it.
TEST_F(DocumentsWindow, CancelsTheFocusedNote)
{
    auto w = open(1, false, 1);
    addDoc({1, 0, 1, m_lastUser, 10, QDate::currentDate()});
    addLine({1, 1, 2, 50});
    addPayment(1, 1, 50, 1);
    showPage(*w, 0);
    filter(*w, [](QWidget *) {});
    messages->answers = {mrYes, mrNo};
    w->cmdCancelbillClick();
    EXPECT_TRUE(messages->saw(QStringLiteral("¿Desea reintegrar los productos a inventario?")));
    EXPECT_EQ(one("select id_status from documents where id = 1").toInt(), 2);
    EXPECT_EQ(one("select b_devuelto from documents_parts where id_doc = 1").toInt(), 0);
    EXPECT_EQ(w->documentRows(TfrmMain::sqlQryDocs)->value(0, QStringLiteral("ID_STATUS")).toInt(), 2);
    w->cmdCancelbillClick();
    EXPECT_EQ(messages->last(), QStringLiteral("El documento ya se encuentrá cancelado."));
}

// The sending choice names its two buttons.
TEST_F(DocumentsWindow, SendChoiceButtons)
{
    TfrmSelectTypeSend choice;
    EXPECT_EQ(choice.cxButton1->text(), QStringLiteral("&Aceptar"));
    EXPECT_EQ(choice.cxButton2->text(), QStringLiteral("&Cancelar"));
    EXPECT_EQ(choice.itemIndex(), 0);
    EXPECT_EQ(choice.windowTitle(), QStringLiteral("Tipo de envío"));
}

} // namespace

namespace {

// The date pair corrects a second date before the first; the invoice filter
// forgets its client when the check goes off.
TEST_F(DocumentsWindow, FilterDialogsKeepTheirCriteriaConsistent)
{
    TfrmFilterDocs dates;
    dates.dtDate1->setDate(QDate(2026, 3, 10));
    dates.dtDate2->setDate(QDate(2026, 3, 1));
    EXPECT_EQ(dates.dtDate2->date(), QDate(2026, 3, 10));
    EXPECT_EQ(messages->asked.back().type, mtInformation);

    TfrmfilterBill bill;
    bill.chClient->setChecked(true);
    bill.setClient(7, QStringLiteral("CLIENTE SIETE"));
    bill.chClient->setChecked(false);
    EXPECT_EQ(bill.FIDC, 0);
    EXPECT_TRUE(bill.lbCliente->text().isEmpty());
    bill.chFolio->setChecked(true);
    bill.spnFolio->setValue(9);
    bill.chFolio->setChecked(false);
    EXPECT_EQ(bill.filter().folio, 0);
    EXPECT_FALSE(bill.filter().byFolio);
}

} // namespace
