#pragma once

#include "OCR/Corrections/LineInk.h"
#include "OCR/Corrections/ReadLine.h"

#include <vector>

namespace OCR {

// A slash is one straight, thin stroke as tall as the letters, leaning forward ("/") or back
// ("\"); no letter is. At small sizes the recogniser reads it as a letter of one stroke
// ("src/" as "srci", "\Users" as "lUsers"), reads two as one ("https:/") or drops it. Every
// such stroke of the line is checked against what was read there.
class SlashStrokes {
public:
    struct Stroke {
        QRect box;
        bool forward = true;  // "/"; "\" otherwise
    };

    static std::vector<Stroke> strokes(const ReadLine& line, const LineInk& ink);

    static void apply(ReadLine& line, const LineInk& ink);
};

} // namespace OCR
