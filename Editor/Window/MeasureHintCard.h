#pragma once

#include <QWidget>

#include <functional>

// The first-use explanation of the measuring ruler: a card centred over a darkening scrim that
// fills its parent. "Got It", Return and a click on the scrim dismiss it; a click on the card
// itself does nothing.
class MeasureHintCard : public QWidget {
    Q_OBJECT
public:
    MeasureHintCard(std::function<void()> onDismiss, QWidget* parent);

    QWidget& card() const { return *m_card; }

    static constexpr int cardWidth = 320;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dismiss();
    void place();

    std::function<void()> m_onDismiss;
    QWidget* m_card;
};
