// The host's session rows (name, value) read into the module's connection parameters.
#include "FuzzInput.h"

#include "data/U_Funcoes.h"
#include "platform/db/TStrings.h"

// Texts: name, value, name, value... of rows in their order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList texts = FuzzTexts(data, size, 16);
    QList<std::pair<QString, QString>> linhas;
    for (qsizetype i = 0; i + 1 < texts.size(); i += 2)
        if (!texts[i].isEmpty() || !texts[i + 1].isEmpty())
            linhas.append({texts[i], texts[i + 1]});
    const QString texto = TextoParametrosSessao(linhas);
    TStrings params;
    params.SetText(texto);

    // The lines read back the same once written.
    TStrings again;
    again.SetText(params.Text());
    FuzzCheck(again.Lines() == params.Lines(), "parameters written back read the same", texts);

    // Without line breaks every row is one line: its name without the marks, '=', its value.
    const bool quebras = std::any_of(texts.cbegin(), texts.cend(),
                                     [](const QString& t) { return t.contains(u'\r') || t.contains(u'\n'); });
    if (!quebras) {
        FuzzCheck(params.Count() == linhas.size(), "one line per row", texts);
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const QString nome = QString(linhas[i].first).remove(QStringLiteral("*BDE*"));
            FuzzCheck(params[int(i)] == nome + '=' + linhas[i].second, "the row's line", texts);
            if (!nome.contains(u'=') && params.IndexOfName(nome) == int(i))
                FuzzCheck(params.Values(nome) == linhas[i].second, "the row's value by its name", texts);
        }
    }
    params.Values(QStringLiteral("LANGUAGE")).trimmed().toInt();
    return 0;
}
