#pragma once

#include "Settings/Pages/Confirmer.h"

// The question in an application-modal warning message box.
class MessageBoxConfirmer : public Confirmer {
public:
    bool confirm(const Question& question, QWidget* parent) override;
};
