#pragma once

#include <QWidget>

// Morvex's logo, the icon its windows carry, fitted into the widget with the soft design shadow
// and a glow of the accent colour under it.
class AppLogoView : public QWidget {
    Q_OBJECT
public:
    explicit AppLogoView(int side, QWidget* parent = nullptr);
};
