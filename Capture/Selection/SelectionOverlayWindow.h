#pragma once

#include "Platform/Rect.h"

#include <QPointer>
#include <QWidget>

// The panel of one display's selection overlay: frameless, override-redirect, above
// everything and never focused, so the application in front keeps the keyboard. It is
// translucent only where a compositor makes that possible; without one its content paints a
// still of the display instead. Registered with CaptureChrome, so grabs and the window picker
// leave it out.
class SelectionOverlayWindow : public QWidget {
public:
    explicit SelectionOverlayWindow(QWidget* parent = nullptr);

    // Takes the view as its only child, filling the panel.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return m_content; }

    // Covers a display frame given in global points.
    void setFrame(const Platform::Rect& globalFrame);
    // The covered frame, in global points.
    Platform::Rect frame() const;

    bool isTranslucent() const { return m_translucent; }

    // Hides the panel and lets its window go with the pixels behind it, which a hidden window
    // keeps: a whole display's worth, a hundred megabytes and more on a large one. The next
    // show makes them again.
    void hideAndRelease();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_content;
    bool m_translucent = false;
};
