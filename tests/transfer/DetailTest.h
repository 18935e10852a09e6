// What the detail and item form tests share: the demo group's list of company 1 shown on a fresh
// database, the detail form opened on one of its orders, and steps run inside the item entry
// form while an item operation shows it.
#pragma once

#include "TransferDb.h"
#include "platform/db/TDataSource.h"
#include "ScriptedDialogs.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TSpeedButton.h"
#include "FrameworkTest.h"
#include "transfer/U_OrdemTransferencia.h"
#include "transfer/U_OrdemTransferenciaDetalhe.h"
#include "transfer/U_OrdemTransferenciaDetalheProduto.h"

#include <memory>

struct DetalheFixture {
    std::unique_ptr<Banco> banco;
    std::unique_ptr<ScriptedDialogs> dialogs;
    TF_OrdemTransferencia* lista = nullptr;
    int aberturasItens = 0; // openings of the item list

    void inicia() {
        banco = std::make_unique<Banco>();
        // Every write to an order's header is recorded, so a test can tell that none happened.
        banco->db.exec("CREATE TABLE public.escrita_cabecalho (id numeric)");
        banco->db.exec("CREATE FUNCTION public.registra_escrita() RETURNS trigger LANGUAGE plpgsql "
                       "SECURITY DEFINER AS $$ BEGIN INSERT INTO public.escrita_cabecalho "
                       "VALUES (NEW.id_ordem_transferencia); RETURN NEW; END $$");
        banco->db.exec("CREATE TRIGGER registra_escrita AFTER UPDATE ON morva_pcp.ordem_transferencia "
                       "FOR EACH ROW EXECUTE FUNCTION public.registra_escrita()");
        DataModule_Library->SetEmpresa(1);
        dialogs = std::make_unique<ScriptedDialogs>();
        Application()->CreateForm(F_OrdemTransferencia);
        lista = F_OrdemTransferencia;
        TQuery* itens = detalhe()->Q_OrdemTransferenciaItem;
        const TDataSetNotifyEvent afterOpen = itens->AfterOpen;
        itens->AfterOpen = [this, afterOpen](TDataSet* d) {
            ++aberturasItens;
            afterOpen(d);
        };
        QVERIFY(showActive(lista));
        // Every order of company 1, whatever its shipping date.
        lista->chkPeriodo->SetChecked(false);
        lista->B_Localiza->Click();
    }
    void termina() {
        if (lista)
            lista->Free();
        lista = nullptr;
        dialogs.reset();
        banco.reset();
    }

    TF_OrdemTransferenciaDetalhe* detalhe() const { return F_OrdemTransferenciaDetalhe; }
    TQuery* cabecalho() const { return lista->MainTable; }
    TQuery* itens() const { return detalhe()->Q_OrdemTransferenciaItem; }
    bool vai(int id) const { return lista->MainTable->Locate("ID_ORDEM_TRANSFERENCIA", id); }
    int escritas(int id) const {
        return banco->scalar(QString("SELECT count(*) FROM public.escrita_cabecalho WHERE id = %1").arg(id))
            .toInt();
    }
    QVariant noBanco(const QString& sql) const { return banco->scalar(sql); }

    // Opens order id in the detail form (as "Altera" does) and runs steps inside its display; the
    // last step should close it.
    int abre(int id, QList<std::function<void()>> steps) {
        if (!vai(id)) {
            qWarning("order %d is not listed", id);
            return 0;
        }
        WhileModal modal(detalhe(), std::move(steps));
        lista->B_Altera->Click();
        return modal.Ran();
    }
};

// The item entry form while it is shown modally.
inline TF_OrdemTransferenciaDetalheProduto* formItem() {
    TF_OrdemTransferenciaDetalheProduto* f = F_OrdemTransferenciaDetalheProduto;
    return f && f->Modal() && f->isVisible() && f->ModalResult() == mrNone ? f : nullptr;
}

// Runs step once the item entry form is shown by whatever comes next.
struct NoFormItem : Quando {
    explicit NoFormItem(std::function<void(TF_OrdemTransferenciaDetalheProduto*)> step)
        : Quando([] { return formItem() != nullptr; }, [step] { step(formItem()); }) {}
};
