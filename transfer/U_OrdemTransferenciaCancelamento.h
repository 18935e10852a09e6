// The dialog that asks why a transfer order is cancelled; it refuses a reason shorter than ten
// characters once the blanks around it are left out.
#pragma once

#include "framework/C_Filter5.h"

class TLabel;
class TMemo;

class TF_OrdemTransferenciaCancelamento : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_OrdemTransferenciaCancelamento(QWidget* owner = nullptr);

    TLabel* lblMotivoCancelamento;
    TMemo* edtMotivoCancelamento;

    void SpeedButton2Click(QObject* Sender) override;
};
