// The price rules of an item's save on their own: rounding to four decimals, the price-rule
// switch, the lower limits of the transfer price table and the maximum-price rule.
#include "transfer/U_OrdemTransferenciaRegras.h"

#include <QtTest>

using namespace OrdemTransferenciaRegras;

namespace {

// A price row with a base table: base 10.00, liberated and promotional prices as given.
TPrecoTabela ComBase(double liberado, double promocao) {
    TPrecoTabela p;
    p.TabelaPrecoBase = 1;
    // Table and product are set separately, so a case can clear SequencialProdutoBase alone and
    // get a row whose base table lacks the product.
    p.SequencialProdutoBase = 3;
    p.NumeroTabelaBase = "100";
    p.PrecoBase = 10.0;
    p.PrecoLiberado = liberado;
    p.PrecoPromocao = promocao;
    return p;
}

// A price row without a base table: the minimum price is the only limit it carries.
TPrecoTabela SemBase(double minimo) {
    TPrecoTabela p;
    p.PrecoMinimo = minimo;
    return p;
}

} // namespace

// QTest keeps column values as QVariant, so TPrecoTabela has to be a declared metatype before
// addColumn and QFETCH name it. The macro specializes a Qt template and must stay at global scope,
// outside the anonymous namespace.
Q_DECLARE_METATYPE(OrdemTransferenciaRegras::TPrecoTabela)

class TestTransferPriceRules : public QObject {
    Q_OBJECT
private slots:
    void arredondaCasas_data() {
        QTest::addColumn<int>("casas");
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("esperado");
        QTest::newRow("a fifth decimal below the half") << 4 << 5.00004 << 5.0;
        QTest::newRow("a typed price stays") << 4 << 9.49 << 9.49;
        // The halves used here are sums of powers of two and so exact in a double; a value such as
        // 0.00005 would not be a true tie. 0.03125 is 312.5 ten-thousandths and goes to the even
        // 312, while 0.09375 is 937.5 and goes to 938.
        QTest::newRow("an exact half to even, down") << 4 << 0.03125 << 0.0312;
        QTest::newRow("an exact half to even, up") << 4 << 0.09375 << 0.0938;
        QTest::newRow("two decimals, half to even") << 2 << 0.125 << 0.12;
        QTest::newRow("two decimals, half up to even") << 2 << 0.375 << 0.38;
        QTest::newRow("negative") << 4 << -2.00006 << -2.0001;
        QTest::newRow("zero") << 4 << 0.0 << 0.0;
    }
    void arredondaCasas() {
        QFETCH(int, casas);
        QFETCH(double, valor);
        QFETCH(double, esperado);
        QCOMPARE(ArredondaCasas(casas, valor), esperado);
    }

    // Only a value equal to the number 1 turns the rule on, whatever type the QVariant holds;
    // other numbers, a missing value and text that is no number leave it off.
    void utilizaTabelaPreco_data() {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<bool>("liga");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("0") << QVariant(0.0) << false;
        QTest::newRow("1") << QVariant(1.0) << true;
        QTest::newRow("1 as text") << QVariant("1") << true;
        QTest::newRow("2") << QVariant(2) << false;
        QTest::newRow("not comparable") << QVariant("S") << false;
    }
    void utilizaTabelaPreco() {
        QFETCH(QVariant, valor);
        QFETCH(bool, liga);
        QCOMPARE(UtilizaTabelaPreco(valor), liga);
    }

    void limitesInferiores_data() {
        QTest::addColumn<TPrecoTabela>("preco");
        QTest::addColumn<double>("unitario");
        QTest::addColumn<QString>("recusa");
        // The price of 50.00 in this case is far above the base of 10.00, so the refusal can only
        // come from the missing product.
        TPrecoTabela semProduto = ComBase(0, 0);
        semProduto.SequencialProdutoBase = QVariant();
        QTest::newRow("product missing from the base table")
            << semProduto << 50.0
            << "ATENÇÃO! O Produto 1003 não está informado na Tabela Base 100 .Verifique!";
        QTest::newRow("at the base price") << ComBase(0, 9.5) << 10.0 << "";
        QTest::newRow("at the promotional price") << ComBase(0, 9.5) << 9.50 << "";
        QTest::newRow("below the promotional price")
            << ComBase(0, 9.5) << 9.49 << "Valor unitário não pode ser menor que 9,5000 !";
        // A promotional price of 0 means there is none, and the base price is no limit by itself:
        // 0.01 passes against a base of 10.00.
        QTest::newRow("no promotion") << ComBase(0, 0) << 0.01 << "";
        // A liberated price takes the place of the promotional one even when it is lower: 9.00
        // passes although the promotion is 9.50.
        QTest::newRow("at the liberated price") << ComBase(9.0, 9.5) << 9.00 << "";
        QTest::newRow("below the liberated price")
            << ComBase(9.0, 9.5) << 8.99 << "ATENÇÃO! Valor unitário não pode ser menor que 9,0000 !";
        QTest::newRow("minimum rounding to the price") << SemBase(5.00004) << 5.0 << "";
        // The typed price is not rounded to cents before the comparison: 4.9999 would become 5.00
        // and pass.
        QTest::newRow("below the minimum")
            << SemBase(5.00004) << 4.9999 << "Valor unitário não pode ser menor que 5,0000 !";
        QTest::newRow("no price row") << TPrecoTabela{} << 1.0 << "";
        // The item form suggests a limit rounded to cents: the refusal names the price it accepts.
        QTest::newRow("a promotional price met by its suggestion") << ComBase(0, 9.8613) << 9.86 << "";
        // 9.8613 is suggested as 9.86, which passes although it is below the stored price; 9.85 is
        // refused, and the text names 9,8600 instead of 9,8613.
        QTest::newRow("a cent below the suggestion of the promotional price")
            << ComBase(0, 9.8613) << 9.85 << "Valor unitário não pode ser menor que 9,8600 !";
        QTest::newRow("a liberated price met by its suggestion") << ComBase(9.0049, 9.5) << 9.00 << "";
    }
    void limitesInferiores() {
        QFETCH(TPrecoTabela, preco);
        QFETCH(double, unitario);
        QFETCH(QString, recusa);
        const std::optional<TRecusa> r = LimitesInferiores(preco, "1003", unitario);
        // An accepted price gives no TRecusa and is compared as an empty text, which equals the ""
        // of the rows.
        QCOMPARE(r ? r->Texto : QString(), recusa);
        if (r)
            QCOMPARE(int(r->Campo), int(TCampoItem::Produto));
    }

    // In decisao, 0 accepts the price without a text, 1 accepts it but sends the order for
    // approval, and 2 refuses it. The numbers are those of the enum behind Resultado, so
    // reordering it breaks these rows. perguntouCalculo tells whether the billing method had to be
    // looked up.
    void precoMaximo_data() {
        QTest::addColumn<double>("unitario");
        QTest::addColumn<double>("liberado");
        QTest::addColumn<double>("maximo");
        QTest::addColumn<bool>("aprovacao");
        QTest::addColumn<QVariant>("calculo");
        QTest::addColumn<int>("decisao");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("perguntouCalculo");
        const QString acima = "O valor máximo permitido é de R$ 12,0000";
        QTest::newRow("at the maximum") << 12.0 << 0.0 << 12.0 << false << QVariant() << 0 << "" << false;
        // Without approval the refusal is already settled, so the billing method is not asked for
        // even though one is given.
        QTest::newRow("above the maximum")
            << 12.5 << 0.0 << 12.0 << false << QVariant("METODO_N") << 2 << acima << false;
        QTest::newRow("above, approval, another billing method")
            << 12.5 << 0.0 << 12.0 << true << QVariant("METODO_N") << 1
            << acima + ". O Pedido será enviado para Aprovação!" << true;
        QTest::newRow("above, approval, no billing method")
            << 12.5 << 0.0 << 12.0 << true << QVariant() << 1
            << acima + ". O Pedido será enviado para Aprovação!" << true;
        // METODO_O is refused even where approval is on, and this is known only after asking.
        QTest::newRow("above, approval, METODO_O")
            << 12.5 << 0.0 << 12.0 << true << QVariant("METODO_O") << 2 << acima << true;
        // A liberated price above 0 replaces the maximum as the cap: 12.90 passes over a maximum
        // of 12.00, and 13.10 is refused with 13,0000 in the text.
        QTest::newRow("up to the liberated price")
            << 12.9 << 13.0 << 12.0 << false << QVariant() << 0 << "" << false;
        QTest::newRow("above the liberated price") << 13.1 << 13.0 << 12.0 << false << QVariant() << 2
                                                   << "O valor máximo permitido é de R$ 13,0000" << false;
        QTest::newRow("unit price 0") << 0.0 << 0.0 << 0.0 << false << QVariant() << 0 << "" << false;
        // Unlike the lower limits, a maximum of 0 is still a cap: 1.00 is refused, and only a unit
        // price of 0 passes.
        QTest::newRow("no price row") << 1.0 << 0.0 << 0.0 << false << QVariant() << 2
                                      << "O valor máximo permitido é de R$ 0,0000" << false;
        QTest::newRow("a maximum met by its suggestion")
            << 3.34 << 0.0 << 3.335 << false << QVariant() << 0 << "" << false;
        // The cap 3.335 is suggested as 3.34, so 3.34 passes and 3.35 is refused with the rounded
        // cap in the text.
        QTest::newRow("a cent above the suggestion of the maximum")
            << 3.35 << 0.0 << 3.335 << false << QVariant() << 2 << "O valor máximo permitido é de R$ 3,3400"
            << false;
        QTest::newRow("a liberated cap met by its suggestion")
            << 13.01 << 13.005 << 12.0 << false << QVariant() << 0 << "" << false;
        QTest::newRow("thousands in the cap") << 1500.0 << 0.0 << 1234.5 << false << QVariant() << 2
                                              << "O valor máximo permitido é de R$ 1.234,5000" << false;
    }
    void precoMaximo() {
        QFETCH(double, unitario);
        QFETCH(double, liberado);
        QFETCH(double, maximo);
        QFETCH(bool, aprovacao);
        QFETCH(QVariant, calculo);
        QFETCH(int, decisao);
        QFETCH(QString, texto);
        QFETCH(bool, perguntouCalculo);
        bool perguntou = false;
        // The billing method is handed over as a callback so that it is fetched only when the
        // decision depends on it; the flag records whether that happened.
        const TPrecoMaximo r = ValidaPrecoMaximo(unitario, liberado, maximo, aprovacao, [&] {
            perguntou = true;
            return calculo;
        });
        QCOMPARE(int(r.Resultado), decisao);
        QCOMPARE(r.Texto, texto);
        QCOMPARE(perguntou, perguntouCalculo);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for the test
// slots to be found.
QTEST_MAIN(TestTransferPriceRules)
#include "test_transfer_price_rules.moc"
