#include "U_OrdemTransferencia.h"

TF_OrdemTransferencia* F_OrdemTransferencia = nullptr;

TF_OrdemTransferencia::TF_OrdemTransferencia(QWidget* owner) : TForm(owner, "F_OrdemTransferencia") {
    SetCaption("Ordem de Transferência");
    SetClientSize(990, 537);
}

TF_OrdemTransferencia::~TF_OrdemTransferencia() {
    if (F_OrdemTransferencia == this)
        F_OrdemTransferencia = nullptr;
}
