#pragma once

#include <QLineEdit>

// A one-line text field in the design colours: a rounded, outlined field on the raised
// surface, recoloured when the appearance changes.
class FormTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit FormTextField(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
};
