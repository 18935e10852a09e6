// The localizer file: language sections of key=text lines, comments.
#include "FuzzInput.h"

#include "platform/lang/TLocalizer.h"

// Nothing is caught here, so an exception from the parser also ends the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString content = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList shown{content};
    const TLocalizer::Contents read = TLocalizer::Parse(content);
    FuzzCheck(read.languages.size() == read.texts.size(), "one set of texts per language", shown);

    // The contents written back as a file read the same.
    QString written;
    for (qsizetype i = 0; i < read.languages.size(); ++i) {
        written += '[' + read.languages[i] + "]\n";
        for (auto it = read.texts[i].cbegin(); it != read.texts[i].cend(); ++it) {
            // With a '=' in the key, a=b with value c would be written a=b=c, the same line as key
            // a with value b=c.
            FuzzCheck(!it.key().isEmpty() && !it.key().contains(u'='), "a key is a name", shown);
            written += it.key() + '=' + it.value() + '\n';
        }
    }
    const TLocalizer::Contents again = TLocalizer::Parse(written);
    FuzzCheck(again.languages == read.languages && again.texts == read.texts, "written back reads the same",
              {content, written});

    // A localizer translates with whatever language index it is given.
    TLocalizer localizer;
    // The first key of the last language; the fallback avoids reading from an empty list or map.
    const QString key = read.texts.isEmpty() || read.texts.last().isEmpty()
                            ? QStringLiteral("x")
                            : read.texts.last().cbegin().key();
    // Two languages give -1, 0, 1 and 3, none give -1, 0, -1 and 1; the translations are ignored,
    // as only a crash or an exception matters.
    for (const int index : {-1, 0, int(read.languages.size()) - 1, int(read.languages.size()) + 1}) {
        localizer.SetLanguageIndex(index);
        localizer.Translate(key, QStringLiteral("builtin"));
    }
    return 0;
}
