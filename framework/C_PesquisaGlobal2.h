// The global lookup dialog (Pesquisa global, segunda geração): one instance lives from the library's
// load to LibExit, and every caller uses that instance.
#pragma once

#include "platform/ui/TForm.h"

class TF_PesquisaGlobal2 : public TForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
