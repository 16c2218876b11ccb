#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

// Picks one colour from the screen: a still of the whole desktop under a cross-hair; a click
// takes the colour of the pixel under it, Escape or a right click cancels.
class EditorScreenColorSampler : public QWidget {
    Q_OBJECT
public:
    // Shows the sampler; `done` runs once, with the colour or with nothing.
    static void pick(QWidget* context, std::function<void(std::optional<QColor>)> done);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    EditorScreenColorSampler(QImage still, QRect area, std::function<void(std::optional<QColor>)> done, QWidget* owner);
    void finish(std::optional<QColor> color);

    QImage m_still;
    std::function<void(std::optional<QColor>)> m_done;
};
