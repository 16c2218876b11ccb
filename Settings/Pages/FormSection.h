#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One group of a settings page: an optional header, the rows on a rounded surface with a
// hairline between each two that show, and an optional footer.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header = {}, const QString& footer = {}, QWidget* parent = nullptr);

    // The row is taken over by the section.
    void addRow(QWidget* row);
    // The footer label, made empty when the section was built without one.
    QLabel& footer();
    // A footer of other content than one text; taken over by the section.
    void setFooterWidget(QWidget* footer);
    QLabel* header() const { return m_header; }
    QWidget& rows() const { return *m_box; }

    // Text of header and footer lines up with the rows' own text.
    static constexpr int textInset = 15;
    // A row with this property set true is drawn without the hairline above it.
    static constexpr const char* attachedProperty = "formRowAttached";

private:
    QLabel* m_header = nullptr;
    QLabel* m_footer = nullptr;
    QWidget* m_box;
    QVBoxLayout* m_rows;
    QVBoxLayout* m_column;
};
