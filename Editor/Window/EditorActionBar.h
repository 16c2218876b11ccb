#pragma once

#include "Editor/Window/EditorOutputServices.h"

#include <QWidget>

class EditorIconButton;
class EditorInfoButton;
class EditorLabelButton;
class EditorOutputFlows;
class EditorShareButton;
class EditorViewModel;
class EditorZoomControl;
class QAction;
class QHBoxLayout;
class QLabel;

// The strip under the canvas. Leading: the zoom percentage, the export size, image
// information, selectable text, crop and rotate; trailing: Copy Text (while the selectable
// text shows), Share, Copy (while it does not) and Pin. Below 620 points it turns compact:
// tighter spacing and the labelled buttons as icons. Its empty parts leave clicks to the bar.
class EditorActionBar : public QWidget {
    Q_OBJECT
public:
    EditorActionBar(EditorViewModel& model, EditorOutputFlows& flows, EditorOutputServices services, QWidget* parent = nullptr);

    struct Metrics {
        int spacing;
        int padding;
        bool iconOnly;
        friend bool operator==(const Metrics&, const Metrics&) = default;
    };
    static Metrics metricsFor(int width);
    // "W × H" of the export's pixels.
    static QString exportSizeText(QSize pixels);

    // The copy buttons confirm a copy while this is on.
    void setCopiedConfirmation(bool shown);

    EditorZoomControl* zoom() const { return m_zoom; }
    QLabel* exportSize() const { return m_exportSize; }
    EditorInfoButton* info() const { return m_info; }
    EditorIconButton* liveText() const { return m_liveText; }
    EditorIconButton* crop() const { return m_crop; }
    EditorIconButton* rotate() const { return m_rotate; }
    EditorLabelButton* copyText() const { return m_copyText; }
    EditorShareButton* share() const { return m_share; }
    EditorLabelButton* copy() const { return m_copy; }
    EditorLabelButton* pin() const { return m_pin; }
    QAction* copyAction() const { return m_copyAction; }
    QAction* pinAction() const { return m_pinAction; }

    // Copy and close; staying open when `stayOpen`.
    void copyImage(bool stayOpen);
    // Pins the edit and closes the key window; with none, pins without a display.
    void pinEdit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void applyMetrics();

    EditorViewModel& m_vm;
    EditorOutputFlows& m_flows;
    EditorOutputServices m_services;
    QHBoxLayout* m_row;
    EditorZoomControl* m_zoom;
    QLabel* m_exportSize;
    EditorInfoButton* m_info;
    EditorIconButton* m_liveText;
    EditorIconButton* m_crop;
    EditorIconButton* m_rotate;
    EditorLabelButton* m_copyText;
    EditorShareButton* m_share;
    EditorLabelButton* m_copy;
    EditorLabelButton* m_pin;
    QAction* m_copyAction;
    QAction* m_pinAction;
    bool m_confirming = false;
};
