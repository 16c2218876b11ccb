#pragma once

#include <QString>

namespace Platform {

// An application of the desktop that opens files of some type.
struct WorkspaceApplication {
    QString id;       // the desktop entry's id ("org.example.Viewer.desktop")
    QString name;     // the name the desktop shows
    QString iconName; // a theme icon name or an icon file; empty: none
    QString path;     // the desktop entry's file: two entries are one application when it matches

    bool operator==(const WorkspaceApplication&) const = default;
};

} // namespace Platform
