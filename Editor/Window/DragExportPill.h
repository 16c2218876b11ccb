#pragma once

#include "Editor/Annotation.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class EditorViewModel;
class QDrag;
class QVariantAnimation;

// The "Drag me" pill of the action bar: dragging it drags the finished edit out as an image
// file. While the drag runs the editor window fades away and lets the pointer through to what
// lies below; an accepted drop stores the edit and closes the editor (Alt held keeps it open);
// a drag that ends without a drop brings the window back unchanged. It floats centred over
// its parent (the action bar), outside the parent's layout.
class DragExportPill : public QWidget {
    Q_OBJECT
public:
    explicit DragExportPill(EditorViewModel& vm, QWidget* parent = nullptr);
    ~DragExportPill() override;

    // What a drag goes through; tests replace them.
    struct Seams {
        // Writes the file handed over; nothing when it could not be written.
        std::function<std::optional<QString>(const QImage&, const QDateTime&)> writeTempImage;
        // Runs the drag, offering `actions`, to its end and says what the target did.
        std::function<Qt::DropAction(QDrag&, Qt::DropActions actions)> exec;
        std::function<Qt::KeyboardModifiers()> modifiers;
    };
    void setSeams(Seams seams);

    bool dragInFlight() const { return m_dragInFlight; }
    // The preview dragged for an image of `pixels`: its longer side 160 at most, never enlarged.
    static QSize previewSize(QSize pixels);

    static constexpr int fadeOutMs = 180;
    static constexpr int fadeInMs = 100;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startDrag();
    void dragWillBegin();
    void dragEnded(Qt::DropAction operation);
    void setPassesPointer(bool passes);
    void fadeWindow(double to, int ms);

    struct Export {
        QImage image;
        QList<Annotation> annotations;
    };

    EditorViewModel& m_vm;
    Seams m_seams;
    bool m_pressed = false;
    bool m_dragInFlight = false;
    std::optional<Export> m_pendingExport;
    QPointer<QVariantAnimation> m_fade;
};
