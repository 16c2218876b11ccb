#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

// String enumerations: each enum specialises RawValues<E> with its cases in declared order and
// their raw values, exactly as they are stored in the defaults and in files.
template <class E>
struct RawValues;

template <class E>
QString rawValue(E value)
{
    for (const auto& [c, raw] : RawValues<E>::cases) {
        if (c == value)
            return QString::fromLatin1(raw);
    }
    return {};
}

// Exact, case-sensitive match; nothing for any other text.
template <class E>
std::optional<E> fromRawValue(const QString& raw)
{
    for (const auto& [c, text] : RawValues<E>::cases) {
        if (raw == QLatin1String(text))
            return c;
    }
    return std::nullopt;
}

template <class E>
constexpr auto allCases()
{
    constexpr auto& table = RawValues<E>::cases;
    std::array<E, std::tuple_size_v<std::remove_cvref_t<decltype(table)>>> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = table[i].first;
    return out;
}
