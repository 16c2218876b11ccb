#pragma once

#include "Editor/Window/EditorStyleButton.h"

#include <array>

// The three size controls of the palette, one family that sets the one line width: the stroke
// width, the size of step badges and the size of text (a chosen text size s is the width s / 5).
// Hovering a row shows its size on the canvas; a click keeps it as one undo step. In the open
// stroke-width popover the digits 1 to 6 choose its rows.
class EditorSizeControl : public EditorStyleButton {
    Q_OBJECT
public:
    enum class Family { strokeWidth, stepSize, fontSize };

    EditorSizeControl(Family family, EditorViewModel& vm, QWidget* parent = nullptr);

    Family family() const { return m_family; }

    static constexpr std::array<double, 7> fontSizes{14, 18, 24, 32, 45, 64, 90};
    static constexpr double activeTolerance = 0.5;
    static constexpr double textSizeDivisor = 5;

    // The value the face and the check mark show: the one from before a running preview.
    double currentValue() const;
    // The values of the rows, in order, and the width each writes.
    QList<double> rowValues() const;
    double widthFor(double rowValue) const;
    // The row marked as in force, if any.
    std::optional<int> activeRow() const;
    // Chooses a row as a click on it does (0 first).
    void chooseRow(int index);

    // Drawn sizes, for the face and the rows.
    static double strokeFaceHeight(double width) { return std::max(std::min(width, 10.0), 2.0); }
    static double badgeFaceDiameter(double width) { return std::min(0.5 * width + 4, 12.0); }
    static double strokeRowHeight(double width) { return std::min(width, 12.0); }
    static double badgeRowDiameter(double width) { return std::min(width + 4, 20.0); }
    static double sampleFontSize(double size) { return std::min(size / 7 + 9, 17.0); }
    // A size as the face writes it: to the nearest whole number, halves away from zero.
    static QString faceNumber(double value);

protected:
    void paintGlyph(QPainter& painter, const QRectF& glyph) override;
    QSizeF glyphSize() const override;
    double glyphSpacing() const override { return 3; }
    void fillPopover(EditorStylePopover& popover) override;

private:
    void paintRow(QPainter& painter, const QRectF& content, int index, double value) const;

    Family m_family;
};
