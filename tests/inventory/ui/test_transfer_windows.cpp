// The window of the copy between databases: its captions by tag and a data
// source without a host, which changes nothing and keeps the window open.

#include "../../sales/ui/sale_dialog_helpers.h"
#include "../inventory_fixture.h"
#include "inventory/transfer/frm_TransferirEntreBD.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

class TransferWindow : public qvtest::EntryFixture {};

} // namespace

TEST_F(TransferWindow, DataSourceWithoutHost)
{
    local(QStringLiteral("insert into config (id, name_terminal, db_host, db_path, db_name) values (9, 'SUCURSAL', '  ', "
                         "'', 'OTRA.FDB')"));
    const int products = mainValue(QStringLiteral("select count(*) from products")).toInt();
    TfrmTransferirEntreBD w;
    w.Tag = 1;
    qvtest::showActive(&w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Transferir Clientes"));
    EXPECT_FALSE(w.chQty->isVisible());
    TfrmTransferirEntreBD p;
    qvtest::showActive(&p);
    EXPECT_EQ(p.lbHeading->text(), QStringLiteral("Validación por código"));
    EXPECT_TRUE(p.chQty->isVisible());
    p.lucbBD->setCurrentIndex(p.lucbBD->findData(9));
    ASSERT_GE(p.lucbBD->currentIndex(), 0);
    p.cmdGuardar->click();
    EXPECT_TRUE(messages->saw(QStringLiteral("No se encontró un Host asignado.")));
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(mainValue(QStringLiteral("select count(*) from products")).toInt(), products);
}
