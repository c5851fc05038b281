/*
 * Walks the document once, keeping the names of the open elements as a path, and hands the texts
 * found at the fixed paths to UserModel::fromTags().
 */
#include "app/session/UserModelParser.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <optional>

namespace svk {

UserModel UserModelParser::parse(const QByteArray &document)
{
    QXmlStreamReader reader(document);
    // External entities are never resolved: QXmlStreamReader has no resolver unless given one.
    QStringList path;
    QStringList tags;
    std::optional<QString> partref;
    bool sawTags = false;

    // A syntax error also makes atEnd() true: the loop stops there, and what was read before it
    // still counts.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path.append(reader.name().toString());
            const QString joined = path.join(QLatin1Char('/'));
            if (joined == QLatin1String("config/user/partref")) {
                if (!partref)
                    partref = reader.readElementText(QXmlStreamReader::SkipChildElements);
                path.removeLast();
            } else if (joined == QLatin1String("config/user/tags/tag")) {
                tags.append(reader.readElementText(QXmlStreamReader::SkipChildElements));
                // readElementText() has already consumed the end tag, so the EndElement branch
                // never sees it and the name must come off here.
                path.removeLast();
            } else if (joined == QLatin1String("config/user/tags")) {
                sawTags = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (!path.isEmpty())
                path.removeLast();
        }
    }
    if (!sawTags)
        tags.clear();
    // Tags without a party reference name no customer, so they are dropped and the relation codes
    // stay empty too.
    if (!partref || partref->isEmpty())
        return UserModel(QString(), QString());
    return UserModel::fromTags(*partref, tags);
}

} // namespace svk
