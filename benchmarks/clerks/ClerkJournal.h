// What each simulated clerk of the clerks benchmark did and was told, one line per action, and the
// check of those journals against the database at the end of the run: every saved change is still
// there or was overwritten by a later save that had read it, released orders carry exactly their
// items as a sales order, and nothing was written to an order that was no longer pending.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Diario {

// Actions of a clerk; Entra is a log-in again after the connection was lost.
extern const QString Lista, Abre, Inclui, Altera, Libera, Desfaz, Cancela, Entra;
// What a clerk was told. Perdida: the connection was lost while the action ran, so that whether
// its commit happened is unknown; the check takes what the database holds for it.
extern const QString Feito, Recusado, Conflito, Espera, Impasse, Erro, Perdida;

struct TRegistro {
    int Balconista = 0;
    QString Acao;
    qint64 Ordem = 0;
    qint64 Item = 0;
    qint64 Produto = 0;
    QVariant QuantidadeLida; // the item's quantity as the clerk read it; null for a new item
    double Quantidade = 0;   // what the clerk saved
    double Preco = 0;
    qint64 Inicio = 0; // steady clock, nanoseconds, the same clock for every process
    qint64 Fim = 0;
    QString Resultado;
    QString Mensagem;

    QString Linha() const;
    static TRegistro DaLinha(const QString& linha);
};

// Reads every line of a journal file.
QList<TRegistro> Le(const QString& arquivo);

struct TVerificacao {
    int Perdidos = 0;       // saved changes the database no longer holds, with no refusal told
    int Inconsistentes = 0; // rows that disagree with each other or with what the clerks were told
    QStringList Achados;
};

// Checks the orders against the journals, reading through admin (a session that sees every row).
// The items the orders started with are in the journal as saves of their own.
TVerificacao Verifica(const QSqlDatabase& admin, const QList<qint64>& ordens, const QList<TRegistro>& diario);

} // namespace Diario
