// The global lookup dialog (Pesquisa global, quinta geração): the caller hands it a SELECT
// statement; the user narrows the rows with a word search on one column and reorders them by a
// column title; the dialog answers one column's value of the row confirmed, or null. One instance
// lives from the library's load to LibExit, and every caller uses that instance. The word search
// of the statement (condition line and bound value) serves the second generation too.
#pragma once

#include "C_PesquisaGlobalBase.h"

// The comparison of a search condition: the text that follows the column expression, naming the
// value as the parameter ParametroPesquisa, and the value bound to it.
struct TPredicado {
    QString Texto;
    QString Valor;
};

// The statement a lookup runs, into query: the caller's statement, its lines kept as they are (so
// its comments and texts of several lines keep their meaning), inside "SELECT * FROM (" and ")",
// the criteria and ordering markers, and, when OrderField is not empty, the ordering by that column.
void MontaSqlPesquisa(TQuery* query, const QString& SQL, const QString& OrderField = {});
// A word search on query's lookup statement: the condition on the column Campo (a field of the
// query) put after the criteria marker in place of an earlier one, its value bound, the query
// opened. The hourglass shows meanwhile. A failing statement leaves the query closed; the next
// search rebuilds the condition.
void PesquisaPalavra(TQuery* query, const QString& Campo, TCaixaPesquisa Caixa, const QString& Operador,
                     const QString& Texto);

class TF_PesquisaGlobal5 : public TF_PesquisaGlobalBase {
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
    // (see TextoPesquisa), for a column expression in the case Caixa. The text is always bound as a
    // parameter, never written into the statement, and the engine puts it in that case (Upper or
    // Lower around the parameter), by the same rules as the column; with the three LIKE operators a
    // '%' or '_' typed keeps its pattern meaning and a backslash is a plain character.
    static TPredicado Predicado(const QString& operador, const QString& valor,
                                TCaixaPesquisa Caixa = cpIdentico);
    // The operators of ComboBox2, in their order.
    static const QStringList OperadoresPesquisa;
    // The parameter that carries the search text.
    static const QString ParametroPesquisa;

    // The word-search mode of the current display: 1 with the search panel, 0 without.
    int Tag = 0;

    // --- components of its own (the others are the family's)
    TToolBar* ToolBar2;
    TToolSeparator* ToolButton2;
    TPanel* Panel2;
    TSpeedButton* B_Localiza;
    TSpeedButton* B_Tabela;
    TComboBox* ComboBox1; // the columns to search in
    TComboBox* ComboBox2; // the operators
    TRadioButton* RadioMaiuscula;
    TRadioButton* RadioMinuscula;
    TRadioButton* RadioIdentico;
    TMenuItem* Localizar1; // of PopupMenu2, the search box's
    TsiLang* siLang_F_PesquisaGlobal5;

    // --- handlers; a derived dialog may replace them
    virtual void FormShow(QObject* Sender);
    virtual void Word_SearchChange(QObject* Sender);
    virtual void Word_SearchKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    virtual void Localizar1Click(QObject* Sender);
    virtual void B_LocalizaClick(QObject* Sender);
    void Pesquisar1Click(QObject* Sender) override;
    virtual void DBGrid1TitleClick(TColumn* Column);
    virtual void QueryAfterOpen(TDataSet* DataSet);

    // The case choice of the radio buttons.
    TCaixaPesquisa Caixa() const;
};

extern TGlobalForm<TF_PesquisaGlobal5> F_PesquisaGlobal5;

// --- what the generations with a word search by column share

// The lines of a statement as a caller wrote it (broken at CR LF, LF or CR).
QStringList LinhasDoComando(const QString& SQL);
