#pragma once

// How a resampling draw picks its pixels. `none` takes the nearest pixel; the other levels
// filter (Qt has one smooth filter, so low to high all use it).
enum class InterpolationQuality { automatic, none, low, medium, high };
