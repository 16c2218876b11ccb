#include "OCR/Corrections/CrossReading.h"

#include <algorithm>

namespace OCR {

namespace {

// Cut positions of a run of words: the gap after each word but the last, as [right of one, left of
// the next].
struct Gap {
    int from;
    int to;
};

std::vector<Gap> gapsOf(const std::vector<ReadLine::Word>& words)
{
    std::vector<Gap> gaps;
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        gaps.push_back({words[i].box().right(), words[i + 1].box().left()});
    return gaps;
}

bool sameGap(const Gap& a, const Gap& b)
{
    return a.from <= b.to + 1 && b.from <= a.to + 1;
}

float leastConfidence(const std::vector<ReadLine::Word>& words, std::size_t first, std::size_t end)
{
    float least = 1;
    for (std::size_t i = first; i < end; ++i)
        least = std::min(least, words[i].confidence);
    return least;
}

// The words of `other` that stand on `line`: centred within its rows and its span.
std::vector<ReadLine::Word> wordsOn(const ReadLine& line, const std::vector<ReadLine>& other)
{
    std::vector<ReadLine::Word> words;
    const QRect span = line.words.front().box().united(line.words.back().box());
    for (const ReadLine& o : other) {
        for (const ReadLine::Word& w : o.words) {
            const QRect box = w.box();
            if (box.isEmpty())
                continue;
            const QPoint centre = box.center();
            if (centre.y() >= line.box.top() && centre.y() <= line.box.bottom() && centre.x() >= span.left() &&
                centre.x() <= span.right())
                words.push_back(w);
        }
    }
    std::sort(words.begin(), words.end(), [](const ReadLine::Word& a, const ReadLine::Word& b) {
        return a.box().left() < b.box().left();
    });
    return words;
}

// The stretch of `line` between words [first, end) replaced by `words`.
void replace(ReadLine& line, std::size_t first, std::size_t end, const std::vector<ReadLine::Word>& words)
{
    line.words.erase(line.words.begin() + std::ptrdiff_t(first), line.words.begin() + std::ptrdiff_t(end));
    line.words.insert(line.words.begin() + std::ptrdiff_t(first), words.begin(), words.end());
}

} // namespace

bool CrossReading::mayChange(const std::vector<ReadLine>& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const ReadLine& line) {
        return line.placed() && std::any_of(line.words.begin(), line.words.end(), [](const ReadLine::Word& w) {
                   return w.confidence + kMargin < 1;
               });
    });
}

void CrossReading::apply(std::vector<ReadLine>& lines, const std::vector<ReadLine>& other)
{
    for (ReadLine& line : lines) {
        // Stretches are told apart by the places of their symbols; where one is unknown, the line stays.
        if (line.words.empty() || !line.placed())
            continue;
        const std::vector<ReadLine::Word> theirs = wordsOn(line, other);
        if (theirs.empty())
            continue;
        const std::vector<Gap> ourGaps = gapsOf(line.words);
        const std::vector<Gap> theirGaps = gapsOf(theirs);

        // Stretches between the cuts both readings make; walked from the end so that replacing
        // one leaves the indices before it as they were.
        struct Stretch {
            std::size_t ourFirst, ourEnd, theirFirst, theirEnd;
        };
        std::vector<Stretch> stretches;
        std::size_t ourStart = 0, theirStart = 0, j = 0;
        for (std::size_t i = 0; i <= ourGaps.size(); ++i) {
            std::size_t theirCut = theirs.size();
            if (i < ourGaps.size()) {
                while (j < theirGaps.size() && theirGaps[j].to < ourGaps[i].from - 1)
                    ++j;
                if (j == theirGaps.size() || !sameGap(ourGaps[i], theirGaps[j]))
                    continue;
                theirCut = j + 1;
            }
            stretches.push_back({ourStart, i + 1, theirStart, theirCut});
            ourStart = i + 1;
            theirStart = theirCut;
        }
        for (auto s = stretches.rbegin(); s != stretches.rend(); ++s) {
            if (s->theirFirst >= s->theirEnd)
                continue;
            const float ours = leastConfidence(line.words, s->ourFirst, s->ourEnd);
            const float theirsSure = leastConfidence(theirs, s->theirFirst, s->theirEnd);
            if (theirsSure > ours + kMargin) {
                const std::vector<ReadLine::Word> taken(theirs.begin() + std::ptrdiff_t(s->theirFirst),
                                                        theirs.begin() + std::ptrdiff_t(s->theirEnd));
                replace(line, s->ourFirst, s->ourEnd, taken);
            }
        }
    }
}

} // namespace OCR
