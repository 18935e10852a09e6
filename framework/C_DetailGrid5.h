// The framework's modal window for one record of a caller's dataset: it inserts, changes, shows or
// deletes that record, saves in one transaction (post, apply the cached updates, commit hook,
// commit), asks before unsaved changes are lost, and locks its buttons, menus and grids while a
// user without change rights looks at a record.
#pragma once

#include "platform/ui/TForm.h"

#include <QList>
#include <QPointer>
#include <functional>

class TBevel;
class TColumn;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolSeparator;
class TsiLang;

// One entry of the read-only lock's saved states.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass; // class name of the object itself
    bool Enabled = false;
    bool ReadOnly = false; // a grid's setting
    TNotifyEvent OnShow;   // entry 0 only: the form's own show handler
};
// Entry 0 belongs to the form, the following ones to the locked components.
using TSavedObjects = QList<TSavedObject>;

class TF_DetailGrid5 : public TForm {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_DetailGrid5"));

    TPanel* Panel_ToolBar;
    TPanel* Panel_TopToolBar;
    TToolBar* ToolBar1;
    TBevel* Bevel_Panel;
    TToolSeparator* Template_Separator1;
    TSpeedButton* B_Novo;
    TSpeedButton* B_Grava;
    TToolSeparator* Template_Separator2;
    TSpeedButton* B_Sair;
    TPopupMenu* PopupMenu1;
    TMenuItem* Novo1;
    TMenuItem* Grava1;
    TMenuItem* N1;
    TMenuItem* Sair1;
    // For an item grid of a derived form, which binds the items.
    TPopupMenu* PopupMenu2;
    TMenuItem* Adiciona1;
    TMenuItem* Modifica1;
    TMenuItem* Exclui1;
    TsiLang* siLang_F_DetailGrid5;

    // The caller's dataset the form works on; set by every record operation.
    TQuery* MainTable = nullptr;
    // Receives the focus when the form is shown: the control focused when the form was created.
    QWidget* FirstTabField = nullptr;
    // Runs inside the save and delete transactions after the updates were applied and before the
    // commit; the argument is true for a deletion.
    std::function<void(bool Exclusao)> OnCommit;
    std::function<void()> OnCancel;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // --- record operations
    // Inserts a new record into MTable and edits it modally.
    void NovoRegistro(TQuery* MTable);
    // Edits MTable's current record modally.
    void AlteraRegistro(TQuery* MTable);
    // Shows MTable's current record modally with saving and inserting disabled.
    void ConsultaRegistro(TQuery* MTable);
    // Deletes and commits MTable's current record when the answer (asked when Pergunta, else
    // Retorno) is Yes (6).
    void ExcluiRegistro(TQuery* MTable, bool Pergunta, int Retorno);

    // --- steps for derived forms and callers
    void Novo();
    void Altera();
    // Post, apply, commit hook and commit in one transaction; on any error the transaction is
    // rolled back, the record goes back to edit and the error goes on.
    virtual void Grava();
    void Cancela();
    // Writes the focused data edit into its field and runs its exit handler exactly once.
    void ExecutaOnExit();
    // Enables or disables a button or menu item. One the read-only lock holds stays disabled: the
    // state asked for is the one the lock gives back when it is lifted.
    void Habilita(QObject* Component, bool Enabled);

    // --- handlers; descendants that handle these themselves call the inherited step first
    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormActivate(QObject* Sender);
    virtual void FormClose(QObject* Sender, TCloseAction& Action);
    virtual void FormKeyPress(QObject* Sender, char16_t& Key);
    virtual void B_NovoClick(QObject* Sender);
    virtual void B_GravaClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    void Novo1Click(QObject* Sender);
    void Grava1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);
    // Title click of a data grid: its query ordered by the column's field.
    void CliqueTitulo(TColumn* Column);

private:
    void Transacao(const std::function<void()>& steps, const std::function<void()>& undo);
    void LeDireitosUsuario();
    void MostraEditando();
    // Asks whether to save a changed record before the form closes.
    void PerguntaAoFechar(TCloseAction& Action);
    void DesfazBloqueio();
    void Bloqueia(QObject* parent);

    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    bool Consultando = false;    // ConsultaRegistro is showing the record
    bool ConexaoPerdida = false; // the connection was lost while the form was shown
    // Runs a save; when it finds the connection lost, the loss is told once and the form closes
    // without asking about what it holds (nothing can be saved any more).
    void GravaOuFecha();
};
