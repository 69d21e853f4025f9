#pragma once
// Tfrmadminpedidos, "Panel de administración": the order tracking board, a row of
// columns of cards that scrolls sideways. Each column shows the records in one
// stage; its buttons move the selected card on or open the screen of that stage
// (through CloudSeams: a command whose screen is not installed is disabled).
// Every action ends by reloading all columns.

#include "cloud/board/OrderBoard.h"

#include <QDialog>
#include <array>

class QDateEdit;
class QListWidget;
class QPushButton;
class QScrollArea;

class Tfrmadminpedidos : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmadminpedidos(QWidget *parent = nullptr);

    void refresh_datos();
    QListWidget *cards(qv::cloud::BoardColumn column) const { return m_lists[int(column)]; }
    QScrollArea *board() const { return m_scroll; }

    QDateEdit *dtDel = nullptr;
    QDateEdit *dtAl = nullptr;
    QPushButton *btnPrimero = nullptr;
    QPushButton *btnAnterior = nullptr;
    QPushButton *btnSiguiente = nullptr;
    QPushButton *btnUltimo = nullptr;

    // The column's actions, callable by tests as the buttons call them.
    void revisar();         // PEDIDOS "Revisar"
    void revisarPedido();   // REVISIÓN "Revisar pedido"
    void enviar();          // LISTO "Enviar"
    void marcarEntregado(); // ENVIADO "Marcar como entregado"

private:
    QWidget *makeColumn(qv::cloud::BoardColumn column);
    QPushButton *addButton(QWidget *column, const char *name, const QString &caption, qv::cloud::BoardColumn of,
                           std::function<void()> action, std::function<bool()> available = {});
    int selected(qv::cloud::BoardColumn column) const;
    void review(int id);
    void updateNavigation();

    QScrollArea *m_scroll = nullptr;
    std::array<QListWidget *, int(qv::cloud::BoardColumn::Count)> m_lists{};
    struct Button {
        QPushButton *button;
        qv::cloud::BoardColumn column;
        std::function<bool()> available;
        bool needsCards;
    };
    std::vector<Button> m_buttons;
    std::vector<qv::cloud::BoardCard> m_data[int(qv::cloud::BoardColumn::Count)];
};
