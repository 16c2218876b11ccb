#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

#include <optional>

// A row of equal segments, one of them chosen, each carrying a tag (the stored value it
// stands for). A click or the arrow keys choose a segment and emit activated(tag); setCurrent()
// from a binding changes nothing else. A current tag that is no segment's selects none.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString title;
        QString tag;
    };

    explicit SegmentedPicker(QVector<Option> options, QWidget* parent = nullptr);

    void setCurrent(const QString& tag);
    QString current() const { return m_current; }
    std::optional<int> currentIndex() const;

    const QVector<Option>& options() const { return m_options; }
    // Where segment `index` lies, in the picker's coordinates.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;

    static constexpr int controlHeight = 24;

signals:
    void activated(const QString& tag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<int> indexAt(const QPoint& point) const;
    void choose(int index);

    QVector<Option> m_options;
    QString m_current;
    std::optional<int> m_hovered;
    std::optional<int> m_pressed;
};
