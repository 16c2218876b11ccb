/*
 * Builds a card of fixed width from wrapped texts, a drawn illustration and a button, and hands it
 * to the scrim it derives from. The card's height follows from its width: CardContent asks its
 * layout, which asks the texts. One of these mixes words with glyphs and uses a single routine for
 * measuring and painting, so both break the lines alike. The button and the Return keys run a
 * callback, and the card stays up until its owner removes it.
 */
#include "Editor/Window/MeasureHintCard.h"

#include "DesignSystem/ColorHex.h"
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"
#include "OCR/LiveText/HintCardScrim.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    // A changed copy of the label's own palette, so its other colours stay as they are.
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, color);
    label->setPalette(colours);
    return label;
}

// Words and symbol glyphs flowing together, wrapped to the width it is given.
class GlyphFlowText : public QWidget {
public:

    GlyphFlowText(QList<std::pair<QString, bool>> parts, QFont font, QColor color, QWidget* parent)
        : QWidget(parent), m_font(std::move(font)), m_color(std::move(color))
    {
        // Each part is a run of text or, when flagged, a glyph name; text splits into words.
        for (const auto& [text, isGlyph] : parts) {
            if (isGlyph) {
                m_items.append({text, true});
                continue;
            }
            QString word;
            for (const QChar c : text) {
                // The space stays at the end of its word and so keeps its width in the line: "Or
                // hold a " becomes "Or ", "hold " and "a ".
                word += c;
                if (c == QLatin1Char(' ')) {
                    m_items.append({word, false});
                    word.clear();
                }
            }
            // The last word of a part need not end in a space.
            if (!word.isEmpty())
                m_items.append({word, false});
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this a layout would reserve the height of sizeHint() at whatever width it gives.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Rounded up so that the last line is not cut.
    int heightForWidth(int width) const override { return int(std::ceil(layOut(width, nullptr))); }
    // The 48 are the two side margins of 24 in the card's column, so the hint is worked out at the
    // texts' real width, 320 - 48 = 272.
    QSize sizeHint() const override { return {MeasureHintCard::cardWidth - 48, heightForWidth(MeasureHintCard::cardWidth - 48)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        layOut(width(), &p);
    }

private:
    struct Item {
        QString text;
        bool glyph;
    };

    // Lays the items out at `width`; paints them when given a painter. Returns the height.
    double layOut(int width, QPainter* p) const
    {
        const QFontMetricsF m(m_font);
        const double lineHeight = m.lineSpacing();
        const double glyphSize = m.height() * 0.95;
        double x = 0, y = 0;
        if (p) {
            p->setFont(m_font);
            p->setPen(m_color);
        }
        for (const Item& item : m_items) {
            const double w = item.glyph ? glyphSize : m.horizontalAdvance(item.text);
            // The trailing space may hang over the edge: at width 100, a word starting at 60 that
            // is 40 wide, or 44 with its space, still fits.
            const double visible = item.glyph ? w : m.horizontalAdvance(item.text.trimmed());
            // The first item of a line is never wrapped. One wider than the whole line therefore
            // runs over the edge instead of leaving an empty line above it.
            if (x > 0 && x + visible > width) {
                x = 0;
                y += lineHeight;
            }
            if (p) {
                // Glyphs are placed by their centre, text by its baseline. Half the leading goes
                // above the text to centre it in the line: with a height of 16 and a spacing of
                // 20, it starts 2 below the line's top.
                if (item.glyph)
                    Glyphs::draw(*p, item.text, QPointF(x + w / 2, y + lineHeight / 2), glyphSize, QFont::Normal, m_color);
                else
                    p->drawText(QPointF(x, y + m.ascent() + (lineHeight - m.height()) / 2), item.text);
            }
            // The full width, with the space, so that the next item starts after the gap.
            x += w;
        }
        // y is the top of the last line, so that line's height is added; without items the result
        // is one line.
        return y + lineHeight;
    }

    QList<Item> m_items;
    QFont m_font;
    QColor m_color;
};

// A ruler measuring a button: what the ruler does, in miniature.
class RulerIllustration : public QWidget {
public:
    // Only the height is fixed. The layout gives the width, and the drawing is placed from the
    // centre to suit it; the button's 44 leave 6 free above and below.
    explicit RulerIllustration(QWidget* parent) : QWidget(parent) { setFixedHeight(56); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        QPainterPath button;
        button.addRoundedRect(QRectF(c.x() - 75, c.y() - 22, 150, 44), 6, 6);
        p.fillPath(button, ColorHex::color(QStringLiteral("#74B9F5")));
        p.setFont(Theme::Typography::headline());
        p.setPen(Qt::white);
        p.drawText(button.boundingRect(), Qt::AlignCenter, QStringLiteral("Button"));
        const QColor red = ColorHex::color(QStringLiteral("#E33122"));
        // Half the line's width of 1.5 is taken off, which centres it 42 left of the middle.
        p.fillRect(QRectF(c.x() - 42 - 0.75, c.y() - 22, 1.5, 44), red);
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(10);
        mono.setBold(true);
        const QFontMetricsF m(mono);
        // A fixed sample text; nothing is measured for it.
        const QString text = QStringLiteral("28px");
        // The chip grows with its text and leaves 5 free on each side and 2 above and below.
        const QSizeF size(m.horizontalAdvance(text) + 10, m.height() + 4);
        const QRectF chip(QPointF(c.x() - 68 - size.width() / 2, c.y() - size.height() / 2), size);
        QPainterPath chipPath;
        chipPath.addRoundedRect(chip, 3, 3);
        p.fillPath(chipPath, red);
        p.setFont(mono);
        // The pen is still the white one set for the button's text.
        p.drawText(chip, Qt::AlignCenter, text);
    }
};

// The card's content, at the card's width and as high as its wrapped texts need; the scrim
// paints the card's surface behind it.
class CardContent : public QWidget {
public:
    CardContent() { setFixedWidth(MeasureHintCard::cardWidth); }
    QSize sizeHint() const override
    {
        // A layout answers -1 when none of its items depends on the width, and there may be no
        // layout yet; both cases fall back to the usual hint.
        const int h = layout() ? layout()->heightForWidth(MeasureHintCard::cardWidth) : 0;
        return {MeasureHintCard::cardWidth, h > 0 ? h : QWidget::sizeHint().height()};
    }
};

} // namespace

MeasureHintCard::MeasureHintCard(std::function<void()> dismissed, QWidget* parent)
    // The scrim takes the card as its child at once.
    : HintCardScrim(new CardContent, parent), m_card(HintCardScrim::card())
{
    onDismiss = std::move(dismissed);
    // The scrim itself must be able to hold the focus, or showEvent() could not direct the keys
    // here.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    const QColor secondary = Theme::Colors::textSecondary().current();
    texts->addWidget(textLabel(QStringLiteral("Measure distances"), Theme::Typography::headline(),
                               Theme::Colors::textPrimary().current(), m_card));
    texts->addWidget(textLabel(QStringLiteral("Drag across the screenshot — the ruler locks to an axis and its ends snap to "
                                              "nearby edges. Hold %1 to place them freely.")
                                   .arg(QStringLiteral("Ctrl")),
                               Theme::Typography::body(), secondary, m_card));
    texts->addWidget(new GlyphFlowText(
        {{QStringLiteral("Or hold a "), false},
         {QStringLiteral("1.circle"), true},
         {QStringLiteral(" / "), false},
         {QStringLiteral("2.circle"), true},
         {QStringLiteral(" or arrow key and move the mouse: the ruler measures the area under the cursor by itself. "
                         "Click to stamp it, scroll to grow it across the next edge."),
          false}},
        Theme::Typography::body(), secondary, m_card));
    texts->addWidget(textLabel(QStringLiteral("Click a stamped ruler to move it (%1 keeps it on one axis), or drag its ends to "
                                              "fit the exact distance.")
                                   .arg(QStringLiteral("Shift")),
                               Theme::Typography::caption(), secondary, m_card));
    column->addLayout(texts);
    column->addWidget(new RulerIllustration(m_card));
    auto* gotIt = new QPushButton(QStringLiteral("Got It"), m_card);
    gotIt->setObjectName(QStringLiteral("gotIt"));
    gotIt->setCursor(Qt::PointingHandCursor);
    gotIt->setMinimumHeight(32);
    gotIt->setDefault(true);
    const QColor accent = Theme::Colors::accent().current();
    gotIt->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 7px; "
                                        "font-weight: 600; }")
                             .arg(accent.name()));
    connect(gotIt, &QPushButton::clicked, this, [this] { dismiss(); });
    column->addWidget(gotIt);
}

// Runs inside the handler of a click or a key press, so the owner must not delete the card
// directly in the callback. MeasureHintPresenter hides it and uses deleteLater().
void MeasureHintCard::dismiss()
{
    if (onDismiss)
        onDismiss(); // the owner removes the card
}

void MeasureHintCard::showEvent(QShowEvent* event)
{
    HintCardScrim::showEvent(event);
    // Key presses go to the widget with the focus; without this, Return would still go to the one
    // that had it before.
    setFocus(Qt::OtherFocusReason);
}

void MeasureHintCard::keyPressEvent(QKeyEvent* event)
{
    // Key_Enter is the one on the keypad. Other keys are left to the scrim.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        dismiss();
        return;
    }
    HintCardScrim::keyPressEvent(event);
}
