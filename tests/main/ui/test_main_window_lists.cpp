// The main window's lists over a real database as a shop meets them: the backup
// on a folder the installation laid out, a change between two data sources,
// costs barred from a user, the focused row, the find panel, stock read again,
// the bulk editor, exports read back from their files and the report designer.

#include "../../core/ui/test_frm_helpers.h"
#include "../../sales/ui/sale_dialog_helpers.h"
#include "TestDb.h"
#include "TestEnv.h"
#include "core/db/MemoryTable.h"
#include "core/modules/dm_data.h"
#include "core/seams/UiPort.h"
#include "core/secrets/InstallationSettings.h"
#include "core/secrets/PasswordHash.h"
#include "main/backup/BackupArchive.h"
#include "main/frm_main.h"
#include "main/reports/frm_reports_panel.h"
#include "main_window_fixture.h"
#include "products/editor/frm_product_editor.h"
#include "products/list/frm_list_tools.h"
#include "report_designer.h"
#include "xlsx/XlsxReader.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QUuid>
#include <zip.h>

namespace {

// One entry of a ZIP file (a spreadsheet part); empty when missing.
QByteArray zipEntry(const QString &file, const char *name)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        data.resize(qsizetype(st.size));
        zip_file_t *f = zip_fopen(z, name, 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
    }
    zip_close(z);
    return data;
}

// The rows of the first sheet of a written workbook.
std::vector<qv::SheetRow> sheetRows(const QString &file)
{
    QStringList names;
    std::vector<qv::SheetRow> rows;
    QString error;
    EXPECT_TRUE(qv::xlsxSheetNames(file, names, &error)) << qPrintable(error);
    if (!names.isEmpty()) {
        EXPECT_TRUE(qv::readXlsxSheet(file, names.first(), rows, &error)) << qPrintable(error);
    }
    return rows;
}

class MainLists : public MainWindow
{
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        exportFile = QDir(folder->path()).filePath(QStringLiteral("lista.xlsx"));
        qv::uiPort().fileName = [this](const qv::FileRequest &) { return exportFile; };
    }
    void TearDown() override
    {
        qv::uiPort().fileName = nullptr;
        MainWindow::TearDown();
    }
    static void tab(TfrmMain &w, const char *name)
    {
        auto *ribbon = w.findChild<QTabWidget *>(QStringLiteral("dxRibbon"));
        for (int i = 0; i < ribbon->count(); ++i)
            if (ribbon->widget(i)->objectName() == QLatin1String(name))
                ribbon->setCurrentIndex(i);
    }
    static QTableView *products(TfrmMain &w) { return w.findChild<QTableView *>(QStringLiteral("tvProducts")); }
    // The column of a field in the product grid.
    static int column(const char *field) { return dmData->sqlProdView.fieldIndex(QLatin1String(field)); }
    static QStringList shownRows(QTableView *view, const char *field)
    {
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (!view->isRowHidden(r))
                out << view->model()->index(r, column(field)).data().toString();
        return out;
    }
    static void product(int id, const QString &desc, double cost = 10, double qty = 5)
    {
        qvtest::execMain(QStringLiteral("insert into products (id, code, desc_short, price_cost, inv_qty, b_activate) "
                                        "values (?, ?, ?, ?, ?, 1)"),
                         {id, QStringLiteral("C%1").arg(id), desc, cost, qty});
    }
    // Report 100, the product list, through its dialog with what it proposes.
    static void runProductReport(TfrmReportsPanel *panel)
    {
        // The dialog asks for a price list: the first one, named.
        qvtest::execMain(QStringLiteral("update price_definitions set name = 'PUBLICO' where id = 1"));
        if (qvtest::mainValue(QStringLiteral("select count(*) from price_definitions where id = 1")).toInt() == 0)
            qvtest::execMain(QStringLiteral("insert into price_definitions (id, name, is_main) values (1, 'PUBLICO', 1)"));
        const int row = qvtest::mainValue(QStringLiteral("select id from reports where id_internal = 100")).toInt();
        for (int r = 0; r < panel->tvReportes->model()->rowCount(); ++r)
            if (panel->tvReportes->model()->index(r, 0).data().toInt() == row)
                panel->tvReportes->setCurrentIndex(panel->tvReportes->model()->index(r, 1));
        qvtest::answerNextModal([](QWidget *dlg) { dlg->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click(); });
        panel->cmdGenReportClick();
    }
    QString exportFile;
};

// The main database of data source 2: a copy of the template with a user and rows of its own.
void secondSource(const QString &folderPath, const QString &user, int uprivs)
{
    const QString file = QDir(folderPath).filePath(QStringLiteral("binPTV/BD/OTRA.FDB"));
    ASSERT_TRUE(QFile::copy(qvtest::templateFolder() + QStringLiteral("/binPTV/BD/QXDATA.FDB"), file));
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString name = QStringLiteral("otra") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(file);
        db.setUserName(QStringLiteral("SYSDBA"));
        ASSERT_TRUE(db.open()) << qPrintable(db.lastError().text());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into cat_employees (name, username, passwrd, uprivs) values (?, ?, ?, ?)"));
        q.addBindValue(user.toUpper());
        q.addBindValue(user);
        q.addBindValue(qv::hashPassword(QStringLiteral("clave"), 1000));
        q.addBindValue(uprivs);
        EXPECT_TRUE(q.exec()) << qPrintable(q.lastError().text());
        EXPECT_TRUE(q.exec(QStringLiteral("insert into products (id, code, desc_short, inv_qty, b_activate) "
                                          "values (501, 'S', 'DE LA SEGUNDA', 1, 1)")))
            << qPrintable(q.lastError().text());
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    qvtest::execLocal("insert into config (id, name_terminal, db_host, db_path, db_name, db_user, db_pw, b_server) "
                      "select 2, 'SUCURSAL', db_host, db_path, 'OTRA.FDB', db_user, db_pw, 0 from config where id = 1");
}

// The login dialog answered with `user` on data source `source`.
void answerLogin(const QString &user, int source)
{
    qvtest::answerNextModal([user, source](QWidget *login) {
        login->findChild<QLineEdit *>(QStringLiteral("eduser"))->setText(user);
        login->findChild<QLineEdit *>(QStringLiteral("edPwd"))->setText(QStringLiteral("clave"));
        auto *sources = login->findChild<QComboBox *>(QStringLiteral("lucbBd"));
        sources->setCurrentIndex(sources->findData(source));
        login->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    });
}

} // namespace

// The installation lays out the program copy: "Respaldar" on the server terminal
// of a folder made by qvinit writes its three-entry archive.
TEST_F(MainLists, BackupSucceedsOnAFolderLaidOutByQvinit)
{
    const QString bin = qEnvironmentVariable("QV_BINARY_DIR") + QStringLiteral("/bin/");
    // The demo folder of `make run`: qvdesk itself goes into versionSoft.
    {
        QDir demo(folder->path() + QStringLiteral("/demo"));
        QDir().mkpath(demo.filePath(QStringLiteral("binPTV/BD")));
        for (const char *f : {"QXDATA.FDB", "local.ABS"})
            QFile::copy(qvtest::templateFolder() + QStringLiteral("/binPTV/BD/") + QLatin1String(f),
                        demo.filePath(QStringLiteral("binPTV/BD/")) + QLatin1String(f));
        ASSERT_EQ(QProcess::execute(bin + QStringLiteral("qvinit"), {demo.path()}), 0);
        const QFileInfo copy(demo.filePath(QStringLiteral("binPTV/versionSoft/qvdesk")));
        ASSERT_TRUE(copy.isFile());
        EXPECT_EQ(copy.size(), QFileInfo(bin + QStringLiteral("qvdesk")).size());
        EXPECT_TRUE(QFileInfo(demo.filePath(QStringLiteral("binPTV/Respaldos"))).isDir());
    }
    // This terminal's folder, laid out for a program named like the one running here.
    const QString program = QDir(folder->path()).filePath(
        QStringLiteral("programa/") + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QDir().mkpath(QFileInfo(program).path());
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("programa instalado ").repeated(500));
    }
    ASSERT_EQ(QProcess::execute(bin + QStringLiteral("qvinit"), {TdmData::programFolder(), program}), 0);
    qv::InstallationSettings settings = qv::InstallationSettings::load();
    settings.modules.nube = false; // a local backup: no destination dialog
    ASSERT_TRUE(settings.save());
    qvtest::execLocal("update config set b_server = 1, b_respaldar = 1");
    auto w = open(1);
    ASSERT_TRUE(w->elementShown(QStringLiteral("cmdRespaldar")));
    w->action(QStringLiteral("cmdRespaldar"))->trigger();
    EXPECT_EQ(messages->last(), "Respaldo finalizado.");
    const QByteArray copied =
        zipEntry(exportFile, QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8().constData());
    EXPECT_EQ(copied, QByteArray("programa instalado ").repeated(500));
    EXPECT_FALSE(zipEntry(exportFile, "local.ABS").isEmpty());
    w->close();
}

// "Cambiar de BD" with two configured sources: the lists show the new source's
// rows, and an action on the focused row acts on that row.
TEST_F(MainLists, ChangeOfDataSourceReloadsTheLists)
{
    product(501, QStringLiteral("DE LA PRIMERA"));
    const QString user = QStringLiteral("dos");
    qvtest::addEmployee(user, QStringLiteral("clave"), 1);
    secondSource(folder->path(), user, 1);
    answerLogin(user, 1);
    auto w = std::make_unique<TfrmMain>();
    ASSERT_FALSE(w->FBExit) << qPrintable(messages->last());
    w->show();
    ASSERT_TRUE(w->elementShown(QStringLiteral("btnlrgserver")));
    tab(*w, "tabProductos");
    QTableView *view = products(*w);
    EXPECT_EQ(shownRows(view, "DESC_SHORT"), QStringList{QStringLiteral("DE LA PRIMERA")});

    answerLogin(user, 2);
    w->action(QStringLiteral("btnlrgserver"))->trigger();
    ASSERT_EQ(dmData->FID_BD, 2);
    EXPECT_EQ(shownRows(view, "DESC_SHORT"), QStringList{QStringLiteral("DE LA SEGUNDA")});
    w->action(QStringLiteral("cmdEstatus"))->trigger(); // "Desactivar" on the focused row
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select b_activate from products where id = 501")).toInt(), 0);
    EXPECT_TRUE(shownRows(view, "DESC_SHORT").isEmpty());
    w->close();
}

// A user barred from costs sees no "Costo" column; the export writes the shown
// columns under their captions, costs and hidden keys left out, numbers as numbers.
TEST_F(MainLists, CostsStayHiddenAndExportsWriteTheShownColumns)
{
    product(601, QStringLiteral("TORNILLO"), 12.5, 7);
    struct Case {
        const char *what;
        int notViewCost;
        bool costShown;
    };
    for (const Case &c : {Case{"may see costs", 0, true}, Case{"barred from costs", 1, false}}) {
        SCOPED_TRACE(c.what);
        const QString user = QStringLiteral("costo%1").arg(c.notViewCost);
        const int id = qvtest::addEmployee(user, QStringLiteral("clave"), 1 << 7);
        qvtest::execMain(QStringLiteral("update cat_employees set b_not_view_costo = ? where id = ?"),
                         {c.notViewCost, id});
        auto w = loginMainWindow(user, *messages);
        w->show();
        tab(*w, "tabProductos");
        EXPECT_EQ(!products(*w)->isColumnHidden(column("PRICE_COST")), c.costShown);
        QFile::remove(exportFile);
        w->action(QStringLiteral("cmdExportEx"))->trigger();
        EXPECT_EQ(messages->last(), "Exportacion finalizada.");
        const auto rows = sheetRows(exportFile);
        ASSERT_GE(rows.size(), 2u);
        const QStringList header = rows[0].cells;
        EXPECT_EQ(header.contains(QStringLiteral("Costo")), c.costShown);
        for (const char *never : {"B_SENDONLINE", "ID_PROV", "PRICE_AVG", "HOY", "B_LOTE"})
            EXPECT_FALSE(header.contains(QLatin1String(never))) << never;
        EXPECT_TRUE(header.contains(QStringLiteral("Descripción")));
        const int existence = int(header.indexOf(QStringLiteral("Existencia")));
        ASSERT_GE(existence, 0);
        EXPECT_EQ(rows[1].cells.value(existence), QStringLiteral("7"));
        // The stock cell is a number, not a text.
        EXPECT_TRUE(QString::fromUtf8(zipEntry(exportFile, "xl/worksheets/sheet1.xml"))
                        .contains(QRegularExpression(QStringLiteral("<c r=\"[A-Z]+2\"( s=\"\\d+\")?><v>7</v>"))));
        w->close();
    }
}

// The product export writes the rows the find panel leaves and the columns in
// the order the user dragged them to.
TEST_F(MainLists, ExportWritesTheFoundRowsInTheShownOrder)
{
    product(601, QStringLiteral("TORNILLO"), 12.5, 7);
    product(602, QStringLiteral("TUERCA"), 3, 9);
    auto w = open(1);
    tab(*w, "tabProductos");
    QTableView *view = products(*w);
    auto *find = w->findChild<QLineEdit *>(QStringLiteral("edFindPanel"));
    ASSERT_TRUE(find && find->isVisible());
    QTest::mouseClick(find, Qt::LeftButton);
    QTest::keyClicks(find, QStringLiteral("tuer"));
    ASSERT_EQ(shownRows(view, "DESC_SHORT"), QStringList{QStringLiteral("TUERCA")});
    // "Existencia" dragged to the front.
    QHeaderView *header = view->horizontalHeader();
    int stock = -1;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Existencia"))
            stock = c;
    ASSERT_GE(stock, 0);
    header->moveSection(header->visualIndex(stock), 0);
    QFile::remove(exportFile);
    w->action(QStringLiteral("cmdExportEx"))->trigger();
    const auto rows = sheetRows(exportFile);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cells.value(0), QStringLiteral("Existencia"));
    EXPECT_EQ(rows[1].cells.value(0), QStringLiteral("9"));
    EXPECT_TRUE(rows[1].cells.contains(QStringLiteral("TUERCA")));
    w->close();
}

// The list opens with its first row focused: "&Editar" opens that product.
TEST_F(MainLists, ProductListOpensWithAFocusedRow)
{
    product(701, QStringLiteral("AAA PRIMERO"));
    product(702, QStringLiteral("BBB SEGUNDO"));
    auto w = open(1);
    tab(*w, "tabProductos");
    ASSERT_TRUE(products(*w)->currentIndex().isValid());
    QString opened;
    qvtest::onNextModal([&opened](QWidget *m) {
        auto *editor = qobject_cast<TfrmProductEditor *>(m);
        ASSERT_NE(editor, nullptr);
        opened = editor->findChild<QLineEdit *>(QStringLiteral("edCode"))->text();
        editor->reject();
    });
    w->action(QStringLiteral("lblProdEdit"))->trigger();
    EXPECT_EQ(opened, QStringLiteral("C701"));
    w->close();
}

// Outside grid mode the grid's find panel has the focus and keeps the rows
// holding the typed text; grid mode shows the search box instead.
TEST_F(MainLists, FindPanelSearchesProductsInTheDefaultMode)
{
    product(801, QStringLiteral("MARTILLO"));
    product(802, QStringLiteral("PINZAS"));
    product(803, QStringLiteral("MARTILLO DE GOMA"));
    auto w = open(1);
    qvtest::showActive(w.get());
    tab(*w, "tabProductos");
    EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("pnSearch"))->isVisible());
    ASSERT_TRUE(w->findChild<QWidget *>(QStringLiteral("pnFindPanel"))->isVisible());
    QWidget *box = QApplication::focusWidget();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("edFindPanel"));
    QTest::keyClicks(box, QStringLiteral("martillo"));
    QTableView *view = products(*w);
    EXPECT_EQ(shownRows(view, "DESC_SHORT"),
              (QStringList{QStringLiteral("MARTILLO"), QStringLiteral("MARTILLO DE GOMA")}));
    EXPECT_FALSE(view->isRowHidden(view->currentIndex().row()));
    w->findChild<QPushButton *>(QStringLiteral("cmdFindPanelClear"))->click();
    EXPECT_EQ(shownRows(view, "DESC_SHORT").size(), 3);
    w->close();
    w.reset();

    qvtest::execLocal("update config set bmodogrid = 1");
    w = open(1);
    tab(*w, "tabProductos");
    EXPECT_TRUE(w->findChild<QWidget *>(QStringLiteral("pnSearch"))->isVisible());
    EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("pnFindPanel"))->isVisible());
    w->close();
}

// Stock sold or moved elsewhere shows when the user comes back to the list.
TEST_F(MainLists, StockIsReadAgainOnEveryVisit)
{
    product(901, QStringLiteral("CEMENTO"), 10, 5);
    auto w = open(1);
    tab(*w, "tabProductos");
    QTableView *view = products(*w);
    EXPECT_EQ(shownRows(view, "EXISTENCIA"), QStringList{QStringLiteral("5")});
    qvtest::execMain(QStringLiteral("update products set inv_qty = 2 where id = 901"));
    tab(*w, "tabOperaciones");
    tab(*w, "tabAlmacen");
    EXPECT_EQ(shownRows(view, "EXISTENCIA"), QStringList{QStringLiteral("2")});
    w->close();
}

// The bulk editor through its exec(): the ticked brand reaches every selected product.
TEST_F(MainLists, BulkEditorWritesTheTickedFields)
{
    qvtest::execMain(QStringLiteral("insert into cat_brands (id, name) values (44, 'ACME')"));
    product(1001, QStringLiteral("UNO"));
    product(1002, QStringLiteral("DOS"));
    product(1003, QStringLiteral("TRES"));
    auto w = open(1);
    tab(*w, "tabProductos");
    QTableView *view = products(*w);
    view->selectAll();
    qvtest::onNextModal([](QWidget *m) {
        auto *bulk = qobject_cast<TfrmEditfull *>(m);
        ASSERT_NE(bulk, nullptr);
        QTest::mouseClick(bulk->findChild<QCheckBox *>(QStringLiteral("chMarca")), Qt::LeftButton, {},
                          QPoint(5, 5));
        auto *brands = bulk->findChild<QComboBox *>(QStringLiteral("chMarcaValue"));
        brands->setCurrentIndex(brands->findData(44));
        bulk->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    });
    w->action(QStringLiteral("lblProdEdit"))->trigger();
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select count(*) from products where id_brand = 44")).toInt(), 3);
    w->close();
}

// The report list shows the reports a user runs, by number; the designer saves
// only the row it loaded when two rows share a name.
TEST_F(MainLists, ReportListAndDesignerFollowTheRows)
{
    auto w = open(1);
    tab(*w, "tabReportes");
    auto *panel = w->findChild<TfrmReportsPanel *>();
    QList<int> listed;
    for (int r = 0; r < panel->tvReportes->model()->rowCount(); ++r)
        listed << panel->tvReportes->model()->index(r, 2).data().toInt();
    EXPECT_EQ(listed, (QList<int>{10, 50, 100, 200, 400, 900, 1005, 1007, 1009, 1011, 1012, 1015, 1019, 1021, 1022,
                                  1023, 1024, 1026, 1030, 1047}));

    const QString name = qvtest::mainValue(QStringLiteral("select name from reports where id_internal = 100")).toString();
    qvtest::execMain(QStringLiteral("update reports set name = ? where id_internal = 900"), {name});
    // The template is loaded by name: the first row of it; the other row keeps its own.
    const int otherRow = qvtest::mainValue(QStringLiteral("select max(id) from reports where name = ?"), {name}).toInt();
    const QByteArray other = qvtest::mainValue(QStringLiteral("select report from reports where id = ?"), {otherRow}).toByteArray();
    runProductReport(panel);
    bool saved = false;
    qvtest::onNextModal([&saved](QWidget *m) {
        auto *designer = qobject_cast<QvReportUi::DesignerWindow *>(m);
        ASSERT_NE(designer, nullptr);
        saved = designer->save();
        designer->reject();
    });
    w->action(QStringLiteral("cmdEditorReportes"))->trigger();
    EXPECT_TRUE(saved);
    EXPECT_EQ(qvtest::mainValue(QStringLiteral("select report from reports where id = ?"), {otherRow}).toByteArray(),
              other);
    w->close();
}

// The export view of a report writes money and stock as numbers in their
// column's format, not as "$1,234.00" texts.
TEST_F(MainLists, ReportExportWritesNumbers)
{
    product(1101, QStringLiteral("VALIOSO"), 1234, 3);
    auto w = open(1);
    tab(*w, "tabReportes");
    auto *panel = w->findChild<TfrmReportsPanel *>();
    runProductReport(panel);
    ASSERT_GT(panel->exportView->rowCount(), 0);
    panel->findChild<QPushButton *>(QStringLiteral("cmdExportT"))->click();
    const QByteArray sheet = zipEntry(exportFile, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.isEmpty());
    // The list's price column is the cost of 1234, its total 3 x 1234.
    EXPECT_FALSE(zipEntry(exportFile, "xl/sharedStrings.xml").contains("$1,234")) << "money written as text";
    EXPECT_TRUE(sheet.contains("<v>1234</v>")) << sheet.left(2000).constData();
    EXPECT_TRUE(sheet.contains("<v>3702</v>")) << sheet.left(2000).constData();
    const QByteArray styles = zipEntry(exportFile, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("formatCode=\"$#,##0.00\"")) << styles.constData();
    w->close();
}

// Every list of the main window, visited tab by tab as a user does, heads its
// shown columns with captions: no database column name ("ID", "ID_CLASS",
// "name") is left on the screen.
TEST_F(MainLists, EveryListHeadsItsColumnsWithCaptions)
{
    product(1201, QStringLiteral("MARTILLO"));
    qvtest::execMain(QStringLiteral("insert into cat_clients (id, name, rfc) values (1201, 'ANA', 'XAXX010101000')"));
    qvtest::execMain(QStringLiteral("insert into cat_provs (id, name, rfc) values (1201, 'FERRETERA', 'XAXX010101000')"));
    qvtest::execMain(QStringLiteral("insert into vehiculos (id, placa, id_cliente) values (1201, 'XYZ-123', 1201)"));
    qvtest::execMain(QStringLiteral("update config set b_showareaventas = 1, b_showdatacosto = 1"));
    auto w = open(1);
    // A header that reads as a column of the database; acronyms are captions.
    const auto raw = [](const QString &header) {
        static const QRegularExpression upper(QStringLiteral("^[A-Z0-9_]+$")), lower(QStringLiteral("^[a-z0-9_]+$"));
        static const QStringList words = {QStringLiteral("IVA"), QStringLiteral("RFC"), QStringLiteral("CURP")};
        return (upper.match(header).hasMatch() && !words.contains(header)) || lower.match(header).hasMatch()
            || header.contains(QLatin1Char('_'));
    };
    auto *ribbon = w->findChild<QTabWidget *>(QStringLiteral("dxRibbon"));
    QStringList found, seen;
    for (int i = 0; i < ribbon->count(); ++i) {
        if (!ribbon->isTabVisible(i))
            continue;
        ribbon->setCurrentIndex(i);
        QCoreApplication::processEvents();
        for (QTableView *view : w->findChildren<QTableView *>()) {
            if (!view->isVisible() || !view->model())
                continue;
            seen << view->objectName();
            if (view->horizontalHeader()->isHidden())
                continue;
            const QAbstractItemModel *m = view->model();
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString header = m->headerData(c, Qt::Horizontal).toString();
                if (!view->isColumnHidden(c) && raw(header))
                    found << view->objectName() + QStringLiteral(": ") + header;
            }
        }
    }
    found.removeDuplicates();
    for (const char *list : {"tvProducts", "tvClients", "tvProvs", "tvVehiculos", "tvUser"})
        EXPECT_TRUE(seen.contains(QLatin1String(list))) << list << " was never shown";
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QStringLiteral(", ")));
    w->close();
}
