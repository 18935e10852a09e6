// The report-parameter lookup (Pesquisa de parâmetros de relatório): the generation-5 word search
// over any statement, with an optional filter on an active flag column (inactive rows in red) and
// an optional multiple selection through a check-box column; it answers a list of texts. One
// instance lives from the library's load to LibExit; a caller fills parametrosPesquisa and calls Open.
#pragma once

#include "C_PesquisaGlobal5.h"

#include <QStringList>
#include <optional>

class TCheckBox;
class TGrid;
class TGridCanvas;
class TGridColumn;
class TGridView;
class TUpdateSQL;
struct TGridCellViewInfo;

struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;  // multiple selection: column returned for the marked rows, from 0 (0 is SEL)
    QVariant DefaultField = 2; // search column preselected, from 1
    QVariant DefaultOperator = 3; // operator preselected, from 1 (3 = "Contendo")
    QString nomeCampoAtivo;       // the active flag column; empty: ATIVO when the statement names it
    pgStyle Style = pgWordSearch; // not consulted: the dialog always searches
    bool utilizaMultiplasSelecao = false;
    bool EscondeCheckAtivoInativo = false;
};

class TF_PesquisaGlobal5Report : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Shows the list of parametrosPesquisa.Sql and answers the texts chosen (see the modes), or
    // none when the user cancelled. The parameters are back at their defaults afterwards, also
    // after an error, which propagates.
    std::optional<QStringList> Open();
    void LimpaParametros();
    // The base statement: the caller's inside "SELECT T.*  FROM (" and ") T ", with the markers.
    void MontaSQL();

    TUpdateSQL* UPD_Query;
    TPanel* pnlAtivo;
    TCheckBox* chkAtivos;
    TCheckBox* chkInativos;
    TGrid* cxGrid1;
    TGridView* cxGrid1DBTableView1;
    TGridColumn* grdColunSelecionado;
    QList<TGridColumn*> ColunasDados; // cxGrid1DBTableView1Column2 .. Column10
    TGridColumn* grdAtivo;
    TPanel* pnlMultiplasSelecao;
    TSpeedButton* b_SelecionarTodos;
    TSpeedButton* b_DesmarcarTodos;
    TSpeedButton* b_InverterSelecao;

    void FormShow(QObject* Sender) override;
    void B_LocalizaClick(QObject* Sender) override;
    void Localizar1Click(QObject* Sender) override;
    void chkAtivosClick(QObject* Sender);
    void chkInativosClick(QObject* Sender);
    void cxGrid1DBTableView1DblClick(QObject* Sender);
    void cxGrid1DBTableView1CustomDrawCell(TGridView* Sender, TGridCanvas& ACanvas,
                                           const TGridCellViewInfo& AViewInfo, bool& ADone);
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);
    void FormCloseQuery(QObject* Sender, bool& CanClose);

private:
    // Sets SEL on every row, from the first to the last, and returns to the row it was on.
    void Marca(const std::function<int(int)>& novo);
    bool FiltroAtivoVisivel() const;
    void LigaColunas();
};

extern TGlobalForm<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;
