// The global lookup dialog (Pesquisa de parâmetros de relatório): one instance lives from the library's
// load to LibExit, and every caller uses that instance.
#pragma once

#include "platform/ui/TForm.h"

class TF_PesquisaGlobal5Report : public TForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
