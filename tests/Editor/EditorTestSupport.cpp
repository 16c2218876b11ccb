/*
 * Gives tests a fixed font and paints annotation lists into images whose pixels can then be read
 * back in annotation coordinates.
 */
#include "EditorTestSupport.h"

#include "Editor/AnnotationDrawing.h"
#include "common/TestSupport.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

namespace EditorTestSupport {

void useTestFont()
{
    // The static initialiser runs once per process, so later calls reuse the family name. A failed
    // load yields an empty name, and the application font is then left as it was.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(TestSupport::dataPath(QStringLiteral("DejaVuSans.ttf")));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    if (!family.isEmpty())
        QGuiApplication::setFont(QFont(family));
}

QImage render(const QList<Annotation>& annotations, QSize size, const QImage& base, const QImage& blurred, const QImage& pixelated, double scale)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (!base.isNull())
        painter.drawImage(0, 0, base);
    AnnotationDrawing::flipToDrawingSpace(painter, size.height());
    AnnotationDrawing::drawAll(painter, annotations, scale, blurred, pixelated, Platform::Rect(0, 0, size.width(), size.height()));
    return image;
}

QColor pixelAt(const QImage& image, double x, double y)
{
    // Image rows count down from the top, so in an image 100 high, y = 0 reads row 99.
    return image.pixelColor(int(x), image.height() - 1 - int(y));
}

} // namespace EditorTestSupport
