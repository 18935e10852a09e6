// The global lookup dialog (Pesquisa global, quinta geração): one instance lives from the library's
// load to LibExit, and every caller uses that instance.
#pragma once

#include "platform/ui/TForm.h"

class TF_PesquisaGlobal5 : public TForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
