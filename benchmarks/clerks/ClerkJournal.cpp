/*
 * Turns a clerk's journal into text lines and back, then checks the database against what the
 * clerks were told. TRegistro writes and parses one tab-separated line, and Le loads a whole
 * journal through it. Verifica reads the given orders, their items and their sales orders, then
 * makes three passes over the same journal: the chain of saves of each item, the situation and
 * sales order of each order, and saves made after an order was closed. Findings collect in one
 * TVerificacao, counted as lost or inconsistent; a failing query or unreadable journal throws
 * instead.
 */
#include "ClerkJournal.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Diario {

// Verifica compares Acao with these exact strings, also after a journal is read back from disk, so
// changing one makes earlier journals fall through its filters. Only Inclui and Altera count as
// item saves, and Libera, Desfaz and Cancela as changes of an order; records with another action
// are passed over.
const QString Lista = QStringLiteral("lista"), Abre = QStringLiteral("abre"),
              Inclui = QStringLiteral("inclui"), Altera = QStringLiteral("altera"),
              Libera = QStringLiteral("libera"), Desfaz = QStringLiteral("desfaz"),
              Cancela = QStringLiteral("cancela"), Entra = QStringLiteral("entra");
// Verifica sorts these into three cases: Feito must show in the database, Perdida may or may not
// show, and any other result means the change should have left no trace.
const QString Feito = QStringLiteral("feito"), Recusado = QStringLiteral("recusado"),
              Conflito = QStringLiteral("conflito"), Espera = QStringLiteral("espera"),
              Impasse = QStringLiteral("impasse"), Erro = QStringLiteral("erro"),
              Perdida = QStringLiteral("perdida");

namespace {

// Half of the third decimal, the precision Linha writes quantities with: 2.500 and 2.5004 match,
// 2.500 and 2.501 do not.
bool Igual(double a, double b) {
    return std::abs(a - b) < 0.0005;
}

bool GravaItem(const TRegistro& r) {
    return r.Acao == Inclui || r.Acao == Altera;
}

bool MudaOrdem(const TRegistro& r) {
    return r.Acao == Libera || r.Acao == Desfaz || r.Acao == Cancela;
}

// The situation an order must be in after the releases, undos and cancellations that happened to
// it; empty when they cannot all have happened.
QString SituacaoApos(int liberacoes, int desfeitas, int cancelamentos) {
    // Two releases and one undo give 1, so the order is released. A result of 2 or of -1 fits no
    // branch below and returns empty.
    const int liberada = liberacoes - desfeitas;
    // Cancelling is accepted from both the pending and the released state, but only once.
    if (cancelamentos == 1 && (liberada == 0 || liberada == 1))
        return QStringLiteral("C");
    if (cancelamentos == 0 && liberada == 1)
        return QStringLiteral("L");
    if (cancelamentos == 0 && liberada == 0)
        return QStringLiteral("P");
    return {};
}

// Runs a query whose single placeholder takes all the order ids and returns it positioned before
// the first row. Failures to prepare or execute throw the driver's message, so a caller never
// mistakes an error for an empty result.
QSqlQuery Consulta(const QSqlDatabase& admin, const QString& sql, const QList<qint64>& ordens) {
    QStringList ids;
    for (qint64 o : ordens)
        ids << QString::number(o);
    QSqlQuery q(admin);
    // Has to be set before execution; callers may then only step with next().
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    // The ids travel as one PostgreSQL array literal, such as {12,15}, which the SQL casts to
    // numeric[]. An empty list becomes {}, which matches no row.
    q.addBindValue("{" + ids.join(',') + "}");
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

struct TItemBanco {
    qint64 Ordem = 0;
    qint64 Produto = 0;
    QString Tipo;
    double Quantidade = 0;
    double Preco = 0;
    // Kept as a QVariant so that NULL, no sales line linked, stays distinct from a number.
    QVariant ItemPedido;
};

// A sales order line as stored, with Item pointing back at the transfer order item it came from
// and Sequencial being its own key, the value that item's ItemPedido must hold.
struct TLinhaPedido {
    qint64 Pedido = 0;
    qint64 Item = 0;
    qint64 Produto = 0;
    QString Tipo;
    double Quantidade = 0;
    double Preco = 0;
    qint64 Sequencial = 0;
};

} // namespace

QString TRegistro::Linha() const {
    QString mensagem = Mensagem;
    // A tab or line break inside the message would split the record into extra fields or lines,
    // which DaLinha would reject; each run of them becomes one space.
    mensagem.replace(QRegularExpression(QStringLiteral("[\t\r\n]+")), QStringLiteral(" "));
    // The field order is the file format: DaLinha reads the same twelve positions by index, so
    // both must change together. A null QuantidadeLida is written as an empty field, not as 0.000,
    // because the check treats "nothing read" as the start of an item's history.
    return QStringList{QString::number(Balconista),
                       Acao,
                       QString::number(Ordem),
                       QString::number(Item),
                       QString::number(Produto),
                       QuantidadeLida.isNull() ? QString()
                                               : QString::number(QuantidadeLida.toDouble(), 'f', 3),
                       QString::number(Quantidade, 'f', 3),
                       QString::number(Preco, 'f', 4),
                       QString::number(Inicio),
                       QString::number(Fim),
                       Resultado,
                       mensagem}
        .join('\t');
}

TRegistro TRegistro::DaLinha(const QString& linha) {
    // Empty parts are kept, so a record with an empty message or no quantity read still yields
    // twelve fields.
    const QStringList c = linha.split('\t');
    if (c.size() != 12)
        throw std::runtime_error(("bad journal line: " + linha).toStdString());
    TRegistro r;
    r.Balconista = c[0].toInt();
    r.Acao = c[1];
    r.Ordem = c[2].toLongLong();
    r.Item = c[3].toLongLong();
    r.Produto = c[4].toLongLong();
    // Left null when the field is empty, restoring the distinction Linha wrote.
    if (!c[5].isEmpty())
        r.QuantidadeLida = c[5].toDouble();
    r.Quantidade = c[6].toDouble();
    r.Preco = c[7].toDouble();
    r.Inicio = c[8].toLongLong();
    r.Fim = c[9].toLongLong();
    r.Resultado = c[10];
    r.Mensagem = c[11];
    return r;
}

QList<TRegistro> Le(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(("cannot read " + arquivo).toStdString());
    QList<TRegistro> registros;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString linha = in.readLine();
        if (!linha.isEmpty())
            registros << TRegistro::DaLinha(linha);
    }
    return registros;
}

TVerificacao Verifica(const QSqlDatabase& admin, const QList<qint64>& ordens,
                      const QList<TRegistro>& diario) {
    TVerificacao v;
    // Every finding raises exactly one counter, here or in the lost count, and adds one text to
    // Achados.
    const auto inconsistente = [&v](const QString& achado) {
        ++v.Inconsistentes;
        v.Achados << achado;
    };

    QHash<qint64, QString> situacao;
    // Holds the raw value because a NULL link is what an order that is not released must have.
    QHash<qint64, QVariant> pedidoVinculado;
    {
        QSqlQuery q =
            Consulta(admin,
                     "SELECT id_ordem_transferencia, situacao, transf_sequencial_pedido "
                     "FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = ANY (?::numeric[])",
                     ordens);
        while (q.next()) {
            situacao[q.value(0).toLongLong()] = q.value(1).toString();
            pedidoVinculado[q.value(0).toLongLong()] = q.value(2);
        }
    }
    QHash<qint64, TItemBanco> itens;
    {
        QSqlQuery q =
            Consulta(admin,
                     "SELECT id_ordem_transferencia_item, id_ordem_transferencia, sequencial_produto, "
                     "tipo_unidade, quantidade, valor_unitario, sequencial_item_pedido "
                     "FROM morva_pcp.ordem_transferencia_item "
                     "WHERE id_ordem_transferencia = ANY (?::numeric[])",
                     ordens);
        while (q.next())
            itens[q.value(0).toLongLong()] = {q.value(1).toLongLong(), q.value(2).toLongLong(),
                                              q.value(3).toString(),   q.value(4).toDouble(),
                                              q.value(5).toDouble(),   q.value(6)};
    }
    QHash<qint64, QList<qint64>> pedidos;      // sales orders of each order
    QHash<qint64, QList<TLinhaPedido>> linhas; // sales items of each order
    {
        QSqlQuery q = Consulta(admin,
                               "SELECT id_ordem_transferencia, sequencial_pedido FROM morva_ven.pedido "
                               "WHERE id_ordem_transferencia = ANY (?::numeric[])",
                               ordens);
        while (q.next())
            pedidos[q.value(0).toLongLong()] << q.value(1).toLongLong();
    }
    {
        QSqlQuery q =
            Consulta(admin,
                     "SELECT p.id_ordem_transferencia, ip.sequencial_pedido, ip.id_ordem_transferencia_item, "
                     "ip.sequencial_produto, ip.tipo_unidade, ip.quantidade, ip.valor_unitario, "
                     "ip.sequencial_item_pedido FROM morva_ven.item_pedido ip "
                     "JOIN morva_ven.pedido p ON p.sequencial_pedido = ip.sequencial_pedido "
                     "WHERE p.id_ordem_transferencia = ANY (?::numeric[])",
                     ordens);
        while (q.next())
            linhas[q.value(0).toLongLong()]
                << TLinhaPedido{q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                                q.value(4).toString(),   q.value(5).toDouble(),   q.value(6).toDouble(),
                                q.value(7).toLongLong()};
    }

    // Each saved change must lead to the item as stored: following the saves back from the stored
    // quantity, every save told done is met once (quantities are unique per save). A save off that
    // chain was overwritten by one that had not read it, or vanished. A save whose connection was
    // lost may be on the chain or not: its commit may or may not have happened.
    QHash<qint64, QList<const TRegistro*>> gravacoes, falhas;
    // The lists hold pointers into diario, which therefore must stay unchanged throughout the
    // check.
    for (const TRegistro& r : diario) {
        if (!GravaItem(r))
            continue;
        (r.Resultado == Feito || r.Resultado == Perdida ? gravacoes : falhas)[r.Item] << &r;
    }
    // Saves with a lost connection are skipped silently: their absence proves nothing, since the
    // clerk was never told they were done.
    const auto perdido = [&v](const TRegistro* r, const QString& achado) {
        if (r->Resultado != Feito)
            return;
        ++v.Perdidos;
        v.Achados << achado;
    };
    // Joins items the journal mentions with items the database holds, so that both vanished items
    // and items no clerk saved get examined. The orders passed in must cover every order the
    // journal saved into, or their items would look missing.
    QSet<qint64> itensVistos(gravacoes.keyBegin(), gravacoes.keyEnd());
    for (auto it = itens.cbegin(); it != itens.cend(); ++it)
        itensVistos.insert(it.key());
    for (qint64 item : itensVistos) {
        // A copy, since the walk below removes each save it meets and what remains is the lost
        // ones.
        QList<const TRegistro*> feitas = gravacoes.value(item);
        const auto banco = itens.constFind(item);
        if (banco == itens.cend()) {
            for (const TRegistro* r : feitas)
                perdido(r, QStringLiteral("item %1 of order %2 saved by clerk %3 is not in the database")
                               .arg(item)
                               .arg(r->Ordem)
                               .arg(r->Balconista));
            continue;
        }
        // Walks from the newest state to the oldest. With saves none to 5, 5 to 8 and 5 to 6 and a
        // stored 6, it goes 6, 5, null; the save of 8 is left over and reported as lost.
        QVariant atual = banco->Quantidade;
        const TRegistro* ultima = nullptr;
        bool origem = false;
        while (!atual.isNull()) {
            const auto w = std::find_if(feitas.begin(), feitas.end(), [&](const TRegistro* r) {
                return Igual(r->Quantidade, atual.toDouble());
            });
            if (w == feitas.end())
                break;
            // The first match is the save that wrote the stored row, needed later to compare
            // product and price.
            if (!ultima)
                ultima = *w;
            // Must be read before the erase, which invalidates the iterator. Erasing also
            // guarantees that the loop ends, even when quantities lead back to each other.
            atual = (*w)->QuantidadeLida;
            origem = atual.isNull();
            feitas.erase(w);
        }
        // No done or uncertain save wrote the stored quantity. The failed saves are searched only
        // to word the finding: a match means a change reported as failed was stored after all.
        if (!ultima) {
            const QList<const TRegistro*> recusadas = falhas.value(item);
            const bool recusada = std::any_of(recusadas.begin(), recusadas.end(), [&](const TRegistro* r) {
                return Igual(r->Quantidade, banco->Quantidade);
            });
            inconsistente(QStringLiteral("item %1 of order %2 holds quantity %3, %4")
                              .arg(item)
                              .arg(banco->Ordem)
                              .arg(banco->Quantidade, 0, 'f', 3)
                              .arg(recusada ? QStringLiteral("which its clerk was told was not saved")
                                            : QStringLiteral("which no clerk saved")));
        } else {
            // The chain broke before reaching a save that had read nothing. If 8 is stored by a
            // save that read 5 and no save wrote 5, the finding names 5.000.
            if (!origem)
                inconsistente(QStringLiteral("item %1 of order %2: the saves leading to its quantity start "
                                             "from %3, which no clerk saved")
                                  .arg(item)
                                  .arg(banco->Ordem)
                                  .arg(atual.toDouble(), 0, 'f', 3));
            if (!Igual(ultima->Preco, banco->Preco) || ultima->Produto != banco->Produto)
                inconsistente(
                    QStringLiteral("item %1 of order %2 holds product %3 at %4, its last save wrote "
                                   "product %5 at %6")
                        .arg(item)
                        .arg(banco->Ordem)
                        .arg(banco->Produto)
                        .arg(banco->Preco, 0, 'f', 4)
                        .arg(ultima->Produto)
                        .arg(ultima->Preco, 0, 'f', 4));
        }
        // Whatever the walk did not use; if it found no starting save at all, that is every save
        // of the item.
        for (const TRegistro* r : feitas)
            perdido(r, QStringLiteral("item %1 of order %2: quantity %3 saved by clerk %4 was lost")
                           .arg(item)
                           .arg(r->Ordem)
                           .arg(r->Quantidade, 0, 'f', 3)
                           .arg(r->Balconista));
    }

    // The orders: the situation follows the releases, undos and cancellations told done, and any
    // of those whose connection was lost; a released order has exactly one sales order whose lines
    // are its items, the others none.
    QHash<qint64, QList<const TRegistro*>> operacoes, incertas;
    // Certain and uncertain changes are kept apart, because the first must be counted and the
    // second may be.
    for (const TRegistro& r : diario)
        if (MudaOrdem(r) && (r.Resultado == Feito || r.Resultado == Perdida))
            (r.Resultado == Feito ? operacoes : incertas)[r.Ordem] << &r;
    for (qint64 ordem : ordens) {
        if (!situacao.contains(ordem)) {
            ++v.Perdidos;
            v.Achados << QStringLiteral("order %1 is not in the database").arg(ordem);
            continue;
        }
        const auto conta = [](const QList<const TRegistro*>& l, const QString& acao) {
            return int(
                std::count_if(l.begin(), l.end(), [&](const TRegistro* r) { return r->Acao == acao; }));
        };
        const QList<const TRegistro*> feitas = operacoes.value(ordem), talvez = incertas.value(ordem);
        const int liberacoes = conta(feitas, Libera), desfeitas = conta(feitas, Desfaz),
                  cancelamentos = conta(feitas, Cancela);
        // Tries every number of uncertain changes that may have taken effect and accepts the first
        // that explains the stored situation. One release done and one undo uncertain allow both
        // "L" (undo not applied) and "P" (undo applied).
        bool possivel = false;
        for (int l = 0; l <= conta(talvez, Libera) && !possivel; ++l)
            for (int d = 0; d <= conta(talvez, Desfaz) && !possivel; ++d)
                for (int c = 0; c <= conta(talvez, Cancela) && !possivel; ++c)
                    possivel =
                        SituacaoApos(liberacoes + l, desfeitas + d, cancelamentos + c) == situacao[ordem];
        if (!possivel)
            inconsistente(QStringLiteral("order %1 is in situation %2 after %3 releases, %4 undos and %5 "
                                         "cancellations told done, %6 more with their outcome unknown")
                              .arg(ordem)
                              .arg(situacao[ordem])
                              .arg(liberacoes)
                              .arg(desfeitas)
                              .arg(cancelamentos)
                              .arg(talvez.size()));

        const QList<qint64> vendas = pedidos.value(ordem);
        QList<TLinhaPedido> doPedido = linhas.value(ordem);
        QList<qint64> itensDaOrdem;
        for (auto it = itens.cbegin(); it != itens.cend(); ++it)
            if (it->Ordem == ordem)
                itensDaOrdem << it.key();
        if (situacao[ordem] == QLatin1String("L")) {
            // The order's own link must also name that one sales order, not just any. The size is
            // tested first, as value(0) yields 0 for an empty list.
            if (vendas.size() != 1 || pedidoVinculado[ordem].toLongLong() != vendas.value(0)) {
                inconsistente(
                    QStringLiteral("released order %1 has %2 sales orders").arg(ordem).arg(vendas.size()));
                continue;
            }
            // The counts are compared first because the search below only finds items without a
            // line; equal counts plus a match for every item leave no room for an extra line. Only
            // the first difference is reported.
            QString diferenca =
                doPedido.size() == itensDaOrdem.size()
                    ? QString()
                    : QStringLiteral("%1 lines for %2 items").arg(doPedido.size()).arg(itensDaOrdem.size());
            for (qint64 item : itensDaOrdem) {
                const TItemBanco& i = itens[item];
                const auto l = std::find_if(doPedido.begin(), doPedido.end(), [&](const TLinhaPedido& l) {
                    // The link is checked both ways: the line names the item and the item names
                    // the line.
                    return l.Item == item && l.Produto == i.Produto && l.Tipo == i.Tipo &&
                           Igual(l.Quantidade, i.Quantidade) && Igual(l.Preco, i.Preco) &&
                           i.ItemPedido.toLongLong() == l.Sequencial;
                });
                if (l == doPedido.end() && diferenca.isEmpty())
                    diferenca = QStringLiteral("no line for item %1 (quantity %2)")
                                    .arg(item)
                                    .arg(i.Quantidade, 0, 'f', 3);
            }
            if (!diferenca.isEmpty())
                inconsistente(
                    QStringLiteral("the sales order of released order %1 differs from its items: %2")
                        .arg(ordem)
                        .arg(diferenca));
        } else {
            // Outside the released state all three traces must be gone: the sales order itself,
            // the link on the order and the link on each item.
            const bool vinculado = !pedidoVinculado[ordem].isNull() ||
                                   std::any_of(itensDaOrdem.begin(), itensDaOrdem.end(),
                                               [&](qint64 i) { return !itens[i].ItemPedido.isNull(); });
            if (!vendas.isEmpty() || vinculado)
                inconsistente(QStringLiteral("order %1 in situation %2 keeps a sales order")
                                  .arg(ordem)
                                  .arg(situacao[ordem]));
        }
    }

    // No item written while its order was surely released or cancelled: the last change of the
    // order told done before the save began was a release or a cancellation, and no other change
    // of that order could have come between, one whose outcome is unknown included.
    for (const TRegistro& w : diario) {
        if (!GravaItem(w) || w.Resultado != Feito)
            continue;
        // Only changes told done can prove the order was closed; an uncertain release may never
        // have happened.
        const QList<const TRegistro*> feitas = operacoes.value(w.Ordem);
        const TRegistro* antes = nullptr;
        // Picks the latest change that ended before the save began. Times of different clerks are
        // compared directly, so Inicio and Fim must come from a common clock.
        for (const TRegistro* o : feitas)
            if (o->Fim < w.Inicio && (!antes || o->Fim > antes->Fim))
                antes = o;
        // With no earlier change, or an undo as the last one, the order was open to saves.
        if (!antes || antes->Acao == Desfaz)
            continue;
        const QList<const TRegistro*> ops = feitas + incertas.value(w.Ordem);
        const bool outra = std::any_of(ops.begin(), ops.end(), [&](const TRegistro* o) {
            // True when another change overlaps the span from the start of the closing change to
            // the end of the save, so the real order of events is unknown. For a release at 100 to
            // 120 and a save at 150 to 170, an undo at 130 to 160 suppresses the finding; one that
            // ended at 90 does not.
            return o != antes && o->Inicio < w.Fim && o->Fim > antes->Inicio;
        });
        if (!outra)
            inconsistente(
                QStringLiteral("item %1 was saved by clerk %2 into order %3 after its %4 by clerk %5")
                    .arg(w.Item)
                    .arg(w.Balconista)
                    .arg(w.Ordem)
                    .arg(antes->Acao == Libera ? QStringLiteral("release") : QStringLiteral("cancellation"))
                    .arg(antes->Balconista));
    }
    return v;
}

} // namespace Diario
