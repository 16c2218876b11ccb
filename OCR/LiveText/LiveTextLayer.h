#pragma once

#include <QObject>
#include <QPointer>

class EditorViewModel;
class HintCardScrim;
class LiveTextOverlayView;
class QWidget;

// The selectable text of one editor over its canvas area: the overlay, laid exactly over the
// image while the text is shown and recognised, and its first-use hint card on a scrim over
// the whole area until "liveTextHintSeen" is set (in any window). Both are children of the
// area, above the canvas, which gets the scrolls, pinches and keys the overlay does not use.
class LiveTextLayer : public QObject {
    Q_OBJECT
public:
    LiveTextLayer(EditorViewModel& model, QWidget& area, QWidget& canvas);

    LiveTextOverlayView* overlay() const;
    HintCardScrim* hintCard() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void placeOverlay();
    void dismissHint();

    EditorViewModel& m_vm;
    QWidget& m_area;
    QPointer<QWidget> m_canvas;
    QPointer<LiveTextOverlayView> m_overlay;
    QPointer<HintCardScrim> m_hint;
    bool m_syncQueued = false;
};
