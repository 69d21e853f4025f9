#pragma once
// The document editor as a cashier opens and works it: a cashier who may give
// discounts and delete lines, the editor shown and active, codes typed into
// "Código F12", buttons clicked and the total read; a printed ticket read back
// as the text of its PDF. Over the plain priced sale, or over any fixture that
// brings one (the invoicing tests' taxpayer).

#include "../sale_products.h"
#include "sale_dialog_helpers.h"
#include "core/seams/UiPort.h"
#include "report.h"
#include "sales/editor/frm_document_editor.h"
#include "sales/seams/SalesSeams.h"
#include "sales/workingcopy/LineDialogs.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace qvtest {

template <class Base>
class EditorWindowOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        this->main("insert into cat_employees (id, name, b_descuento, b_deltmp) values (5, 'Cajera', 1, 1)");
        dmData->FIdUser = 5;
        dmData->SetLoginData(5, 1);
        qv::sales::lineDialogs() = {};
    }
    void TearDown() override
    {
        qv::sales::lineDialogs() = {};
        qv::salesSeams() = {};
        qv::uiPort().printReport = nullptr;
        qv::uiPort().previewReport = nullptr;
        Base::TearDown();
    }
    static std::unique_ptr<TfrmDocEditor> open()
    {
        auto w = std::make_unique<TfrmDocEditor>();
        showActive(w.get());
        return w;
    }
    // F12 takes the cashier to "Código F12"; the code is typed there and Enter adds it.
    // A key of the sales screen, pressed once the cashier is back at it after whatever dialog came before.
    static void press(TfrmDocEditor &w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        activate(w);
        QTest::keyClick(&w, key, modifiers);
    }
    static void activate(TfrmDocEditor &w)
    {
        if (QApplication::activeWindow() != w.window()) {
            QApplication::setActiveWindow(w.window());
            QTest::qWaitForWindowActive(w.window(), 1000);
        }
    }
    // "Finalizar F6" of a paid sale, the charge window answered as it opens.
    static void finishPaid(TfrmDocEditor &w)
    {
        activate(w);
        payAsProposed();
        QTest::keyClick(&w, Qt::Key_F6);
    }
    static void scan(TfrmDocEditor &w, const QString &code)
    {
        press(w, Qt::Key_F12);
        auto *box = find<QLineEdit>(&w, "edCodebar");
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClicks(box, code);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // The charge window opens on the cash box with the total: F6 saves it as it is.
    static void payAsProposed()
    {
        answerNextModal([](QWidget *m) {
            EXPECT_EQ(m->focusWidget()->objectName(), "edEfectivo");
            QTest::keyClick(m, Qt::Key_F6);
            // A charge it refuses fails the test instead of waiting for a cashier.
            if (m->isVisible()) {
                ADD_FAILURE() << "the charge window did not take the proposed payment";
                qobject_cast<QDialog *>(m)->reject();
            }
        });
    }
    static void click(QWidget &w, const char *name) { QTest::mouseClick(find<QPushButton>(&w, name), Qt::LeftButton); }
    static QString total(TfrmDocEditor &w) { return find<QLabel>(&w, "edTotal")->text(); }

    // Every ticket printed or previewed is written as a PDF and kept as its text.
    void capturePrints()
    {
        const auto keep = [this](const QvReport::Report &r, const QString &, int, QString *error) {
            const QString path = m_pdfs.filePath(QStringLiteral("print%1.pdf").arg(printed.size()));
            if (!r.printToPdf(path, error))
                return false;
            printed.push_back(pdfText(path));
            return true;
        };
        qv::uiPort().printReport = keep;
        qv::uiPort().previewReport = keep;
    }
    // Prints and previews are counted and go nowhere.
    void countPrints()
    {
        const auto count = [this](const QvReport::Report &, const QString &, int, QString *) {
            printed.push_back(QString());
            return true;
        };
        qv::uiPort().printReport = count;
        qv::uiPort().previewReport = count;
    }
    static QString pdfText(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QStringLiteral("<pdftotext failed>");
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    std::vector<QString> printed;

private:
    QTemporaryDir m_pdfs;
};
class EditorWindowTest : public EditorWindowOn<PricedSale> {};

} // namespace qvtest
