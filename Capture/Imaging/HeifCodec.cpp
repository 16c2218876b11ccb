#include "Capture/Imaging/HeifCodec.h"

#include "Capture/Imaging/HeifCodecModule.h"
#include "Platform/LoadableModule.h"

#include <QDebug>

namespace HeifCodec {

namespace {

// The codec's module, loaded by the first HEIC file or encoder question; nothing without it
// (said once in the log).
HeifCodecModule* codec()
{
    static HeifCodecModule* const loaded = [] {
        static Platform::LoadableModule module(QString::fromLatin1(HeifCodecModule::file));
        const auto entry = reinterpret_cast<HeifCodecModule::Entry>(module.resolve(HeifCodecModule::entry));
        if (!entry) {
            qWarning().noquote() << "HEIC is not available:" << module.error();
            return static_cast<HeifCodecModule*>(nullptr);
        }
        return entry();
    }();
    return loaded;
}

} // namespace

bool looksLikeHeif(const QByteArray& data)
{
    // Every HEIF file opens with an ISO base media "ftyp" box: anything else is not worth
    // loading the module for.
    if (data.size() < 12 || data.mid(4, 4) != "ftyp")
        return false;
    HeifCodecModule* module = codec();
    return module && module->looksLikeHeif(data);
}

bool encoderAvailable()
{
    HeifCodecModule* module = codec();
    return module && module->encoderAvailable();
}

std::optional<QByteArray> encode(const QImage& image, int quality)
{
    HeifCodecModule* module = codec();
    return module ? module->encode(image, quality) : std::nullopt;
}

std::optional<QImage> decode(const QByteArray& data)
{
    HeifCodecModule* module = codec();
    return module ? module->decode(data) : std::nullopt;
}

} // namespace HeifCodec
