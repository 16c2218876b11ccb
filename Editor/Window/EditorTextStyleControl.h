#pragma once

#include "Editor/Annotation.h"
#include "Editor/Window/EditorStyleButton.h"

#include <QPainterPath>

#include <array>

// How text is set off from the image: plain, outlined, on a chip or in a bubble, each shown as
// a sample "Aa" in the current colour.
class EditorTextStyleControl : public EditorStyleButton {
    Q_OBJECT
public:
    explicit EditorTextStyleControl(EditorViewModel& vm, QWidget* parent = nullptr);

    struct Option {
        Annotation::TextStyle style;
        const char* label;
    };
    static const std::array<Option, 4>& options();

    // The style the face and the check mark show: the one from before a running preview.
    Annotation::TextStyle currentValue() const;
    // The colour the samples are drawn from, likewise.
    QString sampleHex() const;
    void choose(Annotation::TextStyle style);

    // Light colours get dark letters on their chips, as the canvas draws them.
    static bool isLight(const QString& hex);
    // The ink that stands out on `hex`: near black on light colours, white on dark ones.
    static QColor contrast(const QString& hex);
    // The sample's size for a style at font size `s`.
    static QSizeF thumbnailSize(Annotation::TextStyle style, double s);
    // Draws the sample centred in `frame`.
    static void paintThumbnail(QPainter& painter, const QRectF& frame, Annotation::TextStyle style, double s, const QString& hex);
    // The leader arrow from the top-right to the bottom-left corner of `rect`.
    static QPainterPath leaderGlyph(const QRectF& rect);

protected:
    void paintGlyph(QPainter& painter, const QRectF& glyph) override;
    QSizeF glyphSize() const override;
    double glyphSpacing() const override { return 3; }
    void fillPopover(EditorStylePopover& popover) override;
};
