// Deleting, copying, pasting and duplicating annotations, and pictures dropped on the canvas.

#include "Editor/EditorViewModel.h"

#include "Utilities/ClipboardService.h"

#include <algorithm>

using Platform::Point;
using Platform::Size;

namespace {

// Edits here build a changed copy of the annotation list and hand it back through setAnnotations,
// with pushUndo called first so the old list can be restored. Copy and duplicate fill one
// annotation slot shared by the process, and paste reads it. Paste and drop both end with the
// newest annotation selected and the select tool active.
constexpr Size kPasteOffset{24, -24};
constexpr double kDropFanOut = 16;     // points right and down per further picture
constexpr double kDropShare = 0.6;     // of the image, at most, in each direction
constexpr double kDropMinimumSide = 8; // points

// One per process: a copy in one editor window pastes into any other. Main thread only.
std::optional<Annotation>& annotationClipboard()
{
    static std::optional<Annotation> clipboard;
    return clipboard;
}

} // namespace

void EditorViewModel::deleteSelected()
{
    if (m_selectedIDs.isEmpty())
        return;
    // The selection names what to delete, so it is cleared only afterwards.
    deleteAnnotations(m_selectedIDs);
    setSelectedIDs({});
}

void EditorViewModel::handleCopy()
{
    // A selected annotation goes to the shared slot alone; otherwise the flattened picture is
    // copied, or the bare base image if flattening fails.
    if (const auto id = selectedID()) {
        if (const auto index = indexOf(*id)) {
            annotationClipboard() = m_annotations[*index];
            return;
        }
    }
    const QImage image = flattened().value_or(m_baseImage);
    ClipboardService::copy(image);
    if (onImageCopied)
        onImageCopied();
}

bool EditorViewModel::pasteAnnotation()
{
    const std::optional<Annotation>& clipboard = annotationClipboard();
    if (!clipboard)
        return false;
    pushUndo();
    Annotation copy = cloned(*clipboard, kPasteOffset);
    // A pasted step takes the next number instead of repeating the copied one.
    if (copy.kind == Annotation::Kind::step)
        copy.stepNumber = stepCounter++;
    QList<Annotation> list = m_annotations;
    list.append(copy);
    setAnnotations(list);
    pullOnImage(copy.id);
    setSelectedID(copy.id);
    setTool(EditorTool::select);
    return true;
}

void EditorViewModel::duplicateSelected()
{
    const auto selected = selectedAnnotation();
    if (!selected)
        return;
    // Duplicating overwrites whatever was copied before.
    annotationClipboard() = *selected;
    pasteAnnotation();
}

std::optional<QUuid> EditorViewModel::addDroppedImages(const QList<QImage>& images, Point at)
{
    if (images.isEmpty())
        return std::nullopt;
    // One undo entry covers the whole drop, however many pictures it holds.
    pushUndo();
    QList<Annotation> list = m_annotations;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage& image = images[i];
        const double w = image.width();
        const double h = image.height();
        // Never enlarges: on an 800 x 600 display, a 1000 x 500 picture gets min(1, 0.48, 0.72)
        // and becomes 480 x 240.
        const double s = std::min({1.0, kDropShare * m_displaySize.width / std::max(1.0, w),
                                   kDropShare * m_displaySize.height / std::max(1.0, h)});
        // The minimum can break the aspect ratio: 2000 x 4 scales to 480 x 0.96, then becomes 480
        // x 8.
        const Size size{std::max(w * s, kDropMinimumSide), std::max(h * s, kDropMinimumSide)};
        const Point c{at.x + kDropFanOut * double(i), at.y - kDropFanOut * double(i)};
        Annotation a;
        a.kind = Annotation::Kind::image;
        a.points = {{c.x - size.width / 2, c.y - size.height / 2}, {c.x + size.width / 2, c.y + size.height / 2}};
        a.colorHex = m_colorHex;
        a.lineWidth = 1;
        a.image = image;
        list.append(a);
    }
    setAnnotations(list);
    const QUuid last = list.last().id;
    setSelectedID(last);
    setTool(EditorTool::select);
    return last;
}
