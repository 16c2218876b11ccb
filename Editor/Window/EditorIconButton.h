#pragma once

#include "DesignSystem/HoverButton.h"

#include <QColor>
#include <QString>

#include <optional>

class RingSpinner;

// A 28-point icon button of the editor's bars: a symbol of the glyph set over the toolbar
// hover. Active, it stands white on the accent fill; busy, a white spinner takes the symbol's
// place; a tint recolours the symbol.
class EditorIconButton : public HoverButton {
    Q_OBJECT
public:
    EditorIconButton(const QString& symbol, double pointSize, std::function<void()> action, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isBusy() const;
    void setBusy(bool busy);
    void setTint(std::optional<QColor> tint);

    static constexpr int side = 28;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_pointSize;
    bool m_active = false;
    std::optional<QColor> m_tint;
    RingSpinner* m_spinner = nullptr;
};
