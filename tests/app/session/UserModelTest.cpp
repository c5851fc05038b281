/*
 * Checks how a customer's tags become relation codes, first from a plain tag list and then from a
 * deck's XML. Each table runs through one loop, so a new rule needs only a row. Unusable input
 * shows as empty fields, not as an error.
 */
#include <app/session/UserModel.h>
#include <app/session/UserModelParser.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

using svk::UserModel;
using svk::UserModelParser;

TEST(UserModel, RelationCodesFromTags)
{
    struct Case {
        QStringList tags;
        const char *kundeForhold;
    };
    // The rows fix forsikring as 1, fond as 2, bank as 3 and pensjon as 4. Codes come out
    // ascending whatever the tag order, a repeated tag counts once, and case and spaces must match
    // exactly.
    const Case cases[] = {
        {{"forsikring", "bank"}, "1;3"},
        {{"pensjon", "pensjon"}, "4"},
        {{"pensjon", "forsikring", "fond", "bank"}, "1;2;3;4"},
        {{"aksjer", " bank", ""}, ""},
        {{"Bank", "Fond", "Forsikring", "Pensjon"}, ""},
        {{}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UserModel::fromTags("p1", c.tags).kundeForhold(), QString::fromLatin1(c.kundeForhold)) << c.tags.join(',').toStdString();
}

TEST(UserModel, JsonUsesLowerCaseKey)
{
    EXPECT_EQ(QJsonDocument(UserModel::anonymousUser()->toJSON()).toJson(QJsonDocument::Compact),
              R"({"kundeforhold":"","partref":""})");
    EXPECT_EQ(UserModel("12", "1;3").toJSON().value("kundeforhold").toString(), "1;3");
    // Both temporaries live until the comparison ends, so differing addresses prove two separate
    // objects.
    EXPECT_NE(UserModel::anonymousUser().get(), UserModel::anonymousUser().get());
}

TEST(UserModelParser, ReadsTheDeckUser)
{
    struct Case {
        const char *name;
        QByteArray xml;
        const char *partref;
        const char *kundeForhold;
    };
    // Without a partref the tags are dropped too: bank gives "" and not "3". Text stays untrimmed,
    // and XML that breaks off after the closed user element still yields "5" and "2".
    const Case cases[] = {
        {"full", "<config><user><partref>123</partref><tags><tag>forsikring</tag><tag>bank</tag><tag/></tags></user>"
                 "<cards><card/></cards></config>", "123", "1;3"},
        {"no tags", "<config><user><partref> 9 </partref></user></config>", " 9 ", ""},
        {"no partref", "<config><user><tags><tag>bank</tag></tags></user></config>", "", ""},
        {"empty partref", "<config><user><partref/><tags><tag>bank</tag></tags></user></config>", "", ""},
        {"signed-out deck", "<config><cards><card/></cards></config>", "", ""},
        {"tag outside user", "<config><user><partref>7</partref></user><tags><tag>bank</tag></tags></config>", "7", ""},
        {"not xml", "{\"partref\": 1}", "", ""},
        {"broken after user", "<config><user><partref>5</partref><tags><tag>fond</tag></tags></user><cards><", "5", "2"},
    };
    for (const Case &c : cases) {
        const UserModel user = UserModelParser::parse(c.xml);
        EXPECT_EQ(user.partref(), QString::fromLatin1(c.partref)) << c.name;
        EXPECT_EQ(user.kundeForhold(), QString::fromLatin1(c.kundeForhold)) << c.name;
    }
}
