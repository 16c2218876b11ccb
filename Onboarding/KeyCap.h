#pragma once

#include <QWidget>

// A chord on a key cap: white on the accent colour, or dimmed when the action has no chord.
class KeyCap : public QWidget {
    Q_OBJECT
public:
    // No label: the cap reads "None", dimmed.
    explicit KeyCap(const std::optional<QString>& label, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    bool isSet() const { return m_set; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_set;
};
