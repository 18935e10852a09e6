#include "U_Transferencia.h"

#include "data/U_Datamodule_Library.h"
#include "data/U_Funcoes.h"
#include "framework/C_FiltroGlobal2.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "framework/U_Erro.h"
#include "framework/U_Listagem5.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TDatabase.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TApplication.h"
#include "transfer/U_OrdemTransferencia.h"

namespace {

// Makes a global object owned by the application and stores it in its module-wide reference.
template <class T> void criaGlobal(T*& reference) {
    reference = new T();
    reference->hide();
    Application()->Own(reference);
}

template <class T> void liberaGlobal(T*& reference) {
    T* objeto = reference;
    reference = nullptr;
    delete objeto;
}

} // namespace

namespace Modulo {

void Carregar() {
    criaGlobal(F_PesquisaGlobal);
    criaGlobal(F_PesquisaGlobal2);
    criaGlobal(F_PesquisaGlobal5);
    criaGlobal(F_PesquisaGlobal5Report);
    criaGlobal(F_Erro);
    DataModule_Library = new TDataModule_Library(Application());
    TF_EntryGrid5::CriaDialogoFiltro = TF_FiltroGlobal2::Cria;
    TF_EntryGrid5::CriaListagem = TF_Listagem5::Cria;
}

bool RelogiosDivergem(const QDateTime& servidor, const QDateTime& local) {
    constexpr qint64 TresHoras = 3 * 60 * 60 * 1000;
    const qint64 diferenca = servidor.msecsTo(local);
    return diferenca > TresHoras || diferenca < -TresHoras;
}

void Descarregar() { TApplication::Finalize(); }

void DBSync(int, void* Handle, int) {
    TF_Erro* erro = F_Erro;
    Application()->SetOnException(erro, [erro](QObject* Sender, const Exception& E) { erro->Translate(Sender, E); });

    TDatabase* db = DataModule_Library->Database1;
    db->CloseDataSets();
    db->Close();

    const auto* handle = static_cast<const TDBHandle*>(Handle);
    db->AttachHandle(handle);
    const QString parametros = LeParametrosSessao();
    db->Detach();
    db->Params().SetText(parametros);
    db->AttachHandle(handle);

    bool numero = false;
    const int idioma = db->ParamValue("LANGUAGE").trimmed().toInt(&numero);
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(numero ? idioma : 1);
}

void Ex_F_OrdemTransferencia(int, unsigned char Modal) {
    TF_OrdemTransferencia* form = Application()->CreateForm(F_OrdemTransferencia);
    if (!Modal) {
        form->Show();
        return;
    }
    struct Libera {
        TF_OrdemTransferencia* form;
        ~Libera() {
            if (F_OrdemTransferencia == form)
                F_OrdemTransferencia = nullptr;
            form->Free();
        }
    } libera{form};
    const QDateTime servidor = DataHoraServidor();
    const QDateTime local = RelogioLocal();
    if (RelogiosDivergem(servidor, local)) {
        Dialogs::Warning("Data/hora do servidor é muito diferente do computador local.");
        return;
    }
    form->ShowModal();
}

void LibExit() {
    liberaGlobal(F_PesquisaGlobal);
    liberaGlobal(F_PesquisaGlobal2);
    liberaGlobal(F_PesquisaGlobal5);
    liberaGlobal(F_PesquisaGlobal5Report);
    liberaGlobal(F_Erro);
    liberaGlobal(DataModule_Library);
}

} // namespace Modulo
