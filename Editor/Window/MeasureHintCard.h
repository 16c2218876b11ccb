#pragma once

#include "OCR/LiveText/HintCardScrim.h"

#include <functional>

// The first-use explanation of the measuring ruler: a card centred over a darkening scrim that
// fills its parent. "Got It", Return and a click on the scrim dismiss it; a click on the card
// itself does nothing.
class MeasureHintCard : public HintCardScrim {
    Q_OBJECT
public:
    MeasureHintCard(std::function<void()> onDismiss, QWidget* parent);

    QWidget& card() const { return *m_card; }

    static constexpr int cardWidth = 320;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void dismiss();

    QWidget* m_card;
};
