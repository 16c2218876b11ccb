#pragma once

#include <QString>

class QWidget;

// Asks the user before something is deleted: a modal warning with the acting button first
// (the default) and Cancel second. The product shows a message box; tests answer themselves.
class Confirmer {
public:
    struct Question {
        QString message;
        QString informativeText;
        QString confirmTitle;
    };

    virtual ~Confirmer() = default;
    // True only for the acting button.
    virtual bool confirm(const Question& question, QWidget* parent) = 0;
};
