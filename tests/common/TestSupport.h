#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <functional>

namespace TestSupport {

// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Folder with the files tests ship (tests/data).
QString dataPath(const QString& name);

// A black one-bit PNG: small as a file, vast as a picture.
QByteArray monochromePng(int width, int height);

} // namespace TestSupport
