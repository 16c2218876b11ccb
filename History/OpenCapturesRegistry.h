#pragma once

#include <QObject>
#include <QSet>
#include <QUuid>

#include <memory>

class LiveCardSource;
class OpenEditorSource;

// Which captures are open right now, as a preview card or in an editor window. It watches
// nothing: whoever opens or closes a card or an editor calls refresh() at once. Main thread.
class OpenCapturesRegistry : public QObject {
    Q_OBJECT
public:
    explicit OpenCapturesRegistry(QObject* parent = nullptr);

    static OpenCapturesRegistry& shared();

    // A missing source counts as one with nothing open.
    void setSources(std::shared_ptr<const LiveCardSource> cards, std::shared_ptr<const OpenEditorSource> editors);

    const QSet<QUuid>& openIDs() const { return m_openIDs; }
    bool isOpen(const QUuid& id) const { return m_openIDs.contains(id); }

    void refresh();

signals:
    // Only when the set really changed.
    void openIDsChanged();

private:
    std::shared_ptr<const LiveCardSource> m_cards;
    std::shared_ptr<const OpenEditorSource> m_editors;
    QSet<QUuid> m_openIDs;
};
