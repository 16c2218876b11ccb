/*
 * Sends mouse events straight to the editor's drag pill and swaps its drag execution for a hook,
 * so no real drag runs. The fixture points TMPDIR at a scratch folder, makes a view model holding
 * one rectangle and puts the pill in a plain window. The hook records what the drag carried and
 * answers with the drop action the test chose, and the view model's persistEdit hook collects what
 * gets stored. Tests set the fixture's fields before calling dragPill, because the hooks read them
 * during that call.
 */
#include "EditorViewModelTestSupport.h"

#include "Editor/EditorViewModel.h"
#include "Editor/Window/DragExportPill.h"
#include "Platform/NotificationCenter.h"
#include "Settings/PreferenceKeys.h"
#include "Settings/Preferences.h"
#include "Platform/DefaultsStore.h"
#include "Utilities/FileNameFormatter.h"
#include "Utilities/SaveService.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

using EditorViewModelTestSupport::capture;
using EditorViewModelTestSupport::spanning;
using Kind = Annotation::Kind;

// One call of the persistEdit hook, kept by value so that a test can look at it after the drag has
// returned.
struct Persisted {
    QImage image;
    QList<Annotation> annotations;
    bool keptOpen = false;
};

class DragExportPillTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The handed-over files land in a folder of the test's own.
        previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", scratch.path().toUtf8());
        EditorViewModelTestSupport::registerDefaults();
        vm = std::make_unique<EditorViewModel>(capture({300, 200}), Platform::Size(300, 200), QList<Annotation>());
        vm->setAnnotations({spanning(Kind::rectangle, {20, 20}, {120, 90}, 6)});
        window = std::make_unique<QWidget>();
        window->resize(400, 100);
        // The window is the pill's parent and deletes it, so this pointer is dead once TearDown
        // resets the window.
        pill = new DragExportPill(*vm, window.get());
        window->show();
        DragExportPill::Seams seams;
        // Takes the place of QDrag::exec, which returns only when the drag has ended. The mime
        // data is copied out here because the drag object need not outlive the call.
        seams.exec = [this](QDrag& drag, Qt::DropActions actions) {
            ++drags;
            dragged.clear();
            for (const QString& format : drag.mimeData()->formats())
                dragged.insert(format, drag.mimeData()->data(format));
            urls = drag.mimeData()->urls();
            preview = drag.pixmap().size();
            supported = actions;
            moveOver(); // moving on during the drag starts no second one
            return dropAction;
        };
        // Read from the field at the moment of asking, so a test holds Alt by setting a value and
        // needs no keyboard.
        seams.modifiers = [this] { return modifiers; };
        pill->setSeams(seams);
        vm->persistEdit = [this](const QImage& image, const QList<Annotation>& annotations, bool keptOpen) {
            persisted.push_back({image, annotations, keptOpen});
        };
        Platform::NotificationCenter::shared().observe(Platform::Notifications::editorDismissTooltips, window.get(),
                                                       [this](const QVariant&) { ++dismissals; });
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so the old value goes back before another
        // test runs.
        qputenv("TMPDIR", previousTemp);
        window.reset();
        // Runs pending deleteLater calls now, as no event loop is turning between tests to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A move event names no button as its cause; the left button held shows only in the set of
    // buttons. The point is 10 to the right of the press in dragPill.
    void moveOver()
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 10), pill->mapToGlobal(QPointF(30, 10)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pill, &move);
    }
    // There is no release. The hook answers inside moveOver, so the drop has been dealt with when
    // this returns and tests can check at once.
    void dragPill()
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), pill->mapToGlobal(QPointF(20, 10)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pill, &press);
        moveOver();
    }

    QTemporaryDir scratch;
    QByteArray previousTemp;
    std::unique_ptr<EditorViewModel> vm;
    std::unique_ptr<QWidget> window;
    DragExportPill* pill = nullptr;
    // What the hook answers: CopyAction is a drop that was accepted, IgnoreAction one that nobody
    // took.
    Qt::DropAction dropAction = Qt::CopyAction;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int drags = 0;
    int dismissals = 0;
    QMap<QString, QByteArray> dragged;
    QList<QUrl> urls;
    QSize preview;
    Qt::DropActions supported;
    std::vector<Persisted> persisted;
};

TEST_F(DragExportPillTest, TheDragCarriesAPrivateFileOfTheFlattenedImageNamedByTheTemplate)
{
    Preferences::shared().defaults().set(PreferenceKeys::fileNameTemplate, QStringLiteral("Edit %Y/%m"));
    dragPill();
    ASSERT_EQ(drags, 1) << "moving on during the drag starts no second one";
    ASSERT_EQ(urls.size(), 1);
    EXPECT_TRUE(dragged.contains(QStringLiteral("text/uri-list")));
    EXPECT_EQ(supported, Qt::CopyAction);
    // The 300 by 200 image is scaled until its longer side is 160: 200 * 160 / 300 = 106.7,
    // rounded to 107.
    EXPECT_EQ(preview, QSize(160, 107));
    const QFileInfo file(urls.first().toLocalFile());
    EXPECT_TRUE(file.absoluteFilePath().startsWith(scratch.path()));
    EXPECT_EQ(file.suffix(), "png");
    // The template's own slash never becomes a folder.
    EXPECT_EQ(file.fileName(), FileNameFormatter::format(QStringLiteral("Edit %Y/%m"), QDateTime::currentDateTime()) + ".png");
    EXPECT_FALSE(file.completeBaseName().contains(QLatin1Char('/')));
    // Looks at the folder, not the file: of its permissions only these three bits are kept, and
    // none may be set.
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    QImageReader reader(file.absoluteFilePath());
    EXPECT_EQ(reader.format(), "png");
    const QImage read = reader.read();
    const QImage flat = *vm->flattened();
    ASSERT_EQ(read.size(), flat.size());
    // QImage compares unequal when the formats differ, so both sides are brought to one format
    // first and only the pixels count.
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), flat.convertToFormat(QImage::Format_RGB32)) << "the annotations are burnt in";
    EXPECT_EQ(dismissals, 2) << "tooltips go when the drag starts and when it ends";
}

TEST_F(DragExportPillTest, AnAcceptedDropStoresWhatWasDraggedAndClosesUnlessAltIsHeld)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    for (const Case& c : {Case{Qt::NoModifier, true}, Case{Qt::AltModifier, false}}) {
        persisted.clear();
        modifiers = c.modifiers;
        // The round without a modifier closed the window, so the Alt round has to show it again.
        window->show();
        const QList<Annotation> atStart = vm->annotations();
        dragPill();
        ASSERT_EQ(persisted.size(), 1u);
        EXPECT_EQ(persisted[0].annotations.size(), atStart.size());
        EXPECT_EQ(persisted[0].image.size(), vm->flattened()->size());
        EXPECT_EQ(persisted[0].keptOpen, !c.closes);
        EXPECT_EQ(window->isVisible(), !c.closes);
        EXPECT_FALSE(pill->dragInFlight());
    }
}

// The window closes only if the target took the drop and persistEdit is set; each half of the test
// takes away one of the two.
TEST_F(DragExportPillTest, ADropNobodyTookOrNobodyStoresLeavesTheEditOpen)
{
    dropAction = Qt::IgnoreAction;
    dragPill();
    EXPECT_TRUE(persisted.empty());
    EXPECT_TRUE(window->isVisible());

    // Accepted, but with nowhere to store the edit: the window keeps it.
    dropAction = Qt::CopyAction;
    vm->persistEdit = nullptr;
    dragPill();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(vm->annotations().size(), 1);
}

TEST_F(DragExportPillTest, AFailedWriteStartsNoDragAndTheNextMoveTriesAgain)
{
    int writes = 0;
    DragExportPill::Seams failing;
    failing.writeTempImage = [&writes](const QImage&, const QDateTime&) {
        ++writes;
        return std::optional<QString>();
    };
    pill->setSeams(failing);
    dragPill();
    moveOver();
    EXPECT_EQ(drags, 0);
    // One write comes from the move in dragPill and one from the second move. There was no new
    // press, so a failed write must leave the first press in force.
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(pill->dragInFlight());
}

TEST(DragExportPreview, TheLongerSideIsAtMost160AndSmallImagesKeepTheirSize)
{
    // 4000 by 1000 shrinks by 25 to 160 by 40, while 160 by 160 is just within the limit. An empty
    // image gives a default QSize, which is invalid (-1 by -1) and not 0 by 0.
    const std::pair<QSize, QSize> cases[] = {
        {{4000, 1000}, {160, 40}}, {{100, 50}, {100, 50}}, {{1000, 4000}, {40, 160}}, {{160, 160}, {160, 160}}, {{0, 0}, {}},
    };
    for (const auto& [pixels, points] : cases)
        EXPECT_EQ(DragExportPill::previewSize(pixels), points) << pixels.width() << "x" << pixels.height();
}

} // namespace
