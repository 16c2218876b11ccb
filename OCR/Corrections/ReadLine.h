#pragma once

#include <QRect>
#include <QString>

#include <vector>

namespace OCR {

// One level line as the recogniser read it, before it becomes observations: words of symbols,
// with boxes in the pixels of the prepared image (top left, y down). The corrections that look
// back at the image work on it.
struct ReadLine {
    struct Symbol {
        QString text;
        QRect box;
    };

    struct Word {
        std::vector<Symbol> symbols;
        float confidence = 0;  // 0 to 1

        QString text() const;
        QRect box() const;  // of its symbols
    };

    std::vector<Word> words;
    QRect box;         // the line's own box
    int baseline = 0;  // row the letters stand on

    // The words joined by single blanks.
    QString text() const;

    // Whether every symbol's place in the image is known.
    bool placed() const;

    // Puts `marks`, found in the ink at `box`, among the words by their place: inside the word
    // around them, else joined to a neighbour at most `touching` pixels away, else as a word
    // of their own.
    void insert(const std::vector<Symbol>& marks, const QRect& box, double touching);

    // The em of the line's font, from its ascent (the box's top to the baseline), which is about
    // three quarters of it.
    double em() const { return (baseline - box.top() + 1) / 0.75; }
};

} // namespace OCR
