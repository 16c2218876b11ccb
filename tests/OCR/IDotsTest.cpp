#include "OCR/Corrections/IDots.h"
#include "OCR/Corrections/LineCorrections.h"

#include "RenderedLine.h"
#include "QStringPrinter.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace OCR;
using namespace TestFonts;

namespace {

void dots(ReadLine& line, const QImage& grey)
{
    IDots::apply(line, LineCorrections::inkAround(line, grey));
}

constexpr const char* kWords = "2024_final_v2.xlsx systemctl Ctrl+Shift";

} // namespace

TEST(IDots, AnLReadAsIIsAnL)
{
    std::vector<CorrectionCase> cases;
    for (const char* font : {dejaVuSans, liberationSans}) {
        for (const int size : {10, 11, 12, 14}) {
            for (const char* read : {"2024_finai_v2.xlsx systemctl Ctrl+Shift", "2024_final_v2.xisx systemcti Ctri+Shift"})
                cases.push_back({font, size, size % 2 == 1, kWords, read, kWords});
        }
    }
    expectCorrections(cases, dots);
}

TEST(IDots, DottedIsStay)
{
    // Beside tall letters and strokes, and each i's box shifted onto its neighbour as the
    // recogniser's boxes are: "until", "fi" and "id" hold an l, an f and a d beside the i.
    const QString shown = QStringLiteral("until it is in the file: id=4021 fi if li il Shift");
    for (const char* font : {dejaVuSans, liberationSans, liberationSerif, dejaVuMono, liberationMono, notoMono}) {
        for (const int size : {10, 11, 12, 14, 24}) {
            for (const bool dark : {false, true}) {
                const RenderedLine rendered(shown, QString::fromLatin1(font), size, dark);
                ASSERT_TRUE(rendered.isValid()) << "font missing: " << font;
                for (const int shift : {0, -1, 1}) {
                    ReadLine line = rendered.read(shown);
                    for (ReadLine::Word& word : line.words) {
                        for (std::size_t i = 0; i < word.symbols.size(); ++i) {
                            const std::size_t to = i + std::size_t(shift);
                            if (word.symbols[i].text == QLatin1String("i") && shift != 0 && to < word.symbols.size())
                                word.symbols[i].box.moveLeft(word.symbols[to].box.left());
                        }
                    }
                    dots(line, rendered.grey());
                    EXPECT_EQ(line.text(), shown) << font << " " << size << " px" << (dark ? " dark" : "") << " shift " << shift;
                }
            }
        }
    }
}

TEST(IDots, ADotMergedIntoItsStemKeepsTheI)
{
    // An i drawn as a dot over a stem, the rows between them as faint as a small size smooths
    // them: an l's stroke is as dark all along as its foot.
    const struct {
        int gap;  // grey of the rows between the dot and the stem
        const char* expected;
    } cases[] = {{255, "i"}, {160, "i"}, {115, "i"}, {0, "l"}};
    for (const auto& c : cases) {
        QImage grey(60, 60, QImage::Format_Grayscale8);
        grey.fill(255);
        QPainter painter(&grey);
        // Letters of an x-height beside it, so that the line's box and baseline are a line's.
        painter.fillRect(10, 30, 12, 20, QColor(0, 0, 0));
        painter.fillRect(40, 30, 12, 20, QColor(0, 0, 0));
        painter.fillRect(28, 17, 4, 5, QColor(0, 0, 0));       // the dot
        painter.fillRect(28, 22, 4, 8, QColor(c.gap, c.gap, c.gap));
        painter.fillRect(28, 30, 4, 20, QColor(0, 0, 0));      // the stem
        painter.end();
        ReadLine line;
        line.box = QRect(10, 17, 42, 33);
        line.baseline = 49;
        line.words.push_back({{{QStringLiteral("o"), QRect(10, 30, 12, 20)}, {QStringLiteral("i"), QRect(27, 17, 6, 33)},
                               {QStringLiteral("o"), QRect(40, 30, 12, 20)}}});
        IDots::apply(line, LineInk(grey, line.box.adjusted(-20, -15, 20, 10)));
        EXPECT_EQ(line.words.front().symbols[1].text, QString::fromLatin1(c.expected)) << "gap grey " << c.gap;
    }
}
