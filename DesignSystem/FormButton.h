#pragma once

#include <QPushButton>

// The push buttons of the settings pages, drawn in the design colours: the bordered standard
// button, the accent-filled prominent one, the destructive one (red title) and the link (accent
// title, no chrome). Small buttons use smaller type. A detail text follows the title in the
// secondary colour (a shortcut, say).
class FormButton : public QPushButton {
    Q_OBJECT
public:
    enum class Role { standard, prominent, destructive, link };
    enum class Size { regular, small };

    FormButton(const QString& title, Role role = Role::standard, Size size = Size::regular, QWidget* parent = nullptr);

    Role role() const { return m_role; }
    void setDetail(const QString& detail);
    QString detail() const { return m_detail; }
    // The link's type; the others use the body font (small: the caption font).
    void setLinkFont(const QFont& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QColor destructiveColor(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont titleFont() const;

    Role m_role;
    Size m_size;
    QString m_detail;
    QFont m_linkFont;
    bool m_hovering = false;
};
