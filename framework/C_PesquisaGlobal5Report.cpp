#include "C_PesquisaGlobal5Report.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner) : TForm(owner, "F_PesquisaGlobal5Report") {
    SetCaption("Pesquisa ");
}
