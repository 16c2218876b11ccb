#pragma once

#include <QWidget>

class QVariantAnimation;

// The accent badge of work in progress; its symbol pulses unless motion is reduced.
class ScanningBadge : public QWidget {
    Q_OBJECT
public:
    explicit ScanningBadge(bool reduceMotion, QWidget* parent = nullptr);

    bool isPulsing() const;

    static constexpr int side = 38;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_reduceMotion;
    double m_symbolOpacity = 1;
    QVariantAnimation* m_pulse;
};
