// Transfer orders, items, products, invoices and company permissions written straight into a test
// database as fixtures, and a fresh database with the module's connection "Database1" (alias
// "Data_Base") attached to the application's login.
#pragma once

#include "TestDatabase.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TDatabase.h"

#include <QDate>
#include <QtTest>

#define REQUIRE_DATABASE()                                                                                   \
    if (!TestDatabase::available())                                                                          \
    QSKIP("no test database (run through ./test)")

// An SQL literal of a value: NULL, a number or a quoted text.
inline QString Literal(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDate)
        return "'" + v.toString().replace('\'', "''") + "'";
    return v.toString();
}

// Writes fixtures into db as its superuser.
struct Ordens {
    const TestDatabase& db;

    // Removes every order with its sales orders, invoices and items.
    void clearOrders() const { db.exec("TRUNCATE morva_pcp.ordem_transferencia, morva_ven.pedido CASCADE"); }

    void addOrder(int id, int origin, const QVariant& destination, const QDate& shipping,
                  const QString& situation) const {
        db.exec(QString("INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, codigo_empresa, "
                        "codigo_empresa_destino, data_embarque, situacao) VALUES (%1, %2, %3, %4, '%5')")
                    .arg(id)
                    .arg(origin)
                    .arg(Literal(destination), Literal(shipping), situation));
    }

    // An item of an order; product 901 weighs 2.5 kg net, 902 0, 903 nothing, 904 1.333 (see addProducts).
    void addItem(int id, int order, int product, const QString& kind, double quantity, double price,
                 const QVariant& boxesShipped = {}, const QVariant& weightShipped = {}) const {
        db.exec(
            QString("INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
                    "id_ordem_transferencia, sequencial_produto, tipo_unidade, quantidade, valor_unitario, "
                    "quantidade_expedido, peso_expedido) VALUES (%1, %2, %3, '%4', %5, %6, %7, %8)")
                .arg(id)
                .arg(order)
                .arg(product)
                .arg(kind)
                .arg(quantity)
                .arg(price)
                .arg(Literal(boxesShipped), Literal(weightShipped)));
    }

    void addProducts() const {
        db.exec("INSERT INTO morva_ven.produto (sequencial_produto, codigo_produto, descricao, peso_liquido) "
                "VALUES "
                "(901, 'T901', 'Caixa de 2,5 kg', 2.5), (902, 'T902', 'Sem peso líquido', 0), "
                "(903, 'T903', 'Peso não informado', NULL), (904, 'T904', 'Caixa de 1,333 kg', 1.333)");
    }

    // A sales order for the order with one outgoing invoice per number given.
    void addInvoices(int order, int salesOrder, const QList<int>& numbers) const {
        db.exec(QString("INSERT INTO morva_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, "
                        "data_pedido, "
                        "usuario, id_ordem_transferencia) SELECT %1, codigo_empresa, 101, now(), 'teste', %2 "
                        "FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = %2")
                    .arg(salesOrder)
                    .arg(order));
        db.exec(QString("UPDATE morva_pcp.ordem_transferencia SET transf_sequencial_pedido = %1 "
                        "WHERE id_ordem_transferencia = %2")
                    .arg(salesOrder)
                    .arg(order));
        for (int n : numbers)
            db.exec(
                QString(
                    "INSERT INTO morva_mat.nota_saida (sequencial_nota_saida, nota_saida, codigo_empresa, "
                    "sequencial_pedido, data_emissao) SELECT %1, %1, codigo_empresa, %2, current_date "
                    "FROM morva_ven.pedido WHERE sequencial_pedido = %2")
                    .arg(n)
                    .arg(salesOrder));
    }

    // The application's login loses the right to work with these companies.
    void forbid(const QList<int>& companies) const {
        for (int c : companies)
            db.exec(
                QString(
                    "DELETE FROM morva.usuario_empresa WHERE usuario = 'morva_app' AND codigo_empresa = %1")
                    .arg(c));
    }
};

// A fresh database with the module's connection attached as the host hands it over.
struct TransferDbConnection {
    TestDatabase db;
    Ordens ordens{db};
    QByteArray connection = db.connectionName().toUtf8();
    TDBHandle handle{TDBHandle::Magic, "Default", connection.constData()};
    TDatabase database{nullptr, QStringLiteral("Database1")};

    TransferDbConnection() {
        database.SetDatabaseName(QStringLiteral("Data_Base"));
        database.AttachHandle(&handle);
    }
};
