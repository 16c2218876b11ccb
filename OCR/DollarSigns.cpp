#include "OCR/DollarSigns.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <vector>

namespace OCR {

namespace {

constexpr QStringView kReadFor = u"SŞ";
constexpr QStringView kCedilla = u"Ş";
constexpr double kBeyond = 0.08;  // of the em past the capitals' top or foot, at least two pixels
constexpr double kReach = 0.3;    // of the em: how far out the stroke is looked for

// Standing on the baseline, from the capitals' height.
bool isCapitalOrDigit(const QString& text)
{
    return text.size() == 1 && ((text[0] >= u'A' && text[0] <= u'Z' && !QStringView(u"SQJ").contains(text[0])) ||
                                (text[0] >= u'0' && text[0] <= u'9'));
}

} // namespace

void DollarSigns::apply(ReadLine& line, const LineInk& ink)
{
    // The capitals' top and foot: the medians of the capitals and digits read on the line.
    std::vector<int> tops, feet;
    for (const ReadLine::Word& word : line.words) {
        for (const ReadLine::Symbol& s : word.symbols) {
            if (!s.box.isEmpty() && isCapitalOrDigit(s.text)) {
                tops.push_back(s.box.top());
                feet.push_back(s.box.bottom());
            }
        }
    }
    if (tops.size() < 2)
        return;
    const auto median = [](std::vector<int>& v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const int capTop = median(tops);
    const int foot = median(feet);
    const double em = line.em();
    const int beyond = std::max(2, int(std::lround(kBeyond * em)));
    const int reach = int(std::ceil(kReach * em));

    for (ReadLine::Word& word : line.words) {
        for (ReadLine::Symbol& s : word.symbols) {
            if (s.box.isEmpty() || s.text.size() != 1 || !kReadFor.contains(s.text[0]))
                continue;
            // The middle third of its columns, where the stroke runs.
            const int left = s.box.left() + s.box.width() / 3;
            const int right = s.box.right() - s.box.width() / 3;
            int top = -1, bottom = -1;
            for (int y = capTop - reach; y <= foot + reach; ++y) {
                if (ink.inkColumns(left, right, y, y) == 0)
                    continue;
                if (top < 0)
                    top = y;
                bottom = y;
            }
            // Small, the stroke shows below the baseline only; an S with a cedilla has ink there
            // too, and counts only where the stroke shows above as well.
            const bool cedilla = kCedilla.contains(s.text[0]);
            if (top >= 0 && bottom >= foot + beyond && (!cedilla || top <= capTop - beyond))
                s.text = QStringLiteral("$");
        }
    }
}

} // namespace OCR
