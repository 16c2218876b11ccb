/*
 * Wraps a 64-bit integer as a small value type with set operations, each done by one or two
 * bitwise steps. The named actions are single bits, combined by united() or insert(); rawValue()
 * and the explicit constructor convert to and from the stored number without masking, so unknown
 * bits survive a round trip.
 */
#pragma once

#include <cstdint>

// The set of things done after each capture, stored as one integer bit set. Bits other than
// 1, 2 and 4 carry no meaning; readers ignore them.
class AfterCaptureActions {
public:
    static constexpr AfterCaptureActions copyToClipboard() { return AfterCaptureActions(1); }
    static constexpr AfterCaptureActions openEditor() { return AfterCaptureActions(2); }
    static constexpr AfterCaptureActions saveToFolder() { return AfterCaptureActions(4); }

    constexpr AfterCaptureActions() = default;
    constexpr explicit AfterCaptureActions(std::int64_t rawValue) : m_raw(rawValue) {}

    constexpr std::int64_t rawValue() const { return m_raw; }
    // Looks at the whole integer: a raw value of 8 is not empty, though it contains none of the
    // named actions.
    constexpr bool isEmpty() const { return m_raw == 0; }
    // All bits of other must be present: 5 contains 4 but not 3, and every set contains the empty
    // one.
    constexpr bool contains(AfterCaptureActions other) const { return (m_raw & other.m_raw) == other.m_raw; }
    constexpr bool isSubset(AfterCaptureActions of) const { return (m_raw & ~of.m_raw) == 0; }
    constexpr bool isSuperset(AfterCaptureActions of) const { return of.isSubset(*this); }

    constexpr AfterCaptureActions united(AfterCaptureActions o) const { return AfterCaptureActions(m_raw | o.m_raw); }
    constexpr AfterCaptureActions intersected(AfterCaptureActions o) const { return AfterCaptureActions(m_raw & o.m_raw); }
    constexpr AfterCaptureActions symmetricDifference(AfterCaptureActions o) const { return AfterCaptureActions(m_raw ^ o.m_raw); }
    // Clears the bits of o and ignores those not set: 7 without 2 is 5.
    constexpr AfterCaptureActions subtracting(AfterCaptureActions o) const { return AfterCaptureActions(m_raw & ~o.m_raw); }

    constexpr void insert(AfterCaptureActions o) { m_raw |= o.m_raw; }
    constexpr void remove(AfterCaptureActions o) { m_raw &= ~o.m_raw; }

    friend constexpr bool operator==(AfterCaptureActions, AfterCaptureActions) = default;

private:
    std::int64_t m_raw = 0;
};
