#pragma once

#include <QWidget>

// The permission page's capsule saying whether screen access is granted: a warning mark and
// "Permission not yet granted", or a check and "Permission granted".
class StatusChip : public QWidget {
    Q_OBJECT
public:
    explicit StatusChip(bool granted, QWidget* parent = nullptr);

    void setGranted(bool granted);
    bool isGranted() const { return m_granted; }
    QString text() const;
    QString symbol() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_granted;
};
