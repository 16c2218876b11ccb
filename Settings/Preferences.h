#pragma once

#include "Models/AnnotationFillStyle.h"
#include "Models/AnnotationTextStyle.h"
#include "Models/AutoCloseAction.h"
#include "Models/CaptureSound.h"
#include "Models/MeasureUnit.h"
#include "Models/WindowBackdropStyle.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace Platform {
class DefaultsStore;
}

// The one object over the user-defaults store: registers the defaults, reads the settings
// whose stored strings need interpreting, keeps the editor's per-tool styles and owns the save
// folder. It holds nothing but the store, so it is cheap to make and safe from any thread.
class Preferences {
public:
    explicit Preferences(Platform::DefaultsStore& defaults);

    // Over the store installed in the platform registry.
    static Preferences shared();

    Platform::DefaultsStore& defaults() const { return *m_defaults; }

    // The registered defaults of every setting and hot-key key (never persisted).
    static QVariantMap registeredDefaults();
    // Registers the defaults and the ranges their stored numbers must lie in.
    static void registerDefaults(Platform::DefaultsStore& store);

    // Stroke widths the editor can draw; a stored width outside is not used.
    static constexpr double minimumStrokeWidth = 0.5;
    static constexpr double maximumStrokeWidth = 100.0;

    MeasureUnit measureUnit() const;
    WindowBackdropStyle windowBackdropStyle() const;
    CaptureSound captureSound() const;
    QString fileNameTemplate() const;
    AutoCloseAction autoCloseAction() const;
    AnnotationFillStyle annotationFillStyle() const;
    AnnotationTextStyle annotationTextStyle() const;
    void setAnnotationTextStyle(AnnotationTextStyle style);

    // Per-tool styles; the tool is its EditorTool raw value.
    QString toolColorHex(const QString& tool) const;
    void setToolColorHex(const QString& hex, const QString& tool);
    double toolStrokeWidth(const QString& tool) const;
    AnnotationFillStyle toolFillStyle(const QString& tool) const;
    void setToolFillStyle(AnnotationFillStyle style, const QString& tool);
    bool toolRoundedCorners(const QString& tool) const;

    // "Morvex" in the user's documents folder (home when there is none); not created.
    static QString defaultSaveDirectory();
    // Creates the default folder when needed (errors swallowed) and returns it.
    static QString ensureDefaultSaveDirectoryExists();
    // The folder the user chose, else the default folder (created).
    QString resolvedSaveDirectory() const;

    // The stored form of a chosen save folder, and its resolution: nothing when the data is
    // not an absolute path of an existing folder.
    static QByteArray saveFolderBookmark(const QString& folder);
    static std::optional<QString> resolveSaveFolderBookmark(const QByteArray& bookmark);

    static inline const QString defaultFileNameTemplate = QStringLiteral("Screenshot %Y-%m-%d at %H.%M.%S");

private:
    Platform::DefaultsStore* m_defaults;
};
