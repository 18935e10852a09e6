// The framework's list window: one main query shown in a descendant's grid, the tool bar (new,
// change, delete, search, filter, print, exit) mirrored by a pop-up menu with shortcuts, button
// states from the user's rights and from whether the list has rows, the criteria kept between
// filter dialogs, the printed listing of the grid, and reordering by a column title click.
#pragma once

#include "platform/ui/TForm.h"

#include <functional>
#include <memory>

class TBevel;
class TColumn;
class TDBGrid;
class TDataSet;
class TDataSource;
class TGridBandedView;
class TGridColumn;
class TGridView;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolSeparator;
class TUpdateSQL;
class TsiLang;
class TF_EntryGrid5;

// Makes Criterio the criteria list of a filter: connector, field, operator and two values, text
// columns whose rows live only in the cache (the update statements are placeholders); it opens
// empty without asking the server.
void PreparaCriterios(TQuery* Criterio, TUpdateSQL* Upd);

// The criteria filter dialog as the list uses it.
class TDialogoFiltro {
public:
    virtual ~TDialogoFiltro() = default;
    // The criteria the dialog edits (connector, field, operator, two values per row).
    virtual TQuery* Q_Criterio() const = 0;
    // Shows the dialog modally; on OK it rewrites the criteria section of Tabela and reopens it.
    virtual void Filtro(TQuery* Tabela) = 0;
    // The user confirmed the last Filtro.
    virtual bool OK() const = 0;
};

// The printed listing of a grid as the list uses it.
class TListagemGrade {
public:
    virtual ~TListagemGrade() = default;
    // Lays the report out from a TDBGrid or a TGridView (banded or not).
    virtual void CriaRelatorio(QWidget* Grade) = 0;
    virtual void SetTitulo(const QString& Titulo) = 0;
    virtual void Preview() = 0;
};

class TF_EntryGrid5 : public TForm {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_EntryGrid5"));
    ~TF_EntryGrid5() override;

    // --- tool bar strip
    TPanel* Template_Panel1;
    TPanel* Panel_ToolBar;
    TPanel* Panel_TopToolBar;
    TToolBar* ToolBar1;
    TBevel* Bevel_Panel;
    TToolSeparator* Template_Separator1;
    TSpeedButton* B_Novo; // the descendant binds its click
    TSpeedButton* B_Altera;
    TSpeedButton* B_Exclui;
    TToolSeparator* Template_Separator2;
    TSpeedButton* B_Localiza;
    TSpeedButton* B_Pesquisa_Principal;
    TSpeedButton* B_Filtro;
    TSpeedButton* B_Print;
    TToolSeparator* Template_Separator3;
    TSpeedButton* B_Sair;

    TPopupMenu* PopupMenu1;
    TMenuItem* Novo1;
    TMenuItem* Altera1;
    TMenuItem* Exclui1;
    TMenuItem* N1;
    TMenuItem* Filtro1;
    TMenuItem* Imprime1;
    TMenuItem* N2;
    TMenuItem* Sair1;

    // --- data
    TQuery* MainTable; // statement, parameters and update statements belong to the descendant
    TDataSource* DS_MainTable;
    TUpdateSQL* UPD_MainTable;
    TQuery* Q_Criterio_Filtro2; // the criteria kept between two filter dialogs
    TUpdateSQL* Upd_Criterio;
    TsiLang* siLang_F_EntryGrid5;

    // The criteria dialog while a filter runs.
    TDialogoFiltro* F_FiltroGlobal2 = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The grid the print button lists; the first one set, in this order, is used.
    TDBGrid* Grid = nullptr;
    TGridView* cxGridTV = nullptr;
    TGridBandedView* cxGridBandTV = nullptr;

    // Make the criteria dialog (owned by the list) and the listing report. The filter dialog and the
    // listing set them when they are linked in; while one is not set its button does nothing.
    static std::function<std::unique_ptr<TDialogoFiltro>(TF_EntryGrid5* Owner)> CriaDialogoFiltro;
    static std::function<std::unique_ptr<TListagemGrade>()> CriaListagem;

    // Before the show's first search: the descendant sets MainTable's parameters for it and
    // answers its own queries to read together with it (the show opens them in that order).
    virtual QList<TQuery*> PreparaAbertura();

    // --- handlers; descendants that handle these themselves call the inherited step first
    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormClose(QObject* Sender, TCloseAction& Action);
    virtual void FormDestroy(QObject* Sender);
    virtual void FormKeyPress(QObject* Sender, char16_t& Key);
    virtual void B_AlteraClick(QObject* Sender);
    virtual void B_ExcluiClick(QObject* Sender);
    virtual void B_LocalizaClick(QObject* Sender);
    virtual void B_FiltroClick(QObject* Sender);
    virtual void B_PrintClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    void Novo1Click(QObject* Sender);
    void Altera1Click(QObject* Sender);
    void Exclui1Click(QObject* Sender);
    void Filtro1Click(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);
    void MainTableAfterOpen(TDataSet* DataSet);
    void MainTableAfterPost(TDataSet* DataSet);
    void MainTableAfterDelete(TDataSet* DataSet);

    // Button and menu states from the rights and from whether MainTable has rows.
    void Ativa_Desativa_Botoes();
    // Title click of a plain data grid: its query ordered by the column's field.
    void CliqueTitulo(TColumn* Column);
    // Header click of a grid view: the view named like pGrid ordered by its focused column, the
    // direction turning over from the column's sort mark.
    void CliqueTituloCxGrid(TGridView* pGrid, TGridColumn* Column);
    // Empties Destino and copies every row of Origem into it, field by position.
    void CopiaCriterios(TQuery* Destino, TQuery* Origem);
};
