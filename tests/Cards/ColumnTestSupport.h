/*
 * Gives card tests a pile, a column view and their surroundings without a controller. One
 * hand-moved clock drives the pile, the tooltips and the time the views see. Tests set the rig's
 * fields, add cards, call makeColumn and then reach a card's widget through view; what the views
 * ask for comes back through the recorded fields.
 */
#pragma once

#include "Editor/Window/EditorTooltipController.h"
#include "Editor/Window/FloatingTooltip.h"
#include "Platform/Fake/FakeWindowRoles.h"
#include "QuickAccess/Cards/CaptureCard.h"
#include "QuickAccess/Cards/CardViewContext.h"
#include "QuickAccess/Cards/PreviewCardView.h"
#include "QuickAccess/Cards/QuickAccessColumnView.h"
#include "QuickAccess/Cards/QuickAccessLayout.h"
#include "QuickAccess/Cards/QuickAccessPile.h"
#include "common/ManualScheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

// A pile drawn by a column view in a plain window, outside any controller: a clock moved by
// hand, the corner and the reduce-motion wish set by the test, cards of one colour.
struct ColumnRig {
    // Declared first because members are built in order and the pile and tooltip timing take this
    // clock.
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    QDateTime epoch = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    PreviewPosition position = PreviewPosition::bottomRight;
    bool reduceMotion = true;
    bool compositor = true;
    QuickAccessPile pile{clock};
    // The cards' tooltips, on the same clock.
    EditorTooltipController tooltipTiming{clock};
    Platform::Fake::FakeWindowRoles tooltipRoles;
    FloatingTooltip tooltips{tooltipTiming, tooltipRoles};
    QWidget window;
    std::unique_ptr<QuickAccessColumnView> column;
    // What the views asked of their surroundings.
    std::vector<QStringList> qrPerformed;
    std::function<Qt::DropAction()> dropResult = [] { return Qt::CopyAction; };
    int drags = 0;
    // Runs inside the drag, before dropResult is asked, so it can still change the answer.
    std::function<void()> duringDrag;

    ColumnRig() { pile.softCap = 6; }
    ~ColumnRig()
    {
        // The column goes while the pile and tooltips it uses still exist. Widgets left to
        // deleteLater are then deleted at once, without waiting for an event loop.
        column.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QDateTime now() const { return epoch.addMSecs(qint64(clock->now() * 1000)); }

    CardViewContext context()
    {
        CardViewContext c;
        // The callbacks read the rig's fields when called, so later changes count. They hold this,
        // so the rig must stay in place and outlive the views.
        c.now = [this] { return now(); };
        c.reduceMotion = [this] { return reduceMotion; };
        c.position = [this] { return position; };
        // Copied, unlike the callbacks: set it before makeColumn.
        c.compositor = compositor;
        c.tooltips = &tooltips;
        c.performQR = [this](const CaptureCard&, const QStringList& payloads) { qrPerformed.push_back(payloads); };
        c.runDrag = [this](QDrag&) {
            ++drags;
            if (duringDrag)
                duringDrag();
            return dropResult();
        };
        return c;
    }

    // The column in a panel sized for `count` cards at the pile's scale.
    QuickAccessColumnView& makeColumn(int count = 4)
    {
        const double s = pile.scale();
        // One card at scale 1.25 gives 310 x 293, from 205 + 60 + 28; the last 28 does not scale.
        window.resize(int(std::ceil(248 * s)), int(std::ceil(count * 164 * s + 48 * s + 28)));
        // Replaces any earlier column, so references to it or its card views end here.
        column = std::make_unique<QuickAccessColumnView>(pile, context(), &window);
        column->setGeometry(window.rect());
        column->relayout();
        return *column;
    }

    static QImage picture(QColor colour, QSize size = QSize(400, 284))
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        return image;
    }

    std::shared_ptr<CaptureCard> card(QColor colour = Qt::red, CaptureCard::Actions actions = {}, QSize size = QSize(400, 284))
    {
        const QImage image = picture(colour, size);
        // The picture format always has an alpha channel, so the colour's alpha decides whether a
        // backdrop is needed.
        return std::make_shared<CaptureCard>(QUuid::createUuid(), image, 1.0, now(), image.hasAlphaChannel() && colour.alpha() < 255,
                                             false, std::move(actions));
    }

    std::shared_ptr<CaptureCard> add(QColor colour = Qt::red, CaptureCard::Actions actions = {})
    {
        auto c = card(colour, std::move(actions));
        pile.add(c);
        return c;
    }

    // Needs a column that already holds this card, as the pointer is not checked.
    PreviewCardView& view(const std::shared_ptr<CaptureCard>& c) const { return *column->cardView(c->id); }
};
