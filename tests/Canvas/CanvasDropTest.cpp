// Pictures dropped on the canvas: image files and image data become image annotations at the
// drop point, read off the main thread; anything else, and Morvex's own drags, are left alone.

#include "CanvasFixture.h"

#include "Utilities/OwnDrag.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>

#include <memory>

namespace {

// The tests build mime data, send drag and drop events straight to the canvas and check which
// annotations or notices follow. A drop is answered in two stages: the event is accepted or
// refused at once, and the pictures arrive later from another thread, so results must be waited
// for while events are processed. Helpers write the files into a temporary folder that lasts as
// long as the test, which keeps them readable during that wait. The mime data stays owned by the
// test and must outlive the events that point to it.
class CanvasDrop : public CanvasFixture {
protected:
    QString write(const QString& name, const QImage& image)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Writes the bytes as they are, so a name ending in .png can hold something else. The file is
    // closed when it goes out of scope, before the caller can use the path. Failures are reported
    // with EXPECT because googletest's ASSERT macros cannot be used in a function that returns a
    // value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static std::unique_ptr<QMimeData> files(const QStringList& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }
    // Whether the canvas offers to take the drag.
    bool entered(const QMimeData* data, Point at)
    {
        QDragEnterEvent enter(canvas->widgetPoint(at).toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas.get(), &enter);
        // Both parts matter: the drag must be accepted, and accepted as a copy, so that the source
        // is not told its file was moved.
        return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    }
    // Drags over the canvas, drops and waits for the pictures to be read; whether the drop was
    // taken.
    bool dropped(const QMimeData* data, Point at, int expectAnnotations, int waitMs = 3000)
    {
        // The answer is ignored on purpose. The drop is sent even after a refused enter, so the
        // drop handler has to refuse by itself as well.
        entered(data, at);
        QDropEvent drop(canvas->widgetPoint(at), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(canvas.get(), &drop);
        // The result is not returned, so callers check the count themselves. A test that expects
        // no annotation passes 1 here: the count is never reached, the whole of waitMs goes by,
        // and a picture added by mistake has time to show up.
        TestSupport::waitUntil([&] { return model->annotations().size() == expectAnnotations; }, waitMs);
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }
    static QImage picture(QSize size, QColor color)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        return image;
    }

    QTemporaryDir folder;
};

TEST_F(CanvasDrop, ALargePictureIsScaledDownAndPlacedAtTheDropPoint)
{
    const auto data = files({write(QStringLiteral("large.png"), picture({1600, 1200}, QColor(10, 200, 30)))});
    EXPECT_TRUE(entered(data.get(), {150, 120}));
    EXPECT_TRUE(dropped(data.get(), {150, 120}, 1));
    ASSERT_EQ(model->annotations().size(), 1);
    const Annotation a = annotation(0);
    EXPECT_EQ(a.kind, Kind::image);
    // The annotation keeps all its pixels and only its frame shrinks. The scale is 0.15, from 240
    // / 1600 and equally 180 / 1200, and half of 240 by 180 taken from {150, 120} puts the corner
    // at {30, 30}.
    EXPECT_EQ(a.image.size(), QSize(1600, 1200));
    // At most 0.6 of the image each way: 240 × 180 about the drop point.
    EXPECT_EQ(a.boundingRect(), Rect(30, 30, 240, 180));
    EXPECT_EQ(model->selectedID(), a.id);
}

// The two pictures differ in size so that each can be recognised. Their order must follow the list
// of files, whichever is read first, and a single undo must remove both.
TEST_F(CanvasDrop, SeveralFilesArriveInOrderInOneUndoStep)
{
    const auto data = files({write(QStringLiteral("a.png"), picture({40, 20}, Qt::red)),
                             write(QStringLiteral("b.png"), picture({30, 30}, Qt::blue))});
    EXPECT_TRUE(dropped(data.get(), {200, 150}, 2));
    ASSERT_EQ(model->annotations().size(), 2);
    EXPECT_EQ(annotation(0).image.size(), QSize(40, 20));
    EXPECT_EQ(annotation(1).image.size(), QSize(30, 30));
    model->undo();
    EXPECT_TRUE(model->annotations().isEmpty());
}

TEST_F(CanvasDrop, PictureDataWithoutAFileIsTaken)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture({50, 40}, Qt::magenta).save(&buffer, "PNG");
    // No URL is set, so the encoded bytes are the only thing the canvas can take the picture from.
    QMimeData data;
    data.setData(QStringLiteral("image/png"), png);
    EXPECT_TRUE(entered(&data, {100, 100}));
    EXPECT_TRUE(dropped(&data, {100, 100}, 1));
    EXPECT_EQ(model->annotations().size(), 1);
}

// Two stages of refusal are told apart. What can be ruled out from the kind of item or its first
// bytes is never offered and gives no notice. What passes that look but fails when it is read is
// accepted first and then named in a notice.
TEST_F(CanvasDrop, WhatIsNoPictureIsRefusedAtOnceAndWhatFailsLaterIsSaid)
{
    // A folder whose name ends like a picture's, so the name alone must not be enough to get it
    // accepted.
    QDir(folder.path()).mkdir(QStringLiteral("folder.png"));
    const QString junk = write(QStringLiteral("junk.png"), QByteArray("this is not a picture at all"));
    const QString text = write(QStringLiteral("notes.txt"), QByteArray("plain words"));
    // A PNG's first bytes, then nothing a decoder can read.
    const QString broken = write(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("\0\0\0\rIHDR", 8) + "garbage");
    // Wider than any sticker may be, though small in bytes.
    const QString huge = write(QStringLiteral("huge.png"), picture({16385, 1}, Qt::black));
    struct Case {
        const char* name;
        std::unique_ptr<QMimeData> data;
        bool offered;
        QString notice; // what the canvas says after taking it
    };
    auto web = std::make_unique<QMimeData>();
    web->setUrls({QUrl(QStringLiteral("https://example.org/a.png"))});
    auto claimed = std::make_unique<QMimeData>();
    claimed->setData(QStringLiteral("image/png"), QByteArray("<svg>not a png</svg>"));
    Case cases[] = {
        {"a text file", files({text}), false, {}},
        {"a folder", files({folder.filePath(QStringLiteral("folder.png"))}), false, {}},
        {"a web link", std::move(web), false, {}},
        {"a file that only claims to be a picture", files({junk}), false, {}},
        {"data that only claims to be a picture", std::move(claimed), false, {}},
        {"a picture that does not decode", files({broken}), true, QStringLiteral("\u201Cbroken.png\u201D could not be added")},
        {"a picture past the size limit", files({huge}), true, QStringLiteral("\u201Chuge.png\u201D could not be added")},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList notices;
        // Set again on every turn because it refers to that turn's own list.
        canvas->onDropRefused = [&notices](const ToastContent& notice) { notices << notice.message; };
        EXPECT_EQ(entered(c.data.get(), {100, 100}), c.offered);
        EXPECT_EQ(dropped(c.data.get(), {100, 100}, 1, 500), c.offered);
        if (c.offered) {
            // The notice comes from the later reading and may take longer than the 500 ms already
            // spent, so it gets a wait of its own.
            EXPECT_TRUE(TestSupport::waitUntil([&] { return !notices.isEmpty(); }));
        }
        // The whole list is compared, which also catches a second notice for the same file, or any
        // notice for something refused at once.
        EXPECT_EQ(notices, c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        EXPECT_TRUE(model->annotations().isEmpty());
    }
}

TEST_F(CanvasDrop, OfSeveralFilesThoseThatDecodeAreAddedAndTheOthersNamed)
{
    const QString bad = write(QStringLiteral("bad.gif"), QByteArray("GIF89a but then nothing"));
    const auto data = files({write(QStringLiteral("good.png"), picture({40, 20}, Qt::red)), bad});
    QList<ToastContent> notices;
    canvas->onDropRefused = [&notices](const ToastContent& notice) { notices << notice; };
    EXPECT_TRUE(dropped(data.get(), {200, 150}, 1));
    // The good picture can arrive before the notice about the bad one, so reaching one annotation
    // is not enough. This is an ASSERT because first() below needs a list that is not empty.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(model->annotations().size(), 1);
    EXPECT_EQ(notices.first().message, QStringLiteral("\u201Cbad.gif\u201D could not be added"));
    EXPECT_TRUE(notices.first().detail && !notices.first().detail->isEmpty()) << "and why";
}

TEST_F(CanvasDrop, DragsFromMorvexItselfAreLeftAlone)
{
    const auto data = files({write(QStringLiteral("card.png"), picture({40, 40}, Qt::red))});
    // The mark is the only thing that sets this data apart from a plain PNG file, which the canvas
    // takes. Both the enter and the drop must respect it.
    OwnDrag::mark(*data);
    EXPECT_FALSE(entered(data.get(), {100, 100}));
    EXPECT_FALSE(dropped(data.get(), {100, 100}, 1, 500));
    EXPECT_TRUE(model->annotations().isEmpty());
}

} // namespace

namespace {

// The editor closes (or Morvex quits) while a dropped picture is still being read: the
// picture read later finds no canvas and is dropped.
TEST_F(CanvasDrop, APictureReadAfterItsCanvasHasGoneIsDropped)
{
    const auto data = files({write(QStringLiteral("slow.png"), picture({4000, 3000}, QColor(10, 200, 30)))});
    entered(data.get(), {150, 120});
    QDropEvent drop(canvas->widgetPoint({150, 120}), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    // Sent by hand instead of through dropped(), which would wait for the picture and so miss the
    // moment this test needs.
    QApplication::sendEvent(canvas.get(), &drop);
    ASSERT_TRUE(drop.isAccepted());
    canvas.reset(); // long before a picture that size is decoded
    // The order matters: first the pool finishes its reading, then the event loop delivers
    // whatever that reading posted to the main thread. Processing events earlier could end the
    // test before the result arrived. The model outlives the canvas, so it can still be checked
    // for an unwanted annotation.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->annotations().isEmpty());
}

} // namespace
