// The transfer order list: the module's main window, opened by the host through the module's
// entry point.
#pragma once

#include "platform/ui/TForm.h"

class TF_OrdemTransferencia : public TForm {
    Q_OBJECT
public:
    explicit TF_OrdemTransferencia(QWidget* owner = nullptr);
    ~TF_OrdemTransferencia() override;
};

// The list form while it exists; set before its creation code runs.
extern TF_OrdemTransferencia* F_OrdemTransferencia;
