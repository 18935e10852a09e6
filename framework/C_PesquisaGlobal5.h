// The global lookup dialog (Pesquisa global, quinta geração): the caller hands it a SELECT
// statement; the user narrows the rows with a word search on one column and reorders them by a
// column title; the dialog answers one column's value of the row confirmed, or null. One instance
// lives from the library's load to LibExit, and every caller uses that instance. The word search
// of the statement (condition line and bound value) serves the second generation too.
#pragma once

#include "platform/ui/TForm.h"

#include <QPoint>
#include <QVariant>

class TBevel;
class TColumn;
class TComboBox;
class TDBGrid;
class TDataSet;
class TDataSource;
class TEdit;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQuery;
class TRadioButton;
class TSpeedButton;
class TToolBar;
class TToolSeparator;
class TsiLang;

// The dialog's style: the rows only, or the rows with the word-search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// How a word search compares the column with the text typed: both in capitals, both in small
// letters, or as they stand.
enum TCaixaPesquisa { cpMaiusculas, cpMinusculas, cpIdentico };

// The comparison of a search condition: the text that follows the column expression, naming the
// value as the parameter ParametroPesquisa, and the value bound to it.
struct TPredicado {
    QString Texto;
    QString Valor;
};

// The statement a lookup runs, into query: the caller's statement as one line inside
// "SELECT * FROM (" and ")", the criteria and ordering markers, and, when OrderField is not empty,
// the ordering by that column.
void MontaSqlPesquisa(TQuery* query, const QString& SQL, const QString& OrderField = {});
// A word search on query's lookup statement: the condition on the column Campo (a field of the
// query) put after the criteria marker in place of an earlier one, its value bound, the query
// opened. The hourglass shows meanwhile. A failing statement leaves the query closed; the next
// search rebuilds the condition.
void PesquisaPalavra(TQuery* query, const QString& Campo, TCaixaPesquisa Caixa, const QString& Operador,
                     const QString& Texto);

class TF_PesquisaGlobal5 : public TForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr,
                                const QString& name = QStringLiteral("F_PesquisaGlobal5"));
    ~TF_PesquisaGlobal5() override;

    // Lists the rows of SQL (a complete SELECT whose columns all have a name) and answers, once the
    // user confirms a row, the value of its column ResultField (from 1, over every column of the
    // statement, a ROWID column included); null when the user cancels. DefaultField (from 1, as
    // ResultField) and DefaultOperator (from 1 in OperadoresPesquisa) preset the word search;
    // OrderField, when not empty, orders the rows by that column at start. An error of the
    // statement leaves before the dialog shows.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField = {});

    // The comparison of a search condition for one of the operators of the list and the text typed
    // (see TextoPesquisa). The text is always bound as a parameter, never written into the
    // statement; with the three LIKE operators a '%' or '_' typed keeps its pattern meaning and a
    // backslash is a plain character.
    static TPredicado Predicado(const QString& operador, const QString& valor);
    // The operators of ComboBox2, in their order.
    static const QStringList OperadoresPesquisa;
    // The parameter that carries the search text.
    static const QString ParametroPesquisa;

    // The word-search mode of the current display: 1 with the search panel, 0 without.
    int Tag = 0;

    // --- components
    TPanel* Panel_ToolBar;
    TPanel* Panel_TopToolBar;
    TToolBar* ToolBar2;
    TBevel* Bevel_Panel;
    TSpeedButton* B_OK;
    TSpeedButton* B_Cancela;
    TToolSeparator* ToolButton2;
    TPanel* Panel2;
    TSpeedButton* B_Localiza;
    TSpeedButton* B_Tabela;
    TPanel* Panel1;
    TComboBox* ComboBox1; // the columns to search in
    TComboBox* ComboBox2; // the operators
    TEdit* Word_Search;
    TRadioButton* RadioMaiuscula;
    TRadioButton* RadioMinuscula;
    TRadioButton* RadioIdentico;
    TDBGrid* DBGrid1;
    TQuery* Query;
    TDataSource* DataSource1;
    TPopupMenu* PopupMenu1;
    TMenuItem* Pesquisar1;
    TMenuItem* N1;
    TMenuItem* OK1;
    TMenuItem* Cancela1;
    TPopupMenu* PopupMenu2;
    TMenuItem* Localizar1;
    TsiLang* siLang_F_PesquisaGlobal5;

    // --- handlers; a derived dialog may replace them
    virtual void FormShow(QObject* Sender);
    virtual void Word_SearchChange(QObject* Sender);
    virtual void Word_SearchKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    virtual void Localizar1Click(QObject* Sender);
    virtual void B_LocalizaClick(QObject* Sender);
    virtual void Pesquisar1Click(QObject* Sender);
    virtual void B_OKClick(QObject* Sender);
    virtual void OK1Click(QObject* Sender);
    virtual void DBGrid1DblClick(QObject* Sender);
    virtual void B_CancelaClick(QObject* Sender);
    virtual void Cancela1Click(QObject* Sender);
    virtual void DBGrid1TitleClick(TColumn* Column);
    virtual void QueryAfterOpen(TDataSet* DataSet);

    // The case choice of the radio buttons.
    TCaixaPesquisa Caixa() const;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

// --- what the three generations share

// A lookup's Query on Data_Base, its DataSource1 and the read-only DBGrid1 (bold titles, Tab between
// cells) filling what the window's edges leave.
void CriaGradePesquisa(TForm* form, TQuery*& Query, TDataSource*& DataSource1, TDBGrid*& DBGrid1);
// The three case choices in a row from origin inside parent, "&Maiúsculas" checked.
void CriaRadiosCaixa(QWidget* parent, QPoint origin, TRadioButton*& RadioMaiuscula,
                     TRadioButton*& RadioMinuscula, TRadioButton*& RadioIdentico);
TCaixaPesquisa CaixaEscolhida(const TRadioButton* RadioMinuscula, const TRadioButton* RadioIdentico);
// The captions the lookups share, in the three languages: the form's, "&OK", "&Cancela", the case
// choices and the OK and Cancela menu items.
void TraducoesPesquisa(TsiLang* lang, const QString& form);
// The text typed as a search binds it: without surrounding blanks, and without NUL characters,
// which no text column holds and the engine refuses in a text.
QString TextoPesquisa(const QString& texto);
// The global instances are made before the data module: they take its language dispatcher when
// they are first used.
void SegueIdioma(TsiLang* lang);

// The confirmed row's value of column ResultField (from 1) of query; null when no row is there.
QVariant ValorResultado(TQuery* query, int ResultField);
// Throws a clear error when position (from 1) is not one of count entries.
void ConfirmaPosicao(const QString& what, int position, int count);
