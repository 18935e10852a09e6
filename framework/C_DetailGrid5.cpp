#include "C_DetailGrid5.h"

#include "C_Form5.h"
#include "data/U_Datamodule_Library.h"
#include "data/U_Funcoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/lang/TsiLang.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TFieldDataLink.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolSeparator.h"

#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>

namespace {

const QString ClassSpeedButton = QStringLiteral("TSpeedButton");
const QString ClassMenuItem = QStringLiteral("TMenuItem");
const QString ClassDBGrid = QStringLiteral("TDBGrid");
const QString TransacaoDesfeita =
    QStringLiteral("A transação foi desfeita pelo servidor após um erro; nada foi gravado.");

bool editing(const TQuery* table) {
    return table->State() == dsEdit || table->State() == dsInsert;
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget* owner, const QString& name) : TForm(owner, name) {
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientSize(525, 347);
    KeyPreview = true;

    CriaFaixa(this, this);
    const QSize size(70, 26);
    Template_Separator1 = CriaSeparador(ToolBar1, "Template_Separator1", 5, false);
    B_Novo = CriaBotao(ToolBar1, "B_Novo", "&Novo", "Gravar e inserir um registro", TGlyph::New, size);
    B_Grava = CriaBotao(ToolBar1, "B_Grava", "&Grava", "Gravar e fechar a tela", TGlyph::Save, size);
    Template_Separator2 = CriaSeparador(ToolBar1, "Template_Separator2", 8, true);
    B_Sair = CriaBotao(ToolBar1, "B_Sair", "&Sair", "Fechar a janela", TGlyph::Exit, size);
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };

    PopupMenu1 = new TPopupMenu(this, "PopupMenu1");
    Novo1 = PopupMenu1->Add("Novo1", "&Novo", QKeySequence(Qt::Key_Insert),
                            [this](QObject* s) { Novo1Click(s); });
    Grava1 = PopupMenu1->Add("Grava1", "&Grava", QKeySequence(Qt::CTRL | Qt::Key_S),
                             [this](QObject* s) { Grava1Click(s); });
    N1 = PopupMenu1->Add("N1", "-");
    Sair1 = PopupMenu1->Add("Sair1", "&Sair", QKeySequence(Qt::Key_Escape),
                            [this](QObject* s) { Sair1Click(s); });
    SetPopupMenu(PopupMenu1);

    PopupMenu2 = new TPopupMenu(this, "PopupMenu2");
    Adiciona1 = PopupMenu2->Add("Adiciona1", "&Adiciona", QKeySequence(Qt::Key_Insert));
    Modifica1 = PopupMenu2->Add("Modifica1", "&Modifica", QKeySequence(Qt::Key_Return));
    Exclui1 = PopupMenu2->Add("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete));

    siLang_F_DetailGrid5 = new TsiLang(this);
    siLang_F_DetailGrid5->setObjectName("siLang_F_DetailGrid5");
    const auto caption = [this](const QStringList& names, const QStringList& texts) {
        for (const QString& n : names)
            siLang_F_DetailGrid5->AddCaption(n, texts);
    };
    caption({"B_Novo", "Novo1"}, {"&Novo", "&Nuevo", "&New"});
    caption({"B_Sair", "Sair1"}, {"&Sair", "&Salir", "E&xit"});
    caption({"Adiciona1"}, {"&Adiciona", "&Añade", "&Adds"});
    caption({"Exclui1"}, {"&Exclui", "&Borra", "&Delete"});
    caption({"B_Grava", "Grava1"}, {"&Grava"});
    caption({"Modifica1"}, {"&Modifica"});
    siLang_F_DetailGrid5->AddString(
        "IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
    siLang_F_DetailGrid5->AddString("IDS_1", {"Dados alterados. Deseja gravar o registro?",
                                              "Desea gravar el registro?", "Do you save record?"});
    siLang_F_DetailGrid5->SetLangDispatcher(DataModule_Library ? DataModule_Library->siLangDispatcher_Main
                                                               : nullptr);

    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnActivate = [this](QObject* s) { FormActivate(s); };
    OnClose = [this](QObject* s, TCloseAction& action) { FormClose(s, action); };
    OnKeyPress = [this](QObject* s, char16_t& key) { FormKeyPress(s, key); };
}

// --- record operations

void TF_DetailGrid5::LeDireitosUsuario() {
    const TDireitos rights = LeDireitos();
    NO_Insert = rights.NO_Insert;
    NO_Update = rights.NO_Update;
    NO_Delete = rights.NO_Delete;
}

void TF_DetailGrid5::NovoRegistro(TQuery* MTable) {
    MainTable = MTable;
    LeDireitosUsuario();
    DesfazBloqueio();
    Novo();
    MostraEditando();
}

void TF_DetailGrid5::AlteraRegistro(TQuery* MTable) {
    MainTable = MTable;
    LeDireitosUsuario();
    if (!OnShow && SavedObjectsCount > 0)
        OnShow = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    Altera();
    MostraEditando();
}

// The modal display of a record being inserted or changed; what is still unsaved when it ends is
// discarded.
void TF_DetailGrid5::MostraEditando() {
    ConexaoPerdida = false;
    ShowModal();
    if (editing(MainTable))
        MainTable->Cancel();
}

// The record is only looked at: its controls do not start an edit, closing asks nothing, and
// whatever a handler changed meanwhile is taken back, so nothing of it is left for a later save.
void TF_DetailGrid5::ConsultaRegistro(TQuery* MTable) {
    MainTable = MTable;
    const QScopedValueRollback consultando(Consultando, true);
    struct Estado {
        QPointer<QObject> object;
        bool enabled;
    };
    QList<Estado> states;
    for (QObject* o : std::initializer_list<QObject*>{B_Grava, B_Novo, Grava1, Novo1}) {
        states.append({o, o->property("enabled").toBool()});
        o->setProperty("enabled", false);
    }
    QList<QPair<QPointer<TDataSource>, bool>> sources;
    for (TDataSource* source : MainTable->DataSources()) {
        sources.append({source, AutoEdit(source)});
        SetAutoEdit(source, false);
    }
    const bool pendentes = MainTable->UpdatesPending();
    const auto devolve = qScopeGuard([&] {
        for (const Estado& s : std::as_const(states))
            if (s.object)
                s.object->setProperty("enabled", s.enabled);
        for (const auto& [source, autoEdit] : std::as_const(sources))
            if (source)
                SetAutoEdit(source, autoEdit);
        if (!MainTable->Active())
            return;
        if (editing(MainTable))
            MainTable->Cancel();
        if (!pendentes && MainTable->UpdatesPending())
            MainTable->CancelUpdates();
    });
    ShowModal();
}

void TF_DetailGrid5::ExcluiRegistro(TQuery* MTable, bool Pergunta, int Retorno) {
    if (Pergunta)
        Retorno = Dialogs::Confirm(siLang_F_DetailGrid5->GetText("IDS_0"));
    if (Retorno != mrYes)
        return;
    MainTable = MTable;
    const TBookmark escolhido = MainTable->GetBookmark();
    Transacao(
        [this] {
            MainTable->Delete();
            MainTable->ApplyUpdates();
            if (OnCommit)
                OnCommit(true);
        },
        [this, escolhido] {
            // The record comes back and is current again, as the user chose it; what follows the
            // current record (button states of the caller) follows it again.
            Cancela();
            if (MainTable->BookmarkValid(escolhido))
                MainTable->GotoBookmark(escolhido);
            if (const TDataSetNotifyEvent scrolled = MainTable->AfterScroll)
                scrolled(MainTable);
        });
}

// --- steps

// A refused insert (its insert event failed) leaves no blank record behind.
void TF_DetailGrid5::Novo() {
    try {
        MainTable->Insert();
    } catch (...) {
        if (editing(MainTable))
            MainTable->Cancel();
        throw;
    }
}

void TF_DetailGrid5::Altera() {
    MainTable->Edit();
}

void TF_DetailGrid5::Grava() {
    Transacao(
        [this] {
            if (editing(MainTable))
                MainTable->Post();
            MainTable->ApplyUpdates();
            if (OnCommit)
                OnCommit(false);
        },
        [this] { Altera(); });
}

// The steps run in the connection's transaction (the one in progress, or a new one), which is
// committed; after a failure it is rolled back, undo puts the record where the user can act on it
// again, and the error goes on. The cached updates are emptied once committed.
void TF_DetailGrid5::Transacao(const std::function<void()>& steps, const std::function<void()>& undo) {
    TDatabase& db = MainTable->ResolveDatabase();
    if (!db.InTransaction())
        db.StartTransaction();
    // The writes go to the server with the commit: a save of one row is one exchange.
    db.HoldWritesUntilCommit();
    try {
        steps();
        // A statement that failed inside the steps made the server give the transaction up;
        // even when its error was swallowed, nothing of it may be reported as saved.
        if (!db.InTransaction())
            throw EDatabaseError(TransacaoDesfeita);
        db.Commit(true); // the connection's transaction, also one the caller had started
    } catch (...) {
        if (db.InTransaction())
            db.Rollback();
        try {
            undo();
        } catch (...) {
            // The first error is the one the user must see.
        }
        throw;
    }
    MainTable->CommitUpdates();
}

void TF_DetailGrid5::Cancela() {
    MainTable->CancelUpdates();
}

void TF_DetailGrid5::ExecutaOnExit() {
    const QPointer<QWidget> focused = ActiveControl();
    auto* edit = qobject_cast<TDBEdit*>(focused.data());
    TNotifyEvent handler;
    if (edit) {
        handler = edit->OnExit;
        edit->OnExit = nullptr;
    }
    const auto restore = qScopeGuard([&] {
        if (edit && focused)
            edit->OnExit = handler;
        if (focused && focused->isVisible() && focused->isEnabled() && focused->focusPolicy() != Qt::NoFocus)
            focused->setFocus(Qt::OtherFocusReason);
    });
    SetActiveControl(nullptr);
    if (handler)
        handler(edit);
}

// --- read-only lock

void TF_DetailGrid5::Habilita(QObject* Component, bool Enabled) {
    for (TSavedObject& entry : SavedObjects) {
        if (entry.SavedObject == Component) {
            entry.Enabled = Enabled;
            return;
        }
    }
    Component->setProperty("enabled", Enabled);
}

void TF_DetailGrid5::DesfazBloqueio() {
    for (int i = 0; i < SavedObjectsCount; ++i) {
        const TSavedObject& entry = SavedObjects[i];
        if (i == 0) {
            OnShow = entry.OnShow;
            continue;
        }
        if (!entry.SavedObject)
            continue;
        if (entry.SavedClass == ClassSpeedButton || entry.SavedClass == ClassMenuItem)
            entry.SavedObject->setProperty("enabled", entry.Enabled);
        else if (entry.SavedClass == ClassDBGrid)
            static_cast<TDBGrid*>(entry.SavedObject.data())->SetReadOnly(entry.ReadOnly);
    }
    SavedObjects.clear();
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
}

void TF_DetailGrid5::FormActivate(QObject*) {
    if (!SaveObjectsNow)
        return;
    // A second lock before the next NovoRegistro keeps the states saved by the first, so that
    // NovoRegistro gives every component the state it had before any lock.
    if (SavedObjectsCount == 0)
        SavedObjects.append({this, metaObject()->className(), true, false, {}});
    if (OnShow)
        SavedObjects[0].OnShow = OnShow;
    OnShow = nullptr;
    Bloqueia(this);
    SavedObjectsCount = int(SavedObjects.size());
    SaveObjectsNow = false;
}

// The components the form owns, in creation order; forms it owns lock themselves.
void TF_DetailGrid5::Bloqueia(QObject* parent) {
    for (QObject* c : parent->children()) {
        if (qobject_cast<TForm*>(c))
            continue;
        const QString cls = QString::fromLatin1(c->metaObject()->className());
        const bool button = cls == ClassSpeedButton && c != B_Sair;
        const bool item = cls == ClassMenuItem && c != Sair1;
        const bool grid = cls == ClassDBGrid;
        if (button || item || grid) {
            const auto known = std::find_if(SavedObjects.cbegin(), SavedObjects.cend(),
                                            [c](const TSavedObject& e) { return e.SavedObject == c; });
            if (known == SavedObjects.cend()) {
                TSavedObject entry;
                entry.SavedObject = c;
                entry.SavedClass = cls;
                if (grid)
                    entry.ReadOnly = static_cast<TDBGrid*>(c)->ReadOnly();
                else
                    entry.Enabled = c->property("enabled").toBool();
                SavedObjects.append(entry);
            }
            if (grid)
                static_cast<TDBGrid*>(c)->SetReadOnly(true);
            else
                c->setProperty("enabled", false);
        }
        Bloqueia(c);
    }
}

// --- handlers

void TF_DetailGrid5::FormCreate(QObject*) {
    OnCommit = [](bool) {};
    OnCancel = [] {};
    FirstTabField = ActiveControl();
}

void TF_DetailGrid5::FormShow(QObject*) {
    if (FirstTabField && FirstTabField->isVisible() && FirstTabField->isEnabled())
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

// With the connection lost nothing can be saved or read any more: the form closes all the same
// and the loss is told.
void TF_DetailGrid5::FormClose(QObject*, TCloseAction& Action) {
    try {
        PerguntaAoFechar(Action);
    } catch (const EDatabaseError& e) {
        if (!e.IsConnectionLost())
            throw;
        Action = caHide;
        ConexaoPerdida = true;
        Application()->HandleException(this, e);
    }
}

void TF_DetailGrid5::PerguntaAoFechar(TCloseAction& Action) {
    // A user without change rights is not asked about a record that could only be looked at; a
    // new record the user typed is asked about as anybody's.
    if (!MainTable || Consultando || ConexaoPerdida || (NO_Update && MainTable->State() != dsInsert))
        return;
    if (editing(MainTable))
        ExecutaOnExit();
    if (!MainTable->CachedUpdates || !(MainTable->UpdatesPending() || RegistroModificado(MainTable)))
        return;
    switch (Dialogs::ConfirmCancel(siLang_F_DetailGrid5->GetText("IDS_1"))) {
    case mrYes:
        Grava();
        break;
    case mrNo:
        Cancela();
        break;
    default:
        Action = caNone;
        break;
    }
}

void TF_DetailGrid5::FormKeyPress(QObject*, char16_t& Key) {
    TrataEnter(this, Key, {.Memo = true});
}

void TF_DetailGrid5::GravaOuFecha() {
    try {
        Grava();
    } catch (const EDatabaseError& e) {
        if (!e.IsConnectionLost())
            throw;
        ConexaoPerdida = true;
        Application()->HandleException(this, e);
        Close();
        Abort();
    }
}

void TF_DetailGrid5::B_NovoClick(QObject* Sender) {
    ExecutaOnExit();
    GravaOuFecha();
    Novo();
    if (const TNotifyEvent show = OnShow)
        show(Sender);
}

void TF_DetailGrid5::B_GravaClick(QObject*) {
    ExecutaOnExit();
    GravaOuFecha();
    Close();
}

void TF_DetailGrid5::B_SairClick(QObject*) {
    Close();
}

void TF_DetailGrid5::Novo1Click(QObject*) {
    B_Novo->Click();
}
void TF_DetailGrid5::Grava1Click(QObject*) {
    B_Grava->Click();
}
void TF_DetailGrid5::Sair1Click(QObject*) {
    B_Sair->Click();
}

void TF_DetailGrid5::CliqueTitulo(TColumn* Column) {
    OrdenaPorColuna(Column);
}
