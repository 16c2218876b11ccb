#pragma once

#include "Editor/Window/EditorStyleButton.h"

#include <QColor>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// The colour control: a circle of the colour in force that opens the palette of ten colours,
// the user's favourites (drag one onto another to arrange them), a colour well, a picker of a
// colour on the screen and a button that keeps the current colour as a favourite.
class EditorColorSwatch : public EditorStyleButton {
    Q_OBJECT
public:
    explicit EditorColorSwatch(EditorViewModel& vm, QWidget* parent = nullptr);

    static const std::array<QString, 10>& palette();

    // Picks a colour on the screen and hands it over, or nothing when the user cancels.
    using ScreenSampler = std::function<void(QWidget* context, std::function<void(std::optional<QColor>)> done)>;
    static void setScreenSampler(ScreenSampler sampler);

    const QStringList& savedSwatches() const { return m_saved; }
    const std::optional<QString>& draggingSwatch() const { return m_dragging; }
    // The colour a grid marks: the one from before a running preview.
    QString markedHex() const;
    bool favoriteButtonEnabled() const;

    void addToSaved(const QString& hex);
    void removeSaved(const QString& hex);
    void moveSaved(const QString& hex, int by);
    // A favourite's drag began, passed over another favourite, or was dropped on one.
    void beginDrag(const QString& hex);
    void dragOver(const QString& hex);
    void dropOnFavorite();
    // A click on a swatch: the colour kept as one undo step, the popover closed.
    void chooseSwatch(const QString& hex);
    void hoverSwatch(const QString& hex);
    // Closes the popover and picks a colour from the screen.
    void sampleScreenColor();

signals:
    void favoritesChanged();

protected:
    void paintGlyph(QPainter& painter, const QRectF& glyph) override;
    QSizeF glyphSize() const override { return {18, 18}; }
    void fillPopover(EditorStylePopover& popover) override;

private:
    void show(const QStringList& list);

    QStringList m_saved;
    std::optional<QString> m_dragging;
};
