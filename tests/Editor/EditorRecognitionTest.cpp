/*
 * Follows a text recognition from the request to what ends up shown and on the clipboard. The fake
 * recogniser holds each run open until a test calls finish(), so the test can act in between: ask
 * again, crop the image or close the editor. A run is either asked for, and then shows and copies
 * its result, or quiet, as when the editor opens with the highlighter, and then just keeps it.
 * Redactions are applied when text is shown or copied, while the recognised result itself stays
 * whole.
 */
#include "Editor/EditorViewModel.h"

#include "EditorViewModelTestSupport.h"
#include "FakeLiveTextGeometry.h"
#include "FakeRecognition.h"
#include "Platform/DefaultsStore.h"
#include "Platform/Services.h"
#include "Settings/PreferenceKeys.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace EditorViewModelTestSupport;
using Kind = Annotation::Kind;

namespace {

class EditorRecognition : public testing::Test {
protected:
    void SetUp() override
    {
        registerDefaults();
        // The clipboard is shared by the whole process. The known text tells "nothing was copied"
        // apart from what an earlier test left there.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    // The last tool has to be stored before the model is made, because the constructor starts with
    // it. Opening with the highlighter begins a quiet recognition at once; the default arrow
    // begins none, so the counts in those tests start at 0.
    std::unique_ptr<EditorViewModel> open(EditorTool lastTool = EditorTool::arrow)
    {
        Platform::services().get<Platform::DefaultsStore>().set(PreferenceKeys::lastEditorTool, rawValue(lastTool));
        return std::make_unique<EditorViewModel>(capture({400, 300}), Platform::Size(400, 300), QList<Annotation>{},
                                                 recognition.services(geometry));
    }

    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    // The box is given in fractions of the image. On 400 x 300 it covers x 40 to 120 and y 30 to
    // 90, which the redaction test relies on.
    static OCR::QRCodeDetector::QRCode code(const QString& payload) { return {payload, {0.1, 0.1, 0.2, 0.2}}; }

    // Owned by the fixture and not by the model, so a test can still finish a run after its editor
    // is gone.
    FakeRecognition recognition;
    std::shared_ptr<FakeLiveTextGeometry> geometry = std::make_shared<FakeLiveTextGeometry>();
};

} // namespace

TEST_F(EditorRecognition, TheTextButtonPressedTwiceRecognisesOnce)
{
    const auto model = open();
    model->toggleLiveText();
    EXPECT_EQ(model->tool(), EditorTool::select);
    EXPECT_TRUE(model->isExtractingText());
    // The second press neither starts another run nor withdraws the first request: the result is
    // still shown when it arrives.
    model->toggleLiveText();
    EXPECT_EQ(recognition.recognitions, 1);
    EXPECT_FALSE(model->showLiveText());

    recognition.finish(FakeRecognition::result({QStringLiteral("  Hello  "), QStringLiteral("world")}));
    ASSERT_TRUE(model->ocrResult());
    EXPECT_TRUE(model->showLiveText());
    EXPECT_FALSE(model->isRunningOCR());
    EXPECT_FALSE(model->isExtractingText());
    EXPECT_FALSE(model->pendingShowLiveText);
    // The joined text is trimmed as a whole, not line by line. The spaces before "Hello" are at
    // the very start and go; those after it are inside the text and stay.
    EXPECT_EQ(clipboardText(), QStringLiteral("Hello  \nworld"));

    // Hiding keeps the text; showing it again needs no new recognition.
    model->toggleLiveText();
    EXPECT_FALSE(model->showLiveText());
    // Leaves the select tool, so that the next toggle has to bring it back along with the text.
    model->chooseTool(EditorTool::arrow);
    model->toggleLiveText();
    EXPECT_TRUE(model->showLiveText());
    EXPECT_EQ(model->tool(), EditorTool::select);
    EXPECT_EQ(recognition.recognitions, 1);
}

TEST_F(EditorRecognition, AResultForAnImageCroppedMeanwhileIsDropped)
{
    const auto model = open();
    model->runOCR(true);
    // The crop comes while the run is open, so the result describes an image that no longer
    // exists. It must not be kept, shown or copied, and the attempt flag stays clear, unlike after
    // a run that finished and found nothing.
    model->cropImage({0, 0, 200, 150});
    recognition.finish(FakeRecognition::result({QStringLiteral("Hello")}));
    EXPECT_EQ(model->ocrResult(), std::nullopt);
    EXPECT_FALSE(model->showLiveText());
    EXPECT_FALSE(model->isExtractingText());
    EXPECT_FALSE(model->isRunningOCR());
    EXPECT_FALSE(model->didAttemptHighlighterOCR);
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
}

TEST_F(EditorRecognition, AQRCodeAloneIsAResult)
{
    const auto model = open();
    model->runOCR(true);
    recognition.finish(std::nullopt, {code(QStringLiteral("https://example.com/x"))}); // recognition failed
    ASSERT_TRUE(model->ocrResult());
    // The failed recognition adds no line of its own, so the code's payload is the one line there
    // is. It is copied bare; the "QR code: " label appears in the later tests, where recognised
    // text stands before it.
    ASSERT_EQ(model->ocrResult()->lines.size(), 1u);
    EXPECT_TRUE(model->ocrResult()->lines[0].isQRCode);
    EXPECT_TRUE(model->showLiveText());
    EXPECT_EQ(clipboardText(), QStringLiteral("https://example.com/x"));
}

TEST_F(EditorRecognition, NothingFoundShowsNothingAndMayBeAskedAgain)
{
    const auto model = open();
    model->toggleLiveText();
    // A line of nothing but white space counts as no text. The attempt is recorded, yet a new
    // press of the button starts a second run instead of being refused.
    recognition.finish(FakeRecognition::result({QStringLiteral(" \n ")}));
    EXPECT_EQ(model->ocrResult(), std::nullopt);
    EXPECT_FALSE(model->showLiveText());
    EXPECT_FALSE(model->isExtractingText());
    EXPECT_TRUE(model->didAttemptHighlighterOCR);
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
    model->toggleLiveText();
    EXPECT_EQ(recognition.recognitions, 2);
}

TEST_F(EditorRecognition, AskingToSeeTheTextWhileAQuietRunGoesOnShowsItsResult)
{
    const auto model = open(EditorTool::highlighter);
    // Opening with the highlighter has already started the run. It is quiet, so isExtractingText()
    // stays false until somebody asks to see the text.
    ASSERT_EQ(recognition.recognitions, 1);
    EXPECT_FALSE(model->isExtractingText());
    model->toggleLiveText();
    EXPECT_TRUE(model->pendingShowLiveText);
    EXPECT_TRUE(model->isExtractingText());
    // The request joins the run in progress and leaves the highlighter active for now. The change
    // to select comes with the result, whereas a press with no run open changes the tool at once.
    EXPECT_EQ(model->tool(), EditorTool::highlighter);
    recognition.finish(FakeRecognition::result({QStringLiteral("Hello")}));
    EXPECT_TRUE(model->showLiveText());
    EXPECT_EQ(model->tool(), EditorTool::select);
    EXPECT_EQ(clipboardText(), QStringLiteral("Hello"));
    EXPECT_EQ(recognition.recognitions, 1);
}

TEST_F(EditorRecognition, ADirectRequestDuringAQuietRunIsNotDropped)
{
    // A text capture opened in an editor whose last tool was the highlighter.
    const auto model = open(EditorTool::highlighter);
    // The request has to turn the quiet run into one that shows its result. If it were simply
    // ignored because a run is open, the text would be recognised but never shown or copied.
    model->runOCR(true);
    EXPECT_EQ(recognition.recognitions, 1);
    EXPECT_TRUE(model->isExtractingText());
    recognition.finish(FakeRecognition::result({QStringLiteral("Invoice 42")}));
    EXPECT_TRUE(model->showLiveText());
    EXPECT_EQ(model->tool(), EditorTool::select);
    EXPECT_EQ(clipboardText(), QStringLiteral("Invoice 42"));
}

TEST_F(EditorRecognition, AQuietRunShowsNothing)
{
    const auto model = open(EditorTool::highlighter);
    recognition.finish(FakeRecognition::result({QStringLiteral("Hello")}));
    // The result is kept for later use, but the tool, the view and the clipboard stay as they
    // were.
    EXPECT_TRUE(model->ocrResult());
    EXPECT_FALSE(model->showLiveText());
    EXPECT_EQ(model->tool(), EditorTool::highlighter);
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
}

TEST_F(EditorRecognition, CopyingAllTheText)
{
    const auto model = open();
    // With no result yet there is nothing to copy, and the clipboard must not be emptied.
    model->copyAllOCRText();
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
    model->setOcrResult(FakeRecognition::result({QStringLiteral("Handed over")}));
    model->copyAllOCRText();
    EXPECT_EQ(clipboardText(), QStringLiteral("Handed over"));
}

TEST_F(EditorRecognition, RedactedTextIsLeftOutOfWhatIsCopiedUntilTheRedactionGoes)
{
    const auto model = open();
    // Over the number of the first line (x 40 to 360, y 240 to 270, from x 189 on).
    const Annotation pixelate = spanning(Kind::pixelate, {180, 230}, {370, 280});
    // Called before the annotations change, so that the undo step holds the state without the
    // redaction. The two undo() calls at the end depend on one such step for each redaction.
    model->pushUndo();
    model->setAnnotations({pixelate});
    model->toggleLiveText();
    recognition.finish(FakeRecognition::result({QStringLiteral("Phone: 555-0147"), QStringLiteral("Name: Ada")}),
                       {code(QStringLiteral("https://example.org"))});
    ASSERT_TRUE(model->showLiveText());
    // What showing the text copies, and Copy Text, leave the number out.
    EXPECT_EQ(clipboardText(), QStringLiteral("Phone:\nName: Ada\n\nQR code: https://example.org"));
    // A blur over the QR code (x 40 to 120, y 30 to 90) takes it out too.
    model->pushUndo();
    model->setAnnotations({pixelate, spanning(Kind::blur, {30, 20}, {130, 100})});
    model->copyAllOCRText();
    EXPECT_EQ(clipboardText(), QStringLiteral("Phone:\nName: Ada"));
    ASSERT_TRUE(model->visibleText());
    // The phone line still counts, shortened to "Phone:", and so does the name; the line of the QR
    // code is gone altogether.
    EXPECT_EQ(model->visibleText()->lines.size(), 2u);
    EXPECT_EQ(model->ocrResult()->lines.size(), 3u) << "what was recognised stays";

    // The first undo takes the blur away and the second the pixelation. The next copy has the full
    // text again without a new recognition, since the redacted version is worked out from the
    // annotations in force.
    model->undo();
    model->undo();
    model->copyAllOCRText();
    EXPECT_EQ(clipboardText(), QStringLiteral("Phone: 555-0147\nName: Ada\n\nQR code: https://example.org"));
}

TEST_F(EditorRecognition, TextWhollyRedactedCopiesNothingAndLeavesTheClipboardAsItWas)
{
    const auto model = open();
    model->pushUndo();
    // Covers the whole 400 x 300 image. visibleText() then still has a value, but one without
    // lines, and copying that must not replace the clipboard with an empty text.
    model->setAnnotations({spanning(Kind::blur, {0, 0}, {400, 300})});
    model->toggleLiveText();
    recognition.finish(FakeRecognition::result({QStringLiteral("Phone: 555-0147"), QStringLiteral("Name: Ada")}),
                       {code(QStringLiteral("https://example.org"))});
    ASSERT_TRUE(model->visibleText());
    EXPECT_TRUE(model->visibleText()->lines.empty());
    EXPECT_EQ(clipboardText(), QStringLiteral("before")) << "showing the text";
    model->copyAllOCRText();
    EXPECT_EQ(clipboardText(), QStringLiteral("before")) << "Copy Text";
    model->undo();
    model->copyAllOCRText();
    EXPECT_EQ(clipboardText(), QStringLiteral("Phone: 555-0147\nName: Ada\n\nQR code: https://example.org"));
}

TEST_F(EditorRecognition, AnOpenerCanHandTheTextOver)
{
    const auto model = open();
    // With a result set beforehand, showing the text has no need to start a recognition.
    model->setOcrResult(FakeRecognition::result({QStringLiteral("Known")}));
    model->setShowLiveText(true);
    EXPECT_EQ(recognition.recognitions, 0);
    EXPECT_TRUE(model->showLiveText());
}

TEST_F(EditorRecognition, AnEditorClosedDuringARecognitionIsLeftAlone)
{
    auto model = open();
    model->runOCR(true);
    // Taken before the model is destroyed, to see afterwards that destroying it cancelled the run.
    const auto token = recognition.lastToken;
    ASSERT_TRUE(token);
    model.reset();
    EXPECT_TRUE(token->isCancelled()); // work not yet begun is not done for nobody
    // The result arrives after the model is gone, so its delivery must not reach into the
    // destroyed object or touch the clipboard.
    recognition.finish(FakeRecognition::result({QStringLiteral("Too late")}));
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
}
