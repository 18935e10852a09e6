// The global lookup dialog (Pesquisa global, segunda geração): the caller hands it a SELECT
// statement and gets one column's value of the row the user confirms, or null; the user narrows
// the rows with the same word search as the fifth generation, from a "&Pesquisar" button in the
// search panel. One instance lives from the library's load to LibExit, and every caller uses it.
#pragma once

#include "C_PesquisaGlobal5.h"

class TF_PesquisaGlobal2 : public TForm {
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

    // --- components
    TPanel* Panel_ToolBar;
    TPanel* Panel_TopToolBar;
    TToolBar* ToolBar1;
    TBevel* Bevel_Panel;
    TSpeedButton* B_OK;
    TSpeedButton* B_Cancela;
    TPanel* Panel1;
    TComboBox* ComboBox1;
    TComboBox* ComboBox2;
    TEdit* Word_Search;
    TSpeedButton* B_Pesquisa;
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
    TPopupMenu* PopupMenu2; // of the search panel
    TMenuItem* Localizar1;
    TsiLang* siLang_F_PesquisaGlobal2;

    // --- handlers
    void FormShow(QObject* Sender);
    void B_PesquisaClick(QObject* Sender);
    void Pesquisar1Click(QObject* Sender);
    void Localizar1Click(QObject* Sender);
    void Word_SearchKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void B_OKClick(QObject* Sender);
    void OK1Click(QObject* Sender);
    void DBGrid1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void DBGrid1DblClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    void DBGrid1TitleClick(TColumn* Column);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
