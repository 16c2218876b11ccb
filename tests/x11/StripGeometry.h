#pragma once

#include "History/Strip/HistoryCardButtons.h"
#include "History/Strip/HistoryCardView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QUuid>

// Where the history strip lays out its row and its cards on the screen, for a strip at `strip`
// (root coordinates), its cards measured on a card of this process (same code, same fonts).
namespace StripGeometry {

// The scrolled row: inside the sheet's padding, under the header.
inline QRect row(const QRect& strip)
{
    return QRect(strip.x() + 16, strip.y() + 12 + 28 + 8, strip.width() - 32, strip.height() - 12 - 28 - 8 - 16);
}

// Card i's thumbnail: inside the row's own padding.
inline QRect thumbnail(const QRect& strip, int i)
{
    return QRect(row(strip).x() + 2 + i * 244, row(strip).y() + 8, HistoryCardView::cardWidth, HistoryCardView::thumbnailHeight);
}

// The centre of a control of a hovered card: its `n`th disc (the bar's first is Copy) or, with
// `pill`, the Restore pill.
inline QPoint control(const QRect& strip, int i, int n, bool pill)
{
    HistoryCardActions::Environment actions;
    HistoryCardView::Context context;
    context.actions = &actions;
    HistoryEntry entry;
    entry.id = QUuid::createUuid();
    entry.date = QDateTime::currentDateTime();
    HistoryCardView card(entry, context, [] {});
    card.setAttribute(Qt::WA_DontShowOnScreen); // laid out as shown, but never mapped
    card.show();
    card.setHovering(true);
    QCoreApplication::processEvents();
    const QWidget* widget = pill ? static_cast<const QWidget*>(card.findChild<HistoryPillButton*>())
                                 : card.findChildren<HistoryCircleButton*>().at(n);
    return thumbnail(strip, i).topLeft() + widget->mapTo(&card, widget->rect().center());
}
inline QPoint disc(const QRect& strip, int i, int n) { return control(strip, i, n, false); }
inline QPoint restorePill(const QRect& strip, int i) { return control(strip, i, 0, true); }

} // namespace StripGeometry
