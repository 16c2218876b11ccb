/*
 * A width and height pair that converts to and from QSizeF and compares exactly; negative values
 * are kept as given.
 */
#pragma once

#include <QSizeF>

namespace Platform {

struct Size {
    double width = 0;
    double height = 0;

    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}

    QSizeF toQSizeF() const { return {width, height}; }
    static Size fromQSizeF(const QSizeF& s) { return {s.width(), s.height()}; }

    friend constexpr bool operator==(const Size&, const Size&) = default;
};

} // namespace Platform
