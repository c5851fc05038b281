/*
 * Checks how a bundle turns a resource name and type into a path under its own resource root, and
 * into the bytes found there. The framework's bundle is the one searched, and the main bundle
 * serves to show that equal names do not mix. A lookup that finds nothing gives an empty optional
 * from both methods.
 */
#include <platform/bundle/Bundle.h>
#include <ClaimKit/core/FrameworkBundle.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using platform::Bundle;

TEST(Bundle, FindsTheFrameworksResource)
{
    const Bundle &bundle = ck::frameworkBundle();
    const auto path = bundle.pathForResource(QStringLiteral("BundleInfo"), QStringLiteral("json"));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, QStringLiteral(":/ClaimKit/BundleInfo.json"));
    // The same resource by its full name, with no type.
    EXPECT_EQ(bundle.pathForResource(QStringLiteral("BundleInfo.json"), QString()), path);

    // The bytes are parsed as JSON to show that the content came through whole, not just that
    // something was found.
    const auto data = bundle.dataForResource(QStringLiteral("BundleInfo"), QStringLiteral("json"));
    ASSERT_TRUE(data.has_value());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_TRUE(document.isObject());
    // The two deliverables carry different resources under the same name.
    EXPECT_NE(Bundle::main().dataForResource(QStringLiteral("BundleInfo"), QStringLiteral("json")), data);
}

TEST(Bundle, MissingOrEscapingNamesAreNone)
{
    const Bundle &bundle = ck::frameworkBundle();
    // The last row puts the climb in the type: joined, it reads
    // ":/ClaimKit/BundleInfo.json/../../Solvarkin/BundleInfo.json", which would normalise to a
    // path outside ":/ClaimKit". Checking the name alone would therefore not be enough.
    const struct {
        const char *name;
        const char *type;
    } cases[] = {
        {"NoSuchFile", "json"},
        {"BundleInfo", "xml"},
        {"", ""},
        {"", "json"},
        {"../Solvarkin/BundleInfo", "json"},
        {"..", ""},
        {"BundleInfo", "json/../../Solvarkin/BundleInfo.json"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString type = QString::fromUtf8(c.type);
        // Path and data are both asked for, so that neither method can accept a name the other
        // refuses.
        EXPECT_EQ(bundle.pathForResource(name, type), std::nullopt) << c.name << " . " << c.type;
        EXPECT_EQ(bundle.dataForResource(name, type), std::nullopt) << c.name << " . " << c.type;
    }
}
