// The listing of the accounting inconsistencies that made an online accounting fail, shown by the
// error form for one such error and released right after.
#pragma once

#include "C_Global_Form5.h"

class TDataSource;
class TQRDBText;
class TQRLabel;
class TQuickRep;
class TGrid;
class TGridColumn;
class TGridView;
class TQuery;
class TToolSeparator;

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);

    TToolSeparator* ToolButton1;
    TSpeedButton* B_Imprime;
    TQuery* Q_Inconsistencia;
    TDataSource* DS_Inconsistencia;
    TGrid* cxGrid1;
    TGridView* cxGrid1DBTableView1;
    TGridColumn* cxGrid1DBTableView1CODIGO_EMPRESA;
    TGridColumn* cxGrid1DBTableView1DATA;
    TGridColumn* cxGrid1DBTableView1CHAVE;
    TGridColumn* cxGrid1DBTableView1ESPECIE;
    TGridColumn* cxGrid1DBTableView1DOCUMENTO;
    TGridColumn* cxGrid1DBTableView1DESCRICAO;
    // The printed listing: A4 portrait, one detail band per inconsistency.
    TQuickRep* Relatorio;
    TQRLabel* lblEmpresa;
    TQRLabel* lblPeriodo;
    TQRDBText* dbDescricao; // the whole description, growing with its text
    // The company and the period the printed listing names in its header.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    // Prints on the system printer; without one the preview shows, from where it prints or is saved.
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint(TQuickRep* Sender, bool& PrintReport);

private:
    void CriaRelatorio();
};

// The listing while it exists.
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
