#include "QuickAccess/Pins/PinnedWindowView.h"

#include "QuickAccess/Pins/PinHoverModel.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Nothing blurs what lies behind a pin, with a compositor or without: the title bar must hide
// a busy desktop by itself, or "Pinned" is lost in it.
class PinTitleBarTest : public testing::TestWithParam<bool> {};

TEST_P(PinTitleBarTest, KeepsItsLabelReadableOverABusyDesktop)
{
    PinHoverModel hover;
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    PinnedWindowView view(picture, hover, GetParam(), nullptr);
    view.resize(300, 234);
    const QImage shot = TestSupport::renderedOverStripes(view);

    // An empty run of the bar, between the close dot and the label: the stripes behind barely show.
    const int stripes = TestSupport::greySpread(shot, QPoint(40, 8), 60);
    EXPECT_LE(stripes, 16) << "the desktop behind shows through the bar";
    int barTop = 0;
    for (int x = 40; x < 100; ++x)
        barTop = std::max(barTop, qGray(shot.pixel(x, 8)));
    int label = 0;
    for (int y = 10; y < 24; ++y) {
        for (int x = 125; x < 175; ++x)
            label = std::max(label, qGray(shot.pixel(x, y)));
    }
    EXPECT_GE(label - barTop, 50) << "\"Pinned\" stands out from the bar";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutCompositor, PinTitleBarTest, testing::Bool());

} // namespace
