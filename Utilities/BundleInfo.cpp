/*
 * Turns the version texts fixed at compile time into optional strings, so callers can tell an
 * empty one from a real version.
 */
#include "Utilities/BundleInfo.h"

namespace {

std::optional<QString> nonEmpty(const char* text)
{
    const QString value = QString::fromUtf8(text);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QString> BundleInfo::shortVersion() { return nonEmpty(MORVEX_SHORT_VERSION); }

std::optional<QString> BundleInfo::buildNumber() { return nonEmpty(MORVEX_BUILD_NUMBER); }
