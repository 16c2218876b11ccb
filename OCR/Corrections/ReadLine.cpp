/*
 * Turns a read line's words and symbols into text and boxes, and fits symbols found later into
 * those words. Text and boxes are computed from the symbols on each call, so a change to them
 * shows at once. Insertion goes by horizontal centres and therefore needs the symbols in
 * left-to-right order; since words are joined by blanks, its choice of word also decides where
 * blanks fall in the text.
 */
#include "OCR/Corrections/ReadLine.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace OCR {

QString ReadLine::Word::text() const
{
    QString text;
    for (const Symbol& symbol : symbols)
        text += symbol.text;
    return text;
}

QRect ReadLine::Word::box() const
{
    QRect box;
    for (const Symbol& symbol : symbols)
        box = box.united(symbol.box);
    return box;
}

QString ReadLine::text() const
{
    QStringList texts;
    for (const Word& word : words)
        texts << word.text();
    return texts.join(QLatin1Char(' '));
}

// A line without words counts as placed, and so does a word without symbols.
bool ReadLine::placed() const
{
    return std::all_of(words.begin(), words.end(), [](const Word& w) {
        return std::none_of(w.symbols.begin(), w.symbols.end(), [](const Symbol& s) { return s.box.isEmpty(); });
    });
}

void ReadLine::insert(const std::vector<Symbol>& marks, const QRect& box, double touching)
{
    struct Position {
        std::size_t word = 0;
        std::size_t symbol = 0;
    };
    // The first symbol whose centre lies right of the marks' centre, and the last before it.
    const int centre = box.left() + box.width() / 2;
    std::optional<Position> after;
    std::optional<Position> before;
    // An equal centre counts as before, so the marks go after that symbol.
    for (std::size_t w = 0; w < words.size() && !after; ++w) {
        for (std::size_t s = 0; s < words[w].symbols.size(); ++s) {
            const QRect& b = words[w].symbols[s].box;
            if (b.left() + b.width() / 2 > centre) {
                after = Position{w, s};
                break;
            }
            before = Position{w, s};
        }
    }

    if (after && before && after->word == before->word) {
        auto& symbols = words[after->word].symbols;
        symbols.insert(symbols.begin() + std::ptrdiff_t(after->symbol), marks.begin(), marks.end());
        return;
    }
    // QRect's right() is the last pixel inside, hence the 1: a symbol ending at 19 and marks
    // starting at 22 are 2 pixels apart. Overlap gives a negative gap and joins too.
    const bool joinsBefore = before && box.left() - words[before->word].symbols[before->symbol].box.right() - 1 <= touching;
    const bool joinsAfter = after && words[after->word].symbols[after->symbol].box.left() - box.right() - 1 <= touching;
    if (joinsBefore) {
        auto& symbols = words[before->word].symbols;
        symbols.insert(symbols.end(), marks.begin(), marks.end());
        if (joinsAfter) {
            Word& next = words[after->word];
            // The marks are already counted in n: 3 symbols at 0.9 and 1 at 0.5 give 0.8.
            const double n = double(symbols.size()), m = double(next.symbols.size());
            words[before->word].confidence = float((words[before->word].confidence * n + next.confidence * m) / (n + m));
            symbols.insert(symbols.end(), next.symbols.begin(), next.symbols.end());
            // Erased last, as `next` refers to this word.
            words.erase(words.begin() + std::ptrdiff_t(after->word));
        }
    } else if (joinsAfter) {
        auto& symbols = words[after->word].symbols;
        symbols.insert(symbols.begin(), marks.begin(), marks.end());
    } else {
        float confidence = 0;
        for (const Word& w : words)
            confidence += w.confidence / float(words.size());
        const Word word{marks, words.empty() ? 0.5f : confidence};
        words.insert(words.begin() + std::ptrdiff_t(after ? after->word : words.size()), word);
    }
}

} // namespace OCR
