#pragma once

#include <QByteArray>
#include <QString>

// Reads a file that came from outside whole, as long as it is a regular file of at most a given
// size: a pipe, a device or a folder in its place could block for good or never end. Safe from
// any thread; the read itself belongs off the main thread.
namespace RegularFileReader {

enum class Failure { none, missing, notRegular, tooLarge, unreadable };

struct Result {
    QByteArray data;
    Failure failure = Failure::none;
    int error = 0; // the errno of a file that is missing or could not be read
};

Result read(const QString& path, qint64 maximumBytes);

// "It could not be read: " and the system's words for `error`.
QString unreadableText(int error);

} // namespace RegularFileReader
