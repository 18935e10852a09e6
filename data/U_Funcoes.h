// The query helpers every form shares: recurring questions to the database, each on a temporary
// query of the Data_Base alias released before returning, and a few dataset and text utilities.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class TDataSet;
class TQuery;
class TSqlDialect;

// The company's legal name in upper case; "<Todas>" for 0 or less; empty when unknown.
QString NomeEmpresa(double Codigo);
// The logo of the session's current company, owned by the caller; none on any failure.
std::unique_ptr<QImage> LogotipoEmpresa();
// One column of the first row whose key equals Valor (bound as text), or null. Tabela, Campo and
// CampoChave must be plain (dotted) names, else EDatabaseError; Condicao becomes statement text:
// callers pass only fixed conditions of their own.
QVariant BuscaCampo(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                    const QString& Condicao, const QVariant& Valor);
// A column of the global configuration row, or null when there is no row; Campo must be a plain
// name, else EDatabaseError.
QVariant LeConfiguracao(const QString& Campo);
// The statement BuscaCampo reads the column with, the key's value as parameter :1.
QStringList BuscaCampoSelect(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                             const QString& Condicao = {});
// The statement LeConfiguracao reads the column with.
QStringList ConfiguracaoSelect(const QString& Campo);
// The session's current company (a null company reads as 0).
QVariant EmpresaAtual();
// The next value of a sequence; any failure becomes "Sequence <name> não existe!".
double ProximoSequencial(const QString& Sequencia);
// Reopens a dataset and returns to the record it was on when that record is still there.
void ReabreMantendoPosicao(TDataSet* DataSet);
// The database server's current date and time.
QDateTime DataHoraServidor();
// The database server's current instant in UTC, to the millisecond, whatever the session's zone.
QDateTime InstanteServidor();
// Whether a dataset in edit or insert holds a change.
bool RegistroModificado(TDataSet* DataSet);
// The workstation: the remote-desktop client's name, else the computer's name; upper case.
QString NomeEstacao();
// Reads and deletes the host's parameter rows; one NAME=value line each, every line ending CR LF.
QString LeParametrosSessao();
struct TDBHandle;
// Deletes the parameter rows on the open connection a refused handle names, so that the host's
// next hand-over does not read them with its own; a handle naming no open connection is left.
void DescartaParametrosSessao(const TDBHandle* Handle);
// The parameter text of session rows (name, value) in their order: the name without its "*BDE*"
// marks, '=', the value, CR LF.
QString TextoParametrosSessao(const QList<std::pair<QString, QString>>& linhas);
// SeVerdadeiro when Condicao converts to true, else SeFalso; EConvertError when it does not convert.
QVariant Iif(const QVariant& Condicao, const QVariant& SeVerdadeiro, const QVariant& SeFalso);

// Upper case of the letters a to z only; every other character stays as it is.
QString MaiusculasAZ(const QString& text);
// The dialect of the Data_Base connection.
const TSqlDialect& Dialeto();
// The module's local clock (any zone: it is compared as an instant); tests replace it to
// simulate a skewed workstation.
extern std::function<QDateTime()> RelogioLocal;
