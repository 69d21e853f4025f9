#pragma once
// Tfrmscrenservice, "Pantalla de servicio": the customer display. Shown without
// blocking, it fills the second monitor when there is one (the work area
// FLeft, FTop, FRigth, FBottom otherwise, unless FBCoordenadas keeps its own
// place) and never takes the keyboard focus: typing goes on in the cashier's
// code box. It mirrors the working copy's lines and total, read again every
// PollMs and shown anew when they changed, under the company logo.

#include "cashier/display/CustomerDisplay.h"
#include "core/ui/RowTableModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QTableView;
class QTimer;

class Tfrmscrenservice : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmscrenservice(QWidget *parent = nullptr);

    enum class Column { Cantidad, Descripcion, Unitario, Total, Count };
    using Model = qv::ui::RowTableModel<qv::display::Line, Column>;
    static constexpr int PollMs = 250;

    int FTop = 0, FLeft = 0, FRigth = 0, FBottom = 0;
    bool FBCoordenadas = false;
    // The cashier's code box, which keeps the focus.
    QPointer<QWidget> codeBox;
    // The cashier's FBOpenSEgundM: true while the display is open.
    std::function<void(bool open)> openChanged;

    QTableView *tvPartsAddS = nullptr;
    Model *parts = nullptr;
    QLineEdit *edTotal = nullptr;
    QLabel *cxImage1 = nullptr;

    // Reads the working copy and shows it when it changed.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A platform that activates every shown window still gets the focus sent back.
    void changeEvent(QEvent *event) override;

private:
    void giveFocusBack();
    QTimer *m_poll = nullptr;
    std::vector<qv::display::Line> m_last;
    bool m_read = false;
};
