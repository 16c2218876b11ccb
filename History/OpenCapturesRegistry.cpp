/*
 * Merges the ids from two sources into one cached set, which queries read until the next
 * refresh(). Setting the sources alone leaves that set unchanged.
 */
#include "History/OpenCapturesRegistry.h"

#include "History/LiveCardSource.h"
#include "History/OpenEditorSource.h"

OpenCapturesRegistry::OpenCapturesRegistry(QObject* parent) : QObject(parent) {}

OpenCapturesRegistry& OpenCapturesRegistry::shared()
{
    static OpenCapturesRegistry registry;
    return registry;
}

void OpenCapturesRegistry::setSources(std::shared_ptr<const LiveCardSource> cards,
                                      std::shared_ptr<const OpenEditorSource> editors)
{
    m_cards = std::move(cards);
    m_editors = std::move(editors);
}

void OpenCapturesRegistry::refresh()
{
    QSet<QUuid> open = m_cards ? m_cards->liveCardIDs() : QSet<QUuid>();
    // A capture open both as a card and in an editor appears once.
    if (m_editors)
        open.unite(m_editors->openEditorKeys());
    if (open == m_openIDs)
        return;
    // Stored before the signal, so slots already read the new set.
    m_openIDs = std::move(open);
    emit openIDsChanged();
}
