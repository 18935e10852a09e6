// The transfer order detail form: one order's header edited modally on the list's dataset through
// the detail framework's record operations, its items on the page "Produtos" added, changed and
// deleted through the item entry form, and the edit rules of the order's situation.
#pragma once

#include "framework/C_DetailGrid5.h"

class QGroupBox;
class TDataSet;
class TDataSource;
class TDBDateEdit;
class TDBLookupComboBox;
class TDBMemo;
class TDBText;
class TF_OrdemTransferencia;
class TF_OrdemTransferenciaDetalheProduto;
class TGridBandedView;
class TGridCanvas;
class TGridView;
class TLabel;
class TPageControl;
class TTabSheet;
class TUpdateSQL;
struct TGridCellViewInfo;
namespace OrdemTransferenciaRegras {
class TConsultasItem;
struct TContextoItem;
struct TRecusa;
} // namespace OrdemTransferenciaRegras

class TF_OrdemTransferenciaDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // The header controls show and write the list's current order (its DS_MainTable).
    explicit TF_OrdemTransferenciaDetalhe(TF_OrdemTransferencia* owner);
    ~TF_OrdemTransferenciaDetalhe() override;

    TSpeedButton* B_LiberarExpedicao;

    // --- header
    TPanel* pnlCabecalho;
    TLabel* lblOrdemTransferencia;
    TDBText* txtOrdemTransferencia;
    TLabel* lblSituacao;
    TDBText* txtSituacao;
    TLabel* lblEmpresa;
    TDBLookupComboBox* cmbEmpresa;
    TLabel* lblDestino;
    TDBLookupComboBox* cmbDestino;
    TLabel* lblDataExpedicao;
    TDBDateEdit* edtDataExpedicao;
    TLabel* lblPrevisaoChegada;
    TDBDateEdit* editPrevisaoChegada;
    TPanel* pnlDataAbate;
    TLabel* lblDataAbate;
    TDBDateEdit* edtDataAbate;
    TLabel* lblObservacaoExpedicao;
    TDBMemo* edtObservacaoExpedicao;
    QGroupBox* grpNFeTransferencia;
    QGroupBox* grpProcessoRecepcao;

    // --- items
    TPageControl* PageControl1;
    TTabSheet* tsProdutos;
    TPanel* cxGridProduto;
    TGridBandedView* cxGridProdutoDBBandedTableView;
    TPanel* pnlBotoesProduto;
    TSpeedButton* btnAdicionaProduto;
    TSpeedButton* btnAlteraProduto;
    TSpeedButton* btnExcluirProduto;

    TQuery* Q_Empresa;
    TDataSource* DS_Empresa;
    TQuery* Q_EmpresaDestino;
    TDataSource* DS_EmpresaDestino;
    // The origin's transfer parameters; open on the origin's row while an item is entered.
    TQuery* Q_Parametros;
    TQuery* Q_DiasTransito;
    TQuery* Q_OrdemTransferenciaItem;
    // The order's totals read with the last item change saved; closed when there is none to show.
    TQuery* Q_Totais;
    TDataSource* DS_OrdemTransferenciaItem;
    TUpdateSQL* UPD_OrdemTransferenciaItem;

    // Origin company when the company field was entered and when it was last left.
    double oldEmpresa = 0;
    double newEmpresa = 0;
    double vIdOrdemTransferencia = 0;
    // The order data for the destination (buscaDadosPedido); 0 when unknown.
    double vCodigoCliente = 0;
    double vCodigoRepresentante = 0;
    double vSequencialRegiaoVenda = 0;
    double vIdEspecieCobranca = 0;
    // Sales line of the product last entered in the item entry form.
    double vSequencialLinha = 0;
    bool necessitaAprovacao = false;
    // The statements of an item's save check (Q_Categoria, Q_PPL_TABELA_PRECO and the others).
    OrdemTransferenciaRegras::TConsultasItem* ConsultasItem;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    // What showing the order of Ordem reads (companies, destinations, items, the destination's
    // parameters) goes to the server with the next exchange, the reading of the user's rights.
    void LeituraDaAbertura(TQuery* Ordem);
    void FormClose(QObject* Sender, TCloseAction& Action) override;
    void cmbEmpresaEnter(QObject* Sender);
    void cmbEmpresaExit(QObject* Sender);
    void cmbDestinoExit(QObject* Sender);
    void cmbDestinoCloseUp(QObject* Sender);
    void edtDataExpedicaoExit(QObject* Sender);
    void btnAdicionaProdutoClick(QObject* Sender);
    void btnAlteraProdutoClick(QObject* Sender);
    void btnExcluirProdutoClick(QObject* Sender);
    void Q_OrdemTransferenciaItemAfterInsert(TDataSet* DataSet);
    void Q_OrdemTransferenciaItemAfterOpen(TDataSet* DataSet);
    void Q_OrdemTransferenciaItemBeforePost(TDataSet* DataSet);
    void cxGridProdutoDBBandedTableViewCustomDrawCell(TGridView* Sender, TGridCanvas& ACanvas,
                                                      const TGridCellViewInfo& AViewInfo, bool& ADone);
    void B_LiberarExpedicaoClick(QObject* Sender);
    // Shows the refusal of an item save, sends the user to its field of the item entry form and
    // aborts the save.
    [[noreturn]] void RecusaItem(const OrdemTransferenciaRegras::TRecusa& recusa);
    // Once the form closed: the list's row of the order shows the totals of the items saved.
    void AtualizaTotaisDaLista();
    // The maximum-price rule of an item being saved (prices rounded to four decimals): sets
    // necessitaAprovacao, shows the notice of a price sent for approval, refuses a price above the
    // cap otherwise.
    void ValidaPrecoMaximo(double ValorUnitario, double PrecoTabela, double PrecoLiberado, double PrecoMaximo);

    // The destination seen as a customer, its sales region and charge species, and the origin's
    // transfer agent; all 0 without a destination. Read in one exchange with the server, with
    // the queries comDados and those dependentes gives: these may take their values from the
    // reads of the customer and of its charge species (TParam::SetFromQuery), which it gets, or
    // nulls without a destination.
    void buscaDadosPedido(const QList<TQuery*>& comDados = {},
                          const std::function<QList<TQuery*>(TQuery* Dados, TQuery* Especie)>& dependentes = {});
    // Binds par to read the transfer parameters of the order's origin and destination.
    static void ParametrosDestino(TQuery& par, const TDataSet& Ordem);
    // What the price row of an item is asked with, from the header, the order data and the
    // transfer parameters.
    OrdemTransferenciaRegras::TContextoItem ContextoItem() const;
    // Caption, hint and width of the release button: release without a linked sales order, else
    // undo.
    void AjustaBotaoLiberacao(double Pedido);
    // What the order's situation lets the user change; an unknown letter changes nothing.
    void AplicaSituacao(const QString& Situacao);
    // The tool bar in its order: separator, new, save, divider, release, then the rest.
    void PosicionaBotoes();

private:
    enum class OperacaoItem { Inclusao, Alteracao };
    void CriaCabecalho(TDataSource* cabecalho);
    void CriaItens();
    // Adds or changes an item after the parameter checks, with the header saved first.
    void EditaItem(OperacaoItem operacao);
    // Writes what was typed into the focused text field and not yet left, running its exit handler
    // as leaving it would, so that an action decides on what the user sees.
    void GravaDigitacao();
    // Saves a header being edited and keeps it in edit, so that it is in the database before an
    // item is written.
    void GravaCabecalho();
    // Runs an item operation in a new item entry form, with the header saved first; the form goes
    // and the item list is read again afterwards, whatever happened.
    void ComFormItem(const std::function<void(TF_OrdemTransferenciaDetalheProduto*)>& operacao);
    void ReabreItens();
    void LeTotais();
    // The header is a pending order being edited: only then may the form change it.
    bool CabecalhoEditavel() const;
    void HabilitaBotoesItem(bool enabled);
    // Release or undo as the header's linked sales order says, with its question and messages.
    void LiberaOuDesfaz();
    // The list searched again with the pending and released orders shown, and this order read again
    // with its button and situation rules.
    void AtualizaAposLiberacao();

    TF_OrdemTransferencia* m_lista;
    // Whether the situation lets items be added, changed and deleted.
    bool m_itensPermitidos = true;
    // An item change was committed since the totals were last read.
    bool m_totaisMudaram = false;
};

// The detail form of the list form that F_OrdemTransferencia designates (each list window owns its
// own), made on its first use; none while there is no list form or it is closed.
class TDetalheDaLista {
public:
    TF_OrdemTransferenciaDetalhe* Get() const;
    // The form if it was made; asking makes nothing.
    TF_OrdemTransferenciaDetalhe* Made() const;
    TF_OrdemTransferenciaDetalhe* operator->() const { return Get(); }
    operator TF_OrdemTransferenciaDetalhe*() const { return Get(); }
    // Whether the list has one made or declared; asking makes nothing.
    explicit operator bool() const;
    bool operator!() const { return !bool(*this); }
};
extern const TDetalheDaLista F_OrdemTransferenciaDetalhe;
