// The global lookup dialog (Pesquisa global, primeira geração): one instance lives from the library's
// load to LibExit, and every caller uses that instance.
#pragma once

#include "platform/ui/TForm.h"

class TF_PesquisaGlobal : public TForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* owner = nullptr);
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
