#pragma once

// How long a preview card stays: a number of seconds, or until the user closes it. Stored as
// one Double where any negative number means until dismissed.
class PreviewDuration {
public:
    static PreviewDuration seconds(double value) { return PreviewDuration(value); }
    static PreviewDuration untilDismissed() { return PreviewDuration(-1); }
    static PreviewDuration fromStored(double stored) { return stored < 0 ? untilDismissed() : seconds(stored); }

    bool isUntilDismissed() const { return m_seconds < 0; }
    // The countdown length; only meaningful when not until dismissed.
    double secondsValue() const { return m_seconds; }
    double storedValue() const { return m_seconds; }

    friend bool operator==(const PreviewDuration& a, const PreviewDuration& b)
    {
        if (a.isUntilDismissed() || b.isUntilDismissed())
            return a.isUntilDismissed() == b.isUntilDismissed();
        return a.m_seconds == b.m_seconds;
    }

private:
    explicit PreviewDuration(double s) : m_seconds(s) {}
    double m_seconds;
};
