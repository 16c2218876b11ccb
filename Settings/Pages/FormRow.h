#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

// One row of a settings section: a title on the leading side and the row's control on the
// trailing side, or any content laid out along it.
class FormRow : public QWidget {
    Q_OBJECT
public:
    // A title and a trailing control (either may be absent).
    explicit FormRow(const QString& title = {}, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    QHBoxLayout& layout() const { return *m_layout; }
    QLabel* title() const { return m_title; }

    static constexpr int minimumHeight = 40;

private:
    QHBoxLayout* m_layout;
    QLabel* m_title = nullptr;
};
