#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OCR {

// A recogniser's model file (one language's ".traineddata": a count of parts, a table of their
// offsets, -1 for an absent one, then the parts) read without the parts that are left out.
class ModelFile {
public:
    // The part holding the word list of the line recogniser. For the Latin script it alone is
    // some 89 of the file's 90 MB, and held in memory while the recogniser lives; on screen text,
    // where most words are no dictionary's, the recogniser reads as well without it.
    static constexpr int kWordListPart = 19;

    // The file as the recogniser would read it with `leftOut` absent; none when it cannot be
    // read or is not laid out as a table of parts (then the file goes as it is, or not at all).
    static std::optional<std::vector<char>> readWithout(const std::string& path, const std::vector<int>& leftOut);

    // The same from the file's bytes: the table of parts is checked and rewritten.
    static std::optional<std::vector<char>> withoutParts(const std::vector<char>& file, const std::vector<int>& leftOut);
};

} // namespace OCR
