/*
 * Supplies the fakes that the history card and strip tests share: an editor manager that only
 * records what it is asked to open, and a rig that holds the action environment with its inputs
 * and its records. A test sets the input fields, hands env to the code under test and then reads
 * the record fields.
 */
#pragma once

#include "Editor/EditorWindowManagerInterface.h"
#include "History/Strip/HistoryCardActions.h"
#include "QuickAccess/ToastContent.h"
#include "common/FakeQuickAccess.h"

#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

// Editor windows that record what they were asked to open.
struct RecordingEditors : EditorWindowManagerInterface {
    struct Opened {
        CaptureResult result;
        AnnotationList annotations;
        std::optional<QUuid> key;
    };
    std::vector<Opened> opened;
    void open(const CaptureResult& r, const AnnotationList& a, const std::optional<QUuid>& key, const std::optional<QString>&) override
    {
        opened.push_back({r, a, key});
    }
    EditorViewModel* open(const CaptureResult& r, const AnnotationList& a, const std::optional<QUuid>& key,
                          const std::optional<QString>& file, EditorCallbacks) override
    {
        // Goes through the other overload, so opened lists both kinds of call in order.
        open(r, a, key, file);
        // No view model exists here, so callers get null.
        return nullptr;
    }
    void close(const QUuid&) override {}
    bool commitAndClose(const QUuid&, bool) override { return false; }
};

// Everything a history card's actions reach, recorded; the images come from the fields.
struct HistoryStripRig {
    HistoryStripRig();

    static HistoryEntry entry(const QString& mode = QStringLiteral("window"));
    static QImage picture(Qt::GlobalColor colour, QSize size = {40, 30});

    QImage full = picture(Qt::red);
    QImage base = picture(Qt::blue);
    AnnotationList annotations;
    QString annotationsRefusal; // why the stored annotations are refused; empty: they are read
    QString baseFile;           // written by the rig
    QSet<QString> existing;
    std::optional<DisplayId> target = DisplayId(7);
    std::optional<QString> saveResult = QStringLiteral("/saved/Capture.png");
    bool tempWrites = true;

    QStringList calls;
    std::vector<QImage> copied;
    std::vector<ToastContent> toasts;
    std::vector<QDateTime> saveDates;
    std::vector<std::pair<QString, QUuid>> savedPaths;
    QStringList revealed;
    std::vector<std::pair<QImage, std::optional<DisplayId>>> pins;
    std::vector<QUuid> deleted, reused;
    std::vector<std::pair<int, std::function<void()>>> deferred;
    int dismissals = 0;

    FakeQuickAccess quickAccess;
    RecordingEditors editors;
    // Its callbacks capture this rig's address, so the rig must outlive env's users and must not
    // be copied or moved.
    HistoryCardActions::Environment env;
    // Holds baseFile and is removed with the rig.
    QTemporaryDir folder;
};
