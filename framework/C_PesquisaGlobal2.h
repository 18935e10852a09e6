// The global lookup dialog (Pesquisa global, segunda geração): the caller hands it a SELECT
// statement and gets one column's value of the row the user confirms, or null; the user narrows
// the rows with the same word search as the fifth generation, from a "&Pesquisar" button in the
// search panel. One instance lives from the library's load to LibExit, and every caller uses it.
#pragma once

#include "C_PesquisaGlobal5.h"

class TF_PesquisaGlobal2 : public TF_PesquisaGlobalBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr,
                                const QString& name = QStringLiteral("F_PesquisaGlobal2"));

    // As TF_PesquisaGlobal5::Open without an ordering at start; DefaultOperator counts in
    // OperadoresPesquisa2. The columns are offered and shown as they are, a ROWID among them.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    // The operators of ComboBox2, in their order.
    static const QStringList OperadoresPesquisa2;

    // The word-search mode of the current display: 1 with the search panel, 0 without.
    int Tag = 0;

    // --- components of its own (the others are the family's)
    TToolBar* ToolBar1;
    TComboBox* ComboBox1;
    TComboBox* ComboBox2;
    TSpeedButton* B_Pesquisa;
    TRadioButton* RadioMaiuscula;
    TRadioButton* RadioMinuscula;
    TRadioButton* RadioIdentico;
    TMenuItem* Localizar1; // of PopupMenu2, the search panel's
    TsiLang* siLang_F_PesquisaGlobal2;

    // --- handlers
    void FormShow(QObject* Sender);
    void B_PesquisaClick(QObject* Sender);
    void Pesquisar1Click(QObject* Sender) override;
    void Localizar1Click(QObject* Sender);
    void Word_SearchKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void DBGrid1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void DBGrid1TitleClick(TColumn* Column);
};

extern TGlobalForm<TF_PesquisaGlobal2> F_PesquisaGlobal2;
