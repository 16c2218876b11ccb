/*
 * Tests the merging of two readings of the same lines, where each stretch of words between shared
 * cuts comes from the second reading if that is surer by a margin. lineOf builds lines from plain
 * words, places and confidences, so the cuts are under control and no image is needed. mayChange
 * judges from the first reading alone whether a second could alter anything, and the last test
 * holds its answer against what apply really does.
 */
#include "OCR/Corrections/CrossReading.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace OCR;

namespace {

struct Word {
    const char* text;
    int left;  // each character is 10 px wide
    float confidence;
};

ReadLine lineOf(const std::vector<Word>& words, int top = 10)
{
    ReadLine line;
    for (const Word& w : words) {
        ReadLine::Word word;
        word.confidence = w.confidence;
        const QString text = QString::fromUtf8(w.text);
        // A symbol is 9 px wide in a step of 10, which leaves a gap of one pixel: "cat" at 0
        // covers 0 to 8, 10 to 18 and 20 to 28.
        for (qsizetype i = 0; i < text.size(); ++i)
            word.symbols.push_back({QString(text[i]), QRect(w.left + int(i) * 10, top, 9, 20)});
        line.words.push_back(word);
        // The line's box starts out null, and uniting a null rectangle with another gives the
        // other, so the first word needs no special case.
        line.box = line.box.united(word.box());
    }
    line.baseline = line.box.bottom();
    return line;
}

struct Case {
    const char* what;
    std::vector<Word> ours;
    std::vector<Word> theirs;
    const char* expected;
};

} // namespace

TEST(CrossReading, EachStretchComesFromTheSurerReading)
{
    // In "split" the second reading counts as 0.8, the lower of 0.9 and 0.8, and beats our 0.5. In
    // "split, one doubtful" it counts as 0.55 against our 0.6, so ours stays although one of its
    // words has 0.9.
    const std::vector<Case> cases = {
        {"their word surer", {{"wc", 0, 0.95f}, {"-1", 30, 0.6f}}, {{"wc", 0, 0.95f}, {"-l", 30, 0.9f}}, "wc -l"},
        {"ours surer", {{"wc", 0, 0.95f}, {"-l", 30, 0.9f}}, {{"wc", 0, 0.9f}, {"-1", 30, 0.6f}}, "wc -l"},
        {"surer by too little", {{"port", 0, 0.80f}}, {{"pont", 0, 0.83f}}, "port"},
        // They read two words where we read one: the stretch is both, as sure as its least.
        {"split", {{"a", 0, 0.9f}, {"bcd", 20, 0.5f}}, {{"a", 0, 0.9f}, {"b", 20, 0.9f}, {"d", 40, 0.8f}}, "a b d"},
        {"split, one doubtful", {{"ab", 0, 0.6f}}, {{"a", 0, 0.9f}, {"c", 10, 0.55f}}, "ab"},
        // Only the doubtful stretch changes; cuts both make keep the others ours.
        {"one of three", {{"one", 0, 0.9f}, {"twc", 40, 0.4f}, {"three", 80, 0.7f}},
         {{"ore", 0, 0.8f}, {"two", 40, 0.9f}, {"thr", 80, 0.6f}}, "one two three"},
        {"nothing on the line", {{"x", 0, 0.3f}}, {}, "x"},
    };
    for (const Case& c : cases) {
        std::vector<ReadLine> lines{lineOf(c.ours)};
        CrossReading::apply(lines, {lineOf(c.theirs)});
        EXPECT_EQ(lines.front().text(), QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST(CrossReading, OnlyWordsOnTheSameRowsCount)
{
    std::vector<ReadLine> lines{lineOf({{"cat", 0, 0.5f}}, 10), lineOf({{"dog", 0, 0.9f}}, 50)};
    // The second reading lists its lines in the opposite order, so lines must be paired by their
    // rows and not by their index.
    CrossReading::apply(lines, {lineOf({{"cot", 0, 0.99f}}, 50), lineOf({{"cab", 0, 0.6f}}, 10)});
    EXPECT_EQ(lines[0].text(), QStringLiteral("cab"));
    EXPECT_EQ(lines[1].text(), QStringLiteral("cot"));
}

TEST(CrossReading, LinesWithSymbolsOfUnknownPlaceStay)
{
    std::vector<ReadLine> lines{lineOf({{"abc", 0, 0.4f}})};
    // One null box is enough to keep the whole line, even though the other reading leads by 0.9 to
    // 0.4.
    lines[0].words[0].symbols[1].box = QRect();
    CrossReading::apply(lines, {lineOf({{"xyz", 0, 0.9f}})});
    EXPECT_EQ(lines[0].text(), QStringLiteral("abc"));
}

// The second reading is stopped where this says no: it must say yes wherever apply could take
// anything from a reading sure of every word.
TEST(CrossReading, ASecondReadingIsNeededWhereverItCouldChangeALine)
{
    struct Need {
        const char* what;
        std::vector<std::vector<Word>> lines;
        bool unplaced;  // the first symbol of the first line has no place
        bool needed;
    };
    // Against a confidence of 1, a word at 0.96 is sure enough and one at 0.94 is not, so the
    // margin lies between 0.04 and 0.06.
    const std::vector<Need> cases = {
        {"every word sure", {{{"Save", 0, 0.99f}, {"as", 50, 0.96f}}, {{"PNG", 0, 1.0f}}}, false, false},
        {"one word short of the margin", {{{"Save", 0, 0.99f}}, {{"PNG", 0, 0.94f}}}, false, true},
        {"doubtful", {{{"srci", 0, 0.4f}}}, false, true},
        {"the doubtful line has a symbol of unknown place", {{{"abc", 0, 0.4f}}, {{"def", 0, 0.99f}}}, true, false},
        {"nothing read", {}, false, false},
    };
    for (const Need& c : cases) {
        std::vector<ReadLine> lines;
        int top = 10;
        for (const std::vector<Word>& words : c.lines) {
            lines.push_back(lineOf(words, top));
            // Lines are 20 px high and 40 apart, so no two of them share rows.
            top += 40;
        }
        if (c.unplaced)
            lines[0].words[0].symbols[0].box = QRect();
        EXPECT_EQ(CrossReading::mayChange(lines), c.needed) << c.what;

        // What a reading sure of every word (others' text, same cuts) would do.
        std::vector<ReadLine> others;
        for (const ReadLine& line : lines) {
            // Copying the line keeps its boxes, including a null one, so both readings have the
            // same cuts. With confidence 1 and a text that none of the cases contains, any stretch
            // taken over shows up as changed text.
            ReadLine other = line;
            for (ReadLine::Word& word : other.words) {
                word.confidence = 1;
                for (ReadLine::Symbol& symbol : word.symbols)
                    symbol.text = QStringLiteral("x");
            }
            others.push_back(other);
        }
        // Works on a copy, since the untouched lines are needed for the comparison afterwards.
        std::vector<ReadLine> applied = lines;
        CrossReading::apply(applied, others);
        bool changed = false;
        for (std::size_t i = 0; i < lines.size(); ++i)
            changed = changed || applied[i].text() != lines[i].text();
        EXPECT_EQ(changed, c.needed) << c.what;
    }
}
