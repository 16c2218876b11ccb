#pragma once

#include "Platform/KeyCodes.h"
#include "Platform/SystemScreenshotKeys.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Platform::Fake {

// The three shortcuts in memory, all on and bound as GNOME binds them by default (Shift+Print,
// Print, Alt+Print); tests rebind and switch them, make calls fail or take the service away.
// A binding stays what it is while switched off, as the desktop's back end reports it.
class FakeSystemScreenshotKeys : public SystemScreenshotKeys {
public:
    bool available() const override { return m_available; }
    int setEnabled(std::int32_t id, bool enabled) override;
    bool isEnabled(std::int32_t id) override;
    std::vector<std::int64_t> chords(std::int32_t id) override;

    void setAvailable(bool available) { m_available = available; }
    // Set the state as the user would in the desktop's settings.
    void setState(std::int32_t id, bool enabled) { m_enabled[id] = enabled; }
    // Binds the shortcut to these chords in their stored form.
    void setBinding(std::int32_t id, std::vector<std::int64_t> chords) { m_bindings[id] = std::move(chords); }
    // setEnabled for the id answers an error and changes nothing.
    void failChanges(std::int32_t id) { m_failing.insert(id); }
    // setEnabled for the id answers success but the shortcut stays as it was.
    void ignoreChanges(std::int32_t id) { m_ignored.insert(id); }

    // Every setEnabled call, in order.
    const std::vector<std::pair<std::int32_t, bool>>& changes() const { return m_changes; }
    // How often the state or the bindings were asked for (each is a program run on GNOME).
    int queries() const { return m_queries; }

private:
    bool m_available = true;
    std::map<std::int32_t, bool> m_enabled{{28, true}, {30, true}, {184, true}};
    std::map<std::int32_t, std::vector<std::int64_t>> m_bindings{
        {28, {kPrintScreenKeyCode | std::int64_t(ChordModifier::shift) << 16}},
        {30, {kPrintScreenKeyCode}},
        {184, {kPrintScreenKeyCode | std::int64_t(ChordModifier::option) << 16}},
    };
    std::set<std::int32_t> m_failing;
    std::set<std::int32_t> m_ignored;
    std::vector<std::pair<std::int32_t, bool>> m_changes;
    int m_queries = 0;
};

} // namespace Platform::Fake
