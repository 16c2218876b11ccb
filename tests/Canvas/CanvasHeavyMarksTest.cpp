// Annotation files that ask the most of the drawing, read as the editor reads them and then
// opened, dragged over and exported: nothing of it may hang the editor.

#include "CanvasFixture.h"

#include "Editor/AnnotationFile.h"
#include "common/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>

namespace {

const QSize kPicture(1920, 1080);

// One pen stroke of `count` points, the i-th at `point(i)`.
QJsonObject pen(int count, double width, const std::function<QJsonArray(int)>& point)
{
    QJsonArray points;
    for (int i = 0; i < count; ++i)
        points.append(point(i));
    return QJsonObject{{"kind", "pen"}, {"points", points}, {"colorHex", "#FF3B30"}, {"lineWidth", width}};
}

// From one side of the picture to the other and back, a little lower each time.
QJsonArray across(int i, int band) { return {i % 2 ? kPicture.width() - 8.0 : 8.0, 8.0 + std::fmod(band * 9 + i * 0.5, 1060.0)}; }

class CanvasHeavyMarksTest : public CanvasFixture {
protected:
    QList<Annotation> read(const QJsonArray& marks, QString* refusal)
    {
        const QString path = folder.filePath(QStringLiteral("marks.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(marks).toJson(QJsonDocument::Compact));
        file.close();
        const AnnotationFile::Loaded loaded = AnnotationFile::load(path, kPicture);
        *refusal = loaded.refusal;
        return loaded.annotations;
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(CanvasHeavyMarksTest, StrokesOfMoreInkThanARepaintDrawsQuicklyAreRefusedAndTheHeaviestKeptOnesNeverHang)
{
    QJsonArray wide, dense, zigZag;
    wide.append(pen(2000, 1000, [](int i) { return across(i, 0); }));
    for (int band = 0; band < 10; ++band)
        dense.append(pen(20000, 30, [band](int i) { return across(i, band); }));
    zigZag.append(pen(450, 18, [](int i) { return across(i, 0); }));
    const struct {
        const char* name;
        QJsonArray marks;
        QString refusal;
    } cases[] = {
        {"one zig-zag of 2000 points at width 1000", wide, QStringLiteral("An annotation in it is drawn wider than the editor draws.")},
        {"ten zig-zags of 20,000 points at width 30", dense, QStringLiteral("Its strokes hold more ink than Morvex draws quickly.")},
        {"a zig-zag of 450 points at width 18", zigZag, {}},
    };
    QImage picture(kPicture, QImage::Format_RGB32);
    picture.fill(QColor(230, 232, 236));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString refusal;
        const QList<Annotation> marks = read(c.marks, &refusal);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(marks.isEmpty(), !c.refusal.isEmpty());

        // Opened, a drag of ten moves drawing an arrow across it all, and the export: a check
        // against hangs, generous for a sanitized build on a busy machine.
        QElapsedTimer took;
        took.start();
        ASSERT_NO_FATAL_FAILURE(open(marks, picture, {1440, 900}));
        canvas->repaint();
        model->chooseTool(EditorTool::arrow);
        press({60, 60});
        for (int step = 1; step <= 10; ++step) {
            moveTo({60 + step * 180.0, 60 + step * 96.0});
            canvas->repaint();
        }
        release({1860, 1020});
        canvas->repaint();
        ASSERT_TRUE(model->flattened());
        EXPECT_LT(took.elapsed(), 60000);
    }
}
