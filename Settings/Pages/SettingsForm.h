#pragma once

#include <QScrollArea>

class FormSection;
class QVBoxLayout;

// A settings page's grouped form: its sections one below the other, scrolling by itself when
// they are taller than the page, on the canvas of the window behind it.
class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);

    FormSection* addSection(const QString& header = {}, const QString& footer = {});
    QWidget& column() const { return *m_column; }

    // The sections' edges within the page; their text starts a further FormSection::textInset in.
    static constexpr int sideMargin = 64;

private:
    QWidget* m_column;
    QVBoxLayout* m_sections;
};
