/*
 * Checks that annotations survive being turned into JSON and back, and that loading a saved
 * annotation file copes with damaged, oversized or odd input. Most record tests start from a small
 * valid object, change one key and look at the decoded annotation; the round-trip test starts from
 * a fully filled one instead. The file tests work on paths in a temporary directory and compare
 * the refusal text and the number of annotations that load returns. Helpers in two anonymous
 * namespaces build the records, the raw bytes and the pictures, so that a case differs from a
 * valid input in as little as possible.
 */
#include "Editor/Annotation.h"
#include "Editor/AnnotationFile.h"
#include "common/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

using Platform::Point;
using Platform::Rect;

namespace {

// A 3 × 2 picture with a half-transparent red pixel in one corner, so that a round trip that
// dropped alpha, swapped channels or flipped the image would show up in the comparison.
QImage sticker()
{
    // The format is not premultiplied, so the colour under alpha 128 is stored exactly as it is
    // set below.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(2, 1, QColor(250, 0, 0, 128));
    return image;
}

// Fills the fields with values that differ from the decoding defaults, such as font size 24
// against 20 and dim level 0.7 against 0.5. A field lost on the way would come back as its default
// and fail the comparison. Fill and text style come from the caller and may equal their defaults.
Annotation fullRecord(Annotation::Kind kind, Annotation::FillStyle fill, Annotation::TextStyle style)
{
    Annotation a;
    a.kind = kind;
    // Fractions, a negative value and whole numbers together cover the ways a coordinate can be
    // written.
    a.points = {{1.5, -2}, {30, 40.25}, {100, 7}};
    a.colorHex = QStringLiteral("#FFDC2C");
    a.lineWidth = 3.5;
    // The quotes and the line break have to be escaped in JSON and restored on reading.
    a.text = QStringLiteral("Hello \"world\"\nsecond line");
    a.fontSize = 24;
    a.stepNumber = 7;
    a.fillStyle = fill;
    a.textStyle = style;
    a.rounded = true;
    a.dimLevel = 0.7;
    a.curveControl = Point{50, 60};
    a.snappedRects = {Rect(1, 2, 3, 4), Rect(10, 20, 30, 40)};
    a.highlightOnDark = true;
    a.rotation = -0.75;
    a.wrapCap = 321;
    a.image = sticker();
    return a;
}

// Compares field by field with EXPECT, so one run reports all the differing fields of a record. A
// field added to Annotation is not covered until it gets a line here and a value in fullRecord.
void expectSameExceptId(const Annotation& a, const Annotation& b)
{
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.colorHex, b.colorHex);
    EXPECT_EQ(a.lineWidth, b.lineWidth);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.fontSize, b.fontSize);
    EXPECT_EQ(a.stepNumber, b.stepNumber);
    EXPECT_EQ(a.fillStyle, b.fillStyle);
    EXPECT_EQ(a.textStyle, b.textStyle);
    EXPECT_EQ(a.rounded, b.rounded);
    EXPECT_EQ(a.dimLevel, b.dimLevel);
    EXPECT_EQ(a.curveControl, b.curveControl);
    EXPECT_EQ(a.snappedRects, b.snappedRects);
    EXPECT_EQ(a.highlightOnDark, b.highlightOnDark);
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.wrapCap, b.wrapCap);
    EXPECT_EQ(a.image.isNull(), b.image.isNull());
    // Both sides are brought to one pixel format first, because a decoded PNG may use another
    // format than the original while holding the same pixels.
    if (!a.image.isNull()) {
        EXPECT_EQ(a.image.convertToFormat(QImage::Format_ARGB32), b.image.convertToFormat(QImage::Format_ARGB32));
    }
}

// The four keys a record cannot do without; the decoding table below removes them one at a time
// and expects a failure. Tests insert or replace a key in this object, so whatever they observe
// comes from that key.
QJsonObject minimal()
{
    return QJsonObject{{"kind", "line"}, {"points", QJsonArray{QJsonArray{1, 2}, QJsonArray{3, 4}}}, {"colorHex", "#FF0000"}, {"lineWidth", 2}};
}

std::optional<Annotation> decodeOne(const QJsonObject& object) { return Annotation::fromJson(object); }

} // namespace

// Varies one enum at a time and holds the others fixed, which reaches each case of the three enums
// without trying all their combinations.
TEST(AnnotationJson, RoundTripKeepsEveryFieldOfEveryKindAndStyleButTheId)
{
    QList<Annotation> list;
    for (auto kind : allCases<Annotation::Kind>())
        list.append(fullRecord(kind, Annotation::FillStyle::hatched, Annotation::TextStyle::bubble));
    // The rectangle carries the fill styles and, in the loop after it, the text kind carries the
    // text styles.
    for (auto fill : allCases<Annotation::FillStyle>())
        list.append(fullRecord(Annotation::Kind::rectangle, fill, Annotation::TextStyle::plain));
    for (auto style : allCases<Annotation::TextStyle>())
        list.append(fullRecord(Annotation::Kind::text, Annotation::FillStyle::outline, style));

    // Encoding can fail and then yields nothing, so the result is checked before it is
    // dereferenced.
    const auto data = AnnotationFile::encode(list);
    ASSERT_TRUE(data);
    const QList<Annotation> back = AnnotationFile::decode(*data);
    // This has to stop the test on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(back.size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameExceptId(list[i], back[i]);
        // The id is not part of the JSON, so a decoded annotation gets an id of its own.
        EXPECT_NE(list[i].id, back[i].id);
    }
}

// Pins the key names and the nesting that files on disk rely on; a change here would make existing
// files unreadable or lose values from them.
TEST(AnnotationJson, OptionalKeysAreLeftOutAndShapesAreArrays)
{
    Annotation a = fullRecord(Annotation::Kind::arrow, Annotation::FillStyle::outline, Annotation::TextStyle::plain);
    // With these three cleared, their keys must be missing altogether, not present with a null
    // value.
    a.curveControl.reset();
    a.wrapCap.reset();
    a.image = QImage();
    const QJsonObject o = *a.toJson();
    EXPECT_FALSE(o.contains("sticker"));
    EXPECT_FALSE(o.contains("curveControl"));
    EXPECT_FALSE(o.contains("wrapCap"));
    EXPECT_FALSE(o.contains("id"));
    // A point is the pair [x, y]. The extra parentheses keep the preprocessor from splitting the
    // macro argument at the commas inside the braces.
    EXPECT_EQ(o.value("points").toArray().first(), (QJsonArray{1.5, -2}));
    // A rectangle is its origin followed by its size, so Rect(1, 2, 3, 4) becomes [[1, 2], [3,
    // 4]].
    EXPECT_EQ(o.value("snappedRects").toArray().first(), (QJsonArray{QJsonArray{1, 2}, QJsonArray{3, 4}}));
    EXPECT_EQ(o.value("textStyle"), "plain");
    EXPECT_EQ(o.value("stepNumber").toInteger(), 7);
    // These keys are written even when the value equals its default, as the outline fill and plain
    // text style do here.
    for (const char* key : {"kind", "points", "colorHex", "lineWidth", "text", "fontSize", "stepNumber", "fillStyle", "textStyle",
                            "rounded", "dimLevel", "snappedRects", "highlightOnDark", "rotation"})
        EXPECT_TRUE(o.contains(QLatin1String(key))) << key;
}

// Fixes the value a reader falls back to for each key that may be missing. Changing a default
// would change how records without that key look, so it should be a deliberate step that fails
// here first.
TEST(AnnotationJson, MinimalRecordReadsWithDefaults)
{
    const auto a = decodeOne(minimal());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, Annotation::Kind::line);
    EXPECT_EQ(a->points, (QList<Point>{{1, 2}, {3, 4}}));
    EXPECT_EQ(a->text, "");
    EXPECT_EQ(a->fontSize, 20);
    EXPECT_EQ(a->stepNumber, 1);
    EXPECT_EQ(a->fillStyle, Annotation::FillStyle::outline);
    EXPECT_EQ(a->textStyle, Annotation::TextStyle::plain);
    EXPECT_FALSE(a->rounded);
    EXPECT_EQ(a->dimLevel, 0.5);
    EXPECT_FALSE(a->curveControl);
    EXPECT_TRUE(a->snappedRects.isEmpty());
    EXPECT_FALSE(a->highlightOnDark);
    EXPECT_EQ(a->rotation, 0);
    EXPECT_FALSE(a->wrapCap);
    EXPECT_TRUE(a->image.isNull());
}

// Null counts as a missing key for these optional values. A required key does not get this
// leniency: the table below expects a null lineWidth to fail.
TEST(AnnotationJson, NullOptionalValuesReadAsAbsent)
{
    QJsonObject o = minimal();
    for (const char* key : {"text", "fontSize", "stepNumber", "fillStyle", "textStyle", "curveControl", "wrapCap", "sticker"})
        o.insert(QLatin1String(key), QJsonValue::Null);
    const auto a = decodeOne(o);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->fontSize, 20);
    EXPECT_FALSE(a->wrapCap);
}

// Sets one key of a valid record per row and states whether the record can still be read. Types
// are strict: the string "2" is no width and 2.5 is no step number, while 12 is. An empty point
// list is accepted. A sticker that is not Base64 fails the record, but valid Base64 that holds no
// picture does not.
TEST(AnnotationJson, DecodingTable)
{
    struct Case {
        const char* name;
        const char* key;
        QJsonValue value; // Undefined: remove the key
        bool readable;
    };
    // The malformed rectangle is a flat [1, 2, 3, 4]; the accepted form nests origin and size as
    // two pairs.
    const QList<Case> cases{
        {"missing kind", "kind", QJsonValue::Undefined, false},
        {"missing points", "points", QJsonValue::Undefined, false},
        {"missing colorHex", "colorHex", QJsonValue::Undefined, false},
        {"missing lineWidth", "lineWidth", QJsonValue::Undefined, false},
        {"null required", "lineWidth", QJsonValue::Null, false},
        {"unknown kind", "kind", "circle", false},
        {"kind in capitals", "kind", "Line", false},
        {"unknown fill", "fillStyle", "striped", false},
        {"string width", "lineWidth", "2", false},
        {"fractional step", "stepNumber", 2.5, false},
        {"integral step", "stepNumber", 12, true},
        {"string step", "stepNumber", "3", false},
        {"number text", "text", 5, false},
        {"string flag", "rounded", "true", false},
        {"point of three", "points", QJsonArray{QJsonArray{1, 2, 3}}, false},
        {"point of strings", "points", QJsonArray{QJsonArray{"1", "2"}}, false},
        {"empty points", "points", QJsonArray{}, true},
        {"malformed rectangle", "snappedRects", QJsonArray{QJsonArray{1, 2, 3, 4}}, false},
        {"number textStyle", "textStyle", 1, false},
        {"number sticker", "sticker", 1, false},
        {"sticker not Base64", "sticker", "not base64!", false},
        {"sticker not an image", "sticker", QString::fromLatin1(QByteArray("plain bytes").toBase64()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject o = minimal();
        if (c.value.isUndefined())
            o.remove(QLatin1String(c.key));
        else
            o.insert(QLatin1String(c.key), c.value);
        QString error;
        const auto a = Annotation::fromJson(o, &error);
        EXPECT_EQ(a.has_value(), c.readable);
        // The error text must be filled exactly when decoding fails, so a caller may take an empty
        // text as success.
        EXPECT_EQ(error.isEmpty(), c.readable);
    }
}

// Unlike kind and fillStyle, where an unknown string fails the record, an unknown textStyle string
// falls back to plain. "bubbleLeft" is still read as a bubble, and matching is case-sensitive, so
// "Bubble" ends up plain. A value that is not a string fails even here, as the table above shows.
TEST(AnnotationJson, TextStyleIsTolerant)
{
    const QList<std::pair<QString, Annotation::TextStyle>> cases{
        {"plain", Annotation::TextStyle::plain},           {"stroke", Annotation::TextStyle::stroke},
        {"background", Annotation::TextStyle::background}, {"bubble", Annotation::TextStyle::bubble},
        {"bubbleLeft", Annotation::TextStyle::bubble},     {"Bubble", Annotation::TextStyle::plain},
        {"outline", Annotation::TextStyle::plain},         {"", Annotation::TextStyle::plain},
    };
    for (const auto& [raw, style] : cases) {
        QJsonObject o = minimal();
        o.insert("textStyle", raw);
        const auto a = decodeOne(o);
        ASSERT_TRUE(a) << raw.toStdString();
        EXPECT_EQ(a->textStyle, style) << raw.toStdString();
    }
}

// Decoding works element by element: of the four entries, the unknown kind and the bare number 42
// are skipped, and the two good ones keep their order, so "kept" moves from index 3 to index 1.
TEST(AnnotationJson, OneBadRecordDoesNotCostTheOthers)
{
    QJsonObject bad = minimal();
    bad.insert("kind", "hexagon");
    QJsonObject second = minimal();
    second.insert("text", "kept");
    const QJsonArray array{minimal(), bad, 42, second};
    const QList<Annotation> list = AnnotationFile::decode(QJsonDocument(array).toJson());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].text, "kept");

    // When the outermost value is not a list, or the text does not parse, nothing is recovered and
    // the result is empty.
    EXPECT_TRUE(AnnotationFile::decode("{\"kind\":\"line\"}").isEmpty());
    EXPECT_TRUE(AnnotationFile::decode("[1, 2").isEmpty());
}

// JSON has no notation for NaN or infinity, so one such number makes encode give up on the list as
// a whole instead of writing a file that silently lacks an annotation.
TEST(AnnotationJson, NonFiniteNumberFailsTheWholeList)
{
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Annotation good = fullRecord(Annotation::Kind::pen, Annotation::FillStyle::outline, Annotation::TextStyle::plain);
        Annotation broken = good;
        broken.points[1].y = bad;
        // Shows that the record encodes before it is spoiled, so the failures below come from the
        // bad number alone.
        EXPECT_TRUE(AnnotationFile::encode({good}));
        EXPECT_FALSE(AnnotationFile::encode({good, broken}));
        // Starting again from the good copy leaves a single bad field at a time: first a point,
        // then the optional wrapCap, then a size nested in a rectangle.
        broken = good;
        broken.wrapCap = bad;
        EXPECT_FALSE(AnnotationFile::encode({broken}));
        broken = good;
        broken.snappedRects[0].size.width = bad;
        EXPECT_FALSE(AnnotationFile::encode({broken}));
    }
}

// The name is built from the id without its braces and in capitals, whatever case the id was given
// in. On a case-sensitive file system any other spelling would miss the file.
TEST(AnnotationFile, FileNameIsTheUpperCaseCaptureId)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{6f1c2a9e-0b7d-4c1e-9a3f-2b8e5d7c4a10}"));
    EXPECT_EQ(AnnotationFile::fileName(id), "6F1C2A9E-0B7D-4C1E-9A3F-2B8E5D7C4A10_annotations.json");
}

// Follows one path through its life: missing, written, protected from a failed write, and removed.
TEST(AnnotationFile, WriteReadEmptyAndUnencodableLists)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x_annotations.json"));
    EXPECT_TRUE(AnnotationFile::load(path, {100, 100}).annotations.isEmpty()); // missing file: no annotations

    Annotation a = fullRecord(Annotation::Kind::step, Annotation::FillStyle::outline, Annotation::TextStyle::plain);
    ASSERT_TRUE(AnnotationFile::write(path, {a}));
    ASSERT_EQ(AnnotationFile::load(path, {100, 100}).annotations.size(), 1);

    // An unencodable list never replaces the last good file.
    Annotation broken = a;
    broken.rotation = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(AnnotationFile::write(path, {a, broken}));
    // The failed write must leave the earlier content in place: one annotation, still with the
    // step number 7 that fullRecord gave it.
    const QList<Annotation> kept = AnnotationFile::load(path, {100, 100}).annotations;
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].stepNumber, 7);

    // Writing an empty list succeeds by removing the file, so a capture without annotations leaves
    // none behind.
    EXPECT_TRUE(AnnotationFile::write(path, {}));
    EXPECT_FALSE(QFile::exists(path));
}

namespace {

// Records of `kind` as the editor writes them: `count` of them, each with `points` points.
QByteArray records(int count, int points = 2, const char* kind = "rectangle", double at = 10)
{
    // The x values climb by one from `at` while y stays at `at`, so the default arguments give
    // [[10,10],[11,10]].
    QByteArray pointList = "[";
    for (int i = 0; i < points; ++i) {
        if (i)
            pointList += ',';
        pointList += '[' + QByteArray::number(at + i) + ',' + QByteArray::number(at) + ']';
    }
    pointList += ']';
    const QByteArray record = QByteArray(R"({"kind":")") + kind + R"(","points":)" + pointList + R"(,"colorHex":"#FF3B30","lineWidth":2})";
    QByteArray out;
    // Room for the records, a comma after each and the two brackets. That is one byte more than
    // needed, and it spares repeated growth when 100,000 records are built.
    out.reserve(count * (record.size() + 1) + 2);
    out += '[';
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += record;
    }
    return out + ']';
}

// A dropped picture: a plain one, small as a file, of `side` × `side` pixels.
QByteArray sticker(int side)
{
    // Returns a bare object without list brackets, so that callers can join several with commas.
    // The corner points stay small, which leaves the pixel count as the only thing out of bounds.
    return R"({"kind":"image","points":[[0,0],[10,10]],"colorHex":"#000000","lineWidth":1,"sticker":")"
        + TestSupport::monochromePng(side, side).toBase64() + R"("})";
}

// Returns void because a failed ASSERT leaves the function with a plain return. The file is closed
// on return, so a caller may resize it right after.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

// Each row writes one kind of file and names the exact refusal it expects. The rows near a limit
// break just one rule: 11 strokes of 19,000 points stay below 20,000 each but make 209,000
// together, and three pictures of 5000 × 5000 make 75 million pixels. Others sit right at the
// boundary, such as a line width of 400, which is accepted, against 401, which is not.
TEST(AnnotationFile, AFileBeyondWhatMorvexWritesIsRefusedWithItsReasonAndNeverBlocks)
{
    QTemporaryDir dir;
    const QSize picture(800, 600); // reach: 2048 pixels around it
    using Make = std::function<void(const QString& path)>;
    // The lambda keeps its own copy of the data, because the temporaries in the table are gone by
    // the time the loop calls it.
    const auto bytes = [](QByteArray data) -> Make { return [data](const QString& path) { writeBytes(path, data); }; };
    const QByteArray longText = R"([{"kind":"text","points":[[5,5]],"colorHex":"#FF3B30","lineWidth":2,"text":")"
        + QByteArray(5 << 20, 'w') + R"("}])";
    // An empty refusal means the file was accepted, which also holds for a missing file and an
    // empty list; both then read as 0 annotations.
    const struct {
        const char* name;
        Make make;
        QString refusal;
        qsizetype read;
    } cases[] = {
        {"a good file", bytes(records(3)), {}, 3},
        {"no file", [](const QString&) {}, {}, 0},
        {"JSON that does not decode", bytes("{ not json"), QStringLiteral("It is damaged or incomplete."), 0},
        {"a good file cut off", bytes(records(3).chopped(40)), QStringLiteral("It is damaged or incomplete."), 0},
        {"random bytes", bytes(QByteArray("\x8f\x01\xfe[\x00{\x7f\xc3", 8).repeated(512)),
         QStringLiteral("It is damaged or incomplete."), 0},
        {"an object, not a list", bytes(R"({"kind":"line","points":[[0,0],[9,9]]})"), QStringLiteral("It is damaged or incomplete."), 0},
        {"a list of what are no annotations", bytes(R"([1, "two", [3], {"kind":"hexagon"}])"),
         QStringLiteral("It holds no annotation Morvex can read."), 0},
        {"lists nested 200,000 deep", bytes(QByteArray(200000, '[') + QByteArray(200000, ']')),
         QStringLiteral("It is damaged or incomplete."), 0},
        {"an empty list", bytes("[]"), {}, 0},
        {"a pipe", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         QStringLiteral("It is not a regular file."), 0},
        {"a link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         QStringLiteral("It is not a regular file."), 0},
        {"a file larger than the limit",
         [](const QString& path) {
             writeBytes(path, records(1));
             // Extends a valid file to one byte past the limit without writing 64 MB of data, so
             // the size alone is what gets it refused.
             ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), AnnotationFile::maximumFileBytes + 1), 0);
         },
         QStringLiteral("It is larger than 64 MB."), 0},
        {"100,000 rectangles", bytes(records(100000)), QStringLiteral("It holds more than 1000 annotations."), 0},
        {"a text of 5 MB", bytes(longText), QStringLiteral("A text in it is longer than 10000 characters."), 0},
        {"a stroke of a million points", bytes(records(1, 1000000, "pen")),
         QStringLiteral("An annotation in it has more than 20000 points."), 0},
        {"strokes of more points in all than the bound", bytes(records(11, 19000, "pen")),
         QStringLiteral("It holds more than 200000 points in all."), 0},
        {"coordinates of 1e308", bytes(R"([{"kind":"arrow","points":[[0,0],[1e308,1e308]],"colorHex":"#FF3B30","lineWidth":2}])"),
         QStringLiteral("An annotation in it reaches far beyond the picture."), 0},
        {"a curve bent far beyond the picture",
         bytes(R"([{"kind":"arrow","points":[[0,0],[9,9]],"curveControl":[5,-5000],"colorHex":"#FF3B30","lineWidth":2}])"),
         QStringLiteral("An annotation in it reaches far beyond the picture."), 0},
        {"marks at the edge of the reach", bytes(records(1, 2, "line", -2048)), {}, 1},
        {"a text whose box runs far beyond the picture",
         bytes(R"([{"kind":"text","points":[[5,5]],"colorHex":"#FF3B30","lineWidth":2,"fontSize":900,"text":")"
               + QByteArray(9000, 'w').replace("wwwwwwwww", "wwwwwwww ") + R"("}])"),
         QStringLiteral("An annotation in it reaches far beyond the picture."), 0},
        {"plain pictures of more pixels in all than a sticker may have",
         bytes("[" + sticker(5000) + "," + sticker(5000) + "," + sticker(5000) + "]"),
         QStringLiteral("Its pictures hold more than 67 million pixels in all."), 0},
        {"a stroke width no picture could hold",
         bytes(R"([{"kind":"line","points":[[0,0],[9,9]],"colorHex":"#FF3B30","lineWidth":1e9}])"),
         QStringLiteral("An annotation in it has a size no picture could hold."), 0},
        {"a line as wide as the editor draws it over this picture",
         bytes(R"([{"kind":"line","points":[[0,0],[9,9]],"colorHex":"#FF3B30","lineWidth":400}])"), {}, 1},
        {"a line wider than that",
         bytes(R"([{"kind":"line","points":[[0,0],[9,9]],"colorHex":"#FF3B30","lineWidth":401}])"),
         QStringLiteral("An annotation in it is drawn wider than the editor draws."), 0},
        {"a font size no picture could hold",
         bytes(R"([{"kind":"text","points":[[0,0]],"colorHex":"#FF3B30","lineWidth":2,"text":"a","fontSize":1e6}])"),
         QStringLiteral("An annotation in it has a size no picture could hold."), 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh name per case keeps the pipe, the link or the large file of one row from
        // affecting the next.
        const QString path = dir.filePath(QStringLiteral("%1_annotations.json").arg(++n));
        c.make(path);
        const AnnotationFile::Loaded loaded = AnnotationFile::load(path, picture);
        EXPECT_EQ(loaded.refusal, c.refusal);
        EXPECT_EQ(loaded.annotations.size(), c.read);
    }
}

TEST(AnnotationJson, OversizedStickerIsNotDecoded)
{
    // A PNG header that claims an enormous picture: refused before any pixels are allocated.
    QImage wide(Annotation::maxStickerSide + 1, 1, QImage::Format_Mono);
    // A new QImage has undefined pixels, so it is filled before saving.
    wide.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(wide.save(&buffer, "PNG"));

    QJsonObject o = minimal();
    o.insert("kind", "image");
    o.insert("sticker", QString::fromLatin1(png.toBase64()));
    const auto a = decodeOne(o);
    ASSERT_TRUE(a);
    // The record itself stays readable and merely loses its picture. The image is one pixel too
    // wide but a single pixel high, so it is the side length that rules it out.
    EXPECT_TRUE(a->image.isNull());

    // The counterpart: a picture within the limit comes back with its size, so the null image
    // above is not simply what any sticker yields.
    Annotation small;
    small.kind = Annotation::Kind::image;
    small.image = sticker();
    const auto back = Annotation::fromJson(*small.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->image.size(), QSize(3, 2));
}
