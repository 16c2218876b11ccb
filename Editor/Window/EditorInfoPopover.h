#pragma once

#include "Editor/Window/EditorImageInfo.h"

#include <QWidget>

class QGridLayout;

// The image-information popover: label and value rows, 340 points wide, the values selectable.
// A popup: a click elsewhere closes it.
class EditorInfoPopover : public QWidget {
    Q_OBJECT
public:
    explicit EditorInfoPopover(QWidget* parent = nullptr);

    void setInfo(const EditorImageInfo& info);
    // The rows shown, as label and value.
    QList<std::pair<QString, QString>> rows() const { return m_rows; }

    static constexpr int popoverWidth = 340;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QList<std::pair<QString, QString>> m_rows;
};
