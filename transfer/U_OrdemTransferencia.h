// The transfer order list: the module's main window, opened by the host through the module's
// entry point. It lists one company's orders by situation and shipping period with their totals,
// each row in its situation's colour, and creates, changes, deletes and cancels orders.
#pragma once

#include "framework/C_EntryGrid5.h"
#include "platform/ui/TGlobalForm.h"

class TCheckBox;
class TDBDateEdit;
class TDBLookupComboBox;
class TGridCanvas;
struct TGridCellViewInfo;
class TLabel;
class TF_OrdemTransferenciaDetalhe;

class TF_OrdemTransferencia : public TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_OrdemTransferencia(QWidget* owner = nullptr);
    ~TF_OrdemTransferencia() override;

    TToolSeparator* Template_Separator4;
    TSpeedButton* B_Cancelar;

    // --- search panel
    TPanel* pnlFiltro;
    TLabel* lblEmpresa;
    TDBLookupComboBox* cmbEmpresa;
    TCheckBox* chkPendente;
    TCheckBox* chkLiberadoExpedicao;
    TCheckBox* chkExpedido;
    TCheckBox* chkEmTransito;
    TCheckBox* chkRecepcionado;
    TCheckBox* chkFechado;
    TCheckBox* chkCancelado;
    TCheckBox* chkPeriodo;
    TDBDateEdit* edtDataInicial;
    TDBDateEdit* edtDataFinal;
    TQuery* Q_Empresa;
    TDataSource* DS_Empresa;
    // The session's company and the server's date that the first search used.
    TQuery* Q_Abertura;

    // --- the list
    TPanel* cxGridPrincipal;
    TGridView* cxGridPrincipalDBTableView;

    // Puts the show's reads (rights, companies, the session's company and date, the first search)
    // on their way without waiting, so that the server answers them while the window is made;
    // the show's identical opens take the answers (TDatabase::SendAhead). The caller awaits them
    // before the host runs again.
    static void EnviaAbertura();
    // The first search: every situation of the 30 days up to the server's date, for the company
    // presumed to be the session's (bound as a value, so that the server finds the company's orders
    // through its index however many other companies' orders the days hold); abertura reads the
    // session's company and the date, and the show searches again when the company was another.
    static void PreparaPrimeiraPesquisa(TQuery& abertura, TQuery& lista, double empresaPresumida);

    QList<TQuery*> PreparaAbertura() override;
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, TCloseAction& Action) override;
    void chkPeriodoClick(QObject* Sender);
    void B_LocalizaClick(QObject* Sender) override;
    void B_NovoClick(QObject* Sender);
    void B_AlteraClick(QObject* Sender) override;
    void B_ExcluiClick(QObject* Sender) override;
    void B_CancelarClick(QObject* Sender);
    void cxGridPrincipalDBTableViewDblClick(QObject* Sender);
    void cxGridPrincipalDBTableViewCustomDrawCell(TGridView* Sender, TGridCanvas& ACanvas,
                                                  const TGridCellViewInfo& AViewInfo, bool& ADone);
    void MainTableAfterInsert(TDataSet* DataSet);
    void MainTableBeforePost(TDataSet* DataSet);
    void MainTableAfterOpen(TDataSet* DataSet);
    void MainTableAfterScroll(TDataSet* DataSet);

    // The transfer parameters of the current header: the origin's, and the pair's when a
    // destination is set. Shows what is missing and answers false.
    bool ValidaParametros();

    // This window's own detail form, made on its first use and freed when the window closes: two
    // list windows side by side never share one or free the other's.
    TGlobalForm<TF_OrdemTransferenciaDetalhe>& Detalhe() { return m_detalhe; }

private:
    TGlobalForm<TF_OrdemTransferenciaDetalhe> m_detalhe;

    // MainTable's parameters from the search controls.
    void DefineParametros();
    void CriaFiltro();
    void CriaGrade();
    void AtualizaCancelar();
    // Declares the detail form, which the first new, change or delete makes.
    void DeclaraDetalhe();
};

// The list form while it exists; set before its creation code runs.
extern TF_OrdemTransferencia* F_OrdemTransferencia;
