// The item entry form's price rules: rounding of a suggested price, a product promotion, and the
// item total.
#include "transfer/U_OrdemTransferenciaDetalheProduto.h"

#include <QtTest>

using Produto = TF_OrdemTransferenciaDetalheProduto;

// Pins the results of three static functions of the item form, so no form or order has to be
// created. Each test is a pair: the function ending in _data fills a table, and Qt Test runs its
// partner once per row. Prices and totals settle ties differently: a suggested price sends half a
// cent away from zero, an item total sends it to the even cent. QCOMPARE on doubles allows a small
// relative difference, so an expected 0.0 has to be met exactly.
class TestTransferItemRules : public QObject {
    Q_OBJECT
private slots:
    void arredondaPreco_data() {
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("esperado");
        QTest::newRow("a half goes up") << 2.345 << 2.35;
        // The half is recognised with a tolerance: 2.34499999 counts as 2.345, while 2.3449 does
        // not.
        QTest::newRow("stored a hair below the half") << 2.34499999 << 2.35;
        QTest::newRow("below the half") << 2.3449 << 2.34;
        QTest::newRow("two decimals stay") << 0.29 << 0.29;
        QTest::newRow("whole number") << 3.0 << 3.0;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("large price") << 12345.675 << 12345.68;
        QTest::newRow("negative half") << -2.345 << -2.35;
        QTest::newRow("negative with two decimals") << -1.5 << -1.5;
        QTest::newRow("negative below the half") << -7.2549 << -7.25;
    }
    void arredondaPreco() {
        QFETCH(double, valor);
        QFETCH(double, esperado);
        QCOMPARE(Produto::ArredondaPreco(valor), esperado);
    }

    void precoPromocaoProduto_data() {
        QTest::addColumn<double>("desconto");
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("esperado");
        QTest::newRow("percentage") << 5.0 << 0.0 << 17.10;
        QTest::newRow("amount") << 0.0 << 2.0 << 16.0;
        // Percentage and amount exclude each other: with both set, as with neither, the result is
        // 0 and not the price of 18.00.
        QTest::newRow("both") << 5.0 << 1.0 << 0.0;
        QTest::newRow("neither") << 0.0 << 0.0 << 0.0;
        // There is no floor at zero: 18.00 less 20.00 is -2.00.
        QTest::newRow("amount above the price") << 0.0 << 20.0 << -2.0;
    }
    void precoPromocaoProduto() {
        QFETCH(double, desconto);
        QFETCH(double, valor);
        QFETCH(double, esperado);
        QCOMPARE(Produto::PrecoPromocaoProduto(18.0, desconto, valor), esperado);
    }

    void valorTotal_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("unitario");
        QTest::addColumn<double>("peso");
        QTest::addColumn<double>("esperado");
        // The net weight counts for units priced by the kilogram: 10 x 2.5 x 12.50 = 312.50. For
        // the box it drops out, 10 x 12.50 = 125.00.
        QTest::newRow("units of a product sold by the kilogram") << "U"
                                                                 << "KG" << 10.0 << 12.50 << 2.5 << 312.50;
        QTest::newRow("units of a product sold by the box") << "U"
                                                            << "CX" << 10.0 << 12.50 << 2.5 << 125.0;
        QTest::newRow("kilograms") << "P"
                                   << "KG" << 10.0 << 12.50 << 2.5 << 125.0;
        // 0.125 and 0.375 are exact in binary, so these rows are true ties: 12.5 cents go to 12
        // and 37.5 to 38.
        QTest::newRow("half a cent to even, down") << "P"
                                                   << "KG" << 1.0 << 0.125 << 0.0 << 0.12;
        QTest::newRow("half a cent to even, up") << "P"
                                                 << "KG" << 1.0 << 0.375 << 0.0 << 0.38;
        QTest::newRow("no quantity") << "U"
                                     << "KG" << 0.0 << 12.50 << 2.5 << 0.0;
    }
    void valorTotal() {
        QFETCH(QString, tipo);
        QFETCH(QString, unidade);
        QFETCH(double, quantidade);
        QFETCH(double, unitario);
        QFETCH(double, peso);
        QFETCH(double, esperado);
        QCOMPARE(Produto::ValorTotal(tipo, unidade, quantidade, unitario, peso), esperado);
    }
};

QTEST_MAIN(TestTransferItemRules)
#include "test_transfer_item_rules.moc"
