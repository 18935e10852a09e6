/*
 * Extends the word-search picker into a list that answers texts, either all fields of one row or
 * one column of the rows marked in SEL. The caller fills parametrosPesquisa and calls Open, which
 * runs the statement, ties the view's fixed set of columns to its fields and shows the dialog.
 * Showing it starts a first search at once, limited to active rows when there is a flag column.
 * Every search starts again from the caller's statement, then adds the word condition and, if
 * needed, the flag condition. Open reads its answer from the rows of the last search, then closes
 * the query and resets the parameters.
 */
#include "C_PesquisaGlobal5Report.h"

#include "C_Form5.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TCursorGuard.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TGrid.h"
#include "platform/ui/TGridCanvas.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TSpeedButton.h"

#include <QScopeGuard>

TGlobalForm<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

namespace {

// The constructor creates this many data columns, numbered 2 to 10, and LigaColunas stops filling
// at the same limit.
constexpr int ColunasDeDados = 9;
// Kept in upper case because LigaColunas compares it with field names turned to upper case.
const QString Selecao = QStringLiteral("SEL");

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner)
    : TF_PesquisaGlobal5(owner, "F_PesquisaGlobal5Report") {
    UPD_Query = new TUpdateSQL(this, "UPD_Query");
    // Marking a row is an edit of SEL. With cached updates, Post keeps that edit in the dataset,
    // and nothing in this class applies it to the database.
    Query->CachedUpdates = true;
    Query->UpdateObject = UPD_Query;

    pnlAtivo = new TPanel(Panel1, "pnlAtivo");
    pnlAtivo->setGeometry(360, 29, 170, 22);
    chkAtivos = new TCheckBox(pnlAtivo, "chkAtivos", "Ativos");
    chkAtivos->setGeometry(2, 2, 80, 18);
    // Checked before OnClick is assigned, so building the dialog doesn't start a search.
    chkAtivos->SetChecked(true);
    chkInativos = new TCheckBox(pnlAtivo, "chkInativos", "Inativos");
    chkInativos->setGeometry(86, 2, 80, 18);
    chkAtivos->OnClick = [this](QObject* s) { chkAtivosClick(s); };
    chkInativos->OnClick = [this](QObject* s) { chkInativosClick(s); };

    // The view takes the plain grid's place.
    DBGrid1->hide();
    cxGrid1 = new TGrid(this, "cxGrid1");
    SetAlign(cxGrid1, alClient);
    cxGrid1DBTableView1 = new TGridView(cxGrid1, "cxGrid1DBTableView1");
    cxGrid1DBTableView1->SetDataSource(DataSource1);
    cxGrid1DBTableView1->SetColumnSorting(false);
    grdColunSelecionado = cxGrid1DBTableView1->CreateColumn("grdColunSelecionado");
    // The same values that Marca and the double click write to SEL, and Open looks for 1 when it
    // collects the marked rows.
    grdColunSelecionado->SetCheckBox(QString("1"), QString("0"));
    for (int i = 2; i <= ColunasDeDados + 1; ++i) {
        TGridColumn* c = cxGrid1DBTableView1->CreateColumn(QString("cxGrid1DBTableView1Column%1").arg(i));
        c->SetReadOnly(true);
        c->SetHeaderAlignment(Qt::AlignHCenter);
        ColunasDados << c;
    }
    grdAtivo = cxGrid1DBTableView1->CreateColumn("grdAtivo");
    // Ties the flag field to the view without showing it; the cell drawing reads the flag to
    // colour the row.
    grdAtivo->SetVisible(false);
    cxGrid1DBTableView1->OnDblClick = [this](QObject* s) { cxGrid1DBTableView1DblClick(s); };
    cxGrid1DBTableView1->OnCustomDrawCell = [this](TGridView* v, TGridCanvas& c, const TGridCellViewInfo& i,
                                                   bool& done) {
        cxGrid1DBTableView1CustomDrawCell(v, c, i, done);
    };
    TPopupMenu::Attach(cxGrid1DBTableView1, PopupMenu1);

    pnlMultiplasSelecao = new TPanel(this, "pnlMultiplasSelecao");
    pnlMultiplasSelecao->setFixedHeight(30);
    SetAlign(pnlMultiplasSelecao, alBottom);
    const auto botao = [this](const QString& name, const QString& hint, TGlyph glyph, int left) {
        auto* b = new TSpeedButton(pnlMultiplasSelecao, name);
        b->SetGlyph(glyph);
        b->SetHint(hint);
        b->SetShowHint(true);
        b->setGeometry(left, 3, 26, 24);
        return b;
    };
    b_SelecionarTodos = botao("b_SelecionarTodos", "Selecionar Todos", TGlyph::Ok, 4);
    b_DesmarcarTodos = botao("b_DesmarcarTodos", "Desmarcar Todos", TGlyph::Cancel, 32);
    b_InverterSelecao = botao("b_InverterSelecao", "Inverter Seleção", TGlyph::Undo, 60);
    b_SelecionarTodos->OnClick = [this](QObject* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos->OnClick = [this](QObject* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao->OnClick = [this](QObject* s) { b_InverterSelecaoClick(s); };

    OnCloseQuery = [this](QObject* s, bool& can) { FormCloseQuery(s, can); };
    LimpaParametros();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::LimpaParametros() {
    parametrosPesquisa = TParametrosPesquisa();
}

// Starts from the caller's text each time, so conditions from an earlier search are gone. It also
// opens the query, which gives LigaColunas and PesquisaPalavra the fields they look up.
void TF_PesquisaGlobal5Report::MontaSQL() {
    Query->Close();
    Query->SQL().Assign(QStringList{"SELECT T.*  FROM ("} + LinhasDoComando(parametrosPesquisa.Sql) +
                        QStringList{") T ", MarcaWhere, MarcaOrderBy});
    Query->Open();
}

bool TF_PesquisaGlobal5Report::FiltroAtivoVisivel() const {
    return !parametrosPesquisa.nomeCampoAtivo.isEmpty();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
    SegueIdioma();
    // Runs after the answer has been built, on success, cancel or error alike. The reference p
    // points at the member being reset, so nothing may use it after this guard.
    const auto fecha = qScopeGuard([this] {
        Query->Close();
        LimpaParametros();
    });
    TParametrosPesquisa& p = parametrosPesquisa;
    const bool multipla = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setVisible(multipla);
    grdColunSelecionado->SetVisible(multipla);
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains("ATIVO"))
        p.nomeCampoAtivo = "ATIVO";
    // Field names are compared in upper case below and in LigaColunas, so the flag's name has to
    // be too.
    p.nomeCampoAtivo = p.nomeCampoAtivo.toUpper();
    pnlAtivo->setVisible(FiltroAtivoVisivel());
    chkAtivos->setVisible(!p.EscondeCheckAtivoInativo);
    chkInativos->setVisible(!p.EscondeCheckAtivoInativo);

    MontaSQL();
    B_Localiza->SetVisible(true);
    Panel1->setVisible(true);
    Pesquisar1->SetEnabled(true);
    LigaColunas();

    QStringList campos;
    for (const TField* f : Query->Fields())
        if (f->FieldName().toUpper() != p.nomeCampoAtivo)
            campos << f->FieldName();
    // With few columns they share the grid's width; otherwise each keeps its own.
    cxGrid1DBTableView1->SetColumnAutoWidth(campos.size() <= 3);
    if (multipla)
        campos.removeAll(Selecao);
    ComboBox1->SetItems(campos);
    // DefaultField counts in the list without SEL (in multiple selection) and without the flag.
    // For SEL, CODIGO, NOME, ATIVO, the value 2 gives index 1, NOME. ResultField counts
    // differently: from 0 over all the fields, so 1 is CODIGO.
    ComboBox1->SetItemIndex(p.DefaultField.toInt() - 1);
    ComboBox2->SetItemIndex(p.DefaultOperator.toInt() - 1);
    Tag = 1;

    if (ShowModal() != mrOk)
        return std::nullopt;
    QStringList lista;
    // A search that leaves one row confirms without any mark, so even in multiple selection a lone
    // row is answered whole, all its fields in order, instead of only the ResultField column.
    const bool linhaUnica = Query->RecordCount() == 1;
    if (!multipla || linhaUnica) {
        for (const TField* f : Query->Fields())
            lista << f->AsString();
        return lista;
    }
    const int coluna = p.ResultField.toInt();
    // The check counts from 1 and ResultField from 0, hence the added 1: with four fields, 3 is
    // the last position accepted.
    ConfirmaPosicao(QStringLiteral("Coluna de resultado"), coluna + 1, Query->FieldCount());
    Query->DisableControls();
    const auto volta = qScopeGuard([this] { Query->EnableControls(); });
    // Visits only the rows of the last search. If none is marked the answer is an empty list,
    // which differs from the nullopt of a cancel.
    for (Query->First(); !Query->Eof(); Query->Next())
        if (Query->FieldByName(Selecao)->AsInteger() == 1)
            lista << Query->Field(coluna)->AsString();
    return lista;
}

void TF_PesquisaGlobal5Report::LigaColunas() {
    const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
    int dados = 0;
    // Cleared first so that no column keeps a field name from the previous caller's statement.
    for (TGridColumn* c : ColunasDados)
        c->SetFieldName({});
    grdAtivo->SetFieldName(parametrosPesquisa.nomeCampoAtivo);
    grdColunSelecionado->SetFieldName(multipla ? Selecao : QString());
    grdColunSelecionado->SetCaption(multipla ? QString() : Selecao);
    for (const TField* f : Query->Fields()) {
        const QString nome = f->FieldName();
        if ((multipla && nome.toUpper() == Selecao) || nome.toUpper() == parametrosPesquisa.nomeCampoAtivo)
            continue;
        // Fields past the ninth have no column in the view, but they remain in the query: they can
        // be searched and are part of a whole-row answer.
        if (dados == ColunasDeDados)
            break;
        TGridColumn* c = ColunasDados[dados++];
        c->SetFieldName(nome);
        c->SetCaption(nome);
    }
    for (int i = 0; i < ColunasDados.size(); ++i)
        ColunasDados[i]->SetVisible(i < dados);
}

void TF_PesquisaGlobal5Report::FormShow(QObject*) {
    Word_Search->setFocus(Qt::OtherFocusReason);
    Word_Search->selectAll();
    {
        // Each change of a check box would otherwise start its own search; with the signals
        // blocked, only the one at the end of this method runs.
        const QSignalBlocker a(chkAtivos), b(chkInativos);
        chkInativos->SetChecked(false);
        chkAtivos->SetChecked(true);
    }
    // Since a single row confirms itself, a list of one row can close the dialog as soon as it
    // opens.
    B_LocalizaClick(B_Localiza);
}

// Unlike the base version it doesn't call Abort on several rows, so Localizar1Click goes on and
// moves the focus to the view.
void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*) {
    const bool filtro = FiltroAtivoVisivel();
    // With both boxes clear no row could qualify; the user is told and the rows of the previous
    // search stay.
    if (filtro && !chkAtivos->Checked() && !chkInativos->Checked()) {
        Dialogs::Information("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
        return;
    }
    MontaSQL();
    TCursorGuard hourglass;
    PesquisaPalavra(Query, ComboBox1->Text(), Caixa(), ComboBox2->Text(), Word_Search->Text());
    // Only one box checked means a condition: = 1 for Ativos, = 0 for Inativos. With both checked
    // every row is wanted, so no line is added.
    if (filtro && chkAtivos->Checked() != chkInativos->Checked()) {
        QStringList linhas = Query->SQL().Lines();
        // From the end, so the line found is the one PesquisaPalavra has just added and not a
        // WHERE line of the caller's. The AND goes right below it, ahead of the ordering marker.
        for (int i = int(linhas.size()) - 1; i >= 0; --i) {
            if (linhas[i].startsWith("WHERE ")) {
                linhas.insert(i + 1, "AND " + ColunaSql(Query, parametrosPesquisa.nomeCampoAtivo) +
                                         (chkAtivos->Checked() ? " = 1" : " = 0"));
                break;
            }
        }
        Query->SQL().Assign(linhas);
        Query->Open();
    }
    const int linhas = Query->RecordCount();
    if (linhas == 1)
        B_OK->Click();
    else if (linhas > 1)
        Query->First();
}

void TF_PesquisaGlobal5Report::Localizar1Click(QObject*) {
    B_LocalizaClick(B_Localiza);
    SetActiveControl(cxGrid1DBTableView1);
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject*) {
    B_Localiza->Click();
}

void TF_PesquisaGlobal5Report::chkInativosClick(QObject*) {
    B_Localiza->Click();
}

// In multiple selection the row is marked before confirming, so it joins those already marked. It
// sets 1 rather than switching, so double-clicking a marked row keeps it in the answer.
void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject*) {
    if (!Query->Active() || Query->IsEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        Query->Edit();
        Query->FieldByName(Selecao)->SetAsInteger(1);
        Query->Post();
    }
    B_OK->Click();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(TGridView*, TGridCanvas& ACanvas,
                                                                 const TGridCellViewInfo& AViewInfo, bool&) {
    if (AViewInfo.Selected) {
        ACanvas.BrushColor = QColor(10, 36, 106);
        ACanvas.FontColor = Qt::white;
    } else {
        // Without a flag column every row counts as active. With one, anything other than 1 is
        // drawn in red, a null included, since its text is empty.
        const bool ativo =
            !FiltroAtivoVisivel() ||
            AViewInfo.Value(parametrosPesquisa.nomeCampoAtivo).toString() == QLatin1String("1");
        ACanvas.FontColor = ativo ? QColor(Qt::black) : QColor(Qt::red);
    }
    ACanvas.FillRect(AViewInfo.Bounds);
}

// Passes each row's current SEL to novo and stores what it returns. The walk ends past the last
// row, so the guard first restores the starting row and then reconnects the controls, which keeps
// the view from following the walk.
void TF_PesquisaGlobal5Report::Marca(const std::function<int(int)>& novo) {
    if (!Query->Active() || Query->IsEmpty())
        return;
    const int atual = Query->RecNo();
    Query->DisableControls();
    const auto volta = qScopeGuard([&] {
        Query->SetRecNo(atual);
        Query->EnableControls();
    });
    for (Query->First(); !Query->Eof(); Query->Next()) {
        Query->Edit();
        TField* sel = Query->FieldByName(Selecao);
        sel->SetAsInteger(novo(sel->AsInteger()));
        Query->Post();
    }
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject*) {
    Marca([](int) { return 1; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject*) {
    Marca([](int) { return 0; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject*) {
    // Any value other than 0 counts as marked and becomes 0.
    Marca([](int sel) { return sel == 0 ? 1 : 0; });
}

// After an OK the parameters must survive the closing, because Open still reads ResultField from
// them once ShowModal returns.
void TF_PesquisaGlobal5Report::FormCloseQuery(QObject*, bool&) {
    if (ModalResult() != mrOk)
        LimpaParametros();
}
