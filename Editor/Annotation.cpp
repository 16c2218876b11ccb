/*
 * Measures a mark on a capture, scales it, and converts it to and from JSON. The text geometry is
 * a chain: the wrap width decides the measured size, that decides the text box, and the box's
 * centre is what rotation turns about. Storing and loading go through two small helpers that
 * remember a failure, so the field-by-field code runs straight through and the verdict is taken
 * once at the end.
 */
#include "Editor/Annotation.h"

#include "Capture/Imaging/ImageExtensions.h"
#include "Editor/AnnotationTextLayout.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>

#include <cmath>
#include <limits>

using Platform::Point;
using Platform::Rect;
using Platform::Size;

namespace {

// Stands for "no limit", both as a wrap width and as the value of an unset wrapCap.
constexpr double kHuge = std::numeric_limits<double>::max();

// With y up, a positive angle turns counter-clockwise: (1, 0) about the origin by a quarter turn
// gives (0, 1).
Point rotated(Point p, Point centre, double angle)
{
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
}

// Encoding: every number goes through here so one non-finite value spoils the record.
class Writer {
public:
    // The value is returned even when it is not finite. toJson asks finite() after its last number
    // and then drops the whole object.
    QJsonValue number(double v)
    {
        if (!std::isfinite(v))
            m_finite = false;
        return v;
    }
    QJsonArray point(Point p) { return {number(p.x), number(p.y)}; }
    bool finite() const { return m_finite; }

private:
    bool m_finite = true;
};

// Decoding: the first failure is kept, and every later read is a no-op.
class Reader {
public:
    explicit Reader(const QJsonObject& object) : m_object(object) {}

    // Failure is told by the message alone, so each reason passed to fail has to be non-empty
    // text.
    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    void fail(const QString& why)
    {
        // Later failures leave the first message in place, so the caller hears of the earliest
        // problem in reading order. Reading may go on after it, because fromJson discards the
        // annotation in the end.
        if (m_error.isEmpty())
            m_error = why;
    }

    // Present and not null.
    std::optional<QJsonValue> optional(const char* key) const
    {
        // value() gives an undefined value for a key that is absent, which is how a missing key
        // and a stored null end up the same.
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return v;
    }

    std::optional<QJsonValue> required(const char* key)
    {
        auto v = optional(key);
        if (!v)
            fail(QStringLiteral("missing \"%1\"").arg(QLatin1String(key)));
        return v;
    }

    std::optional<double> number(const QJsonValue& v, const char* key)
    {
        if (!v.isDouble()) {
            fail(QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key)));
            return std::nullopt;
        }
        return v.toDouble();
    }

    std::optional<QString> string(const QJsonValue& v, const char* key)
    {
        if (!v.isString()) {
            fail(QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key)));
            return std::nullopt;
        }
        return v.toString();
    }

    std::optional<bool> boolean(const QJsonValue& v, const char* key)
    {
        if (!v.isBool()) {
            fail(QStringLiteral("\"%1\" is not a boolean").arg(QLatin1String(key)));
            return std::nullopt;
        }
        return v.toBool();
    }

    std::optional<std::int64_t> integer(const QJsonValue& v, const char* key)
    {
        // Something that is not a number becomes 0.5 and fails the whole-number test, so both
        // mistakes share one message. The bound lies just inside the 64-bit limit of about
        // 9.223e18, which keeps the cast below from overflowing.
        const double d = v.isDouble() ? v.toDouble() : 0.5;
        if (std::trunc(d) != d || std::abs(d) >= 9.2e18) {
            fail(QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(key)));
            return std::nullopt;
        }
        // A stored integer comes back exactly, even past 2^53 where the double has been rounded;
        // the cast double is just the fallback.
        return v.toInteger(static_cast<qint64>(d));
    }

    // [x, y]
    std::optional<Point> point(const QJsonValue& v, const char* key)
    {
        // toArray gives an empty array for other types, and the size is tested before the elements
        // are, so the indexing stays in range.
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() != 2 || !a[0].isDouble() || !a[1].isDouble()) {
            fail(QStringLiteral("\"%1\" holds a malformed point").arg(QLatin1String(key)));
            return std::nullopt;
        }
        return Point{a[0].toDouble(), a[1].toDouble()};
    }

    // [[x, y], [width, height]]
    std::optional<Rect> rect(const QJsonValue& v, const char* key)
    {
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() != 2) {
            fail(QStringLiteral("\"%1\" holds a malformed rectangle").arg(QLatin1String(key)));
            return std::nullopt;
        }
        // Both halves are read as points and report under the rectangle's key. The signs of width
        // and height are not checked here; scaled and the drawing code standardize the rectangles
        // before using them.
        const auto origin = point(a[0], key);
        const auto size = point(a[1], key);
        if (!origin || !size)
            return std::nullopt;
        return Rect{origin->x, origin->y, size->x, size->y};
    }

    std::optional<QJsonArray> array(const QJsonValue& v, const char* key)
    {
        if (!v.isArray()) {
            fail(QStringLiteral("\"%1\" is not an array").arg(QLatin1String(key)));
            return std::nullopt;
        }
        return v.toArray();
    }

private:
    // Held by reference, so the object must outlive the reader, as the local one in fromJson does.
    const QJsonObject& m_object;
    QString m_error;
};

// The first image in the data, refused when it is larger than any sticker the editor makes,
// so a crafted file cannot make us allocate gigabytes.
QImage decodedSticker(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The size is asked for before read() decodes any pixels. A format that cannot tell its size
    // beforehand gives an invalid one and is refused as well.
    const QSize size = reader.size();
    if (!size.isValid() || !Annotation::fitsSticker(size))
        return {};
    return reader.read();
}

} // namespace

Rect Annotation::boundingRect() const
{
    if (points.isEmpty())
        return Rect::zero();
    // The corners may come in any order: (5, 1) and (2, 4) give origin (2, 1) and size 3 × 3.
    // Points between the first and last are not looked at, so a winding stroke can reach outside
    // this box.
    const Point f = points.first();
    const Point l = points.last();
    return {std::min(f.x, l.x), std::min(f.y, l.y), std::abs(l.x - f.x), std::abs(l.y - f.y)};
}

std::optional<Point> Annotation::segmentMidpoint() const
{
    if (points.isEmpty())
        return std::nullopt;
    const Point f = points.first();
    const Point l = points.last();
    if (!curveControl)
        return Point{(f.x + l.x) / 2, (f.y + l.y) / 2};
    const Point c = *curveControl;
    // The quadratic curve at its half-way parameter, with weights 1/4, 1/2 and 1/4. Ends at height
    // 0 and a control point at height 8 give a middle at height 4.
    return Point{0.25 * f.x + 0.5 * c.x + 0.25 * l.x, 0.25 * f.y + 0.5 * c.y + 0.25 * l.y};
}

// Other kinds may carry a rotation value, but unrotated and the drawing code ignore it.
bool Annotation::isRotatable() const
{
    return kind == Kind::rectangle || kind == Kind::ellipse || kind == Kind::text || kind == Kind::image;
}

Size Annotation::measuredTextSize(std::optional<double> wrapWidth) const
{
    const TextAttributes attributes = textAttributes(fontSize, std::nullopt);
    const auto shared = AnnotationTextLayout::shared(text, attributes.font, wrapWidth.value_or(kHuge));
    const AnnotationTextLayout& layout = *shared;
    const double lineHeight = std::ceil(layout.lineHeight());
    // Empty text keeps a box four font sizes wide, 80 at size 20, and other text at least one font
    // size. The height is never less than one line.
    const double minimumWidth = text.isEmpty() ? 4 * fontSize : fontSize;
    return {std::max(std::ceil(layout.size().width()), minimumWidth), std::max(std::ceil(layout.size().height()), lineHeight)};
}

double Annotation::textWrapWidth() const
{
    // With a single point the text has no dragged width, so it wraps at wrapCap held between 6 and
    // 10 font sizes. At size 20, no cap gives 200, a cap of 150 gives 150 and a cap of 50 gives
    // 120.
    if (points.size() == 1)
        return std::max(std::min(wrapCap.value_or(kHuge), 10 * fontSize), 6 * fontSize);
    // Otherwise the dragged width minus the padding on both sides: a box 100 wide at size 20
    // leaves 86. One font size is the floor for very narrow boxes.
    return std::max(boundingRect().width() - 2 * 0.35 * fontSize, fontSize);
}

Rect Annotation::textRect() const
{
    if (kind != Kind::text || points.isEmpty())
        return Rect::zero();
    // The same 0.35 is taken off in textWrapWidth and again when the lines are drawn, so all three
    // must change together.
    const double pad = 0.35 * fontSize;
    if (points.size() == 1) {
        const Point p = points.first();
        const Size m = measuredTextSize(textWrapWidth());
        // The single point is the box's top-left corner; with y up the box hangs below it.
        return {p.x, p.y - m.height - 2 * pad, m.width + 2 * pad, m.height + 2 * pad};
    }
    const Rect r = boundingRect();
    const double height = measuredTextSize(textWrapWidth()).height + 2 * pad;
    // Only the width and the top edge of the dragged box count. The height follows the text, so
    // added lines grow the box downwards.
    return {r.minX(), r.maxY() - height, r.width(), height};
}

Point Annotation::rotationCentre() const
{
    // For text the centre depends on the measured box, so editing the text or its font size moves
    // it.
    const Rect box = kind == Kind::text ? textRect() : boundingRect();
    return {box.midX(), box.midY()};
}

Point Annotation::unrotated(Point p) const
{
    if (!isRotatable() || rotation == 0)
        return p;
    // Turning by the opposite angle lets a point be compared with the upright box instead of a
    // turned one.
    return rotated(p, rotationCentre(), -rotation);
}

Point Annotation::bubbleTailTip() const
{
    // For a bubble, curveControl is the tail tip itself and is returned as it stands, without
    // rotation. Just the default tip below is turned along with the box.
    if (curveControl)
        return *curveControl;
    const Rect t = textRect();
    // The default tip lies straight under the box's middle, 30 below its lower edge at font size
    // 20.
    const Point tip{t.midX(), t.minY() - 1.5 * fontSize};
    if (rotation == 0)
        return tip;
    return rotated(tip, rotationCentre(), rotation);
}

Annotation Annotation::scaled(double factor) const
{
    if (factor == 1)
        return *this;
    // The copy keeps its id, and its rotation and dimLevel stay as they are, since none of these
    // is a length.
    Annotation copy = *this;
    for (Point& p : copy.points)
        p = {p.x * factor, p.y * factor};
    if (copy.curveControl)
        copy.curveControl = Point{copy.curveControl->x * factor, copy.curveControl->y * factor};
    copy.lineWidth *= factor;
    copy.fontSize *= factor;
    // The cap has to grow with the font size, because textWrapWidth compares it with multiples of
    // that size.
    if (copy.wrapCap)
        *copy.wrapCap *= factor;
    for (Rect& r : copy.snappedRects) {
        // Standardizing first gives the rectangle a non-negative size before its origin and size
        // are multiplied.
        const Rect s = r.standardized();
        r = {s.origin.x * factor, s.origin.y * factor, s.size.width * factor, s.size.height * factor};
    }
    return copy;
}

// Measuring and drawing both take their font from here, which is what makes their line breaks
// agree. The colour is handed through and plays no part in measuring.
Annotation::TextAttributes Annotation::textAttributes(double fontSize, std::optional<QColor> color)
{
    QFont font = QGuiApplication::font();
    font.setWeight(QFont::DemiBold);
    return {AnnotationTextLayout::sized(font, fontSize), color};
}

double Annotation::relativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    // Undoes the sRGB curve so the channels can be weighted as light. A grey of 0.5 comes out near
    // 0.21, while black and white stay at 0 and 1.
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

std::optional<QJsonObject> Annotation::toJson() const
{
    Writer w;
    QJsonObject o;
    QJsonArray pointList;
    for (const Point& p : points)
        pointList.append(w.point(p));
    o.insert(QLatin1String("kind"), rawValue(kind));
    o.insert(QLatin1String("points"), pointList);
    o.insert(QLatin1String("colorHex"), colorHex);
    o.insert(QLatin1String("lineWidth"), w.number(lineWidth));
    o.insert(QLatin1String("text"), text);
    o.insert(QLatin1String("fontSize"), w.number(fontSize));
    o.insert(QLatin1String("stepNumber"), qint64(stepNumber));
    o.insert(QLatin1String("fillStyle"), rawValue(fillStyle));
    o.insert(QLatin1String("textStyle"), rawValue(textStyle));
    o.insert(QLatin1String("rounded"), rounded);
    o.insert(QLatin1String("dimLevel"), w.number(dimLevel));
    // Unset optionals are left out, and fromJson reads a missing key as unset.
    if (curveControl)
        o.insert(QLatin1String("curveControl"), w.point(*curveControl));
    QJsonArray rects;
    for (const Rect& r : snappedRects)
        rects.append(QJsonArray{w.point(r.origin), w.point({r.size.width, r.size.height})});
    o.insert(QLatin1String("snappedRects"), rects);
    o.insert(QLatin1String("highlightOnDark"), highlightOnDark);
    o.insert(QLatin1String("rotation"), w.number(rotation));
    if (wrapCap)
        o.insert(QLatin1String("wrapCap"), w.number(*wrapCap));
    if (!image.isNull()) {
        // A picture that cannot be encoded is left out, and the rest of the record is still
        // stored.
        if (const auto png = ImageExtensions::encoded(image, ImageFormat::png, 1.0))
            o.insert(QLatin1String("sticker"), QString::fromLatin1(png->toBase64()));
    }
    // This check has to stay after the last number written, or a later bad value would slip
    // through.
    if (!w.finite())
        return std::nullopt;
    return o;
}

std::optional<Annotation> Annotation::fromJson(const QJsonValue& value, QString* error)
{
    // Another type of value turns into an empty object. The "not an object" failure is recorded
    // before any key is read, so it wins over the missing keys that follow.
    const QJsonObject object = value.toObject();
    Reader r(object);
    Annotation a;
    if (!value.isObject())
        r.fail(QStringLiteral("not an object"));

    // Kind, points, colour and line width must be present; the later fields keep the defaults of a
    // new Annotation when they are missing or null.
    if (auto v = r.required("kind")) {
        if (auto s = r.string(*v, "kind")) {
            if (auto kind = fromRawValue<Kind>(*s))
                a.kind = *kind;
            else
                r.fail(QStringLiteral("unknown kind \"%1\"").arg(*s));
        }
    }
    if (auto v = r.required("points")) {
        if (auto list = r.array(*v, "points")) {
            // One malformed point fails the whole record, while an empty list is accepted.
            for (const QJsonValue& item : *list) {
                if (auto p = r.point(item, "points"))
                    a.points.append(*p);
            }
        }
    }
    if (auto v = r.required("colorHex")) {
        if (auto s = r.string(*v, "colorHex"))
            a.colorHex = *s;
    }
    if (auto v = r.required("lineWidth")) {
        if (auto n = r.number(*v, "lineWidth"))
            a.lineWidth = *n;
    }
    if (auto v = r.optional("text")) {
        if (auto s = r.string(*v, "text"))
            a.text = *s;
    }
    if (auto v = r.optional("fontSize")) {
        if (auto n = r.number(*v, "fontSize"))
            a.fontSize = *n;
    }
    if (auto v = r.optional("stepNumber")) {
        if (auto n = r.integer(*v, "stepNumber"))
            a.stepNumber = *n;
    }
    if (auto v = r.optional("fillStyle")) {
        if (auto s = r.string(*v, "fillStyle")) {
            if (auto fill = fromRawValue<FillStyle>(*s))
                a.fillStyle = *fill;
            else
                r.fail(QStringLiteral("unknown fillStyle \"%1\"").arg(*s));
        }
    }
    if (auto v = r.optional("textStyle")) {
        // Tolerant: older files spelled the bubble looks differently.
        if (auto s = r.string(*v, "textStyle")) {
            if (auto style = fromRawValue<TextStyle>(*s))
                a.textStyle = *style;
            else
                a.textStyle = s->startsWith(QLatin1String("bubble")) ? TextStyle::bubble : TextStyle::plain;
        }
    }
    if (auto v = r.optional("rounded")) {
        if (auto b = r.boolean(*v, "rounded"))
            a.rounded = *b;
    }
    if (auto v = r.optional("dimLevel")) {
        if (auto n = r.number(*v, "dimLevel"))
            a.dimLevel = *n;
    }
    // A malformed value gives an empty optional here, but it has also been recorded as a failure,
    // so it cannot pass for an unset one.
    if (auto v = r.optional("curveControl"))
        a.curveControl = r.point(*v, "curveControl");
    if (auto v = r.optional("snappedRects")) {
        if (auto list = r.array(*v, "snappedRects")) {
            for (const QJsonValue& item : *list) {
                if (auto rect = r.rect(item, "snappedRects"))
                    a.snappedRects.append(*rect);
            }
        }
    }
    if (auto v = r.optional("highlightOnDark")) {
        if (auto b = r.boolean(*v, "highlightOnDark"))
            a.highlightOnDark = *b;
    }
    if (auto v = r.optional("rotation")) {
        if (auto n = r.number(*v, "rotation"))
            a.rotation = *n;
    }
    if (auto v = r.optional("wrapCap"))
        a.wrapCap = r.number(*v, "wrapCap");
    if (auto v = r.optional("sticker")) {
        if (auto s = r.string(*v, "sticker")) {
            // Without the abort option Qt skips illegal characters, and damaged text would decode
            // to other bytes unnoticed.
            auto decoded = QByteArray::fromBase64Encoding(s->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                r.fail(QStringLiteral("\"sticker\" is not Base64 text"));
            else
                a.image = decodedSticker(*decoded);
        }
    }

    // The error text is written only on failure and only when the caller asked for it.
    if (r.failed()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return a;
}
