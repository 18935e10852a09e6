// The statement scanner: named parameters, comments, quoted texts and names, dollar quotes.
#include "FuzzInput.h"

#include "platform/db/TParams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList shown{text};
    const TParsedSql parsed = ParseSqlParams(text);
    FuzzCheck(parsed.occurrences.size() == parsed.placeholderAt.size(), "one name per placeholder", shown);

    // Each name written back over its placeholder gives the text again, but for the characters
    // blanked in comments.
    QString back;
    qsizetype from = 0;
    for (qsizetype k = 0; k < parsed.placeholderAt.size(); ++k) {
        const qsizetype at = parsed.placeholderAt[k];
        FuzzCheck(at >= from && at < parsed.sql.size() && parsed.sql[at] == u'?', "placeholder at its place",
                  shown);
        const QString& name = parsed.occurrences[k];
        FuzzCheck(!name.isEmpty(), "parameter named", shown);
        FuzzCheck(parsed.names.contains(name, Qt::CaseInsensitive), "every name listed", shown);
        back += QStringView(parsed.sql).sliced(from, at - from);
        back += u':' + name;
        from = at + 1;
    }
    back += QStringView(parsed.sql).sliced(from);
    FuzzCheck(back.size() == text.size(), "names written back give the text's length", shown);
    for (qsizetype i = 0; i < text.size(); ++i)
        FuzzCheck(back[i] == text[i] || (back[i] == u' ' && QStringLiteral("?:'\"`").contains(text[i])),
                  "names written back give the text", shown);
    for (qsizetype i = 0; i < parsed.names.size(); ++i)
        for (qsizetype j = i + 1; j < parsed.names.size(); ++j)
            FuzzCheck(parsed.names[i].compare(parsed.names[j], Qt::CaseInsensitive) != 0, "names distinct",
                      shown);

    // The text the driver gets holds no further parameter, and as many statements, literals and
    // comments as the text: the server reads the same statement the scanner read.
    FuzzCheck(ParseSqlParams(parsed.sql).occurrences.isEmpty(), "no parameter left for the driver", shown);
    FuzzCheck(HoldsSeveralStatements(parsed.sql) == HoldsSeveralStatements(text), "statements kept", shown);
    FuzzCheck(IsCommentOnlySql(parsed.sql) == IsCommentOnlySql(text), "comments kept", shown);
    return 0;
}
