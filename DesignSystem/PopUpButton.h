#pragma once

#include <QComboBox>
#include <QString>
#include <QVariant>

// The pop-up menu of a settings row, drawn in the design colours: the chosen item's title and
// the accent chevron box. Items carry a tag (the stored value they stand for); a current tag
// that is no item's shows an empty button. A choice the user makes emits chosen(tag);
// setCurrentTag() from a binding emits nothing.
class PopUpButton : public QComboBox {
    Q_OBJECT
public:
    explicit PopUpButton(QWidget* parent = nullptr);

    void addItem(const QString& title, const QVariant& tag);
    void setCurrentTag(const QVariant& tag);
    QVariant currentTag() const { return currentData(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int controlHeight = 24;

signals:
    void chosen(const QVariant& tag);

protected:
    void paintEvent(QPaintEvent* event) override;
};
