#pragma once

#include <QSet>
#include <QUuid>

// The preview cards on screen: the capture id of every card in every pile.
// Read on the main thread only.
class LiveCardSource {
public:
    virtual ~LiveCardSource() = default;
    virtual QSet<QUuid> liveCardIDs() const = 0;
};
