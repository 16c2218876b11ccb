/*
 * Draws a line of text with Qt, prepares the picture for recognition and records where the
 * characters' ink landed, so that a made-up reading can be turned into a matching ReadLine. The
 * constructor does the drawing and keeps the grey image with one box per UTF-16 unit shown; read()
 * aligns a reading with the shown text and hands out those boxes. A font that gives no family
 * leaves the image null and the boxes empty, so read() needs isValid() first. expectCorrections()
 * runs this sequence for a table of rows.
 */
#include "RenderedLine.h"

#include "OCR/ScreenTextImage.h"

#include "QStringPrinter.h"

#include <QFontDatabase>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

QString familyOf(const QString& font)
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/") + font);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.front();
}

QRect inkBox(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Up to 24 grey levels of difference count as background, so faint smoothing does not
            // widen the box. On white (255) ink must be darker than 231, on the dark background
            // (30) lighter than 54.
            if (std::abs(qGray(row[x]) - qGray(background)) > 24)
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

} // namespace

RenderedLine::RenderedLine(const QString& shown, const QString& font, int pixelSize, bool dark, bool italic)
    : m_shown(shown)
{
    const QString family = familyOf(font);
    if (family.isEmpty())
        return;
    QFont qfont(family);
    qfont.setPixelSize(pixelSize);
    qfont.setItalic(italic);
    const QFontMetricsF metrics(qfont);
    const QColor background = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(Qt::white);
    const QColor ink = dark ? QColor(0xe8, 0xe8, 0xe8) : QColor(0x1d, 0x1d, 0x1f);
    // Room around the text keeps overhanging ink inside the image: at 12 px the line starts at x =
    // 24, in an image 48 px wider than its advance and 36 px high.
    const QSize size(int(metrics.horizontalAdvance(shown)) + 4 * pixelSize, 3 * pixelSize);
    const QPointF origin(2 * pixelSize, pixelSize + metrics.ascent());

    const auto draw = [&](const QString& text, QPointF at) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(background);
        QPainter painter(&image);
        painter.setFont(qfont);
        painter.setPen(ink);
        painter.drawText(at, text);
        return image;
    };
    const OCR::ScreenTextImage prepared = OCR::ScreenTextImage::prepare(draw(shown, origin));
    m_grey = prepared.grey;

    // Each character alone where the line puts it, its ink taken to the prepared image.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QRect box;
        if (!shown[i].isSpace()) {
            const QPointF at(origin.x() + metrics.horizontalAdvance(shown.left(i)), origin.y());
            const QRect ink = inkBox(draw(QString(shown[i]), at), background.rgb());
            if (!ink.isNull()) {
                // Edges are mapped, not pixels, hence the + 1 and - 1 on the inclusive right and
                // bottom. At scale 3, ink columns 10 to 12 become 30 to 38 plus the padding, nine
                // columns for three.
                const auto map = [&](double v) { return int(std::floor(v * prepared.scale)) + prepared.padding; };
                box = QRect(QPoint(map(ink.left()), map(ink.top())),
                            QPoint(map(ink.right() + 1) - 1, map(ink.bottom() + 1) - 1));
            }
        }
        m_boxes.push_back(box);
        m_lineBox = m_lineBox.united(box);
    }
}

OCR::ReadLine RenderedLine::read(const QString& reading) const
{
    // Edit alignment of the reading to the shown text; a blank never stands for a character.
    const qsizetype n = reading.size();
    const qsizetype m = m_shown.size();
    constexpr int kNever = 1000;
    std::vector<int> cost(std::size_t((n + 1) * (m + 1)));
    const auto at = [&](qsizetype i, qsizetype j) -> int& { return cost[std::size_t(i * (m + 1) + j)]; };
    for (qsizetype i = 0; i <= n; ++i)
        at(i, 0) = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        at(0, j) = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const QChar r = reading[i - 1], s = m_shown[j - 1];
            // Dropping one character and adding another costs 2, so a pairing of a blank with a
            // character at 1000 is not chosen.
            const int pair = r == s ? 0 : (r.isSpace() != s.isSpace() ? kNever : 1);
            at(i, j) = std::min({at(i - 1, j - 1) + pair, at(i - 1, j) + 1, at(i, j - 1) + 1});
        }
    }
    std::vector<QRect> boxes(static_cast<std::size_t>(n), QRect());
    // Walks back from the ends, preferring a pairing on a tie: "/" read for "//" takes the second
    // slash's box. For "apiv1" read from "api/v1", the shown slash is passed over and its box goes
    // unused. At j = 0 the cost is i, so the second branch applies and j stays in range.
    for (qsizetype i = n, j = m; i > 0;) {
        const QChar r = reading[i - 1];
        if (j > 0 && at(i, j) == at(i - 1, j - 1) + (r == m_shown[j - 1] ? 0 : (r.isSpace() != m_shown[j - 1].isSpace() ? kNever : 1))) {
            boxes[std::size_t(i - 1)] = m_boxes[std::size_t(j - 1)];
            --i;
            --j;
        } else if (at(i, j) == at(i - 1, j) + 1) {
            --i;
        } else {
            --j;
        }
    }

    OCR::ReadLine line;
    line.box = m_lineBox;
    line.baseline = m_lineBox.bottom();
    for (qsizetype i = 0; i < n; ++i) {
        if (reading[i].isSpace()) {
            // Opens a new word only after one with symbols, so leading and repeated blanks make no
            // empty words.
            if (!line.words.empty() && !line.words.back().symbols.empty())
                line.words.push_back({});
            continue;
        }
        if (line.words.empty())
            line.words.push_back({});
        line.words.back().confidence = 0.9f;
        line.words.back().symbols.push_back({QString(reading[i]), boxes[std::size_t(i)]});
    }
    // A trailing blank has opened a word that nothing filled.
    if (!line.words.empty() && line.words.back().symbols.empty())
        line.words.pop_back();
    return line;
}

void expectCorrections(const std::vector<CorrectionCase>& cases, const Correction& correct)
{
    for (const CorrectionCase& c : cases) {
        const RenderedLine rendered(QString::fromUtf8(c.shown), QString::fromLatin1(c.font), c.size, c.dark, c.italic);
        // A missing font ends the whole table here, while a wrong text below lets the later rows
        // run.
        ASSERT_TRUE(rendered.isValid()) << "font missing: " << c.font;
        OCR::ReadLine line = rendered.read(QString::fromUtf8(c.read));
        correct(line, rendered.grey());
        EXPECT_EQ(line.text(), QString::fromUtf8(c.expected))
            << c.font << " " << c.size << " px" << (c.dark ? " dark" : "") << ", shown: " << c.shown << ", read: " << c.read;
    }
}
