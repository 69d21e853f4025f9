// The sales screen of a point-of-sale user, docked in a window as the main
// window docks it: Esc leaves the screen and its sale where they are, and the
// client is chosen through the client box and its picker.

#include "doc_editor_window.h"

#include <QVBoxLayout>

namespace {

using qvtest::find;

class PosScreen : public qvtest::EditorWindowTest {
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        main("update cat_employees set b_ptv = 1 where id = 5");
        dmData->FBPTV = true;
        taxIncluded(1);
        priced(10, "Taza", 26);
        main("insert into cat_clients (id, name, b_main) values (70, 'Ferretería Ruiz', 0)");
    }
    void TearDown() override
    {
        dmData->FBPTV = false;
        EditorWindowTest::TearDown();
    }
    // The editor docked in a host window at the size of a small till screen.
    TfrmDocEditor *dock()
    {
        host = std::make_unique<QWidget>();
        host->resize(1024, 700);
        auto *layout = new QVBoxLayout(host.get());
        auto *editor = new TfrmDocEditor(host.get());
        editor->setWindowFlags(Qt::Widget);
        editor->Tag = 0;
        layout->addWidget(editor);
        editor->show();
        qvtest::showActive(host.get());
        return editor;
    }
    std::unique_ptr<QWidget> host;
};

// Esc in the code box, in the line grid or anywhere on the screen leaves the
// screen shown with its lines; the next code still adds to the sale.
TEST_F(PosScreen, EscKeepsTheSalesScreen)
{
    TfrmDocEditor *w = dock();
    scan(*w, "B10");
    ASSERT_EQ(lineCount(), 1);
    QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
    QTest::keyClick(find<QWidget>(w, "tvParts"), Qt::Key_Escape);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(lineCount(), 1);
    EXPECT_EQ(w->lines()->rowCount(), 1);
    scan(*w, "B10");
    EXPECT_EQ(localValue("select qty from parts").toDouble(), 2);
    EXPECT_EQ(total(*w), "$52.00");
}

// The client box is on the screen and "Cliente" opens the client picker; the
// chosen client is the sale's.
TEST_F(PosScreen, ClientIsChosenOnTheScreen)
{
    int asked = 0;
    qv::salesSeams().pickClient = [&asked](QWidget *, int &client) {
        ++asked;
        client = 70;
        return true;
    };
    TfrmDocEditor *w = dock();
    auto *button = find<QPushButton>(w, "cmdCliente");
    auto *name = find<QLabel>(w, "lbCliente");
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(name->isVisible());
    EXPECT_TRUE(host->rect().contains(button->mapTo(host.get(), button->rect().center())));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w->FCID, 70);
    EXPECT_EQ(name->text(), QStringLiteral("Ferretería Ruiz"));
    EXPECT_TRUE(host->grab().save(qvtest::outputFolder() + "/pos_screen_client.png"));
}

} // namespace
