#include "TSqlDialect.h"

#include "Exceptions.h"

#include <QRegularExpression>

void TSqlDialect::CheckQualifiedName(const QString& name) {
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)*$"));
    if (!plain.match(name).hasMatch())
        throw EDatabaseError(QStringLiteral("Invalid object name '%1'").arg(name));
}
