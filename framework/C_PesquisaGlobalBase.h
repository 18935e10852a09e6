// What the three generations of the global lookup share: the white tool bar strip with "&OK" and
// "&Cancela", the search panel under it with the search box, the read-only grid over Query, the
// form's pop-up menu (search on F3, OK on Enter, Cancela on Escape), the search panel's pop-up menu,
// the confirmation and cancellation, and the translation of the captions they share. Each
// generation adds its own search controls, names, captions and ways.
#pragma once

#include "platform/ui/TForm.h"
#include "platform/ui/TGlobalForm.h"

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

// How one generation names and captions what the family shares.
struct TDesenhoPesquisa {
    QString Nome;             // the form's component name
    QSize Cliente;            // the client area
    QString BarraFerramentas; // the tool bar's name
    QString Traducoes;        // the translation component's name
    QString Pesquisar;        // the caption of the form menu's search item (F3)
};

class TF_PesquisaGlobalBase : public TForm {
    Q_OBJECT
public:
    // --- the components every generation has, under the same names
    TPanel* Panel_ToolBar;
    TPanel* Panel_TopToolBar;
    TBevel* Bevel_Panel;
    TSpeedButton* B_OK;
    TSpeedButton* B_Cancela;
    TPanel* Panel1; // the search panel, 54 pixels high under the tool bar
    TEdit* Word_Search;
    TDBGrid* DBGrid1;
    TQuery* Query;
    TDataSource* DataSource1;
    TPopupMenu* PopupMenu1; // of the form and the grid
    TMenuItem* Pesquisar1;
    TMenuItem* N1;
    TMenuItem* OK1;
    TMenuItem* Cancela1;
    TPopupMenu* PopupMenu2; // of the search box or panel: its one item is the generation's

    // --- the handlers every generation has; a generation or a derived dialog may replace them
    virtual void Pesquisar1Click(QObject* Sender) = 0;
    virtual void B_OKClick(QObject* Sender);
    virtual void OK1Click(QObject* Sender);
    virtual void DBGrid1DblClick(QObject* Sender);
    virtual void B_CancelaClick(QObject* Sender);
    virtual void Cancela1Click(QObject* Sender);

protected:
    TF_PesquisaGlobalBase(QWidget* owner, const TDesenhoPesquisa& desenho);

    // The tool bar of the strip and the translation component, which each generation keeps under
    // its own name.
    TToolBar* BarraPesquisa;
    TsiLang* Traducoes;
    // Takes the data module's language dispatcher (the global instances are made before it).
    void SegueIdioma();
    // The Tab order of the generation's controls, the grid last.
    void OrdemTabulacao(const QList<QWidget*>& ordem);
};

// The column list (width wide) and, beside it, the operator list of a word search by column, at
// the top of parent.
void CriaListasPesquisa(QWidget* parent, int largura, const QStringList& operadores, TComboBox*& ComboBox1,
                        TComboBox*& ComboBox2);

// The three case choices in a row from origin inside parent, "&Maiúsculas" checked.
void CriaRadiosCaixa(QWidget* parent, QPoint origin, TRadioButton*& RadioMaiuscula,
                     TRadioButton*& RadioMinuscula, TRadioButton*& RadioIdentico);
TCaixaPesquisa CaixaEscolhida(const TRadioButton* RadioMinuscula, const TRadioButton* RadioIdentico);
// The confirmed row's value of column ResultField (from 1) of query; null when no row is there.
QVariant ValorResultado(TQuery* query, int ResultField);
// Throws a clear error when position (from 1) is not one of count entries.
void ConfirmaPosicao(const QString& what, int position, int count);
// The text typed as a search binds it: without surrounding blanks, and without NUL characters,
// which no text column holds and the engine refuses in a text.
QString TextoPesquisa(const QString& texto);
// The names of query's fields, in column order.
QStringList NomesCampos(TQuery* query);
