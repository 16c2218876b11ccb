#pragma once

#include "QuickAccess/Toasts/ToastModel.h"
#include "QuickAccess/Toasts/ToastPlacement.h"

#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>

class CloseAffordance;
class ExtractingBody;
class ResultBody;

// The toast's panel content: the card in the panel's top-right corner (insets from the
// placement) showing the model's content, and the close button over the card's top-left
// corner while the pointer is inside. Always drawn dark.
class ToastView : public QWidget {
    Q_OBJECT
public:
    struct Style {
        bool reduceMotion = false;
        // Without a compositor the card is opaque and casts no shadow.
        bool translucent = true;
    };

    ToastView(std::shared_ptr<ToastModel> model, QSizeF size, const ToastPlacement& place, Style style,
              std::function<void(const QRectF&)> onFrames, std::function<void()> onClose, QWidget* parent = nullptr);
    ~ToastView() override;

    // The card's frame in this view (origin top left, y down).
    QRectF cardFrame() const;
    // What the card and the shown close button cover, for a window shape.
    QRegion drawnRegion() const;

    ExtractingBody* extractingBody() const { return m_extracting; }
    ResultBody* resultBody() const { return m_result; }
    CloseAffordance* closeAffordance() const { return m_close; }

    static QColor cardFill(bool translucent);

signals:
    void drawnRegionChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Card;
    class CardGroup;
    QRect closeFrame() const;
    void layoutCard();
    void showContent();
    void reportFrame();

    std::shared_ptr<ToastModel> m_model;
    QSizeF m_size;
    ToastPlacement m_place;
    Style m_style;
    std::function<void(const QRectF&)> m_onFrames;
    QRectF m_reported;
    CardGroup* m_group;
    Card* m_card;
    CloseAffordance* m_close;
    ExtractingBody* m_extracting = nullptr;
    ResultBody* m_result = nullptr;
};
