#pragma once

#include "DesignSystem/HoverButton.h"
#include "Editor/Window/EditorStylePopover.h"

#include <QPointer>

class EditorViewModel;
class QPainter;

// The button of one style control: its face (a glyph and a chevron) over the bars' hover
// highlight, its editor tooltip, and the popover it opens below itself. Opening the popover
// counts it among the window's open style popovers; closing it in any way (a click on a row,
// Escape, a click outside, the control going away) takes it off the count and reverts a
// preview that was not committed.
class EditorStyleButton : public HoverButton {
    Q_OBJECT
public:
    EditorStyleButton(EditorViewModel& vm, QSize size, const QString& tooltip, const QString& shortcut = {},
                      QWidget* parent = nullptr);
    ~EditorStyleButton() override;

    EditorViewModel& model() const { return m_vm; }
    bool showPopover() const { return m_showPopover; }
    void setShowPopover(bool shown);
    // The open popover, null while closed.
    EditorStylePopover* popover() const { return m_popover; }

    QSize sizeHint() const override { return m_size; }

signals:
    void popoverShownChanged(bool shown);

protected:
    // Paints the face's glyph in `glyph` (the chevron is drawn beside it).
    virtual void paintGlyph(QPainter& painter, const QRectF& glyph) = 0;
    virtual QSizeF glyphSize() const = 0;
    virtual double glyphSpacing() const { return 2; }
    // Fills the freshly made popover with its content.
    virtual void fillPopover(EditorStylePopover& popover) = 0;

    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    EditorViewModel& m_vm;
    QSize m_size;
    bool m_showPopover = false;
    QPointer<EditorStylePopover> m_popover;
};
