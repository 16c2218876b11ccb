/*
 * Puts one read line through a fixed chain of corrections that share one LineInk and edit the line
 * in place, each getting it as the ones before left it.
 */
#include "OCR/Corrections/LineCorrections.h"

#include "OCR/Corrections/ColonMarks.h"
#include "OCR/Corrections/DollarSigns.h"
#include "OCR/Corrections/IDots.h"
#include "OCR/Corrections/MonospaceSpacing.h"
#include "OCR/Corrections/QuoteShapes.h"
#include "OCR/Corrections/SlashStrokes.h"
#include "OCR/Corrections/UStems.h"
#include "OCR/Corrections/UnderscoreMarks.h"

namespace OCR {

LineInk LineCorrections::inkAround(ReadLine& line, const QImage& grey)
{
    // Room above for quotes and below for underscores.
    const int h = line.box.height();
    LineInk ink(grey, line.box.adjusted(-h, -h / 2, h, h));
    // Has to come before any correction runs: IDots, for one, counts all its rows up from this
    // baseline.
    line.baseline = ink.baselineRow(line.box);
    return ink;
}

void LineCorrections::apply(ReadLine& line, const QImage& grey)
{
    if (line.words.empty())
        return;
    const LineInk ink = inkAround(line, grey);
    if (!ink.hasContrast())
        return;
    // Taken before any symbol changes, so the pitch and the quote check go by the line as read;
    // MonospaceSpacing::apply fits a grid of its own again later.
    const std::optional<MonospaceSpacing::Grid> grid = MonospaceSpacing::grid(line);
    const std::optional<double> pitch = grid ? std::optional<double>(grid->pitch) : std::nullopt;
    // Colons first: the boxes of the colons read can reach over the slashes of "https://".
    ColonMarks::apply(line, ink, pitch);
    SlashStrokes::apply(line, ink);
    DollarSigns::apply(line, ink);
    UStems::apply(line, ink);
    IDots::apply(line, ink);
    UnderscoreMarks::apply(line, ink, pitch);
    MonospaceSpacing::apply(line, ink);
    QuoteShapes::apply(line, ink, grid.has_value());
}

} // namespace OCR
