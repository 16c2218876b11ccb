#pragma once

#include <QWidget>

class HelpMark;
namespace Platform {
class DefaultsStore;
}

// The fourth step: how long a preview stays before it closes by itself. Its explanation is
// in the help mark beside the title.
class AutoCloseStepPage : public QWidget {
    Q_OBJECT
public:
    explicit AutoCloseStepPage(const Platform::DefaultsStore& defaults, QWidget* parent = nullptr);

    const HelpMark& explainer() const { return *m_explainer; }

    static constexpr int markOffset = 26;

private:
    HelpMark* m_explainer;
};
