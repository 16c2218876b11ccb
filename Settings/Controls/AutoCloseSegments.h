#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QVariantAnimation;

namespace Platform {
class DefaultsStore;
}

// How long a preview stays before it closes by itself: five segments over
// "previewDurationSeconds" (5, 10, 15, 30 seconds, or Forever as -1). The chosen segment is
// the first whose seconds equal the stored value, else the first; its accent pill glides to a
// new choice. A click stores the segment's seconds unless they are stored already. Light or
// dark after its own palette.
class AutoCloseSegments : public QWidget {
    Q_OBJECT
public:
    struct Option {
        const char* label;
        double seconds;
        const char* spokenLabel;
    };
    static constexpr std::array<Option, 5> options{{
        {"5s", 5, "Close after 5 seconds"},
        {"10s", 10, "Close after 10 seconds"},
        {"15s", 15, "Close after 15 seconds"},
        {"30s", 30, "Close after 30 seconds"},
        {"Forever", -1, "Keep previews until I close them"},
    }};

    explicit AutoCloseSegments(Platform::DefaultsStore& defaults, QWidget* parent = nullptr);

    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }

    static int selectedIndex(double durationSeconds);
    int selected() const;
    std::optional<int> hovered() const { return m_hovered; }
    void select(int index);

    // Segment i's place, and whether the divider before it shows.
    QRect segmentRect(int index) const;
    bool showsDivider(int index) const;
    QRectF drawnPill() const;

    QSize sizeHint() const override;

    static constexpr int inset = 3;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Segment;

    void refresh();
    void setHovered(int index, bool inside);

    Platform::DefaultsStore& m_defaults;
    bool m_reduceMotion;
    std::optional<int> m_hovered;
    std::array<QWidget*, options.size()> m_segments{};
    int m_shownIndex = -1;
    QRectF m_pillFrom;
    QRectF m_pillTo;
    double m_pillProgress = 1;
    QVariantAnimation* m_glide;
};
