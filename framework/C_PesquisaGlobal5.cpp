#include "C_PesquisaGlobal5.h"

#include "C_Form5.h"
#include "data/U_Datamodule_Library.h"
#include "data/U_RotinasServidor.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/lang/TsiLang.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TCursorGuard.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TRadioButton.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolBarStrip.h"
#include "platform/ui/TToolSeparator.h"

#include <QHeaderView>
#include <QScopeGuard>

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

const QStringList TF_PesquisaGlobal5::OperadoresPesquisa = {"Iniciado", "Finalizado", "Contendo", "=", "<",
                                                            "<=",       ">",          ">=",       "<>"};
const QString TF_PesquisaGlobal5::ParametroPesquisa = QStringLiteral("VALOR_PESQUISA");

namespace {

int ultimaLinhaCom(const QStringList& lines, const QString& marca) {
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains(marca))
            return i;
    return -1;
}

} // namespace

QString TextoPesquisa(const QString& texto) {
    QString limpo = texto.trimmed();
    limpo.remove(QChar(0));
    return limpo;
}

void ConfirmaPosicao(const QString& what, int position, int count) {
    if (position < 1 || position > count)
        throw Exception(QStringLiteral("%1 %2 fora de 1 a %3").arg(what).arg(position).arg(count));
}

QVariant ValorResultado(TQuery* query, int ResultField) {
    if (!query->Active() || query->IsEmpty())
        return {};
    ConfirmaPosicao(QStringLiteral("Coluna de resultado"), ResultField, query->FieldCount());
    return query->Field(ResultField - 1)->Value();
}

void MontaSqlPesquisa(TQuery* query, const QString& SQL, const QString& OrderField) {
    QString umaLinha = SQL;
    umaLinha.replace(QLatin1String("\r\n"), QLatin1String(" "));
    umaLinha.replace(QLatin1Char('\r'), QLatin1Char(' '));
    umaLinha.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Every engine takes a name after a derived table, and some require one.
    QStringList lines{"SELECT * FROM (", umaLinha, ") PESQUISA", MarcaWhere, MarcaOrderBy};
    if (!OrderField.trimmed().isEmpty())
        lines << "ORDER BY " + ColunaSql(query, OrderField.trimmed());
    query->Close();
    query->SQL().Assign(lines);
}

void PesquisaPalavra(TQuery* query, const QString& Campo, TCaixaPesquisa Caixa, const QString& Operador,
                     const QString& Texto) {
    TCursorGuard hourglass;
    const TField* field = Campo.isEmpty() ? nullptr : query->FindField(Campo);
    if (!field)
        throw Exception(QStringLiteral("Coluna de pesquisa inexistente: %1").arg(Campo));

    // The text takes the same case as the engine gives the column, accented letters included.
    const QString valor = Caixa == cpMaiusculas   ? Texto.toUpper()
                          : Caixa == cpMinusculas ? Texto.toLower()
                                                  : Texto;
    const TPredicado predicado = TF_PesquisaGlobal5::Predicado(Operador, valor);
    // The case functions and the patterns work on texts; a column of another type is compared as
    // its text, as the host's engine does by itself.
    QString expressao = ColunaSql(query, Campo);
    if (!IsTextType(field->DataType()) &&
        (Caixa != cpIdentico || predicado.Texto.startsWith(QLatin1String("LIKE"))))
        expressao = "CAST(" + expressao + " AS VARCHAR(4000))";
    if (Caixa == cpMaiusculas)
        expressao = "Upper(" + expressao + ")";
    else if (Caixa == cpMinusculas)
        expressao = "Lower(" + expressao + ")";

    QStringList lines = query->SQL().Lines();
    const int where = ultimaLinhaCom(lines, MarcaWhere);
    if (where < 0)
        throw Exception(QStringLiteral("A consulta não tem a marca %1").arg(MarcaWhere));
    const int order = ultimaLinhaCom(lines, MarcaOrderBy);
    lines.erase(lines.begin() + where, lines.begin() + (order > where ? order : lines.size()));
    lines.insert(where, MarcaWhere);
    lines.insert(where + 1, "WHERE " + expressao + " " + predicado.Texto);
    query->SQL().Assign(lines);
    query->ParamByName(TF_PesquisaGlobal5::ParametroPesquisa).SetAsString(predicado.Valor);
    query->Open();
}

void CriaGradePesquisa(TForm* form, TQuery*& Query, TDataSource*& DataSource1, TDBGrid*& DBGrid1) {
    Query = new TQuery(form, "Query");
    Query->SetDatabaseName(Data_Base);
    DataSource1 = new TDataSource(form, "DataSource1");
    DataSource1->SetDataSet(Query);
    DBGrid1 = new TDBGrid(form, "DBGrid1");
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->SetReadOnly(true);
    DBGrid1->setTabKeyNavigation(true);
    QHeaderView* titles = DBGrid1->horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    SetAlign(DBGrid1, alClient);
}

void CriaRadiosCaixa(QWidget* parent, QPoint origin, TRadioButton*& RadioMaiuscula,
                     TRadioButton*& RadioMinuscula, TRadioButton*& RadioIdentico) {
    const auto radio = [&](const QString& name, const QString& caption, int step) {
        auto* button = new TRadioButton(parent, name, caption);
        button->setGeometry(origin.x() + step * 116, origin.y(), 110, 18);
        return button;
    };
    RadioMaiuscula = radio("RadioMaiuscula", "&Maiúsculas", 0);
    RadioMinuscula = radio("RadioMinuscula", "Mi&núsculas", 1);
    RadioIdentico = radio("RadioIdentico", "&Idêntico", 2);
    RadioMaiuscula->SetChecked(true);
}

TCaixaPesquisa CaixaEscolhida(const TRadioButton* RadioMinuscula, const TRadioButton* RadioIdentico) {
    if (RadioMinuscula->Checked())
        return cpMinusculas;
    if (RadioIdentico->Checked())
        return cpIdentico;
    return cpMaiusculas;
}

void TraducoesPesquisa(TsiLang* lang, const QString& form) {
    lang->AddCaption(form, {"Pesquisa ", "Búsqueda ", "Search "});
    lang->AddCaption("B_OK", {"&OK", "&OK", "&OK"});
    lang->AddCaption("B_Cancela", {"&Cancela", "&Cancelar", "&Cancel"});
    lang->AddCaption("RadioMaiuscula", {"&Maiúsculas", "&Mayúsculas", "&Upper case"});
    lang->AddCaption("RadioMinuscula", {"Mi&núsculas", "Mi&núsculas", "&Lower case"});
    lang->AddCaption("RadioIdentico", {"&Idêntico", "&Idéntico", "&Exact"});
    lang->AddCaption("OK1", {"OK", "OK", "OK"});
    lang->AddCaption("Cancela1", {"Cancela", "Cancelar", "Cancel"});
}

void SegueIdioma(TsiLang* lang) {
    TsiLangDispatcher* dispatcher = DataModule_Library ? DataModule_Library->siLangDispatcher_Main : nullptr;
    if (lang->LangDispatcher() != dispatcher)
        lang->SetLangDispatcher(dispatcher);
}

TPredicado TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) {
    const QString v = TextoPesquisa(valor);
    // The patterns name their escape character, so that a backslash typed is a plain character on
    // every engine; '%' and '_' keep their meaning.
    QString padrao = v;
    padrao.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    const QString parametro = ":" + ParametroPesquisa + " ";
    const QString like = "LIKE " + parametro + "ESCAPE '\\' ";
    if (operador == QLatin1String("Contendo"))
        return {like, "%" + padrao + "%"};
    if (operador == QLatin1String("Iniciado"))
        return {like, padrao + "%"};
    if (operador == QLatin1String("Finalizado"))
        return {like, "%" + padrao};
    if (!OperadoresPesquisa.contains(operador))
        throw Exception(QStringLiteral("Operador de pesquisa desconhecido: %1").arg(operador));
    return {operador + " " + parametro, v};
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner, const QString& name) : TForm(owner, name) {
    SetCaption("Pesquisa ");
    SetClientSize(540, 438);

    const TToolBarStrip strip = BuildToolBarStrip(this);
    Panel_ToolBar = strip.Panel_ToolBar;
    Panel_TopToolBar = strip.Panel_TopToolBar;
    ToolBar2 = strip.ToolBar1;
    ToolBar2->setObjectName("ToolBar2");
    Bevel_Panel = strip.Bevel_Panel;

    const QSize size(65, 26);
    B_OK = CriaBotao(ToolBar2, "B_OK", "&OK", {}, TGlyph::Ok, size, false);
    B_Cancela = CriaBotao(ToolBar2, "B_Cancela", "&Cancela", {}, TGlyph::Cancel, size, false);
    ToolButton2 = CriaSeparador(ToolBar2, "ToolButton2", 8, true);
    Panel2 = new TPanel(ToolBar2, "Panel2");
    Panel2->SetColor(clWhite);
    Panel2->setFixedWidth(1);
    ToolBar2->Add(Panel2);
    B_Localiza = CriaBotao(ToolBar2, "B_Localiza", "&Localizar", "Localiza um registro", TGlyph::Find, size);
    B_Localiza->SetEnabled(false);
    B_Tabela = CriaBotao(ToolBar2, "B_Tabela", "&Tabela", {}, TGlyph::None, size, false);
    B_Tabela->SetVisible(false);
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };

    Panel1 = new TPanel(this, "Panel1");
    Panel1->setFixedHeight(54);
    SetAlign(Panel1, alTop);
    Word_Search = new TEdit(Panel1, "Word_Search");
    Word_Search->setGeometry(280, 5, 252, 21);
    ComboBox1 = new TComboBox(Panel1, "ComboBox1");
    ComboBox1->setGeometry(8, 5, 170, 21);
    ComboBox2 = new TComboBox(Panel1, "ComboBox2");
    ComboBox2->setGeometry(184, 5, 90, 21);
    ComboBox2->SetItems(OperadoresPesquisa);
    CriaRadiosCaixa(Panel1, {8, 31}, RadioMaiuscula, RadioMinuscula, RadioIdentico);
    Word_Search->OnChange = [this](QObject* s) { Word_SearchChange(s); };
    Word_Search->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
        Word_SearchKeyDown(s, key, shift);
    };

    CriaGradePesquisa(this, Query, DataSource1, DBGrid1);
    Query->AfterOpen = [this](TDataSet* d) { QueryAfterOpen(d); };
    DBGrid1->OnDblClick = [this](QObject* s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn* c) { DBGrid1TitleClick(c); };

    PopupMenu1 = new TPopupMenu(this, "PopupMenu1");
    Pesquisar1 = PopupMenu1->Add("Pesquisar1", "&Localizar", QKeySequence(Qt::Key_F3),
                                 [this](QObject* s) { Pesquisar1Click(s); });
    N1 = PopupMenu1->Add("N1", "-");
    OK1 = PopupMenu1->Add("OK1", "OK", QKeySequence(Qt::Key_Return), [this](QObject* s) { OK1Click(s); });
    Cancela1 = PopupMenu1->Add("Cancela1", "Cancela", QKeySequence(Qt::Key_Escape),
                               [this](QObject* s) { Cancela1Click(s); });
    SetPopupMenu(PopupMenu1);
    TPopupMenu::Attach(DBGrid1, PopupMenu1);
    PopupMenu2 = new TPopupMenu(this, "PopupMenu2");
    Localizar1 = PopupMenu2->Add("Localizar1", "Localizar", QKeySequence(Qt::Key_Return),
                                 [this](QObject* s) { Localizar1Click(s); });
    TPopupMenu::Attach(Word_Search, PopupMenu2);

    siLang_F_PesquisaGlobal5 = new TsiLang(this);
    siLang_F_PesquisaGlobal5->setObjectName("siLang_F_PesquisaGlobal5");
    TraducoesPesquisa(siLang_F_PesquisaGlobal5, name);
    for (const char* n : {"B_Localiza", "Pesquisar1"})
        siLang_F_PesquisaGlobal5->AddCaption(n, {"&Localizar", "&Localizar", "&Find"});
    siLang_F_PesquisaGlobal5->AddCaption("Localizar1", {"Localizar", "Localizar", "Find"});
    siLang_F_PesquisaGlobal5->AddCaption("B_Tabela", {"&Tabela", "&Tabla", "&Table"});
    siLang_F_PesquisaGlobal5->AddHint("B_Localiza",
                                      {"Localiza um registro", "Localiza un registro", "Finds a record"});
    SegueIdioma(siLang_F_PesquisaGlobal5);

    OnShow = [this](QObject* s) { FormShow(s); };
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    SegueIdioma(siLang_F_PesquisaGlobal5);
    const auto fecha = qScopeGuard([this] { Query->Close(); });
    MontaSqlPesquisa(Query, SQL, OrderField);
    Query->Open();
    ConfirmaPosicao(QStringLiteral("Coluna de resultado"), ResultField, Query->FieldCount());

    if (Style == pgWordSearch) {
        ConfirmaPosicao(QStringLiteral("Coluna de pesquisa"), DefaultField, Query->FieldCount());
        ConfirmaPosicao(QStringLiteral("Operador de pesquisa"), DefaultOperator,
                        int(OperadoresPesquisa.size()));
        B_Localiza->SetVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->SetEnabled(true);
        QStringList campos;
        for (const TField* f : Query->Fields())
            campos << f->FieldName();
        ComboBox1->SetItems(campos);
        ComboBox1->SetItemIndex(DefaultField - 1);
        for (int i = ComboBox1->count() - 1; i >= 0; --i) {
            if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID")) {
                ComboBox1->removeItem(i);
                break;
            }
        }
        ComboBox2->SetItemIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        B_Localiza->SetVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->SetEnabled(false);
        Tag = 0;
    }

    if (ShowModal() != mrOk)
        return {};
    return ValorResultado(Query, ResultField);
}

TCaixaPesquisa TF_PesquisaGlobal5::Caixa() const {
    return CaixaEscolhida(RadioMinuscula, RadioIdentico);
}

void TF_PesquisaGlobal5::FormShow(QObject*) {
    if (Tag == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*) {
    B_Localiza->SetEnabled(!Word_Search->Text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_Localiza->Click();
}

void TF_PesquisaGlobal5::Localizar1Click(QObject*) {
    // Run here rather than through the button, so that a search that stops on several rows also
    // stops the move to the grid.
    B_LocalizaClick(B_Localiza);
    SetActiveControl(DBGrid1);
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
    PesquisaPalavra(Query, ComboBox1->Text(), Caixa(), ComboBox2->Text(), Word_Search->Text());
    const int rows = Query->RecordCount();
    if (rows > 1) {
        Query->First();
        Abort();
    }
    if (rows == 1)
        B_OK->Click();
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject*) {
    B_Localiza->Click();
}

void TF_PesquisaGlobal5::B_OKClick(QObject*) {
    SetModalResult(mrOk);
}

void TF_PesquisaGlobal5::OK1Click(QObject*) {
    B_OK->Click();
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject*) {
    B_OK->Click();
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject*) {
    SetModalResult(mrCancel);
}

void TF_PesquisaGlobal5::Cancela1Click(QObject*) {
    B_Cancela->Click();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(TColumn* Column) {
    OrdenaPorCampo(Query, Column->FieldName());
}

void TF_PesquisaGlobal5::QueryAfterOpen(TDataSet*) {
    const QList<TColumn*> columns = DBGrid1->Columns();
    for (int i = 0; i < columns.size(); ++i)
        DBGrid1->setColumnHidden(i, columns[i]->FieldName().toUpper() == QLatin1String("ROWID"));
}
