#pragma once

#include <QByteArray>
#include <QString>

// Morvex's own short pop: synthesised, so nothing is downloaded or borrowed.
class PopSound {
public:
    // A complete WAV file: 16-bit mono PCM, 44.1 kHz, about 70 ms.
    static QByteArray wavData();
    // Writes the file once into a private cache folder and returns its path (empty on failure).
    static QString ensureFile();
};
