// The criteria filter: the user restricts a list with rows of field, operator and value joined by
// E / OU; on OK the rows become the criteria section of the list's statement, which is tried on
// the server first and then applied.
#pragma once

#include "C_EntryGrid5.h"
#include "U_CriterioSql.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TFieldType.h"

#include <QVariant>

class TDBComboBox;
class TDBCtrlGrid;
class TDBEdit;
class TField;
class TLabel;

class TF_FiltroGlobal2 : public TForm, public TDialogoFiltro {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* owner = nullptr);
    ~TF_FiltroGlobal2() override;
    // The dialog of one filter click of a list (TF_EntryGrid5::CriaDialogoFiltro).
    static std::unique_ptr<TDialogoFiltro> Cria(TF_EntryGrid5* Owner);

    TPanel* Panel_ToolBar;
    TPanel* Panel_TopToolBar;
    TToolBar* ToolBar1;
    TBevel* Bevel_Panel;
    TSpeedButton* B_OK;
    TSpeedButton* B_Cancela;
    TPanel* Panel1; // lowered panel with the header strip and the rows
    TLabel* Label1; // "Critério de Seleção"
    TLabel* Label2; // "Campo"
    TLabel* Label3; // "Operador"
    TLabel* Label4; // "Valor"
    TSpeedButton* DBNavigator1Insert;
    TSpeedButton* DBNavigator1Delete;
    TDBCtrlGrid* DBCtrlGrid1;
    TDBComboBox* DBComboBox3; // CONECTOR
    TDBComboBox* DBComboBox1; // CAMPO
    TDBComboBox* DBComboBox2; // OPERADOR
    TDBEdit* DBEdit1;         // VALOR1
    TDBEdit* DBEdit2;         // VALOR2
    TQuery* Q_Criterio_;
    TUpdateSQL* Upd_Criterio;
    TDataSource* DS_Criterio;
    TQuery* QryTeste;

    // The filtered query's parameter values (and types) by position while a filter runs.
    QVariantList ParametersValues;
    QList<TFieldType> ParametersTypes;
    QString CampoDefault;

    // --- the dialog as the browse form uses it
    TQuery* Q_Criterio() const override { return Q_Criterio_; }
    // Shows the dialog modally; on OK the criteria rows replace MTable's criteria section and
    // MTable is reopened with it, once the new statement proved to open.
    void Filtro(TQuery* MTable) override;
    bool OK() const override { return m_ok; }

    void B_OK1Click(QObject* Sender);
    void B_Cancela1Click(QObject* Sender);
    void Q_CriterioAfterInsert(TDataSet* DataSet);
    void DBEdit1Click(QObject* Sender);
    void DBEdit2Click(QObject* Sender);
    void DBComboBox2Change(QObject* Sender);
    // Whether the statement opens with no row read: "WHERE 1 = 0" added, or the criteria grouped in
    // parentheses and "AND 1 = 0" added.
    bool TestaCriterio(TQuery* Query);

    // The twelve operator words, in the order the list shows them.
    static const QStringList Operadores;
    // A value written as a literal of the field's type: a quoted text that means the same whatever
    // the session's string settings (the connection's dialect writes it), a
    // TO_DATE of a day/month/year date, or a plain number.
    static QString Literal(const TField* Campo, const QString& Valor);
    // One line of the criteria section (without the marker lines); the first row has no connector.
    static QString LinhaCriterio(TQuery* Tabela, bool Primeira, const QString& Conector, const QString& Campo,
                                 const QString& Operador, const QString& Valor1, const QString& Valor2);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The statement lines with the criteria section built from the rows; the ordering section goes
    // to ordem.
    QStringList MontaCriterios(TQuery* MTable, QStringList& ordem);
    static void Permite(TDBEdit* edit, bool editable);

    bool m_ok = false;
};
