#pragma once

class QMimeData;
class QObject;

// Drags that start in Morvex (a card, a history entry, the editor's export pill) carry a mark,
// so Morvex's own drop targets can leave them alone.
namespace OwnDrag {

// Marks data about to be dragged out of Morvex.
void mark(QMimeData& data);

// A drag started by this process (Qt names its source) or marked by another Morvex.
bool isOwn(const QMimeData* data, const QObject* source);

} // namespace OwnDrag
