/*
 * Recognises Morvex's own drags by a private MIME format carried in the data, or by a source
 * object in this process.
 */
#include "Utilities/OwnDrag.h"

#include <QMimeData>

namespace OwnDrag {

namespace {

const QString kMimeType = QStringLiteral("application/x-morvex-drag");

} // namespace

void mark(QMimeData& data) { data.setData(kMimeType, QByteArrayLiteral("1")); }

bool isOwn(const QMimeData* data, const QObject* source)
{
    return source != nullptr || (data && data->hasFormat(kMimeType));
}

} // namespace OwnDrag
