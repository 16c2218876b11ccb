/*
 * Draws a settings window on a wallpaper, cut to rounded corners, and shows it as a cached
 * picture. paintEvent() looks the picture up in the pixmap cache and calls render() on a miss.
 * render() paints the wallpaper in widget points and the window in a design space, which scaling()
 * fits to the widget's width. morvexSwitchRect() repeats that mapping for one detail, so the two
 * must change together. The first instance also installs an accessibility factory that marks the
 * picture as invisible.
 */
#include "Onboarding/ScreenRecordingIllustration.h"

#include "Onboarding/IllustrationDetailPane.h"
#include "Onboarding/IllustrationInk.h"
#include "Onboarding/IllustrationLayer.h"
#include "Onboarding/IllustrationWindow.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmapCache>
#include <QRadialGradient>

#include <algorithm>

using IllustrationInk::accent;
using IllustrationInk::hex;

namespace {

// The window's place in the design space.
constexpr double windowLeft = 34, windowTop = 26;
constexpr double bottomOverhang = 6; // with the 26 above, the window runs 20 past the bottom
constexpr double minimumWindowHeight = 240, maximumWindowHeight = 560;

// A glow of `color` from a centre given in units of the picture's size, fading out over
// `radius` points whatever the size.
void glow(QPainter& painter, const QSizeF& size, QPointF unitCentre, double radius, const QColor& color)
{
    // A centre of (0.08, -0.04) on 600 × 230 lands at (48, -9.2), just above the picture, so part
    // of the glow is cut off. Past the radius the last stop carries on at zero opacity, so filling
    // the whole picture adds nothing there.
    QRadialGradient gradient(QPointF(unitCentre.x() * size.width(), unitCentre.y() * size.height()), radius);
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, IllustrationInk::withOpacity(color, 0));
    painter.fillRect(QRectF(QPointF(), size), gradient);
}

void drawWallpaper(QPainter& painter, const QSizeF& size)
{
    QLinearGradient base(QPointF(0, 0), QPointF(size.width(), size.height()));
    base.setColorAt(0, hex("#1B2C74"));
    base.setColorAt(0.5, hex("#2545AC"));
    base.setColorAt(1, hex("#3E2183"));
    painter.fillRect(QRectF(QPointF(), size), base);

    glow(painter, size, {0.08, -0.04}, 300, accent(0.7));
    glow(painter, size, {1.04, 0.52}, 220, IllustrationInk::withOpacity(hex("#10C6D6"), 0.34));
    glow(painter, size, {-0.02, 1.04}, 250, IllustrationInk::withOpacity(hex("#8B45F0"), 0.5));
    glow(painter, size, {0.84, -0.12}, 200, accent(0.3));
    glow(painter, size, {0.88, 0.1}, 140, IllustrationInk::withOpacity(hex("#10C6D6"), 0.2));

    // The shade comes last so that it darkens the glows too: a little at the top, not at all
    // halfway down, most at the bottom.
    QLinearGradient shade(QPointF(0, 0), QPointF(0, size.height()));
    shade.setColorAt(0, QColor(0, 0, 0, 20));
    shade.setColorAt(0.5, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 41));
    painter.fillRect(QRectF(QPointF(), size), shade);
}

// Assistive technologies pass over the picture: it only repeats what the page says.
class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

QAccessibleInterface* hiddenIllustration(const QString& className, QObject* object)
{
    // The text must equal the class name in the widget's meta-object; rename one without the other
    // and the picture gets the ordinary interface. Returning null for other classes leaves them to
    // the remaining factories.
    if (className == QLatin1String("ScreenRecordingIllustration") && object && object->isWidgetType())
        return new HiddenAccessible(static_cast<QWidget*>(object)); // Qt's accessibility cache owns it
    return nullptr;
}

} // namespace

ScreenRecordingIllustration::ScreenRecordingIllustration(QWidget* parent) : QWidget(parent)
{
    // A static's initialiser runs once, so the factory is installed with the first picture and not
    // again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(&hiddenIllustration);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
}

QSize ScreenRecordingIllustration::sizeHint() const { return QSize(600, 230); }

ScreenRecordingIllustration::Scaling ScreenRecordingIllustration::scaling(const QSizeF& host)
{
    const double scale = std::max(0.0, host.width()) / designWidth;
    // At scale 1 a host 230 high gives 224, raised to the minimum of 240; from a top of 26 the
    // window then ends at 266, 36 past the edge. A host without width has scale 0, and the minimum
    // stands in to avoid dividing by it.
    const double height = scale > 0 ? host.height() / scale - bottomOverhang : minimumWindowHeight;
    return {scale, std::clamp(height, minimumWindowHeight, maximumWindowHeight)};
}

QRectF ScreenRecordingIllustration::morvexSwitchRect(const QSizeF& host)
{
    const double s = scaling(host).scale;
    const QRectF inPane = IllustrationDetailPane::layout().morvexSwitch;
    // The switch is given relative to the detail pane, which starts right of the sidebar. The
    // shift is in design units and so comes before the scaling, matching the scale-then-translate
    // order in render().
    const QRectF inDesign = inPane.translated(windowLeft + IllustrationWindow::sidebarWidth, windowTop);
    return QRectF(inDesign.topLeft() * s, inDesign.size() * s);
}

QImage ScreenRecordingIllustration::render(const QSize& size, qreal devicePixelRatio)
{
    // Beyond refusing a picture without pixels, this keeps the scale above zero for the division
    // further down.
    if (size.isEmpty() || devicePixelRatio <= 0)
        return {};
    const QSizeF host(size);
    // The image is in device pixels: 600 × 230 at a ratio of 1.5 becomes 900 × 345.
    QImage image((host * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        IllustrationLayer picture(painter, QRectF(QPointF(), host));
        QPainter& p = picture.painter();
        drawWallpaper(p, host);
        const Scaling sc = scaling(host);
        p.save();
        p.scale(sc.scale, sc.scale);
        p.translate(windowLeft, windowTop);
        // The last argument is how much of the host's height lies below the window's top, in
        // design units: 204 at scale 1 and a height of 230.
        IllustrationWindow::draw(p, sc.windowHeight, host.height() / sc.scale - windowTop);
        p.restore();
        QPainterPath corners;
        // The design scale has been undone by now, so the radius is 14 widget points at any width.
        corners.addRoundedRect(QRectF(QPointF(), host), 14, 14);
        picture.clipTo(corners);
        picture.composite();
    }
    // Set after painting, because QPainter applies an image's ratio by itself and would scale a
    // second time on top of the scale() call above.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

void ScreenRecordingIllustration::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    // The logo comes from the application's icon; a new icon is a new picture.
    const QString key = QStringLiteral("morvex-screen-access-%1x%2@%3-%4")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(QGuiApplication::windowIcon().cacheKey());
    QPixmap pixmap;
    // The cache may drop entries at any time, so a miss is ordinary and draws the picture again.
    // Size and ratio are in the key, so a resize or a move to a denser screen also misses.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(render(size(), ratio));
        if (pixmap.isNull())
            return;
        QPixmapCache::insert(key, pixmap);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, pixmap);
}
