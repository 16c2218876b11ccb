#pragma once

#include <QWidget>

// The application's icon and name, as the home window's title bar carries them.
class TitlebarBrand : public QWidget {
    Q_OBJECT
public:
    explicit TitlebarBrand(QWidget* parent = nullptr);

    static constexpr int iconSide = 18;
    static constexpr int spacing = 4;
    static constexpr int leadingPadding = 8;
    static constexpr int verticalPadding = 2;

    QSize sizeHint() const override;
    // Where the icon and the name are drawn, in the brand's own coordinates.
    QRect iconRect() const;
    QRect nameRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
};
