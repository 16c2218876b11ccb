#pragma once

#include "OCR/LiveText/ClickCounter.h"
#include "OCR/LiveText/QRChip.h"
#include "OCR/LiveText/TextSelection.h"
#include "OCR/OCRResult.h"
#include "OCR/TextFragment.h"
#include "Platform/Rect.h"
#include "Platform/Size.h"

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QTimer;

// The selectable text over an editor's image: a faint pill under every recognised line, the
// selection, and a chip on every QR code. The widget is exactly the image's shown size; its
// container space (what the geometry works in) has its origin at the bottom left, y up, so a
// widget point is flipped once on the way in. Scrolls and pinches go on to the pan target,
// keys it does not use too. Main thread only.
class LiveTextOverlayView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        OCR::OCRResult result;
        QImage image;
        QSize imagePixelSize;          // only decides whether to rebuild
        Platform::Size containerSize;  // the image's shown size, points
        bool hintVisible = false;      // the first-use card is up: the cursor is left alone
        QPointer<QWidget> panTarget;
        // The part of the overlay (its own y-down coordinates) that takes the pointer; none: all.
        std::optional<QRect> interactiveRect;
    };

    LiveTextOverlayView(const QImage& image, QWidget* parent = nullptr);
    ~LiveTextOverlayView() override;

    // Takes new inputs; lays the text out again only when the result, the image's pixel size or
    // the container size changed, so a selection outlives every other update.
    void apply(const Inputs& inputs);

    // The recognised lines as fragments in a container of `size`, in reading order.
    static std::vector<OCR::TextFragment> makeLines(const OCR::OCRResult& result, Platform::Size size);
    static std::vector<TextSelection::Block> textBlocks(const std::vector<OCR::TextFragment>& lines);
    // A link without its scheme and a leading "www."; any other payload as it is.
    static QString displayLink(const QString& payload);
    // The image reduced so its longer side is at most `maxDimension`; the image itself when it
    // is no larger or cannot be reduced.
    static QImage downscaled(const QImage& image, int maxDimension);
    // Rec. 709 luma (0 to 1) of the image under a container rectangle; 0 outside it.
    static double averageLuminance(const Platform::Rect& viewRect, Platform::Size container, const QImage& in);
    // The layout of QR chips for the QR fragments of `lines`.
    static std::vector<QRChip> layoutQRChips(const std::vector<OCR::TextFragment>& lines);

    // State, for the editor and for tests.
    const std::vector<OCR::TextFragment>& lines() const { return m_lines; }
    const std::vector<TextSelection::Block>& blocks() const { return m_blocks; }
    const std::optional<TextSelection::Selection>& selection() const { return m_selection; }
    const std::vector<double>& lineLuminance() const { return m_lineLuminance; }
    const std::vector<QRChip>& qrChips() const { return m_qrChips; }
    std::optional<std::int64_t> copiedQRLine() const { return m_copiedQRLine; }
    bool hasBackdrop() const { return !m_blurredBackdrop.isNull(); }
    Platform::Size containerSize() const { return m_builtContainerSize; }
    QString selectedText() const;

    void selectWord(TextSelection::Position at);
    void selectLine(TextSelection::Position at);
    void selectAll();
    void copySelection();
    // The context menu for a widget point, after the clicks it implies (a QR copy gives none).
    // The caller owns it.
    QMenu* menuFor(QPoint widgetPoint);
    // Whether a container point lies on a fragment or within 3 points of one.
    bool isPointOnText(Platform::Point p) const;

    // How long a copied chip shows its checkmark.
    static constexpr int copiedFeedbackMs = 1300;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    // Every change of the selection goes through here, so the chords follow it. A selection
    // made (not one still being dragged out) also becomes the PRIMARY selection.
    void setSelection(const std::optional<TextSelection::Selection>& selection, bool settled = true);
    void build(const OCR::OCRResult& result, QSize imagePixelSize, Platform::Size containerSize);
    std::vector<double> backgroundLuminances(const std::vector<OCR::TextFragment>& lines, Platform::Size container);
    std::optional<QPainterPath> highlightPath() const;
    void makeBackdrop();

    // Widget (y down) to container (y up) and back.
    Platform::Point containerPoint(QPointF widgetPoint) const;
    QRectF widgetRect(const Platform::Rect& container) const;

    // Pointer (LiveTextOverlayViewPointer.cpp).
    void press(QMouseEvent* event);
    // The chip whose box holds a container point, in chip order.
    const QRChip* chipAt(Platform::Point p) const;
    // Copies a chip's payload, or with Ctrl opens an http or https link.
    void activateChip(const QRChip& chip, Qt::KeyboardModifiers modifiers);
    void markCopied(std::int64_t line);
    void updateCursor(QPointF widgetPoint);
    bool forwardToPanTarget(QEvent* event);

    // Drawing (LiveTextOverlayViewDrawing.cpp).
    void drawChip(QPainter& painter, const QRChip& chip, bool selected, bool copied) const;

    std::vector<OCR::TextFragment> m_lines;
    std::vector<TextSelection::Block> m_blocks;
    std::optional<TextSelection::Selection> m_selection;
    std::optional<TextSelection::Position> m_dragAnchor;
    bool m_selectionDragged = false; // since the press: offered as PRIMARY on the release
    QString m_builtFullText;
    std::optional<std::vector<OCR::OCRLine>> m_builtLines; // none before the first build
    QSize m_builtImagePixelSize{0, 0};
    Platform::Size m_builtContainerSize;
    QImage m_image;
    QImage m_blurredBackdrop;
    std::optional<qint64> m_blurredSource; // cache key of the image the backdrop is made from
    std::vector<double> m_lineLuminance;
    QImage m_lumSource;
    std::optional<qint64> m_lumSourceKey;
    std::vector<QRChip> m_qrChips;
    std::optional<std::int64_t> m_copiedQRLine;
    QTimer* m_copiedReset;
    // Ctrl+A and Ctrl+C anywhere in the window, while they have something to act on.
    QAction* m_selectAllAction;
    QAction* m_copyAction;
    bool m_hintVisible = false;
    QPointer<QWidget> m_panTarget;
    std::optional<QRect> m_interactiveRect;
    ClickCounter m_clicks;
};
