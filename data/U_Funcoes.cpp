/*
 * Runs short one-off queries and hands back plain values. A query helper builds its SQL, takes any
 * engine-dependent piece from Dialeto(), runs it on a TempQuery and copies the result out before
 * that query is destroyed. Building the text for BuscaCampo and LeConfiguracao is kept in separate
 * functions that open no query. DescartaParametrosSessao works differently: it uses the connection
 * a handle names, not the alias. The alias must be registered before a helper asks for the
 * dialect, else Dialeto() throws.
 */
#include "U_Funcoes.h"

#include "U_RotinasServidor.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlDialect.h"
#include "platform/db/Variants.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTimeZone>

std::function<QDateTime()> RelogioLocal = [] { return QDateTime::currentDateTime(); };

namespace {

// A query on the Data_Base alias that lives for one helper call.
struct TempQuery : TQuery {
    explicit TempQuery(const QStringList& lines = {}) {
        SetDatabaseName(Data_Base);
        SQL().Assign(lines);
    }
};

} // namespace

const TSqlDialect& Dialeto() {
    TDatabase* db = TDatabase::FindDatabase(Data_Base);
    if (!db)
        throw EDatabaseError("Database alias not found: " + Data_Base);
    return db->Dialect();
}

// Works on a copy, so the argument is untouched. Accented letters fall outside the range: "São
// João" becomes "SãO JOãO".
QString MaiusculasAZ(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return result;
}

QString NomeEmpresa(double Codigo) {
    if (Codigo <= 0)
        return QStringLiteral("<Todas>");
    TempQuery q({"select RAZAO_SOCIAL NOME from MORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
    q.ParamByName("empresa").SetAsFloat(Codigo);
    q.Open();
    return MaiusculasAZ(q.FieldByName("NOME")->AsString());
}

std::unique_ptr<QImage> LogotipoEmpresa() {
    // Dialeto() is called inside the try as well, so even a missing alias ends as "no logo"
    // instead of an error.
    try {
        TempQuery q({"SELECT LOGOTIPO FROM MORVA_FIS.EMPRESA",
                     " WHERE CODIGO_EMPRESA = " + Dialeto().RoutineExpression(Rotina::GetEmpresa)});
        q.Open();
        if (q.IsEmpty() || q.FieldByName("LOGOTIPO")->IsNull())
            return nullptr;
        auto image = std::make_unique<QImage>();
        // Bytes that do not decode as an image give null, so a caller never receives an empty
        // QImage.
        if (!image->loadFromData(q.FieldByName("LOGOTIPO")->AsBytes()))
            return nullptr;
        return image;
    } catch (...) {
        return nullptr;
    }
}

QVariant BuscaCampo(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                    const QString& Condicao, const QVariant& Valor) {
    TempQuery q(BuscaCampoSelect(Tabela, Campo, CampoChave, Condicao));
    q.ParamByName("1").SetAsString(VarToStr(Valor));
    q.Open();
    if (q.IsEmpty())
        return {};
    // Read by position: the select list holds just Campo, and a dotted Campo need not match the
    // name of the result column.
    return q.Field(0)->Value();
}

QStringList BuscaCampoSelect(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                             const QString& Condicao) {
    // Names cannot be bound as parameters, so they are checked before being joined into the text.
    for (const QString& nome : {Tabela, Campo, CampoChave})
        TSqlDialect::CheckQualifiedName(nome);
    QStringList sql{"SELECT " + Campo + " FROM " + Tabela + " WHERE " + CampoChave + " = :1"};
    // The parentheses keep the key test in force. With "A = 1 OR B = 2" and no parentheses, AND
    // would bind first and rows with B = 2 would match under any key.
    if (!Condicao.isEmpty())
        sql << "AND (" + Condicao + ")";
    return sql;
}

QStringList ConfiguracaoSelect(const QString& Campo) {
    TSqlDialect::CheckQualifiedName(Campo);
    return {"SELECT " + Campo + " FROM MORVA.CONFIG_MORVA"};
}

QVariant LeConfiguracao(const QString& Campo) {
    TempQuery q(ConfiguracaoSelect(Campo));
    q.Open();
    if (q.IsEmpty())
        return {};
    return q.FieldByName(Campo)->Value();
}

QVariant EmpresaAtual() {
    TempQuery q({"select " + Dialeto().RoutineExpression(Rotina::GetEmpresa) + " EMPRESA" + Dialeto().OneRowFrom()});
    q.Open();
    return QVariant(q.FieldByName("EMPRESA")->AsInteger());
}

double ProximoSequencial(const QString& Sequencia) {
    const QString nome = Sequencia.trimmed();
    // Both handlers fall through to the throw at the end, so a missing alias gives the same
    // message as a missing sequence.
    try {
        TempQuery q({Dialeto().NextValueSelect(nome, "SEQUENCIAL")});
        q.Open();
        return q.FieldByName("SEQUENCIAL")->AsFloat();
    } catch (const EDatabaseError& e) {
        // A lost connection says nothing of the sequence: it is told as what it is.
        if (e.IsConnectionLost())
            throw;
    } catch (const std::exception&) {
    }
    throw EDatabaseError("Sequence " + nome + " não existe!");
}

void ReabreMantendoPosicao(TDataSet* DataSet) {
    // The bookmark has to be taken before Close, which gives up the current position.
    TBookmark marca = DataSet->GetBookmark();
    DataSet->Close();
    DataSet->Open();
    // When the record is gone, the dataset stays where Open left it.
    if (!DataSet->IsEmpty() && DataSet->BookmarkValid(marca))
        DataSet->GotoBookmark(marca);
    DataSet->FreeBookmark(marca);
}

QDateTime DataHoraServidor() {
    TempQuery q({Dialeto().ServerClockSelect("Data")});
    q.Open();
    return q.FieldByName("Data")->AsDateTime();
}

QDateTime InstanteServidor() {
    TempQuery q({Dialeto().ServerInstantSelect("Instante")});
    q.Open();
    // The server sends milliseconds since 1970 as a float; a double holds whole numbers exactly up
    // to 2^53, far above present values. 86400000 gives 1970-01-02 00:00 UTC.
    return QDateTime::fromMSecsSinceEpoch(qint64(q.FieldByName("Instante")->AsFloat()), Qt::UTC);
}

bool RegistroModificado(TDataSet* DataSet) {
    if (!DataSet || !DataSet->Active() || DataSet->IsEmpty())
        return false;
    const TDataSetState state = DataSet->State();
    for (TField* field : DataSet->Fields()) {
        // Memo and blob fields are judged by their Modified flag, in whatever state the dataset
        // is; the other fields are judged by value, and only in edit or insert.
        const bool binario = field->DataType() == ftMemo || field->DataType() == ftBlob;
        if (binario) {
            if (field->Modified())
                return true;
        } else if (state == dsEdit) {
            // Compared with the stored value, so a field changed from 5 to 7 and back to 5 does
            // not count as modified.
            if (VarToStr(field->Value()) != VarToStr(field->OldValue()))
                return true;
        } else if (state == dsInsert) {
            // There is no earlier value to compare with, so any filled field counts, including one
            // filled by code and not by the user.
            if (!field->IsNull())
                return true;
        }
    }
    return false;
}

QString NomeEstacao() {
    const QString cliente = qEnvironmentVariable("ClientName");
    const QString limpo = cliente.trimmed();
    // A client name shorter than 4 characters after trimming, such as "PC1", is passed over for
    // the computer's name.
    const bool usaComputador = limpo.isEmpty() || limpo == "Console" || limpo == "MS Sans Serif" ||
                               limpo.size() < 4 || cliente.contains(u'?') || cliente.contains(u'ÿ');
    // The computer's name is cut to 15 characters: "ESTACAO-FINANCEIRO" becomes "ESTACAO-FINANCE".
    // The client's name is not cut.
    const QString nome = usaComputador ? QSysInfo::machineHostName().left(15) : cliente;
    return MaiusculasAZ(nome);
}

// Reading consumes the rows: a second call returns only what was written since. The outer select
// sorts by n_value because the deleted rows come back in no guaranteed order.
QString LeParametrosSessao() {
    // Read and removed in one statement: one round trip to the server.
    TempQuery q({"with lidos as (delete from morva.morva_session where name like '*BDE*%' returning *)",
                 "select * from lidos order by n_value"});
    q.Open();
    QList<std::pair<QString, QString>> linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas.append({q.FieldByName("name")->AsString(), q.FieldByName("c_value")->AsString()});
    q.Close();
    return TextoParametrosSessao(linhas);
}

QString TextoParametrosSessao(const QList<std::pair<QString, QString>>& linhas) {
    QString texto;
    // The row ("*BDE*LANG", "PT") becomes "LANG=PT" and CR LF. The name is copied first because
    // remove changes the string it works on.
    for (const auto& [nome, valor] : linhas)
        texto += QString(nome).remove(QStringLiteral("*BDE*"), Qt::CaseSensitive) + "=" + valor + "\r\n";
    return texto;
}

void DescartaParametrosSessao(const TDBHandle* Handle) {
    // The magic number is compared before connectionName is read, so a structure of another kind
    // is left alone.
    if (!Handle || Handle->magic != TDBHandle::Magic || !Handle->connectionName)
        return;
    const QString conexao = QString::fromUtf8(Handle->connectionName);
    if (!QSqlDatabase::contains(conexao))
        return;
    // The false argument stops Qt from opening a closed connection just to delete rows from it.
    QSqlDatabase db = QSqlDatabase::database(conexao, false);
    if (db.isOpen())
        QSqlQuery(db).exec(QStringLiteral("delete from morva.morva_session where name like '*BDE*%'"));
}

// Both values are computed by the caller before the choice is made, so Iif cannot shield an
// expression that fails when Condicao is false.
QVariant Iif(const QVariant& Condicao, const QVariant& SeVerdadeiro, const QVariant& SeFalso) {
    return VarToBool(Condicao) ? SeVerdadeiro : SeFalso;
}
