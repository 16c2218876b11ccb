#pragma once

#include <QWidget>

class AutoCloseSegments;
class HelpMark;
namespace Platform {
class DefaultsStore;
}

// The fourth step: how long a preview stays before it closes by itself, chosen on the
// settings' own duration segments. Its explanation is in the help mark beside the title.
class AutoCloseStepPage : public QWidget {
    Q_OBJECT
public:
    AutoCloseStepPage(Platform::DefaultsStore& defaults, bool reduceMotion, QWidget* parent = nullptr);

    const HelpMark& explainer() const { return *m_explainer; }
    AutoCloseSegments& segments() const { return *m_segments; }

    static constexpr int markOffset = 26;

private:
    HelpMark* m_explainer;
    AutoCloseSegments* m_segments;
};
