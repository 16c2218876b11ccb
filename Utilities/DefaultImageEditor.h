#pragma once

#include <QString>
#include <QStringList>

// Makes Morvex the default opener of PNG and JPEG files and gives the role back later,
// remembering under "defaultEditorPreviousHandlers" which application each type had before.
// "com.morvex.defaultEditorChanged" follows every set() once all answers are in.
// Main thread only.
class DefaultImageEditor {
public:
    DefaultImageEditor() = delete;

    // In this order.
    static QStringList contentTypes() { return {QStringLiteral("image/png"), QStringLiteral("image/jpeg")}; }

    // Asks the desktop every time; the record is never trusted for this.
    static bool isDefault();
    static void set(bool enabled);
};
