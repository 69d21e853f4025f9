#pragma once
// Tfrmmesas: the restaurant table list. Tag 100 makes it the main window.

#include <QMainWindow>

class Tfrmmesas : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrmmesas(QWidget *parent = nullptr);
    int Tag = 0;
};
