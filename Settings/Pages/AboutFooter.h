#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class FormButton;
class QLabel;

// The foot of a settings page: the feedback link and the line naming the program and its
// version, centred.
class AboutFooter : public QWidget {
    Q_OBJECT
public:
    explicit AboutFooter(std::function<void()> sendFeedback, QWidget* parent = nullptr);

    FormButton& feedbackLink() const { return *m_link; }
    QLabel& versionLine() const { return *m_version; }

    // The program's short version, "1.0" when the build carries none.
    static QString version();
    static QString version(const std::optional<QString>& shortVersion);

private:
    FormButton* m_link;
    QLabel* m_version;
};
