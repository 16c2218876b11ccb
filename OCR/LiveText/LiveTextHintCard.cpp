/*
 * Builds the hint card as one column of a badge, two texts, a drawn illustration, two shortcut
 * rows and a button. The small widgets paint themselves from theme colours and take their fixed
 * sizes from the same constants and fonts they paint with, so measuring and painting have to
 * change together. The button and the card's Return action share one handler, which calls the
 * callback given to the constructor; the card neither hides nor deletes itself.
 */
#include "OCR/LiveText/LiveTextHintCard.h"

#include "DesignSystem/FormButton.h"
#include "DesignSystem/Glyphs.h"
#include "DesignSystem/Theme.h"

#include <QAction>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <vector>

namespace {

QColor withAlpha(QColor c, double alpha)
{
    // Multiplies the alpha the colour already has instead of replacing it: 0.5 scaled by 0.4 gives
    // 0.2.
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

QFont systemFont(int pixels, QFont::Weight weight, bool rounded = false)
{
    QFont f(rounded ? Theme::Typography::roundedFamily() : Theme::Typography::standardFamily());
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// The accent tile with the text-viewfinder symbol.
class Badge : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent) { setFixedSize(46, 46); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = Theme::Colors::accent().current();
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(tile, withAlpha(accent, 0.15));
        Glyphs::draw(p, QStringLiteral("text.viewfinder"), QRectF(rect()).center(), 22, QFont::DemiBold, accent);
    }
};

// A miniature document: word bars, two selected runs, the pointer resting after the second.
class Illustration : public QWidget {
public:
    // One run of words: the bar widths in drawing order, and whether the run gets the accent
    // background.
    struct Item {
        std::vector<double> widths;
        bool selected = false;
    };
    using Line = std::vector<Item>;

    explicit Illustration(QWidget* parent) : QWidget(parent)
    {
        // Mirrors the steps of paintEvent(): 14 above and below, four lines and three gaps of 9.
        // With line heights of 6, 14, 14 and 6 that is 28 + 40 + 27 = 95. A line added to the
        // table needs its own term and gap here.
        setFixedHeight(int(14 * 2 + lineHeight(lines()[0]) + lineHeight(lines()[1]) + lineHeight(lines()[2])
                           + lineHeight(lines()[3]) + 9 * 3));
    }

    static const std::vector<Line>& lines()
    {
        static const std::vector<Line> table = {
            {{{38, 58, 30, 22}, false}},
            {{{46}, false}, {{42, 60}, true}},
            {{{54, 34}, true}, {{28, 20}, false}},
            {{{50, 30, 44}, false}},
        };
        return table;
    }

protected:
    static double lineHeight(const Line& line)
    {
        for (const Item& item : line) {
            if (item.selected)
                return 6 + 8;
        }
        return 6;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath panel;
        // Half a unit of inset keeps the 1-wide outline within the widget, where it would
        // otherwise be clipped.
        panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(panel, Theme::Colors::canvas().current());
        p.strokePath(panel, QPen(withAlpha(Theme::Colors::separator().current(), 0.7), 1));

        const QColor accent = Theme::Colors::accent().current();
        const QColor plain = withAlpha(Theme::Colors::textSecondary().current(), 0.4);
        const QColor chosen = QColor::fromRgbF(1, 1, 1, 0.95f);
        double y = 14;
        std::size_t lineIndex = 0;
        for (const Line& line : lines()) {
            const double h = lineHeight(line);
            double x = 14;
            for (const Item& item : line) {
                double runWidth = 0;
                for (const double w : item.widths)
                    runWidth += w;
                // Gaps of 5 lie only between bars, so widths of 54 and 34 make a run of 93. Each
                // item in the table has at least one width, which keeps size() - 1 from wrapping
                // round.
                runWidth += 5 * double(item.widths.size() - 1);
                double wx = x;
                if (item.selected) {
                    // The background adds 5 at each end of the run, and the bars start 5 further
                    // right to match.
                    const QRectF run(x, y + (h - 14) / 2, runWidth + 10, 14);
                    QPainterPath back;
                    back.addRoundedRect(run, 5, 5);
                    p.fillPath(back, accent);
                    wx += 5;
                    // The third line has a single selected run, whose corner places the pointer.
                    // That line starts at y = 14 + 6 + 9 + 14 + 9 = 52 and the run is 103 wide
                    // from x = 14, so the corner is at 117, 66 and the pointer is drawn around
                    // 126, 77.
                    if (lineIndex == 2)
                        pointerAt = run.bottomRight();
                }
                for (const double w : item.widths) {
                    QPainterPath bar;
                    bar.addRoundedRect(QRectF(wx, y + h / 2 - 3, w, 6), 3, 3);
                    p.fillPath(bar, item.selected ? chosen : plain);
                    wx += w + 5;
                }
                // Selected runs advance by their padding as well: 14 + 93 + 10 + 5 puts the next
                // run at 122.
                x += runWidth + (item.selected ? 10 : 0) + 5;
            }
            y += h + 9;
            ++lineIndex;
        }
        // The pointer, its shadow half a point lower.
        const QPointF tip = pointerAt + QPointF(9, 11);
        Glyphs::draw(p, QStringLiteral("cursorarrow"), tip + QPointF(0, 0.5), 13, QFont::Normal, QColor::fromRgbF(0, 0, 0, 0.35f));
        Glyphs::draw(p, QStringLiteral("cursorarrow"), tip, 13, QFont::Normal, Theme::Colors::textPrimary().current());
    }

private:
    QPointF pointerAt;
};

// A key cap and its label.
class ShortcutRow : public QWidget {
public:
    ShortcutRow(QString keys, QString label, QWidget* parent) : QWidget(parent), m_keys(std::move(keys)), m_label(std::move(label))
    {
        // Reads the member, because the keys parameter has already been moved from.
        setObjectName(QStringLiteral("shortcut:") + m_keys);
        const QSizeF cap = capSize();
        const QFontMetricsF labelMetrics(Theme::Typography::caption());
        // Rounded up so that a fractional text width does not cut off the last letter. The size is
        // measured once, here, with the fonts paintEvent() uses.
        setFixedSize(int(std::ceil(cap.width() + 6 + labelMetrics.horizontalAdvance(m_label))),
                     int(std::ceil(std::max(cap.height(), labelMetrics.height()))));
    }
    const QString& keys() const { return m_keys; }
    const QString& label() const { return m_label; }

protected:
    QSizeF capSize() const
    {
        // This has to be the font the cap's text is drawn in, or the 6 units of room on each side
        // of the keys would no longer hold.
        const QFontMetricsF m(systemFont(11, QFont::DemiBold, true));
        return {m.horizontalAdvance(m_keys) + 12, m.height() + 4};
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QSizeF cap = capSize();
        const QRectF capRect(0, (height() - cap.height()) / 2, cap.width(), cap.height());
        QPainterPath shape;
        shape.addRoundedRect(capRect.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p.fillPath(shape, Theme::Colors::canvas().current());
        p.strokePath(shape, QPen(Theme::Colors::separator().current(), 1));
        p.setFont(systemFont(11, QFont::DemiBold, true));
        p.setPen(Theme::Colors::textPrimary().current());
        p.drawText(capRect, Qt::AlignCenter, m_keys);
        p.setFont(Theme::Typography::caption());
        p.setPen(Theme::Colors::textSecondary().current());
        p.drawText(QRectF(cap.width() + 6, 0, width() - cap.width() - 6, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }

private:
    QString m_keys;
    QString m_label;
};

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    // The colour is copied into the label's palette when the label is made, so it stays as it is
    // until the palette is set again.
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    l->setAlignment(Qt::AlignHCenter);
    return l;
}

} // namespace

// The native text form follows the platform's way of writing a chord, so the key caps read as its
// menus do.
QString LiveTextHintCard::selectAllKeys() { return QKeySequence(Qt::CTRL | Qt::Key_A).toString(QKeySequence::NativeText); }
QString LiveTextHintCard::copyKeys() { return QKeySequence(Qt::CTRL | Qt::Key_C).toString(QKeySequence::NativeText); }

LiveTextHintCard::LiveTextHintCard(std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("liveTextHintCard"));
    setFixedWidth(cardWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(16);
    // The layout fixes the card at its size hint, so the height follows the content. The width
    // stays at 320 because the message, picture and button are each 320 - 2 * 24 = 272 wide
    // between margins of 24.
    column->setSizeConstraint(QLayout::SetFixedSize);

    column->addWidget(new Badge(this), 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(label(tr("Select text in the image"), systemFont(15, QFont::DemiBold), Theme::Colors::textPrimary().current(), this));
    QLabel* message = label(tr("Drag across any text to highlight it, just like selecting in a document."), Theme::Typography::body(),
                            Theme::Colors::textSecondary().current(), this);
    message->setWordWrap(true);
    // Wrapping needs a known width before the layout can work out how tall the message is.
    message->setFixedWidth(cardWidth - 2 * padding);
    texts->addWidget(message);
    column->addLayout(texts);

    auto* picture = new Illustration(this);
    picture->setFixedWidth(cardWidth - 2 * padding);
    column->addWidget(picture);

    auto* shortcuts = new QHBoxLayout;
    shortcuts->setSpacing(16);
    // Equal stretches on both sides keep the pair of shortcuts centred.
    shortcuts->addStretch(1);
    shortcuts->addWidget(new ShortcutRow(selectAllKeys(), QStringLiteral("Select All"), this));
    shortcuts->addWidget(new ShortcutRow(copyKeys(), QStringLiteral("Copy"), this));
    shortcuts->addStretch(1);
    column->addLayout(shortcuts);

    auto* button = new FormButton(tr("Got It"), FormButton::Role::prominent, FormButton::Size::regular, this);
    button->setMinimumHeight(30);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(cardWidth - 2 * padding);
    m_button = button;
    column->addWidget(button);
    const auto dismiss = [this] {
        // Calling an empty std::function throws, so a card made without a callback ignores the
        // dismissal.
        if (m_onDismiss)
            m_onDismiss();
    };
    connect(button, &QPushButton::clicked, this, dismiss);
    // Return is the card's default action wherever the focus is in its window.
    auto* defaultAction = new QAction(this);
    // Qt tells the main Return key from the Enter key of the number pad, so both are listed.
    defaultAction->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    defaultAction->setShortcutContext(Qt::WindowShortcut);
    connect(defaultAction, &QAction::triggered, this, dismiss);
    // An action's shortcut works only once the action has been added to a widget.
    addAction(defaultAction);
}
