#pragma once

#include "Capture/Selection/PickableWindow.h"
#include "Platform/Rect.h"

// How a selection session ended: an area (global points, not yet snapped to pixels), a picked
// window, or a cancellation.
class SelectionResult {
public:
    enum class Kind { area, window, cancelled };

    static SelectionResult area(const Platform::Rect& rect) { return {Kind::area, rect, {}}; }
    static SelectionResult window(const PickableWindow& window) { return {Kind::window, {}, window}; }
    static SelectionResult cancelled() { return {Kind::cancelled, {}, {}}; }

    Kind kind() const { return m_kind; }
    // Meaningful for an area result only.
    const Platform::Rect& areaRect() const { return m_area; }
    // Meaningful for a window result only.
    const PickableWindow& pickedWindow() const { return m_window; }

    friend bool operator==(const SelectionResult&, const SelectionResult&) = default;

private:
    SelectionResult(Kind kind, Platform::Rect area, PickableWindow window)
        : m_kind(kind), m_area(area), m_window(window) {}

    Kind m_kind = Kind::cancelled;
    Platform::Rect m_area;
    PickableWindow m_window;
};
