/*
 * Gives one fixed sentence in two string types, whatever the code.
 */
#include "Capture/CaptureError.h"

QString CaptureError::description() const
{
    return QStringLiteral("Couldn't read the contents of the screen.");
}

const char* CaptureError::what() const noexcept
{
    return "Couldn't read the contents of the screen.";
}
