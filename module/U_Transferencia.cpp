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

#include <QScopeGuard>

namespace {

// After LibExit the module's objects are gone; an export called then says so instead of using them.
void exigeCarregado() {
    if (!DataModule_Library || !F_Erro)
        throw Exception(
            "O módulo de Ordem de Transferência já foi finalizado (LibExit) e não pode ser usado.");
}

template <class T> void liberaGlobal(TGlobalForm<T>& reference) {
    reference.Release();
}

template <class T> void liberaGlobal(T*& reference) {
    T* objeto = reference;
    reference = nullptr;
    delete objeto;
}

} // namespace

namespace Modulo {

void Carregar() {
    // The lookup dialogs and the error form are made on first use.
    F_PesquisaGlobal.Declare();
    F_PesquisaGlobal2.Declare();
    F_PesquisaGlobal5.Declare();
    F_PesquisaGlobal5Report.Declare();
    F_Erro.Declare();
    TDataModule_Library::MostraErroCriacao = [](const Exception& E) { Application()->ShowException(E); };
    DataModule_Library = new TDataModule_Library(Application());
    TF_EntryGrid5::CriaDialogoFiltro = TF_FiltroGlobal2::Cria;
    TF_EntryGrid5::CriaListagem = TF_Listagem5::Cria;
}

bool RelogiosDivergem(const QDateTime& servidor, const QDateTime& antes, const QDateTime& depois) {
    constexpr qint64 TresHoras = 3 * 60 * 60 * 1000;
    const qint64 instante = servidor.toMSecsSinceEpoch();
    return instante - depois.toMSecsSinceEpoch() > TresHoras || antes.toMSecsSinceEpoch() - instante > TresHoras;
}

bool RelogiosDivergem(const QDateTime& servidor, const QDateTime& local) {
    return RelogiosDivergem(servidor, local, local);
}

void Descarregar() {
    TApplication::Finalize();
}

void DBSync(int, void* Handle, int) {
    exigeCarregado();
    // The error form shows every error from now on; it is made with the first.
    Application()->SetOnException(DataModule_Library, [](QObject* Sender, const Exception& E) {
        if (TF_Erro* erro = F_Erro)
            erro->Translate(Sender, E);
        else
            Application()->ShowException(E);
    });

    TDatabase* db = DataModule_Library->Database1;
    const auto* handle = static_cast<const TDBHandle*>(Handle);
    db->CloseDataSets();
    // The same session handed over again (the host's next opening) is not given back only to be
    // taken again: the attach does both at once, without a round trip.
    if (!db->AttachedTo(handle))
        db->Close();

    // The session's parameters are read on the attached session and stay attached: a detach and a
    // second attach would each cost the host's settings a round trip.
    try {
        db->AttachHandle(handle);
    } catch (...) {
        DescartaParametrosSessao(handle);
        throw;
    }
    db->Params().SetText(LeParametrosSessao());

    bool numero = false;
    const int idioma = db->ParamValue("LANGUAGE").trimmed().toInt(&numero);
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(numero ? idioma : 1);
}

void Ex_F_OrdemTransferencia(int, unsigned char Modal) {
    exigeCarregado();
    // The list's reads go before it is made, and the server answers them while it is built and
    // shown (after the clock check when modal); their answers are taken before the host runs
    // again, by the show or at the latest here, also when the making or the show failed, and
    // what no open took is forgotten.
    const auto aguarda = qScopeGuard([] {
        if (DataModule_Library) {
            DataModule_Library->Database1->AwaitSent();
            DataModule_Library->Database1->ForgetReadAhead();
        }
    });
    TF_OrdemTransferencia::EnviaAbertura();
    TF_OrdemTransferencia* form = Application()->CreateForm(F_OrdemTransferencia);
    if (!Modal) {
        // Closed, the window goes with its rows instead of waiting hidden for the unload.
        form->OnClose = [form, fecha = form->OnClose](QObject* Sender, TCloseAction& Action) {
            if (fecha)
                fecha(Sender, Action);
            if (Action == caHide)
                Action = caFree;
        };
        form->Show();
        return;
    }
    const auto libera = qScopeGuard([form] {
        if (F_OrdemTransferencia == form)
            F_OrdemTransferencia = nullptr;
        form->Free();
    });
    const QDateTime antes = RelogioLocal();
    const QDateTime servidor = InstanteServidor();
    const QDateTime depois = RelogioLocal();
    if (RelogiosDivergem(servidor, antes, depois)) {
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
