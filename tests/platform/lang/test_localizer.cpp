// The grids' built-in texts from a translation file: missing file, language index, activation.
#include <QTemporaryDir>
#include <QTest>

#include "platform/lang/TLocalizer.h"

namespace {

// GridSortAscending exists in the second section only, and its value contains another equals sign,
// so one file serves the tests for missing keys and for splitting at the first sign.
const char* twoLanguages = "; built-in texts of the grids\n"
                           "[English]\n"
                           "GridNoData=<No data to display>\n"
                           "[Português]\n"
                           "GridNoData=<Não há dados para exibir>\n"
                           "GridSortAscending = Ordenar crescente = A-Z\n";

// The file lives as long as the caller's directory object, and a second call with the same
// directory overwrites it.
QString writeFile(const QTemporaryDir& dir, const QByteArray& content) {
    const QString path = dir.filePath("traducao.ini");
    QFile f(path);
    // QVERIFY returns without a value and cannot be used in a function that returns a string, so a
    // failed or short write aborts the run.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestLocalizer : public QObject {
    Q_OBJECT

private slots:
    void missingFileLeavesItInactive();
    void languageIndexIsClamped_data();
    void languageIndexIsClamped();
    void onlyTheActiveLocalizerTranslates();
};

// With nothing loaded, neither choosing a language nor switching on may change the outcome: Text
// hands back the default it was given.
void TestLocalizer::missingFileLeavesItInactive() {
    QTemporaryDir dir;
    TLocalizer localizer;
    QVERIFY(!localizer.LoadFromFile(dir.filePath("traducaodevexpress.ini")));
    localizer.SetLanguageIndex(1);
    QVERIFY(localizer.Languages().isEmpty());
    QCOMPARE(TLocalizer::Text("GridNoData", "<No data>"), QString("<No data>"));
    localizer.SetActive(true);
    QCOMPARE(TLocalizer::Text("GridNoData", "<No data>"), QString("<No data>"));
}

// Each row gives the index asked for and the one in effect. With two languages the range is 0 to
// 1, so 5 becomes 1 and -1 becomes 0.
void TestLocalizer::languageIndexIsClamped_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("effective");
    QTest::addColumn<QString>("noData");
    QTest::newRow("first") << 0 << 0 << "<No data to display>";
    QTest::newRow("second") << 1 << 1 << "<Não há dados para exibir>";
    QTest::newRow("past the last") << 5 << 1 << "<Não há dados para exibir>";
    QTest::newRow("negative") << -1 << 0 << "<No data to display>";
}

// The index is set while no language is known yet, so it can only be limited once the file is
// loaded.
void TestLocalizer::languageIndexIsClamped() {
    QFETCH(int, index);
    QFETCH(int, effective);
    QFETCH(QString, noData);
    QTemporaryDir dir;
    TLocalizer localizer;
    localizer.SetLanguageIndex(index); // set before loading, as the data module may do
    QVERIFY(localizer.LoadFromFile(writeFile(dir, twoLanguages)));
    QCOMPARE(localizer.Languages(), QStringList({"English", "Português"}));
    QCOMPARE(localizer.LanguageIndex(), effective);
    localizer.SetActive(true);
    QCOMPARE(TLocalizer::Text("GridNoData", "built-in"), noData);
    // A key the language lacks keeps the built-in text; '=' inside a text is part of it.
    QCOMPARE(TLocalizer::Text("GridFooterSum", "Sum"), QString("Sum"));
    // The English section lacks this key, so the check makes sense for the second language alone.
    if (effective == 1)
        QCOMPARE(TLocalizer::Text("GridSortAscending", "Sort"), QString("Ordenar crescente = A-Z"));
}

// Text is static and takes no localizer, so what it returns depends on which one is active at the
// time. Loading a file and choosing a language is not enough.
void TestLocalizer::onlyTheActiveLocalizerTranslates() {
    QTemporaryDir dir;
    const QString path = writeFile(dir, twoLanguages);
    {
        TLocalizer localizer;
        QVERIFY(localizer.LoadFromFile(path));
        localizer.SetLanguageIndex(1);
        QCOMPARE(TLocalizer::Text("GridNoData", "built-in"), QString("built-in"));
        localizer.SetActive(true);
        QCOMPARE(TLocalizer::Text("GridNoData", "built-in"), QString("<Não há dados para exibir>"));
        localizer.SetActive(false);
        QCOMPARE(TLocalizer::Text("GridNoData", "built-in"), QString("built-in"));
        // Switched on again so that it is destroyed while active; otherwise the check after the
        // block would prove nothing about its release.
        localizer.SetActive(true);
    }
    // A released localizer no longer answers.
    QCOMPARE(TLocalizer::Text("GridNoData", "built-in"), QString("built-in"));
}

QTEST_MAIN(TestLocalizer)
#include "test_localizer.moc"
