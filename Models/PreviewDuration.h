#pragma once

#include <cmath>

// How long a preview card stays: a number of seconds, or until the user closes it. Stored as
// one Double where any negative number means until dismissed; a stored value that is not a
// number reads as the default.
class PreviewDuration {
public:
    static constexpr double defaultSeconds = 5;

    static PreviewDuration seconds(double value) { return PreviewDuration(false, value); }
    static PreviewDuration untilDismissed() { return PreviewDuration(true, -1); }
    static PreviewDuration fromStored(double stored)
    {
        if (std::isnan(stored))
            return seconds(defaultSeconds);
        return stored < 0 ? untilDismissed() : seconds(stored);
    }

    bool isUntilDismissed() const { return m_untilDismissed; }
    // The countdown length; only meaningful when not until dismissed.
    double secondsValue() const { return m_seconds; }
    double storedValue() const { return m_untilDismissed ? -1 : m_seconds; }

    // The case decides first: seconds never equals untilDismissed, whatever its number.
    friend bool operator==(const PreviewDuration& a, const PreviewDuration& b)
    {
        if (a.m_untilDismissed || b.m_untilDismissed)
            return a.m_untilDismissed == b.m_untilDismissed;
        return a.m_seconds == b.m_seconds;
    }

private:
    PreviewDuration(bool untilDismissed, double s) : m_untilDismissed(untilDismissed), m_seconds(s) {}
    bool m_untilDismissed;
    double m_seconds;
};
