/*
 * Builds the list window and keeps its buttons in step with the data. The constructor wires every
 * control to a handler, and FormShow then reads the user's rights together with the main query.
 * After that the button states are worked out from the rights flags and from whether MainTable has
 * rows, again after each open, post or delete. Menu items forward to the tool bar buttons, so each
 * action has one path. Filter criteria travel by copy between Q_Criterio_Filtro2 and the dialog,
 * which exists only while a filter runs.
 */
#include "C_EntryGrid5.h"

#include "C_Form5.h"
#include "data/U_Datamodule_Library.h"
#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlDialect.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/lang/TsiLang.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TGridBandedView.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolSeparator.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

std::function<std::unique_ptr<TDialogoFiltro>(TF_EntryGrid5*)> TF_EntryGrid5::CriaDialogoFiltro;
std::function<std::unique_ptr<TListagemGrade>()> TF_EntryGrid5::CriaListagem;

namespace {

// Answers null while DataModule_Library is null instead of reading through it; the constructor
// hands that null on to the translator as it is.
TsiLangDispatcher* dispatcher() {
    return DataModule_Library ? DataModule_Library->siLangDispatcher_Main : nullptr;
}

} // namespace

// The list's stored criteria and the dialog's own table are both set up here, so their columns
// stand in the same order. CopiaCriterios depends on that, because it copies by position and not
// by name.
void PreparaCriterios(TQuery* Criterio, TUpdateSQL* Upd) {
    Criterio->SetDatabaseName(Data_Base);
    Criterio->SetKnownColumns({{"CONECTOR", ftString, 2},
                               {"CAMPO", ftString, 30},
                               {"OPERADOR", ftString, 15},
                               {"VALOR1", ftString, 40},
                               {"VALOR2", ftString, 40}});
    Upd->ModifySQL().Add("/* inserido para permitir alterar */");
    Upd->InsertSQL().Add("/* inserido para permitir inserir */");
    Upd->DeleteSQL().Add("/* inserido para permitir excluir */");
    Criterio->CachedUpdates = true;
    Criterio->UpdateObject = Upd;
}

TF_EntryGrid5::TF_EntryGrid5(QWidget* owner, const QString& name) : TForm(owner, name) {
    SetCaption("EntryGrid5");
    SetClientSize(619, 323);

    Template_Panel1 = new TPanel(this, "Template_Panel1");
    Template_Panel1->setFixedHeight(41);
    SetAlign(Template_Panel1, alTop);
    // Must come before the buttons: ToolBar1 is assigned nowhere else in this constructor, and
    // every separator and button below takes it as its parent.
    CriaFaixa(this, Template_Panel1);

    const QSize size(65, 26);
    Template_Separator1 = CriaSeparador(ToolBar1, "Template_Separator1", 5, false);
    B_Novo = CriaBotao(ToolBar1, "B_Novo", "&Novo", "Cria um novo registro", TGlyph::New, size, false);
    B_Altera = CriaBotao(ToolBar1, "B_Altera", "&Altera", "Altera o registro corrente", TGlyph::Edit, size);
    B_Exclui = CriaBotao(ToolBar1, "B_Exclui", "&Exclui", "Exclui o registro corrente", TGlyph::Delete, size);
    Template_Separator2 = CriaSeparador(ToolBar1, "Template_Separator2", 8, true);
    B_Localiza =
        CriaBotao(ToolBar1, "B_Localiza", "&Localiza", "Localiza um registro", TGlyph::Find, size, false);
    B_Pesquisa_Principal = CriaBotao(ToolBar1, "B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro",
                                     TGlyph::Find, size, false);
    // Starts hidden and gets no click handler here; B_Localiza is the search button that shows by
    // default.
    B_Pesquisa_Principal->SetVisible(false);
    B_Filtro = CriaBotao(ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados", TGlyph::Filter, size);
    B_Print =
        CriaBotao(ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência", TGlyph::Print, size);
    Template_Separator3 = CriaSeparador(ToolBar1, "Template_Separator3", 8, true);
    B_Sair = CriaBotao(ToolBar1, "B_Sair", "&Sair", "Fechar a janela", TGlyph::Exit, size);

    // The lambdas call virtual methods, so a descendant's override runs when the button is
    // clicked, although the binding is made here in the base constructor.
    B_Altera->OnClick = [this](QObject* s) { B_AlteraClick(s); };
    // The guard also runs when B_ExcluiClick throws, and it covers a descendant's override because
    // the virtual call is made inside it.
    B_Exclui->OnClick = [this](QObject* s) {
        // A refused delete puts the record back: the buttons follow the list whatever happened.
        const auto estados = qScopeGuard([this] { Ativa_Desativa_Botoes(); });
        B_ExcluiClick(s);
    };
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    B_Filtro->OnClick = [this](QObject* s) { B_FiltroClick(s); };
    B_Print->OnClick = [this](QObject* s) { B_PrintClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };

    PopupMenu1 = new TPopupMenu(this, "PopupMenu1");
    Novo1 = PopupMenu1->Add("Novo1", "&Novo", QKeySequence(Qt::Key_Insert),
                            [this](QObject* s) { Novo1Click(s); });
    Altera1 = PopupMenu1->Add("Altera1", "&Altera", QKeySequence(Qt::ALT | Qt::Key_Return),
                              [this](QObject* s) { Altera1Click(s); });
    Exclui1 = PopupMenu1->Add("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete),
                              [this](QObject* s) { Exclui1Click(s); });
    N1 = PopupMenu1->Add("N1", "-");
    Filtro1 = PopupMenu1->Add("Filtro1", "&Filtro", QKeySequence(Qt::CTRL | Qt::Key_F),
                              [this](QObject* s) { Filtro1Click(s); });
    Imprime1 = PopupMenu1->Add("Imprime1", "&Imprime", QKeySequence(Qt::CTRL | Qt::Key_P),
                               [this](QObject* s) { Imprime1Click(s); });
    N2 = PopupMenu1->Add("N2", "-");
    Sair1 = PopupMenu1->Add("Sair1", "&Sair", QKeySequence(Qt::ALT | Qt::Key_F4),
                            [this](QObject* s) { Sair1Click(s); });
    SetPopupMenu(PopupMenu1);

    MainTable = new TQuery(this, "MainTable");
    MainTable->SetDatabaseName(Data_Base);
    UPD_MainTable = new TUpdateSQL(this, "UPD_MainTable");
    MainTable->CachedUpdates = true;
    MainTable->UpdateObject = UPD_MainTable;
    // Opening, posting and deleting can each change whether the list has rows, so all three lead
    // to Ativa_Desativa_Botoes.
    MainTable->AfterOpen = [this](TDataSet* d) { MainTableAfterOpen(d); };
    MainTable->AfterPost = [this](TDataSet* d) { MainTableAfterPost(d); };
    MainTable->AfterDelete = [this](TDataSet* d) { MainTableAfterDelete(d); };
    DS_MainTable = new TDataSource(this, "DS_MainTable");
    DS_MainTable->SetDataSet(MainTable);

    Q_Criterio_Filtro2 = new TQuery(this, "Q_Criterio_Filtro2");
    Upd_Criterio = new TUpdateSQL(this, "Upd_Criterio");
    PreparaCriterios(Q_Criterio_Filtro2, Upd_Criterio);

    siLang_F_EntryGrid5 = new TsiLang(this);
    siLang_F_EntryGrid5->setObjectName("siLang_F_EntryGrid5");
    // Gives the same texts, in the order Portuguese, Spanish, English, to each name in the list. A
    // button and its menu item share one call and so cannot drift apart: B_Altera and Altera1 both
    // get "&Altera", "&Edita" and "&Edit".
    const auto caption = [this](const QStringList& names, const QStringList& texts) {
        for (const QString& n : names)
            siLang_F_EntryGrid5->AddCaption(n, texts);
    };
    caption({"B_Novo", "Novo1"}, {"&Novo", "&Nuevo", "&New"});
    caption({"B_Altera", "Altera1"}, {"&Altera", "&Edita", "&Edit"});
    caption({"B_Exclui", "Exclui1"}, {"&Exclui", "&Borra", "&Delete"});
    caption({"B_Localiza"}, {"&Localiza", "En&contra", "F&ind"});
    caption({"B_Pesquisa_Principal"}, {"&Pesquisa", "Bús&queda", "&Search"});
    caption({"B_Filtro", "Filtro1"}, {"&Filtro", "&Filtro", "&Filter"});
    caption({"B_Print", "Imprime1"}, {"&Imprime", "&Imprime", "&Print"});
    caption({"B_Sair", "Sair1"}, {"&Sair", "&Salir", "E&xit"});
    // The listing's title is this text followed by the window's caption.
    siLang_F_EntryGrid5->AddString("IDS_0", {"Listagem ", "Listado ", "Report "});
    siLang_F_EntryGrid5->SetLangDispatcher(dispatcher());

    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnClose = [this](QObject* s, TCloseAction& action) { FormClose(s, action); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    OnKeyPress = [this](QObject* s, char16_t& key) { FormKeyPress(s, key); };
}

TF_EntryGrid5::~TF_EntryGrid5() = default;

void TF_EntryGrid5::FormCreate(QObject*) {}

// With this default the show reads just the rights and MainTable.
QList<TQuery*> TF_EntryGrid5::PreparaAbertura() {
    return {};
}

// The order matters: the criteria table opens first, reads sent earlier are awaited before
// messages may run, and the button states come last because they need both the rights and the
// rows.
void TF_EntryGrid5::FormShow(QObject*) {
    Q_Criterio_Filtro2->Open();
    // Reads sent ahead hold the host's session until answered: the host may run while messages do.
    TDatabase& db = MainTable->ResolveDatabase();
    db.AwaitSent();
    // The window shows before its reads go to the server; when their answers are already here,
    // it is painted once, with its rows, as soon as the show is over.
    if (!db.ReadAheadWaiting())
        Application()->ProcessMessages();
    // The rights, the descendant's own reads and the first search go to the server together.
    TQuery direitos;
    PreparaDireitos(direitos);
    // Set before the joint open so that read-ahead is also forgotten when PreparaAbertura or one
    // of the opens throws.
    const auto esquece = qScopeGuard([this] { MainTable->ResolveDatabase().ForgetReadAhead(); });
    // PreparaAbertura is called while this list is being built, so MainTable's parameters are in
    // place before anything opens. The rights query goes first and MainTable last.
    TQuery::OpenTogether(QList<TQuery*>{&direitos} << PreparaAbertura() << MainTable);
    const TDireitos rights = DireitosDe(direitos);
    NO_Insert = rights.NO_Insert;
    NO_Update = rights.NO_Update;
    NO_Delete = rights.NO_Delete;
    // An AfterOpen fired during the joint open would still see the old rights flags, so the states
    // are worked out once more with the new ones.
    Ativa_Desativa_Botoes();
}

// The criteria live only in the table's cache, so they are dropped here and the next show starts
// with an empty list. MainTable stays open until FormDestroy.
void TF_EntryGrid5::FormClose(QObject*, TCloseAction&) {
    Q_Criterio_Filtro2->Close();
}

void TF_EntryGrid5::FormDestroy(QObject*) {
    MainTable->Close();
}

void TF_EntryGrid5::FormKeyPress(QObject*, char16_t& Key) {
    TrataEnter(this, Key, {});
}

void TF_EntryGrid5::B_AlteraClick(QObject*) {}

void TF_EntryGrid5::B_ExcluiClick(QObject*) {}

void TF_EntryGrid5::B_LocalizaClick(QObject*) {
    SetActiveControl(nullptr);
}

// The saved criteria go into the dialog before it runs and come back only if it reports OK. A
// cancelled or rejected filter therefore leaves Q_Criterio_Filtro2 as it was.
void TF_EntryGrid5::B_FiltroClick(QObject*) {
    if (!CriaDialogoFiltro)
        return;
    const std::unique_ptr<TDialogoFiltro> dialog = CriaDialogoFiltro(this);
    // Declared after the dialog, so it is undone first: F_FiltroGlobal2 gets its former value back
    // before the dialog is destroyed, even when an exception leaves this method.
    const QScopedValueRollback esquece(F_FiltroGlobal2, dialog.get());
    CopiaCriterios(dialog->Q_Criterio(), Q_Criterio_Filtro2);
    dialog->Filtro(MainTable);
    if (dialog->OK())
        CopiaCriterios(Q_Criterio_Filtro2, dialog->Q_Criterio());
}

void TF_EntryGrid5::B_PrintClick(QObject*) {
    QWidget* grade = Grid;
    if (!grade)
        grade = cxGridTV;
    if (!grade)
        grade = cxGridBandTV;
    if (!grade || !CriaListagem)
        return;
    const std::unique_ptr<TListagemGrade> listagem = CriaListagem();
    listagem->CriaRelatorio(grade);
    // IDS_0 ends in a space because the caption is joined straight on: "Listagem " and
    // "EntryGrid5" give "Listagem EntryGrid5".
    listagem->SetTitulo(siLang_F_EntryGrid5->GetText("IDS_0") + Caption());
    listagem->Preview();
}

void TF_EntryGrid5::B_SairClick(QObject*) {
    Close();
}

// The menu handlers press the button instead of calling its handler, so whatever is bound to the
// button's OnClick runs, including the descendant's action for B_Novo and the state refresh around
// B_Exclui.
void TF_EntryGrid5::Novo1Click(QObject*) {
    B_Novo->Click();
}
void TF_EntryGrid5::Altera1Click(QObject*) {
    B_Altera->Click();
}
void TF_EntryGrid5::Exclui1Click(QObject*) {
    B_Exclui->Click();
}
void TF_EntryGrid5::Filtro1Click(QObject*) {
    B_Filtro->Click();
}
void TF_EntryGrid5::Imprime1Click(QObject*) {
    B_Print->Click();
}
void TF_EntryGrid5::Sair1Click(QObject*) {
    B_Sair->Click();
}

void TF_EntryGrid5::MainTableAfterOpen(TDataSet*) {
    Ativa_Desativa_Botoes();
}
void TF_EntryGrid5::MainTableAfterPost(TDataSet*) {
    Ativa_Desativa_Botoes();
}
void TF_EntryGrid5::MainTableAfterDelete(TDataSet*) {
    Ativa_Desativa_Botoes();
}

// B_Novo follows the right alone, since a record can be added to an empty list. For an open list
// without rows and no rights flag set, B_Novo is on and B_Exclui and B_Print are off; with rows
// and NO_Delete set, B_Exclui is off and B_Print is on.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo->SetEnabled(!NO_Insert);
    // Active is asked first, so IsEmpty is not called on a closed query.
    const bool rows = MainTable->Active() && !MainTable->IsEmpty();
    // A hidden button is skipped and keeps its last enabled state, which its menu item then copies
    // below.
    if (B_Altera->Visible())
        B_Altera->SetEnabled(rows);
    if (B_Exclui->Visible())
        B_Exclui->SetEnabled(rows && !NO_Delete);
    if (B_Print->Visible())
        B_Print->SetEnabled(rows);
    // The items copy the finished button states, so these lines must stay after the block above.
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());
    Imprime1->SetEnabled(B_Print->Enabled());
}

void TF_EntryGrid5::CliqueTitulo(TColumn* Column) {
    OrdenaPorColuna(Column);
}

// The search by name covers all of this window's child objects, at any depth. A missing view or
// one not tied to a TQuery raises an exception, while a view without a focused column is left
// unsorted. The column passed in is not used.
void TF_EntryGrid5::CliqueTituloCxGrid(TGridView* pGrid, TGridColumn*) {
    auto* view = findChild<TGridView*>(pGrid->objectName());
    if (!view)
        throw Exception("Visão de grade não encontrada: " + pGrid->objectName());
    auto* query = view->DataSource() ? qobject_cast<TQuery*>(view->DataSource()->DataSet()) : nullptr;
    if (!query)
        throw Exception("A grade não está ligada a uma consulta");
    TGridColumn* focused = view->FocusedColumn();
    if (!focused)
        return;
    // Only an ascending mark gives DESC; an unsorted or descending column gives ASC. Clicking an
    // unsorted column thus asks for ASC first, and DESC once it carries the ascending mark.
    const QString direction =
        Iif(focused->SortOrder() == soAscending, QStringLiteral("DESC"), QStringLiteral("ASC")).toString();
    OrdenaPorCampo(query, focused->FieldName(), direction);
}

// Closing and reopening is what empties Destino, as a criteria table opens without rows. Origem
// must already be open, and its cursor is left at the end.
void TF_EntryGrid5::CopiaCriterios(TQuery* Destino, TQuery* Origem) {
    Destino->Close();
    Destino->Open();
    const int fields = qMin(Destino->FieldCount(), Origem->FieldCount());
    for (Origem->First(); !Origem->Eof(); Origem->Next()) {
        // In the dialog's table a new row is filled with defaults by Q_CriterioAfterInsert. The
        // values are assigned after Append, so the copied ones win.
        Destino->Append();
        for (int i = 0; i < fields; ++i)
            Destino->Field(i)->SetValue(Origem->Field(i)->Value());
        Destino->Post();
    }
}
