#pragma once

#include <QScrollArea>

class FormSection;
class QVBoxLayout;

// A settings page's grouped form: its sections one below the other, scrolling by itself when
// they are taller than the page, on the canvas of the window behind it. After a scroll the
// control under a still pointer is told that the pointer is over it (and the one it left that
// it is not), as a move of the pointer would.
class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    FormSection* addSection(const QString& header = {}, const QString& footer = {});
    QWidget& column() const { return *m_column; }

    // The sections' edges within the page; their text starts a further FormSection::textInset in.
    static constexpr int sideMargin = 64;

private:
    void followPointer();

    QWidget* m_column;
    QVBoxLayout* m_sections;
};
