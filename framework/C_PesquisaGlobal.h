// The global lookup dialog (Pesquisa global, primeira geração): the caller puts its own statement
// into Query, with a text parameter WordSearch in its condition, and gets one column's value of the
// row the user confirms, or null; every column of that row stays readable until the next Open. The
// search binds WordSearch as a pattern; a column title click turns its ordering over. One instance
// lives from the library's load to LibExit, and every caller uses that instance.
#pragma once

#include "C_PesquisaGlobalBase.h"

#include <QVariantList>

class TLabel;

class TF_PesquisaGlobal : public TF_PesquisaGlobalBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* owner = nullptr,
                               const QString& name = QStringLiteral("F_PesquisaGlobal"));

    // Shows the rows of Query and answers the value of column ResultField of the row the user
    // confirms; null when the user cancels.
    QVariant Open();
    // The value of column index (from 1) of the row confirmed by the last Open.
    QVariant GetResults(int index) const;

    // Set by the caller before Open: the result column (from 1), and whether the search panel shows.
    int ResultField = 1;
    bool WordSearch = false;

    // --- components of its own (the others are the family's)
    TToolBar* ToolBar1;
    TLabel* Label1; // "Modo de Pesquisa:"
    TRadioButton* RadioConteudo;
    TRadioButton* RadioIniciado;
    TRadioButton* RadioFinalizado;
    TSpeedButton* B_Pesquisa;
    TMenuItem* Pesquisar2; // of PopupMenu2, the search panel's
    TsiLang* siLang_F_PesquisaGlobal;

    // --- handlers
    void FormShow(QObject* Sender);
    void B_PesquisaClick(QObject* Sender);
    void Pesquisar1Click(QObject* Sender) override;
    void Pesquisar2Click(QObject* Sender);
    // Orders the rows by the column, ascending and descending in turn; a statement that fails
    // shows "Erro no filtro!" and the previous statement comes back.
    void DBGrid1TitleClick(TColumn* Column);

private:
    // Binds WordSearch from the search text as the chosen mode's pattern.
    void LigaWordSearch();

    QVariantList m_resultados;
};

extern TGlobalForm<TF_PesquisaGlobal> F_PesquisaGlobal;
